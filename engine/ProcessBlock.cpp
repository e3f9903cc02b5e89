#include "engine/BlockScratch.h"
#include "engine/ChainConstants.h"
#include "engine/ChainRamps.h"
#include "engine/DspHelpers.h"
#include "engine/DynamicsStages.h"
#include "engine/StatelessKernels.h"
#include "engine/VelkAudioProcessor.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
constexpr float noLimit = std::numeric_limits<float>::max();

bool isFinite (float x) noexcept { return std::isfinite (x); }

// Keeps only finite magnitudes, so one bad sample cannot pin a meter.
void takePeak (float& peak, float sample) noexcept
{
    const auto magnitude = std::abs (sample);
    if (magnitude > peak && magnitude <= noLimit)
        peak = magnitude;
}

// Keeps only finite magnitudes, lane by lane.
void takePeaks (Lanes& peaks, Lanes samples) noexcept
{
    const auto magnitudes = lanes::abs (samples);
    const auto larger = (magnitudes > peaks) & (magnitudes <= lanes::splat (noLimit));
    peaks = larger ? magnitudes : peaks;
}

// Whether the limiter, its ramps settled, would leave a chunk as it is: every sample under its
// threshold, so every target is unity; every gain where a step towards unity leaves it, and unity
// once narrowed; and a channel mode wholly linked or wholly per channel, as a blend of the two
// rounds. NaN fails the comparison and takes the full path.
bool limiterIdle (const Lanes* frames, int numFrames, const FrameValues& v,
                  const VelkAudioProcessor::StageGains& gains, bool stereo) noexcept
{
    if (v.limiterEnable != 1.0f || (stereo && v.dualMono != 0.0f && v.dualMono != 1.0f))
        return false;

    for (size_t c = 0; c < (stereo ? gains.size() : 1); ++c)
        if ((float) gains[c] != 1.0f || dynamics::limiterGainStep (gains[c], 1.0, v.limiterRelease) != gains[c])
            return false;

    auto quiet = lanes::abs (frames[0]) <= lanes::splat (limiterThresholdGain);
    for (int i = 1; i < numFrames; ++i)
        quiet &= lanes::abs (frames[i]) <= lanes::splat (limiterThresholdGain);
    return quiet[0] != 0 && quiet[1] != 0;
}

// A user filter blended in by its on/off ramp. One that cannot be heard is not run: it rests, and
// starts from rest when it is switched on again rather than from whatever it held back then.
forcedinline Lanes blendIn (UserFilterRun& filter, Lanes x, float amount) noexcept
{
    if (amount <= stageEpsilon)
    {
        filter.rest();
        return x;
    }

    return x + (filter.process (x) - x) * amount;
}

