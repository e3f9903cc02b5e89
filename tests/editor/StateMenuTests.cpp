/*
 * Tests the editor's per-slot state menu, a call-out of four rows opened by right-clicking a slot
 * button: copying one slot to the other, copying a slot's state to a process-wide clipboard,
 * pasting it, and resetting to default. The fixture empties that clipboard under its lock before
 * each test, so state never passes between tests, and waits after each test until nothing modal
 * remains. Cases cover layout and colours, whole pastes into a second processor instance,
 * clipboards that fail to parse, failed copies, z-order under a dialog, menus replaced or closed
 * from another thread, menus that outlive their editor, and clicks arriving while a closed menu
 * still fades.
 */
#include "editor/SlotStateClipboard.h"
#include "engine/BlobCopy.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTree.h"
#include "editor/EditorTestSupport.h"
#include "ui/DialogContents.h"
#include "ui/Palette.h"
#include "ui/UiClock.h"

#include <thread>

using namespace velk::test;

namespace
{
// The clipboard lives as long as the process, so every test starts from an empty one. The clock
// stands still, so a flash stays up until the test has looked at it.
class StateMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        // Every field is reset, not just the blob, so no preset name, dirty flag or baseline from
        // an earlier copy can reach a paste.
        auto& clipboard = getSlotStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        clipboard.blob.reset();
        clipboard.presetName = {};
        clipboard.dirty = clipboard.hasBaseline = false;
        clipboard.baseline.clear();
    }

    // Waits out menus or dialogs that are still closing, so none carries into the next test.
    void TearDown() override { OpenEditor::waitUntilNothingModal(); }

    zarnok::ui::ScopedClockOverride clock;
};

// The lock is tried from a new thread because a juce::CriticalSection is re-entrant: tryEnter on a
// thread already holding it would succeed. join() finishes before entered is read, and a
// successful enter is released at once.
bool lockIsFreeForAnotherThread (juce::CriticalSection& lock)
{
    bool entered = false;
    std::thread other ([&]
    {
        entered = lock.tryEnter();
        if (entered)
            lock.exit();
    });
    other.join();
    return entered;
}

// Turns a tree into XML and then into the processor's binary form. If createXml gives no XML, the
// block stays empty.
juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}
} // namespace

TEST_F (StateMenu, RightClickOnBShowsItsFourRowsWithPasteOffUntilSomethingWasCopied)
{
    OpenEditor e;
    e.rightClick (e.editor->slotBButton);

    auto* box = e.menuBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), e.editor.get());
    EXPECT_EQ (&box->getLookAndFeel(), e.editor->calloutLookAndFeel.get());
    // Four rows of 32 pixels make the 128-pixel height, and the box has the rows' 160-pixel width.
    EXPECT_EQ (box->getLocalBounds(), juce::Rectangle<int> (0, 0, 160, 128)) << "no arrow, no border";

    struct Row
    {
        const char* text;
        bool enabled, roundTop, roundBottom;
    };
    // Paste is off because SetUp emptied the clipboard. Only the first row rounds its top corners
    // and only the last its bottom ones.
    const Row expected[] = { { "Copy B to A", true, true, false },
                             { "Copy state", true, false, false },
                             { "Paste state", false, false, false },
                             { "Reset to default", true, false, true } };

    const auto rows = e.menuRows();
    ASSERT_EQ (rows.size(), std::size (expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = *rows[i];
        const auto& want = expected[i];
        EXPECT_EQ (row.getButtonText(), want.text);
        EXPECT_EQ (row.isEnabled(), want.enabled) << want.text;
        // A disabled row keeps the same grey fill and only darkens its text to nearBlack.
        EXPECT_EQ (row.currentLook().text, want.enabled ? palette::offWhite : palette::nearBlack) << want.text;
        EXPECT_EQ (row.currentLook().fill, palette::barGrey) << want.text;
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 32 * (int) i, 160, 32)) << want.text;
        EXPECT_EQ (row.roundTopLeft && row.roundTopRight, want.roundTop) << want.text;
        EXPECT_EQ (row.roundBottomLeft && row.roundBottomRight, want.roundBottom) << want.text;
        EXPECT_EQ (row.textJustification, juce::Justification::centredLeft) << want.text;
    }

    auto* copyState = e.menuRow ("Copy state");
    e.click (*copyState);
    // The flash is checked before the menu is awaited; with the clock held still, it is still
    // showing.
    EXPECT_TRUE (e.flashesOn (e.editor->slotBButton)) << "a copy that worked flashes its slot";
    e.waitUntilMenuGone();
    EXPECT_EQ (e.editor->stateMenuCallout.getComponent(), nullptr);

    e.rightClick (e.editor->slotBButton);
    auto* paste = e.menuRow ("Paste state");
    ASSERT_NE (paste, nullptr);
    EXPECT_TRUE (paste->isEnabled());
    EXPECT_EQ (paste->currentLook().text, palette::offWhite);
}

