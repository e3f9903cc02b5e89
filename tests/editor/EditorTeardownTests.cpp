/*
 * Tests that closing the editor always leaves things tidy: a drag cut short still ends its host
 * gesture, an open dialog goes without calling back, pending change messages do no harm, and
 * deleting the editor from another thread detaches it and its desktop mouse listener. Each test
 * opens an editor on the fixture's processor through OpenEditor, provokes some state, and then
 * closes it either with OpenEditor::close or with closeOnAnotherThread. The last test has the
 * wrapper created and deleted 200 times while a second thread keeps calling processBlock.
 */
#include "editor/EditorTestSupport.h"

#include "ui/DialogContents.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace velk::test;
namespace ids = ParamIDs;

struct EditorTeardown : public ::testing::Test
{
    // Skips the test when no display is available, because every case here needs real windows.
    void SetUp() override { VELK_REQUIRE_DISPLAY(); }

    // Declared in the fixture so that it outlives each test's OpenEditor, which only holds a
    // reference to it.
    VelkAudioProcessor processor;
};

// Deletes the editor on another thread, as some hosts do, while this (the message) thread keeps
// pumping: the editor's destructor needs the message thread to hand it the message-manager lock.
void closeOnAnotherThread (OpenEditor& open)
{
    // Atomic because the closer thread writes it while this thread polls it.
    std::atomic<bool> done { false };
    std::thread closer ([&]
    {
        // Tells the processor first, as a wrapper does, so that it drops its pointer before the
        // editor is freed.
        open.processor.editorBeingDeleted (open.editor.get());
        open.editor.reset();
        done = true;
    });
    // Pumps messages until the closer is done, then joins. Joining at once would block the loop
    // the closer waits on.
    runUntil ([&] { return done.load(); }, 10000);
    closer.join();
}

//==============================================================================
struct DragCase
{
    // Label for the case.
    const char* name;
    const char* parameterId;
    bool inSettingsPanel;
    // Picks the control to drag out of a built editor. Captureless lambdas convert to this
    // pointer, so one test body covers each control.
    juce::Component& (*control) (VelkAudioProcessorEditor&);
};

class EditorClosedMidDrag : public EditorTeardown, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P (EditorClosedMidDrag, EndsTheOpenGesture)
{
    const auto& c = GetParam();
    OpenEditor open (processor);
    if (c.inSettingsPanel)
        open.openSettingsPanel();

    GestureCounter gestures (processor);
    // The press lands on the control's centre, in window coordinates, because the editor sits at
    // the window's top left.
    const auto start = open.centreOf (c.control (*open.editor));
    open.window->mouseMove (start);
    open.window->mouseDown (start);
    // A 40 px upward drag; the asserts below confirm it begins a gesture but does not end it.
    open.window->mouseDrag (start + juce::Point<float> (0.0f, -40.0f));
    ASSERT_EQ (gestures.begins (c.parameterId), 1);
    ASSERT_EQ (gestures.ends (c.parameterId), 0);

    // Closes with the button still held: no mouse-up will come, so the editor's teardown alone
    // must end the gesture.
    open.close();
    // Lets any posted messages run before counting.
    runFor (20);

    EXPECT_EQ (gestures.ends (c.parameterId), 1);
    // Comparing totals across all parameters also catches a gesture left open on some other
    // parameter.
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());
}

INSTANTIATE_TEST_SUITE_P (
    Editor, EditorClosedMidDrag,
    ::testing::Values (DragCase { "compressionKnob", ids::velkCompression, false, [] (VelkAudioProcessorEditor& e) -> juce::Component& { return e.compressionKnob; } },
                       DragCase { "inputFader", ids::inputGain, false, [] (VelkAudioProcessorEditor& e) -> juce::Component& { return e.inputFader; } },
                       DragCase { "mixKnob", ids::globalMix, true, [] (VelkAudioProcessorEditor& e) -> juce::Component& { return e.mixKnob; } },
                       DragCase { "delayControl", ids::msDelayForPhase, true, [] (VelkAudioProcessorEditor& e) -> juce::Component& { return e.delayControl; } }),
    NameOfCase());

TEST_F (EditorTeardown, ClosingWithADialogOpenDeletesItWithoutItsCallback)
{
    OpenEditor open (processor);
    bool called = false;
    showConfirmDialog (open.editor.get(), "Title", "Message", "OK", "CANCEL", [&] (int) { called = true; });
    // The SafePointer turns null once the dialog's host component is deleted.
    juce::Component::SafePointer<juce::Component> host (open.editor->topDialog.getComponent());
    ASSERT_NE (host, nullptr);

    open.close();
    // Checked straight after close, so the dialog must be deleted during the close itself, not
    // later.
    EXPECT_EQ (host, nullptr);
    // Gives any asynchronous callback 300 ms in which it could still fire.
    runFor (300);
    EXPECT_FALSE (called);
}

