#pragma once

#include <juce_graphics/juce_graphics.h>

// Corner flags in the toolkit's order: top-left, top-right, bottom-right, bottom-left.
struct CornerFlags
{
    bool topLeft = true, topRight = true, bottomRight = true, bottomLeft = true;

    bool any() const noexcept { return topLeft || topRight || bottomRight || bottomLeft; }
};

// A rectangle with only the flagged corners rounded; a plain rectangle when the radius is not
// positive or no corner is flagged.
inline juce::Path cornerShape (juce::Rectangle<float> area, float radius, CornerFlags corners)
{
    juce::Path shape;

    if (radius > 0.0f && corners.any())
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
                                   corners.topLeft, corners.topRight, corners.bottomLeft, corners.bottomRight);
    else
        shape.addRectangle (area);

    return shape;
}

// Fills the shape above; a plain rectangle is filled as one, so its edges come out fully covered.
inline void fillCornerShape (juce::Graphics& g, juce::Rectangle<float> area, float radius, CornerFlags corners)
{
    if (radius > 0.0f && corners.any())
        g.fillPath (cornerShape (area, radius, corners));
    else
        g.fillRect (area);
}