// The source's baseline is taken at compression 7 and then moved to 8, so the copied slot is
// dirty. Each target is a fresh instance with compression 2 and bypass on.
TEST_F (StateMenu, APastedStateArrivesWholeInAnotherInstanceAndLeavesItsBypassAlone)
{
    OpenEditor source;
    setPlain (source.processor, ParamIDs::velkCompression, 7.0f);
    setPlain (source.processor, ParamIDs::inputGain, 3.0f);
    source.processor.setSlotPresetName (0, "User/Mine");
    source.processor.captureSlotBaseline (0);
    setPlain (source.processor, ParamIDs::velkCompression, 8.0f);
    ASSERT_TRUE (source.processor.slotDirty[0].load());

    source.chooseFromMenu (0, "Copy state");

    juce::ValueTree copied;
    ASSERT_TRUE (source.processor.getSlotStateTree (0, copied));
    std::vector<float> copiedBaseline;
    // The source's slot-0 baseline is kept value by value, to compare with the target's baseline
    // after the paste.
    for (const auto& value : source.processor.slotBaselines[0])
        copiedBaseline.push_back (value.load());

    struct Case
    {
        const char* what;
        int target;
    };
    for (const auto& c : { Case { "into the active slot", 0 }, Case { "into the inactive slot", 1 } })
    {
        OpenEditor e;
        auto& p = e.processor;
        setPlain (p, ParamIDs::velkCompression, 2.0f);
        setPlain (p, ParamIDs::bypassOn, 1.0f);

        e.chooseFromMenu (c.target, "Paste state");

        juce::ValueTree pasted;
        ASSERT_TRUE (p.getSlotStateTree (c.target, pasted)) << c.what;
        EXPECT_TRUE (pasted.isEquivalentTo (copied)) << c.what;
        EXPECT_EQ (slotName (p, c.target), "User/Mine") << c.what;
        EXPECT_TRUE (p.slotDirty[(size_t) c.target].load()) << c.what;
        EXPECT_TRUE (p.slotHasBaseline[(size_t) c.target].load()) << c.what;
        for (size_t i = 0; i < copiedBaseline.size(); ++i)
            EXPECT_EQ (p.slotBaselines[(size_t) c.target][i].load(), copiedBaseline[i]) << c.what << " baseline " << i;

        EXPECT_EQ (livePlain (p, ParamIDs::bypassOn), 1.0f) << c.what;
        // Live compression becomes 8 only when pasting into active slot 0. A paste into inactive
        // slot 1 leaves the live value at 2.
        EXPECT_EQ (livePlain (p, ParamIDs::velkCompression), c.target == 0 ? 8.0f : 2.0f) << c.what;

        EXPECT_EQ (e.editor->slotSnapshots[(size_t) c.target].presetName, "User/Mine") << c.what;
        EXPECT_TRUE (e.editor->slotSnapshots[(size_t) c.target].dirty) << c.what;
        auto& button = c.target == 0 ? e.editor->slotAButton : e.editor->slotBButton;
        EXPECT_TRUE (e.flashesOn (button)) << c.what;
        // A paste leaves one flash repeat, while Copy A to B leaves two.
        EXPECT_EQ (e.editor->clickFlash.getRepeatsLeft(), 1) << c.what;
        if (c.target == 0)
        {
            EXPECT_EQ (e.editor->presetDisplayButton.getButtonText(), " Mine * ");
        }
    }
}

