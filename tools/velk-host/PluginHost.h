#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <optional>
#include <vector>

namespace velkhost
{
enum ExitCode
{
    exitOk = 0,
    exitFailed = 1,
    exitUsage = 2
};

// Thrown to end a command; main prints the message to stderr and exits with the code.
struct HostError
{
    int exitCode;
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message);
[[noreturn]] void usageError (const juce::String& message);

struct ParameterSetting
{
    juce::String id;
    juce::String value;
    bool isNormalised = false;
};

struct Arguments
{
    juce::String command;
    juce::StringArray positional;
    int blockSize = 512;
    std::optional<double> sampleRate;
    std::vector<ParameterSetting> settings;
    juce::String loadStateFrom, saveStateTo; // state: a chunk to start from, where to write the restored one
};

int runInfo (const Arguments&);
int runRender (const Arguments&);
int runState (const Arguments&);

//==============================================================================
// Loads one .vst3 bundle the way a DAW's scanner does, then hands out fresh instances of it.
class PluginLoader
{
public:
    explicit PluginLoader (const juce::String& bundlePath);

    const juce::PluginDescription& getDescription() const noexcept { return description; }
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

juce::HostedAudioProcessorParameter& findParameter (juce::AudioPluginInstance&, const juce::String& id);

// Applies the settings in command-line order and prints one `set` line for each.
void applySettings (juce::AudioPluginInstance&, const std::vector<ParameterSetting>&);

//==============================================================================
juce::String exactText (float value);
void printLine (std::initializer_list<juce::String> fields);
} // namespace velkhost
