#include "engine/ChainConstants.h"
#include "engine/DynamicsStages.h"
#include "engine/ParameterIds.h"
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

// The block loop against a plain per-frame reading of the chain built from the framework's own
// filters, once every ramp has settled. The loop uses inline twins of those filters and is free
// to be restructured for speed; any change in rounding shows up here as a differing bit.

namespace
{
using P = VelkAudioProcessor;
using Buffer = juce::AudioBuffer<float>;
using FrameworkFilter = juce::dsp::StateVariableTPTFilter<float>;

struct Case
{
    const char* name;
    double rate;
    int channels, preparedBlock, hostBlock;
    float inputLevel;
    std::vector<std::pair<const char*, float>> parameters;
    bool expectLimiting = false;
};

// Parameters go in before preparing, so every ramp starts at its target.
void prepare (P& p, const Case& c)
{
    for (const auto& [id, value] : c.parameters)
        p.apvts.getRawParameterValue (id)->store (value);
    p.setPlayConfigDetails (c.channels, c.channels, c.rate, c.preparedBlock);
    p.prepareToPlay (c.rate, c.preparedBlock);
}

// Noise whose level drifts differently per channel, so the linked and per-channel gains part ways.
Buffer driftingNoise (int numChannels, int numSamples, float level)
{
    juce::Random random (2024);
    Buffer buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto envelope = 0.55f + 0.45f * std::sin (0.004f * (float) i + 1.7f * (float) c);
            buffer.setSample (c, i, level * envelope * (2.0f * random.nextFloat() - 1.0f));
        }
    buffer.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    return buffer;
}

template <typename Sample>
typename juce::dsp::IIR::Coefficients<Sample>::Ptr copyOf (const juce::dsp::IIR::Coefficients<Sample>& source)
{
    return new juce::dsp::IIR::Coefficients<Sample> (source);
}

// The chain, one frame at a time, with the settled values of a prepared processor. The gain
// stages belong to a second processor prepared the same way, so no state is shared.
class ReferenceChain
{
public:
    ReferenceChain (const P& p, const Case& c)
        : stereo (c.channels == 2),
          delayLine (p.alignmentDelay.getMaximumDelayInSamples())
    {
        prepare (stages, c);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            inputHighPass[ch].coefficients = copyOf (*p.inputHighPass[0].coefficients);
            postCompressorHighPass[ch].coefficients = copyOf (*p.postCompressorHighPass[0].coefficients);
            bandLimitLowPass[ch].coefficients = copyOf (*p.bandLimitLowPass[0].coefficients);
            bell[ch].coefficients = copyOf (*p.bassBell[0].coefficients);
        }

        const juce::dsp::ProcessSpec spec { c.rate, (juce::uint32) c.preparedBlock, 2 };
        const auto highPass = juce::dsp::StateVariableTPTFilterType::highpass;
        const auto lowPass = juce::dsp::StateVariableTPTFilterType::lowpass;
        setUp (preHighPass, spec, highPass, p.preHighPass.getCutoffFrequency());
        setUp (preLowPass, spec, lowPass, p.preLowPass.getCutoffFrequency());
        setUp (postHighPass, spec, highPass, p.postHighPass.getCutoffFrequency());
        setUp (postLowPass, spec, lowPass, p.postLowPass.getCutoffFrequency());

        delayLine.prepare (spec);
        delayLine.setDelay (juce::jlimit (0.0f, (float) p.maxAlignmentDelaySamples, p.alignmentDelayRamp.getTargetValue()));

