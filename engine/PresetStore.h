#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

struct PresetSaveResult
{
    int code = 0; // 0 saved; 1 bad name; 2 no folder; 3 no write access; 4..6 write failures; 7 no XML
    juce::String message;
};

// The preset library on disk: <app data>/<maker>/<product>/Presets, with "Factory", "User" and
// the factory folders. Message thread only; nothing is cached, every call asks the file system.
class PresetStore
{
public:
    PresetStore (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& processorStateLock,
                 const juce::String& makerName, const juce::String& productName, std::atomic<bool>* applyingState,
                 std::atomic<bool>* loadingState, std::function<void (const juce::String&)> presetLoaded);

    bool loadPresetFromFile (const juce::File& file);
    bool loadDefaultPreset();
    void saveDefaultPresetFromCurrent();

    juce::StringArray listPresetNames() const;
    juce::File resolvePresetFile (const juce::String& presetName) const;

    static juce::String sanitisePresetName (const juce::String& name, juce::String& error);
    static bool isReservedDeviceName (const juce::String& upperCaseName);

    PresetSaveResult saveUserPreset (const juce::String& name, juce::String& savedName);
    PresetSaveResult savePresetToFile (const juce::File& target);
    PresetSaveResult preparePresetTarget (const juce::File& target);

    const juce::File& getPresetsRoot() const noexcept { return presetsRoot; }
    const juce::File& getFactoryFolder() const noexcept { return factoryFolder; }
    const juce::File& getUserFolder() const noexcept { return userFolder; }

private:
    juce::String presetNameForFile (const juce::File& file) const;

    juce::AudioProcessorValueTreeState& apvts;
    juce::CriticalSection& stateLock;
    std::atomic<bool>* applyingStateFlag;
    std::atomic<bool>* loadingStateFlag;
    std::function<void (const juce::String&)> onPresetLoaded;
    juce::File presetsRoot, factoryFolder, userFolder;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
