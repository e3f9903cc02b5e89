/*
 * Renders the project's look-and-feels into images and compares pixels: DromLookAndFeel's bitmap
 * knob faces, the white small vector knob, the hitbox button shading and the transparent callout.
 * The harness's render and countDifferingPixels do all drawing and comparing. renderKnob calls
 * drawRotarySlider at the origin, and renderRotated builds the image a turned face should match.
 * The callout tests also check that SharedCalloutLookAndFeel gives every caller one instance, held
 * only by its callers, even when several threads ask for it first at once.
 */
#include "ui/HoverAmount.h"
#include "ui/LookAndFeels.h"
#include "ui/UiHarness.h"

#include <thread>

namespace
{
using velk::test::countDifferingPixels;
using velk::test::render;

// Exposes the protected face images so tests can inspect and replace them.
struct OpenDrom : public DromLookAndFeel
{
    using DromLookAndFeel::knobImage;
    using DromLookAndFeel::whiteKnobImage;
};

juce::Image renderKnob (juce::LookAndFeel& lnf, juce::Slider& slider, int w, int h, float pos, float start, float end)
{
    return render (w, h, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, w, h, pos, start, end, slider); });
}

// Rotates an image by angle radians about its own centre with high-quality resampling, giving the
// image a turned knob face should equal.
juce::Image renderRotated (const juce::Image& image, float angle)
{
    return render (image.getWidth(), image.getHeight(), [&] (juce::Graphics& g)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::rotation (angle, (float) image.getWidth() / 2.0f,
                                                                        (float) image.getHeight() / 2.0f));
    });
}

//==============================================================================
TEST (DromLookAndFeel, LoadsBothKnobFaces)
{
    OpenDrom lnf;
    ASSERT_TRUE (lnf.knobImage.isValid());
    ASSERT_TRUE (lnf.whiteKnobImage.isValid());
    EXPECT_GT (countDifferingPixels (lnf.knobImage, lnf.whiteKnobImage), 0) << "the two faces must be told apart";
}

TEST (DromLookAndFeel, KnobImagePropertyChoosesTheFace)
{
    OpenDrom lnf;

    // Only the exact lower-case value pedals_white picks the white face, and only while that face
    // is loaded; other spellings, an unset property or an unloaded white face give the normal
    // face.
    const struct
    {
        const char* property; // null: not set
        bool whiteLoaded;
        bool expectWhite;
    } cases[] = {
        { nullptr, true, false },
        { "pedals_white", true, true },
        { "PEDALS_WHITE", true, false },
        { "white", true, false },
        { "", true, false },
        { "pedals_white", false, false },
    };

    const auto whiteFace = lnf.whiteKnobImage;

    for (const auto& c : cases)
    {
        // The white face is swapped in or out for each case and restored from the copy taken
        // above.
        lnf.whiteKnobImage = c.whiteLoaded ? whiteFace : juce::Image();
        juce::Slider slider;
        if (c.property != nullptr)
            slider.getProperties().set ("knob_image", c.property);

        // Drawn at the expected face's own size: the other face would be scaled, and differ.
        const auto& expected = c.expectWhite ? whiteFace : lnf.knobImage;
        const auto drawn = renderKnob (lnf, slider, expected.getWidth(), expected.getHeight(), 0.0f, 0.0f, 0.0f);
        EXPECT_EQ (countDifferingPixels (drawn, expected), 0) << (c.property ? c.property : "(none)") << " white loaded " << c.whiteLoaded;
    }
}

TEST (DromLookAndFeel, WithoutAFaceDrawsTheFrameworkKnob)
{
    OpenDrom lnf;
    // With the normal face cleared, drawing must match LookAndFeel_V4 pixel for pixel.
    lnf.knobImage = juce::Image();
    juce::LookAndFeel_V4 framework;
    juce::Slider slider;

    const auto drawn = renderKnob (lnf, slider, 60, 60, 0.3f, -2.0f, 2.0f);
    EXPECT_EQ (countDifferingPixels (drawn, renderKnob (framework, slider, 60, 60, 0.3f, -2.0f, 2.0f)), 0);
}

