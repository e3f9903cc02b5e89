#pragma once

#include "engine/DspHelpers.h"

#include <juce_core/juce_core.h>

// A 0..1 hover amount that moves to its target over 250 ms, stepped with the caller's clock.
// Elapsed times are unsigned differences, so the millisecond counter's wrap-around is harmless.
struct HoverAnimation
{
    enum class Easing { linear, smooth };

    explicit HoverAnimation (Easing curve) : easing (curve) {}

    // Starts again from wherever the amount is now.
    void setTarget (float target, juce::uint32 now) noexcept
    {
        from = amount;
        to = juce::jlimit (0.0f, 1.0f, target);
        startMs = now;
        animating = true;
    }

    // Returns true when the amount was advanced (the caller repaints).
    bool step (juce::uint32 now) noexcept
    {
        if (! animating)
            return false;

        const auto t = juce::jlimit (0.0f, 1.0f, (float) (juce::uint32) (now - startMs) / durationMs);
        amount = from + (to - from) * (easing == Easing::smooth ? smoothstep (t) : t);

        if (t >= 1.0f)
        {
            amount = to;
            animating = false;
        }

        return true;
    }

    void reset() noexcept
    {
        amount = from = to = 0.0f;
        animating = false;
    }

    static constexpr float durationMs = 250.0f;

    Easing easing;
    float amount = 0.0f, from = 0.0f, to = 0.0f;
    juce::uint32 startMs = 0;
    bool animating = false;
};
