/*
 * Builds and runs the A/B state menu, a call-out of four rows opened from a slot button. The rows
 * copy one slot onto the other, copy a slot's state and metadata into the process-wide clipboard,
 * paste that clipboard into a slot, or reset the slot. Each action holds only a SafePointer to the
 * editor and does nothing once the editor is gone or tearing down; after the action, every click
 * runs the menu's close action, which reaches closeStateMenu. Copying takes the processor's state
 * lock and then the clipboard lock; pasting lets go of the clipboard lock before taking the state
 * lock, so the two are never taken in the opposite order.
 */
#include "editor/VelkAudioProcessorEditor.h"

#include "editor/SlotStateClipboard.h"

namespace
{
// The height holds exactly four rows: 4 × 32 = 128.
constexpr int menuWidth = 160, menuHeight = 128, rowHeight = 32;
// The menu's target sits 12 px above the anchor button.
constexpr int menuLiftPx = 12;
constexpr int fadeMs = 250;
const juce::String factoryDefaultName { "Factory/Default" };

using SafeEditor = juce::Component::SafePointer<VelkAudioProcessorEditor>;
using Action = std::function<void()>;

class ZarStateMenu;
void configureStateMenuRow (ZarStateMenu& menu, BarButton& row, Action action, bool topLeft, bool topRight,
                            bool bottomLeft, bool bottomRight);

// Four rows that together read as one rounded panel; the call-out around it draws nothing.
class ZarStateMenu final : public juce::Component
{
public:
    // The first row rounds only its top corners and the last row only its bottom corners, so the
    // four rows read as one rounded panel.
    ZarStateMenu (const juce::String& firstRowText, bool pasteEnabled, Action copyToOther, Action copyState, Action paste,
                  Action reset, Action close)
        : onClose (std::move (close)),
          copyToOtherRow (firstRowText, montserratMediumFont (18.0f)),
          copyStateRow ("Copy state", montserratMediumFont (18.0f)),
          pasteStateRow ("Paste state", montserratMediumFont (18.0f)),
          resetRow ("Reset to default", montserratMediumFont (18.0f))
    {
        setOpaque (false);

        configureStateMenuRow (*this, copyToOtherRow, std::move (copyToOther), true, true, false, false);
        configureStateMenuRow (*this, copyStateRow, std::move (copyState), false, false, false, false);
        configureStateMenuRow (*this, pasteStateRow, std::move (paste), false, false, false, false);
        configureStateMenuRow (*this, resetRow, std::move (reset), false, false, true, true);

        pasteStateRow.setEnabled (pasteEnabled);
    }

    void paint (juce::Graphics&) override {}

    void resized() override
    {
        auto area = getLocalBounds();
        for (auto* row : { &copyToOtherRow, &copyStateRow, &pasteStateRow, &resetRow })
            row->setBounds (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())));
    }

    Action onClose;
    BarButton copyToOtherRow, copyStateRow, pasteStateRow, resetRow;
};

void configureStateMenuRow (ZarStateMenu& menu, BarButton& row, Action action, bool topLeft, bool topRight,
                            bool bottomLeft, bool bottomRight)
{
    menu.addAndMakeVisible (row);

    row.pillStyle = false;
    row.outlined = false;
    row.hoverFill = true;
    row.brightText = true;
    row.cornerRadius = 12.0f;
    row.textJustification = juce::Justification::centredLeft;
    row.textInset = 16;
    // BarButton takes its flags clockwise (top-left, top-right, bottom-right, bottom-left), which
    // differs from this function's parameter order.
    row.setCornerFlags (topLeft, topRight, bottomRight, bottomLeft);
    row.repaint();

    // Every click closes the menu once the action has run. Both are copied first: the action may
    // take the menu, and with it this function object, away.
    row.onClick = [safeMenu = juce::Component::SafePointer<ZarStateMenu> (&menu), action = std::move (action)]
    {
        const auto menuPointer = safeMenu;
        const auto run = action;
        if (run != nullptr)
            run();

        if (menuPointer != nullptr)
            if (const auto close = menuPointer->onClose; close != nullptr)
                close();
    };
}

// Returns null during teardown as well as after deletion, so no action touches the processor while
// the editor is being destroyed.
VelkAudioProcessorEditor* liveEditor (const SafeEditor& editor)
{
    auto* e = editor.getComponent();
    return e != nullptr && ! e->isBeingDestroyed ? e : nullptr;
}

// Any slot other than 0 maps to the B button.
BarButton& slotButton (VelkAudioProcessorEditor& editor, int slot) { return slot == 0 ? editor.slotAButton : editor.slotBButton; }

// A failed copy stays silent: a flash would tell the user it worked.
Action copySlotToOtherAction (SafeEditor editor, int slot, int other)
{
    return [editor, slot, other]
    {
        // When copySlot refuses, neither the target slot nor its button changes.
        if (auto* e = liveEditor (editor); e != nullptr && e->processor.copySlot (slot, other))
        {
            e->refreshSlotAfterChange (other);
            e->flashSlotButton (other);
        }
    };
}

