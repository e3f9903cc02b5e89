/*
 * Checks the vertical fader and the VU meter. For the fader it covers layout from width, height
 * and thumb size, which pixels take the mouse, relative drags with a finer Shift rate, the value
 * and caption text states with their timed fades, the hover animation and where the thumb is
 * painted. For the meter it covers attack, hold, release, the idle gate, input limits and bar
 * painting. Time comes from a ScopedClockOverride, and tests either pass tick an explicit
 * timestamp or advance the clock before ticking, so each animated value is read at a known
 * millisecond. Mouse tests go through a DesktopWindow holding a Backdrop around the fader, so
 * presses the fader refuses can be seen reaching the backdrop.
 */
#include "ControlTestSupport.h"
#include "support/CaseNames.h"
#include "engine/DspHelpers.h"
#include "ui/Fader.h"
#include "ui/Meter.h"
#include "ui/UiClock.h"

#include <cmath>
#include <optional>

namespace
{
using namespace velk::test;
using zarnok::ui::ScopedClockOverride;

//==============================================================================
struct GeometryCase
{
    const char* name;
    int width, height, thumbSize;
    // Expected results of geometryFor: thumb radius, top, bottom, track height and the column's
    // left edge.
    int thumbRadius, top, bottom, trackH, trackX;
    juce::Rectangle<int> textBox;
};

class FaderGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P (FaderGeometry, LaysOutTrackAndTextBox)
{
    const auto& c = GetParam();
    // geometryFor is static, so the layout is checked without building a slider.
    const auto g = IOVerticalSlider::geometryFor (c.width, c.height, c.thumbSize);

    EXPECT_EQ (g.thumbRadius, c.thumbRadius);
    EXPECT_EQ (g.top, c.top);
    EXPECT_EQ (g.bottom, c.bottom);
    EXPECT_EQ (g.trackH, c.trackH);
    EXPECT_EQ (g.trackX, c.trackX);
    // The slider bounds are always the 60 px wide track column starting at (trackX, top) and
    // trackH tall.
    EXPECT_EQ (g.sliderBounds, juce::Rectangle<int> (c.trackX, c.top, 60, c.trackH));
    EXPECT_EQ (g.textBox, c.textBox);
}

// In the first two rows trackH is height - top - bottom - 60 (298 - 30 - 32 - 60 = 176, 400 - 33 -
// 36 - 60 = 271), and the 80 x 60 text box starts at top + trackH. trackX is (width - 60) / 2
// rounded down, giving 10 and 20, and the text box x is (width - 80) / 2, giving 0 and 10.
INSTANTIATE_TEST_SUITE_P (Fader, FaderGeometry,
                          ::testing::Values (
                              GeometryCase { "editor fader", 80, 298, 16, 14, 30, 32, 176, 10, { 0, 206, 80, 60 } },
                              GeometryCase { "wider and taller", 101, 400, 20, 17, 33, 36, 271, 20, { 10, 304, 80, 60 } },
                              // Too short for a track: everything collapses, nothing negative.
                              GeometryCase { "too short for a track", 80, 60, 16, 14, 0, 0, 0, 10, { 0, -32, 80, 60 } },
                              GeometryCase { "too short, no thumb", 80, 40, 0, 2, 0, 0, 0, 10, { 0, -26, 80, 60 } }),
                          NameOfCase());

TEST (Fader, LookAndFeelGivesTheFrameworkTheFaderGeometryAndLeavesOtherSlidersAlone)
{
    IOVerticalSlider fader ("IN");
    fader.setSize (80, 298);
    IOVerticalSlider::IoInteractionLnf lnf;

    // For the fader, the look and feel returns the geometry's radius of 14 and its column at 10,
    // 30, 60 x 176.
    EXPECT_EQ (lnf.getSliderThumbRadius (fader), 14);
    EXPECT_EQ (lnf.getSliderLayout (fader).sliderBounds, juce::Rectangle<int> (10, 30, 60, 176));
    // An empty text box tells the framework to lay out no text box of its own for the fader.
    EXPECT_TRUE (lnf.getSliderLayout (fader).textBoxBounds.isEmpty());

    // A plain juce::Slider gets values not taken from the fader geometry: its whole bounds and
    // radius 5.
    juce::Slider other (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    other.setSize (200, 10);
    EXPECT_EQ (lnf.getSliderThumbRadius (other), 5);
    EXPECT_EQ (lnf.getSliderLayout (other).sliderBounds, other.getLocalBounds());
}

struct HitCase
{
    const char* name;
    int x, y;
    bool hit;
};

class FaderHitTest : public ::testing::TestWithParam<HitCase>
{
};

TEST_P (FaderHitTest, OnlyTheTrackColumnTakesTheMouse)
{
    // Each case sits one pixel inside or outside an edge: x 9 and 70 miss while 10 and 69 hit; y
    // 15 and 220 miss while 16 and 219 hit.
    IOVerticalSlider fader ("IN");
    fader.setSize (80, 298);
    EXPECT_EQ (fader.hitTest (GetParam().x, GetParam().y), GetParam().hit) << GetParam().x << ", " << GetParam().y;
}

// Column: x 10..69, y from top - r = 16 for trackH + 2r = 204 px.
INSTANTIATE_TEST_SUITE_P (Fader, FaderHitTest,
                          ::testing::Values (HitCase { "top left of the column", 10, 16, true },
                                             HitCase { "bottom right of the column", 69, 219, true },
                                             HitCase { "middle", 40, 120, true },
                                             HitCase { "left of the column", 9, 120, false },
                                             HitCase { "right of the column", 70, 120, false },
                                             HitCase { "above the column", 40, 15, false },
                                             HitCase { "below the column", 40, 220, false },
                                             HitCase { "further below", 40, 240, false },
                                             HitCase { "text box corner", 5, 290, false }),
                          NameOfCase());

//==============================================================================
// A gain fader as the editor has it, on the desktop in front of a backdrop.
struct FaderFixture : public ::testing::Test
{
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        fader.setRange (-24.0, 24.0);
        // Range of ±24 dB with the value at the bottom, printed with one decimal and a dB suffix.
        fader.setValue (-24.0);
        fader.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " dB"; };
        // The window is the fader's 80 x 298.
        window = std::make_unique<DesktopWindow> (backdrop, 80, 298);
    }

