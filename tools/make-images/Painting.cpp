/*
 * Shared drawing helpers: a canvas factory, circle and ring paths, gradient fills built from stop
 * lists, drop and inner shadows, a typeface cache, centred letter-spaced text, and two seeded
 * textures. The shadow helpers and drawAtPixelScale take pixelsPerUnit, so callers drawing under a
 * scale transform get blurs and textures at device resolution. makeFont keeps loaded typefaces in
 * a static map, which releaseFonts must empty before the JUCE runtime ends. Fixed seeds give the
 * same pixels on every run.
 */
#include "Painting.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace zarnok::artwork
{
juce::Image makeCanvas (int width, int height)
{
    // The final true clears the image to transparent, so unpainted areas stay see-through in the
    // PNG.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::Path makeCircle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    return p;
}

juce::Path makeRing (juce::Point<float> centre, float outerRadius, float innerRadius)
{
    auto ring = makeCircle (centre, outerRadius);
    ring.addPath (makeCircle (centre, innerRadius));
    // Even-odd winding makes the inner circle a hole, whichever direction each ellipse is wound.
    ring.setUsingNonZeroWinding (false);
    return ring;
}

void fillWithGradient (juce::Graphics& g, const juce::Path& shape, juce::ColourGradient gradient, ColourStops stops)
{
    // clearColours drops the gradient's own end colours, so only the stop list defines it.
    gradient.clearColours();
    for (const auto& [position, colour] : stops)
        gradient.addColour (position, colour);

    g.setGradientFill (gradient);
    g.fillPath (shape);
}

void fillRadial (juce::Graphics& g, const juce::Path& shape, juce::Point<float> centre, float radius, ColourStops stops)
{
    // The second point sets the radius along x; stops at 1.0 land on the circle of that radius.
    fillWithGradient (g, shape, { {}, centre, {}, centre.translated (radius, 0.0f), true }, stops);
}

void fillVertical (juce::Graphics& g, const juce::Path& shape, float top, float bottom, ColourStops stops)
{
    fillWithGradient (g, shape, { {}, 0.0f, top, {}, 0.0f, bottom, false }, stops);
}

void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                 juce::Point<float> offset, float pixelsPerUnit)
{
    // JUCE's DropShadow takes integer radius and offset. Drawing the shape scaled to pixels under
    // the inverse transform makes those integers device pixels. For example, radius 3 at 2 pixels
    // per unit becomes 6, and offset (0, 1.5) becomes (0, 3). The jmax keeps the blur at least 1
    // pixel.
    const auto toPixels = juce::AffineTransform::scale (pixelsPerUnit);
    auto inPixels = shape;
    inPixels.applyTransform (toPixels);

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (toPixels.inverted());
    juce::DropShadow (colour, juce::jmax (1, juce::roundToInt (radius * pixelsPerUnit)), (offset * pixelsPerUnit).roundToInt())
        .drawForPath (g, inPixels);
}

void fillInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                      juce::Point<float> offset, float pixelsPerUnit)
{
    // The shadow of everything around the shape, seen only through the shape.
    const auto margin = 3.0f * radius + std::abs (offset.x) + std::abs (offset.y);
    // The even-odd rectangle with the shape cut out casts its shadow inward. The margin keeps the
    // rectangle's outer edge from shadowing the shape: radius 4 with offset (0, 3) gives 15.
    juce::Path surround;
    surround.addRectangle (shape.getBounds().expanded (margin));
    surround.addPath (shape);
    surround.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);
    dropShadow (g, surround, colour, radius, offset, pixelsPerUnit);
}

void drawAtPixelScale (juce::Graphics& g, const juce::Image& image, float pixelsPerUnit)
{
    // The image is made pixelsPerUnit times larger, and shrinking it back under the caller's scale
    // maps one image pixel onto one device pixel.
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / pixelsPerUnit));
}

namespace
{
// Emptied by releaseFonts before the runtime shuts down, or the leak detectors would count them.
std::map<juce::String, juce::Typeface::Ptr>& loadedTypefaces()
{
    static std::map<juce::String, juce::Typeface::Ptr> loaded;
    return loaded;
}
} // namespace

void releaseFonts() { loadedTypefaces().clear(); }

juce::Font makeFont (const juce::String& fileName, float height)
{
    // operator[] inserts an empty entry on first use; it stays empty if loading throws, so a later
    // call tries again.
    auto& face = loadedTypefaces()[fileName];

    if (face == nullptr)
    {
        juce::MemoryBlock bytes;
        const auto file = juce::File (VELK_FONTS_DIR).getChildFile (fileName);
        if (! file.loadFileAsData (bytes) || bytes.getSize() < 12)
            throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

        face = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    }

    return juce::Font (face).withHeight (height);
}

