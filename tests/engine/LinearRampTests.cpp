/*
 * Checks LinearRamp against JUCE's linear SmoothedValue bit for bit, and checks its batch
 * stepTogether against stepping each ramp on its own. lifeOf drives any ramp type through one
 * seeded script and records every output, so two ramps that agree produce identical vectors. The
 * stepTogether tests keep two identical arrays of ramps. They step one array with stepTogether
 * into rows of per-ramp values and the other frame by frame with getNextValue, then compare each
 * row, each reported arrival and each end state.
 */
#include "engine/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Framework = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// One scripted life of a ramp: new targets, some jumps, skips and resets among the steps.
template <typename Ramp>
std::vector<float> lifeOf (Ramp& ramp, int seed)
{
    // The random draws never depend on the ramp's state, so the same seed gives both ramp types
    // the same script.
    juce::Random random (seed);
    std::vector<float> values;
    // 48000 Hz for 0.02 s gives 960 steps until a scripted reset changes the length.
    ramp.reset (48000.0, 0.02);
    ramp.setCurrentAndTargetValue (0.5f);

    for (int event = 0; event < 400; ++event)
    {
        // Choices 3 to 5 all set a new target, so half of the events start a ramp.
        switch (random.nextInt (6))
        {
            case 0: ramp.setCurrentAndTargetValue (random.nextFloat() * 4.0f - 2.0f); break;
            case 1: values.push_back (ramp.skip (random.nextInt (1200))); break;
            // A reset to 0 steps, drawn one time in three, makes later targets jump with no ramp.
            case 2: ramp.reset (random.nextInt (3) == 0 ? 0 : 1 + random.nextInt (2000)); break;
            default: ramp.setTargetValue (random.nextFloat() * 4.0f - 2.0f); break;
        }

        for (int i = random.nextInt (900); --i >= 0;)
            values.push_back (ramp.getNextValue());
        values.push_back (ramp.getCurrentValue());
        values.push_back (ramp.getTargetValue());
        values.push_back (ramp.isSmoothing() ? 1.0f : 0.0f);
    }
    return values;
}
} // namespace

TEST (LinearRamp, StepsAsTheFrameworksSmoothedValueDoesToTheBit)
{
    for (const auto seed : { 1, 2, 3 })
    {
        LinearRamp ours;
        Framework theirs;
        const auto a = lifeOf (ours, seed), b = lifeOf (theirs, seed);
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (a[i], b[i]) << "seed " << seed << ", value " << i;
    }
}

// Stepped together, each ramp gives what getNextValue gives it, ends where it would, and says
// where it arrives. Six ramps fill one register and part of the next.
TEST (LinearRamp, SteppingTogetherIsSteppingEachOnItsOwn)
{
    struct Row
    {
        float values[6];
    };
    constexpr int numFrames = 40;
    // Arrival is the frame index of the value that reaches the target. 10 steps arrive at frame 9
    // and 1 step at frame 0. 41 steps are still moving after 40 frames. Equal ends, or 0 steps,
    // never move.
    const struct
    {
        int steps;
        float from, to;
        int expectedArrival;
    } cases[] = {
        { 10, 0.0f, 1.0f, 9 },  { 40, 1.0f, -3.0f, 39 }, { 41, 0.2f, 0.7f, LinearRamp::stillMoving },
        { 10, 2.0f, 2.0f, LinearRamp::notMoving },        { 0, 0.0f, 5.0f, LinearRamp::notMoving },
        { 1, 0.3f, 0.1f, 0 },
    };

    std::array<LinearRamp, 6> together, alone;
    std::array<LinearRamp*, 6> pointers {};
    for (size_t r = 0; r < 6; ++r)
    {
        for (auto* ramp : { &together[r], &alone[r] })
        {
            ramp->reset (cases[r].steps);
            ramp->setCurrentAndTargetValue (cases[r].from);
            ramp->setTargetValue (cases[r].to);
        }
        pointers[r] = &together[r];
    }

    std::array<Row, numFrames> rows {};
    const auto arrivals = LinearRamp::stepTogether (pointers, rows.data(), numFrames);

    for (size_t r = 0; r < 6; ++r)
    {
        SCOPED_TRACE (testing::Message() << "ramp " << r);
        EXPECT_EQ (arrivals[r], cases[r].expectedArrival);
        for (int i = 0; i < numFrames; ++i)
            ASSERT_EQ (rows[(size_t) i].values[r], alone[r].getNextValue()) << "frame " << i;
        EXPECT_EQ (together[r].getCurrentValue(), alone[r].getCurrentValue());
        EXPECT_EQ (together[r].isSmoothing(), alone[r].isSmoothing());
        // The value after the chunk must match too, so the inner step state agrees and not just
        // the current value.
        EXPECT_EQ (together[r].getNextValue(), alone[r].getNextValue());
    }
}