    ScopedClockOverride clock { 20000 };
    IOVerticalSlider fader { "IN" };
    Backdrop backdrop { fader };
    std::unique_ptr<DesktopWindow> window;
    // A point inside the track column, which spans x 10 to 69 and y 16 to 219.
    const juce::Point<float> onTrack { 40.0f, 150.0f };
};

struct FaderDragCase
{
    const char* name;
    double start;
    // Vertical mouse travel in pixels; negative means up.
    float dy;
    juce::ModifierKeys keys;
    double expected;
};

class FaderDrag : public FaderFixture, public ::testing::WithParamInterface<FaderDragCase>
{
};

TEST_P (FaderDrag, MovesRelativeToThePress)
{
    const auto& c = GetParam();
    fader.setValue (c.start);
    ScopedModifiers held (c.keys);

    // Pressing and releasing at points that differ only by dy makes the result depend on dy alone,
    // not on where the press landed.
    window->drag (onTrack, onTrack + juce::Point<float> (0.0f, c.dy));

    EXPECT_NEAR (fader.getValue(), c.expected, 1.0e-6);
}

// Without Shift, the 48 dB range spans 500 px, or 0.096 dB per px: 250 px up from -24 reaches 0,
// and 100 px down from 0 gives -9.6. With Shift the rate is 48 / 4000 dB per px, so 250 px moves 3
// dB. 1000 px up from 0 clamps at 24, and a press with no movement keeps 12 instead of jumping to
// the pressed point.
INSTANTIATE_TEST_SUITE_P (Fader, FaderDrag,
                          ::testing::Values (FaderDragCase { "up 250 px", -24.0, -250.0f, noKeys, 0.0 },
                                             FaderDragCase { "up 250 px with Shift", -24.0, -250.0f, shiftKey, -21.0 },
                                             FaderDragCase { "down 100 px", 0.0, 100.0f, noKeys, -9.6 },
                                             FaderDragCase { "far up stops at the top", 0.0, -1000.0f, noKeys, 24.0 },
                                             FaderDragCase { "press without moving", 12.0, 0.0f, noKeys, 12.0 }),
                          NameOfCase());

