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

// Shadows are blurred in pixels of the image being drawn: pixelsPerUnit says how many of them one unit of
// the current transform spans, so a drawing scaled up keeps smooth shadows.
void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                 juce::Point<float> offset, float pixelsPerUnit = 1.0f);

// A shadow cast onto the inside of the shape by its own rim, as on anything sunk into a surface.
void fillInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                      juce::Point<float> offset, float pixelsPerUnit = 1.0f);

// Draws an image made at pixelsPerUnit pixels per unit, with its top left at the origin of the current transform.
void drawAtPixelScale (juce::Graphics& g, const juce::Image& image, float pixelsPerUnit);

// The plug-in's own typefaces, read from resources/fonts ("JostBlack.ttf", "MontserratBold.ttf", ...).
// Throws std::runtime_error when a file cannot be read.
juce::Font makeFont (const juce::String& fileName, float height);
void releaseFonts();

// Capitals set with extra space between letters, centred on a point of their baseline.
void drawSpacedCaps (juce::Graphics& g, const juce::String& text, juce::Font font, float tracking,
                     juce::Point<float> baselineCentre);

// Lathe-turned metal: broad bright and dark wedges around the centre, fine concentric grooves.
// Opaque grey; clip it to the part it belongs to.
juce::Image makeTurnedMetal (juce::Rectangle<int> size, juce::Point<float> centre, float brightness, float sheen,
                             juce::int64 seed);

// Hairline grain along x, as left by brushing, in signed steps of brightness: white or black at low alpha.
juce::Image makeBrushedGrain (int width, int height, float strength, juce::int64 seed);
} // namespace zarnok::artwork
