// The editor turns both knob images about their centres, so their shading and shadows are kept the same
// all the way round: only the pointer shows the rotation.

#include "Artwork.h"
#include "Painting.h"

#include <cmath>

namespace zarnok::artwork
{
namespace
{
// JUCE's getPointOnCircumference measures the angle clockwise from straight up, so angle 0 is
// twelve o'clock and every pointer and spoke here starts from the top.
juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

// The pointer is a radial line at angle 0 turned into a filled outline, so callers can fill it,
// shadow it or give it a gradient. The rounded caps reach half the width past both radii.
juce::Path makePointer (juce::Point<float> centre, float innerRadius, float outerRadius, float width)
{
    juce::Path line;
    line.startNewSubPath (pointAt (centre, innerRadius, 0.0f));
    line.lineTo (pointAt (centre, outerRadius, 0.0f));

    juce::Path stroked;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, line);
    return stroked;
}

juce::Path makeKnurledEdge (juce::Point<float> centre, int ridges, float outerRadius, float valleyRadius)
{
    juce::Path edge;
    // The edge has 2 × ridges corners, alternating between outer and valley radius, so one ridge
    // spans two steps. With 48 ridges a step is 3.75 degrees and the path has 96 corners.
    const auto step = juce::MathConstants<float>::pi / (float) ridges;

    for (int i = 0; i < 2 * ridges; ++i)
    {
        const auto point = pointAt (centre, i % 2 == 0 ? outerRadius : valleyRadius, (float) i * step);
        if (i == 0)
            edge.startNewSubPath (point);
        else
            edge.lineTo (point);
    }

    edge.closeSubPath();
    return edge.createPathWithRoundedCorners (1.0f);
}

// Ridges catch the light on their crests; deeper down, under the cap's overhang, they fall into shade.
juce::Image makeKnurlTexture (juce::Rectangle<int> size, juce::Point<float> centre, int ridges, float innerRadius,
                              float outerRadius)
{
    // The image is not cleared, because the loop below writes every pixel with an opaque grey.
    juce::Image texture (juce::Image::ARGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (texture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size.getHeight(); ++y)
    {
        for (int x = 0; x < size.getWidth(); ++x)
        {
            const auto dx = (float) x + 0.5f - centre.x;
            const auto dy = (float) y + 0.5f - centre.y;
            // atan2 counts from the +x axis while pointAt counts from the top. When ridges is a
            // multiple of 4, as 48 is, that quarter-turn is a whole number of ridges, so the
            // bright crests fall on the outer corners of makeKnurledEdge.
            const auto crest = 0.5f + 0.5f * std::cos ((float) ridges * std::atan2 (dy, dx));
            // Height runs from 0 at innerRadius to 1 at outerRadius, clamped. For the main knob
            // (37 to 44) a pixel 40.5 from the centre gets 0.5.
            const auto height = juce::jlimit (0.0f, 1.0f, (std::hypot (dx, dy) - innerRadius) / (outerRadius - innerRadius));
            // Level ranges from 0.0875 (valley, at the cap) to 0.29 (crest, at the rim). A crest
            // at height 0.5 gives 0.07 + 0.22 × 0.675 ≈ 0.219.
            const auto level = 0.07f + (0.05f + 0.17f * crest * crest) * (0.35f + 0.65f * height);
            pixels.setPixelColour (x, y, juce::Colour::greyLevel (level));
        }
    }

    return texture;
}

void strokeSpokes (juce::Graphics& g, juce::Point<float> centre, int count, float angleOffset, float innerRadius,
                   float outerRadius, float width)
{
    for (int i = 0; i < count; ++i)
    {
        // Spokes are evenly spaced and start at angleOffset, measured clockwise from the top.
        const auto angle = angleOffset + juce::MathConstants<float>::twoPi * (float) i / (float) count;
        g.drawLine ({ pointAt (centre, innerRadius, angle), pointAt (centre, outerRadius, angle) }, width);
    }
}
} // namespace

juce::Image paintMainKnob()
{
    // The centre of 60.5 is the exact middle of a 121-pixel canvas, so the knob turns about its
    // own centre.
    auto image = makeCanvas (121, 121);
    juce::Graphics g (image);
    const juce::Point<float> centre { 60.5f, 60.5f };

    constexpr float skirtRadius = 52.0f;
    constexpr float knurlRadius = 44.0f;
    constexpr float capRadius = 37.0f;
    constexpr int ridges = 48;

    const auto skirt = makeCircle (centre, skirtRadius);
    // The shadow has no offset, so it looks the same at every rotation; an offset shadow would
    // visibly turn with the knob.
    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 8, {}).drawForPath (g, skirt);
    fillRadial (g, skirt, centre, skirtRadius,
                { { 0.0, juce::Colour (0xff161616) },
                  { 0.8, juce::Colour (0xff1f1f1f) },
                  { 0.9, juce::Colour (0xff2e2e2e) },
                  { 0.965, juce::Colour (0xff2a2a2a) },
                  { 1.0, juce::Colour (0xff121212) } });
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawEllipse (juce::Rectangle<float> (2.0f * (skirtRadius - 3.0f), 2.0f * (skirtRadius - 3.0f)).withCentre (centre), 1.0f);

