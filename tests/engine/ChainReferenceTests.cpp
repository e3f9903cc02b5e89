#include "engine/ChainConstants.h"
#include "engine/DynamicsStages.h"
#include "engine/ParameterIds.h"
#include "engine/StatelessKernels.h"
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

// The block loop against a plain per-frame reading of the chain built from the framework's own
// filters, once every ramp has settled. The loop uses inline twins of those filters and is free
// to be restructured for speed; any change in rounding shows up here as a differing bit. The one
// place where its maths is not the C library's is the stateless stages (the compressor's gain
// curve and the saturation's tanh), which it runs through vector kernels: the plain chain takes
// those from the kernels too, one frame at a time, for the bit-for-bit comparison, and from the
// C library for a comparison within rounding.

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

// Where the plain chain takes the compressor's targets and the saturation's tanh from.
enum class Maths
{
    kernels,        // the block loop's vector kernels, one frame at a time
    library,        // the C library's cbrtf, powf and tanhf
    libraryPlusUlp, // the C library's, every target and tanh result then moved one ulp up
    libraryMinusUlp //  ... or one ulp down
};

// The stateless kernels on one frame, the rest of their vector unused.
struct OneFrameKernels
{
    static Lanes targets (Lanes x, const P::CompressorSettings& s)
    {
        std::array<float, stateless::batchFloats> in {}, out {};
        std::copy_n (&x[0], 2, in.begin());
        stateless::compressorTargets (in.data(), out.data(), 2, { s.floor, s.threshold, s.ratio });
        return Lanes { out[0], out[1] };
    }

    static float tanhOf1p8 (float x)
    {
        std::array<float, stateless::batchFloats> samples { x };
        stateless::driveTanh (samples.data(), 1);
        return samples[0];
    }
};

// The chain, one frame at a time, with the settled values of a prepared processor. The gain
// stages belong to a second processor prepared the same way, so no state is shared.
class ReferenceChain
{
public:
    ReferenceChain (const P& p, const Case& c, Maths mathsToUse = Maths::kernels)
        : stereo (c.channels == 2),
          maths (mathsToUse),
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
    bool curveUsed = false; // a target below 1: the gain curve shaped the output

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
            x[(size_t) ch] = (float) inputHighPass[(size_t) ch].processSample ((double) s);
        }

        compress (x);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto s = (float) postCompressorHighPass[(size_t) ch].processSample ((double) x[(size_t) ch]);
            s = bandLimitLowPass[(size_t) ch].processSample (s);
            s = s * levelTimesTrim * fixedTrimGain;
            if (wet > stageEpsilon)
                s = saturate (s);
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

    float nudged (float v) const
    {
        const auto direction = std::numeric_limits<float>::infinity();
        return maths == Maths::libraryPlusUlp    ? std::nextafter (v, direction)
               : maths == Maths::libraryMinusUlp ? std::nextafter (v, -direction)
                                                 : v;
    }

    float saturate (float s) const
    {
        if (maths == Maths::library)
            return P::saturate (s, softClip);

        const auto driven = maths == Maths::kernels ? OneFrameKernels::tanhOf1p8 (s) : nudged (std::tanh (1.8f * s));
        return P::softClipBlend (driven, softClip);
    }

    void compress (std::array<float, 2>& x)
    {
        Lanes targets { 1.0f, 1.0f };
        if (maths == Maths::library)
        {
            float detector = 0.0f;
            for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
                targets[ch] = dynamics::compressorTarget (x[(size_t) ch], compressor, detector);
            curveUsed = curveUsed || targets[0] < 1.0f || targets[1] < 1.0f;
            stages.compressorStage (x[0], x[1], stereo, dualMono, compressor);
            return;
        }

        if (maths == Maths::kernels)
        {
            targets = OneFrameKernels::targets (Lanes { x[0], stereo ? x[1] : 0.0f }, compressor);
        }
        else
        {
            float detector = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                targets[ch] = nudged (dynamics::compressorTarget (x[(size_t) ch], compressor, detector));
        }

        if (stereo)
        {
            dynamics::StereoGains gains { stages.compressorGain };
            const auto out = dynamics::compressStereo (Lanes { x[0], x[1] }, targets, gains, dualMono, compressor);
            gains.storeTo (stages.compressorGain);
            x = { out[0], out[1] };
        }
        else
        {
            x[0] = dynamics::compressMono (x[0], targets[0], stages.compressorGain[0], compressor);
        }
    }

    const bool stereo;
    const Maths maths;
    P stages;
    std::array<juce::dsp::IIR::Filter<double>, 2> inputHighPass, postCompressorHighPass;
    std::array<juce::dsp::IIR::Filter<float>, 2> bandLimitLowPass;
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