// The user filters at one place in the chain, the pair blended in by the placement amount.
forcedinline Lanes userFilters (UserFilterRun& highPass, UserFilterRun& lowPass, Lanes x, float hpfActive,
                                float lpfActive, float placement) noexcept
{
    if (placement <= stageEpsilon)
    {
        highPass.rest();
        lowPass.rest();
        return x;
    }

    const auto x2 = blendIn (lowPass, blendIn (highPass, x, hpfActive), lpfActive);
    return x + (x2 - x) * placement;
}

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
            limiterGain = { 1.0, 1.0, 1.0 };
            limiterEnableRamp.skip (numSamples);
            limiterReleaseRamp.skip (numSamples);
        }
    }

    updateMeters (fs, numSamples, inputPeak, numChannels == 2 ? std::max (outputPeaks[0], outputPeaks[1]) : outputPeaks[0]);
    lastBlockTime.store (nowInSeconds(), std::memory_order_release);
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
    namespace defs = ParamDefs;

    wetRamp.setTargetValue (defs::bypassOn.readRaw (bypassOnValue) ? 0.0f : 1.0f);

    const auto inputDb = defs::inputGain.readRaw (inputGainValue);
    if (inputDb != inputGainDbSeen)
    {
        inputGainTarget = dbToGain (inputDb);
        inputGainDbSeen = inputDb;
    }
    inputGainRamp.setTargetValue (inputGainTarget);

    const auto outputDb = defs::outputGain.readRaw (outputGainValue);
    if (outputDb != outputGainDbSeen)
    {
        outputGainTarget = dbToGain (outputDb);
        outputGainDbSeen = outputDb;
    }
    outputGainRamp.setTargetValue (outputGainTarget);

    mixRamp.setTargetValue (defs::globalMix.readRaw (globalMixValue) / 100.0f);

    const auto mode = defs::limiterButton.readRaw (limiterButtonValue);
    limiterEnableRamp.setTargetValue (mode > 0 ? 1.0f : 0.0f);
    if (mode != limiterMode)
    {
        limiterMode = mode;
        limiterReleaseCoef = limiterReleaseCoefficient (mode, sampleRate);
        limiterReleaseRamp.setTargetValue (limiterReleaseCoef);
    }

    applyChannelModeSwitch (numChannels, defs::channelMode.readRaw (channelModeValue));

    const auto compression = defs::velkCompression.readRaw (velkCompressionValue);

    const auto levelDb = defs::velkOutput.readRaw (velkOutputValue);
    if (levelDb != levelDbSeen)
    {
        levelTarget = dbToGain (levelDb);
        levelDbSeen = levelDb;
    }
    levelRamp.setTargetValue (levelTarget);

    postPlacementRamp.setTargetValue (defs::filterButton.readRaw (filterButtonValue) == 1 ? 1.0f : 0.0f);
    polarityRamp.setTargetValue (defs::wetPolarity.readRaw (wetPolarityValue) ? -1.0f : 1.0f);

    // An inactive filter keeps its last cutoff, so switching it back on does not sweep.
    const auto hpf = defs::hpfHz.readRaw (hpfHzValue);
    if (hpfIsActive (hpf))
    {
        const auto cutoff = std::min (hpfCutoffFor (hpf), maxCutoffFractionOfRate * sampleRate);
        if (cutoff != hpfCutoffRamp.getTargetValue())
            cutoffUpdateCountdown = 0;
        hpfCutoffRamp.setTargetValue (cutoff);
    }
    hpfActiveRamp.setTargetValue (hpfIsActive (hpf) ? 1.0f : 0.0f);

    const auto lpf = defs::lpfHz.readRaw (lpfHzValue);
    if (lpfIsActive (lpf))
    {
        const auto cutoff = lpfCutoffFor (lpf, sampleRate);
        if (cutoff != lpfCutoffRamp.getTargetValue())
            cutoffUpdateCountdown = 0;
        lpfCutoffRamp.setTargetValue (cutoff);
    }
    lpfActiveRamp.setTargetValue (lpfIsActive (lpf) ? 1.0f : 0.0f);

    alignmentDelayRamp.setTargetValue (juce::jlimit (0.0f, (float) maxAlignmentDelaySamples,
                                                     defs::msDelayForPhase.readRaw (msDelayForPhaseValue) * 0.001f * sampleRate));

    if (compression != compressionSeen)
        followCompression (compression, true);
}

bool VelkAudioProcessor::anyRampMoving() const noexcept
{
    return std::any_of (std::begin (chainRamps), std::end (chainRamps),
                        [this] (const ChainRamp& r) { return (this->*r.ramp).isSmoothing(); });
}

//==============================================================================
FrameValues VelkAudioProcessor::settledFrameValues() const noexcept
{
    FrameValues values {};
    for (const auto& r : chainRamps)
        values.*r.value = (this->*r.ramp).getTargetValue();
    return values;
}