TEST_F (FaderFixture, ShiftChangesTheRateMidDragWithoutAJump)
{
    ScopedModifiers held (noKeys);
    window->mouseMove (onTrack);
    window->mouseDown (onTrack);
    window->mouseDrag (onTrack + juce::Point<float> (0.0f, -125.0f));
    // 125 px at 0.096 dB per px is 12 dB up from -24.
    ASSERT_NEAR (fader.getValue(), -12.0, 1.0e-6);

    held.set (shiftKey);
    // After Shift, the next pixel counts at 48 / 4000 dB, measured from where the rate changed, so
    // the value does not jump.
    window->mouseDrag (onTrack + juce::Point<float> (0.0f, -126.0f));
    EXPECT_NEAR (fader.getValue(), -12.0 + 48.0 / 4000.0, 1.0e-6);

    // The 1000 px from -125 to -1125 at 0.012 dB per px add 12 dB, giving 0.
    window->mouseDrag (onTrack + juce::Point<float> (0.0f, -1125.0f));
    EXPECT_NEAR (fader.getValue(), 0.0, 1.0e-6);

    held.set (noKeys);
    // With Shift released, the last 125 px go at the normal rate: 0 + 12 = 12.
    window->mouseDrag (onTrack + juce::Point<float> (0.0f, -1250.0f));
    window->mouseUp (onTrack + juce::Point<float> (0.0f, -1250.0f));
    EXPECT_NEAR (fader.getValue(), 12.0, 1.0e-6);
}

TEST_F (FaderFixture, PressesOnTheCaptionBoxOrMarginsGoToTheBackdrop)
{
    fader.setValue (6.0);

    // One press in the text box, one in the left margin and one above the column, each dragged 100
    // px up.
    for (auto p : { juce::Point<float> (40.0f, 240.0f), juce::Point<float> (4.0f, 100.0f), juce::Point<float> (40.0f, 5.0f) })
        window->drag (p, p + juce::Point<float> (0.0f, -100.0f));

    EXPECT_EQ (backdrop.presses, 3);
    EXPECT_DOUBLE_EQ (fader.getValue(), 6.0);
    // The fader never saw these presses, so its text stays on the caption.
    EXPECT_FALSE (fader.isShowingValue());
}

TEST_F (FaderFixture, TextShowsTheValueWhileInUseThenFadesBackToTheCaption)
{
    fader.setValue (0.0);
    EXPECT_EQ (fader.getShownText(), juce::String ("IN"));

    // The value text comes from this function; the test expects its negative zero shown without
    // the minus.
    fader.textFromValueFunction = [] (double) { return juce::String ("-0.0 dB"); };
    window->mouseMove (onTrack);
    window->mouseDown (onTrack);
    EXPECT_EQ (fader.getTextState(), IOVerticalSlider::inUse);
    EXPECT_EQ (fader.getShownText(), juce::String ("0.0 dB")) << "a negative zero loses its minus";

    window->mouseUp (onTrack);
    // The step times below are offsets from this release.
    const auto released = clock.get();

    struct Step
    {
        juce::uint32 ms;
        int state;
        bool showingValue;
        float alpha;
    };

    // The value is held for 1500 ms and fades out over 250 ms (alpha 0.5 at 125 ms); the caption
    // then fades in over 250 ms. An alpha of 0.2 at 50 ms into that fade shows it is linear, since
    // smoothstep (0.2) would be 0.104. From 2000 ms on the text rests.
    const Step steps[] = {
        { 1499, IOVerticalSlider::holding, true, 1.0f },
        { 1500, IOVerticalSlider::valueFadingOut, true, 1.0f },
        { 1625, IOVerticalSlider::valueFadingOut, true, 0.5f },
        { 1750, IOVerticalSlider::captionFadingIn, false, 0.0f },
        { 1800, IOVerticalSlider::captionFadingIn, false, 0.2f },
        { 2000, IOVerticalSlider::atRest, false, 1.0f },
        { 9000, IOVerticalSlider::atRest, false, 1.0f },
    };

    for (const auto& step : steps)
    {
        // tick takes an absolute time, so each step is read at released + ms.
        fader.tick (released + step.ms);
        EXPECT_EQ (fader.getTextState(), step.state) << step.ms << " ms";
        EXPECT_EQ (fader.isShowingValue(), step.showingValue) << step.ms << " ms";
        EXPECT_NEAR (fader.getTextAlpha(), step.alpha, 1.0e-5f) << step.ms << " ms";
    }

    EXPECT_EQ (fader.getShownText(), juce::String ("IN"));
}

