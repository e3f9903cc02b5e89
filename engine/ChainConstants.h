#pragma once

// Numbers of the signal chain that more than one file needs: the block loop, its set-up, the
// meters, and the tests that rebuild the chain from its stages.

#include <juce_core/juce_core.h>

// The fixed -1.5 dB after the pedal's level and trim, in single precision.
inline constexpr float fixedTrimGain = 0.84139514f;

// A blend amount at or below this counts as zero, and the stage it blends in is skipped.
inline constexpr float stageEpsilon = 1.0e-6f;

// No filter is tuned above this fraction of the sample rate, just under Nyquist.
inline constexpr float maxCutoffFractionOfRate = 0.49f;

// The clock of block and meter times, in seconds.
inline double nowInSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
