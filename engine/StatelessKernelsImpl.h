#pragma once

// The kernels of StatelessKernels.h for one instruction set. Included once per instruction set, in a
// file compiled for it; only xsimd's templates and the Kernels template below are used here, so
// nothing compiled for AVX2 can stand in for an SSE2 function at link time.

#include "engine/StatelessKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include <immintrin.h>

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

    // The compressor's curve, x^-(ratio/12 + 2/3) for x = detector / threshold, with the exponent in
    // single precision as powf is given it, except at ratio 0, where it is the exact x^(-2/3), the
    // reciprocal cube root of x squared.
    //
    // The power is taken in double precision and rounded once to single: it lands within about 1e-12
    // of the exact power, so all but a vanishing few results are the correctly rounded ones, as
    // powf's are. Its series are long chains of dependent steps, so they run in passes over a few
    // vectors at a time, where the processor overlaps the vectors, rather than one vector through
    // the whole curve at a time.
    template <typename ThresholdAt, typename RatioAt>
    static void targetsOf (const float* samples, float* targets, int count, float floor, ThresholdAt thresholdAt,
                         RatioAt ratioAt) noexcept
    {
        constexpr int passFloats = 32;
        using Wide = xsimd::batch<double, Arch>;

        for (int start = 0; start < count; start += passFloats)
        {
            const auto n = std::min (passFloats, count - start);
            alignas (32) float powers[passFloats], mantissas[passFloats], exponents[passFloats], gains[passFloats];
            bool over[(size_t) (passFloats / width)];

            for (int i = 0; i < n; i += width)
            {
                const auto detector = detectorOf (load (samples + start + i), floor);
                const auto threshold = thresholdAt (start + i);
                over[i / width] = xsimd::any (detector > threshold);
                if (! over[i / width])
                    continue;

                Batch power, mantissa;
                split (detector * (Batch (1.0f) / threshold), power, mantissa);
                power.store_aligned (powers + i);
                mantissa.store_aligned (mantissas + i);
                exponentFor (ratioAt (start + i)).store_aligned (exponents + i);
            }

            for (int i = 0; i < n; i += width)
            {
                if (! over[i / width])
                    continue;

                for (int j = i; j < i + width; j += (int) Wide::size)
                {
                    const auto exponent = widen (exponents + j);
                    const auto lnX = naturalLog (widen (powers + j), widen (mantissas + j));
                    exponential (xsimd::select (exponent == Wide (0.0), Wide (-2.0 / 3.0), exponent) * lnX)
                        .store_aligned (gains + j);
                }
            }

            for (int i = 0; i < n; i += width)
            {
                auto* out = targets + start + i;
                if (! over[i / width])
                {
                    Batch (1.0f).store_unaligned (out);
                    continue;
                }

                const auto detector = detectorOf (load (samples + start + i), floor);
                limitTarget (detector, thresholdAt (start + i), Batch::load_aligned (gains + i)).store_unaligned (out);
            }
        }
        leaveCleanUpperHalves();
    }

    // The code that calls the kernels is SSE2 code, which runs slowly after AVX code has left
    // the upper halves of the registers in use. The compiler clears them on leaving most AVX
    // functions, but not on leaving every one.
    static void leaveCleanUpperHalves() noexcept
    {
        if constexpr (std::is_same_v<Arch, xsimd::avx2>)
            _mm256_zeroupper();
    }

    // The next two or four floats in double precision. xsimd converts element by element through
    // memory, and every load after such a round trip stalls.
    static auto widen (const float* p) noexcept
    {
        static_assert (std::is_same_v<Arch, xsimd::sse2> || std::is_same_v<Arch, xsimd::avx2>);
        if constexpr (std::is_same_v<Arch, xsimd::avx2>)
            return xsimd::batch<double, Arch> (_mm256_cvtps_pd (_mm_load_ps (p)));
        else
            return xsimd::batch<double, Arch> (_mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)))));
    }

    // Zero, which no ratio gives, stands for the exact -2/3 of ratio 0.
    static Batch exponentFor (Batch ratio) noexcept
    {
        return xsimd::select (ratio <= Batch (0.0f), Batch (0.0f), -(ratio / Batch (12.0f) + Batch (2.0f / 3.0f)));
    }

    // x = 2^power * mantissa with the mantissa in [sqrt(1/2), sqrt(2)), exactly, for a positive
    // normal x. Anything else gives a finite pair, so nothing downstream turns into NaN.
    static void split (Batch x, Batch& power, Batch& mantissa) noexcept
    {
        using Ints = xsimd::batch<std::int32_t, Arch>;
        const auto bits = xsimd::bitwise_cast<Ints> (x);
        const auto fraction = bits & Ints (0x007fffff);
        const auto aboveRootTwo = fraction > Ints (0x003504f3);
        mantissa = xsimd::bitwise_cast<Batch> (fraction | xsimd::select (aboveRootTwo, Ints (0x3f000000), Ints (0x3f800000)));
        power = xsimd::to_float (((bits >> 23) & Ints (0xff)) - xsimd::select (aboveRootTwo, Ints (126), Ints (127)));
    }

    template <typename Wide>
    static Wide horner (Wide, Wide sum) noexcept { return sum; }

    // The polynomial with the given coefficients, highest power first.
    template <typename Wide, typename... Lower>
    static Wide horner (Wide x, Wide sum, double next, Lower... lower) noexcept
    {
        return horner (x, sum * x + Wide (next), lower...);
    }

    // ln (2^power * mantissa) = power ln 2 + 2 atanh t, with t = (m - 1) / (m + 1), |t| <= 0.172,
    // where the series to t^13 leaves out less than 5e-13.
    template <typename Wide>
    static Wide naturalLog (Wide power, Wide mantissa) noexcept
    {
        const auto t = (mantissa - Wide (1.0)) / (mantissa + Wide (1.0));
        const auto series = horner (t * t, Wide (2.0 / 13.0), 2.0 / 11.0, 2.0 / 9.0, 2.0 / 7.0, 2.0 / 5.0, 2.0 / 3.0, 2.0);
        return power * Wide (0.6931471805599453) + t * series;
    }

    // e^z = 2^n e^r with n the nearest integer to z / ln 2 and |r| <= ln 2 / 2, where the Taylor
    // series to r^10 leaves out less than 3e-13. Adding the shifter rounds z / ln 2 to an integer
    // and leaves it in the low bits, from which 2^n is built.
    template <typename Wide>
    static Wide exponential (Wide z) noexcept
    {
        using Longs = xsimd::batch<std::int64_t, Arch>;
        const auto shifter = Wide (6755399441055744.0); // 1.5 * 2^52
        const auto shifted = z * Wide (1.4426950408889634) + shifter;
        const auto n = shifted - shifter;
        // ln 2 in two parts, the first short enough that n times it is exact.
        const auto r = (z - n * Wide (6.93147180369123816490e-01)) - n * Wide (1.90821492927058770002e-10);

        const auto series = horner (r, Wide (1.0 / 3628800.0), 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0,
                                    1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0);
        const auto twoToN = xsimd::bitwise_cast<Wide> ((xsimd::bitwise_cast<Longs> (shifted) + Longs (1023)) << 52);
        return series * twoToN;
    }

    static Batch limitTarget (Batch detector, Batch threshold, Batch gain) noexcept
    {
        return xsimd::select (detector <= threshold, Batch (1.0f), clamp (gain, 0.0f, 1.0f));
    }

    static void compressorTargets (const float* samples, float* targets, int count, const CurveSettings& s) noexcept
    {
        targetsOf (
            samples, targets, count, s.floor, [t = Batch (s.threshold)] (int) { return t; },
            [r = Batch (s.ratio)] (int) { return r; });
    }

    static void compressorTargets (const float* samples, float* targets, int count, float floor,
                                   const float* thresholds, const float* ratios) noexcept
    {
        targetsOf (
            samples, targets, count, floor, [thresholds] (int i) { return load (thresholds + i); },
            [ratios] (int i) { return load (ratios + i); });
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
