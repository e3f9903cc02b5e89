/*
 * Each kernel is checked on one sweep of inputs, zero-padded to whole vectors. The scalar
 * references are std::tanh, a double-precision power and the processor's own scalar functions.
 * Every kernel is wrapped as a name plus a function from input to output, so the cross-path and
 * position tests can loop over them all. ForcedPath switches the process-wide dispatch path for
 * one scope and restores it afterwards, so runs on one path never leak into later tests.
 */
#include "engine/DynamicsStages.h"
#include "engine/StatelessKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The vector kernels of the stateless stages, against the C library's maths and against each
// other. The chain-level comparisons are in ChainReferenceTests.cpp.

namespace
{
using P = VelkAudioProcessor;

// Samples from 1e-9 to 8 in steps of a few per cent, both signs, zeros, and a count that is not a
// multiple of any vector width.
std::vector<float> sweep()
{
    // Both signed zeros come first, so the handling of the sign of zero is checked too.
    std::vector<float> samples { 0.0f, -0.0f };
    // Each step grows by about 1.37 per cent, so the range from 1e-9 to 8 takes roughly 1,700
    // steps.
    for (auto x = 1.0e-9f; x < 8.0f; x *= 1.0137f)
        samples.insert (samples.end(), { x, -x });
    // With the two zeros and each pair of values, this last sample makes the count odd, so it is
    // never a multiple of a power-of-two vector width.
    samples.push_back (0.5f);
    return samples;
}

// Room for the kernels' rounding up to whole vectors.
std::vector<float> padded (std::vector<float> v)
{
    // Only the original count is passed to the kernels. The extra zeroed tail is there so that a
    // final partial vector can be read and written in full.
    v.resize ((size_t) stateless::roundedCount ((int) v.size()), 0.0f);
    return v;
}

// Distance counted in representable floats, so small and large values are judged on the same
// relative scale.
std::int64_t ulpsApart (float a, float b)
{
    const auto ordered = [] (float v) {
        std::int32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        // Negative patterns are reflected so that integer order follows float order across zero.
        // Both zeros map to 0, and the smallest positive and negative denormals map to 1 and -1,
        // which makes them 2 ulps apart.
        return bits < 0 ? (std::int64_t) INT32_MIN - bits : (std::int64_t) bits;
    };
    return std::abs (ordered (a) - ordered (b));
}

struct Settings
{
    const char* name;
    float threshold, ratio;
};

// Thresholds are linear amplitudes. For example, -10 dB gives 10^(-10/20), which is 0.31622776.
constexpr Settings curveCases[] = {
    { "threshold -10 dB, ratio 0 (cube root)", 0.31622776f, 0.0f },
    { "threshold -25 dB, ratio 0.35", 0.056234132f, 0.35f },
    { "threshold -40 dB, ratio 1", 0.01f, 1.0f },
};

// A soft clip amount for each sample, taken from its bits, so a sample brings its own amount
// wherever it falls: a third of them at or below zero.
std::vector<float> softClipAmountsFor (const std::vector<float>& samples)
{
    std::vector<float> amounts (samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &samples[i], sizeof (bits));
        // About a third of the samples get -0 or -1. The rest get a tenth of a value from 0 to 10,
        // so 0 to 1.
        amounts[i] = bits % 3 == 0 ? -(float) (bits % 2) : (float) (bits % 11) / 10.0f;
    }
    return amounts;
}

// Each kernel as the block loop calls it, by name.
struct Kernel
{
    std::string name;
    std::function<std::vector<float> (const std::vector<float>&)> run;
};

