/*
 * Tests VelkAudioProcessor's compressor and limiter sample by sample, along with the compression
 * settings derivation, the static gain curve, soft clipping and the channel-mode switch. The
 * helpers build CompressorSettings from deriveCompression and the coefficients that prepareToPlay
 * sets, then push one mono sample through compressorStage or limiterStage, with a dummy right
 * channel. Each stage keeps its state in a three-slot gain array on the processor. The stereo
 * tests read slot 0 as left, 1 as right and 2 as the linked gain, so each case seeds or resets
 * these slots first. prepareToPlay runs before any stage test because the attack and release
 * coefficients come from it.
 */
#include "engine/DynamicsStages.h"
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using P = VelkAudioProcessor;
using Gains = P::StageGains;

// Non-finite values feed the soft-clip pass-through case and the channel-mode cases where bad
// gains must be replaced or left alone.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Gain to decibels by 20·log10; for example, 10^(-1/3) reads as about -6.67 dB.
float toDb (float gain) { return 20.0f * std::log10 (gain); }

// Settings as the settled block loop hands them to the compressor.
P::CompressorSettings compressorSettings (P& p, float compression)
{
    // deriveCompression runs first because it writes p.thresholdGain and p.makeupGain, which the
    // next line copies.
    const auto shape = p.deriveCompression (compression);
    // Field order is attack, release, a fixed small constant, threshold, its reciprocal, ratio and
    // makeup, matching what the stage tests read back as s.threshold, s.inverseThreshold and
    // s.makeup.
    return { p.attackCoef, p.releaseCoef, 1.0e-12f, p.thresholdGain, 1.0f / p.thresholdGain, shape.ratio, p.makeupGain };
}

float compressMono (P& p, const P::CompressorSettings& s, float x)
{
    float unused = 0.0f;
    // Works in place: false selects mono, and a dual-mono amount of 1 keeps the channel on its own
    // gain.
    p.compressorStage (x, unused, false, 1.0f, s);
    return x;
}

float limitMono (P& p, float x, float release, float enable = 1.0f)
{
    float unused = 0.0f;
    // Arguments after the stereo flag are release coefficient, dual-mono amount, enable amount and
    // a final flag; the stage runs only when that flag is true, as the enable test shows.
    p.limiterStage (x, unused, false, release, 1.0f, enable, true);
    return x;
}

void setParameter (P& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    // setValueNotifyingHost expects a normalised value, so the plain value goes through the
    // parameter's own range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// NaN never equals itself, so two NaNs count as the same; everything else must match exactly.
bool sameValue (float a, float b) { return (std::isnan (a) && std::isnan (b)) || a == b; }

void expectGains (const Gains& actual, const Gains& expected, const char* stage)
{
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE (sameValue (actual[i], expected[i])) << stage << "[" << i << "] is " << actual[i] << ", expected "
                                                         << expected[i];
}
} // namespace

//==============================================================================
TEST (DynamicsStages, CompressionSettingsFollowTheControl)
{
    struct Case
    {
        float c, thresholdDb, makeupDb, trimDb, softClip, ratio, bellDb;
    };
    // The last two rows show out-of-range input clamping to the 0 and 10 rows. The rows fit
    // threshold = -10 − 3c dB (5 gives -25), makeup = −0.3 × threshold, trim = −4 + 0.15c and bell
    // = 0.5 + 0.25c. softClip and ratio are 0 at 5 and reach 1 at 10.
    const Case cases[] = {
        { 0.0f, -10.0f, 3.0f, -4.0f, 0.0f, 0.0f, 0.5f },
        { 5.0f, -25.0f, 7.5f, -3.25f, 0.0740741f, 0.0f, 1.75f },
        { 8.5f, -35.5f, 10.65f, -2.725f, 0.84375f, 0.5f, 2.625f },
        { 10.0f, -40.0f, 12.0f, -2.5f, 1.0f, 1.0f, 3.0f },
        { -3.0f, -10.0f, 3.0f, -4.0f, 0.0f, 0.0f, 0.5f },
        { 12.0f, -40.0f, 12.0f, -2.5f, 1.0f, 1.0f, 3.0f },
    };

    // One processor serves every case, because each call to deriveCompression rewrites the gains
    // read below.
    P p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "compression " << c.c);
        const auto shape = p.deriveCompression (c.c);

        EXPECT_NEAR (toDb (p.thresholdGain), c.thresholdDb, 1.0e-4f);
        EXPECT_NEAR (toDb (p.makeupGain), c.makeupDb, 1.0e-4f);
        EXPECT_NEAR (toDb (p.trimGain), c.trimDb, 1.0e-4f);
        EXPECT_NEAR (shape.softClip, c.softClip, 1.0e-6f);
        EXPECT_NEAR (shape.ratio, c.ratio, 1.0e-6f);
        EXPECT_NEAR (shape.bellDb, c.bellDb, 1.0e-6f);
    }
}

