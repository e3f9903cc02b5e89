/*
 * Tests how the processor sets up its signal chain when prepared. prepareToPlay is checked as it
 * replaces unusable rates and block sizes, derives compressor, limiter and meter coefficients,
 * sets every smoothing ramp straight to its parameter's value, sizes the alignment delay and
 * designs the user, fixed and bell filters. Most tests store raw parameter values first and then
 * prepare, because preparing reads those values. The last test checks that preparing a used
 * instance leaves it in the same state as a fresh one.
 */
#include "engine/DynamicsStages.h"
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using P = VelkAudioProcessor;
using RawValue = std::atomic<float>* P::*;
using RampMember = P::Ramp P::*;

// Stored into raw parameter values to check the fallback each ramp and coefficient takes for a
// non-finite input.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Returns the ramp's length in samples by moving its target and counting getNextValue calls until
// it stops smoothing. This only gives the full length if the ramp was settled beforehand, which
// callers check first.
int countRampSteps (P::Ramp& ramp)
{
    // Adding 1 guarantees a target different from the current value, so a ramp starts even when
    // the old target is zero.
    ramp.setTargetValue (ramp.getTargetValue() + 1.0f);
    int steps = 0;
    while (ramp.isSmoothing())
    {
        ramp.getNextValue();
        ++steps;
    }
    return steps;
}

// Seeded so that two calls with the same seed give identical buffers, which the reset comparison
// at the end of the file relies on.
juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Runs one block with an empty MIDI buffer, since only the audio path is under test.
void process (P& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Exact comparison with no tolerance: coefficients must come from the same design call with the
// same arguments.
template <typename Coefficients>
void expectSameCoefficients (const Coefficients& actual, const Coefficients& expected)
{
    ASSERT_EQ (actual.coefficients.size(), expected.coefficients.size());
    for (int i = 0; i < actual.coefficients.size(); ++i)
        EXPECT_EQ (actual.coefficients[i], expected.coefficients[i]) << "coefficient " << i;
}
} // namespace

//==============================================================================
TEST (SignalChainSetup, ReplacesUnusableRatesAndBlockSizes)
{
    // usedRate and usedBlock are the values prepareToPlay is expected to fall back to when rate or
    // block is unusable.
    struct Case
    {
        double rate;
        int block;
        double usedRate;
        int usedBlock;
    };
    // Rates from 8000 Hz up are kept, and anything lower, non-finite or negative becomes 44100. A
    // block size of zero or less becomes 64, and a block of 1 is kept.
    const Case cases[] = {
        { 8000.0, 256, 8000.0, 256 },
        { 7999.9, 256, 44100.0, 256 },
        { std::numeric_limits<double>::quiet_NaN(), 256, 44100.0, 256 },
        { std::numeric_limits<double>::infinity(), 256, 44100.0, 256 },
        { 0.0, 512, 44100.0, 512 },
        { -48000.0, 512, 44100.0, 512 },
        { 96000.0, 0, 96000.0, 64 },
        { 48000.0, -7, 48000.0, 64 },
        { 48000.0, 1, 48000.0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << ", block " << c.block);
        P p;
        p.prepareToPlay (c.rate, c.block);

        EXPECT_EQ (p.preparedBlockSize, c.usedBlock);
        // Attack uses a 5 ms and release a 50 ms one-pole time constant. At 44100 the attack is
        // exp(-1/220.5).
        EXPECT_EQ (p.attackCoef, (float) std::exp (-1.0 / (c.usedRate * 0.005)));
        EXPECT_EQ (p.releaseCoef, (float) std::exp (-1.0 / (c.usedRate * 0.05)));
        // Computed in float from the used rate, e.g. ceil(44100 * 0.006) = ceil(264.6) = 265.
        EXPECT_EQ (p.maxAlignmentDelaySamples, (int) std::ceil ((float) c.usedRate * 0.006f));
    }
}

