/*
 * Paints translucent rounded panels, built from two blurred drop shadows, a vertical body
 * gradient, a top highlight, a bottom shade and an outline. Each shadow is a pre-blurred image:
 * drawPanelShadow asks getShadowImage, which looks up a cache keyed by size, radius, blur and
 * colour. On a miss, makeShadowImage fills the rounded shape into a padded ARGB image and runs
 * stackBlur over it. stackBlur blurs every row, then every column, with the sliding-window
 * blurLine. The cache only grows, one image per distinct key, and shadowImageCacheSize reports how
 * many it holds.
 */
#include "ui/ShadowPanel.h"

#include <array>
#include <map>
#include <tuple>

namespace
{
// The published Stack Blur tables: (sum * multiplier[r]) >> shift[r] approximates sum / (r + 1)^2.
constexpr std::array<juce::uint32, 255> stackBlurMultipliers {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
    454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
    482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
    437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
    497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
    320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
    446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
    329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
    505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
    399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
    324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
    451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
    385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
    332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
    289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259
};

constexpr std::array<juce::uint8, 255> stackBlurShifts {
    9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17,
    17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18, 19,
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24
};

// The radius is kept in hundredths so float radii compare as ints; 18.0 and 18.004 both become
// 1800 and share one image.
struct ShadowKey
{
    int width, height, radiusHundredths, blur;
    juce::uint32 colour;

    // A strict weak ordering, which std::map needs for its keys.
    bool operator< (const ShadowKey& other) const
    {
        return std::tie (width, height, radiusHundredths, blur, colour)
               < std::tie (other.width, other.height, other.radiusHundredths, other.blur, other.colour);
    }
};

// Created on first use and kept until the process ends; entries are never removed. An image made
// first creates JUCE's image leak counters before the cache, so they outlive the cached images.
std::map<ShadowKey, juce::Image>& shadowImageCache()
{
    static std::map<ShadowKey, juce::Image> cache = []
    {
        [[maybe_unused]] const juce::Image first (juce::Image::ARGB, 1, 1, true, juce::NativeImageType());
        return std::map<ShadowKey, juce::Image>();
    }();
    return cache;
}

// The padding around the shape that the blur spreads into. Blur 52 gives 110 pixels and blur 2
// gives 10; the floor of 6 applies only to negative blur.
int shadowMargin (int blur) { return juce::jmax (2 * blur + 6, 6); }

// One line of samples (a row or a column) of `channels` interleaved bytes per pixel, `step` bytes
// apart. Triangular weights 1..r+1..1 kept with the stack of 2r + 1 entries and the running in-sum
// and out-sum; samples beyond either end repeat the end sample. In place: every read is ahead of
// the write or comes from the stack.
template <int channels>
void blurLine (juce::uint8* line, int count, int step, int radius, juce::uint32* stack)
{
    // The window size; radius 2 gives a 5-entry stack.
    const auto div = 2 * radius + 1;
    const auto last = count - 1;
    // Both tables have 255 entries indexed by radius, so callers must keep the radius within
    // 0..254.
    const auto multiplier = (juce::uint64) stackBlurMultipliers[(size_t) radius];
    const auto shift = stackBlurShifts[(size_t) radius];

    for (int c = 0; c < channels; ++c)
    {
        auto sample = [line, step, c] (int i) -> juce::uint8& { return line[i * step + c]; };
        juce::uint32 sum = 0, sumIn = 0, sumOut = 0;

        // The left half of the window and the centre all repeat the first sample, with weights 1
        // to r+1, and sumOut totals this outgoing half.
        for (int i = 0; i <= radius; ++i)
        {
            const juce::uint32 v = sample (0);
            stack[i] = v;
            sum += v * (juce::uint32) (i + 1);
            sumOut += v;
        }

        // Samples 1..r fill the incoming half with weights r down to 1. On lines shorter than the
        // radius the index is clamped, so a one-pixel line repeats sample 0 throughout.
        for (int i = 1; i <= radius; ++i)
        {
            const juce::uint32 v = sample (juce::jmin (i, last));
            stack[i + radius] = v;
            sum += v * (juce::uint32) (radius + 1 - i);
            sumIn += v;
        }

        auto stackPointer = radius;
        auto ahead = juce::jmin (radius, last);

        for (int i = 0; i < count; ++i)
        {
            sample (i) = (juce::uint8) (((juce::uint64) sum * multiplier) >> shift);
            // Sliding the window one step takes away the whole outgoing half, which lowers every
            // remaining weight by one.
            sum -= sumOut;

            // The slot of the oldest sample, which is reused for the incoming one; with radius 2
            // and stackPointer 2 it is 5, which wraps to 0.
            auto stackStart = stackPointer + div - radius;
            if (stackStart >= div)
                stackStart -= div;

            sumOut -= stack[stackStart];

            // ahead stops at the last index, so past the end the last sample keeps being fed in.
            if (ahead < last)
                ++ahead;

            const juce::uint32 incoming = sample (ahead);
            stack[stackStart] = incoming;
            sumIn += incoming;
            sum += sumIn;

            // The new centre entry moves from the incoming half's total to the outgoing half's
            // total.
            if (++stackPointer >= div)
                stackPointer = 0;

            const auto leaving = stack[stackPointer];
            sumOut += leaving;
            sumIn -= leaving;
        }
    }
}

template <int channels>
void blurImage (juce::Image::BitmapData& data, int radius)
{
    // One stack of 2r + 1 entries is reused for every row and column.
    std::vector<juce::uint32> stack ((size_t) (2 * radius + 1));

    for (int y = 0; y < data.height; ++y)
        blurLine<channels> (data.getLinePointer (y), data.width, data.pixelStride, radius, stack.data());

    // The column pass steps by lineStride from each column's top pixel, so the horizontal result
    // is blurred vertically.
    for (int x = 0; x < data.width; ++x)
        blurLine<channels> (data.getPixelPointer (x, 0), data.height, data.lineStride, radius, stack.data());
}
} // namespace

