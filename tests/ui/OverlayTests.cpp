/*
 * Checks the small overlays drawn over controls. One helper drops the minus sign from a negative
 * zero. The small knob's text overlay swaps its caption for the knob's value while touched, holds
 * it after release and then fades back. The ephemeral overlay flashes or fades a filled shape
 * whose corners may be rounded. Timing cases run under a scoped clock override and call tick with
 * explicit millisecond times, so no real timer runs. Rendering cases compare snapshots pixel by
 * pixel against a blank image or against a reference component painted the old way.
 */
#include "ControlTestSupport.h"
#include "support/CaseNames.h"
#include "ui/CornerShape.h"
#include "ui/Overlays.h"
#include "ui/UiClock.h"
#include "ui/ValueText.h"

#include <optional>
#include <tuple>

namespace
{
using namespace velk::test;
using zarnok::ui::ScopedClockOverride;

//==============================================================================
struct StripCase
{
    const char* name;
    const char* text;
    const char* expected;
};

class StripNegativeZero : public ::testing::TestWithParam<StripCase>
{
};

TEST_P (StripNegativeZero, RemovesTheMinusOnlyFromAZero)
{
    // The input text is streamed on failure, so a failing row shows its input even when the case
    // name is ambiguous.
    EXPECT_EQ (stripNegativeZero (GetParam().text), juce::String (GetParam().expected)) << GetParam().text;
}

// The rows show the rule: the minus goes only when every digit after it is zero. This holds with
// leading zeros, a point or comma, and a trailing unit. Any nonzero digit, no digit before the
// point ("-.0"), no digit at all ("-", "-dB") or a plus sign keeps the text unchanged.
INSTANTIATE_TEST_SUITE_P (ValueText, StripNegativeZero,
                          ::testing::Values (StripCase { "zero", "-0", "0" },
                                             StripCase { "zero with decimals", "-0.00", "0.00" },
                                             StripCase { "decimal comma", "-0,0", "0,0" },
                                             StripCase { "zero with a unit", "-0.0 dB", "0.0 dB" },
                                             StripCase { "leading zeros and a unit", "-00.000dB", "00.000dB" },
                                             StripCase { "small negative kept", "-0.01", "-0.01" },
                                             StripCase { "minus one kept", "-1.0 dB", "-1.0 dB" },
                                             StripCase { "minus a half kept", "-0.5", "-0.5" },
                                             StripCase { "no digit before the point kept", "-.0", "-.0" },
                                             StripCase { "lone minus", "-", "-" },
                                             StripCase { "minus and a unit", "-dB", "-dB" },
                                             StripCase { "plain zero", "0.0", "0.0" },
                                             StripCase { "empty", "", "" },
                                             StripCase { "plus zero", "+0", "+0" }),
                          NameOfCase());

//==============================================================================
struct ValueTextCase
{
    const char* name;
    // The rows below use 0 for the frequency text and 1 for the percent text.
    int mode;
    double value;
    // When empty, the knob gets no textFromValueFunction, so the overlay has to format the raw
    // value itself.
    std::optional<juce::String> textFunctionResult;
    const char* expected;
};

class SmallKnobValueText : public ::testing::TestWithParam<ValueTextCase>
{
};

TEST_P (SmallKnobValueText, FormatsTheKnobValue)
{
    const auto& c = GetParam();
    juce::Slider knob;
    // The range is wide enough that no case value, up to 2500, is clamped by setValue.
    knob.setRange (0.0, 20000.0);
    knob.setValue (c.value, juce::dontSendNotification);

    if (c.textFunctionResult)
        knob.textFromValueFunction = [text = *c.textFunctionResult] (double) { return text; };

    SmallKnobTextOverlay overlay;
    overlay.knob = &knob;
    overlay.mode = c.mode;

    EXPECT_EQ (overlay.formatValueText(), juce::String (c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Overlay, SmallKnobValueText,
    ::testing::Values (
        ValueTextCase { "Off in any case", 0, 20.0, juce::String ("oFf"), "OFF" },
        ValueTextCase { "Off with blanks", 0, 20.0, juce::String ("  Off "), "OFF" },
        ValueTextCase { "Hz kept", 0, 120.0, juce::String ("120 Hz"), "120 Hz" },
        ValueTextCase { "kHz kept", 0, 2500.0, juce::String (" 2.5 kHz"), "2.5 kHz" },
        ValueTextCase { "bare number gets hz", 0, 120.0, juce::String ("120.4"), "120.4hz" },
        ValueTextCase { "no text function: rounded with hz", 0, 119.6, std::nullopt, "120hz" },
        ValueTextCase { "percent mode rounds", 1, 74.6, std::nullopt, "75%" },
        ValueTextCase { "percent mode ignores the text function", 1, 74.4, juce::String ("Off"), "74%" }),
    NameOfCase());

// Without a knob, even a touch has nothing to show, so both the formatted and the held text are
// empty. The overlay still passes every click through to whatever lies beneath it.
TEST (SmallKnobTextOverlayTest, WithoutAKnobShowsOnlyItsCaption)
{
    SmallKnobTextOverlay overlay;
    overlay.caption = "hpf";
    overlay.setSize (64, 16);
    overlay.beginTouch();

    EXPECT_EQ (overlay.formatValueText(), juce::String());
    EXPECT_EQ (overlay.getValueText(), juce::String());
    EXPECT_FALSE (interceptsAnyClicks (overlay));
}

//==============================================================================
struct SmallKnobTextTimeline : public ::testing::Test
{
    // A knob at 40 of 0..100 in percent mode, so a touch shows "40%" and a rest shows the caption
    // "mix".
    SmallKnobTextTimeline()
    {
        knob.setRange (0.0, 100.0);
        knob.setValue (40.0, juce::dontSendNotification);
        overlay.knob = &knob;
        overlay.mode = SmallKnobTextOverlay::percentText;
        overlay.caption = "mix";
    }

    // Declared first, so the override is in place before the knob and overlay are built and is
    // removed only after they are destroyed.
    ScopedClockOverride clock { 0xfffff000u };  // near the counter's wrap-around
    juce::Slider knob;
    SmallKnobTextOverlay overlay;
};

TEST_F (SmallKnobTextTimeline, HoldsTheValueThenFadesBackToTheCaption)
{
    // A touch shows the value at once at full alpha, with no fade-in.
    overlay.beginTouch();
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::touching);
    EXPECT_EQ (overlay.getValueAlpha(), 1.0f);

    knob.setValue (55.0, juce::dontSendNotification);
    // updateValue rereads the knob while touched, so the text follows the new value of 55.
    overlay.updateValue();
    EXPECT_EQ (overlay.getValueText(), juce::String ("55%"));

    const auto released = clock.get();
    overlay.endTouch (released);

    struct Step
    {
        juce::uint32 msAfterRelease;
        int state;
        float valueAlpha;
    };

    // Ticks arrive at these times in order; the fade starts at the first tick 1500 ms after release.
    const Step steps[] = {
        { 0, SmallKnobTextOverlay::holding, 1.0f },
        { 1499, SmallKnobTextOverlay::holding, 1.0f },
        { 1500, SmallKnobTextOverlay::fadingBack, 1.0f },
        { 1550, SmallKnobTextOverlay::fadingBack, 0.8f },
        { 1625, SmallKnobTextOverlay::fadingBack, 0.5f },
        { 1749, SmallKnobTextOverlay::fadingBack, 0.004f },
        { 1750, SmallKnobTextOverlay::idle, 0.0f },
        { 5000, SmallKnobTextOverlay::idle, 0.0f },
    };

    // Each tick gets an absolute time, the release time plus the step's offset. The clock starts
    // 4096 ms below the 32-bit wrap, so release + 5000 wraps round to a small number, and the last
    // step checks that a wrapped time still reads as idle. The fade is linear over 250 ms after
    // the 1500 ms hold: 50 ms in gives 1 - 50/250 = 0.8, and 249 ms in gives 0.004.
    for (const auto& step : steps)
    {
        overlay.tick (released + step.msAfterRelease);
        EXPECT_EQ (overlay.getState(), step.state) << step.msAfterRelease << " ms";
        EXPECT_NEAR (overlay.getValueAlpha(), step.valueAlpha, 1.0e-5f) << step.msAfterRelease << " ms";
    }
}

TEST_F (SmallKnobTextTimeline, ATouchDuringTheFadeShowsTheValueAtFullAlphaAgain)
{
    overlay.beginTouch();
    // A release at 100 puts the start of the fade at 1600. By the tick at 1700 the value is 100 ms
    // into its fade.
    overlay.endTouch (100);
    overlay.tick (1600);
    overlay.tick (1700);
    ASSERT_EQ (overlay.getState(), SmallKnobTextOverlay::fadingBack);

    overlay.beginTouch();
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::touching);
    EXPECT_EQ (overlay.getValueAlpha(), 1.0f);

    // A tick far beyond any hold or fade time proves that time only moves the state on after a
    // release.
    overlay.tick (99999);
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::touching) << "no fade while touched";
}

