/*
 * Tests the Stack Blur routine and the shadow-panel drawing built on it. The blur is checked byte
 * for byte against a slow reference that applies the triangular kernel directly, and its scaling
 * tables are checked against division by the squared radius. The shadow tests cover the shadow
 * image cache: entries keyed by size, rounded corner radius, colour and blur, with sizes, blur and
 * margin clamped. They also cover where `drawPanelShadow` places the cached image and what
 * `drawShadowPanel` paints: highlight and shade only on panels of at least three pixels, clipping
 * to the rounded rectangle, and a darker lower half.
 */
#include "ui/ShadowPanel.h"
#include "ui/UiHarness.h"

#include <random>

namespace
{
using velk::test::countDifferingPixels;
using velk::test::render;

//==============================================================================
// Stack Blur against the plain definition: each sample becomes the triangular-weighted sum of the
// 2r + 1 samples around it (ends repeated), scaled by the published tables; rows first, then columns.
void referenceBlurLine (juce::uint8* line, int count, int step, int channels, int radius)
{
    // Copies the samples out first because results are written back into the same line; without
    // the copy, later samples would average values that are already blurred.
    std::vector<juce::uint8> in ((size_t) (count * channels));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            in[(size_t) (i * channels + c)] = line[i * step + c];

    // `step` is the byte distance between neighbouring samples, which is the pixel stride for a
    // row and the line stride for a column.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
        {
            // The triangular weights add up to (radius + 1)², for example 1+2+3+2+1 = 9 at radius
            // 2, and the tables scale that total back down; the product with the multiplier is
            // taken in 64 bits.
            juce::uint64 sum = 0;
            // `jlimit` clamps the neighbour index, so samples past either end repeat the edge
            // sample.
            for (int k = -radius; k <= radius; ++k)
                sum += (juce::uint64) (radius + 1 - std::abs (k)) * in[(size_t) (juce::jlimit (0, count - 1, i + k) * channels + c)];

            line[i * step + c] = (juce::uint8) ((sum * stackBlurMultiplier (radius)) >> stackBlurShift (radius));
        }
}

void referenceBlur (juce::Image& image, int radius)
{
    juce::Image::BitmapData d (image, juce::Image::BitmapData::readWrite);
    // Every byte of the pixel is blurred as its own channel, alpha included.
    const auto channels = d.pixelStride;

    // Rows are blurred first and then columns, because each pass truncates its results and the
    // order therefore affects the final bytes.
    for (int y = 0; y < d.height; ++y)
        referenceBlurLine (d.getLinePointer (y), d.width, d.pixelStride, channels, radius);
    for (int x = 0; x < d.width; ++x)
        referenceBlurLine (d.getPixelPointer (x, 0), d.height, d.lineStride, channels, radius);
}

juce::Image randomImage (juce::Image::PixelFormat format, int w, int h, std::mt19937& rng)
{
    // Not cleared on creation, since every byte is overwritten below.
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    juce::Image::BitmapData d (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < d.pixelStride; ++c)
                d.getPixelPointer (x, y)[c] = (juce::uint8) (rng() & 0xff);
    return image;
}

// Compares only width × pixel stride bytes of each line, so padding past the end of a row is
// ignored; both images must have the same size and format.
bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

TEST (StackBlur, MatchesTheTriangularKernelInEveryPixelFormat)
{
    // A fixed seed makes every failure reproducible.
    std::mt19937 rng (2024);
    const juce::Image::PixelFormat formats[] = { juce::Image::SingleChannel, juce::Image::RGB, juce::Image::ARGB };
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 2, 7 }, { 9, 5 }, { 17, 3 }, { 31, 29 } };

    for (const auto format : formats)
        for (const auto& [w, h] : sizes)
            for (const int radius : { 2, 3, 7, 15, 254 })
            {
                auto image = randomImage (format, w, h, rng);
                // `createCopy` gives the reference its own pixels, so blurring one image cannot
                // change the other.
                auto expected = image.createCopy();

                stackBlur (image, radius);
                referenceBlur (expected, radius);

                EXPECT_TRUE (sameBytes (image, expected)) << "format " << (int) format << ", " << w << "x" << h << ", radius " << radius;
            }
}