TEST_F (EditorTeardown, ClosingWithUpdatesPendingLeavesThemHarmless)
{
    OpenEditor open (processor);

    // One change already handed to the editor (its own update pending), one still queued by the processor.
    processor.sendSynchronousChangeMessage();
    // The synchronous message reached the editor at once, and the editor has queued its own update
    // in reply.
    ASSERT_TRUE (open.editor->isUpdatePending());
    processor.setSlotPresetName (0, "User/Late");
    // Posted asynchronously, so it is still waiting in the queue when the editor goes.
    processor.sendChangeMessage();

    open.close();
    runFor (100);
    SUCCEED(); // the sanitizer builds judge this one
}

//==============================================================================
TEST_F (EditorTeardown, ClosingOnAnotherThreadTakesEverythingApartUnderTheLock)
{
    OpenEditor open (processor);
    // The host is a member of OpenEditor and outlives the editor, so it can still be inspected
    // after the close.
    auto& host = open.host;
    GestureCounter gestures (processor);

    // The delay box mid-drag, so its gesture must be ended too.
    open.openSettingsPanel();
    const auto start = open.centreOf (open.editor->delayControl);
    open.window->mouseMove (start);
    open.window->mouseDown (start);
    open.window->mouseDrag (start + juce::Point<float> (0.0f, -40.0f));
    // Unlike the parameterised test, only the begin is asserted here; the balance is checked after
    // the close.
    ASSERT_EQ (gestures.begins (ids::msDelayForPhase), 1);

    closeOnAnotherThread (open);

    // The streamed text is printed only if the check fails.
    EXPECT_EQ (host.getNumChildComponents(), 0) << "the editor left its parent";
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());
    // The window outlives the editor here, so the held button can still be released; the release
    // must reach no freed control.
    open.window->mouseUp (start);
}

TEST_F (EditorTeardown, AfterClosingOnAnotherThreadAClickNoLongerReachesTheInfoPanelCloser)
{
    OpenEditor open (processor);
    // Opening the info panel is what switches on the global closer checked below.
    open.window->click ({ 80.0f, 32.0f }); // the logo's hit box (16, 0, 128, 64)
    ASSERT_TRUE (open.editor->infoPanel.isVisible());
    ASSERT_TRUE (open.editor->globalCloserActive);

    closeOnAnotherThread (open);

    // The closer lived inside the editor: were it still among the desktop's mouse listeners, this
    // click would call into freed memory.
    open.window->click ({ 400.0f, 400.0f });
    // A second click elsewhere in the window.
    open.window->click ({ 20.0f, 500.0f });
    SUCCEED();
}

//==============================================================================
// The host opens and closes the editor (inside the size wrapper, on the desktop) while its audio
// thread runs.
TEST_F (EditorTeardown, OpeningAndClosingRepeatedlyWhileAudioRuns)
{
    // Prepared for 256-sample blocks, which matches the buffer the audio thread uses.
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // Each pass fills a stereo buffer with a half-scale sine, advancing phase by 0.05 per sample,
    // then processes it and sleeps 1 ms.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto phase = 0.0f;
        while (! stop.load())
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05f)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.5f * std::sin (phase));
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        // Returns the wrapper around the editor, not the bare editor.
        auto* wrapper = processor.createEditorIfNeeded();
        ASSERT_NE (wrapper, nullptr);
        {
            // Scoped so that the window closes before the wrapper is deleted; here the order is
            // the reverse of OpenEditor::close.
            DesktopWindow window (*wrapper, wrapper->getWidth(), wrapper->getHeight(), false);
            // Clicks on iterations 0, 20, …, 180, which is ten clicks in all.
            if (i % 20 == 0)
                window.click ({ 250.0f, 300.0f });
        }
        processor.editorBeingDeleted (wrapper);
        delete wrapper;
    }

    // Stopped only after every editor is gone, so all 200 open/close passes overlap with audio.
    stop = true;
    audio.join();
    processor.releaseResources();

    // Proves the audio thread really ran alongside the editors.
    EXPECT_GT (blocks.load(), 0);
    // After each editorBeingDeleted the processor must hold no editor.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace
