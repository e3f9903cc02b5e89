/*
 * Drives the alignment-delay box from four bound functions: read and write reach the parameter,
 * begin and end bracket host gestures. displayValue is always stored quantised to hundredths
 * within 0 to maxMs, and setDisplayValue is the single place that writes a changed value. Drag,
 * wheel, double click and Alt click call begin and end in matched pairs, and unbind ends any
 * gesture still open. The owner's tick animates the hover, ends a wheel run after 250 ms of
 * silence, and re-reads the parameter only while no gesture is open.
 */
#include "ui/DelayBox.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/UiClock.h"

#include <cmath>

namespace
{
constexpr float sameValueTolerance = 0.000001f;
// Half a hundredth, so any change of one quantised step (0.01) passes while float noise does not.
constexpr float pollChangeThreshold = 0.0005f;
} // namespace

MsDelayForPhaseControl::MsDelayForPhaseControl()
{
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

MsDelayForPhaseControl::~MsDelayForPhaseControl()
{
    unbind();
}

// Clamps, then rounds to hundredths, e.g. 2.346 gives 234.6, then 235, then 2.35. A NaN passes
// through the clamp, stays NaN after rounding and ends as 0.
float MsDelayForPhaseControl::quantiseDelayMs (float ms)
{
    const auto q = std::round (juce::jlimit (0.0f, maxMs, ms) * 100.0f) * 0.01f;
    return std::isfinite (q) ? q : 0.0f;
}

void MsDelayForPhaseControl::bind (std::function<float()> read, std::function<void (float)> write,
                                   std::function<void()> begin, std::function<void()> end)
{
    // Unbinding first ends any open gesture through the old end function, before the new functions
    // replace it.
    unbind();
    readValue = std::move (read);
    writeValue = std::move (write);
    beginGesture = std::move (begin);
    endGesture = std::move (end);

    // The box shows the newly bound parameter at once, without waiting for the next poll.
    if (readValue != nullptr)
        displayValue = quantiseDelayMs (readValue());

    repaint();
}

void MsDelayForPhaseControl::unbind()
{
    // The end call must come before the functions are cleared, or the host would keep a gesture
    // that never closes.
    if (dragging || wheelGestureOpen)
        callEndGesture();

    readValue = nullptr;
    writeValue = nullptr;
    beginGesture = nullptr;
    endGesture = nullptr;
    dragging = false;
    wheelGestureOpen = false;
    hover.animating = false;
}

void MsDelayForPhaseControl::callBeginGesture()
{
    if (beginGesture != nullptr)
        beginGesture();
}

void MsDelayForPhaseControl::callEndGesture()
{
    if (endGesture != nullptr)
        endGesture();
}

// Skips near-equal values, so repeated drag events at the same position cause no writes or
// repaints. It opens no gesture itself, so callers bracket it.
void MsDelayForPhaseControl::setDisplayValue (float ms)
{
    const auto v = quantiseDelayMs (ms);

    if (std::abs (v - displayValue) <= sameValueTolerance)
        return;

    displayValue = v;

    if (writeValue != nullptr)
        writeValue (v);

    repaint();
}

//==============================================================================
void MsDelayForPhaseControl::setHoverTarget (float target)
{
    hover.setTarget (target, zarnok::ui::UiClock::nowMs());
}

void MsDelayForPhaseControl::closeWheelGesture()
{
    wheelGestureOpen = false;
    callEndGesture();
}

void MsDelayForPhaseControl::tick (juce::uint32 now)
{
    if (hover.step (now))
        repaint();

    // The unsigned subtraction stays correct when the millisecond counter wraps around.
    if (wheelGestureOpen && (juce::uint32) (now - lastWheelMs) > (juce::uint32) wheelGestureTimeoutMs)
        closeWheelGesture();

    // The parameter may change under the box (automation, presets, undo); while the user is moving
    // it, the user's value wins.
    if (dragging || wheelGestureOpen || readValue == nullptr || (juce::uint32) (now - lastPollMs) <= pollIntervalMs)
        return;

    lastPollMs = now;
    const auto v = quantiseDelayMs (readValue());

    if (std::abs (v - displayValue) > pollChangeThreshold)
    {
        displayValue = v;
        repaint();
    }
}

//==============================================================================
bool MsDelayForPhaseControl::hitTest (int x, int y)
{
    return getLocalBounds().contains (x, y);
}

void MsDelayForPhaseControl::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    setHoverTarget (1.0f);
}

void MsDelayForPhaseControl::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    setHoverTarget (0.0f);
}

