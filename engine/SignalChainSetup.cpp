/*
 * Prepares the audio chain: prepareToPlay sizes every ramp to the sample rate, designs the fixed
 * filters, prepares the user high- and low-pass pairs, the alignment delay and the bass bell, and
 * seeds each ramp with the current parameter value so playback starts without a glide. The static
 * helpers turn raw parameter values into active flags, cutoffs and smoothing coefficients, while
 * the per-block helpers update cutoffs, compression ramps and bell coefficients only when their
 * inputs change. The bell's two filters share one coefficient object created in prepareToPlay,
 * which updateBassBell rewrites in place, so prepareToPlay has to run first.
 */
#include "engine/ChainConstants.h"
#include "engine/DspHelpers.h"
#include "engine/DynamicsStages.h"
#include "engine/VelkAudioProcessor.h"

#include <cmath>

namespace
{
constexpr int fallbackBlockSize = 64;
// 1/sqrt(2), the Butterworth resonance, used for all four user filters.
constexpr float userFilterResonance = 0.70710677f;

// Ramp lengths in seconds. Some are the single-precision value widened to double, which is what
// sets, e.g., 881 rather than 882 samples at 44.1 kHz.
constexpr double gainRampSeconds = (double) 0.02f;
constexpr double filterRampSeconds = 0.02;
constexpr double compressorRampSeconds = 0.02;
constexpr double hpfActiveRampSeconds = 0.04;
constexpr double bypassAndBellRampSeconds = 0.03;
constexpr double modeRampSeconds = (double) 0.023f;
// (double) 0.05f times 44100 is just over 2205, so this ramp gets 2205 samples at that rate.
constexpr double polarityRampSeconds = (double) 0.05f;

template <typename Pair, typename Coefficients>
void assignCoefficients (Pair& pair, Coefficients coefficients)
{
    // Each filter in the pair gets the same coefficients and has its state cleared, so no history
    // from the old design carries over.
    for (auto& filter : pair)
    {
        filter.coefficients = coefficients;
        filter.reset();
    }
}

constexpr double bellFrequencyHz = 90.0, bellQ = 0.4;

// Converts decibels to linear gain, with anything at or below -100 dB treated as silence, 0; e.g.
// 6 dB gives about 1.995.
double bellGainFactor (float gainDb) { return gainDb <= -100.0f ? 0.0 : std::pow (10.0, (double) gainDb / 20.0); }
} // namespace

//==============================================================================
bool VelkAudioProcessor::hpfIsActive (float hpfHz) noexcept { return std::round (hpfHz) >= filterMinHz; }
// The low-pass counts as active only while its rounded frequency is at or below filterMaxHz, so a
// setting above the top of the range means off, as a setting below filterMinHz does for the
// high-pass.
bool VelkAudioProcessor::lpfIsActive (float lpfHz) noexcept { return std::round (lpfHz) <= filterMaxHz; }

float VelkAudioProcessor::hpfCutoffFor (float hpfHz) noexcept
{
    // 119.6 rounds to 120 before the checks. When the high-pass is off, the cutoff parks at
    // filterMinHz so the filter still has a valid frequency; when it is on, the rounded value is
    // capped at filterMaxHz.
    const auto r = std::round (hpfHz);
    return r >= filterMinHz ? std::min (r, filterMaxHz) : filterMinHz;
}

float VelkAudioProcessor::lpfCutoffFor (float lpfHz, float sampleRate) noexcept
{
    // Rounded, clamped into the filter range, then held at or below maxCutoffFractionOfRate of the
    // sample rate, so a low rate lowers the ceiling.
    const auto r = juce::jlimit (filterMinHz, filterMaxHz, std::round (lpfHz));
    return std::min (r, maxCutoffFractionOfRate * sampleRate);
}

float VelkAudioProcessor::limiterReleaseCoefficient (int mode, float sampleRate) noexcept
{
    // Mode 2 releases over 10 ms and every other mode over 150 ms; the rate is floored at 1 so the
    // division never hits zero. At 48 kHz with 150 ms: exp(-1/7200) ≈ 0.99986.
    const auto seconds = mode == 2 ? 0.01f : 0.15f;
    return std::exp (-1.0f / (std::max (1.0f, sampleRate) * seconds));
}