PanelStyle defaultPanelStyle()
{
    // Two shadow layers: a wider, darker one pushed further down, and a tighter, lighter one
    // closer to the panel.
    PanelStyle s;
    s.shadow1Colour = juce::Colour (0x7a000000);
    s.shadow1Blur = 52;
    s.shadow1Spread = 8.0f;
    s.shadow1OffsetY = 16.0f;
    s.shadow2Colour = juce::Colour (0x3b000000);
    s.shadow2Blur = 32;
    s.shadow2Spread = 4.0f;
    s.shadow2OffsetY = 5.0f;
    s.bodyTopColour = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    s.bodyBottomColour = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    s.outlineColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.2f);
    s.highlightColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.1f);
    s.shadeColour = juce::Colour (0x3d000000);
    s.cornerRadius = 18.0f;
    s.outlineWidth = 1.0f;
    return s;
}

void drawShadowPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto r = style.cornerRadius;

    juce::Path outline;
    outline.addRoundedRectangle (x, y, w, h, r, r, true, true, true, true);

    // The shadows are offset downwards, so inside this clip they darken the panel's lower part.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline);

    drawPanelShadow (g, bounds, r, style.shadow1Colour, style.shadow1Blur, style.shadow1Spread, style.shadow1OffsetY);
    drawPanelShadow (g, bounds, r, style.shadow2Colour, style.shadow2Blur, style.shadow2Spread, style.shadow2OffsetY);

    g.setGradientFill (juce::ColourGradient (style.bodyTopColour, x, y, style.bodyBottomColour, x, y + h, false));
    g.fillRoundedRectangle (bounds, r);

    // Inset 1.5 pixels on each side and clamped at zero, so tiny panels get empty rectangles
    // rather than negative ones.
    const auto ih = juce::jmax (h - 3.0f, 0.0f);
    const auto iw = juce::jmax (w - 3.0f, 0.0f);
    const auto cx = x + 1.5f + iw / 2.0f;

    // The highlight fades out over at most 46% of the height from the top. For h = 100, ih is 97
    // and hh is 46.
    const auto hh = juce::jmin (ih, 0.46f * h);
    g.setGradientFill (juce::ColourGradient (style.highlightColour, cx, y + 1.5f,
                                             style.highlightColour.withAlpha (0.0f), cx, y + 1.5f + hh, false));
    g.fillRect (juce::Rectangle<float> (x + 1.5f, y + 1.5f, iw, hh));

    // The shade darkens toward the bottom over 52% of the height. For h = 100, it starts at y +
    // 1.5 + 97 − 52 = y + 46.5, so it briefly overlaps the highlight.
    const auto sh = juce::jmin (ih, 0.52f * h);
    const auto top = y + 1.5f + ih - sh;
    g.setGradientFill (juce::ColourGradient (style.shadeColour.withAlpha (0.0f), cx, top, style.shadeColour, cx, top + sh, false));
    g.fillRect (juce::Rectangle<float> (x + 1.5f, top, iw, sh));

    g.setColour (style.outlineColour);
    // The half-pixel inset centres a 1-pixel stroke on pixel centres, inside the clip.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), r, style.outlineWidth);
}