// Steps every ramp through the frames of a chunk, then redesigns the moving filters every 32 frames
// and once more when their ramps arrive, noting each new design and its frame for the filter stages.
void VelkAudioProcessor::stepRamps (int numFrames, float sampleRate) noexcept
{
    constexpr int redesignInterval = 31;
    auto& s = *blockScratch;
    s.numBellDesigns = s.numCutoffDesigns = 0;

    std::array<Ramp*, numChainRamps> ramps {};
    for (size_t r = 0; r < numChainRamps; ++r)
        ramps[r] = &(this->*chainRamps[r].ramp);
    const auto arrivals = Ramp::stepTogether (ramps, s.values.data(), numFrames);

    // The cutoffs arrive together when the later of the two does.
    constexpr auto bell = indexOfRamp (&VelkAudioProcessor::bassBellRamp);
    constexpr auto hpfCutoff = indexOfRamp (&VelkAudioProcessor::hpfCutoffRamp);
    constexpr auto lpfCutoff = indexOfRamp (&VelkAudioProcessor::lpfCutoffRamp);
    static_assert (std::max ({ bell, hpfCutoff, lpfCutoff }) < numChainRamps);

    s.limiterSettled = arrivals[indexOfRamp (&VelkAudioProcessor::limiterEnableRamp)] == Ramp::notMoving
                       && arrivals[indexOfRamp (&VelkAudioProcessor::limiterReleaseRamp)] == Ramp::notMoving
                       && arrivals[indexOfRamp (&VelkAudioProcessor::dualMonoRamp)] == Ramp::notMoving;

    s.softClipSettled = arrivals[indexOfRamp (&VelkAudioProcessor::softClipRamp)] == Ramp::notMoving;

    const auto bellArrival = arrivals[bell];
    const auto cutoffArrival = std::max (arrivals[hpfCutoff], arrivals[lpfCutoff]);

    for (int i = 0; i < numFrames; ++i)
    {
        const auto& v = s.values[(size_t) i];

        if (bassBellRedesignCountdown <= 0 || i == bellArrival)
        {
            updateBassBell (v.bellDb, (double) sampleRate);
            auto& design = BlockScratch::note (s.bellDesigns, s.numBellDesigns);
            design.frame = i;
            std::copy_n (bassBell[0].coefficients->getRawCoefficients(), design.coefficients.size(),
                         design.coefficients.begin());
            bassBellRedesignCountdown = redesignInterval;
        }
        else
        {
            --bassBellRedesignCountdown;
        }

        const auto cutoffArrived = i == cutoffArrival;
        if (cutoffUpdateCountdown <= 0 || cutoffArrived)
        {
            updateUserFilterCutoffs (v.hpfCutoff, v.lpfCutoff, cutoffArrived);
            BlockScratch::note (s.cutoffDesigns, s.numCutoffDesigns) = {
                i, UserFilterRun::coefficientsOf (preHighPass), UserFilterRun::coefficientsOf (preLowPass)
            };
            cutoffUpdateCountdown = redesignInterval;
        }
        else
        {
            --cutoffUpdateCountdown;
        }
    }
}

namespace
{
// Hands out the designs noted by stepRamps as a filter stage reaches their frames.
template <typename Design>
class DesignQueue
{
public:
    DesignQueue (const Design* first, int count) noexcept : next (first), end (first + count) {}

    const Design* takeAt (int frame) noexcept { return next != end && next->frame == frame ? next++ : nullptr; }

private:
    const Design* next;
    const Design* end;
};
} // namespace