TEST (SignalChainSetup, CompressorTimeConstantsAt44k1)
{
    P p;
    p.prepareToPlay (44100.0, 512);
    // Worked: exp(-1 / (44100 * 0.005)) = exp(-1/220.5) ≈ 0.995475 and exp(-1 / 2205) ≈ 0.999547.
    EXPECT_NEAR (p.attackCoef, 0.99547511f, 1.0e-7f);
    EXPECT_NEAR (p.releaseCoef, 0.99954659f, 1.0e-7f);
    // Preparing puts the compressor's stage gains back at unity.
    EXPECT_EQ (p.compressorGain, (P::StageGains { 1.0, 1.0, 1.0 }));
}

TEST (SignalChainSetup, RampLengthsFollowTheSampleRate)
{
    // Each case names a ramp member and its expected step count at 44.1 and 48 kHz, e.g. 882 steps
    // = 20 ms, 1323 = 30 ms, 1764 = 40 ms and 2205 = 50 ms at 44100.
    struct Case
    {
        const char* name;
        RampMember ramp;
        int at44k1, at48k;
    };
    // Lengths in single-precision seconds land one sample short of the round figure.
    const Case cases[] = {
        { "inputGain", &P::inputGainRamp, 881, 959 },          { "outputGain", &P::outputGainRamp, 881, 959 },
        { "level", &P::levelRamp, 881, 959 },                  { "mix", &P::mixRamp, 881, 959 },
        { "hpfCutoff", &P::hpfCutoffRamp, 882, 960 },          { "lpfCutoff", &P::lpfCutoffRamp, 882, 960 },
        { "lpfActive", &P::lpfActiveRamp, 882, 960 },          { "postPlacement", &P::postPlacementRamp, 882, 960 },
        { "threshold", &P::thresholdRamp, 882, 960 },          { "makeup", &P::makeupRamp, 882, 960 },
        { "trim", &P::trimRamp, 882, 960 },                    { "softClip", &P::softClipRamp, 882, 960 },
        { "ratio", &P::ratioRamp, 882, 960 },                  { "hpfActive", &P::hpfActiveRamp, 1764, 1920 },
        { "wet", &P::wetRamp, 1323, 1440 },                    { "bassBell", &P::bassBellRamp, 1323, 1440 },
        { "limiterEnable", &P::limiterEnableRamp, 1014, 1104 }, { "limiterRelease", &P::limiterReleaseRamp, 1014, 1104 },
        { "dualMono", &P::dualMonoRamp, 1014, 1104 },          { "alignmentDelay", &P::alignmentDelayRamp, 1014, 1104 },
        { "polarity", &P::polarityRamp, 2205, 2400 },
    };

    // Rates are compared exactly with 44100.0 to pick the expected column, so only these two
    // values may appear here.
    for (const auto rate : { 44100.0, 48000.0 })
    {
        P p;
        p.prepareToPlay (rate, 512);

        for (const auto& c : cases)
        {
            // Prepare must leave every ramp settled, or countRampSteps would count only the
            // remainder of a ramp.
            EXPECT_FALSE ((p.*c.ramp).isSmoothing()) << c.name;
            EXPECT_EQ (countRampSteps (p.*c.ramp), rate == 44100.0 ? c.at44k1 : c.at48k) << c.name << " at " << rate;
        }
    }
}

TEST (SignalChainSetup, AlignmentDelaySizedForSixMilliseconds)
{
    struct Case
    {
        double rate;
        int maxDelay;
    };
    // Worked: 0.006 * 48000 = 288 exactly, 0.006 * 8000 = 48 and 0.006 * 44100 = 264.6 rounds up
    // to 265.
    const Case cases[] = { { 44100.0, 265 }, { 48000.0, 288 }, { 96000.0, 576 }, { 8000.0, 48 } };

    for (const auto& c : cases)
    {
        P p;
        // Stored before prepare so that the delay ramp starts at the full 6 ms.
        p.msDelayForPhaseValue->store (6.0f);
        p.prepareToPlay (c.rate, 256);

        EXPECT_EQ (p.maxAlignmentDelaySamples, c.maxDelay) << c.rate;
        // The delay line holds 8 samples more than the largest alignment delay.
        EXPECT_EQ (p.alignmentDelay.getMaximumDelayInSamples(), c.maxDelay + 8) << c.rate;
        // The delay ramp holds samples, not milliseconds: 6 ms at 44100 is 264.6.
        EXPECT_FLOAT_EQ (p.alignmentDelayRamp.getCurrentValue(), 0.006f * (float) c.rate) << c.rate;
    }
}

