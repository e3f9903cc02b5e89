/*
 * Turns the preset store's file list into the editor's sorted, folder-grouped preset list, and
 * runs the load, save and delete flows on top of it. refreshPresetList fills presetList, which
 * collectPresetsByFolder and defaultPresetName read; the save and delete flows refresh it first if
 * presetListLoaded is still false. Save and delete go through dialogs whose answers reach static
 * handlers holding a SafePointer, so a destroyed editor makes them return early. A successful
 * save, and any delete that gets past its checks, ends with refreshPresetList then
 * loadPresetByName, which records the loaded name for the active slot and recaptures that slot's
 * baseline.
 */
#include "editor/VelkAudioProcessorEditor.h"

#include "engine/ParameterIds.h"
#include "ui/DialogContents.h"

#include <algorithm>

namespace
{
// The fallback preset name; refreshPresetList appends it if the store doesn't list it, so
// presetList always holds it after a refresh.
const juce::String defaultPreset { "Factory/Default" };

// Lowercasing both sides makes the natural comparison case-insensitive, so "Pad 2" sorts before
// "pad 10".
int compareNaturalIgnoringCase (const juce::String& a, const juce::String& b)
{
    return a.toLowerCase().compareNatural (b.toLowerCase());
}

// The name a file has in the library: its path below the root, "/" separators, no ".zar".
juce::String presetNameOfFile (const PresetStore& store, const juce::File& file)
{
    // Backslashes become "/" so names match across platforms; the last ".zar" and everything after
    // it is cut, e.g. "User/Bass.zar" gives "User/Bass".
    const auto relative = file.getRelativePathFrom (store.getPresetsRoot()).replaceCharacter ('\\', '/');
    const auto extension = relative.lastIndexOf (".zar");
    return extension >= 0 ? relative.substring (0, extension) : relative;
}

void showMessage (juce::Component* editor, const juce::String& title, const juce::String& message)
{
    // A one-button notice: no second button label, and the answer is ignored.
    showConfirmDialog (editor, title, message, "OK", {}, [] (int) {});
}
} // namespace

//==============================================================================
bool splitPresetName (const juce::String& name, juce::String& folder, juce::String& leaf)
{
    // Folder is the text before the first slash and leaf the text after the last, so
    // "Factory/Bass/Deep" gives "Factory" and "Deep". No slash, a leading slash or a trailing
    // slash returns false with both outputs untouched.
    const auto firstSlash = name.indexOfChar ('/');
    if (firstSlash <= 0 || firstSlash == name.length() - 1)
        return false;

    folder = name.substring (0, firstSlash);
    leaf = name.fromLastOccurrenceOf ("/", false, false);
    // Reached with a non-empty folder, so false here means an empty leaf, e.g. "A/B/"; folder has
    // already been written by then.
    return folder.isNotEmpty() && leaf.isNotEmpty();
}

bool isFactoryPresetName (const juce::String& name)
{
    // Any foldered name not under "User/" (any case) counts as factory; a bare name like "Default"
    // does not.
    const auto n = name.trim().replaceCharacter ('\\', '/');
    return n.containsChar ('/') && ! n.startsWithIgnoreCase ("User/");
}

juce::String canonicalPresetName (const PresetStore* store, const juce::String& name)
{
    const auto n = name.trim();
    if (store == nullptr || n.isEmpty())
        return n;

    // Only a name that resolves to an existing file is rewritten, to that file's own path below
    // the root; otherwise the trimmed input comes back.
    const auto file = store->resolvePresetFile (name);
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return n;

    return presetNameOfFile (*store, file);
}

bool PresetEntryLess::operator() (const PresetListEntry& a, const PresetListEntry& b) const
{
    // With pinDefault, "Factory/Default" in any case sorts ahead of every other entry; returning
    // aDefault puts a first exactly when a is the default and b isn't.
    if (pinDefault)
    {
        const auto aDefault = a.name.equalsIgnoreCase (defaultPreset), bDefault = b.name.equalsIgnoreCase (defaultPreset);
        if (aDefault != bDefault)
            return aDefault;
    }

    return compareNaturalIgnoringCase (a.displayName, b.displayName) < 0;
}