void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour colour,
                      int blur, float spread, float offsetY)
{
    // A fully transparent colour skips both the cache lookup and the drawing.
    if (colour.getAlpha() == 0)
        return;

    // The margin must match the one the cached image was built with, so a blur below 2 counts as 2
    // here, just as in getShadowImage.
    const auto margin = shadowMargin (blur < 2 ? 2 : blur);
    // The shadow is the bounds grown by the spread on every side; a 300-wide panel with spread 8
    // gives 316.
    const auto sw = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getWidth() + 2.0f * spread)));
    const auto sh = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getHeight() + 2.0f * spread)));

    const auto& image = getShadowImage (sw, sh, cornerRadius, colour, blur);

    // The colour's alpha is baked into the image; its colour is the current brush.
    g.drawImageAt (image, juce::roundToInt (bounds.getX() - spread) - margin,
                   juce::roundToInt (bounds.getY() - spread + offsetY) - margin, true);
}

const juce::Image& getShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur)
{
    // These clamps match makeShadowImage's, so equal keys always describe the same image.
    const ShadowKey key { juce::jmax (width, 1), juce::jmax (height, 1), juce::roundToInt (cornerRadius * 100.0f),
                          juce::jmax (blur, 2), colour.getARGB() };

    auto& cache = shadowImageCache();
    auto found = cache.find (key);

    // References into a std::map stay valid across later insertions, and nothing is erased, so the
    // returned reference remains usable.
    if (found == cache.end())
        found = cache.emplace (key, makeShadowImage (key.width, key.height, cornerRadius, colour, key.blur)).first;

    return found->second;
}

juce::Image makeShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur)
{
    width = juce::jmax (width, 1);
    height = juce::jmax (height, 1);
    const auto m = shadowMargin (blur);

    // The image is cleared to transparent and padded by the margin on every side, giving the blur
    // room to spread outward.
    juce::Image image (juce::Image::ARGB, width + 2 * m, height + 2 * m, true, juce::NativeImageType());

    {
        // The Graphics context is scoped so it is closed before stackBlur reads and writes the
        // pixels.
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) m, (float) m, (float) width, (float) height, cornerRadius);
    }

    if (image.isValid() && ! image.getBounds().isEmpty() && blur > 0)
        stackBlur (image, juce::jlimit (2, 254, blur));

    return image;
}

void stackBlur (juce::Image& image, int radius)
{
    jassert (radius >= 2 && radius <= 254);

    if (! image.isValid() || radius < 1 || radius > 254)
        return;

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    // The image format decides how many interleaved channels each line has; for ARGB, alpha is
    // blurred along with the colour channels.
    switch (image.getFormat())
    {
        case juce::Image::SingleChannel: blurImage<1> (data, radius); break;
        case juce::Image::RGB:           blurImage<3> (data, radius); break;
        case juce::Image::ARGB:          blurImage<4> (data, radius); break;
        case juce::Image::UnknownFormat: break;
    }
}

// Out-of-range radii are clamped to the table ends rather than indexing past them.
juce::uint32 stackBlurMultiplier (int radius) { return stackBlurMultipliers[(size_t) juce::jlimit (0, 254, radius)]; }
int stackBlurShift (int radius) { return stackBlurShifts[(size_t) juce::jlimit (0, 254, radius)]; }
size_t shadowImageCacheSize() { return shadowImageCache().size(); }