TEST (SignalChainSetup, PrepareSetsEveryRampFromItsRawParameter)
{
    struct Case
    {
        const char* name;
        RawValue raw;
        float value;
        RampMember ramp;
        float expected;
    };
    // Gains in dB become linear factors. Values outside a range clamp to its end, e.g. -40 dB
    // output becomes -30 dB and +20 dB level becomes +16 dB. Mix is a percentage divided by 100,
    // and NaN falls back to a neutral value. Bypass on gives a wet value of 0, and any limiter
    // mode above Off gives 1.
    const Case cases[] = {
        { "inputGain +6", &P::inputGainValue, 6.0f, &P::inputGainRamp, std::pow (10.0f, 6.0f / 20.0f) },
        { "inputGain NaN", &P::inputGainValue, notANumber, &P::inputGainRamp, 1.0f },
        { "outputGain below range", &P::outputGainValue, -40.0f, &P::outputGainRamp, std::pow (10.0f, -30.0f / 20.0f) },
        { "level above range", &P::velkOutputValue, 20.0f, &P::levelRamp, std::pow (10.0f, 16.0f / 20.0f) },
        { "level -16", &P::velkOutputValue, -16.0f, &P::levelRamp, std::pow (10.0f, -16.0f / 20.0f) },
        { "mix 50", &P::globalMixValue, 50.0f, &P::mixRamp, 0.5f },
        { "mix NaN", &P::globalMixValue, notANumber, &P::mixRamp, 1.0f },
        { "mix above range", &P::globalMixValue, 250.0f, &P::mixRamp, 1.0f },
        { "bypass on", &P::bypassOnValue, 1.0f, &P::wetRamp, 0.0f },
        { "bypass off", &P::bypassOnValue, 0.0f, &P::wetRamp, 1.0f },
        { "polarity flipped", &P::wetPolarityValue, 1.0f, &P::polarityRamp, -1.0f },
        { "polarity normal", &P::wetPolarityValue, 0.0f, &P::polarityRamp, 1.0f },
        { "filters post", &P::filterButtonValue, 1.0f, &P::postPlacementRamp, 1.0f },
        { "filters pre", &P::filterButtonValue, 0.0f, &P::postPlacementRamp, 0.0f },
        { "dual mono", &P::channelModeValue, 1.0f, &P::dualMonoRamp, 1.0f },
        { "linked", &P::channelModeValue, 0.0f, &P::dualMonoRamp, 0.0f },
        { "limiter Off", &P::limiterButtonValue, 0.0f, &P::limiterEnableRamp, 0.0f },
        { "limiter Safe", &P::limiterButtonValue, 1.0f, &P::limiterEnableRamp, 1.0f },
        { "limiter Aggro", &P::limiterButtonValue, 2.0f, &P::limiterEnableRamp, 1.0f },
        { "limiter NaN", &P::limiterButtonValue, notANumber, &P::limiterEnableRamp, 0.0f },
        { "delay 3 ms", &P::msDelayForPhaseValue, 3.0f, &P::alignmentDelayRamp, 3.0f * 0.001f * 44100.0f },
        { "delay above range", &P::msDelayForPhaseValue, 10.0f, &P::alignmentDelayRamp, 6.0f * 0.001f * 44100.0f },
        { "delay NaN", &P::msDelayForPhaseValue, notANumber, &P::alignmentDelayRamp, 0.0f },
    };

    for (const auto& c : cases)
    {
        P p;
        (p.*c.raw)->store (c.value);
        // The rate is fixed at 44100 because the delay cases expect ms * 0.001 * 44100 samples.
        p.prepareToPlay (44100.0, 512);

        const auto& ramp = p.*c.ramp;
        // Current and target both equal the expected value, so no ramp is left running after
        // prepare.
        EXPECT_FALSE (ramp.isSmoothing()) << c.name;
        EXPECT_FLOAT_EQ (ramp.getCurrentValue(), c.expected) << c.name;
        EXPECT_FLOAT_EQ (ramp.getTargetValue(), c.expected) << c.name;
    }
}