std::vector<Kernel> everyKernel()
{
    std::vector<Kernel> kernels {
        { "tanh", [] (const std::vector<float>& in) {
             auto out = padded (in);
             stateless::driveTanh (out.data(), (int) in.size());
             return out;
         } },
        { "ramping compressor targets, the ratio 0 and above within a vector",
          [] (const std::vector<float>& in) {
              // These copies only give each buffer the padded size. The thresholds and ratios are
              // then overwritten across the whole padded length, padding included.
              auto samples = padded (in), thresholds = samples, ratios = samples, targets = samples;
              // Taken from the sample's bits, so a sample brings its own settings wherever it falls.
              for (size_t i = 0; i < samples.size(); ++i)
              {
                  std::uint32_t bits;
                  std::memcpy (&bits, &samples[i], sizeof (bits));
                  // Thresholds range from 0.01 to about 0.267.
                  thresholds[i] = 0.01f + 0.3f * (float) (bits % 7) / 7.0f;
                  // The ratio is 0 when the bits are divisible by 3, and also when they are
                  // divisible by 5. Otherwise it is 0.2 to 0.8, so neighbouring lanes can take
                  // different branches.
                  ratios[i] = bits % 3 == 0 ? 0.0f : (float) (bits % 5) / 5.0f;
              }
              stateless::compressorTargets (samples.data(), targets.data(), (int) in.size(), 1.0e-12f,
                                            thresholds.data(), ratios.data());
              return targets;
          } },
    };

    for (const auto& c : curveCases)
        kernels.push_back ({ std::string ("compressor targets, ") + c.name, [c] (const std::vector<float>& in) {
                                auto samples = padded (in), targets = samples;
                                stateless::compressorTargets (samples.data(), targets.data(), (int) in.size(),
                                                              { 1.0e-12f, c.threshold, c.ratio });
                                return targets;
                            } });

    for (const auto amount : { 0.0741f, 1.0f })
        kernels.push_back ({ "soft clip " + std::to_string (amount), [amount] (const std::vector<float>& in) {
                                auto out = padded (in);
                                stateless::softClip (out.data(), (int) in.size(), amount);
                                return out;
                            } });

    kernels.push_back ({ "ramping soft clip, zero and above within a vector", [] (const std::vector<float>& in) {
                            auto out = padded (in);
                            // Amounts are taken over the padded buffer, so the pointer covers the
                            // tail lanes as well.
                            const auto amounts = softClipAmountsFor (out);
                            stateless::softClip (out.data(), (int) in.size(), amounts.data());
                            return out;
                        } });
    return kernels;
}

struct ForcedPath
{
    explicit ForcedPath (stateless::Path path) { stateless::usePath (path); }
    ~ForcedPath() { stateless::usePath (original); }
    // A member initialiser runs before the constructor body, so the previous path is read before
    // usePath changes it.
    const stateless::Path original = stateless::activePath();
};
} // namespace

TEST (StatelessKernels, StayWithinAFewUlpsOfTheCLibrary)
{
    const auto samples = sweep();
    auto tanhOut = padded (samples);
    stateless::driveTanh (tanhOut.data(), (int) samples.size());

    std::int64_t worstTanh = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        worstTanh = std::max (worstTanh, ulpsApart (tanhOut[i], std::tanh (1.8f * samples[i])));
    EXPECT_LE (worstTanh, 4) << "tanh";

    for (const auto& c : curveCases)
    {
        SCOPED_TRACE (c.name);
        // The reciprocal of the threshold is passed here because the exact reference below scales
        // the detector by it.
        const P::CompressorSettings s { 0.0f, 0.0f, 1.0e-12f, c.threshold, 1.0f / c.threshold, c.ratio, 1.0f };
        auto in = padded (samples), targets = in;
        stateless::compressorTargets (in.data(), targets.data(), (int) samples.size(), { s.floor, s.threshold, s.ratio });

        // The exact power, rounded once: the curve is taken in double precision.
        const auto exponent = c.ratio > 0.0f ? (double) -(c.ratio / 12.0f + 2.0f / 3.0f) : -2.0 / 3.0;

        std::int64_t worst = 0, worstFromExact = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            float detector = 0.0f;
            const auto expected = dynamics::compressorTarget (samples[i], s, detector);
            // When the scalar stage applies no reduction, the kernel must return exactly 1, not
            // just something within a few ulps.
            if (expected == 1.0f)
            {
                EXPECT_EQ (targets[i], 1.0f) << "at " << samples[i] << ": at or under the threshold";
                continue;
            }
            worst = std::max (worst, ulpsApart (targets[i], expected));
            // This is the ratio of the detector to the threshold, raised to the power in double
            // precision and rounded once. Clamping it to 1 matches a target that never boosts.
            const auto exact = (float) std::pow ((double) (detector * s.inverseThreshold), exponent);
            worstFromExact = std::max (worstFromExact, ulpsApart (targets[i], std::min (exact, 1.0f)));
        }
        // For example, with ratio 0.35 the exponent is -(0.35/12 + 2/3), about -0.696. The
        // cube-root case may differ from the scalar stage by up to 4 ulps, but both cases must
        // stay within 1 ulp of the exact value.
        EXPECT_LE (worst, c.ratio > 0.0f ? 1 : 4);
        EXPECT_LE (worstFromExact, 1);
    }
}

