#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

class PresetStore;

// One preset of the editor's flat list.
struct PresetListEntry
{
    juce::String name;         // folder, "/", file name without extension
    juce::String displayName;  // the part after the last "/", or the whole name
    bool isFactory = false;
};

struct PresetFolderGroups
{
    std::map<juce::String, std::vector<PresetListEntry>> byFolder;  // exact comparison: "drums" and "Drums" differ
    std::vector<PresetListEntry> ungrouped;
};

namespace ZarDialog
{
enum PresetRowKind
{
    presetRowFolder = 0,
    presetRowPreset = 1,
    presetRowSeparator = 2,
    presetRowSave = 3,
    presetRowDelete = 4
};

struct PresetRow
{
    PresetRowKind kind = presetRowPreset;
    juce::String name;
    juce::String label;
    bool isCurrent = false;
};
} // namespace ZarDialog

// Preset names: the path below the preset root with "/" separators and no ".zar".
bool splitPresetName (const juce::String& name, juce::String& folder, juce::String& leaf);
bool isFactoryPresetName (const juce::String& name);
juce::String canonicalPresetName (const PresetStore* store, const juce::String& name);

// Orders a folder's entries by display name, with "Factory/Default" first when pinned.
struct PresetEntryLess
{
    bool pinDefault = false;
    bool operator() (const PresetListEntry& a, const PresetListEntry& b) const;
};