TEST (SignalChainSetup, ChannelModeAndLimiterModeAreTakenFromTheParameters)
{
    struct Case
    {
        float channelMode, limiterButton;
        int dualMonoSeen, limiterMode;
        float releaseCoefficient;
    };
    // Channel modes above 0 count as dual mono and those of 0 or below as linked. Limiter modes
    // clamp to 0..2, so 9 becomes 2 and -3 becomes 0. Modes 0 and 1 share a release of exp(-1 /
    // (44100 * 0.15)) ≈ 0.999849, and mode 2 uses exp(-1/441) ≈ 0.997735.
    const Case cases[] = {
        { 0.0f, 0.0f, 0, 0, 0.99984884f },
        { 1.0f, 1.0f, 1, 1, 0.99984884f },
        { 0.0f, 2.0f, 0, 2, 0.99773502f },
        { 7.0f, 9.0f, 1, 2, 0.99773502f },
        { -1.0f, -3.0f, 0, 0, 0.99984884f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "channelMode " << c.channelMode << ", limiter " << c.limiterButton);
        P p;
        p.channelModeValue->store (c.channelMode);
        p.limiterButtonValue->store (c.limiterButton);
        // Set to non-unity gains so the test can see prepare resetting them.
        p.limiterGain = { 0.2f, 0.3f, 0.4f };
        p.prepareToPlay (44100.0, 512);

        EXPECT_EQ (p.dualMonoSeen, c.dualMonoSeen);
        EXPECT_EQ (p.limiterMode, c.limiterMode);
        EXPECT_NEAR (p.limiterReleaseCoef, c.releaseCoefficient, 1.0e-7f);
        // The release ramp starts at exactly the coefficient for the chosen mode.
        EXPECT_EQ (p.limiterReleaseRamp.getCurrentValue(), p.limiterReleaseCoef);
        EXPECT_EQ (p.limiterGain, (P::StageGains { 1.0, 1.0, 1.0 }));
    }
}

