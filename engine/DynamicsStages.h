#pragma once

// The per-sample stages of the pedal. Defined inline here so the block loop can inline them.

#include "engine/DspHelpers.h"
#include "engine/VelkAudioProcessor.h"

#include <cmath>

// Limiter levels: it starts reducing above -0.01 dB and never lets anything past -0.003 dB.
inline const float limiterThresholdGain = std::pow (10.0f, -0.0005f);
inline const float limiterCeilingGain = std::pow (10.0f, -0.00015f);

inline constexpr float compressorDetectorFloor = 1.0e-12f;

inline VelkAudioProcessor::CompressionShape VelkAudioProcessor::deriveCompression (float compression) noexcept
{
    const auto a = std::clamp (std::clamp (compression, 0.0f, 10.0f) / 10.0f, 0.0f, 1.0f);

    thresholdGain = std::pow (10.0f, (-10.0f - 30.0f * a) / 20.0f);
    makeupGain = std::pow (10.0f, (3.0f + 9.0f * a) / 20.0f);
    trimGain = std::pow (10.0f, (1.5f * a - 4.0f) / 20.0f);

    return { smoothstep ((a - 0.4f) / 0.6f), smoothstep ((a - 0.7f) / 0.3f), 0.5f + 2.5f * a };
}

// Gain for a detector value already divided by the threshold: 3:1 at ratio 0, 4:1 at ratio 1.
inline float VelkAudioProcessor::compressorGainCurve (float ratioAmount, float x) noexcept
{
    if (ratioAmount <= 0.0f)
        return 1.0f / std::cbrt (x * x);

    return std::pow (x, -(ratioAmount / 12.0f + 2.0f / 3.0f));
}

inline float VelkAudioProcessor::softClipBlend (float x, float softClipAmount) noexcept
{
    if (softClipAmount <= 0.0f)
        return x;

    const auto k = 3.0f * softClipAmount + 1.0f;
    const auto u = std::clamp (k * x, -3.0f, 3.0f);
    const auto z = u * (u * u + 27.0f) / (9.0f * u * u + 27.0f) / k;
    return x + (z - x) * 0.2f * softClipAmount;
}

inline float VelkAudioProcessor::saturate (float x, float softClipAmount) noexcept
{
    return softClipBlend (std::tanh (1.8f * x), softClipAmount);
}

namespace dynamics
{
// One-pole smoothing towards target; the coefficient depends on the direction of travel.
inline float smoothGain (float old, float target, float attack, float release) noexcept
{
    const auto coefficient = old > target ? attack : release;
    return (1.0f - coefficient) * target + coefficient * old;
}

inline float compressorTarget (float sample, const VelkAudioProcessor::CompressorSettings& s, float& detector) noexcept
{
    detector = std::max (std::abs (sample), s.floor);
    if (detector <= s.threshold)
        return 1.0f;

    return std::clamp (VelkAudioProcessor::compressorGainCurve (s.ratio, detector * s.inverseThreshold), 0.0f, 1.0f);
}

// Instant attack, one-pole release.
inline float limiterGainStep (float old, float target, float release) noexcept
{
    return old > target ? target : (1.0f - release) * target + release * old;
}

inline float limiterTarget (float sample) noexcept
{
    const auto magnitude = std::abs (sample);
    return magnitude > limiterThresholdGain ? limiterThresholdGain / magnitude : 1.0f;
}

inline float clipToCeiling (float v) noexcept { return std::clamp (v, -limiterCeilingGain, limiterCeilingGain); }
} // namespace dynamics

inline void VelkAudioProcessor::compressorStage (float& left, float& right, bool stereo, float dualMono,
                                                 const CompressorSettings& s) noexcept
{
    using namespace dynamics;

    float detectorL = 0.0f;
    const auto targetL = compressorTarget (left, s, detectorL);

    if (! stereo)
    {
        const auto g = smoothGain (compressorGain[0], targetL, s.attack, s.release);
        left = g * s.makeup * left;
        compressorGain[0] = g;
        return;
    }

    float detectorR = 0.0f;
    const auto targetR = compressorTarget (right, s, detectorR);
    const auto linkedTarget = detectorL > detectorR ? targetL : targetR;

    const auto gL = smoothGain (compressorGain[0], targetL, s.attack, s.release);
    const auto gR = smoothGain (compressorGain[1], targetR, s.attack, s.release);
    const auto gLink = smoothGain (compressorGain[2], linkedTarget, s.attack, s.release);

    left = s.makeup * gL * left * dualMono + s.makeup * gLink * left * (1.0f - dualMono);
    right = s.makeup * gR * right * dualMono + s.makeup * gLink * right * (1.0f - dualMono);
    compressorGain = { gL, gR, gLink };
}

inline void VelkAudioProcessor::limiterStage (float& left, float& right, bool stereo, float release, float dualMono,
                                              float enable, bool limiterActive) noexcept
{
    using namespace dynamics;

    if (! limiterActive)
        return;

    const auto targetL = limiterTarget (left);

    if (! stereo)
    {
        const auto g = limiterGainStep (limiterGain[0], targetL, release);
        left = left + enable * (clipToCeiling (left * g) - left);
        limiterGain[0] = g;
        return;
    }

    const auto targetR = limiterTarget (right);
    const auto linkedTarget = std::abs (left) > std::abs (right) ? targetL : targetR;

    const auto gL = limiterGainStep (limiterGain[0], targetL, release);
    const auto gR = limiterGainStep (limiterGain[1], targetR, release);
    const auto gLink = limiterGainStep (limiterGain[2], linkedTarget, release);

    left = left + enable * ((1.0f - dualMono) * clipToCeiling (left * gLink) + dualMono * clipToCeiling (left * gL) - left);
    right = right + enable * ((1.0f - dualMono) * clipToCeiling (right * gLink) + dualMono * clipToCeiling (right * gR) - right);
    limiterGain = { gL, gR, gLink };
}

inline void VelkAudioProcessor::applyChannelModeSwitch (int numChannels, int dualMonoChoice) noexcept
{
    const auto dual = (numChannels == 2 && dualMonoChoice == 1) ? 1 : 0;

    if (numChannels == 2 && dual != dualMonoSeen)
    {
        for (auto* gains : { &limiterGain, &compressorGain })
        {
            for (auto& g : *gains)
                if (! std::isfinite (g))
                    g = 1.0f;

            auto& [channel0, channel1, linked] = *gains;
            if (dual == 1)
                channel0 = channel1 = linked;
            else
                linked = std::min (channel0, channel1);
        }

        dualMonoSeen = dual;
    }

    dualMonoRamp.setTargetValue ((float) dual);
}
