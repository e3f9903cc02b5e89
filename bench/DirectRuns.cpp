/*
 * Runs VelkAudioProcessor directly over the whole material at one block size, either settled or
 * with eight parameters moved before every block by a precomputed AutomationLane. The constructor
 * builds the State, which sets the limiter to "Safe", prepares the processor and builds the lane
 * for Automation::everyBlock. It then does one untimed warm-up run, which counts ramping blocks
 * after the first second and records output and difference levels. It ends by starting an empty
 * Timing. Each timeOneRun then adds one CPU-timed run to that Timing, replaying the same lane from
 * block 0.
 */
#include "DirectRuns.h"

#include "common/BlockLoop.h"
#include "engine/ParameterIds.h"
#include "engine/VelkAudioProcessor.h"

#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace velkbench
{
namespace
{
// Each continuous parameter swept by a slow sine through a range a user might ride; the periods
// differ, so the parameters never move in step.
struct Sweep
{
    const char* parameterId;
    // low and high are plain parameter units; they are turned into normalised values only when the
    // lane is built.
    float low, high, periodSeconds;
};

// The index of each entry also offsets its sine by that many radians, so even at time zero the
// sweeps sit at different points.
const std::array<Sweep, 8> sweeps { {
    { ParamIDs::inputGain, -6.0f, 6.0f, 7.0f },
    { ParamIDs::outputGain, -4.0f, 2.0f, 11.0f },
    { ParamIDs::velkCompression, 2.0f, 8.0f, 13.0f },
    { ParamIDs::velkOutput, -4.0f, 4.0f, 9.0f },
    { ParamIDs::hpfHz, 20.0f, 150.0f, 17.0f },
    { ParamIDs::lpfHz, 5000.0f, 18000.0f, 19.0f },
    { ParamIDs::msDelayForPhase, 0.5f, 3.0f, 5.0f },
    { ParamIDs::globalMix, 60.0f, 100.0f, 23.0f },
} };

// The host's side of automation: the normalised value of every swept parameter for every block,
// worked out before timing so a timed run only hands them over.
class AutomationLane
{
public:
    // values is block-major, holding sweeps.size() floats per block; for example block 3,
    // parameter 2 is at 3 * 8 + 2 = 26.
    AutomationLane (VelkAudioProcessor& processor, int numBlocks, int blockSize, double sampleRate)
    {
        for (size_t p = 0; p < sweeps.size(); ++p)
        {
            parameters[p] = processor.apvts.getParameter (sweeps[p].parameterId);
            jassert (parameters[p] != nullptr);
        }

        values.resize ((size_t) numBlocks * sweeps.size());
        for (int block = 0; block < numBlocks; ++block)
        {
            // Time at the start of the block, e.g. block 100 at 512 frames and 48000 Hz is 1.067
            // s.
            const auto seconds = (double) block * blockSize / sampleRate;

            for (size_t p = 0; p < sweeps.size(); ++p)
            {
                const auto& sweep = sweeps[p];
                // One full sine cycle every periodSeconds, shifted by p radians.
                const auto phase = 6.283185307179586 * seconds / sweep.periodSeconds + (double) p;
                // Maps the sine's -1..1 onto low..high; for inputGain, sin = 0 gives -6 + 12 * 0.5
                // = 0.
                const auto plain = sweep.low + (sweep.high - sweep.low) * 0.5f * (1.0f + (float) std::sin (phase));
                // setValueNotifyingHost takes normalised values, so the conversion is done here,
                // outside the timed runs.
                values[(size_t) block * sweeps.size() + p] = parameters[p]->convertTo0to1 (plain);
            }
        }
    }

    // block must be below the numBlocks given to the constructor.
    void apply (int block) const
    {
        for (size_t p = 0; p < sweeps.size(); ++p)
            parameters[p]->setValueNotifyingHost (values[(size_t) block * sweeps.size() + p]);
    }

private:
    std::array<juce::RangedAudioParameter*, sweeps.size()> parameters {};
    std::vector<float> values;
};
} // namespace

struct DirectCase::State
{
    // The limiter is set through its own text conversion, and the processor is given two in and
    // two out channels before prepareToPlay.
    State (const StereoSignal& signal, int blockSizeToUse, Automation automation)
        : processor (std::make_unique<VelkAudioProcessor>()), loop (signal, 2), blockSize (blockSizeToUse)
    {
        auto* limiter = processor->apvts.getParameter (ParamIDs::limiterButton);
        limiter->setValueNotifyingHost (limiter->getValueForText ("Safe"));

        processor->setPlayConfigDetails (2, 2, signal.sampleRate, blockSize);
        processor->prepareToPlay (signal.sampleRate, blockSize);

        // The lane is sized from loop.numBlocks, so every index that run passes to moveParameters
        // has values.
        if (automation == Automation::everyBlock)
            lane.emplace (*processor, loop.numBlocks (blockSize), blockSize, signal.sampleRate);
    }

    ~State() { processor->releaseResources(); }

    void moveParameters (int block) const
    {
        if (lane.has_value())
            lane->apply (block);
    }

    std::unique_ptr<VelkAudioProcessor> processor;
    BlockLoop loop;
    int blockSize;
    std::optional<AutomationLane> lane;
};

DirectCase::DirectCase (const StereoSignal& signal, int blockSize, Automation automation)
    : state (std::make_unique<State> (signal, blockSize, automation)), blockSizeUsed (blockSize), automationUsed (automation)
{
    auto& s = *state;
    // Blocks inside the first second are not counted; e.g. 48000 / 512 = 93.75 rounds up to 94,
    // and 48000 / 64 gives 750.
    const auto firstCheckedBlock = (int) std::ceil (signal.sampleRate / blockSize);

    s.loop.reload();
    s.loop.run (
        *s.processor, blockSize, [&s] (int block) { s.moveParameters (block); },
        [&] (int block)
        {
            if (block < firstCheckedBlock)
                return;

            // A ramp still moving after a block means that block ran the ramping loop.
            ++results.blocksChecked;
            if (s.processor->anyRampMoving())
                ++results.rampingBlocks;
        });

    // Read before any timed run overwrites the work buffer, so the levels belong to the warm-up
    // run.
    std::tie (results.measured.output, results.measured.difference) = s.loop.outputAndDifferenceLevels();
    results.measured.timing = s.loop.emptyTiming();
}

DirectCase::~DirectCase() = default;

// The processor keeps its state from the previous run; only the material is put back.
void DirectCase::timeOneRun()
{
    auto& s = *state;
    results.measured.timing.add (
        s.loop.timeOneRun (*s.processor, s.blockSize, [&s] (int block) { s.moveParameters (block); }));
}
} // namespace velkbench
