#include "Artwork.h"
#include "Painting.h"

#include <cmath>

namespace zarnok::artwork
{
namespace
{
juce::Path makeHexNut (juce::Point<float> centre, float cornerRadius)
{
    juce::Path hex;
    hex.addPolygon (centre, 6, cornerRadius, juce::MathConstants<float>::pi / 6.0f);
    return hex.createPathWithRoundedCorners (3.0f);
}

void fillWithImage (juce::Graphics& g, const juce::Path& shape, const juce::Image& texture)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);
    g.drawImageAt (texture, 0, 0);
}
} // namespace

juce::Image paintPressedFootswitch()
{
    auto image = makeCanvas (72, 72);
    juce::Graphics g (image);
    const juce::Point<float> centre { 36.0f, 36.0f };

    constexpr float nutCorner = 31.5f;
    const auto nutFlat = nutCorner * std::sqrt (3.0f) / 2.0f;
    constexpr float plungerRadius = 21.0f;
    constexpr float capRadius = 17.0f;

    // The mounting nut does not move with the press; it frames the sunken cap.
    const auto nut = makeHexNut (centre, nutCorner);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 3, { 0, 1 }).drawForPath (g, nut);
    fillWithImage (g, nut, makeTurnedMetal (image.getBounds(), centre, 0.56f, 0.16f, 7));
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (nut);
        // The chamfer on the nut's corners faces away from the light.
        fillRadial (g, nut, centre, nutCorner,
                    { { 0.0, juce::Colours::black.withAlpha (0.0f) },
                      { (nutFlat - 2.0f) / nutCorner, juce::Colours::black.withAlpha (0.0f) },
                      { (nutFlat - 1.0f) / nutCorner, juce::Colours::black.withAlpha (0.28f) },
                      { 1.0, juce::Colours::black.withAlpha (0.45f) } });
    }
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (nut, juce::PathStrokeType (1.0f));

    // The gap round the plunger.
    g.setColour (juce::Colour (0xff0c0c0c));
    g.fillPath (makeCircle (centre, plungerRadius + 1.5f));

    // Plunger wall, pushed down: its lit upper half is mostly hidden in the nut's shade.
    const auto plunger = makeCircle (centre, plungerRadius);
    fillVertical (g, plunger, centre.y - plungerRadius, centre.y + plungerRadius,
                  { { 0.0, juce::Colour (0xff4a4d50) }, { 0.5, juce::Colour (0xff6d7073) }, { 1.0, juce::Colour (0xff9a9da0) } });
    fillInnerShadow (g, plunger, juce::Colours::black.withAlpha (0.8f), 3, { 0, 2 });

    // The cap, sunk below the wall that now shades it.
    const auto cap = makeCircle (centre, capRadius);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (makeCircle (centre, capRadius + 1.0f));
    fillWithImage (g, cap, makeTurnedMetal (image.getBounds(), centre, 0.3f, 0.12f, 11));
    fillRadial (g, cap, centre, capRadius,
                { { 0.0, juce::Colours::black.withAlpha (0.0f) }, { 0.7, juce::Colours::black.withAlpha (0.1f) },
                  { 1.0, juce::Colours::black.withAlpha (0.35f) } });
    fillInnerShadow (g, cap, juce::Colours::black.withAlpha (0.85f), 4, { 0, 3 });

    // A thin catch-light on the lower lip, where the cap edge still faces the light.
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    juce::Path lip;
    lip.addCentredArc (centre.x, centre.y, capRadius - 0.6f, capRadius - 0.6f, 0.0f,
                       juce::MathConstants<float>::pi * 0.65f, juce::MathConstants<float>::pi * 1.35f, true);
    g.strokePath (lip, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    return image;
}
} // namespace zarnok::artwork
