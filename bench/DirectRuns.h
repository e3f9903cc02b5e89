#pragma once

#include "common/Measurement.h"

#include <memory>

class VelkAudioProcessor;

namespace velkbench
{
enum class Automation
{
    none,      // defaults with the limiter on Safe, after a warm-up: the settled loop
    everyBlock // every continuous parameter moved before every block: the ramping loop throughout
};

struct DirectResult
{
    Measurement measured;
    int blocksChecked = 0, rampingBlocks = 0; // from the untimed warm-up run, after its first second
};

// VelkAudioProcessor called directly, as the plug-in wrappers call it, stereo at the material's rate.
// Made and warmed up once, then timed one run at a time, so velk-bench can spread the runs of every
// case over the same stretch of time.
class DirectCase
{
public:
    DirectCase (const StereoSignal&, int blockSize, Automation);
    ~DirectCase();

    void timeOneRun();
    int blockSize() const noexcept { return blockSizeUsed; }
    Automation automation() const noexcept { return automationUsed; }
    const DirectResult& result() const noexcept { return results; }

private:
    struct State;
    std::unique_ptr<State> state;
    int blockSizeUsed;
    Automation automationUsed;
    DirectResult results;
};
} // namespace velkbench
