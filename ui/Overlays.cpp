/*
 * Two overlays are animated from timestamps the owner passes to tick. The caption overlay goes
 * idle, then touching on beginTouch, then holding on endTouch. Once holdMs has passed, tick moves
 * it to fadingBack, and it returns to idle when the fade ends. paint draws the caption and the
 * value text with complementary alphas. The rectangle overlay runs phase 0 (fade in) and phase 1
 * (fade out) from the stamp set by startPhase. flash loops the two phases count times, fadeInTo
 * stops after phase 0, and fadeOut starts in phase 1 and hides at the end. Its opacity is kept as
 * a byte and multiplied into the fill colour when painting.
 */
#include "ui/Overlays.h"

#include "ui/CornerShape.h"
#include "ui/Fonts.h"
#include "ui/UiClock.h"

namespace
{
// Alphas at or below this are not drawn, and a hidden overlay at or below it gets no tick work.
constexpr float invisibleAlpha = 0.001f;

// Fraction of durationMs elapsed since start, clamped to 0..1. The unsigned subtraction stays
// right across a 32-bit millisecond wrap: start 4294967290 and now 10 give 16 ms. A zero or
// negative duration counts as finished.
float elapsedFraction (juce::uint32 now, juce::uint32 start, float durationMs)
{
    if (durationMs <= 0.0f)
        return 1.0f;

    return juce::jlimit (0.0f, 1.0f, (float) (juce::uint32) (now - start) / durationMs);
}
} // namespace

//==============================================================================
SmallKnobTextOverlay::SmallKnobTextOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void SmallKnobTextOverlay::beginTouch()
{
    // The value shows at full strength at once, with no fade in, and its text is formatted now so
    // paint has it.
    state = touching;
    valueAlpha = 1.0f;
    valueText = formatValueText();
    repaint();
}

void SmallKnobTextOverlay::updateValue()
{
    // Value changes outside a touch are ignored, so the held or fading text keeps the value from
    // release.
    if (state != touching)
        return;

    valueText = formatValueText();
    repaint();
}

void SmallKnobTextOverlay::endTouch (juce::uint32 now)
{
    // An end without a begin is ignored, so a stray release cannot start a hold.
    if (state != touching)
        return;

    // tick times the hold from this stamp. The text is read again so the hold shows the final
    // value.
    releaseMs = now;
    state = holding;
    valueText = formatValueText();
    valueAlpha = 1.0f;
    repaint();
}

void SmallKnobTextOverlay::tick (juce::uint32 now)
{
    if (state == holding)
    {
        // Still inside the 1500 ms hold, nothing changes or repaints. Once the hold passes, the
        // fade starts from the current alpha on this same tick.
        if ((juce::uint32) (now - releaseMs) < holdMs)
            return;

        fadeStartAlpha = valueAlpha;
        state = fadingBack;
        fadeStartMs = now;
    }

    if (state != fadingBack)
        return;

    const auto t = elapsedFraction (now, fadeStartMs, fadeMs);
    // The fade is linear: 125 ms into the 250 ms fade from alpha 1 gives 0.5, and paint then draws
    // the caption at 0.5 too.
    valueAlpha = fadeStartAlpha * (1.0f - t);

    if (t >= 1.0f)
    {
        state = idle;
        valueAlpha = 0.0f;
    }

    repaint();
}

void SmallKnobTextOverlay::returnToRest()
{
    state = idle;
    valueAlpha = 0.0f;
    repaint();
}

juce::String SmallKnobTextOverlay::formatValueText() const
{
    // With no knob there is nothing to format, and paint then draws an empty string.
    if (knob == nullptr)
        return {};

    const auto value = knob->getValue();
    const auto rounded = juce::String (juce::roundToInt (value));

    // Percent mode ignores the knob's text function and rounds, so 37.6 shows as "38%".
    if (mode == percentText)
        return rounded + "%";

    // Without a text function the rounded value is taken as hertz, so 1999.7 shows as "2000hz".
    if (knob->textFromValueFunction == nullptr)
        return rounded + "hz";

    // The knob's own text is trimmed. "off" in any case becomes "OFF", and "hz" is added only when
    // the text lacks it, so "500 Hz" stays as it is.
    const auto text = knob->textFromValueFunction (value).trim();

    if (text.equalsIgnoreCase ("off"))
        return "OFF";

    return text.endsWithIgnoreCase ("hz") ? text : text + "hz";
}

void SmallKnobTextOverlay::paint (juce::Graphics& g)
{
    // Caption and value cross-fade with alphas that sum to 1: at rest only the caption shows, and
    // while touched only the value.
    const auto captionAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - valueAlpha);
    const auto shownAlpha = juce::jlimit (0.0f, 1.0f, valueAlpha);

    g.setColour (juce::Colours::white);
    g.setFont (montserratMediumFont (16.0f));

    const auto drawFaded = [&] (const juce::String& text, float alpha)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (alpha);
        g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
    };

    if (captionAlpha > invisibleAlpha)
        drawFaded (caption, captionAlpha);

    if (shownAlpha > invisibleAlpha)
        drawFaded (valueText.isEmpty() ? formatValueText() : valueText, shownAlpha);
}

