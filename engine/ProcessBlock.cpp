#include "engine/DspHelpers.h"
#include "engine/DynamicsStages.h"
#include "engine/VelkAudioProcessor.h"

namespace
{
constexpr float fixedTrimGain = 0.84139514f; // -1.5 dB
constexpr float stageEpsilon = 1.0e-6f;
constexpr float maxCutoffFractionOfRate = 0.49f;
constexpr float noLimit = std::numeric_limits<float>::max();

// A raw value, or the fallback when the parameter is missing or not finite; no range applied.
float rawOr (const std::atomic<float>* value, float fallback) noexcept
{
    return readRawClamped (value, fallback, -noLimit, noLimit);
}

bool isFinite (float x) noexcept { return std::isfinite (x); }

// Keeps only finite magnitudes, so one bad sample cannot pin a meter.
void takePeak (float& peak, float sample) noexcept
{
    const auto magnitude = std::abs (sample);
    if (magnitude > peak && magnitude <= noLimit)
        peak = magnitude;
}

// The user filters at one place in the chain: each blends in by its on/off ramp, and the pair
// blends in by the placement amount.
float userFilters (VelkAudioProcessor::UserFilter& highPass, VelkAudioProcessor::UserFilter& lowPass, int channel,
                   float x, float hpfActive, float lpfActive, float placement) noexcept
{
    const auto h = highPass.processSample (channel, x);
    const auto x1 = x + (h - x) * hpfActive;
    const auto l = lowPass.processSample (channel, x1);
    const auto x2 = x1 + (l - x1) * lpfActive;
    return x + (x2 - x) * placement;
}

// The values every stage reads for one sample frame.
struct FrameValues
{
    float inputGain, outputGain, mix, wet, post, polarity, delay, level;
    float threshold, makeup, trim, softClip, ratio, bellDb;
    float hpfCutoff, lpfCutoff, hpfActive, lpfActive;
    float limiterEnable, limiterRelease, dualMono;
};
} // namespace

//==============================================================================
void VelkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    if (preparedBlockSize < 1 || numSamples < 1 || buffer.getNumChannels() < 1)
    {
        buffer.clear();
        return;
    }

    const juce::ScopedNoDenormals noDenormals;

    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto fs = sanitiseSampleRate (getSampleRate());
    const auto fsf = (float) fs;

    const auto pieceLength = std::max (1, preparedBlockSize);
    if (numSamples > pieceLength)
    {
        for (int start = 0; start < numSamples; start += pieceLength)
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            std::min (pieceLength, numSamples - start));
            processBlock (piece, midi);
        }
        return;
    }

    updateHostPlaying();

    float inputPeak = 0.0f;
    std::array<float, 2> outputPeaks { 0.0f, 0.0f };

    if (applyingState.load (std::memory_order_acquire))
    {
        processPassThrough (buffer, numChannels, inputPeak, outputPeaks);
    }
    else
    {
        readBlockParameters (numChannels, fsf);

        const auto limiterActive = limiterEnableRamp.getCurrentValue() > stageEpsilon
                                   || limiterEnableRamp.getTargetValue() > stageEpsilon;
        const auto stereo = numChannels == 2;

        if (anyRampMoving())
            stereo ? processFrames<true, true> (buffer, numSamples, limiterActive, fsf, inputPeak, outputPeaks)
                   : processFrames<true, false> (buffer, numSamples, limiterActive, fsf, inputPeak, outputPeaks);
        else
            stereo ? processFrames<false, true> (buffer, numSamples, limiterActive, fsf, inputPeak, outputPeaks)
                   : processFrames<false, false> (buffer, numSamples, limiterActive, fsf, inputPeak, outputPeaks);

        if (! limiterActive)
        {
            limiterGain = { 1.0f, 1.0f, 1.0f };
            limiterEnableRamp.skip (numSamples);
            limiterReleaseRamp.skip (numSamples);
        }
    }

    updateMeters (fs, numSamples, inputPeak, numChannels == 2 ? std::max (outputPeaks[0], outputPeaks[1]) : outputPeaks[0]);
    lastBlockTime.store (juce::Time::getMillisecondCounterHiRes() * 0.001, std::memory_order_release);
}

void VelkAudioProcessor::updateHostPlaying() noexcept
{
    auto playing = true;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            playing = position->getIsPlaying() || position->getIsRecording();

    isHostPlaying.store (playing, std::memory_order_release);
}

// While a new state is being applied the chain is frozen and the input passes untouched; the
// meters keep moving so the editor does not look dead.
void VelkAudioProcessor::processPassThrough (juce::AudioBuffer<float>& buffer, int numChannels, float& inputPeak,
                                             std::array<float, 2>& outputPeaks) noexcept
{
    const auto inputGainDb = inputGainValue != nullptr ? inputGainValue->load (std::memory_order_relaxed) : 0.0f;
    const auto gain = dbToGain (inputGainDb);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! isFinite (data[i]))
                data[i] = 0.0f;

            takePeak (inputPeak, data[i] * gain);
            takePeak (outputPeaks[(size_t) channel], data[i]);
        }
    }
}