TEST (DynamicsStages, GainCurveIsThreeToOneOpeningToFourToOne)
{
    struct Case
    {
        float ratio, x, gain;
    };
    // x is the level in threshold units. Ratio 0 gives slope 2/3 (3:1), so 8 maps to 8^(-2/3) =
    // 0.25. Ratio 1 gives 3/4 (4:1), so 16 maps to 0.125. Ratio 0.5 lands halfway, with exponent
    // 2/3 + 0.5/12.
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f }, { 0.0f, 8.0f, 0.25f },   { 0.0f, 1000.0f, 0.01f },
        { 1.0f, 1.0f, 1.0f }, { 1.0f, 16.0f, 0.125f }, { 0.5f, 4.0f, std::pow (4.0f, -(0.5f / 12.0f + 2.0f / 3.0f)) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (P::compressorGainCurve (c.ratio, c.x), c.gain, 1.0e-6f * c.gain) << c.ratio << ", " << c.x;
}

TEST (DynamicsStages, MonoCompressorSettlesOnTheStaticCurve)
{
    P p;
    p.prepareToPlay (44100.0, 512);
    // Compression 0 means a -10 dB threshold, 3:1 and +3 dB makeup, per the first test.
    const auto s = compressorSettings (p, 0.0f);

    // Above target the gain moves with the attack coefficient.
    const auto target = std::pow (10.0f, -1.0f / 3.0f);
    compressMono (p, s, 1.0f);
    // One attack step from unity: g = (1 − a)·target + a·1.
    EXPECT_NEAR (p.compressorGain[0], (1.0f - p.attackCoef) * target + p.attackCoef, 1.0e-7f);

    float out = 0.0f;
    // One second at 44.1 kHz is long enough for the gain to settle on the target.
    for (int i = 0; i < 44100; ++i)
        out = compressMono (p, s, 1.0f);

    EXPECT_NEAR (p.compressorGain[0], 0.46416f, 1.0e-5f);
    // The settled output is input × gain × makeup.
    const auto expected = (float) (std::pow (10.0, -1.0 / 3.0) * std::pow (10.0, 3.0 / 20.0)); // target × +3 dB
    EXPECT_NEAR (out, expected, 1.0e-5f * expected);

    // Below target it recovers with the release coefficient.
    const auto held = p.compressorGain[0];
    // Silence comes out as silence while the gain takes one release step toward 1 from the held
    // value.
    EXPECT_EQ (compressMono (p, s, 0.0f), 0.0f);
    EXPECT_NEAR (p.compressorGain[0], (1.0f - p.releaseCoef) + p.releaseCoef * held, 1.0e-7f);
}