        const auto threshold = p.thresholdRamp.getTargetValue();
        compressor = { p.attackCoef, p.releaseCoef, 1.0e-12f, threshold, 1.0f / threshold,
                       p.ratioRamp.getTargetValue(), p.makeupRamp.getTargetValue() };
        inputGain = p.inputGainRamp.getTargetValue();
        outputGain = p.outputGainRamp.getTargetValue();
        levelTimesTrim = p.levelRamp.getTargetValue() * p.trimRamp.getTargetValue();
        softClip = p.softClipRamp.getTargetValue();
        post = p.postPlacementRamp.getTargetValue();
        hpfActive = p.hpfActiveRamp.getTargetValue();
        lpfActive = p.lpfActiveRamp.getTargetValue();
        limiterEnable = p.limiterEnableRamp.getTargetValue();
        limiterRelease = p.limiterReleaseRamp.getTargetValue();
        dualMono = stereo ? juce::jlimit (0.0f, 1.0f, p.dualMonoRamp.getTargetValue()) : 1.0f;
        polarity = p.polarityRamp.getTargetValue();
        wet = p.wetRamp.getTargetValue();
        mix = p.mixRamp.getTargetValue();
    }

    void process (Buffer& buffer)
    {
        const juce::ScopedNoDenormals noDenormals;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            processFrame (buffer, i);
    }

    bool limited = false;

private:
    static void setUp (FrameworkFilter& f, const juce::dsp::ProcessSpec& spec, juce::dsp::StateVariableTPTFilterType type,
                       float cutoff)
    {
        f.prepare (spec);
        f.setType (type);
        f.setResonance ((float) (1.0 / std::sqrt (2.0)));
        f.setCutoffFrequency (cutoff);
    }

    float userFilters (FrameworkFilter& highPass, FrameworkFilter& lowPass, int ch, float x, float placement)
    {
        const auto x1 = x + (highPass.processSample (ch, x) - x) * hpfActive;
        const auto x2 = x1 + (lowPass.processSample (ch, x1) - x1) * lpfActive;
        return x + (x2 - x) * placement;
    }

    void processFrame (Buffer& buffer, int i)
    {
        const auto numChannels = stereo ? 2 : 1;
        std::array<float, 2> dry {}, x {};

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto in = buffer.getSample (ch, i);
            dry[(size_t) ch] = std::isfinite (in) ? in : 0.0f;
            auto s = dry[(size_t) ch] * inputGain;
            if (1.0f - post > stageEpsilon)
                s = userFilters (preHighPass, preLowPass, ch, s, 1.0f - post);
            x[(size_t) ch] = inputHighPass[(size_t) ch].processSample (s);
        }

        stages.compressorStage (x[0], x[1], stereo, dualMono, compressor);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto s = postCompressorHighPass[(size_t) ch].processSample (x[(size_t) ch]);
            s = bandLimitLowPass[(size_t) ch].processSample (s);
            s = s * levelTimesTrim * fixedTrimGain;
            if (wet > stageEpsilon)
                s = P::saturate (s, softClip);
            s = (float) bell[(size_t) ch].processSample ((double) s);
            if (post > stageEpsilon)
                s = userFilters (postHighPass, postLowPass, ch, s, post);
            x[(size_t) ch] = s * outputGain;
        }

        const auto beforeLimiter = x;
        stages.limiterStage (x[0], x[1], stereo, limiterRelease, dualMono, limiterEnable, limiterEnable > stageEpsilon);
        limited = limited || x != beforeLimiter;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            delayLine.pushSample (ch, x[(size_t) ch]);
            const auto w = delayLine.popSample (ch) * polarity;
            const auto d = dry[(size_t) ch];
            buffer.setSample (ch, i, d + (w - d) * (wet * mix));
        }
    }

    const bool stereo;
    P stages;
    std::array<juce::dsp::IIR::Filter<float>, 2> inputHighPass, postCompressorHighPass, bandLimitLowPass;
    std::array<juce::dsp::IIR::Filter<double>, 2> bell;
    FrameworkFilter preHighPass, preLowPass, postHighPass, postLowPass;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine;
    P::CompressorSettings compressor {};
    float inputGain, outputGain, levelTimesTrim, softClip, post, hpfActive, lpfActive;
    float limiterEnable, limiterRelease, dualMono, polarity, wet, mix;
};