TEST_F (SmallKnobTextTimeline, ValueUpdatesAndReleasesOutsideATouchAreIgnored)
{
    // Neither call has any effect before a touch: the state stays idle and no text is held.
    overlay.updateValue();
    overlay.endTouch (10);
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::idle);
    EXPECT_EQ (overlay.getValueText(), juce::String());

    overlay.beginTouch();
    // After this release the overlay is holding. The later knob change to 90 must not replace the
    // "40%" captured at release.
    overlay.endTouch (10);
    knob.setValue (90.0, juce::dontSendNotification);
    overlay.updateValue();
    EXPECT_EQ (overlay.getValueText(), juce::String ("40%")) << "held text stays as released";
}

TEST_F (SmallKnobTextTimeline, PaintsCaptionAtRestAndValueWhileTouched)
{
    overlay.setSize (64, 16);
    const auto atRest = snapshot (overlay);

    overlay.beginTouch();
    const auto touched = snapshot (overlay);

    // returnToRest has to restore exactly the caption's pixels, not a partly faded mix.
    overlay.returnToRest();
    const auto rested = snapshot (overlay);

    saveIfRequested (atRest, "small-knob-text-rest");
    saveIfRequested (touched, "small-knob-text-touched");

    const juce::Image blank (juce::Image::ARGB, 64, 16, true);
    // More than 20 differing pixels is the bar for "text was drawn" or "text changed" in a 64 by
    // 16 area.
    EXPECT_GT (countDifferingPixels (atRest, blank), 20) << "caption drawn";
    EXPECT_GT (countDifferingPixels (atRest, touched), 20) << "value replaces caption";
    EXPECT_EQ (countDifferingPixels (atRest, rested), 0);
}

