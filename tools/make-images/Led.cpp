/*
 * Paints an LED in a chrome bezel, either dark or lit, drawn in fixed frame units around
 * frameCentre and mapped onto the caller's position and scale by paintLed. Both states paint the
 * bezel and then their own lens. The lit state wraps these in a glow halo drawn beforehand and a
 * spill ring drawn afterwards. Scale is passed down so the shadow helpers can size their blur in
 * device pixels. paintActiveLed renders the lit LED at scale 1 onto an 84 × 96 canvas.
 */
#include "Artwork.h"
#include "Painting.h"

namespace zarnok::artwork
{
namespace
{
// At scale 1 this point is the exact middle of the 84 × 96 canvas.
const juce::Point<float> frameCentre { 42.0f, 48.0f };
constexpr float bezelRadius = 15.0f;
constexpr float lensRadius = 11.0f;

// The accent colour as light: the lens is tinted plastic in that hue.
const juce::Colour glow { 0xffff4aa8 };

void paintBezel (juce::Graphics& g, float scale)
{
    const auto bezel = makeCircle (frameCentre, bezelRadius);
    dropShadow (g, bezel, juce::Colours::black.withAlpha (0.6f), 3.0f, { 0.0f, 1.0f }, scale);

    // Chrome, lit from above: the outer slope faces up, the inner one down.
    fillVertical (g, bezel, frameCentre.y - bezelRadius, frameCentre.y + bezelRadius,
                  { { 0.0, juce::Colour (0xffdadcdf) }, { 0.45, juce::Colour (0xff8a8e92) }, { 1.0, juce::Colour (0xff3c3f42) } });
    // This smaller circle has a reversed gradient over the same vertical span, so the outer
    // 1.5-wide rim is light at the top and the inner face is light at the bottom.
    fillVertical (g, makeCircle (frameCentre, bezelRadius - 1.5f), frameCentre.y - bezelRadius, frameCentre.y + bezelRadius,
                  { { 0.0, juce::Colour (0xff55595d) }, { 0.55, juce::Colour (0xffa2a6aa) }, { 1.0, juce::Colour (0xffe0e3e6) } });
    g.setColour (juce::Colour (0xff120509));
    // A dark disc 1.2 wider than the lens forms the gap between lens and bezel; the lens is
    // painted over its middle.
    g.fillPath (makeCircle (frameCentre, lensRadius + 1.2f));
}

void paintGlint (juce::Graphics& g, float strength)
{
    // The glint sits up and to the left of centre; strength is its alpha at the top, fading to
    // nothing at the bottom.
    const auto highlight = juce::Rectangle<float> (11.0f, 6.5f).withCentre (frameCentre.translated (-2.5f, -5.5f));
    juce::Path glint;
    glint.addEllipse (highlight);
    fillVertical (g, glint, highlight.getY(), highlight.getBottom(),
                  { { 0.0, juce::Colours::white.withAlpha (strength) }, { 1.0, juce::Colours::white.withAlpha (0.0f) } });
}

void paintUnlitLens (juce::Graphics& g, float scale)
{
    const auto lens = makeCircle (frameCentre, lensRadius);
    fillRadial (g, lens, frameCentre.translated (0.0f, 2.0f), lensRadius,
                { { 0.0, juce::Colour (0xff6a1840) }, { 0.6, juce::Colour (0xff481030) }, { 1.0, juce::Colour (0xff22060f) } });
    fillInnerShadow (g, lens, juce::Colours::black.withAlpha (0.7f), 2.0f, { 0.0f, 1.0f }, scale);
    paintGlint (g, 0.45f);
}

void paintLitLens (juce::Graphics& g, float scale)
{
    // A hot core behind the coloured plastic, darkening towards the rim.
    const auto lens = makeCircle (frameCentre, lensRadius);
    fillRadial (g, lens, frameCentre.translated (0.0f, -0.5f), lensRadius,
                { { 0.0, juce::Colour (0xfffff2f8) },
                  { 0.22, juce::Colour (0xffff9fd0) },
                  { 0.5, juce::Colour (0xffff3f9f) },
                  { 0.82, juce::Colour (0xffc8166f) },
                  { 1.0, juce::Colour (0xff780640) } });
    fillInnerShadow (g, lens, juce::Colour (0xff3a0018).withAlpha (0.6f), 2.0f, { 0.0f, 1.0f }, scale);
    paintGlint (g, 0.85f);
}
} // namespace

void paintLed (juce::Graphics& g, juce::Point<float> centre, float scale, bool lit)
{
    juce::Graphics::ScopedSaveState saved (g);
    // For example, scale 2 and centre (100, 100) give a translation of (16, 4), so frame point
    // (42, 48) becomes (84, 96) + (16, 4) = (100, 100).
    g.addTransform (juce::AffineTransform::scale (scale).translated (centre - frameCentre * scale));

    if (! lit)
    {
        paintBezel (g, scale);
        paintUnlitLens (g, scale);
        return;
    }

    // The halo fades out well inside the frame, so no edge of it is ever cut off.
    fillRadial (g, makeCircle (frameCentre, 40.0f), frameCentre, 40.0f,
                { { 0.0, glow.withAlpha (0.8f) },
                  { 0.35, glow.withAlpha (0.45f) },
                  { 0.55, glow.withAlpha (0.2f) },
                  { 0.75, glow.withAlpha (0.06f) },
                  { 1.0, glow.withAlpha (0.0f) } });

    // The halo is drawn first so bezel and lens cover its middle. Its radius of 40 reaches x 2 to
    // 82 and y 8 to 88 in frame units.
    paintBezel (g, scale);
    paintLitLens (g, scale);

    // Light spilling over the bezel.
    fillRadial (g, makeCircle (frameCentre, bezelRadius + 2.0f), frameCentre, bezelRadius + 2.0f,
                { { 0.0, glow.withAlpha (0.0f) }, { 0.6, glow.withAlpha (0.0f) }, { 0.8, glow.withAlpha (0.18f) },
                  { 1.0, glow.withAlpha (0.0f) } });
}

juce::Image paintActiveLed()
{
    auto image = makeCanvas (84, 96);
    juce::Graphics g (image);
    paintLed (g, frameCentre, 1.0f, true);
    return image;
}
} // namespace zarnok::artwork
