#include "editor/VelkAudioProcessorEditor.h"

void VelkAudioProcessorEditor::showStateMenu (int, juce::Component&) {}

void VelkAudioProcessorEditor::closeStateMenu() { stateMenuCallout = nullptr; }

bool VelkAudioProcessorEditor::copySlotStateToClipboard (int) { return false; }

bool VelkAudioProcessorEditor::pasteSlotStateFromClipboard (int) { return false; }

void VelkAudioProcessorEditor::refreshSlotAfterChange (int slot)
{
    if (slot < 0 || slot > 1)
        return;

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
    if (! processor.getSlotStateTree (slot, tree))
        return false;

    juce::String names[2];
    processor.getSlotPresetNames (names[0], names[1]);

    auto& snapshot = slotSnapshots[(size_t) slot];
    const auto name = names[slot].trim();
    snapshot.presetName = name.isNotEmpty() ? name : juce::String ("Factory/Default");
    snapshot.hasBaseline = true;
    snapshot.dirty = processor.slotDirty[(size_t) slot].load();
    return true;
}
