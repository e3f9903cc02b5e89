/*
 * Drives a slider's value from mouse travel measured against a movable anchor instead of the press
 * point. pressed records the anchor position, the value's proportion and the pixel rate. Each drag
 * turns travel since the anchor into a proportion change, re-anchoring first when the rate has
 * changed. canDrive picks the styles that qualify, and dragTravel turns mouse movement into signed
 * travel for each style.
 */
#include "ui/SliderDrag.h"

#include <cmath>

namespace
{
using Style = juce::Slider::SliderStyle;

// Signed travel along the slider's drag direction, as the framework measures it: right and up count
// positive, and the two-way rotary drag adds both.
float dragTravel (Style style, juce::Point<float> delta)
{
    switch (style)
    {
        // Screen y grows downward, so moving 10 right and 5 up (delta y of -5) gives 15.
        case juce::Slider::RotaryHorizontalVerticalDrag: return delta.x - delta.y;
        case juce::Slider::RotaryHorizontalDrag:
        case juce::Slider::LinearHorizontal:
        case juce::Slider::LinearBar:                    return delta.x;

        case juce::Slider::LinearVertical:
        case juce::Slider::LinearBarVertical:
        case juce::Slider::Rotary:
        case juce::Slider::RotaryVerticalDrag:
        case juce::Slider::IncDecButtons:
        case juce::Slider::TwoValueHorizontal:
        case juce::Slider::TwoValueVertical:
        case juce::Slider::ThreeValueHorizontal:
        case juce::Slider::ThreeValueVertical:           return -delta.y;
    }

    return -delta.y;
}
} // namespace

bool RateAnchoredDrag::canDrive (const juce::Slider& slider)
{
    switch (slider.getSliderStyle())
    {
        case juce::Slider::RotaryHorizontalVerticalDrag:
        case juce::Slider::RotaryHorizontalDrag:
        case juce::Slider::RotaryVerticalDrag:
            return ! slider.getVelocityBasedMode();

        case juce::Slider::LinearHorizontal:
        case juce::Slider::LinearVertical:
        case juce::Slider::LinearBar:
        case juce::Slider::LinearBarVertical:
            return ! slider.getVelocityBasedMode() && ! slider.getSliderSnapsToMousePosition();

        case juce::Slider::Rotary:
        case juce::Slider::IncDecButtons:
        case juce::Slider::TwoValueHorizontal:
        case juce::Slider::TwoValueVertical:
        case juce::Slider::ThreeValueHorizontal:
        case juce::Slider::ThreeValueVertical:
            return false;
    }

    return false;
}

void RateAnchoredDrag::pressed (juce::Slider& slider, juce::Point<float> position, int pixelsForFullRange)
{
    // Following starts only when the framework has opened a drag and the style qualifies;
    // otherwise drag does nothing until the next press.
    active = dragOpen && canDrive (slider);

    if (! active)
        return;

    anchorPosition = lastPosition = position;
    anchorProportion = slider.valueToProportionOfLength (slider.getValue());
    anchorPixels = juce::jmax (1, pixelsForFullRange);
}

void RateAnchoredDrag::drag (juce::Slider& slider, juce::Point<float> position, int pixelsForFullRange)
{
    if (! active)
        return;

    const auto pixels = juce::jmax (1, pixelsForFullRange);

    // Re-anchoring at the last position and the current value keeps the distance already travelled
    // at the old rate, so the value does not jump.
    if (pixels != anchorPixels)
    {
        anchorPosition = lastPosition;
        anchorProportion = slider.valueToProportionOfLength (slider.getValue());
        anchorPixels = pixels;
    }

    lastPosition = position;

    // From proportion 0.5 at 200 pixels, 50 pixels of travel gives 0.5 + 50 / 200 = 0.75.
    auto proportion = anchorProportion + (double) dragTravel (slider.getSliderStyle(), position - anchorPosition) / pixels;

    const auto wraps = slider.isRotary() && ! slider.getRotaryParameters().stopAtEnd;
    // A rotary slider without stopAtEnd wraps, so 1.1 becomes 0.1 and -0.2 becomes 0.8; every
    // other slider clamps to 0..1.
    proportion = wraps ? proportion - std::floor (proportion) : juce::jlimit (0.0, 1.0, proportion);

    const auto value = juce::jlimit (slider.getMinimum(), slider.getMaximum(), slider.proportionOfLengthToValue (proportion));
    slider.setValue (slider.snapValue (value, juce::Slider::absoluteDrag), juce::sendNotificationSync);
}
