#pragma once

// The kernels of StatelessKernels.h for one instruction set. Included once per instruction set, in a
// file compiled for it; only xsimd's templates and the Kernels template below are used here, so
// nothing compiled for AVX2 can stand in for an SSE2 function at link time.

#include "engine/StatelessKernels.h"

#include <xsimd/xsimd.hpp>

namespace stateless
{
template <class Arch>
struct Kernels
{
    using Batch = xsimd::batch<float, Arch>;
    static constexpr int width = (int) Batch::size;
    static_assert (batchFloats % width == 0);

    static Batch load (const float* p) noexcept { return Batch::load_unaligned (p); }

    // std::clamp's comparisons in std::clamp's order.
    static Batch clamp (Batch v, float lo, float hi) noexcept
    {
        const auto low = Batch (lo), high = Batch (hi);
        return xsimd::select (v < low, low, xsimd::select (high < v, high, v));
    }

    static void driveTanh (const float* in, float* out, int count) noexcept
    {
        for (int i = 0; i < count; i += width)
            xsimd::tanh (Batch (1.8f) * load (in + i)).store_unaligned (out + i);
    }

    static Batch softClipOf (Batch x, Batch amount) noexcept
    {
        const auto k = Batch (3.0f) * amount + Batch (1.0f);
        const auto u = clamp (k * x, -3.0f, 3.0f);
        const auto z = u * (u * u + Batch (27.0f)) / (Batch (9.0f) * u * u + Batch (27.0f)) / k;
        return x + (z - x) * Batch (0.2f) * amount;
    }

    static void softClip (float* samples, int count, float amount) noexcept
    {
        for (int i = 0; i < count; i += width)
            softClipOf (load (samples + i), Batch (amount)).store_unaligned (samples + i);
    }

    // An amount at or below zero leaves its sample as it is.
    static void softClip (float* samples, int count, const float* amounts) noexcept
    {
        for (int i = 0; i < count; i += width)
        {
            const auto x = load (samples + i), amount = load (amounts + i);
            xsimd::select (amount <= Batch (0.0f), x, softClipOf (x, amount)).store_unaligned (samples + i);
        }
    }

    static Batch detectorOf (Batch sample, float floor) noexcept
    {
        const auto magnitude = xsimd::abs (sample);
        return xsimd::select (magnitude < Batch (floor), Batch (floor), magnitude);
    }

    // 1 / cbrt (x^2) at ratio 0, x^-(ratio/12 + 2/3) above it.
    static Batch cubeRootCurve (Batch x) noexcept { return Batch (1.0f) / xsimd::cbrt (x * x); }
    static Batch exponentFor (Batch ratio) noexcept { return -(ratio / Batch (12.0f) + Batch (2.0f / 3.0f)); }

    // The curve's power is taken in double precision and rounded once, so that nearly every result
    // is the correctly rounded one, as powf's is: xsimd's single-precision pow, up to 8 ulps off,
    // moved the compressor's gain further than the chain's own rounding does (see
    // ChainReferenceTests). Its cube root, within 2 ulps, stays in single precision.
    template <typename Function>
    static Batch inDouble (Batch x, Batch e, Function function) noexcept
    {
        using Wide = xsimd::batch<double, Arch>;
        alignas (32) float xs[Batch::size], es[Batch::size], out[Batch::size];
        x.store_aligned (xs);
        e.store_aligned (es);
        for (std::size_t j = 0; j < Batch::size; j += Wide::size)
            function (Wide::load_unaligned (xs + j), Wide::load_unaligned (es + j)).store_unaligned (out + j);
        return Batch::load_aligned (out);
    }

    template <typename Wide>
    static Wide raise (Wide x, Wide e) noexcept { return xsimd::exp (e * xsimd::log (x)); }

    static Batch power (Batch x, Batch e) noexcept { return inDouble (x, e, raise<xsimd::batch<double, Arch>>); }

    static Batch limitTarget (Batch detector, Batch threshold, Batch gain) noexcept
    {
        return xsimd::select (detector <= threshold, Batch (1.0f), clamp (gain, 0.0f, 1.0f));
    }

    static void compressorTargets (const float* samples, float* targets, int count, const CurveSettings& s) noexcept
    {
        const auto threshold = Batch (s.threshold), inverseThreshold = Batch (1.0f / s.threshold);
        const auto exponent = exponentFor (Batch (s.ratio));
        const auto cubeRoot = s.ratio <= 0.0f;

        for (int i = 0; i < count; i += width)
        {
            const auto detector = detectorOf (load (samples + i), s.floor);
            if (xsimd::all (detector <= threshold))
            {
                Batch (1.0f).store_unaligned (targets + i);
                continue;
            }

            const auto x = detector * inverseThreshold;
            const auto gain = cubeRoot ? cubeRootCurve (x) : power (x, exponent);
            limitTarget (detector, threshold, gain).store_unaligned (targets + i);
        }
    }

    static void compressorTargets (const float* samples, float* targets, int count, float floor,
                                   const float* thresholds, const float* ratios) noexcept
    {
        for (int i = 0; i < count; i += width)
        {
            const auto detector = detectorOf (load (samples + i), floor);
            const auto threshold = load (thresholds + i);
            if (xsimd::all (detector <= threshold))
            {
                Batch (1.0f).store_unaligned (targets + i);
                continue;
            }

            const auto x = detector * (Batch (1.0f) / threshold);
            const auto ratio = load (ratios + i);
            const auto cubeRoot = ratio <= Batch (0.0f);

            Batch gain;
            if (xsimd::all (cubeRoot))
                gain = cubeRootCurve (x);
            else if (xsimd::none (cubeRoot))
                gain = power (x, exponentFor (ratio));
            else
                gain = xsimd::select (cubeRoot, cubeRootCurve (x), power (x, exponentFor (ratio)));

            limitTarget (detector, threshold, gain).store_unaligned (targets + i);
        }
    }
};

// One table per instruction set, filled from its own file.
struct KernelTable
{
    void (*driveTanh) (const float*, float*, int) noexcept;
    void (*softClip) (float*, int, float) noexcept;
    void (*rampingSoftClip) (float*, int, const float*) noexcept;
    void (*compressorTargets) (const float*, float*, int, const CurveSettings&) noexcept;
    void (*rampingCompressorTargets) (const float*, float*, int, float, const float*, const float*) noexcept;
};

template <class Arch>
constexpr KernelTable tableFor() noexcept
{
    using K = Kernels<Arch>;
    return { &K::driveTanh, &K::softClip, &K::softClip, &K::compressorTargets, &K::compressorTargets };
}

extern const KernelTable sse2Kernels;
extern const KernelTable avx2Kernels; // only where the build has an AVX2 file
} // namespace stateless