Action copyStateAction (SafeEditor editor, int slot)
{
    return [editor, slot]
    {
        if (auto* e = liveEditor (editor); e != nullptr && e->copySlotStateToClipboard (slot))
            e->flashSlotButton (slot);
    };
}

Action pasteStateAction (SafeEditor editor, int slot)
{
    return [editor, slot]
    {
        if (auto* e = liveEditor (editor); e != nullptr && e->pasteSlotStateFromClipboard (slot))
            e->flashButton (slotButton (*e, slot), 0.35f);
    };
}

Action resetSlotAction (SafeEditor editor, int slot)
{
    return [editor, slot]
    {
        if (auto* e = liveEditor (editor); e != nullptr && e->processor.resetSlotToDefault (slot))
        {
            e->refreshSlotAfterChange (slot);
            e->flashButton (slotButton (*e, slot), 0.3f);
        }
    };
}

Action closeStateMenuAction (SafeEditor editor)
{
    return [editor]
    {
        // This uses the raw component instead of liveEditor, because closeStateMenu has its own
        // teardown branch that dismisses the box at once.
        if (auto* e = editor.getComponent())
            e->closeStateMenu();
    };
}

// closeStateMenu asked for on another thread, run on the message thread if the editor is still there.
class CloseStateMenuAsync final : public juce::CallbackMessage
{
public:
    explicit CloseStateMenuAsync (VelkAudioProcessorEditor& editorToUse) : editor (&editorToUse) {}

    // Runs on the message thread; the SafePointer is null if the editor was deleted after the
    // message was posted.
    void messageCallback() override
    {
        if (editor != nullptr)
            editor->closeStateMenu();
    }

private:
    SafeEditor editor;
};

// A lock-free copy of the clipboard's fields that callers can keep after the lock is released.
struct ClipboardCopy
{
    juce::MemoryBlock blob;
    juce::String presetName;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;
};

ClipboardCopy readClipboard()
{
    auto& clipboard = getSlotStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    // Every field is copied under one hold of the lock, so the blob and its metadata always come
    // from the same copy.
    return { clipboard.blob, clipboard.presetName, clipboard.dirty, clipboard.hasBaseline, clipboard.baseline };
}
} // namespace

SlotStateClipboard& getSlotStateClipboard()
{
    // A function-local static, constructed on the first call and safe to initialise from any
    // thread.
    static SlotStateClipboard clipboard;
    return clipboard;
}

//==============================================================================
void VelkAudioProcessorEditor::showStateMenu (int slot, juce::Component& anchor)
{
    if (isBeingDestroyed)
        return;

    // Out-of-range slots are clamped: 5 becomes 1 (other 0), and -3 becomes 0 (other 1).
    const auto s = juce::jlimit (0, 1, slot);
    const auto other = 1 - s;

    // A menu that is still showing is closed first, so stateMenuCallout tracks only one box.
    if (auto* open = stateMenuCallout.getComponent(); dynamic_cast<juce::CallOutBox*> (open) != nullptr && open->isShowing())
        closeStateMenu();
    closePresetBrowser();

    // A state copied in any instance of this module, at any time, pastes as long as it parses.
    const auto pasteEnabled = processor.isValidSlotBlob (readClipboard().blob);

    const SafeEditor safe (this);
    auto menu = std::make_unique<ZarStateMenu> (s == 0 ? "Copy A to B" : "Copy B to A", pasteEnabled,
                                                copySlotToOtherAction (safe, s, other), copyStateAction (safe, s),
                                                pasteStateAction (safe, s), resetSlotAction (safe, s), closeStateMenuAction (safe));
    menu->setSize (menuWidth, menuHeight);

    // The anchor's bounds are converted into editor coordinates, then lifted by menuLiftPx.
    const auto target = getLocalArea (&anchor, anchor.getLocalBounds()).translated (0, -menuLiftPx);
    // The call-out takes ownership of the menu and deletes itself when it is dismissed.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), target, this);

    if (calloutLookAndFeel != nullptr && &box.getLookAndFeel() != calloutLookAndFeel.get())
        box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    box.updatePosition (target, getLocalBounds()); // the box hugs the menu now that it has no border or arrow
    // Lets the editor's ComponentListener callbacks hear when the box is hidden or deleted.
    box.addComponentListener (this);
    // The box starts fully transparent and fades in over 250 ms.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, fadeMs);

    stateMenuCallout = &box;
    updateZOrder();

    // An open embedded dialog is brought back above the new call-out.
    if (dialogCount > 0 && topDialog != nullptr)
        topDialog->toFront (true);
}