TEST (DynamicsStages, CompressorLeavesSamplesAtOrBelowThresholdAlone)
{
    P p;
    p.prepareToPlay (44100.0, 512);
    // At the threshold the curve itself gives 1; a doubled inverse threshold would expose any
    // evaluation of it there.
    auto s = compressorSettings (p, 5.0f);
    s.inverseThreshold *= 2.0f;

    struct Case
    {
        const char* name;
        float sample;
        bool compressed;
    };
    const Case cases[] = {
        { "exactly at threshold", s.threshold, false },
        { "negative at threshold", -s.threshold, false },
        { "silence", 0.0f, false },
        { "just above threshold", s.threshold * 1.001f, true },
    };

    for (const auto& c : cases)
    {
        // Reset to unity so any drop below 1 comes from this single sample.
        p.compressorGain = { 1.0f, 1.0f, 1.0f };
        const auto out = compressMono (p, s, c.sample);
        EXPECT_EQ (p.compressorGain[0] < 1.0f, c.compressed) << c.name;
        if (! c.compressed)
        {
            EXPECT_EQ (p.compressorGain[0], 1.0f) << c.name;
            // An untouched sample still gets the makeup gain, exactly.
            EXPECT_EQ (out, c.sample * s.makeup) << c.name;
        }
    }
}

TEST (DynamicsStages, StereoCompressorLinksToTheLouderChannel)
{
    P p;
    p.prepareToPlay (44100.0, 512);
    const auto s = compressorSettings (p, 0.0f);
    const auto loudTarget = std::pow (10.0f, -1.0f / 3.0f); // a 0 dBFS sample at -10 dB threshold

    struct Case
    {
        float left, right, dualMono;
        float gainL, gainR, gainLink;
    };
    // The linked gain follows the louder magnitude, so -1.0 on the right wins in the second row.
    // dualMono 1 uses own gains, 0 the linked gain, and 0.25 blends them. In the last row both
    // channels sit under threshold and every gain stays 1.
    const Case cases[] = {
        { 1.0f, 0.1f, 0.0f, loudTarget, 1.0f, loudTarget },
        { 0.1f, -1.0f, 0.0f, 1.0f, loudTarget, loudTarget },
        { 1.0f, 0.1f, 1.0f, loudTarget, 1.0f, loudTarget },
        { 1.0f, 0.1f, 0.25f, loudTarget, 1.0f, loudTarget },
        { 0.1f, 0.05f, 0.0f, 1.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.left << " / " << c.right << ", dm " << c.dualMono);
        p.compressorGain = { 1.0f, 1.0f, 1.0f };
        float left = 0.0f, right = 0.0f;
        // Inputs are reloaded each pass because the stage overwrites them; 20000 samples let all
        // three gains settle.
        for (int i = 0; i < 20000; ++i)
        {
            left = c.left;
            right = c.right;
            p.compressorStage (left, right, true, c.dualMono, s);
        }

        // All three gains are updated whatever the dual-mono amount, so the per-channel gains are
        // checked even at 0.
        EXPECT_NEAR (p.compressorGain[0], c.gainL, 1.0e-5f);
        EXPECT_NEAR (p.compressorGain[1], c.gainR, 1.0e-5f);
        EXPECT_NEAR (p.compressorGain[2], c.gainLink, 1.0e-5f);

        // Output is makeup × input × (dualMono·own + (1 − dualMono)·linked).
        const auto blend = [&] (float x, float own) {
            return s.makeup * x * (own * c.dualMono + c.gainLink * (1.0f - c.dualMono));
        };
        EXPECT_NEAR (left, blend (c.left, c.gainL), 1.0e-5f);
        EXPECT_NEAR (right, blend (c.right, c.gainR), 1.0e-5f);
    }
}

TEST (DynamicsStages, SoftClipBlend)
{
    struct Case
    {
        float x, s, expected;
    };
    // The curve is odd-symmetric (±0.9 gives ±0.77). Any s at or below 0 returns x untouched, even
    // 5 or NaN.
    const Case cases[] = {
        { 0.9f, 1.0f, 0.77f },        { -0.9f, 1.0f, -0.77f },    { 0.1f, 1.0f, 0.099099859f },
        { 0.9f, 0.5f, 0.84976744f },  { -0.3f, 0.25f, -0.29887808f },
        { 0.9f, 0.0f, 0.9f },         { 0.9f, -0.5f, 0.9f },      { 5.0f, 0.0f, 5.0f },
        { notANumber, 0.0f, notANumber },
    };

    for (const auto& c : cases)
    {
        const auto y = P::softClipBlend (c.x, c.s);
        // Exact or NaN matches pass through sameValue; everything else gets a 1e-6 tolerance.
        EXPECT_TRUE (sameValue (y, c.expected) || std::abs (y - c.expected) <= 1.0e-6f)
            << "x " << c.x << ", s " << c.s << ": " << y;
    }

    // saturate's first argument ±0.5 reaches tanh as ±0.9, and its second argument is passed on as
    // the softClipBlend amount.
    EXPECT_EQ (P::saturate (0.5f, 0.0f), std::tanh (0.9f));
    EXPECT_EQ (P::saturate (-0.5f, 1.0f), P::softClipBlend (std::tanh (-0.9f), 1.0f));
}