TEST (StackBlur, TablesDivideByTheSquaredRadiusAndKeepFullWhite)
{
    for (int r = 0; r <= 254; ++r)
    {
        const auto divisor = (double) ((r + 1) * (r + 1));
        // multiplier / 2^shift must stay within 0.004 of 1 / (r + 1)², for every radius from 0 to
        // 254.
        EXPECT_NEAR ((double) stackBlurMultiplier (r) / std::ldexp (1.0, stackBlurShift (r)) * divisor, 1.0, 0.004) << r;
        // A full-white line sums to 255 × (r + 1)² and must come back as exactly 255, with no loss
        // from truncation.
        EXPECT_EQ (((juce::uint64) (255 * (r + 1) * (r + 1)) * stackBlurMultiplier (r)) >> stackBlurShift (r), 255u) << r;
    }
}

//==============================================================================
TEST (ShadowPanel, DefaultStyle)
{
    // Pins every field of the default style, so a change to any default value shows up here.
    const auto s = defaultPanelStyle();

    EXPECT_EQ (s.shadow1Colour.getARGB(), 0x7a000000u);
    EXPECT_EQ (s.shadow1Blur, 52);
    EXPECT_EQ (s.shadow1Spread, 8.0f);
    EXPECT_EQ (s.shadow1OffsetY, 16.0f);
    EXPECT_EQ (s.shadow2Colour.getARGB(), 0x3b000000u);
    EXPECT_EQ (s.shadow2Blur, 32);
    EXPECT_EQ (s.shadow2Spread, 4.0f);
    EXPECT_EQ (s.shadow2OffsetY, 5.0f);
    EXPECT_EQ (s.bodyTopColour.getARGB(), 0xde0f0f12u);
    EXPECT_EQ (s.bodyBottomColour.getARGB(), 0xd1030305u);
    EXPECT_EQ (s.outlineColour.getARGB(), 0x33ffffffu);
    EXPECT_EQ (s.highlightColour.getARGB(), 0x1affffffu);
    EXPECT_EQ (s.shadeColour.getARGB(), 0x3d000000u);
    EXPECT_EQ (s.cornerRadius, 18.0f);
    EXPECT_EQ (s.outlineWidth, 1.0f);
}

// Each test uses its own colours, so cache entries made by other tests never interfere.
TEST (ShadowPanel, TransparentShadowDrawsNothingAndCachesNothing)
{
    const auto before = shadowImageCacheSize();
    const auto drawn = render (100, 100, [] (juce::Graphics& g)
    {
        // A fully transparent colour returns before any image is built, so the cache size stays
        // the same and the canvas stays clear.
        drawPanelShadow (g, { 10.0f, 10.0f, 50.0f, 40.0f }, 6.0f, juce::Colour (0x00ff0001), 8, 2.0f, 3.0f);
    });

    EXPECT_EQ (shadowImageCacheSize(), before);
    EXPECT_EQ (countDifferingPixels (drawn, juce::Image (juce::Image::ARGB, 100, 100, true)), 0);
}

TEST (ShadowPanel, SizesBelowOneAreOne)
{
    const auto colour = juce::Colour (0x80000002);
    // Every test in this file reads `getShadowImage` results by reference and compares their
    // addresses, so each returned image is a single cached instance that outlives the call.
    const auto& one = getShadowImage (1, 1, 3.0f, colour, 4);

    // A width of 0 and a height of −7 are both raised to 1, so they hit the same cache entry as
    // 1×1.
    EXPECT_EQ (&getShadowImage (0, -7, 3.0f, colour, 4), &one);
    // The margin for blur 4 is 14 on each side, which matches 2 × blur + 6, as do the other
    // margins in these tests.
    EXPECT_EQ (one.getWidth(), 1 + 2 * 14);
    EXPECT_EQ (one.getHeight(), 1 + 2 * 14);

    // A spread that swallows the panel leaves the one-pixel image.
    const auto before = shadowImageCacheSize();
    // A spread of −5 shrinks the 4-pixel panel below one pixel, so the already cached 1×1 image is
    // reused and nothing new is cached.
    render (60, 60, [&] (juce::Graphics& g) { drawPanelShadow (g, { 20.0f, 20.0f, 4.0f, 4.0f }, 3.0f, colour, 4, -5.0f, 0.0f); });
    EXPECT_EQ (shadowImageCacheSize(), before);
}