TEST (DromLookAndFeel, EndsOfTheRangeTurnTheFaceToTheRotaryAngles)
{
    OpenDrom lnf;
    juce::Slider slider;
    const auto w = lnf.knobImage.getWidth(), h = lnf.knobImage.getHeight();
    // start is 1.2π less a full turn, which is -0.8π, and end is 0.8π: the two lie symmetric about
    // angle 0.
    const auto start = juce::MathConstants<float>::pi * 1.2f - juce::MathConstants<float>::twoPi;
    const auto end = juce::MathConstants<float>::pi * 0.8f;

    const auto atStart = renderKnob (lnf, slider, w, h, 0.0f, start, end);
    const auto atEnd = renderKnob (lnf, slider, w, h, 1.0f, start, end);

    EXPECT_EQ (countDifferingPixels (atStart, renderRotated (lnf.knobImage, start), 1), 0);
    EXPECT_EQ (countDifferingPixels (atEnd, renderRotated (lnf.knobImage, end), 1), 0);
    // More than 100 pixels must differ, so the two ends are really turned apart.
    EXPECT_GT (countDifferingPixels (atStart, atEnd, 1), 100);
}

TEST (DromLookAndFeel, WideBoundsLetterboxTheFaceInTheMiddle)
{
    OpenDrom lnf;
    juce::Slider slider;
    const auto w = lnf.knobImage.getWidth(), h = lnf.knobImage.getHeight();

    // The bounds are 40 px wider than the face, so the face sits unscaled in the middle with a 20
    // px transparent strip on each side.
    const auto drawn = renderKnob (lnf, slider, w + 40, h, 0.0f, 0.0f, 0.0f);
    velk::test::saveIfRequested (drawn, "lookandfeel/knob-letterboxed");

    const juce::Image clear (juce::Image::ARGB, 20, h, true);
    EXPECT_EQ (countDifferingPixels (drawn.getClippedImage ({ 20, 0, w, h }), lnf.knobImage), 0);
    EXPECT_EQ (countDifferingPixels (drawn.getClippedImage ({ 0, 0, 20, h }), clear), 0);
    EXPECT_EQ (countDifferingPixels (drawn.getClippedImage ({ w + 20, 0, 20, h }), clear), 0);

    // Scaled down to fit the smaller side.
    const auto small = renderKnob (lnf, slider, w, h / 2, 0.0f, 0.0f, 0.0f);
    // At half height the face is drawn at half size about the centre, spanning about w/4 to 3w/4
    // across, so a pixel just left of w/4 stays clear and the centre column is drawn.
    EXPECT_EQ (small.getPixelAt (w / 4 - 2, h / 4).getAlpha(), 0);
    EXPECT_GT (small.getPixelAt (w / 2, h / 4).getAlpha(), 0);
}

//==============================================================================
TEST (WhiteSmallKnob, DotPointsStraightUpAtMidRange)
{
    const auto pi = juce::MathConstants<float>::pi;
    const std::pair<float, float> ranges[] = { { -2.5f, 2.5f }, { 0.0f, 1.0f }, { 1.0f, 5.0f }, { -3.0f, -1.0f }, { pi * 1.2f, pi * 2.8f } };
    juce::Slider slider;
    constexpr int size = 64;
    const auto dark = juce::Colour (0xff2d2d2d), light = juce::Colour (0xffe6e7e8);

    for (const auto& [start, end] : ranges)
    {
        // At position 0.5 the dot points up for every range, including ranges not centred on 0.
        // With size 64 the radius is 32, so the dot centre is 0.625 * 32 = 20 px above (32,32).
        const auto drawn = renderKnob (zarnokWhiteSmallKnobVectorLNF(), slider, size, size, 0.5f, start, end);

        // Dot centre 0.625 r above the centre; the disc elsewhere.
        EXPECT_EQ (drawn.getPixelAt (32, 32 - 20), dark) << start << ".." << end;
        EXPECT_EQ (drawn.getPixelAt (32, 32 + 20), light);
        EXPECT_EQ (drawn.getPixelAt (32 - 20, 32), light);
        EXPECT_EQ (drawn.getPixelAt (32 + 20, 32), light);
        EXPECT_EQ (drawn.getPixelAt (32, 32), light);
        EXPECT_EQ (drawn.getPixelAt (1, 1).getAlpha(), 0) << "outside the disc";
    }
}

