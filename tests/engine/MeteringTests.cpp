/*
 * Tests the processor's level metering: the mapping from decibels to a 0-to-1 meter position, the
 * per-block peak-hold update, how processBlock feeds the input and output holds, and how
 * timerCallback decays the holds and clears isHostPlaying once blocks stop arriving. The block
 * tests use TransparentProcessor, whose output equals its input, so both meters see the same peak.
 * The timing tests set lastBlockTime and lastDecayTime relative to nowInSeconds. They then either
 * call timerCallback directly or pump the message loop so the processor's own timer fires.
 */
#include "engine/ChainConstants.h"
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using P = VelkAudioProcessor;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Converts a linear hold to the position the processor should show. The hold is floored at 1e-7
// (−140 dB) so a zero hold gives a finite dB value instead of log10(0).
float positionOf (float hold) { return P::meterDbToPosition (20.0f * std::log10 (std::max (hold, 1.0e-7f))); }

void setParameter (P& p, const char* id, float value)
{
    // The value is given in the parameter's own units and converted to the normalised 0-to-1 form
    // that setValueNotifyingHost expects.
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A block whose channel c peaks at peaks[c], alternating in sign.
juce::AudioBuffer<float> peakBlock (std::initializer_list<float> peaks, int numSamples = 512)
{
    juce::AudioBuffer<float> buffer ((int) peaks.size(), numSamples);
    int c = 0;
    for (auto peak : peaks)
    {
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (i % 2 == 0 ? peak : -peak) * (i % 3 == 0 ? 1.0f : 0.5f));
        ++c;
    }
    return buffer;
}

// Takes the buffer as an rvalue so a freshly built peakBlock can be passed straight in;
// processBlock gets an empty MIDI buffer.
void process (P& p, juce::AudioBuffer<float>&& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// A processor whose output equals its input, so the output meter can be predicted.
struct TransparentProcessor
{
    TransparentProcessor()
    {
        // The mix is set before prepareToPlay, so the processor is prepared with mix 0 already in
        // place.
        setParameter (p, "globalMix", 0.0f);
        p.prepareToPlay (44100.0, 512);
    }
    P p;
};
} // namespace

