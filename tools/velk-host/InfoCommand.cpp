/*
 * Prints a description of a plug-in: its metadata, whether it has an editor, which of five
 * main-bus input/output pairs it accepts, each hosted parameter with its default value as text,
 * and the bypass index when there is one. The instance is created but never prepared, so the
 * layout checks ask the plug-in directly.
 */
#include "PluginHost.h"

namespace velkhost
{
namespace
{
juce::String yesNo (bool value) { return value ? "yes" : "no"; }

juce::String layoutName (const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return "disabled";

    if (set == juce::AudioChannelSet::mono())
        return "mono";

    if (set == juce::AudioChannelSet::stereo())
        return "stereo";

    return set.getSpeakerArrangementAsString();
}

// When a plug-in has no bus on this side, only a disabled set counts as a match. So a plug-in with
// no input bus passes the disabled-in, stereo-out check but fails every mono or stereo input.
bool setMainBus (juce::Array<juce::AudioChannelSet>& buses, const juce::AudioChannelSet& set)
{
    if (buses.isEmpty())
        return set.isDisabled();

    // Only bus 0 is replaced; any other buses keep their current layouts.
    buses.getReference (0) = set;
    return true;
}

// Asks the plug-in itself: the instance is not prepared, so the VST3 host offers it the arrangement.
bool acceptsMainLayout (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& in,
                        const juce::AudioChannelSet& out)
{
    // Starting from the current layout keeps the full bus count, so the plug-in judges a complete
    // layout.
    auto layout = plugin.getBusesLayout();

    return setMainBus (layout.inputBuses, in) && setMainBus (layout.outputBuses, out)
           && plugin.checkBusesLayoutSupported (layout);
}
} // namespace

int runInfo (const Arguments& args)
{
    PluginLoader loader (args.positional[0]);
    const auto& description = loader.getDescription();
    // Uses the same rate and block size as an editor session.
    auto plugin = loader.createInstance (48000.0, 512);

    printLine ({ "name", description.name });
    printLine ({ "vendor", description.manufacturerName });
    printLine ({ "version", description.version });
    printLine ({ "category", description.category });
    printLine ({ "editor", yesNo (plugin->hasEditor()) });

    using Set = juce::AudioChannelSet;
    const std::pair<Set, Set> layouts[] = { { Set::mono(), Set::mono() },
                                            { Set::stereo(), Set::stereo() },
                                            { Set::mono(), Set::stereo() },
                                            { Set::stereo(), Set::mono() },
                                            { Set::disabled(), Set::stereo() } };

    for (const auto& [in, out] : layouts)
        printLine ({ "layout", layoutName (in), layoutName (out), yesNo (acceptsMainLayout (*plugin, in, out)) });

    // The printed index is the parameter's position in getParameters. Positions that are not
    // hosted parameters are skipped, leaving gaps.
    for (int i = 0; i < plugin->getParameters().size(); ++i)
        if (auto* parameter = plugin->getHostedParameter (i))
            printLine ({ "param", juce::String (i), parameter->getParameterID(), parameter->getName (1024),
                         parameter->getLabel(), parameter->getText (parameter->getDefaultValue(), 1024) });

    if (auto* bypass = plugin->getBypassParameter())
        printLine ({ "bypass", juce::String (bypass->getParameterIndex()) });

    return exitOk;
}
} // namespace velkhost
