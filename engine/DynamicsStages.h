#pragma once

// The per-sample stages of the pedal. Defined inline here so the block loop can inline them.

#include "engine/DspHelpers.h"
#include "engine/StereoLanes.h"
#include "engine/VelkAudioProcessor.h"

#include <cmath>
#include <type_traits>
#include <utility>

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

namespace dynamics
{
inline float limitTo (float v, float lo, float hi) noexcept { return std::clamp (v, lo, hi); }
inline Lanes limitTo (Lanes v, float lo, float hi) noexcept { return lanes::clamp (v, lo, hi); }

// One formula for a single sample and for both lanes of a frame.
template <typename Value>
Value softClipBlend (Value x, float softClipAmount) noexcept
{
    if (softClipAmount <= 0.0f)
        return x;

    const auto k = 3.0f * softClipAmount + 1.0f;
    const auto u = limitTo (k * x, -3.0f, 3.0f);
    const auto z = u * (u * u + 27.0f) / (9.0f * u * u + 27.0f) / k;
    return x + (z - x) * 0.2f * softClipAmount;
}

} // namespace dynamics

inline float VelkAudioProcessor::softClipBlend (float x, float softClipAmount) noexcept
{
    return dynamics::softClipBlend (x, softClipAmount);
}

inline float VelkAudioProcessor::saturate (float x, float softClipAmount) noexcept
{
    return softClipBlend (std::tanh (1.8f * x), softClipAmount);
}

namespace dynamics
{
// The gain helpers serve a single channel (float) and both lanes of a stereo frame (Lanes) alike.
template <typename Value>
Value broadcast (float v) noexcept
{
    if constexpr (std::is_arithmetic_v<Value>)
        return (Value) v;
    else
        return Value {} + v;
}

inline float magnitudeOf (float x) noexcept { return std::abs (x); }
inline Lanes magnitudeOf (Lanes x) noexcept { return lanes::abs (x); }

// One-pole smoothing of a gain (double or LanesD) towards target; the coefficient depends on the
// direction of travel. Both weights are chosen by the comparison, rather than the second worked
// out from the first after it, which shortens each frame's wait for the last.
template <typename Gain>
Gain smoothGain (Gain old, Gain target, float attack, float release) noexcept
{
    const auto falling = old > target;
    const auto weights = [] (double coefficient) { return std::pair { Gain {} + coefficient, Gain {} + (1.0 - coefficient) }; };
    const auto [attackWeight, attackComplement] = weights ((double) attack);
    const auto [releaseWeight, releaseComplement] = weights ((double) release);
    const Gain coefficient = falling ? attackWeight : releaseWeight;
    const Gain complement = falling ? attackComplement : releaseComplement;
    return complement * target + coefficient * old;
}

inline float compressorTarget (float sample, const VelkAudioProcessor::CompressorSettings& s, float& detector) noexcept
{
    detector = std::max (std::abs (sample), s.floor);
    if (detector <= s.threshold)
        return 1.0f;

    return std::clamp (VelkAudioProcessor::compressorGainCurve (s.ratio, detector * s.inverseThreshold), 0.0f, 1.0f);
}

// Instant attack, one-pole release, for a gain (double or LanesD).
template <typename Gain>
Gain limiterGainStep (Gain old, Gain target, float release) noexcept
{
    const auto r = (double) release;
    return old > target ? target : (1.0 - r) * target + r * old;
}

template <typename Value>
Value limiterTarget (Value sample) noexcept
{
    const auto magnitude = magnitudeOf (sample);
    const auto threshold = broadcast<Value> (limiterThresholdGain);
    return magnitude > threshold ? threshold / magnitude : broadcast<Value> (1.0f);
}

template <typename Value>
Value clipToCeiling (Value v) noexcept
{
    return limitTo (v, -limiterCeilingGain, limiterCeilingGain);
}

// A stereo stage's gains, held in registers while a block runs. The linked gain sits in both lanes
// of its register, so it multiplies a frame as it is; each register steps without a branch on the
// direction of travel.
struct StereoGains
{
    explicit StereoGains (const VelkAudioProcessor::StageGains& stored) noexcept
        : channels { stored[0], stored[1] }, linked { stored[2], stored[2] }
    {
    }