TEST (ShadowPanel, ShadowImageIsPlacedByItsMargin)
{
    // The fractional coordinates exercise the rounding of the placement.
    const juce::Rectangle<float> bounds { 530.4f, 540.6f, 50.0f, 20.0f };
    const auto spread = 2.0f, offsetY = 3.0f;

    const struct
    {
        // `blur` is what the caller passes and `imageBlur` is the blur the cache entry is keyed
        // by. Blurs below 2 share the entry for 2, and 300 keeps its own key and margin.
        int blur, imageBlur, margin;
        juce::uint32 colour;
    } cases[] = {
        { -3, 2, 10, 0x90000003 },
        { 0, 2, 10, 0x90000003 },
        { 1, 2, 10, 0x90000003 },
        { 2, 2, 10, 0x90000003 },
        { 9, 9, 24, 0x90000003 },
        { 300, 300, 606, 0x90000004 },
    };

    for (const auto& c : cases)
    {
        const auto colour = juce::Colour (c.colour);
        // 54×24 is the 50×20 panel grown by the spread of 2 on each side.
        const auto& image = getShadowImage (54, 24, 5.0f, colour, c.blur);
        EXPECT_EQ (&image, &getShadowImage (54, 24, 5.0f, colour, c.imageBlur)) << "blur " << c.blur;
        EXPECT_EQ (image.getWidth(), 54 + 2 * c.margin);

        const auto drawn = render (1200, 1200, [&] (juce::Graphics& g) { drawPanelShadow (g, bounds, 5.0f, colour, c.blur, spread, offsetY); });
        const auto expected = render (1200, 1200, [&] (juce::Graphics& g)
        {
            // For blur 2 the image lands at x = round(530.4 − 2) − 10 = 518 and y = round(540.6 −
            // 2 + 3) − 10 = 532.
            g.drawImageAt (image, juce::roundToInt (bounds.getX() - spread) - c.margin,
                           juce::roundToInt (bounds.getY() - spread + offsetY) - c.margin, true);
        });
        EXPECT_EQ (countDifferingPixels (drawn, expected), 0) << "blur " << c.blur;
    }
}

TEST (ShadowPanel, BlurAboveTheLimitBlursAtTheLimitWithItsOwnMargin)
{
    const auto colour = juce::Colour (0xff000005);
    // `makeShadowImage` builds a fresh image without the cache, so both results can be compared
    // directly.
    const auto wide = makeShadowImage (40, 30, 6.0f, colour, 300);
    const auto limit = makeShadowImage (40, 30, 6.0f, colour, 254);

    ASSERT_EQ (wide.getWidth(), 40 + 2 * 606);
    ASSERT_EQ (limit.getWidth(), 40 + 2 * 514);
    // Blur 300 keeps its 606-pixel margin but blurs at 254, so its centre, cropped 92 pixels in on
    // each side, must equal the 254 image.
    const auto extra = 606 - 514;
    EXPECT_EQ (countDifferingPixels (wide.getClippedImage (limit.getBounds() + juce::Point<int> (extra, extra)), limit), 0);
}

TEST (ShadowPanel, RadiiThatRoundToTheSameHundredthShareAnImage)
{
    const auto colour = juce::Colour (0x70000006);
    // The corner radius is keyed to hundredths: 10.004 and 9.996 round to 10.00 like 10.001, while
    // 10.006 rounds to 10.01.
    const auto& first = getShadowImage (30, 20, 10.001f, colour, 3);

    EXPECT_EQ (&getShadowImage (30, 20, 10.004f, colour, 3), &first);
    EXPECT_EQ (&getShadowImage (30, 20, 9.996f, colour, 3), &first);
    EXPECT_NE (&getShadowImage (30, 20, 10.006f, colour, 3), &first);
    // The colour, alpha included, is part of the key.
    EXPECT_NE (&getShadowImage (30, 20, 10.001f, colour.withAlpha ((juce::uint8) 0x71), 3), &first);
}

TEST (ShadowPanel, ShadowTakesItsColourFromTheCurrentBrush)
{
    const auto drawn = render (80, 80, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::red);
        // The current brush is red, and red appears at the panel's centre, so the shadow's colour
        // argument does not set what is painted there.
        drawPanelShadow (g, { 20.0f, 20.0f, 40.0f, 40.0f }, 4.0f, juce::Colour (0xff000007), 3, 0.0f, 0.0f);
    });

    // The centre is fully covered, while the corner, far beyond the blur margin, stays
    // transparent.
    EXPECT_EQ (drawn.getPixelAt (40, 40), juce::Colours::red);
    EXPECT_EQ (drawn.getPixelAt (0, 0).getAlpha(), 0);
}