//==============================================================================
void VelkAudioProcessorEditor::refreshPresetList()
{
    // Without a store the old list stays and presetListLoaded is not set, so later callers try
    // again.
    if (presetStoreRef == nullptr)
        return;

    presetList.clear();
    for (const auto& listed : presetStoreRef->listPresetNames())
    {
        const auto name = listed.trim();
        if (name.isEmpty())
            continue;

        juce::String folder, leaf;
        // Display name is the leaf for foldered names and the whole name otherwise, e.g.
        // "User/Warm" shows as "Warm".
        presetList.push_back ({ name, splitPresetName (name, folder, leaf) ? leaf : name, isFactoryPresetName (name) });
    }

    // Sorting by full name keeps each folder's entries together.
    std::sort (presetList.begin(), presetList.end(),
               [] (const auto& a, const auto& b) { return compareNaturalIgnoringCase (a.name, b.name) < 0; });

    const auto hasDefault = std::any_of (presetList.begin(), presetList.end(),
                                         [] (const auto& e) { return e.name.equalsIgnoreCase (defaultPreset); });
    // Appended after the sort, so a missing default ends up last in presetList.
    if (! hasDefault)
        presetList.push_back ({ defaultPreset, "Default", true });

    presetListLoaded = true;
}

PresetFolderGroups VelkAudioProcessorEditor::collectPresetsByFolder() const
{
    PresetFolderGroups groups;

    for (const auto& entry : presetList)
    {
        juce::String folder, leaf;
        // Foldered entries are filed under their folder text with the leaf as display name;
        // unsplittable names stay ungrouped as they are.
        if (splitPresetName (entry.name, folder, leaf))
            groups.byFolder[folder].push_back ({ entry.name, leaf, entry.isFactory });
        else
            groups.ungrouped.push_back (entry);
    }

    // Only a folder named "Factory" (any case) pins Default to its top; other folders sort purely
    // by display name.
    for (auto& [folder, entries] : groups.byFolder)
        std::sort (entries.begin(), entries.end(), PresetEntryLess { folder.equalsIgnoreCase ("Factory") });

    std::sort (groups.ungrouped.begin(), groups.ungrouped.end(),
               [] (const auto& a, const auto& b) { return compareNaturalIgnoringCase (a.name, b.name) < 0; });

    // Guarantees at least one row, e.g. when no store ever filled presetList.
    if (groups.byFolder.empty() && groups.ungrouped.empty())
        groups.ungrouped.push_back ({ defaultPreset, "Default", true });

    return groups;
}

juce::String VelkAudioProcessorEditor::defaultPresetName()
{
    if (! presetListLoaded)
        refreshPresetList();

    // A name counts only if the store resolves it to a non-empty path of an existing file.
    const auto exists = [this] (const juce::String& name)
    {
        if (presetStoreRef == nullptr || name.isEmpty())
            return false;
        const auto file = presetStoreRef->resolvePresetFile (name);
        return file.getFullPathName().isNotEmpty() && file.existsAsFile();
    };

    // Preference order: "Factory/Default", then bare "Default", then the first entry that exists
    // in presetList order; if none exist, "Factory/Default" is returned anyway.
    if (exists (defaultPreset))
        return defaultPreset;
    if (exists ("Default"))
        return "Default";
    for (const auto& entry : presetList)
        if (exists (entry.name))
            return entry.name;
    return defaultPreset;
}

