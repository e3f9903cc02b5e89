#pragma once

// A linear ramp towards a target: juce::SmoothedValue<float, Linear> step for step (the same
// arithmetic in the same order, so the same values to the bit), with one addition: stepTogether
// steps a whole set of ramps frame by frame, four to a register, where stepping them one by one
// costs a chain of dependent additions per ramp.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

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

namespace linear_ramp_detail
{
using Values = float __attribute__ ((vector_size (16)));

// The moving groups of four ramps: their values and steps, and where their values go in a row.
template <std::size_t maxGroups>
struct MovingGroups
{
    std::array<Values, maxGroups> current {}, step {};
    std::array<std::size_t, maxGroups> group {};
    std::size_t count = 0;
};

// Frames [from, to) of `count` moving groups (count may be 0), in which no ramp arrives, so every
// value just adds its step. The values stay in registers from frame to frame; each row is put
// together in `row`, which holds the groups at rest already.
template <std::size_t count, std::size_t maxGroups, typename Row>
void stepFrames (MovingGroups<maxGroups>& moving, float* row, Row* rows, int from, int to) noexcept
{
    std::array<Values, count> current, step;
    std::array<float*, count> slot;
    for (std::size_t m = 0; m < count; ++m)
    {
        current[m] = moving.current[m];
        step[m] = moving.step[m];
        slot[m] = row + 4 * moving.group[m];
    }

    for (int i = from; i < to; ++i)
    {
        for (std::size_t m = 0; m < count; ++m)
        {
            current[m] += step[m];
            std::memcpy (slot[m], &current[m], sizeof (Values));
        }
        std::memcpy (&rows[i], row, sizeof (Row));
    }

    for (std::size_t m = 0; m < count; ++m)
        moving.current[m] = current[m];
}

template <std::size_t maxGroups, typename Row, std::size_t... counts>
void stepFrames (MovingGroups<maxGroups>& moving, float* row, Row* rows, int from, int to,
                 std::index_sequence<counts...>) noexcept
{
    ((moving.count == counts ? stepFrames<counts> (moving, row, rows, from, to) : void()), ...);
}
} // namespace linear_ramp_detail

template <typename Row, std::size_t numRamps>
std::array<int, numRamps> LinearRamp::stepTogether (const std::array<LinearRamp*, numRamps>& ramps, Row* rows,
                                                    int numFrames) noexcept
{
    static_assert (sizeof (Row) == numRamps * sizeof (float), "a row holds one float per ramp");
    using namespace linear_ramp_detail;
    constexpr std::size_t groups = (numRamps + 3) / 4;

    std::array<int, numRamps> arrivals {};
    for (std::size_t r = 0; r < numRamps; ++r)
    {
        const auto countdown = ramps[r]->countdown;
        arrivals[r] = countdown <= 0 ? notMoving : countdown <= numFrames ? countdown - 1 : stillMoving;
    }

    // A ramp at rest gives its target, which is where it rests, so a group of four at rest gives the
    // same values in every frame and is written into the row once. The spare lanes of the last
    // group rest at zero.
    alignas (16) std::array<float, groups * 4> row {};
    MovingGroups<groups> moving;
    for (std::size_t g = 0; g < groups; ++g)
    {
        Values current {}, step {};
        auto anyMoving = false;
        for (std::size_t r = 4 * g; r < std::min (4 * g + 4, numRamps); ++r)
        {
            current[r % 4] = row[r] = ramps[r]->current;
            // Adding -0 leaves every value as it is, -0 included, so a ramp at rest can share a
            // register with moving ones.
            step[r % 4] = arrivals[r] == notMoving ? -0.0f : ramps[r]->step;
            anyMoving = anyMoving || arrivals[r] != notMoving;
        }

        if (anyMoving)
        {
            moving.current[moving.count] = current;
            moving.step[moving.count] = step;
            moving.group[moving.count++] = g;
        }
    }

    // Between arrivals every moving value adds its step. At its arrival a ramp takes its target,
    // where getNextValue would, and rests there.
    for (int from = 0; from < numFrames;)
    {
        auto to = numFrames;
        for (const auto arrival : arrivals)
            if (arrival >= from && arrival < to)
                to = arrival;

        stepFrames (moving, row.data(), rows, from, to, std::make_index_sequence<groups + 1>());
        if (to == numFrames)
            break;

        for (std::size_t m = 0; m < moving.count; ++m)
            for (std::size_t lane = 0; lane < 4; ++lane)
            {
                const auto r = 4 * moving.group[m] + lane;
                if (r < numRamps && arrivals[r] == to)
                {
                    moving.current[m][lane] = ramps[r]->target;
                    moving.step[m][lane] = -0.0f;
                }
            }

        // The arrival frame itself: arrived ramps add -0 to their targets.
        stepFrames (moving, row.data(), rows, to, to + 1, std::make_index_sequence<groups + 1>());
        from = to + 1;
    }

    for (std::size_t m = 0; m < moving.count; ++m)
        for (std::size_t lane = 0; lane < 4; ++lane)
            if (const auto r = 4 * moving.group[m] + lane; r < numRamps)
                ramps[r]->current = moving.current[m][lane];

    for (auto* ramp : ramps)
        ramp->countdown = std::max (0, ramp->countdown - numFrames);

    return arrivals;
}