TEST (DynamicsStages, LimiterHoldsLoudInputAtTheThreshold)
{
    const auto T = limiterThresholdGain;
    // The mode 1 release coefficient at 44.1 kHz is reused by every check below.
    const auto safe = P::limiterReleaseCoefficient (1, 44100.0f);

    P p;
    p.prepareToPlay (44100.0, 512);
    // Exact equality: a loud input is clamped to T from the very first sample, with no attack
    // ramp.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (limitMono (p, 1.0f, safe), T) << "sample " << i;
    // A unity input needs a gain of T/1.
    EXPECT_EQ (p.limiterGain[0], T);

    // A lone peak after a quiet passage is caught in that very sample.
    p.limiterGain = { 1.0f, 1.0f, 1.0f };
    for (int i = 0; i < 1000; ++i)
        limitMono (p, 0.1f, safe);
    // Even with the gain near 1 after the quiet run, a peak of either sign is cut to ±T in that
    // sample.
    EXPECT_EQ (limitMono (p, 2.0f, safe), T);
    EXPECT_EQ (limitMono (p, -2.0f, safe), -T);

    // Then it lets go with the mode's release.
    for (const auto mode : { 1, 2 })
    {
        const auto release = P::limiterReleaseCoefficient (mode, 44100.0f);
        p.limiterGain = { 0.5f, 1.0f, 1.0f };
        const auto out = limitMono (p, 0.1f, release);
        // Release step from 0.5: g' = (1 − r) + r·0.5. The output uses this new gain, so the gain
        // is updated before it is applied.
        EXPECT_NEAR (p.limiterGain[0], (1.0f - release) + release * 0.5f, 1.0e-7f) << "mode " << mode;
        EXPECT_NEAR (out, 0.1f * p.limiterGain[0], 1.0e-7f) << "mode " << mode;
    }
}

// A slow release comes all the way back to unity once the signal falls quiet. Stepped in single
// precision it stalled up to 0.002 dB short, where a step rounded away, and kept turning the signal
// down long after the stage had let go.
TEST (DynamicsStages, GainsReleaseAllTheWayToUnity)
{
    struct Case
    {
        const char* stage;
        double rate;
        int limiterMode; // 0: the compressor
    };
    const Case cases[] = {
        { "compressor", 44100.0, 0 }, { "compressor", 96000.0, 0 }, { "limiter Safe", 44100.0, 1 },
        { "limiter Safe", 48000.0, 1 }, { "limiter Safe", 192000.0, 1 }, { "limiter Loud", 48000.0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.stage << " at " << c.rate << " Hz");
        P p;
        p.prepareToPlay (c.rate, 512);
        const auto settings = compressorSettings (p, 5.0f);
        // max(1, mode) gives the compressor cases a valid limiter coefficient, though they never
        // use it.
        const auto release = P::limiterReleaseCoefficient (std::max (1, c.limiterMode), (float) c.rate);
        // A reference to whichever array this case's stage updates, seeded at 0.5 (-6 dB).
        auto& gains = c.limiterMode == 0 ? p.compressorGain : p.limiterGain;
        gains = { 0.5, 0.5, 0.5 };

        // Three seconds of a level neither stage acts on: twenty time constants of the slowest release.
        constexpr float quiet = 0.001f;
        float out = 0.0f;
        for (int i = 0; i < (int) (3.0 * c.rate); ++i)
            out = c.limiterMode == 0 ? compressMono (p, settings, quiet) : limitMono (p, quiet, release);

        // Exact equality, since stalling just short of 1 is the failure this test catches.
        EXPECT_EQ ((float) gains[0], 1.0f);
        // The compressor still applies makeup at unity gain; the limiter passes the sample
        // through.
        EXPECT_EQ (out, c.limiterMode == 0 ? quiet * settings.makeup : quiet);
    }
}