//==============================================================================
void VelkAudioProcessorEditor::loadPresetByName (const juce::String& name)
{
    // juce::CriticalSection is re-entrant, so writePresetAndLoad can call this while already
    // holding the same lock.
    const juce::ScopedLock lock (processor.stateLock);

    if (presetStoreRef == nullptr)
        return;

    // The browser is closed before anything else, even if the load later fails.
    closePresetBrowser();

    auto n = name.trim();
    if (n.isEmpty())
        n = defaultPresetName();

    const auto file = presetStoreRef->resolvePresetFile (n);

    // The preset goes into the processor's live slot, whatever the editor last showed.
    syncActiveSlotFromProcessor();
    const auto slot = activeSlot;

    auto* bypass = processor.apvts.getParameter (ParamIDs::bypassOn);
    // Bypass is read before loading so the preset's stored bypass value can be undone afterwards.
    const auto wasBypassed = bypass != nullptr && bypass->getValue() > 0.5f;

    if (! presetStoreRef->loadPresetFromFile (file))
    {
        showMessage (this, "Preset not loaded", "We couldn't load this preset. Please try again.");
        return;
    }

    // Restored only when the load changed it, so the host isn't notified needlessly.
    if (bypass != nullptr && bypass->getValue() != (wasBypassed ? 1.0f : 0.0f))
        bypass->setValueNotifyingHost (wasBypassed ? 1.0f : 0.0f);

    // The slot name comes from the resolved file, so it follows the file's spelling rather than
    // the request's.
    const auto loadedName = presetNameOfFile (*presetStoreRef, file);
    slotSnapshots[(size_t) slot].presetName = loadedName;
    processor.setSlotPresetName (slot, loadedName);

    refreshIndicators();
    updateLimiterModeButton();
    updateFilterAndPolarityButtons();
    updateChannelModeButton();

    // The flash overlays the preset display; any open dialog is then brought back above it.
    presetLoadFlash.setBounds (presetDisplayButton.getBounds());
    presetLoadFlash.toFront (false);
    presetLoadFlash.flash (50, 300, 0.4f, 1);
    if (dialogCount > 0 && topDialog != nullptr)
        topDialog->toFront (true);

    auto& snapshot = slotSnapshots[(size_t) slot];
    // Baseline is cleared, recaptured by the processor, then dirty and hasBaseline are copied back
    // from the processor's atomics so the display shows the freshly loaded state.
    snapshot.hasBaseline = false;
    processor.captureSlotBaseline (slot);
    snapshot.dirty = processor.slotDirty[(size_t) slot].load();
    snapshot.hasBaseline = processor.slotHasBaseline[(size_t) slot].load();
    refreshPresetDisplay();
}

//==============================================================================
void VelkAudioProcessorEditor::savePresetFlow()
{
    if (! presetListLoaded)
        refreshPresetList();

    // activeSlot is clamped to 0..1 so the snapshot index stays in range.
    const auto current = slotSnapshots[(size_t) juce::jlimit (0, 1, activeSlot)].presetName.trim();

    juce::String proposal ("My Preset");
    // The proposal is the current preset's leaf, e.g. "User/Warm Pad" proposes "Warm Pad"; an
    // empty or default current name keeps "My Preset".
    if (current.isNotEmpty() && ! current.equalsIgnoreCase (defaultPreset))
    {
        juce::String folder, leaf;
        proposal = (splitPresetName (current, folder, leaf) ? leaf : current).trim();
        if (proposal.isEmpty())
            proposal = "My Preset";
    }

    // The callback holds a SafePointer, so confirmPresetName sees null if the editor is gone when
    // the dialog answers.
    showPresetNameDialog (this, "Save Preset", "Enter a name for the new preset", proposal,
                          [safe = juce::Component::SafePointer<VelkAudioProcessorEditor> (this)] (int result, const juce::String& name)
                          { confirmPresetName (safe, result, name); });
}