TEST_F (FaderFixture, APressDuringTheFadeShowsTheValueAtOnce)
{
    // A click releases at once, so 1600 ms after it the value is already fading out.
    window->click (onTrack);
    fader.tick (clock.get() + 1500);
    fader.tick (clock.get() + 1600);
    ASSERT_EQ (fader.getTextState(), IOVerticalSlider::valueFadingOut);

    // A new press cancels the fade and returns the text to inUse at full alpha.
    window->mouseDown (onTrack);
    EXPECT_EQ (fader.getTextState(), IOVerticalSlider::inUse);
    EXPECT_EQ (fader.getTextAlpha(), 1.0f);
    EXPECT_TRUE (fader.isShowingValue());
    window->mouseUp (onTrack);
}

TEST_F (FaderFixture, HoverGrowsOnEnterAndShrinksWhenDisabled)
{
    window->mouseMove (onTrack);
    const auto entered = clock.get();

    // Hover eases in with smoothstep over 250 ms: 0 on entry, smoothstep (0.2) = 0.104 at 50 ms,
    // 0.5 at 125 ms and full at 250 ms.
    const std::pair<juce::uint32, float> growing[] = { { 0, 0.0f }, { 50, smoothstep (0.2f) }, { 125, 0.5f }, { 250, 1.0f } };
    for (auto [ms, amount] : growing)
    {
        fader.tick (entered + ms);
        EXPECT_NEAR (fader.getHoverAmount(), amount, 1.0e-5f) << ms << " ms";
    }

    // Moves well past the growth so the shrink starts from full hover.
    clock.advance (1000);
    fader.setEnabled (false);
    const auto disabled = clock.get();

    // Disabling eases hover out over 250 ms along the mirrored curve.
    const std::pair<juce::uint32, float> shrinking[] = { { 125, 0.5f }, { 200, 1.0f - smoothstep (0.8f) }, { 250, 0.0f } };
    for (auto [ms, amount] : shrinking)
    {
        fader.tick (disabled + ms);
        EXPECT_NEAR (fader.getHoverAmount(), amount, 1.0e-5f) << ms << " ms";
    }
}

TEST_F (FaderFixture, HoverStaysWhileDraggingOutAndDropsAfterReleaseOutside)
{
    window->mouseMove (onTrack);
    window->mouseDown (onTrack);
    // x 200 is outside the 80 px fader, yet hover stays full for as long as the drag lasts.
    window->mouseDrag ({ 200.0f, 150.0f });
    fader.tick (clock.get() + 250);
    EXPECT_EQ (fader.getHoverAmount(), 1.0f);

    // Releasing outside drops hover to zero 250 ms later.
    window->mouseUp ({ 200.0f, 150.0f });
    fader.tick (clock.get() + 250);
    EXPECT_EQ (fader.getHoverAmount(), 0.0f);
}

//==============================================================================
struct ThumbCase
{
    const char* name;
    double value;
    double skew;
    int whiteFrom, whiteTo;  // rows of the thumb's centre column that are pure white
};

class FaderThumb : public ::testing::TestWithParam<ThumbCase>
{
};

TEST_P (FaderThumb, SitsLinearlyInTheValueWith24PxAtRest)
{
    const auto& c = GetParam();
    IOVerticalSlider fader ("OUT");
    fader.setSize (80, 298);
    fader.setRange (-24.0, 24.0);
    // The skew does not move the thumb: 0 dB still draws halfway between rows 206 and 30, at row
    // 118.
    fader.setSkewFactor (c.skew);
    fader.setValue (c.value);

    const auto image = snapshot (fader);
    saveIfRequested (image, juce::String ("fader-") + c.name);

    // Rows two beyond each end of the white run are not pure white, which bounds the run.
    EXPECT_NE (argbAt (image, 40, c.whiteFrom - 2), 0xffffffffu) << c.name;
    for (int y = c.whiteFrom; y <= c.whiteTo; ++y)
        EXPECT_EQ (argbAt (image, 40, y), 0xffffffffu) << c.name << " row " << y;
    EXPECT_NE (argbAt (image, 40, c.whiteTo + 2), 0xffffffffu) << c.name;
}

