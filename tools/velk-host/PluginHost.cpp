/*
 * Shared plumbing for the host's commands. Errors become HostError exceptions that carry an exit
 * code. PluginLoader turns one bundle path into a description, then into as many instances as a
 * command asks for. The state helpers move a bare component chunk in and out of the XML wrapping
 * the host keeps. Parameters are found by string ID or by its hashed number and set through their
 * normalised value, and each record goes to stdout as one tab-separated line.
 */
#include "PluginHost.h"

#include <cstdio>
#include <iostream>

namespace velkhost
{
// Throwing instead of returning lets callers such as findParameter end without a return statement
// after the call.
void fail (const juce::String& message) { throw HostError { exitFailed, message }; }
void usageError (const juce::String& message) { throw HostError { exitUsage, message }; }

//==============================================================================
PluginLoader::PluginLoader (const juce::String& bundlePath)
{
    // A relative path resolves against the working directory; getChildFile leaves an absolute one
    // unchanged.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (! bundle.exists())
        fail ("no plug-in at " + bundle.getFullPathName());

    // The format manager takes ownership of this pointer, and vst3 stays usable here for the scan
    // below.
    auto* vst3 = new juce::VST3PluginFormat();
    formats.addFormat (vst3);

    juce::OwnedArray<juce::PluginDescription> found;
    vst3->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        fail ("not a loadable VST3 plug-in: " + bundle.getFullPathName());

    // A bundle that exposes several plug-ins yields only the first, and every instance made later
    // comes from this one description.
    description = *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::createInstance (double sampleRate, int blockSize)
{
    juce::String error;
    // Each call builds a new, independent instance; the manager's error text ends up in the
    // failure message.
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        fail ("could not create " + description.name + ": " + error);

    return instance;
}

//==============================================================================
bool setMainLayout (juce::AudioPluginInstance& plugin, int numChannels)
{
    auto layout = plugin.getBusesLayout();
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);

    // Only bus 0 on each side is changed, and any further buses keep their layout;
    // canonicalChannelSet gives mono for 1 and stereo for 2.
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    layout.inputBuses.getReference (0) = set;
    layout.outputBuses.getReference (0) = set;
    return plugin.setBusesLayout (layout);
}

juce::MemoryBlock wrapComponentState (const juce::MemoryBlock& chunk)
{
    juce::XmlElement state ("VST3PluginState");
    // The chunk travels as base64 text inside one IComponent child, and copyXmlToBinary adds
    // JUCE's binary header so that getXmlFromBinary can read it back.
    state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    return wrapped;
}

juce::MemoryBlock unwrapComponentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    // Host state that is not this XML, or that lacks an IComponent child, gives an empty block.
    if (auto state = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = state->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText().trim());
    return chunk;
}

void saveChunk (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto chunk = unwrapComponentState (hostState);
    // An empty chunk counts as a failure just like a write error, and the short-circuit means
    // replaceWithData is never called for it.
    if (chunk.isEmpty() || ! file.replaceWithData (chunk.getData(), chunk.getSize()))
        fail ("cannot write the state file " + file.getFullPathName());
}

//==============================================================================
namespace
{
// JUCE plug-ins export each parameter under a hash of its string ID (top bit cleared, as JUCE
// does by default), so "inputGain" finds the same parameter as the number `info` prints.
juce::String vst3IdForJuceParameterId (const juce::String& id)
{
    // hashCode is a signed int; casting to uint32 before masking keeps the result a non-negative
    // decimal string like the IDs the hosted parameters report.
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}
} // namespace

juce::HostedAudioProcessorParameter& findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto hashedId = vst3IdForJuceParameterId (id);

    // A parameter matches by its literal ID or by the hashed form, so both the name and the number
    // work; the first match in index order wins.
    for (int i = 0; i < plugin.getParameters().size(); ++i)
        if (auto* parameter = plugin.getHostedParameter (i))
            if (parameter->getParameterID() == id || parameter->getParameterID() == hashedId)
                return *parameter;

    usageError ("the plug-in has no parameter " + id);
}

void applySettings (juce::AudioPluginInstance& plugin, const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        auto& parameter = findParameter (plugin, setting.id);

        // Plain values go through the plug-in's own text parser, exactly as if typed into a host's
        // parameter field; VST3 gives a host no other route from plain to normalised.
        const auto normalised = setting.isNormalised ? (float) setting.value.getDoubleValue()
                                                     : parameter.getValueForText (setting.value);
        parameter.setValueNotifyingHost (normalised);

        // The value is read back after setting, so the line shows what the plug-in kept rather
        // than what was asked. The fields are ID, name, exact normalised value and the plug-in's
        // text for it.
        printLine ({ "set", parameter.getParameterID(), parameter.getName (1024), exactText (parameter.getValue()),
                     parameter.getCurrentValueAsText() });
    }
}

//==============================================================================
juce::String exactText (float value)
{
    // Nine significant digits read back as the same float.
    char text[32];
    // For example, 0.1f prints as 0.100000001, which parses back to the identical float.
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}

void printLine (std::initializer_list<juce::String> fields)
{
    juce::StringArray line;
    for (const auto& field : fields)
        line.add (field);
    // Both overloads end here, so a brace list of fields is cleaned and joined the same way as an
    // array.
    printLine (line);
}

void printLine (const juce::StringArray& fields)
{
    juce::StringArray cleaned;

    // A tab or line break inside a name would split the record.
    for (const auto& field : fields)
        cleaned.add (field.replaceCharacters ("\t\r\n", "   "));

    // Each record ends in a plain newline, and a name that contained a tab is written with a space
    // in its place.
    std::cout << cleaned.joinIntoString ("\t").toStdString() << '\n';
}
} // namespace velkhost
