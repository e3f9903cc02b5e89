#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

struct ShippedPresetEntry
{
    juce::String fileName;   // the embedded resource's file name, e.g. "Big Snap.zar"
    juce::String targetPath; // relative to the preset root, e.g. "Drums/Big Snap.zar"
};

struct PresetInstallResult
{
    int missingResourceCount = 0;
    int failureCount = 0;
    bool markerWritten = false;
};

// Whether the last factory-preset install (or clean-up) in this process had problems.
extern std::atomic<bool> presetInstallHadProblems;

inline constexpr const char* shippedPresetsMarkerName = ".zarnok-shipped-presets-v1.txt";

std::vector<ShippedPresetEntry> buildShippedPresetTable();
PresetInstallResult installShippedPresets (const juce::File& presetsRoot, const std::vector<ShippedPresetEntry>& table);
void removeLegacyFactoryCopies (const juce::File& presetsRoot);

juce::String normalisePresetRelativePath (const juce::String& path);
bool fileMatchesData (const juce::File& file, const void* bytes, size_t length);
bool writeFileViaTemporary (const juce::File& file, const void* bytes, size_t length);
