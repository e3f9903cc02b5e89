/*  velk-bench: how fast VELK runs, against real time and against two open-source stereo compressors.

    velk-bench [--vst3 <VELK.vst3>] [--host <velk-bench-host>] [--seconds <s>] [--direct-only]

    Times VelkAudioProcessor called directly (settled and under automation, blocks of 512 and 64) and,
    through velk-bench-host, the built VST3 and the LV2 peers, and prints one table. Each case gets
    three timed runs; they are taken in three rounds, each round timing every case once, so that a
    busy spell on the machine slows one run of every case rather than all runs of a few, and the
    ratios between cases stay fair. The defaults for --vst3 and --host are the build tree's own
    artefacts. scripts/bench.sh builds and runs it.
*/

#include "DirectRuns.h"
#include "Report.h"

#include <juce_events/juce_events.h>

#include <array>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace velkbench
{
namespace
{
constexpr double sampleRate = 48000.0;

struct Arguments
{
    juce::String vst3Path = VELK_VST3_PATH, hostPath = VELK_BENCH_HOST_PATH;
    double seconds = 60.0;
    bool directOnly = false;
};

std::optional<Arguments> parseArguments (int argc, char* argv[])
{
    Arguments args;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (option == "--vst3" && hasValue)
            args.vst3Path = argv[++i];
        else if (option == "--host" && hasValue)
            args.hostPath = argv[++i];
        else if (option == "--seconds" && hasValue && juce::String (argv[i + 1]).getDoubleValue() > 0.0)
            args.seconds = juce::String (argv[++i]).getDoubleValue();
        else if (option == "--direct-only")
            args.directOnly = true;
        else
            return std::nullopt;
    }

    return args;
}

std::string describeBuild()
{
    std::string text = "g++ " __VERSION__;
#if defined(__OPTIMIZE__) && defined(NDEBUG)
    text += ", optimised, NDEBUG";
#else
    text += ", NOT AN OPTIMISED RELEASE BUILD: the figures below mean little";
#endif
    return text;
}

std::string oneMinuteLoadAverage()
{
    std::ifstream in ("/proc/loadavg");
    std::string average = "?";
    in >> average;
    return average;
}

std::string describeMachine()
{
    return (juce::SystemStats::getCpuModel() + ", " + juce::String (juce::SystemStats::getNumCpus())
            + " logical CPUs, one used")
        .toStdString();
}

// Runs velk-bench-host for one timed run of each hosted case, with its output left on this terminal;
// the figures come back in a file.
std::string runHost (const Arguments& args, HostRecords& records)
{
    const auto host = juce::File::getCurrentWorkingDirectory().getChildFile (args.hostPath);
    if (! host.existsAsFile())
        return "velk-bench-host not found at " + host.getFullPathName().toStdString();

    juce::TemporaryFile resultsFile ("velk-bench.tsv");
    const auto vst3 = juce::File::getCurrentWorkingDirectory().getChildFile (args.vst3Path).getFullPathName();

    std::vector<std::string> commandLine { host.getFullPathName().toStdString(), "--results",
                                           resultsFile.getFile().getFullPathName().toStdString(),
                                           "--vst3", vst3.toStdString(),
                                           "--seconds", juce::String (args.seconds).toStdString(),
                                           "--runs", "1" };
    std::vector<char*> argv;
    for (auto& argument : commandLine)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    pid_t child = 0;
    if (posix_spawn (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return "could not start " + commandLine[0];

    int status = 0;
    if (waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return "velk-bench-host failed (see above)";

    std::ifstream in (resultsFile.getFile().getFullPathName().toStdString());
    records = parseHostRecords (in);
    return {};
}
} // namespace
} // namespace velkbench

int main (int argc, char* argv[])
{
    using namespace velkbench;

    // The processor starts timers, which need JUCE's message machinery to exist; no display is needed.
    juce::ScopedJuceInitialiser_GUI juce;

    const auto args = parseArguments (argc, argv);
    if (! args.has_value())
    {
        std::cerr << "usage: velk-bench [--vst3 <VELK.vst3>] [--host <velk-bench-host>] [--seconds <s>] [--direct-only]"
                  << std::endl;
        return 2;
    }

    const auto loadBefore = oneMinuteLoadAverage();
    const auto signal = makeProgrammeSignal (sampleRate, args->seconds);

    BenchResults results;
    results.seconds = signal.seconds();
    results.sampleRate = signal.sampleRate;
    results.levels = measureLevels (signal);
    results.fingerprint = fingerprint (signal);
    results.machine = describeMachine();
    results.build = describeBuild();

    std::vector<std::unique_ptr<DirectCase>> directCases;
    for (const auto blockSize : blockSizes)
        for (const auto automation : { Automation::none, Automation::everyBlock })
            directCases.push_back (std::make_unique<DirectCase> (signal, blockSize, automation));

    if (args->directOnly)
        results.hostedProblem = "not run (--direct-only)";

    for (int round = 1; round <= timedRuns; ++round)
    {
        std::cerr << "velk-bench: round " << round << " of " << timedRuns << std::endl;

        for (auto& directCase : directCases)
            directCase->timeOneRun();

        if (! results.hostedProblem.empty())
            continue;

        HostRecords records;
        results.hostedProblem = runHost (*args, records);

        if (results.hostedProblem.empty() && records.signalFingerprint != results.fingerprint)
            results.hostedProblem = "velk-bench-host timed different material";

        if (results.hostedProblem.empty())
            mergeHostRecords (results.hosted, records);
    }

    for (const auto& directCase : directCases)
    {
        auto& byBlockSize = directCase->automation() == Automation::none ? results.settled : results.automated;
        byBlockSize[directCase->blockSize()] = directCase->result();
    }

    results.load = loadBefore + ", " + oneMinuteLoadAverage();

    std::cout << std::endl;
    printReport (std::cout, results);
    return 0;
}