float largestDifference (const Buffer& a, const Buffer& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

std::string inDb (float difference)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision (1) << juce::Decibels::gainToDecibels (difference, -300.0f) << " dBFS";
    return text.str();
}

void expectBlockLoopMatchesReference (const Case& c)
{
    constexpr int numSamples = 4000;
    P p;
    prepare (p, c);

    const auto input = driftingNoise (c.channels, numSamples, c.inputLevel);
    const auto referenceOutput = [&] (Maths maths, bool* curveUsed = nullptr) {
        ReferenceChain reference (p, c, maths);
        auto output = input;
        reference.process (output);
        EXPECT_EQ (reference.limited, c.expectLimiting) << "the limiter " << (c.expectLimiting ? "never engaged" : "engaged");
        if (curveUsed != nullptr)
            *curveUsed = reference.curveUsed;
        return output;
    };

    const auto expected = referenceOutput (Maths::kernels);

    auto actual = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < numSamples; start += c.hostBlock)
    {
        Buffer block (actual.getArrayOfWritePointers(), c.channels, start, std::min (c.hostBlock, numSamples - start));
        p.processBlock (block, midi);
        ASSERT_FALSE (p.anyRampMoving()) << "a ramp moved in the block at " << start;
    }

    for (int ch = 0; ch < c.channels; ++ch)
    {
        const auto i = firstDifferingSample (actual, expected, ch);
        if (i >= 0)
            ADD_FAILURE() << "channel " << ch << ", sample " << i << " is " << std::setprecision (9)
                          << actual.getSample (ch, i) << " from the block loop but " << expected.getSample (ch, i)
                          << " from the plain chain";
    }

    // Against the C library's maths: no further than twice what moving every target and tanh result
    // by one ulp moves the chain's output, and no further than 1e-6 when the gain curve took no part.
    bool curveUsed = false;
    const auto library = referenceOutput (Maths::library, &curveUsed);
    const auto envelope = std::max (largestDifference (referenceOutput (Maths::libraryPlusUlp), library),
                                    largestDifference (referenceOutput (Maths::libraryMinusUlp), library));
    const auto difference = largestDifference (actual, library);
    const auto allowed = curveUsed ? 2.0f * envelope : 1.0e-6f;

    std::cout << "[          ] " << c.name << ": from the C library's maths " << inDb (difference)
              << ", one-ulp envelope " << inDb (envelope) << (curveUsed ? "" : " (gain curve unused)") << std::endl;
    EXPECT_LE (difference, allowed) << "one-ulp envelope " << envelope;

    // One ulp upstream is a rounding error downstream too: no stage may amplify it, as the high-
    // passes tuned low did in single precision (to -60 dBFS), their rounding errors circulating for
    // thousands of samples.
    EXPECT_LE (envelope, 1.0e-5f) << "a one-ulp change moved the output by " << inDb (envelope);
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
        { "quiet, under the threshold", 48000.0, 2, 512, 256, 0.05f, { { ParamIDs::velkCompression, 0.0f } } },
        { "compression 10, limiter safe, hot, 44.1 kHz", 44100.0, 2, 512, 256, 1.0f,
          { { ParamIDs::velkCompression, 10.0f }, { ParamIDs::limiterButton, 1.0f }, { ParamIDs::outputGain, 6.0f } },
          true },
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