    // Index mark on the skirt, in line with the pointer on the cap.
    g.setColour (palette::offWhite.withAlpha (0.9f));
    // The index mark runs from 46.5 to 50, just beyond the knurl's 44, at angle 0 like the cap's
    // pointer.
    g.fillPath (makePointer (centre, knurlRadius + 2.5f, skirtRadius - 2.0f, 2.5f));

    // The knurled grip tapers outwards, so from above its ridges show as a ring round the cap.
    const auto knurl = makeKnurledEdge (centre, ridges, knurlRadius, knurlRadius - 1.4f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 3, {}).drawForPath (g, knurl);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (knurl);
        // The texture covers the whole canvas with the same centre, so its pixels line up with the
        // image; its height ramp runs from the cap's edge to the knurl's rim, darkening ridges
        // near the cap.
        g.drawImageAt (makeKnurlTexture (image.getBounds(), centre, ridges, capRadius, knurlRadius), 0, 0);
    }
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (knurl, juce::PathStrokeType (0.8f));

    // Machined top with a rolled edge.
    const auto cap = makeCircle (centre, capRadius);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    // This dark disc is 1.2 wider than the cap and, once the cap covers it, leaves a thin dark gap
    // against the knurl.
    g.fillPath (makeCircle (centre, capRadius + 1.2f));
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cap);
        // Sheen is 0, so the angle-dependent wedges drop out and the level stays between 0.2125
        // and 0.2475 from the grooves alone. The cap's shading therefore looks the same after any
        // rotation.
        g.drawImageAt (makeTurnedMetal (image.getBounds(), centre, 0.23f, 0.0f, 23), 0, 0);
    }
    // The white stop at 0.975 puts the rolled-edge highlight about 36.1 from the centre, just
    // inside the darker rim.
    fillRadial (g, cap, centre, capRadius,
                { { 0.0, juce::Colours::white.withAlpha (0.05f) },
                  { 0.8, juce::Colours::black.withAlpha (0.08f) },
                  { 0.93, juce::Colours::black.withAlpha (0.0f) },
                  { 0.975, juce::Colours::white.withAlpha (0.16f) },
                  { 1.0, juce::Colours::black.withAlpha (0.2f) } });

    const auto pointer = makePointer (centre, 12.0f, capRadius - 4.0f, 4.5f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 2, {}).drawForPath (g, pointer);
    // The gradient spans the cap's top edge down to 12 above the centre, matching the upright
    // pointer's extent.
    fillVertical (g, pointer, centre.y - capRadius, centre.y - 12.0f,
                  { { 0.0, palette::white }, { 1.0, palette::offWhite } });

    return image;
}

juce::Image paintWhiteKnob()
{
    auto image = makeCanvas (128, 128);
    juce::Graphics g (image);
    const juce::Point<float> centre { 64.0f, 64.0f };

    constexpr float bodyRadius = 54.0f;
    constexpr float capRadius = 43.0f;

    const auto body = makeCircle (centre, bodyRadius);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, {}).drawForPath (g, body);
    fillRadial (g, body, centre, bodyRadius,
                { { 0.0, juce::Colour (0xfffcfbf7) },
                  { 0.78, palette::offWhite },
                  { 0.9, juce::Colour (0xffdedbd2) },
                  { 0.97, juce::Colour (0xffc6c3ba) },
                  { 1.0, juce::Colour (0xffa5a29a) } });
    {
        // Shallow flutes for grip on the sloped side.
        juce::Graphics::ScopedSaveState saved (g);
        // The even-odd ring runs from 53 out to 45 in, so the flutes stay on the sloped side, off
        // both the cap and the body's outline.
        g.reduceClipRegion (makeRing (centre, bodyRadius - 1.0f, capRadius + 2.0f));
        g.setColour (juce::Colours::black.withAlpha (0.045f));
        // 36 spokes sit 10 degrees apart; at alpha 0.045 they are barely visible.
        strokeSpokes (g, centre, 36, 0.0f, capRadius, bodyRadius, 2.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.strokePath (body, juce::PathStrokeType (1.0f));

    // A step between the sloped side and the flat top.
    g.setColour (juce::Colours::black.withAlpha (0.1f));
    // This disc is 1.5 wider than the cap, so the cap leaves a faint ring 1.5 wide visible around
    // it.
    g.fillPath (makeCircle (centre, capRadius + 1.5f));
    const auto cap = makeCircle (centre, capRadius);
    fillRadial (g, cap, centre, capRadius,
                { { 0.0, juce::Colour (0xfffefdfa) }, { 0.85, juce::Colour (0xfff6f4ee) }, { 1.0, juce::Colour (0xffe4e1d8) } });
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    // The ellipse has radius 42.5, so its 1-wide stroke lies between 42 and 43, just inside the
    // cap's edge.
    g.drawEllipse (juce::Rectangle<float> (2.0f * capRadius - 1.0f, 2.0f * capRadius - 1.0f).withCentre (centre), 1.0f);

    g.setColour (palette::darkGrey);
    g.fillPath (makePointer (centre, 13.0f, capRadius - 3.5f, 5.0f));

    return image;
}
} // namespace zarnok::artwork