float VelkAudioProcessor::meterReleaseCoefficient (double sampleRate, int samplesPerBlock) noexcept
{
    // Cached for the last rate and block size, so repeated calls with an unchanged setup skip the
    // exp.
    if (sampleRate == meterCoefRate && samplesPerBlock == meterCoefBlock)
        return meterCoef;

    const auto blockSeconds = sampleRate > 1.0 && samplesPerBlock > 0 ? (double) samplesPerBlock / sampleRate : 0.0;
    // A per-block decay with a 0.1 s time constant: 480 samples at 48 kHz is 0.01 s, giving
    // exp(-0.1) ≈ 0.905. An unusable rate or block size gives 1.
    meterCoef = blockSeconds > 0.0 ? (float) std::exp (-blockSeconds / (double) 0.1f) : 1.0f;
    meterCoefRate = sampleRate;
    meterCoefBlock = samplesPerBlock;
    return meterCoef;
}

void VelkAudioProcessor::updateUserFilterCutoffs (float hpfCutoff, float lpfCutoff, bool force) noexcept
{
    // A cutoff is pushed only when it differs from the last applied value or force is set; each
    // post filter copies from its pre filter, so every pair always matches.
    if (force || hpfCutoff != appliedHpfCutoff)
    {
        preHighPass.setCutoffFrequency (hpfCutoff);
        postHighPass.copyCutoffFrom (preHighPass);
        appliedHpfCutoff = hpfCutoff;
    }

    if (force || lpfCutoff != appliedLpfCutoff)
    {
        preLowPass.setCutoffFrequency (lpfCutoff);
        postLowPass.copyCutoffFrom (preLowPass);
        appliedLpfCutoff = lpfCutoff;
    }
}

// The compressor's ramps and the bell's follow a Compression amount, gliding or at once.
void VelkAudioProcessor::followCompression (float compression, bool glide) noexcept
{
    const auto shape = deriveCompression (compression);
    // With glide the ramp heads for the new value over its length; without it the ramp jumps
    // there, as prepareToPlay needs.
    const auto set = [glide] (Ramp& ramp, float value) {
        if (glide)
            ramp.setTargetValue (value);
        else
            ramp.setCurrentAndTargetValue (value);
    };

    set (thresholdRamp, thresholdGain);
    set (makeupRamp, makeupGain);
    set (trimRamp, trimGain);
    set (softClipRamp, shape.softClip);
    set (ratioRamp, shape.ratio);
    set (bassBellRamp, shape.bellDb);
    compressionSeen = compression;
}

void VelkAudioProcessor::updateBassBell (float gainDb, double sampleRate) noexcept
{
    // Exact comparison, so an unchanged gain skips the redesign entirely.
    if (gainDb == bassBellDesignedDb)
        return;

    // Rewritten in place: both filters share this object and keep their state, and the
    // coefficient array already has its storage, so nothing allocates on the audio thread.
    *bassBell[0].coefficients = bassBellDesign (gainDb, sampleRate);
    bassBellDesignedDb = gainDb;
}

// The framework's peak filter (juce::dsp::IIR::ArrayCoefficients::makePeakFilter) step for step, so
// its numbers are the framework's to the bit; only its sine and cosine, which depend on the sample
// rate alone, are kept between calls, as the bell is redesigned every 32 frames while it glides.
std::array<double, 6> VelkAudioProcessor::bassBellDesign (float gainDb, double sampleRate) noexcept
{
    // Sine and cosine depend only on omega, so they are recomputed only when the rate changes. At
    // 48 kHz, omega = 2π·90/48000 ≈ 0.01178 and alpha ≈ 0.01178/0.8 ≈ 0.0147.
    if (sampleRate != bellDesignRate)
    {
        const auto omega = (2 * juce::MathConstants<double>::pi * juce::jmax (bellFrequencyHz, 2.0)) / sampleRate;
        bellAlpha = std::sin (omega) / (bellQ * 2);
        bellC2 = -2 * std::cos (omega);
        bellDesignRate = sampleRate;
    }

    // A is the square root of the linear gain, that is 10^(dB/40), so +6 dB gives A ≈ 1.413. The
    // returned order is b0, b1, b2, then a0, a1, a2.
    const auto A = juce::jmax (0.0, std::sqrt (bellGainFactor (gainDb)));
    const auto alphaTimesA = bellAlpha * A;
    const auto alphaOverA = bellAlpha / A;
    return { { 1 + alphaTimesA, bellC2, 1 - alphaTimesA, 1 + alphaOverA, bellC2, 1 - alphaOverA } };
}

