/*
 * Tests the MsDelayForPhaseControl box: how it clamps and rounds values, how drags, wheel steps,
 * Alt-clicks and double-clicks write a bound parameter, and how it paints. Wheel gestures and
 * parameter polling are timed by an overridden UI clock. A FakeParameter binds the box to plain
 * lambdas and counts writes, gesture begins and gesture ends, so each test can check that every
 * write falls inside a gesture. Window tests use a Backdrop that places the box so its centre sits
 * on the window point the tests press. Direct tests call the handlers with hand-made mouse events.
 */
#include "ControlTestSupport.h"
#include "support/CaseNames.h"
#include "ui/DelayBox.h"
#include "ui/UiClock.h"

#include <cmath>

namespace
{
using namespace velk::test;
using zarnok::ui::ScopedClockOverride;

//==============================================================================
struct QuantiseCase
{
    // Case label handed to NameOfCase for the test name; ms is the input and expected the
    // quantised result.
    const char* name;
    float ms;
    float expected;
};

class DelayQuantise : public ::testing::TestWithParam<QuantiseCase>
{
};

// Checks the static quantiser on its own: input is clamped to 0..6 ms and rounded to the nearest
// hundredth, so 1.234 gives 1.23, 0.006 gives 0.01 and 5.996 rounds up to 6.00.
TEST_P (DelayQuantise, ClampsToSixAndRoundsToHundredths)
{
    EXPECT_FLOAT_EQ (MsDelayForPhaseControl::quantiseDelayMs (GetParam().ms), GetParam().expected) << GetParam().ms;
}

// The last two cases cover non-finite input: NaN and minus infinity both must come out as 0.
INSTANTIATE_TEST_SUITE_P (DelayBox, DelayQuantise,
                          ::testing::Values (QuantiseCase { "zero", 0.0f, 0.0f },
                                             QuantiseCase { "negative to zero", -1.0f, 0.0f },
                                             QuantiseCase { "under half a hundredth down", 0.004f, 0.0f },
                                             QuantiseCase { "over half a hundredth up", 0.006f, 0.01f },
                                             QuantiseCase { "rounds to hundredths", 1.234f, 1.23f },
                                             QuantiseCase { "rounds up to six", 5.996f, 6.0f },
                                             QuantiseCase { "above six to six", 9.0f, 6.0f },
                                             QuantiseCase { "not a number to zero", std::nanf (""), 0.0f },
                                             QuantiseCase { "minus infinity to zero", -INFINITY, 0.0f }),
                          NameOfCase());

//==============================================================================
// Stands in for the parameter and the host: records every write and gesture, and notes any write
// made outside a gesture.
struct FakeParameter
{
    // What the getter returns; the box reads it when bound and on each poll, and every write
    // through the setter replaces it.
    float value = 0.0f;
    // depth rises on begin and falls on end, so a write seen at depth 0 was made outside any
    // gesture; after a balanced run begins equals ends and depth is back at 0.
    int begins = 0, ends = 0, depth = 0, writesOutsideGesture = 0;
    // Every written value in order, so tests can assert both the count and the exact sequence.
    std::vector<float> writes;

    // Hands the box four lambdas in the order getter, setter, begin, end; they capture this, and
    // each test declares the parameter before the box so the parameter outlives any end call the
    // box makes when it goes.
    void bindTo (MsDelayForPhaseControl& box)
    {
        box.bind ([this] { return value; },
                  [this] (float v)
                  {
                      writes.push_back (v);
                      value = v;
                      if (depth == 0)
                          ++writesOutsideGesture;
                  },
                  [this] { ++begins; ++depth; },
                  [this] { ++ends; --depth; });
    }
};

struct DelayBoxFixture : public ::testing::Test
{
    // The display check comes first so no window is made without one; binding before the window
    // exists gives the box its starting value of 0.
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        parameter.bindTo (box);
        window = std::make_unique<DesktopWindow> (backdrop, 200, 100);
    }

    // Rebinding after the value changes is what makes the box show the new start value, since bind
    // reads the getter; the gesture counters are not reset.
    void startAt (float ms)
    {
        parameter.value = ms;
        parameter.bindTo (box);
    }

