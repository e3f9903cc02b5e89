#pragma once

// Included by both bench programs, each compiling it against its own JUCE build.
#include <juce_audio_processors/juce_audio_processors.h>

#include "Measurement.h"

#include <algorithm>

namespace velkbench
{
// The whole material in one buffer with as many channels as the processor wants (extra ones, such
// as a side-chain input, stay silent), processed in place block by block with no copying, so a run
// times the processor and nothing else.
class BlockLoop
{
public:
    BlockLoop (const StereoSignal& signalToUse, int numChannels)
        : signal (signalToUse), work (std::max (2, numChannels), signalToUse.numFrames())
    {
    }

    void reload()
    {
        for (int c = 0; c < work.getNumChannels(); ++c)
        {
            if (c < 2)
                work.copyFrom (c, 0, signal.channels[(size_t) c].data(), work.getNumSamples());
            else
                work.clear (c, 0, work.getNumSamples());
        }
    }

    // `beforeBlock (blockIndex)` runs ahead of every block, `afterBlock (blockIndex)` after it.
    template <typename BeforeBlock, typename AfterBlock>
    void run (juce::AudioProcessor& processor, int blockSize, BeforeBlock&& beforeBlock, AfterBlock&& afterBlock)
    {
        const auto numFrames = work.getNumSamples();

        for (int start = 0, index = 0; start < numFrames; start += blockSize, ++index)
        {
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), work.getNumChannels(), start,
                                            std::min (blockSize, numFrames - start));
            beforeBlock (index);
            processor.processBlock (block, midi);
            midi.clear();
            afterBlock (index);
        }
    }

    void run (juce::AudioProcessor& processor, int blockSize)
    {
        run (processor, blockSize, [] (int) {}, [] (int) {});
    }

    // One timed run through the whole material; putting the material back is not timed.
    template <typename BeforeBlock>
    double timeOneRun (juce::AudioProcessor& processor, int blockSize, BeforeBlock&& beforeBlock)
    {
        reload();
        return cpuSeconds ([&] { run (processor, blockSize, beforeBlock, [] (int) {}); });
    }

    Timing emptyTiming() const noexcept
    {
        Timing timing;
        timing.audioSeconds = signal.seconds();
        timing.frames = work.getNumSamples();
        return timing;
    }

    // Of the material as the last run left it, and of what that run changed.
    std::pair<SignalLevels, SignalLevels> outputAndDifferenceLevels() const
    {
        const auto numFrames = (size_t) work.getNumSamples();
        std::array<std::vector<float>, 2> difference;
        for (size_t c = 0; c < 2; ++c)
        {
            const auto* out = work.getReadPointer ((int) c);
            const auto& in = signal.channels[c];
            difference[c].resize (numFrames);
            for (size_t i = 0; i < numFrames; ++i)
                difference[c][i] = out[i] - in[i];
        }

        return { measureLevels (work.getReadPointer (0), work.getReadPointer (1), (int) numFrames),
                 measureLevels (difference[0].data(), difference[1].data(), (int) numFrames) };
    }

    int numBlocks (int blockSize) const noexcept { return (work.getNumSamples() + blockSize - 1) / blockSize; }

private:
    const StereoSignal& signal;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;
};
} // namespace velkbench
