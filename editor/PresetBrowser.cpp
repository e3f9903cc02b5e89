/*
 * Opens, positions and closes the preset browser call-out. showPresetBrowser groups the presets by
 * folder and orders the folders. It flattens them into rows that end with separator, save and
 * delete entries, then hands the rows and callbacks to a PresetCalloutContent inside an
 * asynchronous CallOutBox pinned under the header. closePresetBrowser may be called from any
 * thread and forwards itself to the message thread when needed. togglePresetBrowser adds a short
 * reopen block after each close. presetBrowserCallout holds the open box between these calls.
 */
#include "editor/VelkAudioProcessorEditor.h"

#include "editor/PresetCalloutContent.h"
#include "ui/UiClock.h"

#include <algorithm>

namespace
{
constexpr int browserWidth = 406;
constexpr int browserRowHeight = 28;
constexpr int browserMaxListHeight = 392;
constexpr int browserPadding = 8;
constexpr int browserLeftOfPrevButton = 80;
constexpr int browserGapBelowDisplay = 6;
constexpr int browserFadeInMs = 250;
// Milliseconds after a toggle-close during which a further toggle is ignored.
constexpr juce::uint32 browserReopenBlockMs = 220;

// Runs closePresetBrowser on the message thread for a caller on another thread.
class ClosePresetBrowserMessage final : public juce::CallbackMessage
{
public:
    explicit ClosePresetBrowserMessage (VelkAudioProcessorEditor& editorToClose) : editor (&editorToClose) {}

    void messageCallback() override
    {
        // The safe pointer is null if the editor was deleted before the message arrived, and then
        // nothing happens.
        if (auto* e = editor.getComponent())
            e->closePresetBrowser();
    }

private:
    juce::Component::SafePointer<VelkAudioProcessorEditor> editor;
};

// Converts an editor point into the space the box is placed in: its parent's coordinates when it
// has a parent, screen coordinates when it sits on the desktop.
juce::Point<int> editorPointInParentOf (const juce::Component& editor, const juce::Component& box, juce::Point<int> point)
{
    if (auto* parent = box.getParentComponent())
        return parent->getLocalPoint (&editor, point);
    return editor.localPointToGlobal (point);
}
} // namespace

//==============================================================================
void VelkAudioProcessorEditor::appendFolderRow (std::vector<ZarDialog::PresetRow>& rows, const juce::String& folder)
{
    // A folder row uses the folder name as its key and the upper-case form as its label, and is
    // never current.
    rows.push_back ({ ZarDialog::presetRowFolder, folder, folder.toUpperCase(), false });
}

void VelkAudioProcessorEditor::appendPresetRow (std::vector<ZarDialog::PresetRow>& rows, const PresetListEntry& entry,
                                                const juce::String& current)
{
    // The current mark is a case-insensitive name match, so the active preset is ticked even when
    // the stored name differs in case.
    rows.push_back ({ ZarDialog::presetRowPreset, entry.name, entry.displayName, entry.name.equalsIgnoreCase (current) });
}