//==============================================================================
// The whole chain for one block, both channels of a frame side by side in one register, in
// chunks and stage by stage (see BlockScratch). Settled blocks take every value once, up front;
// ramping blocks step every ramp per frame. A mono block runs the same steps with its second
// lane unused.
template <bool ramping, bool stereo>
void VelkAudioProcessor::processFrames (juce::AudioBuffer<float>& buffer, int numSamples, bool limiterActive,
                                        float sampleRate, float& inputPeak, std::array<float, 2>& outputPeaks) noexcept
{
    constexpr int numChannels = stereo ? 2 : 1;
    auto& s = *blockScratch;

    auto* left = buffer.getWritePointer (0);
    auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const auto maxDelay = (float) maxAlignmentDelaySamples;
    const auto limitDelay = [maxDelay] (float d) { return juce::jlimit (0.0f, maxDelay, isFinite (d) ? d : 0.0f); };

    // A settled block reads one set of values, kept in registers, for every frame.
    FrameValues settled {};
    if constexpr (! ramping)
    {
        settled = settledFrameValues();
        updateUserFilterCutoffs (settled.hpfCutoff, settled.lpfCutoff, false);
        updateBassBell (settled.bellDb, (double) sampleRate);
        alignmentDelay.setDelay (limitDelay (settled.delay));
    }

    const auto values = [&] (int frame) -> const FrameValues& { return ramping ? s.values[(size_t) frame] : settled; };

    UserFilterRun preHigh { preHighPass, numChannels }, preLow { preLowPass, numChannels };
    UserFilterRun postHigh { postHighPass, numChannels }, postLow { postLowPass, numChannels };
    BiquadPairRun<double, LanesD> inputHigh { inputHighPass, numChannels };
    BiquadPairRun<double, LanesD> postCompressorHigh { postCompressorHighPass, numChannels };
    BiquadPairRun<float, Lanes> bandLimit { bandLimitLowPass, numChannels };
    BiquadPairRun<double, LanesD> bell { bassBell, numChannels };
    AlignmentDelayLine::Run delayLine { alignmentDelay };

    auto inputPeaks = lanes::splat (inputPeak);
    Lanes peaks { outputPeaks[0], outputPeaks[1] };

    for (int start = 0; start < numSamples; start += BlockScratch::chunkFrames)
    {
        const auto n = std::min (BlockScratch::chunkFrames, numSamples - start);
        auto* inL = left + start;
        auto* inR = stereo ? right + start : nullptr;

        if constexpr (ramping)
            stepRamps (n, sampleRate);

        DesignQueue preCutoffs { s.cutoffDesigns.data(), ramping ? s.numCutoffDesigns : 0 };
        DesignQueue postCutoffs = preCutoffs;
        DesignQueue bellDesigns { s.bellDesigns.data(), ramping ? s.numBellDesigns : 0 };

        // Input gain and the user filters before the pedal.
        for (int i = 0; i < n; ++i)
        {
            const auto& v = values (i);
            if (const auto* design = preCutoffs.takeAt (i))
            {
                preHigh.use (design->highPass);
                preLow.use (design->lowPass);
            }

            const Lanes in { inL[i], stereo ? inR[i] : 0.0f };
            const auto dry = lanes::abs (in) <= lanes::splat (noLimit) ? in : lanes::splat (0.0f);
            auto x = dry * v.inputGain;
            takePeaks (inputPeaks, x);

            x = userFilters (preHigh, preLow, x, v.hpfActive, v.lpfActive, 1.0f - v.post);

            s.dry[(size_t) i] = dry;
            s.wet[(size_t) i] = x;
        }

        // The input high-pass, in a loop of its own: a loop that runs only a few feedback paths
        // keeps their state in registers; one with more to hold keeps some of it in memory, and
        // every frame then waits for it there.
        for (int i = 0; i < n; ++i)
            s.wet[(size_t) i] = lanes::narrow (inputHigh.process (lanes::widen (s.wet[(size_t) i])));

        // The compressor's targets depend on the sample alone, so they are computed for the whole
        // chunk first, by the vector kernels; only the smoothing after them runs frame by frame.
        auto* wetSamples = reinterpret_cast<float*> (s.wet.data());
        if constexpr (ramping)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto& v = values (i);
                s.thresholds[(size_t) (2 * i)] = s.thresholds[(size_t) (2 * i + 1)] = v.threshold;
                s.ratios[(size_t) (2 * i)] = s.ratios[(size_t) (2 * i + 1)] = v.ratio;
            }
            stateless::compressorTargets (wetSamples, s.targets.data(), 2 * n, compressorDetectorFloor, s.thresholds.data(),
                                          s.ratios.data());
        }
        else
        {
            stateless::compressorTargets (wetSamples, s.targets.data(), 2 * n,
                                          { compressorDetectorFloor, settled.threshold, settled.ratio });
        }

        // The compressor's smoothing.
        {
            dynamics::StereoGains gains { compressorGain };
            auto monoGain = compressorGain[0];
            // Copied, so the stores to the chunk cannot make the loop read them again.
            const auto attack = attackCoef, release = releaseCoef;
            for (int i = 0; i < n; ++i)
            {
                const auto& v = values (i);
                const CompressorSettings settings { attack, release, compressorDetectorFloor, v.threshold,
                                                    1.0f / v.threshold, v.ratio, v.makeup };
                auto x = s.wet[(size_t) i];
                if constexpr (stereo)
                {
                    const Lanes targets { s.targets[(size_t) (2 * i)], s.targets[(size_t) (2 * i + 1)] };
                    x = dynamics::compressStereo (x, targets, gains, juce::jlimit (0.0f, 1.0f, v.dualMono), settings);
                }
                else
                {
                    x[0] = dynamics::compressMono (x[0], s.targets[(size_t) (2 * i)], monoGain, settings);
                }

                s.wet[(size_t) i] = x;
            }
            if constexpr (stereo)
                gains.storeTo (compressorGain);
            else
                compressorGain[0] = monoGain;
        }

        // The filters after the compressor, level and trim. Each filter feeds back on itself from
        // frame to frame; run in one loop, their feedback paths overlap in time.
        for (int i = 0; i < n; ++i)
        {
            const auto& v = values (i);
            const auto x = bandLimit.process (lanes::narrow (postCompressorHigh.process (lanes::widen (s.wet[(size_t) i]))));
            s.wet[(size_t) i] = x * (v.level * v.trim) * fixedTrimGain;
        }

        // The saturation: tanh and the soft clip, with no state, over the whole chunk at once.
        if constexpr (ramping)
        {
            auto* drivenSamples = reinterpret_cast<float*> (s.driven.data());
            stateless::driveTanh (wetSamples, drivenSamples, 2 * n);

            if (s.softClipSettled)
            {
                stateless::softClip (drivenSamples, 2 * n, values (0).softClip);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    s.softClipAmounts[(size_t) (2 * i)] = s.softClipAmounts[(size_t) (2 * i + 1)] = values (i).softClip;
                stateless::softClip (drivenSamples, 2 * n, s.softClipAmounts.data());
            }

            for (int i = 0; i < n; ++i)
                if (values (i).wet > stageEpsilon)
                    s.wet[(size_t) i] = s.driven[(size_t) i];
        }
        else if (settled.wet > stageEpsilon)
        {
            stateless::driveTanh (wetSamples, 2 * n);
            stateless::softClip (wetSamples, 2 * n, settled.softClip);
        }

        // The bass bell, the user filters after the pedal, output gain.
        for (int i = 0; i < n; ++i)
        {
            const auto& v = values (i);
            if (const auto* design = bellDesigns.takeAt (i))
                bell.use (design->coefficients.data());
            if (const auto* design = postCutoffs.takeAt (i))
            {
                postHigh.use (design->highPass);
                postLow.use (design->lowPass);
            }

            auto x = lanes::narrow (bell.process (lanes::widen (s.wet[(size_t) i])));
            x = userFilters (postHigh, postLow, x, v.hpfActive, v.lpfActive, v.post);
            s.wet[(size_t) i] = x * v.outputGain;
        }

        // The limiter. Idle, it is the identity, and a chunk takes only the one step that turns a
        // negative zero positive, as the limiter's own arithmetic does.
        const auto limiterAtRest = limiterActive && (! ramping || s.limiterSettled)
                                   && limiterIdle (s.wet.data(), n, values (0), limiterGain, stereo);
        if (limiterAtRest)
        {
            for (int i = 0; i < n; ++i)
                s.wet[(size_t) i] = s.wet[(size_t) i] + 0.0f;
        }
        else if (limiterActive)
        {
            dynamics::StereoGains limiterGains { limiterGain };
            auto monoLimiterGain = limiterGain[0];
            for (int i = 0; i < n; ++i)
            {
                const auto& v = values (i);
                auto x = s.wet[(size_t) i];
                if constexpr (stereo)
                    x = dynamics::limitStereo (x, limiterGains, v.limiterRelease, juce::jlimit (0.0f, 1.0f, v.dualMono),
                                               v.limiterEnable);
                else
                    x[0] = dynamics::limitMono (x[0], monoLimiterGain, v.limiterRelease, v.limiterEnable);
                s.wet[(size_t) i] = x;
            }
            if constexpr (stereo)
                limiterGains.storeTo (limiterGain);
            else
                limiterGain[0] = monoLimiterGain;
        }

        // Alignment delay, polarity, dry/wet.
        for (int i = 0; i < n; ++i)
        {
            const auto& v = values (i);
            if constexpr (ramping)
                delayLine.setDelay (limitDelay (v.delay));

            const auto wet = delayLine.process (s.wet[(size_t) i]);
            const auto dry = s.dry[(size_t) i];
            const auto out = dry + (wet * v.polarity - dry) * (v.wet * v.mix);
            inL[i] = out[0];
            if constexpr (stereo)
                inR[i] = out[1];
            takePeaks (peaks, out);
        }
    }

    inputPeak = std::max (inputPeaks[0], inputPeaks[1]);
    outputPeaks = { peaks[0], stereo ? peaks[1] : outputPeaks[1] };
}