//==============================================================================
struct OverlayTimeline : public ::testing::Test
{
    OverlayTimeline()
    {
        parent.setSize (100, 100);
        // Added hidden and before the visible sibling, so the overlay starts at index 0. The flash
        // case can then see that flashing moves it to the front.
        parent.addChildComponent (overlay);
        parent.addAndMakeVisible (other);
        overlay.setBounds (0, 0, 100, 100);
        // Opaque, as the bypass dim is, so a pixel shows the opacity to a 255th.
        overlay.setFillColour (juce::Colours::black);
    }

    struct Step
    {
        juce::uint32 ms;
        float alpha;
        bool visible;
    };

    // Steps must come in increasing time, because each tick moves the overlay's state on. The
    // start is the clock value at which the animation began, 5000 in this fixture.
    void expectTimeline (juce::uint32 start, std::initializer_list<Step> steps)
    {
        for (const auto& step : steps)
        {
            overlay.tick (start + step.ms);
            // The opacity moves in steps of a 255th.
            EXPECT_NEAR (shownOpacity (overlay), step.alpha, 0.6f / 255.0f) << step.ms << " ms";
            EXPECT_EQ (overlay.isVisible(), step.visible) << step.ms << " ms";
        }
    }

    // Every timeline below starts at 5000 because the animations take their start time from this
    // clock.
    ScopedClockOverride clock { 5000 };
    juce::Component parent, other;
    EphemeralOverlay overlay;
};

TEST_F (OverlayTimeline, StartsHiddenTransparentAndIgnoresClicks)
{
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (shownOpacity (overlay), 0.0f);
    EXPECT_FALSE (interceptsAnyClicks (overlay));
}

