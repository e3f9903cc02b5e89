/*
 * Routes each stateless kernel through one of two function tables, the SSE2 one defined here or
 * the AVX2 one, picked from an atomic that starts on the fastest path the processor has and that
 * usePath may switch. Each entry point rounds its count up to a multiple of eight before it calls
 * the table.
 */
#include "engine/StatelessKernelsImpl.h"

#include <atomic>

namespace stateless
{
const KernelTable sse2Kernels = tableFor<xsimd::sse2>();

namespace
{
const KernelTable* tableOf (Path path) noexcept { return path == Path::avx2 ? &avx2Kernels : &sse2Kernels; }

Path fastestPath() noexcept { return avx2Available() ? Path::avx2 : Path::sse2; }

std::atomic<Path> chosenPath { fastestPath() };

// Read on the audio thread once per kernel call; changed only by tests.
const KernelTable& kernels() noexcept { return *tableOf (chosenPath.load (std::memory_order_relaxed)); }
} // namespace

bool avx2Available() noexcept
{
    // Needed before __builtin_cpu_supports when this runs during static initialisation, as it does
    // for chosenPath.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

Path activePath() noexcept { return chosenPath.load (std::memory_order_relaxed); }

void usePath (Path path) noexcept
{
    chosenPath.store (path == Path::avx2 && avx2Available() ? Path::avx2 : Path::sse2, std::memory_order_relaxed);
}

// A count of 5 becomes (5 + 7) / 8 * 8 = 8, so eight floats are read and written.
void driveTanh (float* samples, int count) noexcept { kernels().driveTanh (samples, samples, roundedCount (count)); }

void driveTanh (const float* in, float* out, int count) noexcept { kernels().driveTanh (in, out, roundedCount (count)); }

void softClip (float* samples, int count, float amount) noexcept
{
    // Written as not-at-or-below-zero, so a NaN amount still reaches the kernel.
    if (! (amount <= 0.0f))
        kernels().softClip (samples, roundedCount (count), amount);
}

void softClip (float* samples, int count, const float* amounts) noexcept
{
    kernels().rampingSoftClip (samples, roundedCount (count), amounts);
}

void compressorTargets (const float* samples, float* targets, int count, const CurveSettings& settings) noexcept
{
    kernels().compressorTargets (samples, targets, roundedCount (count), settings);
}

void compressorTargets (const float* samples, float* targets, int count, float floor, const float* thresholds,
                        const float* ratios) noexcept
{
    kernels().rampingCompressorTargets (samples, targets, roundedCount (count), floor, thresholds, ratios);
}
} // namespace stateless