// Diameter 24 about the track position (206 at the bottom, 30 at the top): rows centre - 11 .. centre + 10
// are fully covered.
INSTANTIATE_TEST_SUITE_P (Fader, FaderThumb,
                          ::testing::Values (ThumbCase { "bottom", -24.0, 1.0, 195, 216 },
                                             ThumbCase { "top", 24.0, 1.0, 19, 40 },
                                             ThumbCase { "middle-despite-skew", 0.0, 0.3, 107, 128 }),
                          NameOfCase());

//==============================================================================
struct MeterFixture : public ::testing::Test
{
    MeterFixture()
    {
        meter.setSize (8, 176);
        meter.setVisible (true);
        // The sources read the fixture's fields on each tick, so a test can change input or
        // playing between ticks.
        meter.setSources ([this] { return input; }, [this] { return playing; });
    }

    // Advances the clock before ticking so the meter sees exactly ms since its last tick.
    void tickAfter (juce::uint32 ms)
    {
        clock.advance (ms);
        meter.tick();
    }

    ScopedClockOverride clock { 1000 };
    SimpleVUMeter meter;
    float input = 0.0f;
    bool playing = true;
};

// Expected level after one tick from silence at full-scale input: a one-pole rise with a 40 ms
// time constant, capped at 24 full scales per second. For 16 ms, 1 - exp (-0.4) = 0.330 is below
// 24 * 0.016 = 0.384, so the result is 0.330.
float riseAfter (float dtSeconds)
{
    return juce::jmin (1.0f - std::exp (-dtSeconds / 0.04f), 24.0f * dtSeconds);
}

struct RiseCase
{
    const char* name;
    juce::uint32 ms;
};

class MeterRise : public MeterFixture, public ::testing::WithParamInterface<RiseCase>
{
};

TEST_P (MeterRise, OneLoudTickIsSmoothedAndRateLimited)
{
    input = 1.0f;
    tickAfter (GetParam().ms);
    EXPECT_NEAR (meter.getLevel(), riseAfter ((float) GetParam().ms * 0.001f), 1.0e-6f);
}

// 1 ms: the 24 full-scales-per-second limit binds; from 4 ms on the 40 ms attack is the slower.
INSTANTIATE_TEST_SUITE_P (Meter, MeterRise,
                          ::testing::Values (RiseCase { "after 1 ms", 1 }, RiseCase { "after 4 ms", 4 },
                                             RiseCase { "after 16 ms", 16 }, RiseCase { "after 250 ms", 250 }),
                          NameOfCase());

TEST_F (MeterFixture, ThousandMsGapCountsAsAQuarterSecond)
{
    input = 1.0f;
    // A 1000 ms gap counts as 250 ms: 1 - exp (-6.25) ≈ 0.998, far below the rate cap of 6.
    tickAfter (1000);
    EXPECT_NEAR (meter.getLevel(), riseAfter (0.25f), 1.0e-6f);
}

TEST_F (MeterFixture, HoldsThePeakForAtLeastATenthThenReleasesSlowly)
{
    input = 1.0f;
    // Twelve 250 ms ticks bring the level within 0.01 of full scale.
    for (int i = 0; i < 12; ++i)
        tickAfter (250);
    const auto peak = meter.getLevel();
    ASSERT_GT (peak, 0.99f);

    input = 0.0f;
    // Seven 16 ms ticks, 112 ms in all, keep the held peak exactly.
    for (int i = 1; i <= 7; ++i)
    {
        tickAfter (16);
        EXPECT_EQ (meter.getLevel(), peak) << "tick " << i << " (" << i * 16 << " ms)";
    }

    // The eighth tick, at 128 ms, releases by one 16 ms step with a 420 ms time constant.
    tickAfter (16);
    EXPECT_NEAR (meter.getLevel(), peak * std::exp (-0.016f / 0.42f), 1.0e-5f);
}