void VelkAudioProcessor::readBlockParameters (int numChannels, float sampleRate) noexcept
{
    wetRamp.setTargetValue (rawOr (bypassOnValue, 0.0f) > 0.5f ? 0.0f : 1.0f);

    const auto inputDb = readRawClamped (inputGainValue, 0.0f, -30.0f, 30.0f);
    if (inputDb != inputGainDbSeen)
    {
        inputGainTarget = dbToGain (inputDb);
        inputGainDbSeen = inputDb;
    }
    inputGainRamp.setTargetValue (inputGainTarget);

    const auto outputDb = readRawClamped (outputGainValue, 0.0f, -30.0f, 30.0f);
    if (outputDb != outputGainDbSeen)
    {
        outputGainTarget = dbToGain (outputDb);
        outputGainDbSeen = outputDb;
    }
    outputGainRamp.setTargetValue (outputGainTarget);

    mixRamp.setTargetValue (readRawClamped (globalMixValue, 100.0f, 0.0f, 100.0f) / 100.0f);

    const auto mode = readRawChoiceIndex (limiterButtonValue, 2);
    limiterEnableRamp.setTargetValue (mode > 0 ? 1.0f : 0.0f);
    if (mode != limiterMode)
    {
        limiterMode = mode;
        limiterReleaseCoef = limiterReleaseCoefficient (mode, sampleRate);
        limiterReleaseRamp.setTargetValue (limiterReleaseCoef);
    }

    applyChannelModeSwitch (numChannels, readRawChoiceIndex (channelModeValue, 1));

    const auto compression = readRawClamped (velkCompressionValue, 5.0f, 0.0f, 10.0f);

    const auto levelDb = readRawClamped (velkOutputValue, 0.0f, -16.0f, 16.0f);
    if (levelDb != levelDbSeen)
    {
        levelTarget = dbToGain (levelDb);
        levelDbSeen = levelDb;
    }
    levelRamp.setTargetValue (levelTarget);

    postPlacementRamp.setTargetValue (readRawChoiceIndex (filterButtonValue, 1) == 1 ? 1.0f : 0.0f);
    polarityRamp.setTargetValue (rawOr (wetPolarityValue, 0.0f) > 0.5f ? -1.0f : 1.0f);

    // An inactive filter keeps its last cutoff, so switching it back on does not sweep.
    const auto hpf = rawOr (hpfHzValue, 0.0f);
    if (hpfIsActive (hpf))
    {
        const auto cutoff = std::min (hpfCutoffFor (hpf), maxCutoffFractionOfRate * sampleRate);
        if (cutoff != hpfCutoffRamp.getTargetValue())
            cutoffUpdateCountdown = 0;
        hpfCutoffRamp.setTargetValue (cutoff);
    }
    hpfActiveRamp.setTargetValue (hpfIsActive (hpf) ? 1.0f : 0.0f);

    const auto lpf = rawOr (lpfHzValue, 20001.0f);
    if (lpfIsActive (lpf))
    {
        const auto cutoff = lpfCutoffFor (lpf, sampleRate);
        if (cutoff != lpfCutoffRamp.getTargetValue())
            cutoffUpdateCountdown = 0;
        lpfCutoffRamp.setTargetValue (cutoff);
    }
    lpfActiveRamp.setTargetValue (lpfIsActive (lpf) ? 1.0f : 0.0f);

    alignmentDelayRamp.setTargetValue (juce::jlimit (0.0f, (float) maxAlignmentDelaySamples,
                                                     readRawClamped (msDelayForPhaseValue, 0.0f, 0.0f, 6.0f) * 0.001f * sampleRate));

    if (compression != compressionSeen)
    {
        const auto shape = deriveCompression (compression);
        thresholdRamp.setTargetValue (thresholdGain);
        makeupRamp.setTargetValue (makeupGain);
        trimRamp.setTargetValue (trimGain);
        softClipRamp.setTargetValue (shape.softClip);
        ratioRamp.setTargetValue (shape.ratio);
        bassBellRamp.setTargetValue (shape.bellDb);
        compressionSeen = compression;
    }
}

bool VelkAudioProcessor::anyRampMoving() const noexcept
{
    for (auto* ramp : { &inputGainRamp, &outputGainRamp, &mixRamp, &wetRamp, &postPlacementRamp, &polarityRamp,
                        &alignmentDelayRamp, &levelRamp, &thresholdRamp, &makeupRamp, &trimRamp, &softClipRamp,
                        &ratioRamp, &bassBellRamp, &hpfCutoffRamp, &lpfCutoffRamp, &hpfActiveRamp, &lpfActiveRamp,
                        &limiterEnableRamp, &limiterReleaseRamp, &dualMonoRamp })
        if (ramp->isSmoothing())
            return true;

    return false;
}

