#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <utility>

namespace zarnok::artwork
{
using ColourStops = std::initializer_list<std::pair<double, juce::Colour>>;

// Transparent, premultiplied ARGB pixels in memory: drawing never needs a display.
juce::Image makeCanvas (int width, int height);

juce::Path makeCircle (juce::Point<float> centre, float radius);
juce::Path makeRing (juce::Point<float> centre, float outerRadius, float innerRadius);

void fillWithGradient (juce::Graphics& g, const juce::Path& shape, juce::ColourGradient gradient, ColourStops stops);
void fillRadial (juce::Graphics& g, const juce::Path& shape, juce::Point<float> centre, float radius, ColourStops stops);
void fillVertical (juce::Graphics& g, const juce::Path& shape, float top, float bottom, ColourStops stops);

// A shadow cast onto the inside of the shape by its own rim, as on anything sunk into a surface.
void fillInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius,
                      juce::Point<int> offset);

// Lathe-turned metal: broad bright and dark wedges around the centre, fine concentric grooves.
// Opaque grey; clip it to the part it belongs to.
juce::Image makeTurnedMetal (juce::Rectangle<int> size, juce::Point<float> centre, float brightness, float sheen,
                             juce::int64 seed);

// Hairline grain along x, as left by brushing, in signed steps of brightness: white or black at low alpha.
juce::Image makeBrushedGrain (int width, int height, float strength, juce::int64 seed);
} // namespace zarnok::artwork
