// The editor's background: the enclosure, its printing, and the parts fixed to it.
// Drawn at 2x; most of it is laid out in the editor's own 512 x 528 units.

#include "Artwork.h"
#include "Painting.h"

#include <cmath>

namespace zarnok::artwork
{
namespace
{
constexpr float pixelsPerUnit = 2.0f;

const juce::Rectangle<float> editorArea { 0.0f, 0.0f, 512.0f, 528.0f };
const juce::Rectangle<float> enclosureArea { 6.0f, 70.0f, 500.0f, 452.0f };
constexpr float enclosureCorner = 22.0f;
constexpr float bevelWidth = 4.0f;

const juce::Colour ink = palette::offWhite;

// Draws in editor units until it goes out of scope.
struct InEditorUnits
{
    explicit InEditorUnits (juce::Graphics& g) : saved (g) { g.addTransform (juce::AffineTransform::scale (pixelsPerUnit)); }
    juce::Graphics::ScopedSaveState saved;
};

juce::Path makeRoundedRect (juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path p;
    p.addRoundedRectangle (area, cornerRadius);
    return p;
}

// Powder coat: a fine, even speckle of lighter and darker grains.
juce::Image makeSpeckle (int width, int height, float strength, juce::int64 seed)
{
    juce::Random random (seed);
    auto speckle = makeCanvas (width, height);
    juce::Image::BitmapData pixels (speckle, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto value = strength * (random.nextFloat() + random.nextFloat() - 1.0f);
            const auto tint = value > 0.0f ? juce::Colours::white : juce::Colours::black;
            pixels.setPixelColour (x, y, tint.withAlpha (std::abs (value)));
        }
    }

    return speckle;
}

//==============================================================================
// Above the enclosure: the dark strip the header's buttons sit on, and the maker's wordmark.
void paintDesk (juce::Graphics& g)
{
    {
        InEditorUnits units (g);
        fillVertical (g, makeRoundedRect (editorArea, 0.0f), 0.0f, editorArea.getBottom(),
                      { { 0.0, juce::Colour (0xff1a1a1a) }, { 0.12, juce::Colour (0xff141414) }, { 1.0, juce::Colour (0xff0d0d0d) } });
    }
    g.drawImageAt (makeBrushedGrain (1024, 1056, 0.025f, 3), 0, 0);
}

void paintLogo (juce::Graphics& g)
{
    InEditorUnits units (g);
    const auto wordmark = makeFont ("JostBlack.ttf", 40.0f);
    const juce::Point<float> baseline { layout::logo.getX() + 10.0f, 44.0f };

    g.setColour (ink);
    g.setFont (wordmark);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (wordmark, "VELK", baseline.x, baseline.y);
    glyphs.draw (g);

    // A full stop in the accent colour.
    const auto right = glyphs.getBoundingBox (0, -1, true).getRight();
    g.setColour (palette::accentPink);
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ right + 6.0f, baseline.y - 3.5f }));
}

//==============================================================================
void paintEnclosure (juce::Graphics& g)
{
    const auto body = makeRoundedRect (enclosureArea, enclosureCorner);
    const auto faceArea = enclosureArea.reduced (bevelWidth);
    const auto face = makeRoundedRect (faceArea, enclosureCorner - bevelWidth);

    {
        InEditorUnits units (g);
        dropShadow (g, body, juce::Colours::black.withAlpha (0.9f), 10.0f, { 0.0f, 5.0f }, pixelsPerUnit);

        // The rounded-over edge: lit where it faces up, in shade where it faces down.
        fillVertical (g, body, enclosureArea.getY(), enclosureArea.getBottom(),
                      { { 0.0, juce::Colour (0xff5a5a5a) },
                        { 0.012, juce::Colour (0xff3c3c3c) },
                        { 0.985, juce::Colour (0xff242424) },
                        { 1.0, juce::Colour (0xff121212) } });
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.strokePath (body, juce::PathStrokeType (0.75f));

        fillVertical (g, face, faceArea.getY(), faceArea.getBottom(),
                      { { 0.0, juce::Colour (0xff373737) }, { 0.45, juce::Colour (0xff2f2f2f) }, { 1.0, juce::Colour (0xff282828) } });
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (face, juce::AffineTransform::scale (pixelsPerUnit));
        g.drawImageAt (makeSpeckle (1024, 1056, 0.03f, 5), 0, 0);
    }

    InEditorUnits units (g);
    // A broad, soft reflection from the upper left, and the corners a little darker.
    fillWithGradient (g, face, { {}, faceArea.getTopLeft(), {}, faceArea.getCentre(), false },
                      { { 0.0, juce::Colours::white.withAlpha (0.05f) }, { 1.0, juce::Colours::white.withAlpha (0.0f) } });
    fillRadial (g, face, faceArea.getCentre().translated (0.0f, -30.0f), faceArea.getWidth() * 0.8f,
                { { 0.0, juce::Colours::black.withAlpha (0.0f) },
                  { 0.6, juce::Colours::black.withAlpha (0.03f) },
                  { 1.0, juce::Colours::black.withAlpha (0.25f) } });

    // Where the face meets the bevel: a crisp lit edge along the top.
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.strokePath (makeRoundedRect (faceArea.reduced (0.5f), enclosureCorner - bevelWidth - 0.5f), juce::PathStrokeType (0.5f));
}