TEST_F (OverlayTimeline, FlashFadesInThenOutThenHides)
{
    // A 50 ms rise to 0.4, then a 300 ms linear fall. At 125 ms the fall is 75 ms in, so 0.4 × (1
    // - 75/300) = 0.3. At 349 ms one three-hundredth of 0.4 is left. At 350 ms the overlay hides.
    overlay.flash (50, 300, 0.4f, 1);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (parent.getIndexOfChildComponent (&overlay), parent.getNumChildComponents() - 1) << "brought to front";

    expectTimeline (5000, { { 0, 0.0f, true },
                            { 25, 0.2f, true },
                            { 50, 0.4f, true },
                            { 125, 0.3f, true },
                            { 200, 0.2f, true },
                            { 349, 0.4f / 300.0f, true },
                            { 350, 0.0f, false },
                            { 400, 0.0f, false } });
}

TEST_F (OverlayTimeline, FlashWithCountTwoRunsTheCycleTwice)
{
    // The first cycle ends at 350 still visible at alpha 0. The second rises again by 400 and
    // hides only when its fall ends at 700.
    overlay.flash (50, 300, 0.4f, 2);

    expectTimeline (5000, { { 50, 0.4f, true },
                            { 350, 0.0f, true },
                            { 375, 0.2f, true },
                            { 400, 0.4f, true },
                            { 700, 0.0f, false } });
}

TEST_F (OverlayTimeline, FlashClampsAlphaDurationsAndCount)
{
    // The count of 0 becomes 1 and the alpha of 1.7 becomes 1. Both durations become 1 ms, so the
    // overlay is at full alpha at 1 ms and hidden at 2 ms.
    overlay.flash (0, -5, 1.7f, 0);

    EXPECT_EQ (overlay.getRepeatsLeft(), 1);
    expectTimeline (5000, { { 1, 1.0f, true }, { 2, 0.0f, false } });
}

TEST_F (OverlayTimeline, FadeInToStaysAtItsTargetUntilFadeOut)
{
    // The fade-in lasts 250 ms, linear to the target: halfway at 125 ms gives 0.36. After that the
    // overlay stays visible at 0.72 with no time limit.
    overlay.fadeInTo (0.72f);
    expectTimeline (5000, { { 0, 0.0f, true }, { 125, 0.36f, true }, { 250, 0.72f, true }, { 9000, 0.72f, true } });

    // fadeOut reads its start time from the clock, so the clock is moved to 15000 first. The fade
    // then runs 250 ms down from the alpha currently shown.
    clock.advance (10000);
    overlay.fadeOut();
    expectTimeline (15000, { { 0, 0.72f, true }, { 125, 0.36f, true }, { 249, 0.72f / 250.0f, true }, { 250, 0.0f, false } });
}

TEST_F (OverlayTimeline, FadeInToStartsAgainFromTransparent)
{
    // The second fadeInTo below restarts from 0 rather than from the 0.5 shown. Its target of 1.5
    // is clamped to 1. Its start is again clock time 5000, since the clock is not advanced.
    overlay.fadeInTo (0.5f);
    overlay.tick (5250);
    ASSERT_NEAR (shownOpacity (overlay), 0.5f, 0.01f);

    overlay.fadeInTo (1.5f);
    EXPECT_EQ (shownOpacity (overlay), 0.0f);
    expectTimeline (5000, { { 250, 1.0f, true } });
}

TEST_F (OverlayTimeline, FadeOutOfAHiddenTransparentOverlayDoesNothing)
{
    // With nothing shown, fadeOut leaves the overlay in its starting flashing mode, hidden and at
    // alpha 0.
    overlay.fadeOut();
    EXPECT_EQ (overlay.getMode(), EphemeralOverlay::flashing);
    expectTimeline (5000, { { 100, 0.0f, false } });
}

TEST_F (OverlayTimeline, FadeOutInterruptsAFlashFromItsCurrentAlpha)
{
    // Halfway through the 100 ms rise to 0.8, alpha is 0.4. The fade-out then drops the remaining
    // repeats and falls from 0.4 over 250 ms, so it is 0.2 at 125 ms.
    overlay.flash (100, 100, 0.8f, 3);
    overlay.tick (5050);
    ASSERT_NEAR (shownOpacity (overlay), 0.4f, 0.01f);

    clock.advance (50);
    overlay.fadeOut();
    expectTimeline (5050, { { 125, 0.2f, true }, { 250, 0.0f, false } });
}

