// Drawn at 2x: one pixel here is half a point in the 512 x 528 editor.

#include "Artwork.h"
#include "Painting.h"

namespace zarnok::artwork
{
namespace
{
juce::Path makeRoundedRect (juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path p;
    p.addRoundedRectangle (area, cornerRadius);
    return p;
}

void paintScrew (juce::Graphics& g, juce::Point<float> centre, float slotAngle)
{
    constexpr float headRadius = 13.0f;

    // Countersunk hole in the face.
    const auto hole = makeCircle (centre, headRadius + 3.0f);
    g.setColour (juce::Colour (0xff181818));
    g.fillPath (hole);
    fillInnerShadow (g, hole, juce::Colours::black.withAlpha (0.9f), 3, { 0, 2 });
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.strokePath (makeCircle (centre.translated (0.0f, 0.8f), headRadius + 3.0f), juce::PathStrokeType (1.0f));

    const auto head = makeCircle (centre, headRadius);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 2, { 0, 1 }).drawForPath (g, head);
    fillWithGradient (g, head, { {}, centre.translated (-headRadius, -headRadius), {}, centre.translated (headRadius, headRadius), false },
                      { { 0.0, juce::Colour (0xffb4b7ba) }, { 0.5, juce::Colour (0xff7c8083) }, { 1.0, juce::Colour (0xff45484b) } });
    fillRadial (g, head, centre.translated (-4.0f, -5.0f), headRadius * 1.2f,
                { { 0.0, juce::Colours::white.withAlpha (0.35f) }, { 0.6, juce::Colours::white.withAlpha (0.0f) } });
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (head, juce::PathStrokeType (1.0f));

    // Cross recess; the lower edges of the slots catch the light.
    juce::Path cross;
    cross.addRoundedRectangle (juce::Rectangle<float> (17.0f, 3.4f).withCentre ({}), 1.2f);
    cross.addRoundedRectangle (juce::Rectangle<float> (3.4f, 17.0f).withCentre ({}), 1.2f);
    cross.setUsingNonZeroWinding (true);
    const auto placed = juce::AffineTransform::rotation (slotAngle).translated (centre);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillPath (cross, placed.translated (0.0f, 1.0f));
    g.setColour (juce::Colour (0xff1a1b1c));
    g.fillPath (cross, placed);
}
} // namespace

juce::Image paintBackground()
{
    auto image = makeCanvas (1024, 1056);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();

    // What shows at the enclosure's rounded corners.
    g.fillAll (juce::Colour (0xff141414));

    const auto bodyArea = bounds.reduced (10.0f);
    const auto body = makeRoundedRect (bodyArea, 56.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.85f), 10, { 0, 5 }).drawForPath (g, body);

    // The bevel: the enclosure's edge rounds over, lit from above.
    fillVertical (g, body, bodyArea.getY(), bodyArea.getBottom(),
                  { { 0.0, juce::Colour (0xff505050) },
                    { 0.03, juce::Colour (0xff3a3a3a) },
                    { 0.97, juce::Colour (0xff262626) },
                    { 1.0, juce::Colour (0xff161616) } });

    const auto faceArea = bodyArea.reduced (14.0f);
    const auto face = makeRoundedRect (faceArea, 44.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (makeRoundedRect (faceArea.expanded (1.0f), 45.0f), juce::PathStrokeType (2.0f));
    fillVertical (g, face, faceArea.getY(), faceArea.getBottom(),
                  { { 0.0, juce::Colour (0xff333333) }, { 0.5, palette::darkGrey }, { 1.0, juce::Colour (0xff282828) } });

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (face);
        g.drawImageAt (makeBrushedGrain (image.getWidth(), image.getHeight(), 0.03f, 5), 0, 0);

        // A broad, soft reflection from the upper left, and darker corners.
        fillWithGradient (g, face, { {}, faceArea.getTopLeft(), {}, faceArea.getCentre(), false },
                          { { 0.0, juce::Colours::white.withAlpha (0.05f) }, { 1.0, juce::Colours::white.withAlpha (0.0f) } });
        fillRadial (g, face, faceArea.getCentre().translated (0.0f, -60.0f), faceArea.getWidth() * 0.78f,
                    { { 0.0, juce::Colours::black.withAlpha (0.0f) },
                      { 0.6, juce::Colours::black.withAlpha (0.04f) },
                      { 1.0, juce::Colours::black.withAlpha (0.3f) } });
    }

    // The face's edge: a highlight along its top, a shade along its bottom.
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.strokePath (makeRoundedRect (faceArea.reduced (1.0f), 43.0f), juce::PathStrokeType (1.0f));

    // The only colour on the face: a fine pin-stripe inside the screws.
    g.setColour (palette::accentPink.withAlpha (0.6f));
    g.strokePath (makeRoundedRect (bounds.reduced (88.0f), 36.0f), juce::PathStrokeType (2.0f));

    const float screwInset = 54.0f;
    paintScrew (g, { screwInset, screwInset }, 0.35f);
    paintScrew (g, { bounds.getRight() - screwInset, screwInset }, 1.1f);
    paintScrew (g, { screwInset, bounds.getBottom() - screwInset }, 0.8f);
    paintScrew (g, { bounds.getRight() - screwInset, bounds.getBottom() - screwInset }, 0.15f);

    return image;
}
} // namespace zarnok::artwork
