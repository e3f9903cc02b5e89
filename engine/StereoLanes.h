#pragma once

// Both channels of a sample frame side by side in one SSE register. Every operation works lane by
// lane with the same IEEE single- or double-precision arithmetic as scalar code (the build keeps
// floating-point contraction off), so a frame computed this way is bit for bit the frame computed
// one channel at a time, in about half the instructions.

#include <cstdint>
#include <cstring>

using Lanes = float __attribute__ ((vector_size (8)));
using LanesD = double __attribute__ ((vector_size (16)));

namespace lanes
{
using Bits = std::int32_t __attribute__ ((vector_size (8)));

inline Lanes splat (float v) noexcept { return Lanes { v, v }; }

// |x| by clearing the sign bit, as std::abs does (so -0 becomes +0).
inline Lanes abs (Lanes x) noexcept
{
    Bits bits;
    std::memcpy (&bits, &x, sizeof (x));
    bits &= 0x7fffffff;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// std::clamp's comparisons in std::clamp's order, so NaN and signed zeros come out the same.
inline Lanes clamp (Lanes v, float lo, float hi) noexcept
{
    const auto low = splat (lo), high = splat (hi);
    const auto upper = high < v ? high : v;
    return v < low ? low : upper;
}

// a[0] > a[1] ? b[0] : b[1] without a branch: on stereo material that comparison is a coin toss.
inline float pickByGreater (Lanes a, Lanes b) noexcept
{
    return (splat (a[0]) > splat (a[1]) ? splat (b[0]) : splat (b[1]))[0];
}

inline LanesD widen (Lanes x) noexcept { return __builtin_convertvector (x, LanesD); }
inline Lanes narrow (LanesD x) noexcept { return __builtin_convertvector (x, Lanes); }
} // namespace lanes
