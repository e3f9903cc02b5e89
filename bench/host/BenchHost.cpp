/*  velk-bench-host: the hosted half of velk-bench, in its own process because it needs JUCE built with
    VST3 and LV2 hosting, which the plug-in's own code is not. velk-bench runs it; run by hand it can
    also show what the peers are.

    velk-bench-host --results <file> [--vst3 <VELK.vst3>] [--seconds <s>] [--runs <n>]
        times VELK's bundle through VST3 and each installed peer through LV2, settled, at the bench's
        block sizes, <n> runs each (default 3) after a warm-up run, and writes the records described in
        common/HostRecords.h to <file>. velk-bench asks for one run at a time, between its own.
    velk-bench-host --ports [--vst3 <VELK.vst3>]
        prints each plug-in's buses and parameters.

    Progress and problems go to stderr. Exit codes: 0 ok (a missing peer is not an error), 2 bad command line.
*/

#include "HostedPlugins.h"

#include "../common/HostRecords.h"
#include "../common/Peers.h"

#include <array>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

namespace velkbench
{
namespace
{
constexpr int exitUsage = 2;

struct Arguments
{
    juce::String resultsPath, vst3Path;
    double seconds = 60.0;
    int runs = timedRuns;
    bool listPorts = false;
};

std::optional<Arguments> parseArguments (const juce::StringArray& argv)
{
    Arguments args;

    for (int i = 0; i < argv.size(); ++i)
    {
        const auto& option = argv[i];
        const auto hasValue = i + 1 < argv.size();

        if (option == "--results" && hasValue)
            args.resultsPath = argv[++i];
        else if (option == "--vst3" && hasValue)
            args.vst3Path = argv[++i];
        else if (option == "--seconds" && hasValue && argv[i + 1].getDoubleValue() > 0.0)
            args.seconds = argv[++i].getDoubleValue();
        else if (option == "--runs" && hasValue && argv[i + 1].getIntValue() > 0)
            args.runs = argv[++i].getIntValue();
        else if (option == "--ports")
            args.listPorts = true;
        else
            return std::nullopt;
    }

    if (args.listPorts == args.resultsPath.isNotEmpty())
        return std::nullopt;

    return args;
}

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::string toStd (const juce::String& s) { return s.toStdString(); }

using Loader = std::function<std::unique_ptr<juce::AudioPluginInstance> (int blockSize, juce::String& error)>;

void timeAtEveryBlockSize (std::ostream& results, const std::string& key, const juce::String& name, const Loader& load,
                           const std::vector<ParameterSetting>& settings, const StereoSignal& signal, int runs)
{
    for (const auto blockSize : blockSizes)
    {
        std::cerr << "velk-bench-host: " << name << ", block " << blockSize << std::endl;

        juce::String error;
        auto plugin = load (blockSize, error);
        const auto measured = plugin != nullptr ? timeSettled (*plugin, signal, blockSize, settings, runs, error)
                                                : std::nullopt;

        if (! measured.has_value())
        {
            std::cerr << "velk-bench-host: " << error << std::endl;
            writeAbsentRecord (results, key, toStd (error));
            return;
        }

        writeTimingRecord (results, key, blockSize, *measured);
    }
}

int runTimings (const Arguments& args)
{
    std::ofstream results (fileFromArgument (args.resultsPath).getFullPathName().toStdString());
    if (! results)
    {
        std::cerr << "velk-bench-host: cannot write " << args.resultsPath << std::endl;
        return 1;
    }

    const auto signal = makeProgrammeSignal (hostSampleRate, args.seconds);
    writeSignalRecord (results, fingerprint (signal));

    PluginLoader loader;

    if (args.vst3Path.isEmpty())
        writeAbsentRecord (results, "vst3", "no bundle given");
    else
        timeAtEveryBlockSize (
            results, "vst3", "VELK (VST3)",
            [&] (int blockSize, juce::String& error)
            { return loader.loadVst3 (fileFromArgument (args.vst3Path), blockSize, error); },
            { { "limiterButton", "Safe" } }, signal, args.runs);

    for (const auto& peer : peers)
    {
        const auto uri = juce::String (std::string (peer.uri));

        if (! loader.isLv2Installed (uri))
        {
            writeAbsentRecord (results, std::string (peer.key),
                               "not installed (Debian package " + std::string (peer.debianPackage) + ")");
            continue;
        }

        std::vector<ParameterSetting> settings;
        if (! peer.parameterSymbol.empty())
            settings.push_back ({ std::string (peer.parameterSymbol), std::string (peer.parameterValue) });

        timeAtEveryBlockSize (
            results, std::string (peer.key), juce::String (std::string (peer.name)),
            [&] (int blockSize, juce::String& error) { return loader.loadLv2 (uri, blockSize, error); }, settings,
            signal, args.runs);
    }

    return results.flush() ? 0 : 1;
}

int listPorts (const Arguments& args)
{
    PluginLoader loader;
    juce::String error;

    if (args.vst3Path.isNotEmpty())
    {
        if (auto plugin = loader.loadVst3 (fileFromArgument (args.vst3Path), 512, error))
            printPorts (*plugin, std::cout);
        else
            std::cout << "VELK (VST3): " << error << "\n";
    }

    for (const auto& peer : peers)
    {
        const auto uri = juce::String (std::string (peer.uri));
        auto plugin = loader.isLv2Installed (uri) ? loader.loadLv2 (uri, 512, error) : nullptr;

        std::cout << "\n" << peer.uri << "\n";
        if (plugin != nullptr)
            printPorts (*plugin, std::cout);
        else
            std::cout << "  not installed (Debian package " << peer.debianPackage << ")\n";
    }

    return 0;
}
} // namespace
} // namespace velkbench

int main (int argc, char* argv[])
{
    // Hosting needs a message thread; nothing here opens a window, so no display is needed.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    const auto args = velkbench::parseArguments (arguments);
    if (! args.has_value())
    {
        std::cerr << "usage: velk-bench-host --results <file> [--vst3 <VELK.vst3>] [--seconds <s>] [--runs <n>]\n"
                     "       velk-bench-host --ports [--vst3 <VELK.vst3>]"
                  << std::endl;
        return velkbench::exitUsage;
    }

    return args->listPorts ? velkbench::listPorts (*args) : velkbench::runTimings (*args);
}