//==============================================================================
TEST (Metering, DecibelsToMeterPosition)
{
    struct Case
    {
        float dB, position;
    };
    // Worked numbers: −60 dB gives 0.17857 and −79.9 dB gives 0.00089, both at 1/112 of a position
    // per dB above −80. Above −24 dB, each 6 dB adds 0.125. −79.95 dB would give about 0.00045,
    // under the floor, so it reads 0. Values past either end and both infinities clamp to 0 or 1,
    // and NaN reads as 0.
    const Case cases[] = {
        { -80.0f, 0.0f },       { -30.0f, 0.44642857f }, { -27.0f, 0.46763393f }, { -24.0f, 0.5f },
        { -18.0f, 0.625f },     { -12.0f, 0.75f },       { -6.0f, 0.875f },       { 0.0f, 1.0f },
        { -60.0f, 0.17857143f }, { -79.9f, 0.00089285714f },
        { -79.95f, 0.0f }, // under the 0.0005 floor
        { -200.0f, 0.0f },      { 6.0f, 1.0f },          { inf, 1.0f },           { -inf, 0.0f },
        { notANumber, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (P::meterDbToPosition (c.dB), c.position, 1.0e-5f * std::max (c.position, 0.1f)) << c.dB << " dB";
}

TEST (Metering, PeakHoldRisesAtOnceAndReleasesPerBlock)
{
    struct Case
    {
        float hold, peak, k, expectedHold;
    };
    // Each case is hold, peak, release factor k and expected hold. A louder peak replaces the hold
    // at once; otherwise the hold moves toward the peak as peak + (hold − peak) × k, e.g. 0.5 +
    // 0.5 × 0.9 = 0.95. NaN, infinite and negative peaks act as a peak of 0, so 0.5 × 0.9 = 0.45.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.9f, 1.0f },
        { 0.2f, 0.2f, 0.9f, 0.2f },
        { 1.0f, 0.5f, 0.9f, 0.95f },
        { 1.0f, 0.5f, 0.89038640f, 0.9451932f },
        { 0.5f, notANumber, 0.9f, 0.45f },
        { 0.5f, inf, 0.9f, 0.45f },
        { 0.5f, -1.0f, 0.9f, 0.45f },
        { 0.0f, 0.0f, 0.9f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // level starts at −1 so the check below proves meterPeakToPosition wrote it.
        std::atomic<float> hold { c.hold }, level { -1.0f };
        P::meterPeakToPosition (hold, level, c.peak, c.k, 0.0f);
        EXPECT_NEAR (hold.load(), c.expectedHold, 1.0e-6f) << c.hold << " then " << c.peak;
        // Exact equality requires the position to be computed from the updated hold in the same
        // way positionOf computes it.
        EXPECT_EQ (level.load(), positionOf (hold.load())) << c.hold << " then " << c.peak;
    }
}

TEST (Metering, BlocksDriveBothMeters)
{
    TransparentProcessor t;
    auto& p = t.p;

    // Left peaks at 0.001 (−60 dB) and right at 0.0005. The meters take the louder channel, so
    // both read the −60 dB position, 0.17857.
    process (p, peakBlock ({ 0.001f, 0.0005f }));
    EXPECT_NEAR (p.inputMeterLevel.load(), 0.17857f, 1.0e-5f);
    EXPECT_NEAR (p.outputMeterLevel.load(), 0.17857f, 1.0e-5f);

    for (int i = 0; i < 10; ++i)
        process (p, peakBlock ({ 1.0f, 0.3f }));
    EXPECT_EQ (p.inputMeterLevel.load(), 1.0f);
    EXPECT_EQ (p.outputMeterLevel.load(), 1.0f);

    // One quieter block releases by the 100 ms factor for 512 samples at 44.1 kHz.
    process (p, peakBlock ({ 0.2f, 0.5f }));
    // The louder channel is 0.5, so the hold becomes 0.5 + 0.5 × 0.8903864. Here 0.8903864 ≈
    // exp(−512 / 4410): 512 samples measured against a 100 ms constant at 44.1 kHz.
    EXPECT_NEAR (p.inputPeakHold.load(), 0.9451932f, 1.0e-6f);
    EXPECT_NEAR (p.outputPeakHold.load(), 0.9451932f, 1.0e-6f);
    EXPECT_EQ (p.inputMeterLevel.load(), positionOf (p.inputPeakHold.load()));
    // meterCoefBlock records the block length for which the release factor was last computed.
    EXPECT_EQ (p.meterCoefBlock, 512);
}

TEST (Metering, PeaksCoverBothChannelsAndIgnoreNonFiniteSamples)
{
    struct Case
    {
        const char* name;
        std::initializer_list<float> peaks;
        float expectedPeak;
    };
    // Only channels 0 and 1 are metered, so in the three-channel case the third channel's 0.9 is
    // ignored and the louder of the first two wins.
    const Case cases[] = {
        { "left louder", { 0.7f, 0.1f }, 0.7f },
        { "right louder", { 0.1f, 0.6f }, 0.6f },
        { "mono", { 0.4f }, 0.4f },
        { "third channel not metered", { 0.1f, 0.2f, 0.9f }, 0.2f },
    };

    for (const auto& c : cases)
    {
        TransparentProcessor t;
        auto block = peakBlock (c.peaks);
        // A NaN on channel 0 and an infinity on the last channel must not raise either hold. In
        // the mono case both bad samples land on channel 0.
        block.setSample (0, 100, notANumber);
        block.setSample (block.getNumChannels() - 1, 200, inf);
        process (t.p, std::move (block));

        EXPECT_EQ (t.p.inputPeakHold.load(), c.expectedPeak) << c.name;
        EXPECT_EQ (t.p.outputPeakHold.load(), c.expectedPeak) << c.name;
    }
}

TEST (Metering, InputMeterReadsAfterTheInputGain)
{
    P p;
    // The gain is set before prepareToPlay. The input hold must then read 0.8 × 10^(−12/20) ≈
    // 0.2009, so the input meter follows the input gain stage.
    setParameter (p, "inputGain", -12.0f);
    p.prepareToPlay (44100.0, 512);
    process (p, peakBlock ({ 0.8f, 0.8f }));
    EXPECT_FLOAT_EQ (p.inputPeakHold.load(), 0.8f * std::pow (10.0f, -12.0f / 20.0f));
}

TEST (Metering, TimerStepDecaysOnlyOnceBlocksStop)
{
    struct Case
    {
        const char* name;
        double sinceBlock, sinceDecay; // sinceDecay < 0: no decay step yet
        float inputHold, outputHold;
        float factor; // 0: both holds and positions cleared
        bool stillPlaying;
    };
    // Worked numbers: a 0.1 s step multiplies the holds by exp(−0.1/0.15) ≈ 0.513. A 0.5 s gap
    // counts as 0.15 s, giving exp(−1), and with no earlier step the factor is exp(−1/9). Decay
    // waits for a pause in blocks: 0.03 s is too soon, 0.1 s is not. isHostPlaying survives a 0.19
    // s gap but not 0.3 s. Holds clear only when both fall under 1e-5, so an output hold of 1.5e-5
    // × 0.513 ≈ 7.7e-6 is kept beside an input hold near 5e-4.
    const Case cases[] = {
        { "blocks still arriving", 0.03, 0.5, 0.8f, 0.6f, 1.0f, true },
        { "one step", 0.1, 0.1, 0.8f, 0.6f, std::exp (-0.1f / 0.15f), true },
        { "long gap is capped", 1.0, 0.5, 0.8f, 0.6f, std::exp (-1.0f), false },
        { "first step ever", 0.3, -1.0, 0.8f, 0.6f, std::exp (-1.0f / 9.0f), false },
        { "just before playing is cleared", 0.19, 0.016, 0.8f, 0.6f, std::exp (-0.016f / 0.15f), true },
        { "one hold still audible", 0.5, 0.1, 1.0e-3f, 1.5e-5f, std::exp (-0.1f / 0.15f), false },
        { "both holds fall below -100 dB", 0.5, 0.1, 1.2e-5f, 1.0e-5f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        P p;
        p.inputPeakHold = c.inputHold;
        p.outputPeakHold = c.outputHold;
        p.inputMeterLevel = p.outputMeterLevel = 0.5f;
        // isHostPlaying starts true so each case shows whether timerCallback cleared it.
        p.isHostPlaying = true;

        const auto now = nowInSeconds();
        p.lastBlockTime = now - c.sinceBlock;
        // A lastDecayTime of 0 marks that no decay step has run yet.
        p.lastDecayTime = c.sinceDecay < 0.0 ? 0.0 : now - c.sinceDecay;
        p.timerCallback();

        EXPECT_EQ (p.isHostPlaying.load(), c.stillPlaying);
        // Every call stamps lastDecayTime with the current time, including a call that applies no
        // decay.
        EXPECT_GE (p.lastDecayTime.load(), now);

        if (c.factor == 1.0f)
        {
            EXPECT_EQ (p.inputPeakHold.load(), c.inputHold);
            EXPECT_EQ (p.outputPeakHold.load(), c.outputHold);
            EXPECT_EQ (p.inputMeterLevel.load(), 0.5f);
            continue;
        }

        // In the cleared case the factor is 0, so the tolerance is 0 and both holds must be
        // exactly 0.
        const auto tolerance = 1.0e-3f * c.factor; // the clock moves a little between setting and calling
        EXPECT_NEAR (p.inputPeakHold.load(), c.inputHold * c.factor, tolerance * c.inputHold);
        EXPECT_NEAR (p.outputPeakHold.load(), c.outputHold * c.factor, tolerance * c.outputHold);
        EXPECT_EQ (p.inputMeterLevel.load(), positionOf (p.inputPeakHold.load()));
        EXPECT_EQ (p.outputMeterLevel.load(), positionOf (p.outputPeakHold.load()));
    }
}

TEST (Metering, MetersFallToZeroAfterAudioStops)
{
    TransparentProcessor t;
    auto& p = t.p;
    for (int i = 0; i < 4; ++i)
        process (p, peakBlock ({ 1.0f, 1.0f }));
    const auto lastBlock = p.lastBlockTime.load();

    double positionsZeroAt = -1.0, holdsZeroAt = -1.0;
    float previousLevel = 1.0f;
    // The message loop runs in 5 ms slices so the processor's timer can fire. Each slice samples
    // the louder meter and both holds, and the loop ends when both holds reach zero or 3 s pass.
    for (auto elapsed = 0.0; elapsed < 3.0;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        const auto level = std::max (p.inputMeterLevel.load(), p.outputMeterLevel.load());
        const auto inputHold = p.inputPeakHold.load(), outputHold = p.outputPeakHold.load();
        elapsed = nowInSeconds() - lastBlock;

        // For the first 50 ms after the last block the hold must still be exactly 1.0.
        if (elapsed < 0.05)
        {
            ASSERT_EQ (inputHold, 1.0f) << "decay started early, at " << elapsed << " s";
        }
        // Meter positions must never rise once audio has stopped.
        ASSERT_LE (level, previousLevel);
        previousLevel = level;

        if (positionsZeroAt < 0.0 && level == 0.0f)
            positionsZeroAt = elapsed;
        if (inputHold == 0.0f && outputHold == 0.0f)
        {
            holdsZeroAt = elapsed;
            break;
        }
    }

    // Positions hit 0 as the holds pass -80 dB (about 1.43 s); the holds clear below -100 dB (about 1.78 s).
    EXPECT_GT (positionsZeroAt, 1.3);
    EXPECT_LT (positionsZeroAt, 1.75);
    EXPECT_GT (holdsZeroAt, 1.65);
    EXPECT_LT (holdsZeroAt, 2.2);
    EXPECT_EQ (p.inputMeterLevel.load(), 0.0f);
    EXPECT_EQ (p.outputMeterLevel.load(), 0.0f);
}

TEST (Metering, HostPlayingClearsTwoHundredMillisecondsAfterTheLastBlock)
{
    TransparentProcessor t;
    auto& p = t.p;
    process (p, peakBlock ({ 0.5f, 0.5f }));
    ASSERT_TRUE (p.isHostPlaying.load());
    const auto lastBlock = p.lastBlockTime.load();

    double clearedAt = -1.0;
    // Polls every 5 ms until isHostPlaying drops, giving up after 1 s. clearedAt stays −1 if it
    // never drops, which fails the first check.
    for (auto elapsed = 0.0; elapsed < 1.0 && clearedAt < 0.0;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        const auto playing = p.isHostPlaying.load();
        elapsed = nowInSeconds() - lastBlock;
        if (! playing)
            clearedAt = elapsed;
    }

    EXPECT_GE (clearedAt, 0.2);
    // The upper bound leaves room for the timer's own interval and scheduling delays.
    EXPECT_LT (clearedAt, 0.4);
}