struct GateCase
{
    const char* name;
    bool withActivity;
    bool playing;
    std::vector<float> inputs;
    // Expected quiet-tick count after each tick, one entry per input.
    std::vector<int> quietTicks;
    std::optional<float> lastTarget;  // unset where the peak hold decides it
};

class MeterGate : public ::testing::TestWithParam<GateCase>
{
};

TEST_P (MeterGate, SilencesQuietInputOnlyWhenTheHostIsKnownIdle)
{
    const auto& c = GetParam();
    ScopedClockOverride clock { 1000 };
    SimpleVUMeter meter;
    meter.setVisible (true);
    float input = 0.0f;
    // Left empty unless the case has an activity function, in which case the meter has no way to
    // tell whether the host plays.
    std::function<bool()> activity;
    // The lambda captures the case by reference; the parameter object outlives the test body.
    if (c.withActivity)
        activity = [&c] { return c.playing; };
    meter.setSources ([&input] { return input; }, activity);

    for (size_t i = 0; i < c.inputs.size(); ++i)
    {
        input = c.inputs[i];
        // Each tick is 16 ms.
        clock.advance (16);
        meter.tick();
        EXPECT_EQ (meter.getQuietTicks(), c.quietTicks[i]) << c.name << " tick " << i;
    }

    if (c.lastTarget)
    {
        EXPECT_FLOAT_EQ (meter.getTarget(), *c.lastTarget) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Meter, MeterGate,
    ::testing::Values (GateCase { "starts gated while idle", true, false, { 0.0004f }, { 3 }, 0.0f },
                       GateCase { "playing never gates", true, true, { 0.0004f }, { 0 }, 0.0004f },
                       GateCase { "no activity function never gates", false, false, { 0.0004f }, { 0 }, 0.0004f },
                       GateCase { "loud input opens the gate", true, false, { 0.0006f }, { 0 }, 0.0006f },
                       GateCase { "third quiet tick gates", true, false, { 0.0f, 0.0006f, 0.0f, 0.0f, 0.0f }, { 3, 0, 1, 2, 3 }, std::nullopt }),
    NameOfCase());

struct SanitiseCase
{
    const char* name;
    float input;
    float target;
};

class MeterInput : public MeterFixture, public ::testing::WithParamInterface<SanitiseCase>
{
};

TEST_P (MeterInput, CountsNonFiniteAndNegativeAsSilenceAndCapsAtFullScale)
{
    input = GetParam().input;
    tickAfter (16);
    // Non-finite and negative inputs give a target of 0 and anything above 1 gives 1, and the
    // smoothed level stays finite.
    EXPECT_EQ (meter.getTarget(), GetParam().target);
    EXPECT_TRUE (std::isfinite (meter.getLevel()));
}

INSTANTIATE_TEST_SUITE_P (Meter, MeterInput,
                          ::testing::Values (SanitiseCase { "not a number", std::nanf (""), 0.0f },
                                             SanitiseCase { "infinity", INFINITY, 0.0f },
                                             SanitiseCase { "negative", -0.5f, 0.0f },
                                             SanitiseCase { "above full scale", 7.0f, 1.0f },
                                             SanitiseCase { "in range", 0.25f, 0.25f }),
                          NameOfCase());

TEST_F (MeterFixture, HiddenMeterDoesNotAdvanceAndResumesWithAtMostAQuarterSecond)
{
    input = 1.0f;
    // While hidden, ticks do nothing: after 500 ms of full-scale input the level is still 0.
    meter.setVisible (false);
    for (int i = 0; i < 5; ++i)
        tickAfter (100);
    EXPECT_EQ (meter.getLevel(), 0.0f);

    meter.setVisible (true);
    // The 5000 ms since the last tick are capped at 250 ms, so a single step gives riseAfter
    // (0.25).
    tickAfter (5000);
    EXPECT_NEAR (meter.getLevel(), riseAfter (0.25f), 1.0e-6f);
}

TEST_F (MeterFixture, ResetDisconnectsAndSetSourcesStartsAgain)
{
    input = 1.0f;
    tickAfter (16);
    const auto level = meter.getLevel();
    ASSERT_GT (level, 0.0f);

    // reset drops the sources, so the next tick leaves the level where it was.
    meter.reset();
    tickAfter (16);
    EXPECT_EQ (meter.getLevel(), level) << "no source, no step";

    // setSources restarts from zero level, with the quiet count at quietTicksToGate.
    meter.setSources ([] { return 0.0f; }, nullptr);
    EXPECT_EQ (meter.getLevel(), 0.0f);
    EXPECT_EQ (meter.getQuietTicks(), SimpleVUMeter::quietTicksToGate);
}

TEST (Meter, IgnoresTheMouse)
{
    SimpleVUMeter meter;
    meter.setSize (8, 176);
    // The meter takes no clicks and no keyboard focus.
    EXPECT_FALSE (meter.hitTest (4, 80));
    EXPECT_FALSE (interceptsAnyClicks (meter));
    EXPECT_FALSE (meter.getWantsKeyboardFocus());
}

//==============================================================================
enum class Shade { track, red, white, barOther };

struct MeterPaintCase
{
    const char* name;
    float level;
    int y;
    Shade shade;
};

class MeterPaint : public ::testing::TestWithParam<MeterPaintCase>
{
};

TEST_P (MeterPaint, DrawsTheBarFromTheBottomTurningRedOnlyNearFullScale)
{
    const auto& c = GetParam();
    // paintLevel is static and draws straight into an 8 x 176 image, so no meter or sources are
    // needed.
    const auto image = render (8, 176, [&] (juce::Graphics& g) { SimpleVUMeter::paintLevel (g, 8, 176, c.level); });
    const auto pixel = image.getPixelAt (4, c.y);
    const auto trace = juce::String (c.level) + " at row " + juce::String (c.y) + ": " + pixel.toString();

    switch (c.shade)
    {
        case Shade::track:    EXPECT_TRUE (coloursMatch (pixel, juce::Colour (0xff2d2d2d))) << trace; break;
        case Shade::red:      EXPECT_TRUE (coloursMatch (pixel, juce::Colour (0xffc01c2c))) << trace; break;
        case Shade::white:    EXPECT_TRUE (coloursMatch (pixel, juce::Colours::white)) << trace; break;
        // Bar pixels outside the red and white checks only need to differ from the track colour by
        // more than the tolerance of 8.
        case Shade::barOther: EXPECT_FALSE (coloursMatch (pixel, juce::Colour (0xff2d2d2d), 8)) << trace; break;
    }
}

// On 176 rows: 0.0005 is below the gate and 0.002 is 0.35 px, so both leave the bottom row as
// track, while 0.01 is 1.76 px and fills it. 0.5 is 88 px, putting the bar top at row 88, with row
// 86 above it and row 90 inside. At full scale rows 4 and 7 are red, row 16 is bar below the red,
// and rows 30 and 170 are white.
INSTANTIATE_TEST_SUITE_P (Meter, MeterPaint,
                          ::testing::Values (MeterPaintCase { "below the gate", 0.0005f, 175, Shade::track },
                                             MeterPaintCase { "bar under half a pixel", 0.002f, 175, Shade::track },
                                             MeterPaintCase { "negative", -1.0f, 175, Shade::track },
                                             MeterPaintCase { "low level, bottom row", 0.01f, 175, Shade::barOther },
                                             MeterPaintCase { "half, above the bar", 0.5f, 86, Shade::track },
                                             MeterPaintCase { "half, inside the bar", 0.5f, 90, Shade::barOther },
                                             MeterPaintCase { "full, top row red", 1.0f, 4, Shade::red },
                                             MeterPaintCase { "full, row 7 red", 1.0f, 7, Shade::red },
                                             MeterPaintCase { "full, row 16 below the red", 1.0f, 16, Shade::barOther },
                                             MeterPaintCase { "full, row 30 white", 1.0f, 30, Shade::white },
                                             MeterPaintCase { "full, bottom white", 1.0f, 170, Shade::white }),
                          NameOfCase());
} // namespace