    void storeTo (VelkAudioProcessor::StageGains& stored) const noexcept { stored = { channels[0], channels[1], linked[0] }; }

    LanesD channels; // left, right
    LanesD linked;
};

// The compressor's detector on both lanes: the level it compares with the threshold.
inline Lanes compressorDetectors (Lanes x, float floor) noexcept
{
    const auto magnitude = lanes::abs (x);
    return magnitude < lanes::splat (floor) ? lanes::splat (floor) : magnitude;
}

// The stereo compressor on both channels at once, given each channel's target gain. The linked
// target is the louder channel's.
inline Lanes compressStereo (Lanes x, Lanes targets, StereoGains& gains, float dualMono,
                             const VelkAudioProcessor::CompressorSettings& s) noexcept
{
    const auto linkedTarget = (double) lanes::pickByGreater (compressorDetectors (x, s.floor), targets);

    gains.channels = smoothGain (gains.channels, lanes::widen (targets), s.attack, s.release);
    gains.linked = smoothGain (gains.linked, LanesD { linkedTarget, linkedTarget }, s.attack, s.release);
    const auto g = lanes::narrow (gains.channels);
    const auto gLink = lanes::narrow (gains.linked);

    return s.makeup * g * x * dualMono + s.makeup * gLink * x * (1.0f - dualMono);
}

inline Lanes compressStereo (Lanes x, StereoGains& gains, float dualMono,
                             const VelkAudioProcessor::CompressorSettings& s) noexcept
{
    float detector = 0.0f;
    const Lanes targets { compressorTarget (x[0], s, detector), compressorTarget (x[1], s, detector) };
    return compressStereo (x, targets, gains, dualMono, s);
}

// The mono compressor, given its target gain.
inline float compressMono (float x, float target, double& gain, const VelkAudioProcessor::CompressorSettings& s) noexcept
{
    gain = smoothGain (gain, (double) target, s.attack, s.release);
    return (float) gain * s.makeup * x;
}

// The stereo limiter on both channels at once.
inline Lanes limitStereo (Lanes x, StereoGains& gains, float release, float dualMono, float enable) noexcept
{
    const auto target = limiterTarget (x);
    const auto linkedTarget = (double) lanes::pickByGreater (lanes::abs (x), target);

    gains.channels = limiterGainStep (gains.channels, lanes::widen (target), release);
    gains.linked = limiterGainStep (gains.linked, LanesD { linkedTarget, linkedTarget }, release);
    const auto g = lanes::narrow (gains.channels);
    const auto gLink = lanes::narrow (gains.linked);

    return x + enable * ((1.0f - dualMono) * clipToCeiling (x * gLink) + dualMono * clipToCeiling (x * g) - x);
}

// The limiter on one channel.
inline float limitMono (float x, double& gain, float release, float enable) noexcept
{
    gain = limiterGainStep (gain, (double) limiterTarget (x), release);
    return x + enable * (clipToCeiling (x * (float) gain) - x);
}
} // namespace dynamics

inline void VelkAudioProcessor::compressorStage (float& left, float& right, bool stereo, float dualMono,
                                                 const CompressorSettings& s) noexcept
{
    using namespace dynamics;

    if (stereo)
    {
        StereoGains gains { compressorGain };
        const auto out = compressStereo (Lanes { left, right }, gains, dualMono, s);
        gains.storeTo (compressorGain);
        left = out[0];
        right = out[1];
        return;
    }

    float detector = 0.0f;
    left = compressMono (left, compressorTarget (left, s, detector), compressorGain[0], s);
}

inline void VelkAudioProcessor::limiterStage (float& left, float& right, bool stereo, float release, float dualMono,
                                              float enable, bool limiterActive) noexcept
{
    using namespace dynamics;

    if (! limiterActive)
        return;

    if (stereo)
    {
        StereoGains gains { limiterGain };
        const auto out = limitStereo (Lanes { left, right }, gains, release, dualMono, enable);
        gains.storeTo (limiterGain);
        left = out[0];
        right = out[1];
        return;
    }

    left = limitMono (left, limiterGain[0], release, enable);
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
