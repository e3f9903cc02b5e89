#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <initializer_list>
#include <memory>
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
    std::optional<double> seconds;           // editor: close by itself after this long
    bool openEditor = true;                  // editor: false runs the audio session without a window
    int instances = 1;                       // editor: plug-in instances, each in its own window, in this one process
    bool fatalXErrors = false;               // editor: an X error on the plug-in's connection ends the process
};

int runInfo (const Arguments&);

// From now on an X error on any connection but this program's own ends the process with exit code 3, as
// GTK hosts end on X errors; JUCE's own handler still takes this program's. Message thread, with a display.
void makePluginXErrorsFatal();
int runRender (const Arguments&);
int runState (const Arguments&);

// The editor command lives in the application's message loop: it reports its exit code through onFinished
// once its window is closed (or --seconds ran out); close() ends it as the close button would.
class EditorSession
{
public:
    virtual ~EditorSession() = default;
    virtual void close() = 0;
};

std::unique_ptr<EditorSession> startEditorSession (const Arguments&, std::function<void (int exitCode)> onFinished);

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

// Sets the main input and output bus to the same channel count; false if the plug-in refuses it.
bool setMainLayout (juce::AudioPluginInstance&, int numChannels);

// A VST3 host keeps a plug-in's own chunk as the "IComponent" part of its state; these move a bare chunk
// in and out of that wrapping, so tests can hand the plug-in exactly the bytes a session would.
juce::MemoryBlock wrapComponentState (const juce::MemoryBlock& chunk);
juce::MemoryBlock unwrapComponentState (const juce::MemoryBlock& hostState);

// Writes the plug-in's chunk, as a session would store it, to a file; fails the command if it cannot.
void saveChunk (juce::AudioPluginInstance&, const juce::File&);

juce::HostedAudioProcessorParameter& findParameter (juce::AudioPluginInstance&, const juce::String& id);

// Applies the settings in command-line order and prints one `set` line for each.
void applySettings (juce::AudioPluginInstance&, const std::vector<ParameterSetting>&);

//==============================================================================
juce::String exactText (float value);
void printLine (std::initializer_list<juce::String> fields);
void printLine (const juce::StringArray& fields);
} // namespace velkhost