//==============================================================================
void paintScrew (juce::Graphics& g, juce::Point<float> centre, float slotAngle)
{
    constexpr float headRadius = 6.5f;

    // Countersunk hole in the face.
    const auto hole = makeCircle (centre, headRadius + 1.5f);
    g.setColour (juce::Colour (0xff161616));
    g.fillPath (hole);
    fillInnerShadow (g, hole, juce::Colours::black.withAlpha (0.9f), 1.5f, { 0.0f, 1.0f }, pixelsPerUnit);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.strokePath (makeCircle (centre.translated (0.0f, 0.4f), headRadius + 1.5f), juce::PathStrokeType (0.5f));

    const auto head = makeCircle (centre, headRadius);
    dropShadow (g, head, juce::Colours::black.withAlpha (0.7f), 1.0f, { 0.0f, 0.5f }, pixelsPerUnit);
    fillWithGradient (g, head, { {}, centre.translated (-headRadius, -headRadius), {}, centre.translated (headRadius, headRadius), false },
                      { { 0.0, juce::Colour (0xffb4b7ba) }, { 0.5, juce::Colour (0xff7c8083) }, { 1.0, juce::Colour (0xff45484b) } });
    fillRadial (g, head, centre.translated (-2.0f, -2.5f), headRadius * 1.2f,
                { { 0.0, juce::Colours::white.withAlpha (0.35f) }, { 0.6, juce::Colours::white.withAlpha (0.0f) } });
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (head, juce::PathStrokeType (0.5f));

    // Cross recess; the lower edges of the slots catch the light.
    juce::Path cross;
    cross.addRoundedRectangle (juce::Rectangle<float> (8.5f, 1.7f).withCentre ({}), 0.6f);
    cross.addRoundedRectangle (juce::Rectangle<float> (1.7f, 8.5f).withCentre ({}), 0.6f);
    cross.setUsingNonZeroWinding (true);
    const auto placed = juce::AffineTransform::rotation (slotAngle).translated (centre);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillPath (cross, placed.translated (0.0f, 0.5f));
    g.setColour (juce::Colour (0xff1a1b1c));
    g.fillPath (cross, placed);
}

void paintScrews (juce::Graphics& g)
{
    InEditorUnits units (g);
    const auto inner = enclosureArea.reduced (16.0f);
    paintScrew (g, inner.getTopLeft(), 0.35f);
    paintScrew (g, inner.getTopRight(), 1.1f);
    paintScrew (g, inner.getBottomLeft(), 0.8f);
    paintScrew (g, inner.getBottomRight(), 0.15f);
}