TEST (SignalChainSetup, LimiterReleaseCoefficient)
{
    struct Case
    {
        int mode;
        float rate, expected;
    };
    // Mode 2 releases over 10 ms and modes 0 and 1 over 150 ms.
    const Case cases[] = {
        { 2, 44100.0f, 0.99773502f },
        { 1, 44100.0f, 0.99984884f },
        { 0, 44100.0f, 0.99984884f },
        { 2, 48000.0f, std::exp (-1.0f / (48000.0f * 0.01f)) },
        // The rate is floored at 1 Hz, so a zero rate still gives a usable coefficient.
        { 1, 0.0f, std::exp (-1.0f / 0.15f) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (P::limiterReleaseCoefficient (c.mode, c.rate), c.expected, 1.0e-7f)
            << "mode " << c.mode << " at " << c.rate;
}

TEST (SignalChainSetup, LimiterLevelsSitJustBelowFullScale)
{
    // Both limiter levels are constants just under unity gain. The ceiling sits above the
    // threshold.
    EXPECT_NEAR (limiterThresholdGain, 0.99884939f, 1.0e-7f);
    EXPECT_NEAR (limiterCeilingGain, 0.99965465f, 1.0e-7f);
}

TEST (SignalChainSetup, MeterReleaseCoefficientIsAHundredMillisecondReleasePerBlock)
{
    struct Case
    {
        double rate;
        int block;
        float expected;
    };
    // 44100 with 512 gives exp(-(512/44100)/0.1) ≈ 0.8904. A rate of 1 Hz gives 1.0, and so do a
    // block of zero or less and a NaN rate, which means the meter does not decay.
    const Case cases[] = {
        { 44100.0, 512, 0.89038640f },
        { 48000.0, 4800, std::exp (-0.1f / 0.1f) },
        { 1.0, 512, 1.0f },
        { 44100.0, 0, 1.0f },
        { 44100.0, -64, 1.0f },
        { std::numeric_limits<double>::quiet_NaN(), 512, 1.0f },
    };

    for (const auto& c : cases)
    {
        P p;
        // Called on a fresh instance in each case, so every call starts from an empty cache.
        EXPECT_NEAR (p.meterReleaseCoefficient (c.rate, c.block), c.expected, 1.0e-6f) << c.rate << " / " << c.block;
    }
}

TEST (SignalChainSetup, MeterReleaseCoefficientIsCachedPerRateAndBlockSize)
{
    P p;
    // A block of -1 marks the cache as empty, with a neutral coefficient of 1.
    EXPECT_EQ (p.meterCoefBlock, -1);
    EXPECT_EQ (p.meterCoef, 1.0f);

    const auto k = p.meterReleaseCoefficient (44100.0, 512);
    EXPECT_EQ (p.meterCoefRate, 44100.0);
    EXPECT_EQ (p.meterCoefBlock, 512);
    EXPECT_EQ (p.meterCoef, k);

    // A poisoned cache entry is returned untouched for the same key, and replaced for a new one.
    p.meterCoef = 0.25f;
    // The key matches, so the edited value comes back without being recomputed.
    EXPECT_EQ (p.meterReleaseCoefficient (44100.0, 512), 0.25f);
    // The new key is recomputed in double precision and then cast to float, and the cache is
    // replaced.
    EXPECT_EQ (p.meterReleaseCoefficient (44100.0, 256), (float) std::exp (-(256.0 / 44100.0) / (double) 0.1f));
    EXPECT_EQ (p.meterReleaseCoefficient (44100.0, 512), k);
}

TEST (SignalChainSetup, CutoffRules)
{
    struct Case
    {
        float hz;
        bool hpfActive;
        float hpfCutoff;
        bool lpfActive;
        float lpfCutoffAt44k1;
    };
    // The HPF is active from 9.5 Hz, which rounds to 10, and its cutoff is rounded and clamped to
    // 10..20000. The LPF is active while the rounded value stays at or below 20000, e.g. 20000.4
    // but not 20000.5. NaN gives an inactive HPF at 10 Hz and an inactive LPF.
    const Case cases[] = {
        { 0.0f, false, 10.0f, true, 10.0f },
        { 9.4f, false, 10.0f, true, 10.0f },
        { 9.5f, true, 10.0f, true, 10.0f },
        { -12.0f, false, 10.0f, true, 10.0f },
        { 1000.4f, true, 1000.0f, true, 1000.0f },
        { 1000.5f, true, 1001.0f, true, 1001.0f },
        { 20000.0f, true, 20000.0f, true, 20000.0f },
        { 20000.4f, true, 20000.0f, true, 20000.0f },
        { 20000.5f, true, 20000.0f, false, 20000.0f },
        { 20001.0f, true, 20000.0f, false, 20000.0f },
        { 1.0e9f, true, 20000.0f, false, 20000.0f },
        { notANumber, false, 10.0f, false, notANumber },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "hz " << c.hz);
        EXPECT_EQ (P::hpfIsActive (c.hz), c.hpfActive);
        EXPECT_EQ (P::hpfCutoffFor (c.hz), c.hpfCutoff);
        EXPECT_EQ (P::lpfIsActive (c.hz), c.lpfActive);
        // The LPF cutoff is not compared for NaN, because NaN never compares equal.
        if (! std::isnan (c.hz))
        {
            EXPECT_EQ (P::lpfCutoffFor (c.hz, 44100.0f), c.lpfCutoffAt44k1);
        }
    }

    // The low-pass never sits above 0.49 of the rate.
    EXPECT_EQ (P::lpfCutoffFor (20000.0f, 32000.0f), 15680.0f);
    // 0.49 * 32000 = 15680, which is lower than the 20000 clamp.
    EXPECT_EQ (P::lpfCutoffFor (20001.0f, 32000.0f), 15680.0f);
    EXPECT_EQ (P::lpfCutoffFor (15000.0f, 32000.0f), 15000.0f);
}

TEST (SignalChainSetup, PrepareGivesTheUserFiltersTheirCutoffs)
{
    struct Case
    {
        double rate;
        float hpfHz, lpfHz;
        float hpfActive, hpfCutoff, lpfActive, lpfCutoff;
    };
    // Inactive filters still carry a cutoff. An off HPF sits at 10 Hz, and an off LPF sits at its
    // rate limit, 20000 or 15680 at 32 kHz.
    const Case cases[] = {
        { 44100.0, 0.0f, 20001.0f, 0.0f, 10.0f, 0.0f, 20000.0f },
        { 44100.0, 9.4f, 20000.4f, 0.0f, 10.0f, 1.0f, 20000.0f },
        { 44100.0, 9.5f, 20000.5f, 1.0f, 10.0f, 0.0f, 20000.0f },
        { 44100.0, 120.0f, 5000.0f, 1.0f, 120.0f, 1.0f, 5000.0f },
        { 44100.0, notANumber, notANumber, 0.0f, 10.0f, 0.0f, 20000.0f },
        { 32000.0, 20000.0f, 20000.0f, 1.0f, 15680.0f, 1.0f, 15680.0f },
        { 32000.0, 0.0f, 20001.0f, 0.0f, 10.0f, 0.0f, 15680.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, hpf " << c.hpfHz << ", lpf " << c.lpfHz);
        P p;
        p.hpfHzValue->store (c.hpfHz);
        p.lpfHzValue->store (c.lpfHz);
        p.prepareToPlay (c.rate, 512);

        EXPECT_EQ (p.hpfActiveRamp.getCurrentValue(), c.hpfActive);
        EXPECT_EQ (p.lpfActiveRamp.getCurrentValue(), c.lpfActive);
        EXPECT_EQ (p.hpfCutoffRamp.getCurrentValue(), c.hpfCutoff);
        EXPECT_EQ (p.lpfCutoffRamp.getCurrentValue(), c.lpfCutoff);
        EXPECT_EQ (p.appliedHpfCutoff, c.hpfCutoff);
        EXPECT_EQ (p.appliedLpfCutoff, c.lpfCutoff);

        // The filters before and after the pedal are set up identically.
        for (auto* highPass : { &p.preHighPass, &p.postHighPass })
        {
            EXPECT_EQ (highPass->getType(), P::UserFilter::Type::highpass);
            EXPECT_EQ (highPass->getCutoffFrequency(), c.hpfCutoff);
            // A resonance of 1/sqrt(2) gives a flat Butterworth response.
            EXPECT_EQ (highPass->getResonance(), 0.70710677f);
        }
        for (auto* lowPass : { &p.preLowPass, &p.postLowPass })
        {
            EXPECT_EQ (lowPass->getType(), P::UserFilter::Type::lowpass);
            EXPECT_EQ (lowPass->getCutoffFrequency(), c.lpfCutoff);
            EXPECT_EQ (lowPass->getResonance(), 0.70710677f);
        }
    }
}

TEST (SignalChainSetup, UserFilterCutoffsChangeOnlyWhenNewOrForced)
{
    P p;
    p.prepareToPlay (44100.0, 512);

    // An unforced update still applies the cutoffs here because 250 differs from the applied 10
    // Hz.
    p.updateUserFilterCutoffs (250.0f, 20000.0f, false);
    EXPECT_EQ (p.appliedHpfCutoff, 250.0f);
    EXPECT_EQ (p.preHighPass.getCutoffFrequency(), 250.0f);
    EXPECT_EQ (p.postHighPass.getCutoffFrequency(), 250.0f);
    EXPECT_EQ (p.preLowPass.getCutoffFrequency(), 20000.0f);

    // The filter after the pedal takes the design of the one before it; it is the design a
    // filter works out for itself.
    {
        // own recomputes its design from its own cutoff. copied takes it from postHighPass, which
        // got it from the filter before it.
        auto copied = p.postHighPass, own = p.postHighPass;
        own.setCutoffFrequency (own.getCutoffFrequency());
        UserFilterRun a { copied, 2 }, b { own, 2 };
        auto x = Lanes { 0.5f, -0.25f };
        // A halving input makes it possible to compare a decaying response sample by sample for
        // exact equality.
        for (int i = 0; i < 8; ++i, x = x * 0.5f)
            EXPECT_EQ (a.process (x)[0], b.process (x)[0]) << "sample " << i;
    }

    // Applied values are trusted unless forced: a filter knocked off its cutoff stays there.
    p.postLowPass.setCutoffFrequency (300.0f);
    // The values match the applied ones and the update is not forced, so the filter that was moved
    // is not corrected.
    p.updateUserFilterCutoffs (250.0f, 20000.0f, false);
    EXPECT_EQ (p.postLowPass.getCutoffFrequency(), 300.0f);
    p.updateUserFilterCutoffs (250.0f, 20000.0f, true);
    EXPECT_EQ (p.postLowPass.getCutoffFrequency(), 20000.0f);
}

TEST (SignalChainSetup, FixedFiltersAndBellAreDesignedForTheRate)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using LowCoefficients = juce::dsp::IIR::Coefficients<double>;

    // 32 kHz is included so that the band limit falls below 20 kHz.
    for (const auto rate : { 32000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        P p;
        p.velkCompressionValue->store (10.0f);
        p.prepareToPlay (rate, 512);

        // The high-passes tuned low are designed and run in double precision.
        const std::pair<P::LowFilterPair*, LowCoefficients::Ptr> low[] = {
            { &p.inputHighPass, LowCoefficients::makeHighPass (rate, 20.0, 0.7) },
            { &p.postCompressorHighPass, LowCoefficients::makeHighPass (rate, 12.0, 0.707) },
        };
        for (auto& [pair, expected] : low)
        {
            // Equal pointers mean both channels share one set of coefficients.
            EXPECT_EQ ((*pair)[0].coefficients, (*pair)[1].coefficients);
            expectSameCoefficients (*(*pair)[0].coefficients, *expected);
        }

        // Worked: at 32000 this is min(15680, 20000) = 15680, and at 44100 and 96000 it is 20000.
        const auto bandLimit = std::min (0.49f * (float) rate, 20000.0f);
        EXPECT_EQ (p.bandLimitLowPass[0].coefficients, p.bandLimitLowPass[1].coefficients);
        expectSameCoefficients (*p.bandLimitLowPass[0].coefficients, *Coefficients::makeLowPass (rate, bandLimit, 0.7f));

        EXPECT_EQ (p.bassBell[0].coefficients, p.bassBell[1].coefficients);
        // A compression of 10 designs a 3 dB bell at 90 Hz with Q 0.4, and prepare leaves no
        // redesign pending.
        EXPECT_EQ (p.bassBellDesignedDb, 3.0f);
        EXPECT_EQ (p.bassBellRedesignCountdown, 0);
        expectSameCoefficients (*p.bassBell[0].coefficients,
                                *juce::dsp::IIR::Coefficients<double>::makePeakFilter (rate, 90.0, 0.4,
                                                                                       std::pow (10.0, 3.0 / 20.0)));
    }
}

TEST (SignalChainSetup, BellRedesignRewritesTheSharedCoefficientsInPlace)
{
    P p;
    p.prepareToPlay (48000.0, 512);
    // Kept so the test can check that redesigns write into this same object rather than replacing
    // it.
    const auto* shared = p.bassBell[0].coefficients.get();

    p.updateBassBell (2.5f, 48000.0);

    EXPECT_EQ (p.bassBell[0].coefficients.get(), shared);
    EXPECT_EQ (p.bassBell[1].coefficients.get(), shared);
    EXPECT_EQ (p.bassBellDesignedDb, 2.5f);
    expectSameCoefficients (*shared, *juce::dsp::IIR::Coefficients<double>::makePeakFilter (
                                         48000.0, 90.0, 0.4, std::pow (10.0, (double) 2.5f / 20.0)));

    // The same gain again is not a redesign, even for another rate.
    p.updateBassBell (2.5f, 96000.0);
    // The gain has not changed, so the coefficients stay as they were designed at 48 kHz even
    // though the rate differs.
    expectSameCoefficients (*shared, *juce::dsp::IIR::Coefficients<double>::makePeakFilter (
                                         48000.0, 90.0, 0.4, std::pow (10.0, (double) 2.5f / 20.0)));

    // Redesigns keep what depends on the rate alone, and work it out again when the rate changes.
    float gainDb = -6.0f;
    // Repeated rates test redesigns that reuse rate-only terms. Rate changes force those terms to
    // be worked out again.
    for (const auto rate : { 48000.0, 48000.0, 44100.0, 192000.0, 48000.0 })
        for (int i = 0; i < 3; ++i, gainDb += 1.37f)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << gainDb << " dB");
            p.updateBassBell (gainDb, rate);
            expectSameCoefficients (*shared, *juce::dsp::IIR::Coefficients<double>::makePeakFilter (
                                                 rate, 90.0, 0.4, std::pow (10.0, (double) gainDb / 20.0)));
        }
}

