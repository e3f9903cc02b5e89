#include "Artwork.h"
#include "Painting.h"

#include <cmath>

namespace zarnok::artwork
{
namespace
{
constexpr float frameSize = 72.0f;
const juce::Point<float> frameCentre { 36.0f, 36.0f };

constexpr float nutCorner = 31.5f;
constexpr float bushingRadius = 22.5f;

juce::Path makeHexNut (juce::Point<float> centre, float cornerRadius)
{
    juce::Path hex;
    hex.addPolygon (centre, 6, cornerRadius, juce::MathConstants<float>::pi / 6.0f);
    return hex.createPathWithRoundedCorners (3.0f);
}

// Textures are made at the pixel size they land on, so they stay sharp at any scale.
void fillWithTurnedMetal (juce::Graphics& g, const juce::Path& shape, float scale, float brightness, float sheen,
                          juce::int64 seed)
{
    const auto pixels = juce::roundToInt (frameSize * scale);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);
    drawAtPixelScale (g, makeTurnedMetal ({ pixels, pixels }, frameCentre * scale, brightness, sheen, seed), scale);
}

void paintNut (juce::Graphics& g, float scale)
{
    const auto nut = makeHexNut (frameCentre, nutCorner);
    dropShadow (g, nut, juce::Colours::black.withAlpha (0.75f), 3.0f, { 0.0f, 1.5f }, scale);
    fillWithTurnedMetal (g, nut, scale, 0.5f, 0.16f, 7);

    // The chamfer on the nut's corners faces away from the light.
    const auto nutFlat = nutCorner * std::sqrt (3.0f) / 2.0f;
    fillRadial (g, nut, frameCentre, nutCorner,
                { { 0.0, juce::Colours::black.withAlpha (0.0f) },
                  { (nutFlat - 2.0f) / nutCorner, juce::Colours::black.withAlpha (0.0f) },
                  { (nutFlat - 1.0f) / nutCorner, juce::Colours::black.withAlpha (0.28f) },
                  { 1.0, juce::Colours::black.withAlpha (0.45f) } });
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (nut, juce::PathStrokeType (1.0f));

    // The threaded bushing the cap rides in, with the dark gap round the cap.
    const auto bushing = makeCircle (frameCentre, bushingRadius);
    fillVertical (g, bushing, frameCentre.y - bushingRadius, frameCentre.y + bushingRadius,
                  { { 0.0, juce::Colour (0xff3b3d40) }, { 0.5, juce::Colour (0xff56595c) }, { 1.0, juce::Colour (0xff8d9094) } });
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (bushing, juce::PathStrokeType (0.8f));
    g.setColour (juce::Colour (0xff0b0b0b));
    g.fillPath (makeCircle (frameCentre, bushingRadius - 2.5f));
}

// Up: the cap stands proud of the bushing, lit on its crown, and shades the nut below it.
void paintRaisedCap (juce::Graphics& g, float scale)
{
    constexpr float capRadius = 19.0f;
    const auto cap = makeCircle (frameCentre, capRadius);

    dropShadow (g, cap, juce::Colours::black.withAlpha (0.8f), 3.0f, { 0.0f, 2.5f }, scale);
    fillWithTurnedMetal (g, cap, scale, 0.62f, 0.2f, 11);

    // A domed crown: bright towards the light, falling off towards its rolled edge.
    fillRadial (g, cap, frameCentre.translated (-3.0f, -5.0f), capRadius * 1.3f,
                { { 0.0, juce::Colours::white.withAlpha (0.22f) },
                  { 0.55, juce::Colours::white.withAlpha (0.0f) },
                  { 0.85, juce::Colours::black.withAlpha (0.12f) },
                  { 1.0, juce::Colours::black.withAlpha (0.35f) } });
    fillWithGradient (g, makeRing (frameCentre, capRadius, capRadius - 2.0f),
                      { {}, frameCentre.translated (0.0f, -capRadius), {}, frameCentre.translated (0.0f, capRadius), false },
                      { { 0.0, juce::Colours::white.withAlpha (0.45f) },
                        { 0.45, juce::Colours::white.withAlpha (0.05f) },
                        { 1.0, juce::Colours::black.withAlpha (0.4f) } });
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (cap, juce::PathStrokeType (0.8f));
}

// Down: the cap has sunk into the bushing, whose wall now shades it.
void paintSunkenCap (juce::Graphics& g, float scale)
{
    constexpr float capRadius = 17.0f;
    const auto cap = makeCircle (frameCentre, capRadius);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (makeCircle (frameCentre, capRadius + 1.0f));
    fillWithTurnedMetal (g, cap, scale, 0.34f, 0.12f, 11);
    fillRadial (g, cap, frameCentre, capRadius,
                { { 0.0, juce::Colours::black.withAlpha (0.0f) }, { 0.7, juce::Colours::black.withAlpha (0.1f) },
                  { 1.0, juce::Colours::black.withAlpha (0.35f) } });
    fillInnerShadow (g, cap, juce::Colours::black.withAlpha (0.85f), 4.0f, { 0.0f, 3.0f }, scale);

    // A thin catch-light on the lower lip, where the cap's edge still faces the light.
    juce::Path lip;
    lip.addCentredArc (frameCentre.x, frameCentre.y, capRadius - 0.6f, capRadius - 0.6f, 0.0f,
                       juce::MathConstants<float>::pi * 0.65f, juce::MathConstants<float>::pi * 1.35f, true);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (lip, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void paintFootswitch (juce::Graphics& g, juce::Point<float> centre, float scale, bool pressed)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (scale).translated (centre - frameCentre * scale));

    paintNut (g, scale);

    if (pressed)
        paintSunkenCap (g, scale);
    else
        paintRaisedCap (g, scale);
}

juce::Image paintPressedFootswitch()
{
    auto image = makeCanvas (72, 72);
    juce::Graphics g (image);
    paintFootswitch (g, frameCentre, 1.0f, true);
    return image;
}
} // namespace zarnok::artwork