int firstDifferingSample (const Buffer& a, const Buffer& b, int channel)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (std::memcmp (a.getReadPointer (channel, i), b.getReadPointer (channel, i), sizeof (float)) != 0)
            return i;
    return -1;
}

void expectBlockLoopMatchesReference (const Case& c)
{
    constexpr int numSamples = 4000;
    P p;
    prepare (p, c);
    ReferenceChain reference (p, c);

    const auto input = driftingNoise (c.channels, numSamples, c.inputLevel);
    auto expected = input;
    reference.process (expected);

    auto actual = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < numSamples; start += c.hostBlock)
    {
        Buffer block (actual.getArrayOfWritePointers(), c.channels, start, std::min (c.hostBlock, numSamples - start));
        p.processBlock (block, midi);
        ASSERT_FALSE (p.anyRampMoving()) << "a ramp moved in the block at " << start;
    }

    EXPECT_EQ (reference.limited, c.expectLimiting) << "the limiter " << (c.expectLimiting ? "never engaged" : "engaged");
    for (int ch = 0; ch < c.channels; ++ch)
    {
        const auto i = firstDifferingSample (actual, expected, ch);
        if (i >= 0)
            ADD_FAILURE() << "channel " << ch << ", sample " << i << " is " << std::setprecision (9)
                          << actual.getSample (ch, i) << " from the block loop but " << expected.getSample (ch, i)
                          << " from the plain chain";
    }
}
} // namespace

