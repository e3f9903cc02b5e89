#pragma once

// Work space for the block loop, made with the processor so the audio thread never allocates.

#include "engine/ChainFilters.h"
#include "engine/StatelessKernels.h"

#include <algorithm>
#include <array>

// The values every stage reads for one sample frame: one field per ramp, each filled by the ramp
// that engine/ChainRamps.h pairs it with.
struct FrameValues
{
    float inputGain, outputGain, mix, wet, post, polarity, delay, level;
    float threshold, makeup, trim, softClip, ratio, bellDb;
    float hpfCutoff, lpfCutoff, hpfActive, lpfActive;
    float limiterEnable, limiterRelease, dualMono;
};

// A block is processed in chunks, a few stages to a loop: each loop is short, so the processor
// overlaps many frames of it, where one long loop over the whole chain would run out of registers
// and wait on one stage's feedback after another.
struct BlockScratch
{
    static constexpr int chunkFrames = 256;
    // Filters are redesigned at most every 32 frames, plus once when a ramp arrives.
    static constexpr int maxDesignsPerChunk = chunkFrames / 32 + 2;

    // A redesign made while the ramps stepped, for the filter stages to take up at its frame.
    struct BellDesign
    {
        int frame;
        std::array<double, 5> coefficients;
    };

    struct CutoffDesign
    {
        int frame;
        UserFilterRun::Coefficients highPass, lowPass;
    };

    // The stateless kernels (StatelessKernels.h) run over the floats of whole vectors, so the arrays
    // they read and write have room for a chunk's samples rounded up to them.
    static constexpr size_t laneFloats = (size_t) stateless::roundedCount (2 * chunkFrames);

    std::array<Lanes, chunkFrames> dry {};
    alignas (32) std::array<Lanes, laneFloats / 2> wet {};
    // Per sample, both channels interleaved as in wet: the compressor's targets, and while they ramp
    // the compressor's threshold and ratio and the soft clip's amount.
    alignas (32) std::array<float, laneFloats> targets {}, thresholds {}, ratios {}, softClipAmounts {};
    alignas (32) std::array<Lanes, laneFloats / 2> driven {};
    std::array<FrameValues, chunkFrames> values {};
    std::array<BellDesign, maxDesignsPerChunk> bellDesigns {};
    std::array<CutoffDesign, maxDesignsPerChunk> cutoffDesigns {};
    int numBellDesigns = 0, numCutoffDesigns = 0;
    // No ramp of the limiter moves in the chunk; the soft clip's does not.
    bool limiterSettled = false, softClipSettled = false;

    // The next free entry; the count never passes the capacity, whatever the ramps do.
    template <typename Design>
    static Design& note (std::array<Design, maxDesignsPerChunk>& designs, int& count) noexcept
    {
        jassert (count < maxDesignsPerChunk);
        auto& design = designs[(size_t) std::min (count, maxDesignsPerChunk - 1)];
        count = std::min (count + 1, maxDesignsPerChunk);
        return design;
    }
};