void VelkAudioProcessorEditor::confirmPresetName (juce::Component::SafePointer<VelkAudioProcessorEditor> editor, int result,
                                                  const juce::String& enteredName)
{
    if (editor == nullptr)
        return;

    if (result != dialogConfirmed)
    {
        editor->repaint();
        return;
    }

    juce::String error;
    // A name that sanitises to empty, or a missing store, stops here with the invalid-name notice.
    const auto clean = PresetStore::sanitisePresetName (enteredName, error).trim();
    auto* store = editor->presetStoreRef;

    if (clean.isEmpty() || store == nullptr)
    {
        showMessage (editor, "Invalid Name", "This preset name can't be used. Please choose another name.");
        editor->repaint();
        return;
    }

    // Ask about the very file the write will replace: the store resolves "User/<name>" for both.
    const auto target = store->resolvePresetFile ("User/" + clean);
    // With no file to replace, the preset is written without asking.
    if (! target.existsAsFile())
    {
        editor->writePresetAndLoad (clean);
        editor->repaint();
        return;
    }

    // The answer callback keeps the cleaned name and re-checks the editor before writing.
    showConfirmDialog (editor, "Overwrite Preset", "\"" + clean + "\" already exists. Overwrite it?", "OVERWRITE", "CANCEL",
                       [editor, clean] (int answer)
                       {
                           if (editor == nullptr)
                               return;
                           if (answer == dialogConfirmed)
                               editor->writePresetAndLoad (clean);
                           editor->repaint();
                       });
}

void VelkAudioProcessorEditor::writePresetAndLoad (const juce::String& name)
{
    const juce::ScopedLock lock (processor.stateLock);

    if (presetStoreRef == nullptr)
        return;

    juce::String savedName;
    // savedName is what the store reports and is what gets loaded, so it may differ from the
    // requested name.
    const auto result = presetStoreRef->saveUserPreset (name, savedName);

    // Code 0 refreshes the list before loading so the new preset is listed; codes 1 and 7 get
    // their own notices and any other code the generic one.
    if (result.code == 0)
    {
        refreshPresetList();
        loadPresetByName (savedName);
    }
    else if (result.code == 1)
    {
        showMessage (this, "Invalid Name", "This preset name can't be used. Please choose another name.");
    }
    else if (result.code == 7)
    {
        showMessage (this, "Save Failed", "We couldn't save your preset. Please try again.");
    }
    else
    {
        showMessage (this, "Preset not saved", "We couldn't save your preset. Please try again.");
    }
}

void VelkAudioProcessorEditor::deletePresetFlow()
{
    if (! presetListLoaded)
        refreshPresetList();

    const auto current = slotSnapshots[(size_t) juce::jlimit (0, 1, activeSlot)].presetName;

    if (current.isEmpty())
    {
        showMessage (this, "Delete Preset", "No preset selected. Select a preset to delete.");
        return;
    }

    // This refusal goes by the name alone; the file location is checked again before deleting.
    if (isFactoryPresetName (current))
    {
        showMessage (this, "Delete Preset", "Factory presets cannot be deleted.");
        return;
    }

    juce::String folder, leaf;
    const auto shown = splitPresetName (current, folder, leaf) ? leaf : current;

    // The answer acts on the preset the question named, whatever the slot shows by then.
    showConfirmDialog (this, "Delete Preset", "Are you sure you want to permanently delete\n\"" + shown + "\"?", "Delete", "Cancel",
                       [safe = juce::Component::SafePointer<VelkAudioProcessorEditor> (this), current] (int result)
                       { deletePresetFile (safe, result, current); });
}

void VelkAudioProcessorEditor::deletePresetFile (juce::Component::SafePointer<VelkAudioProcessorEditor> editor, int result,
                                                 const juce::String& confirmedName)
{
    if (editor == nullptr)
        return;

    if (result != dialogConfirmed)
    {
        editor->repaint();
        return;
    }

    const auto fail = [&editor] { showMessage (editor, "Delete Preset", "We couldn't delete this preset. Please try again."); };
    auto* store = editor->presetStoreRef;

    if (store == nullptr || confirmedName.isEmpty())
    {
        fail();
        return;
    }

    // A resolved file that doesn't exist raises no error and still falls through to refresh and
    // load the default.
    const auto file = store->resolvePresetFile (confirmedName);
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
    {
        // Deletion goes ahead only for a file inside the user folder and outside the factory
        // folder; either check or a failed delete shows the failure notice.
        if (file.isAChildOf (store->getFactoryFolder()) || ! file.isAChildOf (store->getUserFolder()) || ! file.deleteFile())
        {
            fail();
            return;
        }
    }

    editor->refreshPresetList();
    // After a delete the active slot always gets the default preset.
    editor->loadPresetByName (defaultPreset);
    editor->repaint();
}