TEST (SignalChainSetup, MissingOrNonFiniteCompressionPreparesAsFive)
{
    // Both a null parameter pointer and a NaN value must fall back to a compression of 5.
    for (const auto missing : { false, true })
    {
        SCOPED_TRACE (missing ? "missing" : "NaN");
        P p;
        if (missing)
            p.velkCompressionValue = nullptr;
        else
            p.velkCompressionValue->store (notANumber);

        p.prepareToPlay (44100.0, 512);

        // From a compression of 5 the tests expect a 1.75 dB bell, a -25 dB threshold, +7.5 dB
        // makeup and -3.25 dB trim.
        EXPECT_EQ (p.compressionSeen, 5.0f);
        EXPECT_FLOAT_EQ (p.bassBellRamp.getCurrentValue(), 1.75f);
        EXPECT_FLOAT_EQ (p.bassBellDesignedDb, 1.75f);
        EXPECT_NEAR (20.0f * std::log10 (p.thresholdRamp.getCurrentValue()), -25.0f, 1.0e-4f);
        EXPECT_NEAR (20.0f * std::log10 (p.makeupRamp.getCurrentValue()), 7.5f, 1.0e-4f);
        EXPECT_NEAR (20.0f * std::log10 (p.trimRamp.getCurrentValue()), -3.25f, 1.0e-4f);
    }
}