//==============================================================================
EphemeralOverlay::EphemeralOverlay()
{
    // Starts hidden and lets clicks pass through to what lies beneath.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void EphemeralOverlay::startPhase (int newPhase, float fromAlpha, juce::uint32 now)
{
    phase = newPhase;
    startAlpha = fromAlpha;
    phaseStartMs = now;
}

void EphemeralOverlay::flash (int newFadeInMs, int newFadeOutMs, float alpha, int count)
{
    mode = flashing;
    // Durations are at least 1 ms and the count at least 1, so zero or negative arguments still
    // give one complete fade.
    fadeInMs = juce::jmax (1, newFadeInMs);
    fadeOutMs = juce::jmax (1, newFadeOutMs);
    targetAlpha = juce::jlimit (0.0f, 1.0f, alpha);
    repeatsLeft = juce::jmax (1, count);
    // Each flash starts from transparent whatever the current opacity. toFront(false) raises it
    // above its siblings without taking focus.
    startPhase (0, 0.0f, zarnok::ui::UiClock::nowMs());
    setOpacity (0.0f);
    setVisible (true);
    toFront (false);
    repaint();
}

void EphemeralOverlay::fadeInTo (float alpha)
{
    mode = fadingInToStay;
    // tick leaves phase 0 only in flashing mode, so this fade ends holding targetAlpha until
    // fadeOut is called.
    fadeInMs = 250;
    fadeOutMs = 1;
    targetAlpha = juce::jlimit (0.0f, 1.0f, alpha);
    repeatsLeft = 1;
    startPhase (0, 0.0f, zarnok::ui::UiClock::nowMs());
    setOpacity (0.0f);
    setVisible (true);
    repaint();
}

void EphemeralOverlay::fadeOut()
{
    // Nothing to fade when the overlay is already hidden and transparent.
    if (! isVisible() && getOpacity() <= invisibleAlpha)
        return;

    mode = fadingOutToHide;
    fadeInMs = 1;
    fadeOutMs = 250;
    targetAlpha = 0.0f;
    repeatsLeft = 1;
    // The fade out starts from the opacity now showing, so a fade in interrupted at 0.1 fades from
    // 0.1 over the full 250 ms.
    startPhase (1, getOpacity(), zarnok::ui::UiClock::nowMs());
    setVisible (true);
    repaint();
}

void EphemeralOverlay::tick (juce::uint32 now)
{
    if (! isVisible() && getOpacity() <= invisibleAlpha)
        return;

    if (phase == 0)
    {
        const auto t = elapsedFraction (now, phaseStartMs, (float) fadeInMs);
        // Linear from startAlpha to targetAlpha: 25 ms into a 50 ms fade to 0.2 gives 0.1.
        setOpacity (startAlpha + (targetAlpha - startAlpha) * t);

        if (t >= 1.0f && mode == flashing)
            startPhase (1, targetAlpha, now);
    }
    else
    {
        const auto t = elapsedFraction (now, phaseStartMs, (float) fadeOutMs);
        setOpacity (startAlpha * (1.0f - t));

        if (t >= 1.0f)
        {
            setOpacity (0.0f);

            // Each finished fade out uses one repeat. With count 3 the overlay flashes three
            // times, then hides.
            if (mode == flashing && --repeatsLeft > 0)
                startPhase (0, 0.0f, now);
            else
                setVisible (false);
        }
    }

    // No repaint of its own: setOpacity and setVisible repaint when they change something, so a fade that
    // has arrived (the bypass dimmer stays for as long as the bypass) costs nothing per tick.
}

void EphemeralOverlay::setOpacity (float newOpacity)
{
    // Quantised to 0..255, so 0.5 becomes 128, and repeated ticks at the same step repaint
    // nothing.
    const auto level = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (newOpacity * 255.0));

    if (level != opacityLevel)
    {
        opacityLevel = level;
        repaint();
    }
}

void EphemeralOverlay::setFillColour (juce::Colour colour)
{
    fillColour = colour;
    repaint();
}

void EphemeralOverlay::setCornerRadius (float radius)
{
    cornerRadius = radius;
    repaint();
}

void EphemeralOverlay::setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomRight = bottomRight;
    roundBottomLeft = bottomLeft;
    repaint();
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    // A fully transparent overlay paints nothing, even while visible.
    if (opacityLevel == 0)
        return;

    // Opacity scales the fill colour's own alpha, so the default 0x33 fill at opacity 0.5 draws at
    // about 0.1.
    g.setColour (fillColour.withMultipliedAlpha (getOpacity()));
    fillCornerShape (g, getLocalBounds().toFloat(), cornerRadius,
                     { roundTopLeft, roundTopRight, roundBottomRight, roundBottomLeft });
}