void VelkAudioProcessorEditor::closeStateMenu()
{
    // Without a MessageManager nothing can be posted or locked, so the pointer is left as it is.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // Off the message thread, the close is posted to run there later. No message is posted during
    // destruction, because it would outlive the editor's work.
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        if (! isBeingDestroyed)
            (new CloseStateMenuAsync (*this))->post();
        return;
    }

    // A cleared SafePointer or a component that is not a CallOutBox skips straight to resetting
    // the pointer.
    if (auto* box = dynamic_cast<juce::CallOutBox*> (stateMenuCallout.getComponent()))
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        // Stops the fade-in without jumping to its end state.
        animator.cancelAnimation (box, false);
        box->removeComponentListener (this);
        // Clicks during the fade-out fall through to whatever lies beneath the box.
        box->setInterceptsMouseClicks (false, false);

        // During teardown the box is dismissed at once, with no fade.
        if (isBeingDestroyed)
        {
            box->setLookAndFeel (nullptr);
            box->dismiss();
        }
        else
        {
            // The fade is only a picture (the proxy): the box itself leaves its modal state and hides now,
            // so a click on the slot button just after a choice reaches the button instead of being taken
            // as one that dismisses the call-out. The modal manager deletes the box shortly after.
            if (box->isShowing())
                animator.animateComponent (box, box->getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
            box->exitModalState (0);
            box->setVisible (false);
            box->setLookAndFeel (nullptr);
        }
    }

    // Reached on every message-thread path, so a later showStateMenu never sees a stale box.
    stateMenuCallout = nullptr;
}

//==============================================================================
bool VelkAudioProcessorEditor::copySlotStateToClipboard (int slot)
{
    // Scoped, so that every way out lets go: a lock left held would stall the host's next save,
    // restore or prepare for good.
    const juce::ScopedLock stateGuard (processor.stateLock);
    // Clamped, then cast to size_t for indexing the processor's per-slot arrays.
    const auto s = (size_t) juce::jlimit (0, 1, slot);

    juce::MemoryBlock blob;
    // If the slot's blob cannot be produced, the clipboard keeps its previous contents.
    if (! processor.getSlotStateBlob ((int) s, blob))
        return false;

    std::vector<float> baseline;
    // Each atomic baseline value is loaded into a plain float so the clipboard holds a stable
    // copy.
    baseline.reserve (processor.slotBaselines[s].size());
    for (const auto& value : processor.slotBaselines[s])
        baseline.push_back (value.load());

    auto& clipboard = getSlotStateClipboard();
    // Taken inside the state lock; pasteSlotStateFromClipboard never nests them the other way
    // round.
    const juce::ScopedLock clipboardGuard (clipboard.lock);

    juce::String names[2];
    processor.getSlotPresetNames (names[0], names[1]);

    // All five fields are written under one lock, so readClipboard never mixes one slot's blob
    // with another slot's metadata.
    clipboard.blob = std::move (blob);
    clipboard.presetName = names[s];
    clipboard.dirty = processor.slotDirty[s].load();
    clipboard.hasBaseline = processor.slotHasBaseline[s].load();
    clipboard.baseline = std::move (baseline);
    return true;
}

bool VelkAudioProcessorEditor::pasteSlotStateFromClipboard (int slot)
{
    const auto s = juce::jlimit (0, 1, slot);

    // The clipboard's lock is let go before the state lock is taken.
    const auto copied = readClipboard();
    // Checked before the state lock is taken; an empty or unparsable blob returns false and leaves
    // the slot unchanged.
    if (! processor.isValidSlotBlob (copied.blob))
        return false;

    const juce::ScopedLock stateGuard (processor.stateLock);
    if (! processor.setSlotStateBlob (s, copied.blob))
        return false;

    // A blank or whitespace-only name becomes "Factory/Default".
    const auto name = copied.presetName.trim();
    processor.setSlotMetadata (s, name.isNotEmpty() ? name : factoryDefaultName, copied.dirty, copied.hasBaseline,
                               copied.baseline);
    // Runs while the state lock is still held, so the display reads the state just written.
    refreshSlotAfterChange (s);
    return true;
}

//==============================================================================
void VelkAudioProcessorEditor::refreshSlotAfterChange (int slot)
{
    // Slots outside 0 to 1 are ignored.
    if (slot < 0 || slot > 1)
        return;

    // If the snapshot cannot be read, the name is refreshed separately and the dirty and baseline
    // flags are copied straight from the processor.
    if (! readSlotSnapshot (slot))
    {
        refreshSlotName (slot);
        slotSnapshots[(size_t) slot].dirty = processor.slotDirty[(size_t) slot].load();
        slotSnapshots[(size_t) slot].hasBaseline = processor.slotHasBaseline[(size_t) slot].load();
    }

    refreshPresetDisplay();
    repaint();
}

bool VelkAudioProcessorEditor::readSlotSnapshot (int slot)
{
    if (slot < 0 || slot > 1)
        return false;

    juce::ValueTree tree;
    // Fails when the processor cannot provide the slot's state tree, which sends the caller down
    // its fallback path.
    if (! processor.getSlotStateTree (slot, tree))
        return false;

    juce::String names[2];
    processor.getSlotPresetNames (names[0], names[1]);

    auto& snapshot = slotSnapshots[(size_t) slot];
    const auto name = names[slot].trim();
    // A blank name falls back to "Factory/Default". A readable snapshot always counts as having a
    // baseline.
    snapshot.presetName = name.isNotEmpty() ? name : juce::String ("Factory/Default");
    snapshot.hasBaseline = true;
    snapshot.dirty = processor.slotDirty[(size_t) slot].load();
    return true;
}
