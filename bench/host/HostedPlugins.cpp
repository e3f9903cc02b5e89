/*
 * Loads plug-ins through JUCE's VST3 and LV2 formats, puts them into stereo, applies text settings
 * and times them. PluginLoader::load does the work for both loadVst3 and loadLv2: it asks the
 * format for the descriptions at a path or URI and builds an instance from the first one at
 * hostSampleRate. timeSettled sets the buses before prepareToPlay and the parameters after it,
 * makes one warm-up pass whose levels go into the Measurement, then adds each timed run, and calls
 * releaseResources on every exit after preparing. printPorts lists buses and hosted parameters for
 * inspection.
 */
#include "HostedPlugins.h"

#include "../common/BlockLoop.h"

#include <ostream>

namespace velkbench
{
namespace
{
// JUCE plug-ins show VST3 hosts each parameter under a hash of its string ID (top bit cleared).
juce::String vst3IdForJuceParameterId (const juce::String& id)
{
    // The int hash is cast to 32 bits, has its top bit masked off and is printed in decimal; a
    // hash with bits 0x80000001, for example, becomes the text "1".
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

juce::String describe (const juce::AudioChannelSet& set)
{
    // A disabled set prints "disabled"; any other set prints its description followed by its
    // channel count in parentheses, so a two-channel set ends in "(2)".
    return set.isDisabled() ? juce::String ("disabled") : set.getDescription() + " (" + juce::String (set.size()) + ")";
}

// The main buses to stereo where the plug-in allows it; any other buses (a side-chain) stay as they
// are and get silence.
bool useStereoMainBuses (juce::AudioPluginInstance& plugin)
{
    // Only bus 0 in each direction is changed. A plug-in with no input bus or no output bus is
    // refused outright.
    auto layout = plugin.getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    // If the plug-in refuses the layout, the fallback below accepts whatever main bus it already
    // has, as long as that bus carries at least two channels each way.
    if (plugin.setBusesLayout (layout))
        return true;

    // Some LV2 plug-ins put every audio port on one bus; stereo is then its first two channels.
    return plugin.getMainBusNumInputChannels() >= 2 && plugin.getMainBusNumOutputChannels() >= 2;
}

// The first hosted parameter whose ID matches any of the three forms gets the value, and the
// search stops there. If nothing matches, it returns false and leaves the plug-in unchanged.
bool setParameterFromText (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& text)
{
    // JUCE's LV2 hosting names a port parameter "sym:<symbol>".
    const juce::StringArray ids { id, vst3IdForJuceParameterId (id), "sym:" + id };

    for (int i = 0; i < plugin.getParameters().size(); ++i)
        if (auto* parameter = plugin.getHostedParameter (i))
            if (ids.contains (parameter->getParameterID()))
            {
                // The text goes through the parameter's own parser, so "-12" for a threshold port
                // and "Safe" for a choice are read the way the plug-in reads them.
                parameter->setValueNotifyingHost (parameter->getValueForText (text));
                return true;
            }

    return false;
}
} // namespace

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (juce::AudioPluginFormat& format,
                                                               const juce::String& fileOrIdentifier, int blockSize,
                                                               juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // A file path or an LV2 URI can yield several descriptions; only the first is used.
    format.findAllTypesForFile (found, fileOrIdentifier);

    if (found.isEmpty())
    {
        error = "no " + format.getName() + " plug-in at " + fileOrIdentifier;
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*found.getFirst(), hostSampleRate, blockSize, error);
    // If the format failed without giving a reason, a generic one is added, so a null result
    // always comes with error text.
    if (instance == nullptr && error.isEmpty())
        error = "could not create " + found.getFirst()->name;

    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::loadVst3 (const juce::File& bundle, int blockSize,
                                                                   juce::String& error)
{
    // A missing path is reported here, before the format scans it, so the message names the path
    // instead of saying that no plug-in was found.
    if (! bundle.exists())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    return load (vst3, bundle.getFullPathName(), blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::loadLv2 (const juce::String& uri, int blockSize,
                                                                  juce::String& error)
{
    return load (lv2, uri, blockSize, error);
}

bool PluginLoader::isLv2Installed (const juce::String& uri)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // Uses the same lookup as load, so true here means loadLv2 has at least one description to
    // build from.
    lv2.findAllTypesForFile (found, uri);
    return ! found.isEmpty();
}

//==============================================================================
std::optional<Measurement> timeSettled (juce::AudioPluginInstance& plugin, const StereoSignal& signal, int blockSize,
                                        const std::vector<ParameterSetting>& settings, int runs, juce::String& error)
{
    // The buses are checked before preparing, so this failure has nothing to release.
    if (! useStereoMainBuses (plugin))
    {
        error = plugin.getName() + " does not take stereo in and out";
        return std::nullopt;
    }

    // After preparing: JUCE's LV2 hosting makes a new plug-in instance there, which drops values set
    // before it and not yet processed.
    plugin.prepareToPlay (signal.sampleRate, blockSize);

    // Every setting must match a parameter; the first one that does not match ends the measurement
    // and names the missing ID.
    for (const auto& setting : settings)
        if (! setParameterFromText (plugin, setting.id, setting.text))
        {
            error = plugin.getName() + " has no parameter " + setting.id;
            plugin.releaseResources();
            return std::nullopt;
        }

    // The buffer is as wide as the larger of the total input and output channel counts, so it
    // covers every channel on every bus.
    BlockLoop loop (signal, std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()));
    loop.reload();
    loop.run (plugin, blockSize);
    const auto [output, difference] = loop.outputAndDifferenceLevels();

    // With runs at 0 the Timing keeps bestSeconds infinite and worstSeconds at 0, so hasRuns
    // reports false.
    auto timing = loop.emptyTiming();
    for (int run = 0; run < runs; ++run)
        timing.add (loop.timeOneRun (plugin, blockSize, [] (int) {}));

    plugin.releaseResources();
    return Measurement { timing, output, difference };
}

void printPorts (juce::AudioPluginInstance& plugin, std::ostream& out)
{
    out << plugin.getName() << "\n";

    // Input buses are printed first, then output buses; a bus index that returns no bus is
    // skipped.
    for (const auto isInput : { true, false })
        for (int bus = 0; bus < plugin.getBusCount (isInput); ++bus)
            if (auto* b = plugin.getBus (isInput, bus))
                out << "  " << (isInput ? "input bus  " : "output bus ") << bus << ": " << b->getName() << ", "
                    << describe (b->getCurrentLayout()) << "\n";

    // Each line gives the index, the parameter ID, the name cut to 64 characters and the current
    // value as text.
    for (int i = 0; i < plugin.getParameters().size(); ++i)
        if (auto* parameter = plugin.getHostedParameter (i))
            out << "  parameter " << i << ": " << parameter->getParameterID() << " \"" << parameter->getName (64)
                << "\" = " << parameter->getCurrentValueAsText() << "\n";
}
} // namespace velkbench