//==============================================================================
// The look the overlays had when their fade was the component's alpha, which JUCE paints through a
// layer image: the fill drawn at full strength, then laid over the parent at that alpha.
struct FadedThroughComponentAlpha : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (fill);
        // All four corners are passed as rounded, so a radius of 0 gives a plain rectangle.
        fillCornerShape (g, getLocalBounds().toFloat(), radius, { true, true, true, true });
    }

    juce::Colour fill;
    float radius = 0.0f;
};

// Something for the overlay to dim: a gradient from the pedal's dark grey to a light blue.
struct Backdrop : public juce::Component
{
    // A gradient means a wrong blend shows as a difference at almost every pixel, not just at one
    // colour.
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2d2d2d), 0.0f, 0.0f, juce::Colour (0xffa0c8f0),
                                                 (float) getWidth(), (float) getHeight(), false));
        g.fillAll();
    }
};

struct FadedLookCase
{
    const char* name;
    juce::uint32 fill;
    float radius;
    // The target alpha for the fade-in, and the alpha given to the reference component.
    float opacity;
    // The snapshot scale; 2 checks the blend on a double-density image too.
    float scale;
};

class OverlayFadedLook : public ::testing::TestWithParam<FadedLookCase>
{
};

TEST_P (OverlayFadedLook, MatchesTheFillLaidOverThroughTheComponentAlpha)
{
    const auto& c = GetParam();
    ScopedClockOverride clock;
    const juce::Rectangle<int> area (6, 4, 48, 28);

    Backdrop withOverlay, withReference;
    for (auto* backdrop : { &withOverlay, &withReference })
        backdrop->setSize (60, 36);

    EphemeralOverlay overlay;
    // Added hidden. fadeInTo makes it visible, as the timeline cases show.
    withOverlay.addChildComponent (overlay);
    overlay.setBounds (area);
    overlay.setFillColour (juce::Colour (c.fill));
    overlay.setCornerRadius (c.radius);
    overlay.fadeInTo (c.opacity);
    // 250 ms is the whole fade-in, so this tick lands exactly on the target opacity.
    overlay.tick (clock.get() + 250);

    FadedThroughComponentAlpha reference;
    withReference.addAndMakeVisible (reference);
    reference.setBounds (area);
    reference.fill = juce::Colour (c.fill);
    reference.radius = c.radius;
    reference.setAlpha (c.opacity);

    // The fade is painted into the fill colour, so JUCE needs no layer image for each repaint beneath it.
    EXPECT_EQ (overlay.getAlpha(), 1.0f);

    // Children are included, so each overlay is composed over its own backdrop just as a host
    // would show it.
    const auto shown = withOverlay.createComponentSnapshot (withOverlay.getLocalBounds(), true, c.scale);
    const auto expected = withReference.createComponentSnapshot (withReference.getLocalBounds(), true, c.scale);
    saveIfRequested (shown, juce::String ("overlay-faded-") + c.name);

    // Alpha is left out of the comparison. The backdrop paints every pixel opaque, so only the
    // colour channels can differ. The worst pixel's position is kept for the failure message.
    int worst = 0, atX = 0, atY = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            const auto difference = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                                std::abs (a.getBlue() - b.getBlue()));
            if (difference > worst)
                std::tie (worst, atX, atY) = std::make_tuple (difference, x, y);
        }

    // One step in 255 is allowed for rounding between blending through the fill colour and
    // blending through a layer image.
    EXPECT_LE (worst, 1) << "at " << atX << ", " << atY;

    Backdrop bare;
    bare.setSize (60, 36);
    const auto centre = [&] (const juce::Image& image) { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); };
    // Guards the comparison itself: if the reference drew nothing, an overlay that drew nothing
    // would also match. A tolerance of 4 tells a real dim from rounding.
    EXPECT_FALSE (coloursMatch (centre (expected), centre (bare.createComponentSnapshot (bare.getLocalBounds(), true, c.scale)), 4))
        << "the reference left the backdrop as it was";
}