TEST (SignalChainSetup, PreparingAgainResetsTheChainLikeAFreshInstance)
{
    // Sets the same raw values on both processors, so that only their past differs.
    auto configure = [] (P& p) {
        p.inputGainValue->store (9.0f);
        p.velkCompressionValue->store (8.0f);
        p.hpfHzValue->store (80.0f);
        p.lpfHzValue->store (9000.0f);
        p.msDelayForPhaseValue->store (1.5f);
        p.limiterButtonValue->store (2.0f);
        p.channelModeValue->store (1.0f);
    };

    P used;
    used.prepareToPlay (48000.0, 256);
    // Six blocks are processed, with the settings changed after the third so that ramps and filter
    // state are mid-flight when prepare is called again.
    for (int seed = 1; seed <= 6; ++seed)
    {
        auto block = noise (2, 256, 1.0f, seed);
        process (used, block);
        if (seed == 3)
            configure (used); // leaves every ramp mid-way and the filters ringing
    }
    // A different rate and block size, so prepare must also redesign everything that depends on
    // the rate.
    used.prepareToPlay (44100.0, 512);

    P fresh;
    configure (fresh);
    fresh.prepareToPlay (44100.0, 512);

    auto a = noise (2, 512, 0.8f, 99);
    auto b = a;
    process (used, a);
    process (fresh, b);

    // Exact equality: any state surviving the second prepare would change at least one sample.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << ", sample " << i;
}
