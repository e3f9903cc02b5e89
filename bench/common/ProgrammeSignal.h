#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velkbench
{
// Both bench programs make the same material from the same seed instead of passing it between them.
struct StereoSignal
{
    double sampleRate = 0.0;
    std::array<std::vector<float>, 2> channels;

    int numFrames() const noexcept { return (int) channels[0].size(); }
    double seconds() const noexcept { return numFrames() / sampleRate; }
};

struct SignalLevels
{
    double rmsDb = 0.0, peakDb = 0.0;
};

inline constexpr std::uint64_t defaultSignalSeed = 0x56454c4b; // "VELK"
inline constexpr double targetRmsDb = -18.0;
inline constexpr double targetPeakDb = -3.0;

// Pink-ish noise in stereo under a slowly moving envelope, with drum-like hits on a beat grid,
// levelled to targetRmsDb with its peaks rounded off just under targetPeakDb.
StereoSignal makeProgrammeSignal (double sampleRate, double seconds, std::uint64_t seed = defaultSignalSeed);

SignalLevels measureLevels (const StereoSignal&);
SignalLevels measureLevels (const float* left, const float* right, int numFrames);

// Changes when any sample changes; lets the two programs confirm that they timed the same material.
std::uint64_t fingerprint (const StereoSignal&);
} // namespace velkbench
