/*
 * Tests the editor's stack of modal dialogs. showConfirmDialog pushes a host that the editor
 * reports as topDialog and counts in dialogCount. dismissDialog takes a host off again, and
 * closeDialog waits for the count to fall rather than assuming the removal is immediate. The
 * parameterised case checks that an open dialog keeps the bypass dim hidden while bypass changes
 * under it, and that after it closes the dim, its opacity and the LED match the final bypass
 * state. Other cases cover focus passing to the dialog below, ignoring hosts that are not on the
 * stack, and dismissals from another thread waiting for the message thread.
 */
#include "editor/EditorTestSupport.h"

#include "ui/DialogContents.h"

#include <thread>

namespace
{
using namespace velk::test;
namespace ids = ParamIDs;

struct EditorDialogStack : public ::testing::Test
{
    // Every case here puts the editor in a desktop window, so each one runs the display
    // requirement first.
    void SetUp() override { VELK_REQUIRE_DISPLAY(); }

    juce::Component* openDialog (VelkAudioProcessorEditor& editor)
    {
        // The callback records each delivered result, which lets tests check that a dismissed
        // dialog delivers none; the top dialog read right after the call is the host just pushed.
        showConfirmDialog (&editor, "Title", "Message", "OK", "CANCEL", [this] (int result) { results.push_back (result); });
        return editor.topDialog.getComponent();
    }

    static bool closeDialog (VelkAudioProcessorEditor& editor, juce::Component* host)
    {
        // Snapshot of the count, e.g. 2 with two dialogs open, so the wait below ends once it
        // reads 1; returns false if runUntil gives up first.
        const auto before = editor.dialogCount;
        editor.dismissDialog (host);
        return runUntil ([&] { return editor.dialogCount == before - 1; });
    }

    VelkAudioProcessor processor;
    std::vector<int> results;
};

// bypassedAtOpen is the bypass value written before the editor opens, bypassedAtClose the value
// written while the dialog is up.
struct BypassCase
{
    const char* name;
    bool bypassedAtOpen, bypassedAtClose;
};

class EditorDialogDim : public EditorDialogStack, public ::testing::WithParamInterface<BypassCase>
{
};

TEST_P (EditorDialogDim, TheDialogReplacesTheDimAndTheEditorShowsTheBypassStateAfterIt)
{
    const auto& c = GetParam();
    setPlain (processor, ids::bypassOn, c.bypassedAtOpen ? 1.0f : 0.0f);
    OpenEditor open (processor);
    auto& editor = *open.editor;

    auto* host = openDialog (editor);
    ASSERT_NE (host, nullptr);
    // The dialog hides the dim even in the cases that open already bypassed.
    EXPECT_FALSE (editor.bypassDimOverlay.isVisible());

    setPlain (processor, ids::bypassOn, c.bypassedAtClose ? 1.0f : 0.0f);
    // Gives the editor time to react to the automated bypass, so the next check shows the dialog
    // still keeps the dim away.
    runFor (60);
    EXPECT_FALSE (editor.bypassDimOverlay.isVisible()) << "an automated bypass does not bring the dim over the dialog";

    ASSERT_TRUE (closeDialog (editor, host));
    // A fade out reads as transparent a tick before it ends and hides the overlay: wait for both.
    const auto alpha = c.bypassedAtClose ? 0.72f : 0.0f;
    // The target is 0.72 when bypassed at close and 0 otherwise, and visibility must also agree
    // before the wait ends.
    EXPECT_TRUE (runUntil ([&] { return std::abs (shownOpacity (editor.bypassDimOverlay) - alpha) < 0.005f
                                        && editor.bypassDimOverlay.isVisible() == c.bypassedAtClose; }, 1000));
    // A further 50 ms checks that the end state holds rather than being passed through.
    runFor (50);
    EXPECT_EQ (editor.bypassDimOverlay.isVisible(), c.bypassedAtClose);
    EXPECT_NEAR (shownOpacity (editor.bypassDimOverlay), alpha, 0.005f);
    EXPECT_EQ (editor.ledImage.isVisible(), ! c.bypassedAtClose);
    EXPECT_TRUE (results.empty()) << "a dismissed dialog delivers no result";
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorDialogDim,
                          ::testing::Values (BypassCase { "bypassedThroughout", true, true },
                                             BypassCase { "unbypassedByAutomation", true, false },
                                             BypassCase { "bypassedByAutomation", false, true }),
                          NameOfCase());

// Bypass is on so the last check can show the dim returning only after both dialogs have gone.
TEST_F (EditorDialogStack, ClosingTheTopDialogFocusesTheOneBelow)
{
    setPlain (processor, ids::bypassOn, 1.0f);
    OpenEditor open (processor);
    auto& editor = *open.editor;

    auto* first = openDialog (editor);
    auto* second = openDialog (editor);
    ASSERT_EQ (editor.dialogCount, 2);
    EXPECT_EQ (editor.topDialog.getComponent(), second);
    // hasKeyboardFocus (true) also counts focus held by any child of the host.
    EXPECT_TRUE (second->hasKeyboardFocus (true));

    ASSERT_TRUE (closeDialog (editor, second));
    EXPECT_EQ (editor.topDialog.getComponent(), first);
    EXPECT_EQ (first->getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (first->hasKeyboardFocus (true));
    EXPECT_FALSE (editor.bypassDimOverlay.isVisible()) << "hidden until the last dialog goes";

    ASSERT_TRUE (closeDialog (editor, first));
    EXPECT_EQ (editor.topDialog.getComponent(), nullptr);
    EXPECT_TRUE (editor.bypassDimOverlay.isVisible());
}

TEST_F (EditorDialogStack, RemovingAHostThatIsNotOnTheStackDoesNothing)
{
    OpenEditor open (processor);
    auto& editor = *open.editor;
    auto* host = openDialog (editor);
    ASSERT_TRUE (closeDialog (editor, host));

    juce::Component stranger;
    // stranger was never pushed, so neither it nor nullptr may change the empty stack.
    editor.removeDialog (&stranger);
    editor.removeDialog (nullptr);
    editor.dismissDialog (nullptr);
    EXPECT_EQ (editor.dialogCount, 0);

    auto* kept = openDialog (editor);
    // A foreign host must also leave a non-empty stack and its top alone.
    editor.removeDialog (&stranger);
    EXPECT_EQ (editor.dialogCount, 1);
    EXPECT_EQ (editor.topDialog.getComponent(), kept);
}

TEST_F (EditorDialogStack, ADismissFromAnotherThreadRunsOnTheMessageThread)
{
    OpenEditor open (processor);
    auto& editor = *open.editor;
    auto* host = openDialog (editor);

    // join() returns only after dismissDialog has returned on the worker thread, yet the count
    // must still read 1.
    std::thread ([&] { editor.dismissDialog (host); }).join();
    EXPECT_EQ (editor.dialogCount, 1) << "nothing is taken apart off the message thread";

    EXPECT_TRUE (runUntil ([&] { return editor.dialogCount == 0; }));
    EXPECT_EQ (editor.topDialog.getComponent(), nullptr);
}
} // namespace