    // The box's timing in these tests runs off this override: wheel timeouts and polls move only
    // through advance and explicit tick times.
    ScopedClockOverride clock { 3000 };
    FakeParameter parameter;
    MsDelayForPhaseControl box;
    // The box sits at 70,34 with size 60×32 inside the 200×100 window, so its local centre 30,16
    // lands on window point 100,50, the centre used for every window press.
    Backdrop backdrop { box, { 70, 34, 60, 32 } };
    std::unique_ptr<DesktopWindow> window;
    const juce::Point<float> centre { 100.0f, 50.0f };
};

struct DragCase
{
    const char* name;
    float start;
    float dy;
    juce::ModifierKeys keys;
    const char* shown;
};

class DelayBoxDrag : public DelayBoxFixture, public ::testing::WithParamInterface<DragCase>
{
};

// Each drag is one press, move and release through the window, so exactly one begin and one end
// are expected, with no write outside them and the parameter equal to the quantised displayed
// value.
TEST_P (DelayBoxDrag, MovingUpRaisesTheValueInOneGesture)
{
    const auto& c = GetParam();
    startAt (c.start);
    ScopedModifiers held (c.keys);

    window->drag (centre, centre + juce::Point<float> (0.0f, c.dy));

    EXPECT_EQ (box.getDisplayText(), juce::String (c.shown));
    EXPECT_FLOAT_EQ (parameter.value, MsDelayForPhaseControl::quantiseDelayMs (box.getDisplayValue()));
    EXPECT_EQ (parameter.begins, 1);
    EXPECT_EQ (parameter.ends, 1);
    EXPECT_EQ (parameter.writesOutsideGesture, 0);
    EXPECT_FALSE (box.isDragging());
}

// The cases imply 0.008 ms per pixel unmodified (75 px up from 0 gives 0.60, 250 px down from 3
// gives 1.00) and 0.001 ms per pixel with Shift (100 px gives 0.10, 1000 px from 2 gives 3.00).
// With Ctrl, 3 px up from 2.5 gives 2.524, shown as 2.52. Far drags stop at 0 and 6.
INSTANTIATE_TEST_SUITE_P (DelayBox, DelayBoxDrag,
                          ::testing::Values (DragCase { "up 75 px", 0.0f, -75.0f, noKeys, "0.60ms" },
                                             DragCase { "far up stops at six", 0.0f, -7500.0f, noKeys, "6.00ms" },
                                             DragCase { "down 250 px", 3.0f, 250.0f, noKeys, "1.00ms" },
                                             DragCase { "far down stops at zero", 1.0f, 1000.0f, noKeys, "0.00ms" },
                                             DragCase { "up 100 px with Shift", 0.0f, -100.0f, shiftKey, "0.10ms" },
                                             DragCase { "far up with Shift", 2.0f, -1000.0f, shiftKey, "3.00ms" },
                                             DragCase { "up 3 px with Ctrl", 2.5f, -3.0f, ctrlKey, "2.52ms" }),
                          NameOfCase());

// From 2.5 an Alt-click writes 0 exactly once, between a single begin and end.
TEST_F (DelayBoxFixture, AltClickResetsToZeroInsideOneGesture)
{
    startAt (2.5f);
    {
        ScopedModifiers held (altKey);
        window->click (centre);
    }

    EXPECT_EQ (box.getDisplayText(), juce::String ("0.00ms"));
    EXPECT_EQ (parameter.writes, std::vector<float> { 0.0f });
    EXPECT_EQ (parameter.begins, 1);
    EXPECT_EQ (parameter.ends, 1);
    EXPECT_EQ (parameter.writesOutsideGesture, 0);
}

// When the value is already 0, an Alt-click writes nothing and opens no gesture.
TEST_F (DelayBoxFixture, AltClickAtZeroOpensNoGesture)
{
    ScopedModifiers held (altKey);
    window->click (centre);

    EXPECT_EQ (parameter.begins, 0);
    EXPECT_TRUE (parameter.writes.empty());
}

// Two quick clicks through the window make a double-click inside press gestures; only the balance
// of begins and ends is checked, not their count.
TEST_F (DelayBoxFixture, DoubleClickResetsToZeroInsideAGesture)
{
    startAt (4.2f);
    window->click (centre);
    window->click (centre);

    EXPECT_EQ (box.getDisplayText(), juce::String ("0.00ms"));
    EXPECT_FLOAT_EQ (parameter.value, 0.0f);
    EXPECT_EQ (parameter.begins, parameter.ends);
    EXPECT_EQ (parameter.depth, 0);
    EXPECT_EQ (parameter.writesOutsideGesture, 0);
}