//==============================================================================
namespace
{
// The programme through a processor prepared for 512, fed in host blocks of the given size, with
// the compression moved at the start so the first blocks ramp.
// Quiet noise with a full-scale burst now and then: the limiter busy for a moment, then idle.
Buffer quietWithBursts (int numSamples)
{
    auto buffer = driftingNoise (2, numSamples, 0.02f);
    for (int start = 700; start + 40 < numSamples; start += 1900)
        for (int i = start; i < start + 40; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * (c == 0 ? 1.0f : 0.7f));
    return buffer;
}

Buffer renderInBlocks (int hostBlock, bool moveCompression, bool bursts = false)
{
    P p;
    for (const auto& [id, value] : { std::pair { ParamIDs::limiterButton, 1.0f }, std::pair { ParamIDs::outputGain, 6.0f },
                                     std::pair { ParamIDs::velkCompression, 8.0f } })
        p.apvts.getRawParameterValue (id)->store (value);
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    if (moveCompression)
        p.apvts.getRawParameterValue (ParamIDs::velkCompression)->store (3.0f);

    auto buffer = bursts ? quietWithBursts (8192) : driftingNoise (2, 8192, 1.0f);
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += hostBlock)
    {
        Buffer block (buffer.getArrayOfWritePointers(), 2, start, std::min (hostBlock, buffer.getNumSamples() - start));
        p.processBlock (block, midi);
    }
    return buffer;
}

void expectBitForBit (const Buffer& actual, const Buffer& expected, const std::string& what)
{
    for (int ch = 0; ch < actual.getNumChannels(); ++ch)
    {
        const auto i = firstDifferingSample (actual, expected, ch);
        if (i >= 0)
            ADD_FAILURE() << what << ": channel " << ch << ", sample " << i << " is " << std::setprecision (9)
                          << actual.getSample (ch, i) << " but " << expected.getSample (ch, i);
    }
}

// Restores the path chosen at start-up when a test that forced another ends.
struct ForcedPath
{
    explicit ForcedPath (stateless::Path path) { stateless::usePath (path); }
    ~ForcedPath() { stateless::usePath (original); }
    const stateless::Path original = stateless::activePath();
};
} // namespace

// Where a frame falls in a host block, or in a vector of the stateless kernels, never changes it.
// The same holds where the limiter works and rests in turns, as it then takes its idle path for
// some stretches of a block and not for others, settled or while the compression glides.
TEST (ChainReference, OutputDoesNotDependOnTheHostBlockSize)
{
    for (const auto& [moving, bursts] : { std::pair { false, false }, { false, true }, { true, true } })
    {
        const auto reference = renderInBlocks (512, moving, bursts);
        for (const auto hostBlock : { 64, 333, 1 })
            expectBitForBit (renderInBlocks (hostBlock, moving, bursts), reference,
                             std::string (moving ? "gliding, " : "") + (bursts ? "quiet with bursts, " : "")
                                 + "host blocks of " + std::to_string (hostBlock));
    }
}

// The AVX2 kernels and the SSE2 kernels are one function: the same output from either, settled
// and while ramping.
TEST (ChainReference, BothInstructionSetsGiveTheSameOutput)
{
    if (! stateless::avx2Available())
        GTEST_SKIP() << "this processor has no AVX2";

    for (const auto moving : { false, true })
    {
        const auto render = [moving] (stateless::Path path) {
            const ForcedPath forced { path };
            EXPECT_EQ (stateless::activePath(), path);
            return renderInBlocks (333, moving);
        };
        expectBitForBit (render (stateless::Path::avx2), render (stateless::Path::sse2),
                         moving ? "AVX2 against SSE2, ramping" : "AVX2 against SSE2, settled");
    }
}
