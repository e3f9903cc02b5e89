/*
 * Draws and drives a vertical fader that paints its own round white thumb, shadows and caption.
 * geometryFor derives every rectangle from the size and thumbSize, and both the nested
 * look-and-feel and hitTest read it, so mouse mapping matches the drawing. Mouse handlers set
 * hover targets and switch the text to the current value. After release, repeated tick calls hold
 * the value, fade it out and fade the caption back in. Drags go through rateDrag when it reports
 * itself active, otherwise through juce::Slider.
 */
#include "ui/Fader.h"

#include "ui/Fonts.h"
#include "ui/UiClock.h"
#include "ui/ValueText.h"

namespace
{
// Fixed track width and text box size; margin pads both ends of the track and shifts the text box.
constexpr int trackWidth = 60;
constexpr int textBoxWidth = 80;
constexpr int textBoxHeight = 60;
constexpr int margin = 16;
} // namespace

//==============================================================================
int IOVerticalSlider::IoInteractionLnf::getSliderThumbRadius (juce::Slider& slider)
{
    // Thumb radius and slider bounds come from geometry, so juce::Slider maps mouse positions onto
    // the track that paint draws. Other sliders keep the defaults.
    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
        return fader->geometry().thumbRadius;

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

juce::Slider::SliderLayout IOVerticalSlider::IoInteractionLnf::getSliderLayout (juce::Slider& slider)
{
    // The text box bounds stay empty because paint draws the text.
    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
        return { fader->geometry().sliderBounds, {} };

    return { slider.getLocalBounds(), {} };
}

//==============================================================================
IOVerticalSlider::Geometry IOVerticalSlider::geometryFor (int width, int height, int thumbSize)
{
    // With height 300, width 100 and thumbSize 16, this gives captionH 60, trackAreaH 240,
    // thumbRadius 14, top 30, bottom 32, trackH 178 and trackX 20. The text box top is 240 - 16 +
    // 0 - 16 = 208.
    Geometry g;
    g.captionH = juce::jmin (height, textBoxHeight);
    g.trackAreaH = height - g.captionH;
    g.thumbRadius = juce::jmax (juce::roundToInt ((float) thumbSize * 0.75f) + 2, 2);
    // top and bottom are each capped by the space left, so trackH stays non-negative whenever
    // trackAreaH is.
    g.top = juce::jmin (g.trackAreaH, g.thumbRadius + margin);
    const auto belowTop = g.trackAreaH - g.top;
    g.bottom = juce::jmin (belowTop, juce::jmax (g.thumbRadius, thumbSize) + margin);
    g.trackH = belowTop - g.bottom;
    g.trackX = (width - trackWidth) / 2;
    g.sliderBounds = { g.trackX, g.top, trackWidth, g.trackH };
    g.textBox = { (width - textBoxWidth) / 2,
                  g.trackAreaH - margin + (g.captionH - textBoxHeight) / 2 - thumbSize,
                  textBoxWidth,
                  textBoxHeight };
    return g;
}

IOVerticalSlider::IOVerticalSlider (const juce::String& captionText) : caption (captionText)
{
    setLookAndFeel (&lnf);
    setSliderStyle (juce::Slider::LinearVertical);
    // No built-in text box; paint shows the value or the caption.
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (false);
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, false);
    // Replaced on every press and drag by chooseDragPixels.
    setMouseDragSensitivity (500);
    setSliderSnapsToMousePosition (false);
    // Repaints on each value change so the thumb and the shown value follow.
    onValueChange = [this] { repaint(); };
}

IOVerticalSlider::~IOVerticalSlider()
{
    // Detaches the member look-and-feel before it is destroyed.
    setLookAndFeel (nullptr);
}

void IOVerticalSlider::resetThumbSize()
{
    thumbSize = 16;
    repaint();
}

//==============================================================================
bool IOVerticalSlider::hitTest (int x, int y)
{
    const auto g = geometry();
    const auto columnTop = g.top - g.thumbRadius;
    // The hit column reaches one thumb radius above and below the track, so the overhanging thumb
    // is clickable. With the example geometry it spans y 16 to 222 and x 20 to 80.
    const auto columnHeight = juce::jmax (0, g.trackH + 2 * g.thumbRadius);
    return x >= g.trackX && x < g.trackX + trackWidth && y >= columnTop && y < columnTop + columnHeight;
}

void IOVerticalSlider::chooseDragPixels (const juce::ModifierKeys& mods)
{
    // Chosen on every press and drag, so Shift switches to fine dragging mid-gesture; jmax keeps
    // the sensitivity at 1 pixel or more.
    setMouseDragSensitivity (juce::jmax (1, mods.isShiftDown() ? fineDragPixels : dragPixels));
}

void IOVerticalSlider::showValue()
{
    showingValue = true;
    textAlpha = 1.0f;
    // tick ignores inUse, so the value stays fully visible while the mouse is down.
    textState = inUse;
    repaint();
}

void IOVerticalSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    setHoverTarget (true);
}

void IOVerticalSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    // Hover is kept while the button is down, so dragging beyond the fader keeps it highlighted.
    if (! mouseIsDown)
        setHoverTarget (false);
}