void VelkAudioProcessorEditor::showPresetBrowser()
{
    using namespace ZarDialog;

    if (isBeingDestroyed)
        return;

    // The state menu is closed first, so at most one of the two call-outs is open.
    closeStateMenu();

    if (! presetListLoaded)
        refreshPresetList();

    const auto groups = collectPresetsByFolder();

    std::vector<juce::String> folders;
    for (const auto& [folder, entries] : groups.byFolder)
        folders.push_back (folder);

    // Case-insensitive natural order puts "Bass 2" before "Bass 10".
    std::sort (folders.begin(), folders.end(),
               [] (const juce::String& a, const juce::String& b) { return a.toLowerCase().compareNatural (b.toLowerCase()) < 0; });

    // The first folder named Factory, in any case, is rotated to the front; the others keep their
    // sorted order.
    if (const auto factory = std::find_if (folders.begin(), folders.end(), [] (const auto& f) { return f.equalsIgnoreCase ("Factory"); });
        factory != folders.end())
        std::rotate (folders.begin(), factory, std::next (factory));

    const auto& activeName = slotSnapshots[(size_t) activeSlot].presetName;
    const auto current = canonicalPresetName (presetStoreRef, activeName);

    std::vector<PresetRow> rows;
    for (const auto& folder : folders)
    {
        appendFolderRow (rows, folder);
        for (const auto& entry : groups.byFolder.at (folder))
            appendPresetRow (rows, entry, current);
    }

    rows.push_back ({ presetRowSeparator, {}, {}, false });
    rows.push_back ({ presetRowSave, {}, {}, false });
    rows.push_back ({ presetRowDelete, {}, {}, false });

    // Delete is offered only when the active slot's preset isn't a factory preset.
    const auto deleteEnabled = ! isFactoryPresetName (activeName);

    int visibleRows = 0;
    auto expanded = true;
    // Counts the rows the list will show: a folder absent from folderExpanded counts as expanded,
    // presets under a collapsed folder are skipped, and the separator and two action rows always
    // count.
    for (const auto& row : rows)
    {
        if (row.kind == presetRowFolder)
        {
            const auto state = folderExpanded.find (row.name);
            expanded = state == folderExpanded.end() || state->second;
        }
        else if (row.kind == presetRowPreset && ! expanded)
        {
            continue;
        }
        ++visibleRows;
    }

    const juce::Component::SafePointer<VelkAudioProcessorEditor> safeThis (this);
    // Each callback goes through a safe pointer because the box can outlive the editor.
    auto onPresetChosen = [safeThis] (const juce::String& name)
    {
        if (safeThis != nullptr)
            safeThis->loadPresetByName (name);
    };
    auto onSavePresetChosen = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->savePresetFlow();
    };
    auto onDeletePresetChosen = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->deletePresetFlow();
    };
    auto onBrowserDismissed = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->closePresetBrowser();
    };

    auto content = std::make_unique<PresetCalloutContent> (std::move (rows), std::move (onPresetChosen), std::move (onSavePresetChosen),
                                                           std::move (onDeletePresetChosen), deleteEnabled, &folderExpanded,
                                                           std::move (onBrowserDismissed));

    // The header stays lit while its menu is open.
    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", true);
    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
        button->setHoverTarget (1.0f);

    const auto anchorX = prevPresetButton.getX() - browserLeftOfPrevButton;
    const auto displayBottom = presetDisplayButton.getBottom();
    const juce::Point<int> anchor { anchorX, displayBottom + browserGapBelowDisplay };
    // For example 20 visible rows need 560, capped at 392, plus 8 padding gives 400; 5 rows give
    // 148.
    const auto height = std::min (visibleRows * browserRowHeight, browserMaxListHeight) + browserPadding;
    content->setSize (browserWidth, height);

    auto* contentPtr = content.get();
    // The target area is a one-pixel strip along the display's bottom edge; the box's own
    // placement around it is overridden just below.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { anchorX, displayBottom, browserWidth, 1 }, this);

    box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    box.addComponentListener (this);
    box.setSize (browserWidth, height);

    const auto p = editorPointInParentOf (*this, box, anchor);
    box.setTopLeftPosition (p);
    contentPtr->setAnchorPosition (p);

    // The box places itself around its target area; pin it again once its first layout has settled.
    const juce::Component::SafePointer<juce::Component> safeBox (&box), safeContent (contentPtr);
    // Re-pinned after 1 and 16 ms; each delayed call checks that the editor still exists, and
    // repositionPresetBrowser checks the box.
    for (const auto delayMs : { 1, 16 })
        juce::Timer::callAfterDelay (delayMs, [safeThis, safeBox, safeContent, anchor]
        {
            if (safeThis != nullptr)
                safeThis->repositionPresetBrowser (anchor, safeBox, safeContent);
        });

    // Starts fully transparent so the fade runs from 0 over 250 ms.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, browserFadeInMs);

    // Stored so toggle and close can find the box; updateZOrder then raises it.
    presetBrowserCallout = &box;
    updateZOrder();
}

void VelkAudioProcessorEditor::repositionPresetBrowser (juce::Point<int> anchorInEditor,
                                                        juce::Component::SafePointer<juce::Component> box,
                                                        juce::Component::SafePointer<juce::Component> content)
{
    if (box == nullptr)
        return;

    // The anchor stays in editor coordinates and is converted on each call, because the box's
    // parent decides the target space.
    const auto p = editorPointInParentOf (*this, *box, anchorInEditor);
    box->setTopLeftPosition (p);

    if (auto* list = dynamic_cast<ZarDialog::PresetCalloutContent*> (content.getComponent()))
        list->setAnchorPosition (p);
}

void VelkAudioProcessorEditor::closePresetBrowser()
{
    // Without a message manager there is nothing to post to, so the call returns.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The host may tear the editor down on another thread while holding the message-manager lock;
    // that counts as the message thread here, so the browser goes with the editor.
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        // The close is posted only while isBeingDestroyed is false; otherwise nothing is done from
        // this thread.
        if (! isBeingDestroyed)
            (new ClosePresetBrowserMessage (*this))->post();
        return;
    }

    if (auto* box = dynamic_cast<juce::CallOutBox*> (presetBrowserCallout.getComponent()))
    {
        // A close during the fade-in is immediate and leaves nothing half transparent.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
        box->removeComponentListener (this);
        box->setLookAndFeel (nullptr);
        // Not dismiss(), which only posts the close: the box would stay modal until that message and take
        // the keys already queued behind the click that closed it, such as the Return for the dialog a
        // browser action has just opened. The modal manager still deletes the box later.
        box->exitModalState (0);
        box->setVisible (false);
    }

    // Cleared, and the header hover locks released, whether or not a box was open.
    presetBrowserCallout = nullptr;
    clearHeaderHoverLocks();
}

void VelkAudioProcessorEditor::togglePresetBrowser()
{
    if (isBeingDestroyed)
        return;

    // With a box open a toggle closes it and starts the reopen block; otherwise it opens a box
    // only after the block has run out.
    if (presetBrowserCallout != nullptr)
    {
        closePresetBrowser();
        blockBrowserReopen();
    }
    else if (! isBrowserReopenBlocked())
    {
        showPresetBrowser();
    }
}

bool VelkAudioProcessorEditor::isBrowserReopenBlocked() const
{
    // For example a toggle-close at 1000 ms blocks reopening until 1220 ms.
    return zarnok::ui::UiClock::nowMs() < browserReopenTime;
}

void VelkAudioProcessorEditor::blockBrowserReopen()
{
    browserReopenTime = zarnok::ui::UiClock::nowMs() + browserReopenBlockMs;
}