TEST (StatelessKernels, SoftClipIsTheScalarFormulaBitForBit)
{
    const auto samples = sweep();
    const auto expectScalarFormula = [&samples] (const std::vector<float>& out, const std::vector<float>& amounts) {
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto expected = P::softClipBlend (samples[i], amounts[i]);
            // Comparing bits catches a sign-of-zero difference that a float comparison would treat
            // as equal.
            ASSERT_EQ (std::memcmp (&out[i], &expected, sizeof (float)), 0)
                << "amount " << amounts[i] << ", x " << samples[i] << ": " << out[i] << " but " << expected;
        }
    };

    for (const auto amount : { -1.0f, 0.0f, 0.0741f, 0.5f, 1.0f })
    {
        auto out = padded (samples);
        stateless::softClip (out.data(), (int) samples.size(), amount);
        expectScalarFormula (out, std::vector<float> (samples.size(), amount));
    }

    auto out = padded (samples);
    const auto amounts = softClipAmountsFor (out);
    stateless::softClip (out.data(), (int) samples.size(), amounts.data());
    expectScalarFormula (out, amounts);
}

TEST (StatelessKernels, Avx2AndSse2GiveTheSameBits)
{
    if (! stateless::avx2Available())
        GTEST_SKIP() << "this processor has no AVX2";

    const auto samples = sweep();
    for (const auto& kernel : everyKernel())
    {
        SCOPED_TRACE (kernel.name);
        const auto onPath = [&] (stateless::Path path) {
            // The path is forced inside the lambda, so each run is restored before the next one is
            // forced.
            const ForcedPath forced { path };
            return kernel.run (samples);
        };

        const auto avx2 = onPath (stateless::Path::avx2), sse2 = onPath (stateless::Path::sse2);
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ (std::memcmp (&avx2[i], &sse2[i], sizeof (float)), 0)
                << "x " << samples[i] << ": " << avx2[i] << " on AVX2 but " << sse2[i] << " on SSE2";
    }
}

// A vector and a single sample padded to one are the same function: no sample depends on its
// neighbours or on where it falls in a vector.
TEST (StatelessKernels, EverySampleIsTheSameAloneOrInAVector)
{
    const auto samples = sweep();
    for (const auto& kernel : everyKernel())
    {
        SCOPED_TRACE (kernel.name);
        const auto together = kernel.run (samples);
        // Steps of 97, an odd number, move sample i through every lane position of a power-of-two
        // vector width.
        for (size_t i = 0; i < samples.size(); i += 97)
        {
            // Slicing from i puts that sample in lane 0, with different neighbours from those in
            // the full run.
            const auto shifted = std::vector<float> (samples.begin() + (long) i, samples.end());
            const auto alone = kernel.run (shifted);
            ASSERT_EQ (std::memcmp (&alone[0], &together[i], sizeof (float)), 0) << "x " << samples[i];
        }
    }
}
