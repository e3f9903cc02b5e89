/*
 * Turns peak levels into meter positions from 0 to 1, and decays them on a timer once blocks stop
 * arriving. Per block, updateMeters passes each peak through a hold that jumps up at once and
 * falls by a release coefficient, then converts it to dB and a position. timerCallback decays
 * those same atomics over wall-clock time.
 */
#include "engine/ChainConstants.h"
#include "engine/VelkAudioProcessor.h"

#include <cmath>

namespace
{
// The 1e-7 floor keeps log10 finite: silence becomes -140 dB, which maps to position 0.
float holdToDb (float hold) { return 20.0f * std::log10 (std::max (hold, 1.0e-7f)); }
} // namespace

// Two straight segments (-80..-24 dB onto the lower half, -24..0 dB onto the upper half),
// blended smoothly between -30 and -18 dB so the scale has no kink.
float VelkAudioProcessor::meterDbToPosition (float dB) noexcept
{
    // Written as a negation so that NaN also returns 0.
    if (! (dB > -80.0f))
        return 0.0f;

    const auto b = std::min (dB, 0.0f);
    const auto lower = (b + 80.0f) / 56.0f * 0.5f;
    const auto upper = (b + 24.0f) / 24.0f * 0.5f + 0.5f;
    const auto t = juce::jlimit (0.0f, 1.0f, (b + 30.0f) / 12.0f);
    // Smoothstep blend. At -24 dB both segments and t give 0.5, so the position is 0.5; at 0 dB, t
    // is 1 and the position is 1.
    const auto position = lower + t * t * (3.0f - 2.0f * t) * (upper - lower);

    if (! std::isfinite (position))
        return 0.0f;

    const auto limited = juce::jlimit (0.0f, 1.0f, position);
    return limited < 0.0005f ? 0.0f : limited;
}

void VelkAudioProcessor::meterPeakToPosition (std::atomic<float>& hold, std::atomic<float>& level, float peak,
                                              float releaseCoefficient, float offsetDb) noexcept
{
    if (! std::isfinite (peak) || peak < 0.0f)
        peak = 0.0f;

    auto held = hold.load (std::memory_order_relaxed);
    // A rising peak sets the hold at once. A falling one blends: coefficient 0.9, hold 1.0 and
    // peak 0 give 0.9.
    held = peak >= held ? peak : (1.0f - releaseCoefficient) * peak + releaseCoefficient * held;
    hold.store (held, std::memory_order_relaxed);
    level.store (meterDbToPosition (holdToDb (held) + offsetDb), std::memory_order_relaxed);
}

void VelkAudioProcessor::updateMeters (double sampleRate, int numSamples, float inputPeak, float outputPeak) noexcept
{
    const auto k = meterReleaseCoefficient (sampleRate, numSamples);
    meterPeakToPosition (inputPeakHold, inputMeterLevel, inputPeak, k, 0.0f);
    meterPeakToPosition (outputPeakHold, outputMeterLevel, outputPeak, k, 0.0f);
}

// Lets the meters fall once the host stops calling processBlock, and notices that it stopped.
void VelkAudioProcessor::timerCallback()
{
    const auto now = nowInSeconds();
    const auto sinceLastBlock = now - lastBlockTime.load (std::memory_order_acquire);

    if (sinceLastBlock >= 0.2)
        isHostPlaying.store (false, std::memory_order_release);

    // Blocks are still updating the meters. Resetting the decay clock keeps the first decay step
    // from spanning the playing time.
    if (sinceLastBlock < 0.05)
    {
        lastDecayTime = now;
        return;
    }

    const auto previousDecay = lastDecayTime.load();
    const auto dt = previousDecay > 0.0 ? now - previousDecay : 1.0 / 60.0;
    lastDecayTime = now;
    // With a 0.15 s time constant, a 1/60 s tick scales the holds by about 0.895, and no tick
    // scales them by less than exp(-1).
    const auto factor = (float) std::exp (-juce::jlimit (0.0, 0.15, dt) / 0.15);

    const auto inputHold = inputPeakHold.load() * factor;
    const auto outputHold = outputPeakHold.load() * factor;

    // Below 1e-5 (-100 dB) on both sides, everything snaps to zero.
    if (inputHold < 1.0e-5f && outputHold < 1.0e-5f)
    {
        inputPeakHold = outputPeakHold = inputMeterLevel = outputMeterLevel = 0.0f;
        return;
    }

    inputPeakHold = inputHold;
    outputPeakHold = outputHold;
    inputMeterLevel = meterDbToPosition (holdToDb (inputHold));
    outputMeterLevel = meterDbToPosition (holdToDb (outputHold));
}