TEST (WhiteSmallKnob, NonSquareBoundsUseTheSmallerSideAboutTheCentre)
{
    juce::Slider slider;
    // On 100x40 bounds the smaller side gives radius 20 about (50,20). x 28 and 72 lie 22 px out
    // and stay clear, while (50,36) is 16 px below the centre and inside the disc.
    const auto drawn = renderKnob (zarnokWhiteSmallKnobVectorLNF(), slider, 100, 40, 0.5f, -2.0f, 2.0f);

    EXPECT_EQ (drawn.getPixelAt (50, 20 - 12), juce::Colour (0xff2d2d2d)); // 0.625 * 20 = 12.5
    EXPECT_EQ (drawn.getPixelAt (28, 20).getAlpha(), 0);
    EXPECT_EQ (drawn.getPixelAt (72, 20).getAlpha(), 0);
    EXPECT_EQ (drawn.getPixelAt (50, 36), juce::Colour (0xffe6e7e8));
}

//==============================================================================
struct HoverButton : public juce::TextButton, public HoverAmountSource
{
    // A fixed hover amount fed to the hitbox look-and-feel through HoverAmountSource.
    float amount = 0.0f;
    float getHoverAmount() const override { return amount; }
};

// Builds a new hitbox look-and-feel for each call and sizes the button to the 100x40 image, so the
// shade covers the whole image.
juce::Image renderHitbox (juce::Button& button, bool highlighted, bool down)
{
    auto lnf = makeHitboxLookAndFeel();
    button.setSize (100, 40);
    return render (100, 40, [&] (juce::Graphics& g)
    {
        lnf->drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        if (auto* text = dynamic_cast<juce::TextButton*> (&button))
            lnf->drawButtonText (g, *text, highlighted, down);
    });
}