TEST_F (StateMenu, AClipboardThatDoesNotParseDisablesPasteAndPastesNothing)
{
    OpenEditor e;
    auto& p = e.processor;
    p.setSlotPresetName (0, "User/Kept");

    auto oversized = p.apvts.copyState();
    // 1,100,000 characters of padding is more than 1 MiB (1,048,576 bytes), the limit named in the
    // last case.
    oversized.setProperty ("padding", juce::String::repeatedString ("x", 1100000), nullptr);

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    const Case cases[] = { { "empty", {} },
                           { "not binary XML", juce::MemoryBlock ("junk", 4) },
                           { "another tree type", binaryOf (juce::ValueTree ("OtherParamsV1")) },
                           { "over 1 MiB", binaryOf (oversized) } };

    for (const auto& c : cases)
    {
        {
            auto& clipboard = getSlotStateClipboard();
            const juce::ScopedLock lock (clipboard.lock);
            copyBlob (clipboard.blob, c.blob);
            clipboard.presetName = "User/Junk";
        }

        e.rightClick (e.editor->slotAButton);
        auto* paste = e.menuRow ("Paste state");
        ASSERT_NE (paste, nullptr) << c.what;
        EXPECT_FALSE (paste->isEnabled()) << c.what;
        // The menu is closed and awaited, so the direct paste and the next case start with no menu
        // open.
        e.editor->closeStateMenu();
        e.waitUntilMenuGone();

        // Calling the paste directly shows that the disabled row is not the only guard. Slot 0
        // keeps "User/Kept" instead of taking the clipboard's "User/Junk".
        EXPECT_FALSE (e.editor->pasteSlotStateFromClipboard (0)) << c.what;
        EXPECT_EQ (slotName (p, 0), "User/Kept") << c.what;
    }
}

TEST_F (StateMenu, ResetGivesTheSlotDefaultsAndAFactoryNameWhetherActiveOrNot)
{
    struct Case
    {
        const char* what;
        int slot;
    };
    for (const auto& c : { Case { "active slot", 0 }, Case { "inactive slot", 1 } })
    {
        OpenEditor e;
        auto& p = e.processor;
        auto& defaultCompression = parameterOf (p, ParamIDs::velkCompression);
        // The default is turned from normalised to plain units, so it can be compared with
        // slotPlain.
        const auto defaultPlain = defaultCompression.convertFrom0to1 (defaultCompression.getDefaultValue());

        // Both slots away from the defaults, bypass on, and B holding its own state.
        setPlain (p, ParamIDs::velkCompression, 9.0f);
        // Copies the active slot, with compression at 9, into the other slot so both start away
        // from the defaults.
        ASSERT_TRUE (p.copyActiveSlotToOther());
        p.setSlotPresetName (c.slot, "User/Busy");
        setPlain (p, ParamIDs::bypassOn, 1.0f);

        e.chooseFromMenu (c.slot, "Reset to default");

        EXPECT_NEAR (slotPlain (p, c.slot, ParamIDs::velkCompression), defaultPlain, 1.0e-4f) << c.what;
        // Only the chosen slot is reset. The other slot keeps 9, and the live value changes only
        // when slot 0, the active one, is reset.
        EXPECT_NEAR (slotPlain (p, 1 - c.slot, ParamIDs::velkCompression), 9.0f, 1.0e-4f) << c.what;
        EXPECT_EQ (livePlain (p, ParamIDs::velkCompression), c.slot == 0 ? defaultPlain : 9.0f) << c.what;
        EXPECT_EQ (livePlain (p, ParamIDs::bypassOn), 1.0f) << c.what;
        EXPECT_EQ (slotName (p, c.slot), "Factory/Default") << c.what;
        EXPECT_FALSE (p.slotDirty[(size_t) c.slot].load()) << c.what;
        EXPECT_EQ (e.editor->slotSnapshots[(size_t) c.slot].presetName, "Factory/Default") << c.what;
        EXPECT_FALSE (e.editor->slotSnapshots[(size_t) c.slot].dirty) << c.what;
        EXPECT_TRUE (e.flashesOn (c.slot == 0 ? e.editor->slotAButton : e.editor->slotBButton)) << c.what;
    }
}