//==============================================================================
// The whole chain for one block. Settled blocks take every value once, up front; ramping blocks
// step every ramp per frame and redesign the moving filters every 32 frames.
template <bool ramping, bool stereo>
void VelkAudioProcessor::processFrames (juce::AudioBuffer<float>& buffer, int numSamples, bool limiterActive,
                                        float sampleRate, float& inputPeak, std::array<float, 2>& outputPeaks) noexcept
{
    constexpr int numChannels = stereo ? 2 : 1;
    constexpr int redesignInterval = 31;

    std::array<float*, 2> channelData { buffer.getWritePointer (0), stereo ? buffer.getWritePointer (1) : nullptr };
    const auto maxDelay = (float) maxAlignmentDelaySamples;
    const auto limitDelay = [maxDelay] (float d) { return juce::jlimit (0.0f, maxDelay, isFinite (d) ? d : 0.0f); };

    auto step = [] (Ramp& ramp) { return ramping ? ramp.getNextValue() : ramp.getTargetValue(); };
    auto readFrameValues = [&] {
        return FrameValues { step (inputGainRamp),  step (outputGainRamp), step (mixRamp),           step (wetRamp),
                             step (postPlacementRamp), step (polarityRamp), step (alignmentDelayRamp), step (levelRamp),
                             step (thresholdRamp),  step (makeupRamp),    step (trimRamp),          step (softClipRamp),
                             step (ratioRamp),      step (bassBellRamp),  step (hpfCutoffRamp),     step (lpfCutoffRamp),
                             step (hpfActiveRamp),  step (lpfActiveRamp), step (limiterEnableRamp), step (limiterReleaseRamp),
                             step (dualMonoRamp) };
    };

    FrameValues v {};
    if constexpr (! ramping)
    {
        v = readFrameValues();
        updateUserFilterCutoffs (v.hpfCutoff, v.lpfCutoff, false);
        updateBassBell (v.bellDb, (double) sampleRate);
        alignmentDelay.setDelay (limitDelay (v.delay));
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (ramping)
        {
            const auto bellWasMoving = bassBellRamp.isSmoothing();
            const auto cutoffsWereMoving = hpfCutoffRamp.isSmoothing() || lpfCutoffRamp.isSmoothing();
            v = readFrameValues();

            const auto bellArrived = bellWasMoving && ! bassBellRamp.isSmoothing();
            if (bassBellRedesignCountdown <= 0 || bellArrived)
            {
                updateBassBell (v.bellDb, (double) sampleRate);
                bassBellRedesignCountdown = redesignInterval;
            }
            else
            {
                --bassBellRedesignCountdown;
            }

            const auto cutoffArrived = cutoffsWereMoving && ! (hpfCutoffRamp.isSmoothing() || lpfCutoffRamp.isSmoothing());
            if (cutoffUpdateCountdown <= 0 || cutoffArrived)
            {
                updateUserFilterCutoffs (v.hpfCutoff, v.lpfCutoff, cutoffArrived);
                cutoffUpdateCountdown = redesignInterval;
            }
            else
            {
                --cutoffUpdateCountdown;
            }

            alignmentDelay.setDelay (limitDelay (v.delay));
        }

        const auto dualMono = stereo ? juce::jlimit (0.0f, 1.0f, v.dualMono) : 1.0f;
        const auto pre = 1.0f - v.post;
        const CompressorSettings compressor { attackCoef, releaseCoef, compressorDetectorFloor, v.threshold,
                                              1.0f / v.threshold, v.ratio, v.makeup };

        std::array<float, 2> dry {}, x {};
        for (int c = 0; c < numChannels; ++c)
        {
            const auto in = channelData[(size_t) c][i];
            dry[(size_t) c] = isFinite (in) ? in : 0.0f;
            x[(size_t) c] = dry[(size_t) c] * v.inputGain;
            takePeak (inputPeak, x[(size_t) c]);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto& s = x[(size_t) c];
            if (pre > stageEpsilon)
                s = userFilters (preHighPass, preLowPass, c, s, v.hpfActive, v.lpfActive, pre);
            s = inputHighPass[(size_t) c].processSample (s);
        }

        compressorStage (x[0], x[1], stereo, dualMono, compressor);

        for (int c = 0; c < numChannels; ++c)
        {
            auto& s = x[(size_t) c];
            s = bandLimitLowPass[(size_t) c].processSample (postCompressorHighPass[(size_t) c].processSample (s));
            s = s * (v.level * v.trim) * fixedTrimGain;
            if (v.wet > stageEpsilon)
                s = saturate (s, v.softClip);
            s = (float) bassBell[(size_t) c].processSample ((double) s);
            if (v.post > stageEpsilon)
                s = userFilters (postHighPass, postLowPass, c, s, v.hpfActive, v.lpfActive, v.post);
            s = s * v.outputGain;
        }

        limiterStage (x[0], x[1], stereo, v.limiterRelease, dualMono, v.limiterEnable, limiterActive);

        for (int c = 0; c < numChannels; ++c)
        {
            alignmentDelay.pushSample (c, x[(size_t) c]);
            const auto wetSample = alignmentDelay.popSample (c) * v.polarity;
            const auto d = dry[(size_t) c];
            const auto out = d + (wetSample - d) * (v.wet * v.mix);
            channelData[(size_t) c][i] = out;
            takePeak (outputPeaks[(size_t) c], out);
        }
    }
}
