#pragma once

// A linear ramp towards a target: juce::SmoothedValue<float, Linear> step for step (the same
// arithmetic in the same order, so the same values to the bit), with one addition: stepTogether
// steps a whole set of ramps frame by frame, four to a register, where stepping them one by one
// costs a chain of dependent additions per ramp.

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

class LinearRamp
{
public:
    void reset (double sampleRate, double rampLengthInSeconds) noexcept
    {
        jassert (sampleRate > 0 && rampLengthInSeconds >= 0);
        reset ((int) std::floor (rampLengthInSeconds * sampleRate));
    }

    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    void setTargetValue (float newValue) noexcept
    {
        if (newValue == target)
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / (float) countdown;
    }

    float getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;

        --countdown;
        current = isSmoothing() ? current + step : target;
        return current;
    }

    float skip (int numSamples) noexcept
    {
        if (numSamples >= countdown)
        {
            setCurrentAndTargetValue (target);
            return target;
        }

        current += step * (float) numSamples;
        countdown -= numSamples;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }

    // Where stepTogether says a ramp arrives: not moving at all, or not within the frames stepped.
    static constexpr int notMoving = -1;
    static constexpr int stillMoving = std::numeric_limits<int>::max();

    // Steps every ramp through numFrames frames, as getNextValue would, and writes frame i's values
    // to rows[i], one float per ramp in the order given. Returns the frame at which each ramp
    // arrives: notMoving, a frame, or stillMoving.
    template <typename Row, std::size_t numRamps>
    static std::array<int, numRamps> stepTogether (const std::array<LinearRamp*, numRamps>& ramps, Row* rows,
                                                   int numFrames) noexcept;

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};

template <typename Row, std::size_t numRamps>
std::array<int, numRamps> LinearRamp::stepTogether (const std::array<LinearRamp*, numRamps>& ramps, Row* rows,
                                                    int numFrames) noexcept
{
    static_assert (sizeof (Row) == numRamps * sizeof (float), "a row holds one float per ramp");

    using Values = float __attribute__ ((vector_size (16)));
    using Counts = std::int32_t __attribute__ ((vector_size (16)));
    constexpr std::size_t groups = (numRamps + 3) / 4;

    // The spare lanes of the last group rest at zero.
    std::array<Values, groups> current {}, target {}, step {};
    std::array<Counts, groups> countdown {};
    std::array<int, numRamps> arrivals {};

    for (std::size_t r = 0; r < numRamps; ++r)
    {
        const auto& ramp = *ramps[r];
        current[r / 4][r % 4] = ramp.current;
        target[r / 4][r % 4] = ramp.target;
        step[r / 4][r % 4] = ramp.step;
        countdown[r / 4][r % 4] = ramp.countdown;
        arrivals[r] = ramp.countdown <= 0 ? notMoving : ramp.countdown <= numFrames ? ramp.countdown - 1 : stillMoving;
    }

    // A ramp at rest gives its target, which is where it rests, so a group of four at rest gives the
    // same values in every frame: only the groups with a ramp moving are stepped.
    alignas (16) std::array<float, groups * 4> row;
    std::array<std::size_t, groups> moving {};
    std::size_t numMoving = 0;
    for (std::size_t g = 0; g < groups; ++g)
    {
        std::memcpy (row.data() + 4 * g, &current[g], sizeof (Values));
        const auto anyMoving = countdown[g] > 0;
        if (anyMoving[0] != 0 || anyMoving[1] != 0 || anyMoving[2] != 0 || anyMoving[3] != 0)
            moving[numMoving++] = g;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        for (std::size_t m = 0; m < numMoving; ++m)
        {
            // getNextValue on four ramps.
            const auto g = moving[m];
            countdown[g] += countdown[g] > 0; // a true comparison is -1
            current[g] = countdown[g] > 0 ? current[g] + step[g] : target[g];
            std::memcpy (row.data() + 4 * g, &current[g], sizeof (Values));
        }
        std::memcpy (&rows[i], row.data(), sizeof (Row));
    }

    for (std::size_t r = 0; r < numRamps; ++r)
    {
        ramps[r]->current = current[r / 4][r % 4];
        ramps[r]->countdown = countdown[r / 4][r % 4];
    }

    return arrivals;
}