//==============================================================================
// A groove milled into the face behind each level meter, with a printed scale of gain beside it.
void paintFaderSlot (juce::Graphics& g, juce::Rectangle<float> meter)
{
    InEditorUnits units (g);
    const auto slotArea = meter.expanded (4.0f, 8.0f);
    const auto slot = makeRoundedRect (slotArea, slotArea.getWidth() / 2.0f);

    g.setColour (juce::Colour (0xff0e0e0e));
    g.fillPath (slot);
    fillInnerShadow (g, slot, juce::Colours::black.withAlpha (0.95f), 2.0f, { 0.0f, 1.5f }, pixelsPerUnit);
    // The groove's lower wall faces the light.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    juce::Path lowerLip;
    lowerLip.addCentredArc (slotArea.getCentreX(), slotArea.getBottom() - slotArea.getWidth() / 2.0f,
                            slotArea.getWidth() / 2.0f + 0.4f, slotArea.getWidth() / 2.0f + 0.4f, 0.0f,
                            juce::MathConstants<float>::halfPi, 1.5f * juce::MathConstants<float>::pi, true);
    g.strokePath (lowerLip, juce::PathStrokeType (0.6f));

    // -30 to +30 dB in steps of 10; the ends and 0 dB longer.
    for (int step = 0; step <= 6; ++step)
    {
        const auto y = meter.getBottom() - meter.getHeight() * (float) step / 6.0f;
        const auto major = step == 0 || step == 3 || step == 6;
        const auto length = major ? 7.0f : 4.0f;
        g.setColour (ink.withAlpha (major ? 0.75f : 0.45f));
        g.fillRect (juce::Rectangle<float> (slotArea.getX() - 4.0f - length, y - 0.5f, length, 1.0f));
        g.fillRect (juce::Rectangle<float> (slotArea.getRight() + 4.0f, y - 0.5f, length, 1.0f));
    }
}

//==============================================================================
// The printed scale round a main knob: eleven marks over its travel and its name below.
void paintKnobScale (juce::Graphics& g, juce::Rectangle<float> knob, const juce::String& name)
{
    InEditorUnits units (g);
    const auto centre = knob.getCentre();

    for (int step = 0; step <= 10; ++step)
    {
        const auto angle = layout::knobStartAngle + (layout::knobEndAngle - layout::knobStartAngle) * (float) step / 10.0f;
        const auto major = step == 0 || step == 5 || step == 10;
        g.setColour (ink.withAlpha (major ? 0.85f : 0.5f));
        juce::Line<float> mark { centre.getPointOnCircumference (39.5f, angle),
                                 centre.getPointOnCircumference (major ? 45.0f : 43.0f, angle) };
        g.drawLine (mark, major ? 1.3f : 1.0f);
    }

    g.setColour (ink.withAlpha (0.92f));
    drawSpacedCaps (g, name, makeFont ("MontserratBold.ttf", 10.0f), 0.16f, { centre.x, knob.getBottom() + 14.0f });
}
//==============================================================================
// The name beside the LED, as on the pedal's own label.
void paintLegend (juce::Graphics& g)
{
    InEditorUnits units (g);
    const auto left = layout::led.getCentreX() + 22.0f;
    const auto middle = layout::led.getCentreY();

    const auto wordmark = makeFont ("JostBlack.ttf", 32.0f);
    g.setColour (ink);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (wordmark, "VELK", left, middle + 3.0f);
    glyphs.draw (g);

    g.setColour (palette::accentPink);
    auto small = makeFont ("MontserratBold.ttf", 9.5f);
    small.setExtraKerningFactor (0.26f);
    juce::GlyphArrangement words;
    words.addLineOfText (small, "COMPRESSOR", left + 1.0f, middle + 17.5f);
    words.draw (g);
}

// A printed pin-stripe that gathers the pedal's own controls between the two faders.
void paintPinstripe (juce::Graphics& g)
{
    InEditorUnits units (g);
    g.setColour (palette::accentPink.withAlpha (0.55f));
    g.strokePath (makeRoundedRect ({ 124.0f, 124.0f, 264.0f, 216.0f }, 14.0f), juce::PathStrokeType (1.0f));
}
} // namespace

juce::Image paintBackground()
{
    auto image = makeCanvas (1024, 1056);
    juce::Graphics g (image);

    paintDesk (g);
    paintLogo (g);
    paintEnclosure (g);
    paintScrews (g);

    paintFaderSlot (g, layout::inputMeter);
    paintFaderSlot (g, layout::outputMeter);
    paintKnobScale (g, layout::compressionKnob, "COMPRESSION");
    paintKnobScale (g, layout::levelKnob, "LEVEL");
    paintPinstripe (g);
    paintLegend (g);

    // The parts at rest, drawn straight in pixels.
    paintFootswitch (g, layout::footswitch.getCentre() * pixelsPerUnit, pixelsPerUnit * layout::footswitch.getWidth() / 72.0f, false);
    paintLed (g, layout::led.getCentre() * pixelsPerUnit, pixelsPerUnit * layout::led.getWidth() / 84.0f, false);

    return image;
}
} // namespace zarnok::artwork