TEST_F (StateMenu, CopyAToBTakesTheLiveValuesAndFlashesB)
{
    OpenEditor e;
    auto& p = e.processor;
    p.setSlotPresetName (0, "User/Live");
    setPlain (p, ParamIDs::velkCompression, 6.5f); // live only: A's stored blob is older

    e.chooseFromMenu (0, "Copy A to B");

    EXPECT_NEAR (slotPlain (p, 1, ParamIDs::velkCompression), 6.5f, 1.0e-4f);
    EXPECT_EQ (slotName (p, 1), "User/Live");
    EXPECT_EQ (e.editor->slotSnapshots[1].presetName, "User/Live");
    EXPECT_TRUE (e.flashesOn (e.editor->slotBButton));
    // The live 6.5 reaches B even though A's stored blob still holds the older value.
    EXPECT_EQ (e.editor->clickFlash.getRepeatsLeft(), 2);
}

// Before the first preparation B has no state: copying it fails. The failure must neither look like
// success nor keep the processor's state lock, which the host's next save or restore would wait on.
TEST_F (StateMenu, FailedCopiesNeitherFlashNorKeepTheStateLock)
{
    for (const auto* rowText : { "Copy B to A", "Copy state" })
    {
        // The check below confirms that slot B's stored blob is not valid in this setup.
        OpenEditor e (false);
        auto& p = e.processor;
        setPlain (p, ParamIDs::velkCompression, 4.0f);
        p.setSlotPresetName (0, "User/A stays");
        ASSERT_FALSE (p.isValidSlotBlob (p.slotStateBlobs[1]));

        e.chooseFromMenu (1, rowText);

        EXPECT_FALSE (e.editor->clickFlash.isVisible()) << rowText;
        // The lock is tried from another thread, since this thread could enter the re-entrant lock
        // even if it were held.
        EXPECT_TRUE (lockIsFreeForAnotherThread (p.stateLock)) << rowText;
        // A failed "Copy state" must leave the clipboard empty, just as SetUp left it.
        EXPECT_TRUE (getSlotStateClipboard().blob.isEmpty()) << rowText;
        EXPECT_EQ (livePlain (p, ParamIDs::velkCompression), 4.0f) << rowText;
        EXPECT_EQ (slotName (p, 0), "User/A stays") << rowText;
    }
}

TEST_F (StateMenu, OpeningTheMenuUnderADialogKeepsTheDialogInFront)
{
    OpenEditor e;
    showConfirmDialog (e.editor.get(), "Question", "Still there?", "OK", "CANCEL", [] (int) {});
    // The dialog is open before the menu is requested.
    ASSERT_EQ (e.editor->dialogCount, 1);

    // The dialog covers the header, so no click can reach "B"; another part of the editor can still
    // ask for the menu.
    e.editor->showStateMenu (1, e.editor->slotBButton);

    auto* box = e.menuBox();
    ASSERT_NE (box, nullptr);
    // A higher child index means the child is drawn later, so the dialog stays above the menu box.
    EXPECT_GT (e.editor->getIndexOfChildComponent (e.editor->topDialog.getComponent()),
               e.editor->getIndexOfChildComponent (box));
}

TEST_F (StateMenu, ReopeningFadesTheOldMenuOutAndClosingElsewhereWaitsForTheMessageThread)
{
    OpenEditor e;
    e.editor->showStateMenu (0, e.editor->slotAButton);
    juce::Component::SafePointer<juce::CallOutBox> first (e.menuBox());
    ASSERT_NE (first.getComponent(), nullptr);
    ASSERT_TRUE (runUntil ([&] { return first->isShowing(); }));

    e.editor->showStateMenu (0, e.editor->slotAButton);
    juce::Component::SafePointer<juce::CallOutBox> second (e.menuBox());
    ASSERT_NE (second.getComponent(), nullptr);
    EXPECT_NE (second.getComponent(), first.getComponent());
    // The replaced box is hidden at once and deleted only later. The SafePointer turns null only
    // when that happens.
    EXPECT_FALSE (first->isVisible()) << "the old menu fades out as an image";
    EXPECT_TRUE (runUntil ([&] { return first.getComponent() == nullptr; })) << "and goes once the fade is over";

    // join() makes sure the off-thread close has returned before the check. The callout is still
    // the second box, and the message loop removes it afterwards.
    std::thread other ([&] { e.editor->closeStateMenu(); });
    other.join();
    EXPECT_EQ (e.editor->stateMenuCallout.getComponent(), second.getComponent()) << "nothing touched off the message thread";
    EXPECT_TRUE (runUntil ([&] { return second.getComponent() == nullptr; }));
    EXPECT_EQ (e.editor->stateMenuCallout.getComponent(), nullptr);
}