void drawSpacedCaps (juce::Graphics& g, const juce::String& text, juce::Font font, float tracking,
                     juce::Point<float> baselineCentre)
{
    // The extra kerning adds tracking × height after every glyph, including the last. At height 10
    // with tracking 0.2, that is 2 units taken off the width.
    font.setExtraKerningFactor (tracking);
    // The spacing after the last letter is not part of the word.
    const auto width = font.getStringWidthFloat (text) - tracking * font.getHeight();

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, baselineCentre.x - width / 2.0f, baselineCentre.y);
    glyphs.draw (g);
}

juce::Image makeTurnedMetal (juce::Rectangle<int> size, juce::Point<float> centre, float brightness, float sheen,
                             juce::int64 seed)
{
    // A fixed seed gives the same 1024 groove offsets, each between -0.5 and 0.5, on every run.
    juce::Random random (seed);
    std::vector<float> grooves (1024);
    for (auto& groove : grooves)
        groove = random.nextFloat() - 0.5f;

    juce::Image metal (juce::Image::ARGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (metal, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size.getHeight(); ++y)
    {
        for (int x = 0; x < size.getWidth(); ++x)
        {
            const auto dx = (float) x + 0.5f - centre.x;
            const auto dy = (float) y + 0.5f - centre.y;
            const auto angle = std::atan2 (dy, dx);
            const auto radius = std::hypot (dx, dy);

            // Light from the upper left catches the grooves on two opposite sides of the turning centre.
            const auto wedges = 0.6f * std::cos (2.0f * (angle + 2.3f)) + 0.25f * std::cos (4.0f * angle + 1.1f)
                                + 0.15f * std::cos (6.0f * angle + 0.4f);
            // This ramps from 0 to 1 over the first 4 units of radius, fading out the wedges where
            // the angle changes fast near the centre.
            const auto nearCentre = juce::jmin (1.0f, radius / 4.0f);
            // Each groove ring is 0.4 units wide. Radii beyond about 409 reuse the last value.
            const auto groove = grooves[(size_t) juce::jmin ((int) (radius * 2.5f), (int) grooves.size() - 1)];
            // For example, brightness 0.5, sheen 0.16, full wedges and groove 0.5 give 0.5 + 0.16
            // + 0.0175 = 0.6775.
            const auto level = brightness + sheen * wedges * nearCentre + 0.035f * groove;

            pixels.setPixelColour (x, y, juce::Colour::greyLevel (juce::jlimit (0.0f, 1.0f, level)));
        }
    }

    return metal;
}

juce::Image makeBrushedGrain (int width, int height, float strength, juce::int64 seed)
{
    juce::Random random (seed);
    auto grain = makeCanvas (width, height);
    juce::Image::BitmapData pixels (grain, juce::Image::BitmapData::writeOnly);

    constexpr int streakLength = 48;
    // The extra 48 values let the window slide all the way to the last column.
    std::vector<float> noise ((size_t) (width + streakLength));
    float rowTone = 0.0f;

    for (int y = 0; y < height; ++y)
    {
        // Neighbouring rows share some tone, so the grain reads as bands of strokes, not as static.
        rowTone = 0.7f * rowTone + 0.3f * (2.0f * random.nextFloat() - 1.0f);

        for (auto& n : noise)
            n = 2.0f * random.nextFloat() - 1.0f;

        float sum = 0.0f;
        for (int i = 0; i < streakLength; ++i)
            sum += noise[(size_t) i];

        for (int x = 0; x < width; ++x)
        {
            // A sum of 48 uniform values in [-1, 1] has a spread of 4; dividing by √48 brings it
            // back to that of a single value.
            const auto streak = sum / std::sqrt ((float) streakLength);
            // The window slides one column: it adds the next value and drops the oldest. At the
            // last column it reads index width + 47, the final element.
            sum += noise[(size_t) (x + streakLength)] - noise[(size_t) x];

            const auto value = strength * (0.6f * rowTone + 0.4f * streak);
            // Positive values lighten and negative values darken, with alpha equal to the
            // magnitude capped at 1, so the grain overlays any base colour.
            const auto tint = value > 0.0f ? juce::Colours::white : juce::Colours::black;
            pixels.setPixelColour (x, y, tint.withAlpha (juce::jmin (1.0f, std::abs (value))));
        }
    }

    return grain;
}
} // namespace zarnok::artwork