TEST (DynamicsStages, LimiterFadesByItsEnableAmountAndIsSkippedWhenInactive)
{
    const auto T = limiterThresholdGain;
    const auto safe = P::limiterReleaseCoefficient (1, 44100.0f);
    P p;
    p.prepareToPlay (44100.0, 512);

    struct Case
    {
        float enable, expected;
    };
    // The output fades between the dry and limited sample: 2 + e·(T − 2). At e = 0.5 it is
    // halfway, at 0 fully dry.
    const Case cases[] = { { 1.0f, T }, { 0.5f, 2.0f + 0.5f * (T - 2.0f) }, { 0.0f, 2.0f } };
    for (const auto& c : cases)
    {
        p.limiterGain = { 1.0f, 1.0f, 1.0f };
        EXPECT_NEAR (limitMono (p, 2.0f, safe, c.enable), c.expected, 1.0e-6f) << "enable " << c.enable;
        // Limiting 2 to T takes gain T/2, and the gain tracks it whatever the enable amount.
        EXPECT_EQ (p.limiterGain[0], T / 2.0f) << "the gain follows even while faded out";
    }

    p.limiterGain = { 0.3f, 0.4f, 0.5f };
    float left = 3.0f, right = -2.0f;
    // With the final flag false, neither the samples nor the oddly seeded gains change, even in
    // stereo.
    p.limiterStage (left, right, true, safe, 0.0f, 1.0f, false);
    EXPECT_EQ (left, 3.0f);
    EXPECT_EQ (right, -2.0f);
    EXPECT_EQ (p.limiterGain, (Gains { 0.3f, 0.4f, 0.5f }));
}

TEST (DynamicsStages, StereoLimiterLinksToTheLouderChannel)
{
    const auto T = limiterThresholdGain;
    const auto safe = P::limiterReleaseCoefficient (1, 44100.0f);

    struct Case
    {
        float left, right, dualMono, outLeft, outRight;
    };
    // The louder channel sets the linked gain: 2 needs T/2, so 0.5 becomes 0.5·T/2. At dualMono 1
    // the quiet channel is left alone. The last row shows inputs under threshold passing
    // unchanged.
    const Case cases[] = {
        { 2.0f, 0.5f, 0.0f, T, 0.5f * T / 2.0f },
        { 2.0f, 0.5f, 1.0f, T, 0.5f },
        { 0.5f, -4.0f, 0.0f, 0.5f * T / 4.0f, -T },
        { 2.0f, 0.5f, 0.5f, T, 0.5f * (0.5f * T / 2.0f) + 0.5f * 0.5f },
        { 0.5f, 0.25f, 0.0f, 0.5f, 0.25f },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case, so no gain carries over from the previous row.
        P p;
        p.prepareToPlay (44100.0, 512);
        float left = c.left, right = c.right;
        p.limiterStage (left, right, true, safe, c.dualMono, 1.0f, true);
        EXPECT_NEAR (left, c.outLeft, 1.0e-6f) << c.left << " / " << c.right << ", dm " << c.dualMono;
        EXPECT_NEAR (right, c.outRight, 1.0e-6f) << c.left << " / " << c.right << ", dm " << c.dualMono;
    }
}