// Called directly with no press before it, the double-click has no drag gesture to write inside,
// so it must open and close one of its own around the single write of 0.
TEST_F (DelayBoxFixture, DoubleClickOutsideADragOpensItsOwnGesture)
{
    startAt (4.2f);
    box.mouseDoubleClick (mouseEventAt (box, { 30.0f, 16.0f }, juce::ModifierKeys::leftButtonModifier, 2));

    EXPECT_EQ (parameter.writes, std::vector<float> { 0.0f });
    EXPECT_EQ (parameter.begins, 1);
    EXPECT_EQ (parameter.ends, 1);
}

// A right-button press and a 100 px drag up leave the value at 1.00 and open no gesture.
TEST_F (DelayBoxFixture, RightClickIsIgnored)
{
    startAt (1.0f);
    window->mouseMove (centre);
    window->mouseDown (centre, juce::ModifierKeys::rightButtonModifier);
    window->mouseDrag (centre + juce::Point<float> (0.0f, -100.0f), juce::ModifierKeys::rightButtonModifier);
    window->mouseUp (centre);

    EXPECT_EQ (box.getDisplayText(), juce::String ("1.00ms"));
    EXPECT_EQ (parameter.begins, 0);
}

//==============================================================================
struct WheelCase
{
    const char* name;
    float start;
    // One wheel event per entry, sent in order.
    std::vector<float> deltas;
    // shift selects fine steps; reversed flips the direction the deltas move the value.
    bool shift, reversed;
    const char* shown;
};

class DelayBoxWheel : public DelayBoxFixture, public ::testing::WithParamInterface<WheelCase>
{
};

// Events are 20 ms apart on the overridden clock, well inside the 250 ms window tested below, so
// the whole run shares one gesture that is still open at the end.
TEST_P (DelayBoxWheel, StepsByAHundredthOrAccumulatesFineSteps)
{
    const auto& c = GetParam();
    startAt (c.start);
    const auto mods = c.shift ? shiftKey : noKeys;

    for (auto delta : c.deltas)
    {
        clock.advance (20);
        box.mouseWheelMove (mouseEventAt (box, { 30.0f, 16.0f }, mods), wheelStep (delta, c.reversed));
    }

    EXPECT_EQ (box.getDisplayText(), juce::String (c.shown)) << c.name;
    EXPECT_TRUE (box.isWheelGestureOpen());
    EXPECT_EQ (parameter.begins, 1) << "one gesture for the run of steps";
}

// Each unmodified event moves exactly one hundredth whatever its size: 0.01, 5 and 0.5 give three
// steps. A reversed wheel with positive deltas moves down. Shift steps are finer and build up
// below the display: one step stays at 1.00, six already show 1.01, and ten still show 1.01.
INSTANTIATE_TEST_SUITE_P (
    DelayBox, DelayBoxWheel,
    ::testing::Values (WheelCase { "ten steps up", 1.0f, std::vector<float> (10, 0.1f), false, false, "1.10ms" },
                       WheelCase { "size of the delta does not matter", 1.0f, { 0.01f, 5.0f, 0.5f }, false, false, "1.03ms" },
                       WheelCase { "down", 1.0f, { -1.0f, -1.0f }, false, false, "0.98ms" },
                       WheelCase { "reversed wheel", 1.0f, { 1.0f, 1.0f }, false, true, "0.98ms" },
                       WheelCase { "stops at zero", 0.01f, { -1.0f, -1.0f, -1.0f }, false, false, "0.00ms" },
                       WheelCase { "stops at six", 5.99f, { 1.0f, 1.0f, 1.0f }, false, false, "6.00ms" },
                       WheelCase { "one fine step stays on display", 1.0f, { 1.0f }, true, false, "1.00ms" },
                       WheelCase { "six fine steps reach the next hundredth", 1.0f, std::vector<float> (6, 1.0f), true, false, "1.01ms" },
                       WheelCase { "ten fine steps", 1.0f, std::vector<float> (10, 1.0f), true, false, "1.01ms" }),
    NameOfCase());

TEST_F (DelayBoxFixture, WheelThroughTheWindowMovesTheValue)
{
    startAt (1.0f);
    window->mouseMove (centre);
    window->wheel (centre, 0.2f);
    window->wheel (centre, 0.2f);

    EXPECT_EQ (box.getDisplayText(), juce::String ("1.02ms"));
}