//==============================================================================
void VelkAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::ScopedLock lock (stateLock);

    const auto fs = sanitiseSampleRate (sampleRate);
    const auto fsf = (float) fs;
    const auto samplesPerBlock = maximumExpectedSamplesPerBlock < 1 ? fallbackBlockSize : maximumExpectedSamplesPerBlock;
    // preparedBlockSize reads 0 while preparation runs and gets the real size only at the end.
    preparedBlockSize = 0;

    // Slots are filled from the live state only on the first prepare; later prepares leave the
    // stored blobs alone.
    if (! slotsInitialised)
    {
        fillEmptySlotBlobs();
        slotsInitialised = true;
    }

    inputPeakHold = outputPeakHold = inputMeterLevel = outputMeterLevel = 0.0f;
    lastBlockTime = lastDecayTime = nowInSeconds();

    // Compressor: 5 ms attack, 50 ms release.
    compressorGain = { 1.0, 1.0, 1.0 };
    // At 48 kHz the attack coefficient is exp(-1/240) ≈ 0.9958 and the release coefficient
    // exp(-1/2400) ≈ 0.99958.
    attackCoef = (float) std::exp (-1.0 / (fs * 0.005));
    releaseCoef = (float) std::exp (-1.0 / (fs * 0.05));

    // Ramp lengths are set before any ramp is seeded below, so each one starts at its current
    // parameter value with its new length.
    for (auto* ramp : { &inputGainRamp, &outputGainRamp, &levelRamp, &mixRamp })
        ramp->reset (fs, gainRampSeconds);
    for (auto* ramp : { &hpfCutoffRamp, &lpfCutoffRamp, &lpfActiveRamp, &postPlacementRamp })
        ramp->reset (fs, filterRampSeconds);
    for (auto* ramp : { &thresholdRamp, &makeupRamp, &trimRamp, &softClipRamp, &ratioRamp })
        ramp->reset (fs, compressorRampSeconds);
    hpfActiveRamp.reset (fs, hpfActiveRampSeconds);
    wetRamp.reset (fs, bypassAndBellRampSeconds);
    bassBellRamp.reset (fs, bypassAndBellRampSeconds);
    for (auto* ramp : { &limiterEnableRamp, &limiterReleaseRamp, &dualMonoRamp, &alignmentDelayRamp })
        ramp->reset (fs, modeRampSeconds);
    polarityRamp.reset (fs, polarityRampSeconds);

    namespace defs = ParamDefs;

    // A raw channel mode of 1 selects dual mono; its ramp is seeded at 0 or 1 with no glide.
    dualMonoSeen = defs::channelMode.readRaw (channelModeValue) == 1 ? 1 : 0;
    dualMonoRamp.setCurrentAndTargetValue ((float) dualMonoSeen);

    for (auto* pair : { &inputHighPass, &postCompressorHighPass, &bassBell })
        for (auto& filter : *pair)
            filter.reset();
    for (auto& filter : bandLimitLowPass)
        filter.reset();

    using LowCoefficients = juce::dsp::IIR::Coefficients<double>;
    // Fixed designs: a 20 Hz high-pass on the input and a 12 Hz one after the compressor, plus a
    // band-limit low-pass at 20 kHz or maxCutoffFractionOfRate of the rate, whichever is lower.
    assignCoefficients (inputHighPass, LowCoefficients::makeHighPass (fs, 20.0, 0.7));
    assignCoefficients (postCompressorHighPass, LowCoefficients::makeHighPass (fs, 12.0, 0.707));
    assignCoefficients (bandLimitLowPass, juce::dsp::IIR::Coefficients<float>::makeLowPass (
                                              fs, std::min (maxCutoffFractionOfRate * fsf, 20000.0f), 0.7f));

    // User filters.
    const auto hpfValue = defs::hpfHz.readRaw (hpfHzValue);
    const auto lpfValue = defs::lpfHz.readRaw (lpfHzValue);
    // The high-pass cutoff gets the same rate ceiling that lpfCutoffFor applies to the low-pass.
    const auto hpf = std::min (hpfCutoffFor (hpfValue), maxCutoffFractionOfRate * fsf);
    const auto lpf = lpfCutoffFor (lpfValue, fsf);
    const juce::dsp::ProcessSpec spec { fs, (juce::uint32) samplesPerBlock, 2 };

    for (auto* filter : { &preHighPass, &postHighPass, &preLowPass, &postLowPass })
    {
        filter->prepare (spec);
        // Both high-pass filters take the high-pass cutoff and both low-pass filters the low-pass
        // one, so each pre and post pair starts identical.
        filter->setType (filter == &preHighPass || filter == &postHighPass ? UserFilter::Type::highpass
                                                                           : UserFilter::Type::lowpass);
        filter->setResonance (userFilterResonance);
        filter->setCutoffFrequency (filter == &preHighPass || filter == &postHighPass ? hpf : lpf);
        filter->reset();
    }

    // Recording the applied cutoffs lets updateUserFilterCutoffs skip unchanged values later.
    appliedHpfCutoff = hpf;
    appliedLpfCutoff = lpf;
    cutoffUpdateCountdown = 0;
    hpfCutoffRamp.setCurrentAndTargetValue (hpf);
    lpfCutoffRamp.setCurrentAndTargetValue (lpf);
    // Active flags come from the raw settings, not from the clamped cutoffs, because an off filter
    // still has a parked cutoff.
    hpfActiveRamp.setCurrentAndTargetValue (hpfIsActive (hpfValue) ? 1.0f : 0.0f);
    lpfActiveRamp.setCurrentAndTargetValue (lpfIsActive (lpfValue) ? 1.0f : 0.0f);
    postPlacementRamp.setCurrentAndTargetValue (defs::filterButton.readRaw (filterButtonValue) == 1 ? 1.0f : 0.0f);

    // Limiter.
    limiterGain = { 1.0, 1.0, 1.0 };
    const auto mode = defs::limiterButton.readRaw (limiterButtonValue);
    // The release coefficient is seeded for the current mode, and mode 0 leaves the enable ramp at
    // 0.
    limiterReleaseCoef = limiterReleaseCoefficient (mode, fsf);
    limiterEnableRamp.setCurrentAndTargetValue (mode > 0 ? 1.0f : 0.0f);
    limiterReleaseRamp.setCurrentAndTargetValue (limiterReleaseCoef);
    limiterMode = mode;

    // Gains and mix.
    levelRamp.setCurrentAndTargetValue (dbToGain (defs::velkOutput.readRaw (velkOutputValue)));
    inputGainRamp.setCurrentAndTargetValue (dbToGain (defs::inputGain.readRaw (inputGainValue)));
    outputGainRamp.setCurrentAndTargetValue (dbToGain (defs::outputGain.readRaw (outputGainValue)));
    // Mix is stored in percent, so 50 becomes 0.5; bypass on sets the wet level to 0, and polarity
    // on flips the wet sign to -1.
    mixRamp.setCurrentAndTargetValue (defs::globalMix.readRaw (globalMixValue) / 100.0f);
    wetRamp.setCurrentAndTargetValue (defs::bypassOn.readRaw (bypassOnValue) ? 0.0f : 1.0f);
    polarityRamp.setCurrentAndTargetValue (defs::wetPolarity.readRaw (wetPolarityValue) ? -1.0f : 1.0f);

    // Alignment delay: up to the parameter's longest, with a little headroom in the line.
    constexpr auto maxDelaySeconds = defs::msDelayForPhase.high * 0.001f;
    // The sample count rounds up and is clamped to 0..8192, and the delay line is made 8 samples
    // longer than that.
    maxAlignmentDelaySamples = juce::jlimit (0, 8192, (int) std::ceil (fsf * maxDelaySeconds));
    alignmentDelay.setMaximumDelayInSamples (maxAlignmentDelaySamples + 8);
    alignmentDelay.prepare (spec);
    alignmentDelay.reset();
    // The starting delay converts milliseconds to samples, e.g. 2 ms at 48 kHz is 96 samples, and
    // never exceeds the computed maximum.
    alignmentDelayRamp.setCurrentAndTargetValue (juce::jlimit (
        0.0f, (float) maxAlignmentDelaySamples, defs::msDelayForPhase.readRaw (msDelayForPhaseValue) * 0.001f * fsf));

    // Compression and the bell that follows it.
    followCompression (defs::velkCompression.readRaw (velkCompressionValue), false);

    // The bell is designed from the ramp value the non-gliding followCompression call just set,
    // and both filters receive the same coefficient object, which lets updateBassBell rewrite it
    // in place.
    const auto bellDb = bassBellRamp.getCurrentValue();
    juce::dsp::IIR::Coefficients<double>::Ptr bellCoefficients { new juce::dsp::IIR::Coefficients<double> (
        bassBellDesign (bellDb, fs)) };
    for (auto& filter : bassBell)
    {
        filter.coefficients = bellCoefficients;
        filter.reset();
    }
    bassBellDesignedDb = bellDb;
    bassBellRedesignCountdown = 0;

    preparedBlockSize = samplesPerBlock;
}

void VelkAudioProcessor::releaseResources()
{
    // Zero marks the chain as unprepared again; the refresh and loading flags are cleared, so a
    // later prepare starts with neither raised.
    preparedBlockSize = 0;
    messagePoller.clear();
    cancelPendingUpdate();
    refreshRequested.store (false, std::memory_order_release);
    loadingState.store (false, std::memory_order_release);
}