void MsDelayForPhaseControl::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // A click during a wheel run ends that gesture first, so gestures never overlap.
    if (wheelGestureOpen)
        closeWheelGesture();

    // The drag starts from the parameter's current value rather than from a possibly stale
    // display.
    if (readValue != nullptr)
        displayValue = quantiseDelayMs (readValue());

    if (e.mods.isAltDown())
    {
        if (writeValue == nullptr)
            return;

        // A value that is not already 0 is reset inside its own one-step gesture. A value already
        // at 0 is only synced, with no write.
        if (std::abs (displayValue) > sameValueTolerance)
        {
            callBeginGesture();
            setDisplayValue (0.0f);
            callEndGesture();
        }
        else
        {
            displayValue = 0.0f;
            repaint();
        }

        return;
    }

    dragStartValue = displayValue;
    dragStartY = e.getPosition().y;
    dragPixels = e.mods.isShiftDown() ? finePixels : normalPixels;
    dragging = true;
    callBeginGesture();
    repaint();
}

// For example, with normalPixels at 750 px for the full 6 ms range, each 125 px upward adds 1 ms,
// so 75 px adds 0.6 ms. With Shift, 6000 px make it 0.001 ms per pixel.
void MsDelayForPhaseControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto travel = (float) (dragStartY - e.getPosition().y);
    setDisplayValue (quantiseDelayMs (travel * maxMs / (float) dragPixels + dragStartValue));
}

void MsDelayForPhaseControl::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;

    // Sends the final quantised value once more before the gesture ends, so the host sees it
    // inside the gesture.
    if (writeValue != nullptr)
        writeValue (quantiseDelayMs (displayValue));

    callEndGesture();
    repaint();
}

void MsDelayForPhaseControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Each notch moves a fixed step whatever the size of deltaY: 6/750 = 0.008 ms normally, or
    // 6/6000 = 0.001 ms with Shift.
    if (writeValue == nullptr || dragging || wheel.deltaY == 0.0f)
        return;

    auto step = wheel.deltaY > 0.0f ? 1.0 : -1.0;

    if (wheel.isReversed)
        step = -step;

    if (! wheelGestureOpen)
    {
        wheelGestureOpen = true;
        // The run starts from the parameter when one is bound. Later steps add to wheelValue,
        // which keeps fine steps too small to show.
        wheelValue = readValue != nullptr ? quantiseDelayMs (readValue()) : displayValue;
        wheelPixels = e.mods.isShiftDown() ? finePixels : normalPixels;
        callBeginGesture();
    }

    // Each notch pushes back the 250 ms timeout that tick checks before ending the run.
    lastWheelMs = zarnok::ui::UiClock::nowMs();
    wheelValue = juce::jlimit (0.0, (double) maxMs, wheelValue + (double) maxMs / wheelPixels * step);
    const auto q = quantiseDelayMs ((float) wheelValue);

    // A normal step always lands on the next hundredth; fine steps accumulate until they reach one.
    if (wheelPixels == normalPixels)
        wheelValue = q;

    setDisplayValue (q);
}

void MsDelayForPhaseControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (writeValue == nullptr)
        return;

    // Reuses a drag or wheel gesture that is already open, instead of nesting a second one inside
    // it.
    const auto gestureOpen = dragging || wheelGestureOpen;

    if (! gestureOpen)
        callBeginGesture();

    setDisplayValue (0.0f);
    // Resets both accumulators, so a drag or wheel that carries on starts from 0 and not from the
    // old value.
    dragStartValue = 0.0f;
    wheelValue = 0.0;

    if (! gestureOpen)
        callEndGesture();
}

//==============================================================================
juce::String MsDelayForPhaseControl::getDisplayText() const
{
    // E.g. 0.6 is shown as "0.60ms".
    const auto v = std::round (displayValue * 100.0f) * 0.01f;
    return juce::String (v, 2) + "ms";
}

void MsDelayForPhaseControl::paint (juce::Graphics& g)
{
    const auto v = std::round (displayValue * 100.0f) * 0.01f;
    const auto zero = std::abs (v) <= sameValueTolerance;
    const auto amount = juce::jlimit (0.0f, 1.0f, hover.amount);

    // A zero value is drawn dark with white text and any other value light with black text. Hover
    // blends each towards a lighter shade, and dragging overrides both.
    auto fill = zero ? palette::darkGrey.interpolatedWith (palette::midGrey, amount)
                     : juce::Colour (0xffe6e7e8).interpolatedWith (juce::Colours::white, amount);
    auto text = zero ? juce::Colours::white : juce::Colours::black;

    if (dragging)
    {
        fill = palette::midGrey;
        text = juce::Colours::white;
    }

    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 12.0f);

    g.setColour (text);
    g.setFont (montserratMediumFont (15.0f));
    g.drawText (getDisplayText(), getLocalBounds(), juce::Justification::centred, false);
}