// A tick exactly 250 ms after the last step leaves the gesture open; at 251 ms it closes with one
// end and no stray write.
TEST_F (DelayBoxFixture, WheelGestureClosesOnlyAfterMoreThan250Ms)
{
    startAt (1.0f);
    box.mouseWheelMove (mouseEventAt (box, { 30.0f, 16.0f }, noKeys), wheelStep (1.0f));
    const auto lastStep = clock.get();

    box.tick (lastStep + 250);
    EXPECT_TRUE (box.isWheelGestureOpen());
    EXPECT_EQ (parameter.ends, 0);

    box.tick (lastStep + 251);
    EXPECT_FALSE (box.isWheelGestureOpen());
    EXPECT_EQ (parameter.ends, 1);
    EXPECT_EQ (parameter.writesOutsideGesture, 0);
}

// The wheel step takes 1.00 to 1.01 in its own gesture. The press closes that gesture before
// opening the drag's gesture, and 75 px up adds 0.60, giving 1.61 with two begins and two ends.
TEST_F (DelayBoxFixture, APressClosesAnOpenWheelGestureFirst)
{
    startAt (1.0f);
    box.mouseWheelMove (mouseEventAt (box, { 30.0f, 16.0f }, noKeys), wheelStep (1.0f));
    window->drag (centre, centre + juce::Point<float> (0.0f, -75.0f));

    EXPECT_EQ (parameter.begins, 2);
    EXPECT_EQ (parameter.ends, 2);
    EXPECT_EQ (box.getDisplayText(), juce::String ("1.61ms"));
}

//==============================================================================
struct PollCase
{
    const char* name;
    bool dragging, wheeling;
    // How far the clock moves between the first poll and the checked one.
    juce::uint32 sinceLastPoll;
    const char* shown;
};

class DelayBoxPoll : public DelayBoxFixture, public ::testing::WithParamInterface<PollCase>
{
};

TEST_P (DelayBoxPoll, FollowsTheParameterUnlessTheUserIsMovingIt)
{
    const auto& c = GetParam();
    startAt (1.0f);
    box.tick (clock.get());  // first poll

    if (c.dragging)
        box.mouseDown (mouseEventAt (box, { 30.0f, 16.0f }));
    if (c.wheeling)
        box.mouseWheelMove (mouseEventAt (box, { 30.0f, 16.0f }, noKeys), wheelStep (1.0f));

    const auto writesBefore = parameter.writes.size();
    parameter.value = 4.567f;  // automation moves the parameter
    clock.advance (c.sinceLastPoll);
    box.tick (clock.get());

    EXPECT_EQ (box.getDisplayText(), juce::String (c.shown)) << c.name;
    EXPECT_EQ (parameter.writes.size(), writesBefore) << "the poll never writes";
}

// A tick 32 ms after the last poll still shows 1.00 while 33 ms picks up the new value. A held
// press keeps 1.00, and an open wheel gesture keeps its own 1.01 even after 100 ms.
INSTANTIATE_TEST_SUITE_P (DelayBox, DelayBoxPoll,
                          ::testing::Values (PollCase { "idle, after 33 ms", false, false, 33, "4.57ms" },
                                             PollCase { "idle, only 32 ms", false, false, 32, "1.00ms" },
                                             PollCase { "while dragging", true, false, 100, "1.00ms" },
                                             PollCase { "while a wheel gesture is open", false, true, 100, "1.01ms" }),
                          NameOfCase());

//==============================================================================
TEST (DelayBox, BindShowsTheQuantisedParameterAndUnbindClosesAnOpenGesture)
{
    // Binding shows 2.345 as 2.35. Unbinding while a press is open must end that gesture and leave
    // the box not dragging.
    FakeParameter parameter;
    parameter.value = 2.345f;
    MsDelayForPhaseControl box;
    box.setSize (60, 32);
    parameter.bindTo (box);
    EXPECT_EQ (box.getDisplayText(), juce::String ("2.35ms"));

    box.mouseDown (mouseEventAt (box, { 30.0f, 16.0f }));
    ASSERT_EQ (parameter.depth, 1);

    box.unbind();
    EXPECT_EQ (parameter.depth, 0);
    EXPECT_FALSE (box.isDragging());
}

// The box lives in an inner scope so its destructor runs while the wheel gesture is open; depth
// back at 0 shows that it sent the end.
TEST (DelayBox, DestroyingTheBoxClosesAnOpenWheelGesture)
{
    FakeParameter parameter;
    {
        MsDelayForPhaseControl box;
        parameter.bindTo (box);
        box.mouseWheelMove (mouseEventAt (box, { 1.0f, 1.0f }, {}), wheelStep (1.0f));
        ASSERT_EQ (parameter.depth, 1);
    }
    EXPECT_EQ (parameter.depth, 0);
}