TEST_F (StateMenu, AMenuThatOutlivesItsEditorDoesNothingWhenClicked)
{
    auto e = std::make_unique<OpenEditor>();
    auto& p = e->processor;
    setPlain (p, ParamIDs::velkCompression, 9.0f);

    e->rightClick (e->editor->slotAButton);
    // A SafePointer is used because the row may be deleted together with its box once the editor
    // goes.
    juce::Component::SafePointer<BarButton> reset (e->menuRow ("Reset to default"));
    ASSERT_NE (reset.getComponent(), nullptr);

    e->window.reset();
    p.editorBeingDeleted (e->editor.get());
    e->editor.reset();

    // The click handler is invoked only if the row and its handler still exist. Either way,
    // compression must keep the 9 that a reset would have replaced.
    if (reset.getComponent() != nullptr && reset->onClick != nullptr)
        reset->onClick();
    EXPECT_EQ (livePlain (p, ParamIDs::velkCompression), 9.0f);
    EXPECT_TRUE (runUntil ([&] { return reset.getComponent() == nullptr; })) << "the menu goes with its box";
}

// Right-click B, "Copy state", then at once a click on B and a key. A busy editor reads them from the X
// queue in one go; a quicker one has run the close's messages first. Either way the closed menu is still
// fading, and the real pointer is on B: a call-out still modal then would swallow the click as one meant
// to dismiss it.
TEST_F (StateMenu, AClickAndAKeyRightAfterAChoiceReachTheEditor)
{
    struct Case
    {
        const char* what;
        // With 0 the click on B follows the row click without any message handling in between.
        // With 100, 100 ms of messages run first, during the menu's fade.
        int messagesBeforeTheClickMs;
    };
    for (const auto& c : { Case { "read in one go", 0 }, Case { "during the fade", 100 } })
    {
        OpenEditor e;
        auto& p = e.processor;
        ASSERT_EQ (p.getActiveSlot(), 0) << c.what;
        ASSERT_EQ (livePlain (p, ParamIDs::bypassOn), 0.0f) << c.what;

        e.rightClick (e.editor->slotBButton);
        ASSERT_TRUE (runUntil ([&] { return e.menuBox() != nullptr && e.menuBox()->getAlpha() == 1.0f; })) << c.what;
        runFor (250); // as long as a user takes to choose: a call-out treats its first 200 ms apart
        auto* copyState = e.menuRow ("Copy state");
        ASSERT_NE (copyState, nullptr) << c.what;

        auto* peer = e.window->peer();
        ASSERT_NE (peer, nullptr);
        // Each click is a move, a left-button press and a release, with current modifiers minus
        // buttons and timestamps rising 300 ms per event from one second past now.
        const auto plain = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        auto time = juce::Time::currentTimeMillis() + 1000;
        const auto clickAt = [&] (juce::Component& target)
        {
            // The call-out asks X where the pointer is, not the event.
            juce::Desktop::setMousePosition (target.getScreenBounds().getCentre());
            for (const auto& mods : { plain, plain.withFlags (juce::ModifierKeys::leftButtonModifier), plain })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, e.centreOf (target), mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        time += 300);
        };

        clickAt (*copyState);
        if (c.messagesBeforeTheClickMs > 0)
            runFor (c.messagesBeforeTheClickMs);
        clickAt (e.editor->slotBButton);
        peer->handleKeyPress (juce::KeyPress ('B', {}, 'b'));
        runFor (50);

        // Each check names the input that got lost: the clipboard proves the row was chosen, the
        // active slot proves the click on B arrived, and bypass proves the 'B' key arrived.
        EXPECT_FALSE (getSlotStateClipboard().blob.isEmpty()) << c.what << ": the row was not chosen";
        EXPECT_EQ (p.getActiveSlot(), 1) << c.what << ": the click on B was lost";
        EXPECT_EQ (livePlain (p, ParamIDs::bypassOn), 1.0f) << c.what << ": the key was lost";
        // The menu is awaited so the next case's editor starts without it.
        e.waitUntilMenuGone();
    }
}
