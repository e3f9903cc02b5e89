#include "Artwork.h"
#include "Painting.h"

namespace zarnok::artwork
{
juce::Image paintActiveLed()
{
    auto image = makeCanvas (84, 96);
    juce::Graphics g (image);
    const juce::Point<float> centre { 42.0f, 48.0f };

    constexpr float bezelRadius = 15.0f;
    constexpr float lensRadius = 11.0f;
    const juce::Colour glow { 0xffff2a1e };

    // The halo fades out well inside the canvas, so no edge of it is ever cut off.
    fillRadial (g, makeCircle (centre, 40.0f), centre, 40.0f,
                { { 0.0, glow.withAlpha (0.8f) },
                  { 0.35, glow.withAlpha (0.5f) },
                  { 0.55, glow.withAlpha (0.22f) },
                  { 0.75, glow.withAlpha (0.07f) },
                  { 1.0, glow.withAlpha (0.0f) } });

    // Chrome bezel, lit from above.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 3, { 0, 1 }).drawForPath (g, makeCircle (centre, bezelRadius));
    fillVertical (g, makeCircle (centre, bezelRadius), centre.y - bezelRadius, centre.y + bezelRadius,
                  { { 0.0, juce::Colour (0xffd9dcdf) }, { 0.45, juce::Colour (0xff8a8e92) }, { 1.0, juce::Colour (0xff3c3f42) } });
    fillVertical (g, makeCircle (centre, bezelRadius - 1.5f), centre.y - bezelRadius, centre.y + bezelRadius,
                  { { 0.0, juce::Colour (0xff5a5e62) }, { 0.55, juce::Colour (0xffa4a8ac) }, { 1.0, juce::Colour (0xffe2e5e8) } });
    g.setColour (juce::Colour (0xff140606));
    g.fillPath (makeCircle (centre, lensRadius + 1.2f));

    // The lens: a hot core behind coloured plastic that darkens towards its rim.
    const auto lens = makeCircle (centre, lensRadius);
    fillRadial (g, lens, centre.translated (0.0f, -0.5f), lensRadius,
                { { 0.0, juce::Colour (0xfffff0e8) },
                  { 0.22, juce::Colour (0xffff8a70) },
                  { 0.5, juce::Colour (0xffff2a1c) },
                  { 0.82, juce::Colour (0xffc40e0a) },
                  { 1.0, juce::Colour (0xff7a0404) } });
    fillInnerShadow (g, lens, juce::Colour (0xff3a0000).withAlpha (0.6f), 2, { 0, 1 });

    // Reflection of the room light on the dome.
    const auto highlight = juce::Rectangle<float> (11.0f, 6.5f).withCentre (centre.translated (-2.5f, -5.5f));
    juce::Path glint;
    glint.addEllipse (highlight);
    fillVertical (g, glint, highlight.getY(), highlight.getBottom(),
                  { { 0.0, juce::Colours::white.withAlpha (0.85f) }, { 1.0, juce::Colours::white.withAlpha (0.0f) } });

    // Light spilling over the bezel.
    fillRadial (g, makeCircle (centre, bezelRadius + 2.0f), centre, bezelRadius + 2.0f,
                { { 0.0, glow.withAlpha (0.0f) }, { 0.6, glow.withAlpha (0.0f) }, { 0.8, glow.withAlpha (0.18f) },
                  { 1.0, glow.withAlpha (0.0f) } });

    return image;
}
} // namespace zarnok::artwork
