#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "../common/Measurement.h"

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace velkbench
{
inline constexpr double hostSampleRate = 48000.0;

// Loads plug-ins as a DAW does: VELK's own bundle through VST3, the peers through LV2.
class PluginLoader
{
public:
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, int blockSize, juce::String& error);
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& uri, int blockSize, juce::String& error);

    // The LV2 format scans the default LV2 folders when it is made; this asks that scan.
    bool isLv2Installed (const juce::String& uri);

private:
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat&, const juce::String& fileOrIdentifier,
                                                     int blockSize, juce::String& error);

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};

// A parameter set from text, through the plug-in's own parser. `id` may be a JUCE string ID (VELK's,
// which VST3 shows hashed) or an LV2 port symbol.
struct ParameterSetting
{
    juce::String id, text;
};

// Prepares the plug-in for stereo at the material's rate, applies the settings, runs the material
// through it once to warm it up, then times `runs` runs. Returns nothing, with a reason, when the
// plug-in cannot take stereo or lacks a parameter.
std::optional<Measurement> timeSettled (juce::AudioPluginInstance&, const StereoSignal&, int blockSize,
                                        const std::vector<ParameterSetting>&, int runs, juce::String& error);

// Buses and parameters, for checking what a peer does per sample.
void printPorts (juce::AudioPluginInstance&, std::ostream&);
} // namespace velkbench