// Many ramps through chunks of any length, with new targets, jumps and resets between chunks: every
// row, every arrival and every ramp's end state as getNextValue leaves them, whichever groups of
// four move and wherever ramps arrive within a chunk.
TEST (LinearRamp, SteppingTogetherThroughChunksIsSteppingEachOnItsOwn)
{
    constexpr std::size_t numRamps = 21;
    struct Row
    {
        float values[numRamps];
    };

    juce::Random random (7);
    std::array<LinearRamp, numRamps> together, alone;
    std::array<LinearRamp*, numRamps> pointers {};
    for (size_t r = 0; r < numRamps; ++r)
    {
        pointers[r] = &together[r];
        for (auto* ramp : { &together[r], &alone[r] })
            ramp->reset (20 + (int) r * 7);
    }

    std::vector<Row> rows (300);
    for (int chunk = 0; chunk < 400; ++chunk)
    {
        for (size_t r = 0; r < numRamps; ++r)
        {
            // Each ramp's event, value and step count are drawn once and applied to both copies.
            // Events 5 to 9 leave the ramp alone, and steps is 0 a third of the time.
            const auto event = random.nextInt (10);
            const auto value = random.nextFloat() * 2.0f - 1.0f;
            const auto steps = random.nextInt (3) == 0 ? 0 : 1 + random.nextInt (400);
            for (auto* ramp : { &together[r], &alone[r] })
            {
                if (event == 0)
                    ramp->setCurrentAndTargetValue (value);
                else if (event == 1)
                    ramp->reset (steps);
                else if (event < 5)
                    ramp->setTargetValue (value);
            }
        }

        // Between 1 and 300 frames. Rows past numFrames keep values from earlier chunks and are
        // not checked.
        const auto numFrames = 1 + random.nextInt ((int) rows.size());
        const auto arrivals = LinearRamp::stepTogether (pointers, rows.data(), numFrames);

        for (size_t r = 0; r < numRamps; ++r)
        {
            // Counts, on a copy, how many more values alone gives before it stops smoothing.
            const auto countdown = [&] {
                auto probe = alone[r];
                int frames = 0;
                while (probe.isSmoothing())
                {
                    probe.getNextValue();
                    ++frames;
                }
                return frames;
            }();
            // For example, a countdown of 5 within 40 frames gives arrival 4, the index of the
            // fifth value. A countdown of 0 means the ramp was not moving at all.
            const auto expectedArrival = countdown == 0           ? LinearRamp::notMoving
                                         : countdown <= numFrames ? countdown - 1
                                                                  : LinearRamp::stillMoving;
            ASSERT_EQ (arrivals[r], expectedArrival) << "chunk " << chunk << ", ramp " << r;
            for (int i = 0; i < numFrames; ++i)
                ASSERT_EQ (rows[(size_t) i].values[r], alone[r].getNextValue())
                    << "chunk " << chunk << ", ramp " << r << ", frame " << i;
            ASSERT_EQ (together[r].getCurrentValue(), alone[r].getCurrentValue()) << "chunk " << chunk << ", ramp " << r;
            ASSERT_EQ (together[r].isSmoothing(), alone[r].isSmoothing()) << "chunk " << chunk << ", ramp " << r;
        }
    }
}
