/*
 * Two buttons: a toggle drawn from an on image and an off image with an optional caption, and a
 * text button whose hover amount eases toward 1 on enter or press and back to 0 on exit. The hover
 * animation moves only when the owner calls tick. The times passed to tick must come from the same
 * clock as UiClock::nowMs, because setHoverTarget uses that clock to stamp the start of each
 * animation.
 */
#include "ui/Buttons.h"

#include "ui/Fonts.h"
#include "ui/UiClock.h"

ToggleImageButton::ToggleImageButton (const juce::String& name) : juce::Button (name)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

void ToggleImageButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // With drawOnlyWhileDown set, a button that is not pressed draws nothing at all, not even its
    // caption.
    if (drawOnlyWhileDown && ! down)
        return;

    const auto on = getToggleState();
    auto image = on ? onImage : offImage;

    // A missing image for the current state borrows the other state's image. With noImageFallback
    // set, the method returns here instead, so the caption is skipped as well.
    if (! image.isValid())
    {
        if (noImageFallback)
            return;

        image = on ? offImage : onImage;
    }

    if (image.isValid())
    {
        // The saved state keeps the pressed dimming and the resampling setting to the image alone,
        // so the caption drawn below is at full opacity.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (down ? 0.85f : 1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    }

    const auto& caption = on ? onCaption : offCaption;

    if (caption.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (montserratMediumFont (12.0f));
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, false);
    }
}

//==============================================================================
ZarnokPanelToggleHitboxButton::ZarnokPanelToggleHitboxButton (const juce::String& name) : juce::TextButton (name)
{
}

void ZarnokPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    setHoverTarget (1.0f);
}

void ZarnokPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    setHoverTarget (0.0f);
}

void ZarnokPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    // A press also aims the hover at full, so the highlight shows even if no enter came before it.
    setHoverTarget (1.0f);
}

void ZarnokPanelToggleHitboxButton::setHoverTarget (float target)
{
    hover.setTarget (target, zarnok::ui::UiClock::nowMs());
}

void ZarnokPanelToggleHitboxButton::tick (juce::uint32 now)
{
    // The component repaints only while the animation is still advancing.
    if (hover.step (now))
        repaint();
}