void IOVerticalSlider::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    setHoverTarget (true);
    chooseDragPixels (e.mods);

    juce::Slider::mouseDown (e);
    // rateDrag gets the press after the base class, with the sensitivity just chosen.
    rateDrag.pressed (*this, e.position, getMouseDragSensitivity());

    showValue();
}

void IOVerticalSlider::mouseDrag (const juce::MouseEvent& e)
{
    chooseDragPixels (e.mods);

    if (isEnabled())
    {
        if (rateDrag.isActive())
            rateDrag.drag (*this, e.position, getMouseDragSensitivity());
        else
            juce::Slider::mouseDrag (e);
    }

    showValue();
}

void IOVerticalSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    mouseIsDown = false;
    // After release, hover follows whether the pointer is still over the fader or a child.
    setHoverTarget (isMouseOver (true));
    // Starts the hold period that tick counts from.
    textState = holding;
    textStateMs = zarnok::ui::UiClock::nowMs();
}

void IOVerticalSlider::startedDragging() { rateDrag.dragStarted(); }
void IOVerticalSlider::stoppedDragging() { rateDrag.dragStopped(); }

void IOVerticalSlider::enablementChanged()
{
    juce::Slider::enablementChanged();

    // A disabled fader drops its press and hover state.
    if (! isEnabled())
    {
        mouseIsDown = false;
        setHoverTarget (false);
    }
}

//==============================================================================
void IOVerticalSlider::stepHover (juce::uint32 now)
{
    if (hover.step (now))
        repaint();
}

void IOVerticalSlider::setHoverTarget (bool hovered)
{
    // Only an enabled fader can be hovered.
    const auto target = hovered && isEnabled() ? 1.0f : 0.0f;

    // With the same target, the running animation is left alone.
    if (target == hover.to)
        return;

    const auto now = zarnok::ui::UiClock::nowMs();
    // Brings the animation up to now first, so the new target is set from its current amount.
    stepHover (now);
    hover.setTarget (target, now);
}

void IOVerticalSlider::tick (juce::uint32 now)
{
    stepHover (now);

    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
    const auto t = [&] { return juce::jlimit (0.0f, 1.0f, (float) (juce::uint32) (now - textStateMs) / textFadeMs); };

    switch (textState)
    {
        case holding:
            // Once valueHoldMs has passed, the value starts fading out.
            if ((juce::uint32) (now - textStateMs) >= valueHoldMs)
            {
                textState = valueFadingOut;
                textStateMs = now;
            }
            break;

        case valueFadingOut:
        {
            const auto fraction = t();
            textAlpha = 1.0f - fraction;

            if (fraction >= 1.0f)
            {
                // At full fade the text swaps to the caption, which then fades in from zero.
                showingValue = false;
                textState = captionFadingIn;
                textStateMs = now;
            }

            repaint();
            break;
        }

        case captionFadingIn:
        {
            const auto fraction = t();
            textAlpha = fraction;
            repaint();

            if (fraction >= 1.0f)
                textState = atRest;

            break;
        }

        // inUse and atRest need no animation.
        default:
            break;
    }
}

//==============================================================================
juce::String IOVerticalSlider::getShownText()
{
    return showingValue ? stripNegativeZero (getTextFromValue (getValue())) : caption;
}

void IOVerticalSlider::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto w = getWidth();
    const auto h = getHeight();

    const auto range = getMaximum() - getMinimum();
    // Normalised value; a zero range gives 0, which puts the thumb at the bottom.
    const auto p = range > 0.0 ? (float) juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / range) : 0.0f;

    // Thumb diameter grows by up to 8 px with hover: thumbSize 16 gives 24 at rest and 32 when
    // fully hovered.
    const auto d = hover.amount * 8.0f + (float) thumbSize * 1.5f;
    const auto cx = (float) geo.trackX + (float) trackWidth * 0.5f;
    // ty is the circle's top; its centre moves from the track bottom at p 0 to the track top at p
    // 1.
    const auto ty = (float) geo.top + (float) geo.trackH - p * (float) geo.trackH - d * 0.5f;
    const auto cy = ty + d * 0.5f;
    // The row through the centre splits the canvas: the upper shadow is clipped above it and the
    // lower one below it.
    const auto splitY = juce::roundToInt (cy);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, 0, w, splitY);
        const auto y1 = ty - 0.36f * d;
        // The upper shadow fades out toward the top, and the lower one fades out downward.
        g.setGradientFill ({ juce::Colour (0x0d000000), cx, y1 + 0.45f * d, juce::Colours::transparentBlack, cx, y1, false });
        g.fillEllipse (cx - 0.675f * d, y1, 1.35f * d, 0.45f * d);
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, splitY, w, h - splitY);
        const auto y2 = ty + 0.91f * d;
        g.setGradientFill ({ juce::Colour (0x66000000), cx, y2, juce::Colours::transparentBlack, cx, y2 + 0.45f * d, false });
        g.fillEllipse (cx - 0.675f * d, y2, 1.35f * d, 0.45f * d);
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (cx - d * 0.5f, ty, d, d);

    g.setFont (montserratMediumFont (18.0f));
    g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, textAlpha)));
    // Text alpha follows the states that tick steps through.
    g.drawText (getShownText(), geo.textBox, juce::Justification::centred, false);
}