TEST (DynamicsStages, LimiterSwitchedOffFadesOutThenResets)
{
    P p;
    // The parameters are set before prepareToPlay, with high gains that drive the sine into the
    // limiter.
    setParameter (p, "limiterButton", 1.0f);
    setParameter (p, "inputGain", 12.0f);
    setParameter (p, "velkOutput", 16.0f);
    setParameter (p, "outputGain", 6.0f);
    p.prepareToPlay (44100.0, 256);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 256);
    // Each block holds the same sine at 0.07 rad per sample on both channels.
    auto render = [&] {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, std::sin (0.07f * (float) i));
        p.processBlock (block, midi);
    };

    for (int i = 0; i < 8; ++i)
        render();
    // After eight blocks, the linked gain below 1 shows the limiter is acting.
    ASSERT_LT (p.limiterGain[2], 1.0f);

    // 1014 samples of fade: four blocks still limit, the fifth finds it off and resets the gains.
    setParameter (p, "limiterButton", 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        render();
        EXPECT_LT (p.limiterGain[2], 1.0f) << "block " << i;
    }
    // After four 256-sample blocks (1024 ≥ 1014) the enable ramp has reached zero.
    EXPECT_EQ (p.limiterEnableRamp.getCurrentValue(), 0.0f);

    render();
    // The fifth block finds the limiter off, resets all gains to unity, stops both ramps and sets
    // limiterMode to 0.
    EXPECT_EQ (p.limiterGain, (Gains { 1.0f, 1.0f, 1.0f }));
    EXPECT_FALSE (p.limiterEnableRamp.isSmoothing());
    EXPECT_FALSE (p.limiterReleaseRamp.isSmoothing());
    EXPECT_EQ (p.limiterMode, 0);
}

TEST (DynamicsStages, ChannelModeSwitchReseedsBothGainStages)
{
    struct Case
    {
        const char* name;
        int channels, choice, seenBefore;
        Gains before;
        int seenAfter;
        Gains after;
        float rampTarget;
    };
    // choice 1 is dual and 0 linked. Going linked sets slot 2 to the smaller channel gain (0.5
    // from 0.5 and 0.8). Going dual copies the linked gain to both channels. Non-finite gains
    // become 1 before this. When nothing changes, even NaN stays. With other than two channels the
    // gains stay and the ramp targets 0.
    const Case cases[] = {
        { "dual to linked", 2, 0, 1, { 0.5f, 0.8f, 0.9f }, 0, { 0.5f, 0.8f, 0.5f }, 0.0f },
        { "linked to dual", 2, 1, 0, { 0.5f, 0.8f, 0.3f }, 1, { 0.3f, 0.3f, 0.3f }, 1.0f },
        { "non-finite to linked", 2, 0, 1, { notANumber, 0.8f, inf }, 0, { 1.0f, 0.8f, 0.8f }, 0.0f },
        { "non-finite to dual", 2, 1, 0, { 0.5f, -inf, notANumber }, 1, { 1.0f, 1.0f, 1.0f }, 1.0f },
        { "no change keeps even bad gains", 2, 1, 1, { 0.5f, 0.8f, notANumber }, 1, { 0.5f, 0.8f, notANumber }, 1.0f },
        { "mono asking for dual", 1, 1, 0, { 0.5f, 0.8f, 0.3f }, 0, { 0.5f, 0.8f, 0.3f }, 0.0f },
        { "mono after dual", 1, 0, 1, { 0.5f, 0.8f, 0.3f }, 1, { 0.5f, 0.8f, 0.3f }, 0.0f },
        { "three channels", 3, 1, 0, { 0.5f, 0.8f, 0.3f }, 0, { 0.5f, 0.8f, 0.3f }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        P p;
        p.prepareToPlay (44100.0, 512);
        // Seeding both the seen flag and the ramp means only the switch under test changes state.
        p.dualMonoSeen = c.seenBefore;
        p.dualMonoRamp.setCurrentAndTargetValue ((float) c.seenBefore);
        p.compressorGain = c.before;
        p.limiterGain = c.before;

        p.applyChannelModeSwitch (c.channels, c.choice);

        EXPECT_EQ (p.dualMonoSeen, c.seenAfter);
        expectGains (p.compressorGain, c.after, "compressorGain");
        expectGains (p.limiterGain, c.after, "limiterGain");
        EXPECT_EQ (p.dualMonoRamp.getTargetValue(), c.rampTarget);
    }
}
