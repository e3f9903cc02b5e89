/*
 * Drives InteractiveSlider through a real desktop window to check its drag rates, the fine rate
 * with Shift, the return to the default value, and disabled behaviour. KnobFixture builds a rotary
 * 0..1 knob whose double-click or Alt-click returns 0.25, then opens an 80x80 window around it.
 * Each test drags from the centre and reads back the value. The full range takes 500 pixels
 * normally and 4000 with Shift, so travel divided by those numbers gives the expected values.
 */
#include "ControlTestSupport.h"
#include "support/CaseNames.h"
#include "ui/Knobs.h"

namespace
{
using namespace velk::test;

// A knob set up as the editor sets up its main knobs: a two-way rotary drag over 0..1.
struct KnobFixture : public ::testing::Test
{
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 1.0);
        knob.setDoubleClickReturnValue (true, 0.25, juce::ModifierKeys::altModifier);
        window = std::make_unique<DesktopWindow> (knob, 80, 80);
    }

    InteractiveSlider knob;
    std::unique_ptr<DesktopWindow> window;
    // Centre of the 80x80 window, where every drag starts.
    const juce::Point<float> centre { 40.0f, 40.0f };
};

struct DragCase
{
    const char* name;
    double startValue;
    // Offset from the centre where the drag ends; a negative y is upward travel.
    juce::Point<float> travel;
    juce::ModifierKeys keys;
    double expectedValue;
};

class KnobDragRate : public KnobFixture, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P (KnobDragRate, MovesByTravelOverThePixelsForTheFullRange)
{
    const auto& c = GetParam();
    knob.setValue (c.startValue);

    // Holds the case's modifier keys for the whole drag.
    ScopedModifiers held (c.keys);
    window->drag (centre, centre + c.travel);

    EXPECT_NEAR (knob.getValue(), c.expectedValue, 1.0e-6) << c.name;
}

// Upward and rightward travel both raise the value and add up: 100 up plus 100 right is 200/500 =
// 0.4. With Shift, 250 up is 250/4000 = 1/16, and 400 right from 0.5 gives 0.6. Ctrl keeps the
// normal rate.
INSTANTIATE_TEST_SUITE_P (
    Knob, KnobDragRate,
    ::testing::Values (
        DragCase { "up 250 px: half the range", 0.0, { 0.0f, -250.0f }, noKeys, 0.5 },
        DragCase { "right 250 px: half the range", 0.0, { 250.0f, 0.0f }, noKeys, 0.5 },
        DragCase { "up and right add up", 0.0, { 100.0f, -100.0f }, noKeys, 0.4 },
        DragCase { "down 100 px from the top", 1.0, { 0.0f, 100.0f }, noKeys, 0.8 },
        DragCase { "left past the start stops at the minimum", 0.3, { -400.0f, 0.0f }, noKeys, 0.0 },
        DragCase { "up 250 px with Shift: a sixteenth", 0.0, { 0.0f, -250.0f }, shiftKey, 1.0 / 16.0 },
        DragCase { "right 400 px with Shift: a tenth", 0.5, { 400.0f, 0.0f }, shiftKey, 0.6 },
        DragCase { "Ctrl does not switch to a velocity drag", 0.0, { 0.0f, -250.0f }, ctrlKey, 0.5 }),
    NameOfCase());

TEST_F (KnobFixture, ShiftPressedAndReleasedMidDragChangesTheRateWithoutAJump)
{
    knob.setValue (0.0);
    ScopedModifiers held (noKeys);

    window->mouseMove (centre);
    window->mouseDown (centre);
    window->mouseDrag (centre + juce::Point<float> (0.0f, -100.0f));
    ASSERT_NEAR (knob.getValue(), 0.2, 1.0e-6);

    // The first event with Shift must not rescale the 100 px already travelled.
    held.set (shiftKey);
    window->mouseDrag (centre + juce::Point<float> (0.0f, -101.0f));
    // The 100 px already dragged stay at 0.2, and only the new 1 px counts at the fine rate of
    // 1/4000.
    EXPECT_NEAR (knob.getValue(), 0.2 + 1.0 / 4000.0, 1.0e-6);

    window->mouseDrag (centre + juce::Point<float> (0.0f, -500.0f));
    // 400 more px at 1/4000 each brings the value to 0.3.
    EXPECT_NEAR (knob.getValue(), 0.2 + 400.0 / 4000.0, 1.0e-6);

    held.set (noKeys);
    window->mouseDrag (centre + juce::Point<float> (0.0f, -501.0f));
    // With Shift released, 1 px at the normal rate adds 1/500 on top of 0.3.
    EXPECT_NEAR (knob.getValue(), 0.3 + 1.0 / 500.0, 1.0e-6);

    window->mouseDrag (centre + juce::Point<float> (0.0f, -600.0f));
    window->mouseUp (centre + juce::Point<float> (0.0f, -600.0f));
    // Another 99 px at 1/500 reaches 0.3 + 100/500 = 0.5.
    EXPECT_NEAR (knob.getValue(), 0.5, 1.0e-6);
}

TEST_F (KnobFixture, PressAndReleaseWithoutMovingKeepsTheValueAndOpensOneDrag)
{
    knob.setValue (0.7);
    int starts = 0, ends = 0;
    knob.onDragStart = [&] { ++starts; };
    knob.onDragEnd = [&] { ++ends; };

    // A click with no movement still counts as one drag that starts and ends.
    window->click ({ 10.0f, 70.0f });

    EXPECT_DOUBLE_EQ (knob.getValue(), 0.7);
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);
}

TEST_F (KnobFixture, DoubleClickAndAltClickReturnToTheDefault)
{
    knob.setValue (0.9);
    window->click (centre);
    // Two clicks in quick succession make a double click.
    window->click (centre);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25) << "double click";

    knob.setValue (0.9);
    window->mouseMove ({ 20.0f, 20.0f });
    {
        ScopedModifiers held (altKey);
        window->mouseDown ({ 20.0f, 20.0f });
        // The drag after an Alt press runs far beyond the window, yet the value must stay at the
        // default.
        window->mouseDrag ({ 20.0f, -200.0f });
        window->mouseUp ({ 20.0f, -200.0f });
    }
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25) << "Alt click, and the drag after it does nothing";
}

TEST_F (KnobFixture, DisabledKnobIgnoresDragAndDoubleClick)
{
    knob.setValue (0.6);
    knob.setEnabled (false);

    window->drag (centre, centre + juce::Point<float> (0.0f, -100.0f));
    window->click (centre);
    window->click (centre);

    EXPECT_DOUBLE_EQ (knob.getValue(), 0.6);
}

TEST (Knob, StartsWithoutTextBoxAndWithTheDragRates)
{
    InteractiveSlider knob;

    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.getVelocityBasedMode());
    EXPECT_EQ (knob.dragPixels, 500);
    EXPECT_EQ (knob.fineDragPixels, 4000);
    // The sensitivity matches dragPixels, the normal rate the drag cases rely on.
    EXPECT_EQ (knob.getMouseDragSensitivity(), 500);

    knob.closeInlineEditor();  // safe with no editor open
}
} // namespace