// With nothing bound a drag still moves the display: the press at y 16 and release at y −59 are 75
// px up, giving 0.60 as in the window drag. The wheel and double-click change nothing and leave no
// wheel gesture open.
TEST (DelayBox, WithoutFunctionsADragMovesOnlyTheDisplayAndWheelAndDoubleClickDoNothing)
{
    MsDelayForPhaseControl box;
    box.setSize (60, 32);

    box.mouseDown (mouseEventAt (box, { 30.0f, 16.0f }));
    box.mouseDrag (mouseEventAt (box, { 30.0f, -59.0f }));
    box.mouseUp (mouseEventAt (box, { 30.0f, -59.0f }));
    EXPECT_EQ (box.getDisplayText(), juce::String ("0.60ms"));

    box.mouseWheelMove (mouseEventAt (box, { 30.0f, 16.0f }, {}), wheelStep (1.0f));
    box.mouseDoubleClick (mouseEventAt (box, { 30.0f, 16.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (box.getDisplayText(), juce::String ("0.60ms"));
    EXPECT_FALSE (box.isWheelGestureOpen());
}

// Also checks the box is not opaque, which matches the transparent corner pixel the paint tests
// expect.
TEST (DelayBox, TakesNoKeyboardFocus)
{
    MsDelayForPhaseControl box;
    EXPECT_FALSE (box.getWantsKeyboardFocus());
    EXPECT_FALSE (box.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (box.isOpaque());
}

//==============================================================================
struct BoxPaintCase
{
    const char* name;
    float value;
    bool dragging;
    juce::uint32 fill;
};

class DelayBoxPaint : public ::testing::TestWithParam<BoxPaintCase>
{
};

// Pixel 30,2 is just inside the top edge at mid-width and is compared with zero tolerance; pixel
// 0,0 lies outside the rounded corner and must stay fully transparent. The dragging case sets the
// value directly, then presses to get the grey shade.
TEST_P (DelayBoxPaint, DarkAtZeroLightOtherwiseAndGreyWhileDragging)
{
    const auto& c = GetParam();
    MsDelayForPhaseControl box;
    box.setSize (60, 32);
    box.setDisplayValue (c.value);
    if (c.dragging)
        box.mouseDown (mouseEventAt (box, { 30.0f, 16.0f }));

    const auto image = snapshot (box);
    saveIfRequested (image, juce::String ("delay-box-") + c.name);

    EXPECT_TRUE (coloursMatch (image.getPixelAt (30, 2), juce::Colour (c.fill), 0)) << c.name << ": " << image.getPixelAt (30, 2).toString();
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
}

INSTANTIATE_TEST_SUITE_P (DelayBox, DelayBoxPaint,
                          ::testing::Values (BoxPaintCase { "zero", 0.0f, false, 0xff2d2d2d },
                                             BoxPaintCase { "value", 1.5f, false, 0xffe6e7e8 },
                                             BoxPaintCase { "dragging", 1.5f, true, 0xff4c4c4c }),
                          NameOfCase());

// Hover easing is timed from the mouseEnter at 500 ms: 125 ms in gives exactly 0.5, and at 250 ms
// the fill at value 0 reaches the same shade as dragging. After the exit, 250 ms more bring the
// amount back to 0.
TEST (DelayBox, HoverEasesTheFillTowardsTheLighterShade)
{
    ScopedClockOverride clock (500);
    MsDelayForPhaseControl box;
    box.setSize (60, 32);
    box.mouseEnter (mouseEventAt (box, { 30.0f, 16.0f }, {}));
    EXPECT_TRUE (box.isHovered());

    box.tick (500 + 125);
    EXPECT_NEAR (box.getHoverAmount(), 0.5f, 1.0e-6f);
    box.tick (500 + 250);

    const auto image = snapshot (box);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (30, 2), juce::Colour (0xff4c4c4c), 0));

    box.mouseExit (mouseEventAt (box, { 90.0f, 16.0f }, {}));
    box.tick (500 + 250 + 250);
    EXPECT_EQ (box.getHoverAmount(), 0.0f);
    EXPECT_FALSE (box.isHovered());
}
} // namespace
