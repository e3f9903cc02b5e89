#pragma once

#include <algorithm>
#include <cmath>

// t*t*(3 - 2t) with t limited to 0..1: the easing shared by the compression curve and the UI.
inline float smoothstep (float t) noexcept
{
    t = std::clamp (t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 10^(dB/20), with -100 dB and below as silence.
inline float dbToGain (float dB) noexcept { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f); }

// Hosts occasionally report 0 or garbage before they settle on a rate.
inline double sanitiseSampleRate (double sampleRate) noexcept
{
    return (std::isfinite (sampleRate) && sampleRate >= 8000.0) ? sampleRate : 44100.0;
}