// The alpha is 204, which is 0.8 of 255, times the hover amount: 0.5 gives 102 and 0.01 gives 2,
// while negative amounts and the two smallest give 0.
TEST (HitboxLookAndFeel, ShadeFollowsTheHoverAmountAboveTheThreshold)
{
    const struct
    {
        float hover;
        int alpha;
    } cases[] = { { 0.0f, 0 }, { 0.001f, 0 }, { -1.0f, 0 }, { 0.0015f, 0 }, { 0.01f, 2 }, { 0.5f, 102 }, { 1.0f, 204 } };

    for (const auto& c : cases)
    {
        HoverButton button;
        button.setButtonText ("ignored");
        button.amount = c.hover;

        // The hover amount decides, not the framework's highlight or down state.
        for (const bool highlighted : { false, true })
        {
            const auto drawn = renderHitbox (button, highlighted, highlighted);
            const auto centre = drawn.getPixelAt (50, 20);

            EXPECT_NEAR (centre.getAlpha(), c.alpha, 1) << "hover " << c.hover;
            // The grey channels are only checked where alpha is high enough for premultiplied
            // rounding to keep them near 0x1c, the grey of the reference fill in the next test.
            if (c.alpha > 10)
            {
                EXPECT_NEAR (centre.getRed(), 0x1c, 1); // premultiplied storage rounds
                EXPECT_EQ (centre.getRed(), centre.getGreen());
                EXPECT_EQ (centre.getRed(), centre.getBlue());
            }
            EXPECT_EQ (drawn.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
            EXPECT_EQ (drawn.getPixelAt (50, 0).getAlpha(), centre.getAlpha()) << "fills to the edge; no text";
        }
    }
}

TEST (HitboxLookAndFeel, OtherButtonsShadeFullyWhileHighlightedOrDown)
{
    const struct
    {
        bool highlighted, down;
        int alpha;
    } cases[] = { { false, false, 0 }, { true, false, 204 }, { false, true, 204 }, { true, true, 204 } };

    for (const auto& c : cases)
    {
        juce::TextButton button ("text is never drawn");
        const auto drawn = renderHitbox (button, c.highlighted, c.down);
        EXPECT_NEAR (drawn.getPixelAt (50, 20).getAlpha(), c.alpha, 1);
        // The reference is a 0x1c grey at 0.8 alpha filling the full bounds with corner radius 12,
        // or nothing when the button is unshaded.
        EXPECT_EQ (countDifferingPixels (drawn, render (100, 40, [&] (juce::Graphics& g)
        {
            if (c.alpha > 0)
            {
                g.setColour (juce::Colour (0xff1c1c1c).withAlpha (0.8f));
                g.fillRoundedRectangle (0.0f, 0.0f, 100.0f, 40.0f, 12.0f);
            }
        })), 0);
    }

    // Each call builds a separate instance.
    EXPECT_NE (makeHitboxLookAndFeel(), makeHitboxLookAndFeel());
}

//==============================================================================
TEST (CalloutLookAndFeel, DrawsNoBackgroundAndNoBorder)
{
    auto lnf = SharedCalloutLookAndFeel();
    ASSERT_NE (lnf, nullptr);

    juce::Label content ({}, "x");
    content.setSize (50, 30);
    juce::Component editor;
    editor.setSize (300, 300);
    juce::CallOutBox box (content, { 100, 100, 10, 10 }, &editor);
    box.setLookAndFeel (lnf.get());

    // A zero border and a background draw that leaves the image fully transparent.
    EXPECT_EQ (lnf->getCallOutBoxBorderSize (box), 0);
    juce::Path arrowPath;
    arrowPath.addRectangle (0.0f, 0.0f, 40.0f, 40.0f);
    juce::Image cached;
    const auto drawn = render (40, 40, [&] (juce::Graphics& g) { lnf->drawCallOutBoxBackground (box, g, arrowPath, cached); });
    EXPECT_EQ (countDifferingPixels (drawn, juce::Image (juce::Image::ARGB, 40, 40, true)), 0);

    // The typeface rule comes with it.
    EXPECT_NE (dynamic_cast<ZarGlobalLNF*> (lnf.get()), nullptr);
    box.setLookAndFeel (nullptr);
}

TEST (CalloutLookAndFeel, SharedByEveryHolderAndFreshAfterTheLastLetGo)
{
    // A weak pointer watches the instance without keeping it alive.
    std::weak_ptr<TransparentCalloutLookAndFeel> firstInstance;

    {
        auto editorA = SharedCalloutLookAndFeel();
        auto editorB = SharedCalloutLookAndFeel();
        EXPECT_EQ (editorA, editorB);
        firstInstance = editorA;

        editorA.reset();
        // While B still holds the instance, a new request returns that same instance.
        EXPECT_EQ (SharedCalloutLookAndFeel(), editorB) << "still held by B";
    }

    EXPECT_TRUE (firstInstance.expired()) << "the holder never owns it";

    // A request after every holder has let go gets a new instance, and the first one stays
    // expired.
    auto editorC = SharedCalloutLookAndFeel();
    ASSERT_NE (editorC, nullptr);
    EXPECT_TRUE (firstInstance.expired());
}

TEST (CalloutLookAndFeel, ConcurrentFirstRequestsShareOneInstance)
{
    constexpr int threads = 8;
    std::vector<std::shared_ptr<TransparentCalloutLookAndFeel>> taken (threads);
    std::atomic<int> ready { 0 };
    std::vector<std::thread> pool;

    for (int i = 0; i < threads; ++i)
        pool.emplace_back ([&, i]
        {
            // A spin barrier: no thread asks for the look-and-feel until all 8 are running, so the
            // first requests overlap.
            ++ready;
            while (ready.load() < threads) {}
            taken[(size_t) i] = SharedCalloutLookAndFeel();
        });

    for (auto& t : pool)
        t.join();

    // Every thread must have received the same instance.
    for (const auto& p : taken)
        EXPECT_EQ (p, taken.front());
}
} // namespace
