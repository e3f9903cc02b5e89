#pragma once

// The stages of the chain that hold no state, run over a whole chunk before the recursive loops:
// the compressor's target gain (its detector and gain curve), the saturation's tanh and the soft
// clip. Eight or four samples go through at once, on AVX2 where the processor has it and SSE2
// everywhere else; both paths do the same arithmetic lane by lane with no fused multiply-add, so
// they give the same bits, and every sample goes through the vector code, with no scalar tail, so
// where a sample falls in a chunk never changes its value.

namespace stateless
{
// Counts are rounded up to a multiple of this; the arrays must have room for the rounding.
inline constexpr int batchFloats = 8;

inline constexpr int roundedCount (int count) noexcept { return (count + batchFloats - 1) / batchFloats * batchFloats; }

enum class Path
{
    sse2,
    avx2
};

bool avx2Available() noexcept;
Path activePath() noexcept;
// The path chosen at start-up is the fastest the processor has; tests force each in turn. A path the
// processor lacks is not taken.
void usePath (Path) noexcept;

struct CurveSettings
{
    float floor, threshold, ratio;
};

// samples[i] = tanh (1.8 samples[i]).
void driveTanh (float* samples, int count) noexcept;
void driveTanh (const float* in, float* out, int count) noexcept;

// The soft clip blended in by amount, the same for every sample.
void softClip (float* samples, int count, float amount) noexcept;

// The same with an amount for each sample, while it ramps; at or below zero a sample stays as it is.
void softClip (float* samples, int count, const float* amounts) noexcept;

// The compressor's target gain for each sample, with settings fixed for the chunk.
void compressorTargets (const float* samples, float* targets, int count, const CurveSettings&) noexcept;

// The same with a threshold and a ratio for each sample, while those ramp.
void compressorTargets (const float* samples, float* targets, int count, float floor, const float* thresholds,
                        const float* ratios) noexcept;
} // namespace stateless