//==============================================================================
TEST (ChainReference, SettledBlockLoopEqualsThePlainChainBitForBit)
{
    const std::vector<std::pair<const char*, float>> hot { { ParamIDs::limiterButton, 1.0f },
                                                           { ParamIDs::outputGain, 6.0f } };
    const Case cases[] = {
        { "defaults (compression 5), 48 kHz", 48000.0, 2, 512, 256, 0.5f, {} },
        { "compression 0", 48000.0, 2, 512, 256, 0.5f, { { ParamIDs::velkCompression, 0.0f } } },
        { "compression 10", 48000.0, 2, 512, 256, 0.5f, { { ParamIDs::velkCompression, 10.0f } } },
        { "limiter safe, hot", 48000.0, 2, 512, 256, 1.0f, hot, true },
        { "limiter aggro, hot", 48000.0, 2, 512, 256, 1.0f,
          { { ParamIDs::limiterButton, 2.0f }, { ParamIDs::outputGain, 6.0f } }, true },
        { "dual mono, limiter safe, hot", 48000.0, 2, 512, 256, 1.0f,
          { { ParamIDs::channelMode, 1.0f }, { ParamIDs::limiterButton, 1.0f }, { ParamIDs::outputGain, 6.0f } }, true },
        { "filters after the pedal", 48000.0, 2, 512, 256, 0.5f,
          { { ParamIDs::filterButton, 1.0f }, { ParamIDs::hpfHz, 120.0f }, { ParamIDs::lpfHz, 8000.0f } } },
        { "filters before the pedal", 48000.0, 2, 512, 256, 0.5f,
          { { ParamIDs::filterButton, 0.0f }, { ParamIDs::hpfHz, 250.0f }, { ParamIDs::lpfHz, 3000.0f } } },
        { "polarity flipped, 2.5 ms delay", 48000.0, 2, 512, 256, 0.5f,
          { { ParamIDs::wetPolarity, 1.0f }, { ParamIDs::msDelayForPhase, 2.5f } } },
        { "mix 40 %", 48000.0, 2, 512, 256, 0.5f, { { ParamIDs::globalMix, 40.0f } } },
        { "input +12 dB, level +3.5 dB, output -6 dB", 48000.0, 2, 512, 256, 0.5f,
          { { ParamIDs::inputGain, 12.0f }, { ParamIDs::velkOutput, 3.5f }, { ParamIDs::outputGain, -6.0f } } },
        { "44.1 kHz, fractional 1.37 ms delay, high-pass alone before", 44100.0, 2, 512, 256, 0.5f,
          { { ParamIDs::msDelayForPhase, 1.37f }, { ParamIDs::hpfHz, 60.0f } } },
        { "mono, limiter safe, hot", 48000.0, 1, 512, 256, 1.0f, hot, true },
        { "host blocks longer than prepared, low-pass alone after", 48000.0, 2, 512, 700, 0.5f,
          { { ParamIDs::filterButton, 1.0f },
            { ParamIDs::lpfHz, 5000.0f },
            { ParamIDs::msDelayForPhase, 0.7f },
            { ParamIDs::globalMix, 70.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectBlockLoopMatchesReference (c);
    }
}

//==============================================================================
// While parameters move, the block loop steps every ramp per frame and redesigns the moving
// filters every 32 frames. Fed one frame per block it runs exactly that per-frame sequence, so a
// whole block must come out the same as frames fed one at a time, with the same automation.
// The compression moves every 512 samples, which keeps its 30 ms ramp moving throughout.
TEST (ChainReference, RampingBlocksEqualFramesFedOneAtATime)
{
    struct Automation
    {
        const char* id;
        float low, high;
    };
    const Automation automation[] = {
        { ParamIDs::velkCompression, 1.0f, 9.0f }, { ParamIDs::inputGain, -6.0f, 8.0f },
        { ParamIDs::velkOutput, -5.0f, 5.0f },     { ParamIDs::hpfHz, 20.0f, 400.0f },
        { ParamIDs::lpfHz, 2000.0f, 15000.0f },    { ParamIDs::msDelayForPhase, 0.2f, 4.0f },
        { ParamIDs::globalMix, 30.0f, 100.0f },    { ParamIDs::outputGain, -3.0f, 9.0f },
    };
    constexpr int numSamples = 6144, changeEvery = 512;

    for (const auto& [channels, placement, limiter, channelMode] :
         { std::tuple { 2, 0.0f, 1.0f, 0.0f }, std::tuple { 2, 1.0f, 2.0f, 1.0f }, std::tuple { 1, 1.0f, 1.0f, 0.0f } })
    {
        SCOPED_TRACE (juce::String (channels) + " channels, filters " + (placement > 0.5f ? "after" : "before"));

        auto render = [&] (int hostBlock) {
            P p;
            for (const auto& [id, value] : { std::pair { ParamIDs::filterButton, placement },
                                             std::pair { ParamIDs::limiterButton, limiter },
                                             std::pair { ParamIDs::channelMode, channelMode } })
                p.apvts.getRawParameterValue (id)->store (value);
            p.setPlayConfigDetails (channels, channels, 44100.0, changeEvery);
            p.prepareToPlay (44100.0, changeEvery);

            auto buffer = driftingNoise (channels, numSamples, 1.0f);
            juce::Random random (7);
            juce::MidiBuffer midi;
            for (int start = 0; start < numSamples; start += hostBlock)
            {
                if (start % changeEvery == 0)
                    for (const auto& a : automation)
                        p.apvts.getRawParameterValue (a.id)->store (a.low + (a.high - a.low) * random.nextFloat());

                const auto length = std::min (hostBlock, numSamples - start);
                Buffer block (buffer.getArrayOfWritePointers(), channels, start, length);
                p.processBlock (block, midi);
                EXPECT_TRUE (p.anyRampMoving()) << "settled at " << start << ", so the two runs may part ways";
            }
            return buffer;
        };

        const auto wholeBlocks = render (changeEvery);
        const auto frameByFrame = render (1);
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto i = firstDifferingSample (wholeBlocks, frameByFrame, ch);
            if (i >= 0)
                ADD_FAILURE() << "channel " << ch << ", sample " << i << " is " << std::setprecision (9)
                              << wholeBlocks.getSample (ch, i) << " from whole blocks but "
                              << frameByFrame.getSample (ch, i) << " frame by frame";
        }
    }
}