INSTANTIATE_TEST_SUITE_P (Overlay, OverlayFadedLook,
                          ::testing::Values (FadedLookCase { "bypass dim", 0xff000000, 0.0f, 0.72f, 1.0f },
                                             FadedLookCase { "bypass dim at 200 %", 0xff000000, 0.0f, 0.72f, 2.0f },
                                             FadedLookCase { "bypass dim half way in", 0xff000000, 0.0f, 0.36f, 1.0f },
                                             FadedLookCase { "click flash", 0xffffffff, 12.0f, 0.4f, 1.0f },
                                             FadedLookCase { "click flash at 200 %", 0xffffffff, 12.0f, 0.4f, 2.0f },
                                             FadedLookCase { "translucent default colour", 0x33ffffff, 12.0f, 0.4f, 1.0f }),
                          NameOfCase());

//==============================================================================
struct CornerCase
{
    const char* name;
    float radius;
    bool topLeft, topRight, bottomRight, bottomLeft;
    // Corners are given in clockwise order from top-left, matching the argument order of
    // setRoundedCorners.
    bool cornerFilled[4];  // top-left, top-right, bottom-right, bottom-left
};

class OverlayCorners : public ::testing::TestWithParam<CornerCase>
{
};

TEST_P (OverlayCorners, RoundsOnlyTheFlaggedCorners)
{
    const auto& c = GetParam();
    ScopedClockOverride clock;
    EphemeralOverlay overlay;
    overlay.setBounds (0, 0, 40, 30);
    overlay.setFillColour (juce::Colours::white);
    overlay.setCornerRadius (c.radius);
    overlay.setRoundedCorners (c.topLeft, c.topRight, c.bottomRight, c.bottomLeft);
    overlay.fadeInTo (1.0f);
    overlay.tick (clock.get() + 250);

    // paint is called straight into an image with no parent, so the pixels hold only the overlay's
    // own drawing over transparency.
    const auto image = render (40, 30, [&] (juce::Graphics& g) { overlay.paint (g); });
    const juce::Point<int> corners[] = { { 0, 0 }, { 39, 0 }, { 39, 29 }, { 0, 29 } };

    // A square corner is covered (the path's far edges may miss full coverage by a step); a rounded one is empty.
    for (int i = 0; i < 4; ++i)
    {
        const auto alpha = image.getPixelAt (corners[i].x, corners[i].y).getAlpha();
        // 0xf0 rather than 0xff is accepted for a square corner, because of the edge coverage
        // named above.
        EXPECT_TRUE (c.cornerFilled[i] ? alpha >= 0xf0 : alpha == 0) << "corner " << i << ": alpha " << (int) alpha;
    }

    // The centre must be exactly opaque white. This confirms that the tick reached full opacity
    // and that rounding only touches the corners.
    EXPECT_EQ (argbAt (image, 20, 15), 0xffffffffu);
}

// A radius of 0 gives square corners even when all are flagged. With no corner flagged, all are
// square even at radius 12.
INSTANTIATE_TEST_SUITE_P (Overlay, OverlayCorners,
                          ::testing::Values (CornerCase { "all round", 12.0f, true, true, true, true, { false, false, false, false } },
                                             CornerCase { "radius zero", 0.0f, true, true, true, true, { true, true, true, true } },
                                             CornerCase { "none flagged", 12.0f, false, false, false, false, { true, true, true, true } },
                                             CornerCase { "top left and bottom right", 12.0f, true, false, true, false,
                                                          { false, true, false, true } },
                                             CornerCase { "top right and bottom left", 12.0f, false, true, false, true,
                                                          { true, false, true, false } }),
                          NameOfCase());

TEST (Overlay, DefaultsToTranslucentWhiteWithRadius12)
{
    EphemeralOverlay overlay;
    EXPECT_EQ (overlay.getFillColour().getARGB(), 0x33ffffffu);
    // 0x33ffffff and 12 are the values the translucent-default and click-flash rows of the
    // faded-look cases also use.
    EXPECT_EQ (overlay.getCornerRadius(), 12.0f);
}
} // namespace