//==============================================================================
PanelStyle styleWithoutHighlightAndShade (PanelStyle s)
{
    // Making both layers invisible means any pixel difference from the full style comes from the
    // highlight or the shade.
    s.highlightColour = s.highlightColour.withAlpha (0.0f);
    s.shadeColour = s.shadeColour.withAlpha (0.0f);
    return s;
}

TEST (ShadowPanel, PanelsUnderThreePixelsGetNoHighlightOrShade)
{
    const auto style = defaultPanelStyle();
    const auto plain = styleWithoutHighlightAndShade (style);

    const struct
    {
        juce::Rectangle<float> bounds;
        bool expectHighlightAndShade;
    } cases[] = {
        { { 10.0f, 10.0f, 2.9f, 60.0f }, false },
        { { 10.0f, 10.0f, 60.0f, 2.5f }, false },
        { { 10.0f, 10.0f, 1.0f, 1.0f }, false },
        { { 10.0f, 10.0f, 60.0f, 60.0f }, true },
    };

    for (const auto& c : cases)
    {
        const auto with = render (100, 100, [&] (juce::Graphics& g) { drawShadowPanel (g, c.bounds, style); });
        const auto without = render (100, 100, [&] (juce::Graphics& g) { drawShadowPanel (g, c.bounds, plain); });
        EXPECT_EQ (countDifferingPixels (with, without) > 0, c.expectHighlightAndShade) << c.bounds.toString();
    }
}

TEST (ShadowPanel, NothingIsDrawnOutsideTheRoundedRectangle)
{
    auto style = defaultPanelStyle();
    // These offsets and spread push both shadows well outside the panel, so any missing clip would
    // show up as pixels outside the allowed path.
    style.shadow1OffsetY = -40.0f;
    style.shadow1Spread = 30.0f;
    style.shadow2OffsetY = 60.0f;

    for (const auto& [bounds, radius] : { std::pair { juce::Rectangle<float> (40.0f, 30.0f, 120.0f, 70.0f), 18.0f },
                                          std::pair { juce::Rectangle<float> (40.5f, 30.25f, 33.0f, 90.0f), 12.0f } })
    {
        style.cornerRadius = radius;
        const auto drawn = render (200, 160, [&] (juce::Graphics& g) { drawShadowPanel (g, bounds, style); }, 1.0f);
        velk::test::saveIfRequested (drawn, "shadowpanel/clip-" + juce::String (radius));

        // Antialiasing may touch pixels up to one pixel outside.
        juce::Path allowed;
        // The allowed area is the panel grown by one pixel, with the corner radius grown to match.
        allowed.addRoundedRectangle (bounds.expanded (1.0f), radius + 1.0f);

        int outside = 0, inside = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
            {
                const auto alpha = drawn.getPixelAt (x, y).getAlpha();
                // Each pixel is tested at its centre.
                if (allowed.contains ((float) x + 0.5f, (float) y + 0.5f))
                    inside += alpha > 0 ? 1 : 0;
                else
                    outside += alpha > 0 ? 1 : 0;
            }

        EXPECT_EQ (outside, 0) << bounds.toString();
        // More than 90 % of the panel area must be painted, so a blank render cannot pass.
        EXPECT_GT (inside, (int) (bounds.getWidth() * bounds.getHeight() * 0.9f));
    }
}

TEST (ShadowPanel, ShadowsAndShadeDarkenTheLowerPart)
{
    const auto drawn = render (200, 200, [] (juce::Graphics& g)
    {
        // An opaque mid-grey background makes darkening and lightening measurable.
        g.fillAll (juce::Colour (0xff808080));
        drawShadowPanel (g, { 20.0f, 20.0f, 160.0f, 160.0f }, defaultPanelStyle());
    });
    velk::test::saveIfRequested (drawn, "shadowpanel/default-160");

    const auto top = drawn.getPixelAt (100, 24), bottom = drawn.getPixelAt (100, 174);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
    // x = 20 lies on the panel's left edge, where the light outline is drawn, and x = 22 lies just
    // inside it.
    EXPECT_GT (drawn.getPixelAt (20, 100).getBrightness(), drawn.getPixelAt (22, 100).getBrightness()) << "light outline";
    // (2, 2) lies outside the panel and keeps the background exactly.
    EXPECT_EQ (drawn.getPixelAt (2, 2), juce::Colour (0xff808080)) << "outside untouched";
}
} // namespace
