/*
 * Tests processBlock mostly in pairs: two processors get the same settings, one is fed a variant
 * of the input (one long block against pieces, bad samples against zeros, four channels against
 * two), and the outputs must match exactly. Helpers in the anonymous namespace build repeatable
 * signals from seeded juce::Random, set parameters in real units through the APVTS, and render
 * long buffers in host-sized blocks that write back in place. Whether a parameter is set before
 * prepareToPlay or while running matters to several cases. Later tests cover metering in
 * pass-through, reading the play head, and a limiter ceiling that must hold on a hot sweep and a
 * level step.
 */
#include "engine/DynamicsStages.h"
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using P = VelkAudioProcessor;
using Buffer = juce::AudioBuffer<float>;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr double twoPi = juce::MathConstants<double>::twoPi;

void setParameter (P& p, const char* id, float value)
{
    // The value is given in the parameter's own units and mapped to 0..1 by its range, so callers
    // write dB or Hz and not normalised values.
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Settings that make the wet path audibly different from the dry signal.
void driveHard (P& p)
{
    setParameter (p, "inputGain", 9.0f);
    setParameter (p, "velkCompression", 8.0f);
    setParameter (p, "velkOutput", 4.0f);
    // limiterButton is a choice index; renderHot treats 0 as off and 1 and 2 as the two limiter
    // modes.
    setParameter (p, "limiterButton", 1.0f);
}

void process (P& p, Buffer& buffer)
{
    // Each call passes a fresh, empty MIDI buffer, so the processor never sees MIDI.
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Two partials plus noise, a different mix per channel, fading out so that meters released
// per piece differ from meters held over one long block.
Buffer testSignal (int numChannels, int numSamples, int seed, double fadeSamples = 0.0)
{
    // The same seed gives the same noise, and different seeds give different buffers.
    juce::Random random (seed);
    Buffer buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double) i;
            // With fadeSamples 150, the envelope is e^-1 ≈ 0.37 at sample 150 and about 0.009 at
            // sample 700.
            const auto envelope = fadeSamples > 0.0 ? std::exp (-t / fadeSamples) : 1.0;
            // Channel c's slow partial runs at c+1 times the base rate and the fast one is offset
            // by c radians, so no two channels match; the sum never exceeds 0.9 in magnitude.
            const auto x = 0.5 * std::sin (0.013 * t * (c + 1)) + 0.3 * std::sin (0.21 * t + c)
                           + 0.1 * (2.0 * random.nextDouble() - 1.0);
            buffer.setSample (c, i, (float) (envelope * x));
        }
    return buffer;
}

// Takes the buffer by value and returns the changed copy, with NaN, +inf and -inf all set to 0.
Buffer withNonFiniteZeroed (Buffer buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                buffer.setSample (c, i, 0.0f);
    return buffer;
}

void expectIdentical (const Buffer& actual, const Buffer& expected, int numChannels, const char* what)
{
    // ASSERT_EQ on floats is exact: +0 and -0 count as equal, and any NaN never matches, so a NaN
    // anywhere fails. ASSERT only leaves this helper, and only the first numChannels channels are
    // checked.
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i))
                << what << ": channel " << c << ", sample " << i;
}

bool sameBits (const Buffer& a, int channelA, const Buffer& b, int channelB)
{
    // Compares raw bytes, unlike ==: it tells -0 from +0 and lets identical NaN patterns match.
    // The length comes from a, so b's channel must be at least as long.
    return std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                        sizeof (float) * (size_t) a.getNumSamples())
           == 0;
}

// Processes a long signal in place, in host-sized blocks.
void render (P& p, Buffer& signal, int blockSize, const std::function<void (int start)>& beforeBlock = {})
{
    // The last block is shorter when the length is not a multiple, e.g. 700 samples at 256 give
    // 256, 256 and 188.
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        if (beforeBlock)
            beforeBlock (start);
        // This buffer borrows signal's channel memory from start onward, so processing it writes
        // the result back into signal.
        Buffer block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start,
                      std::min (blockSize, signal.getNumSamples() - start));
        process (p, block);
    }
}

float largestMagnitude (const Buffer& buffer)
{
    float largest = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (c, i);
            // Once a non-finite sample is seen, the result is inf, and max keeps it inf; an empty
            // buffer gives 0.
            largest = std::isfinite (x) ? std::max (largest, std::abs (x)) : inf;
        }
    return largest;
}

// Returns whatever position was stored; an empty Optional stands for a host that gives no
// position.
struct FixedPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};
} // namespace

//==============================================================================
TEST (ProcessBlock, SilentUnlessPrepared)
{
    for (const auto released : { false, true })
    {
        SCOPED_TRACE (released ? "after releaseResources" : "before prepareToPlay");
        P p;
        if (released)
        {
            p.prepareToPlay (44100.0, 512);
            p.releaseResources();
            // releaseResources is expected to set preparedBlockSize back to 0.
            EXPECT_EQ (p.preparedBlockSize, 0);
        }

        auto buffer = testSignal (3, 300, 1);
        process (p, buffer);
        // largestMagnitude covers all three channels, so even the third channel must come out
        // silent here.
        EXPECT_EQ (largestMagnitude (buffer), 0.0f);
    }
}

TEST (ProcessBlock, LongBlocksAreProcessedInPiecesOfThePreparedSize)
{
    struct Case
    {
        int prepared, length;
        std::vector<int> pieces;
    };
    // A prepared size of 0 is expected to split into pieces of 64: 700 = 10 × 64 + 60.
    const Case cases[] = {
        { 512, 2048, { 512, 512, 512, 512 } },
        { 512, 700, { 512, 188 } },
        { 0, 700, { 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 60 } },
        { 1, 5, { 1, 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.length << " samples after preparing " << c.prepared);
        P whole, pieces;
        for (auto* p : { &whole, &pieces })
        {
            p->prepareToPlay (44100.0, c.prepared);
            driveHard (*p); // every ramp that follows these is still moving during the block
        }

        const auto input = testSignal (2, c.length, 7, 150.0);
        // a is processed as one block and b piece by piece in the expected split; equal results
        // show the split inside processBlock leaves no trace.
        auto a = input;
        process (whole, a);

        auto b = input;
        int start = 0;
        for (const auto length : c.pieces)
        {
            Buffer piece (2, length);
            for (int ch = 0; ch < 2; ++ch)
                piece.copyFrom (ch, 0, b, ch, start, length);
            process (pieces, piece);
            for (int ch = 0; ch < 2; ++ch)
                b.copyFrom (ch, start, piece, ch, 0, length);
            start += length;
        }

        expectIdentical (a, b, 2, "audio");
        // meterCoefBlock is expected to equal the last piece's length, e.g. 188 for 700 samples
        // after preparing 512.
        EXPECT_EQ (whole.meterCoefBlock, c.pieces.back());
        EXPECT_EQ (whole.inputPeakHold.load(), pieces.inputPeakHold.load());
        EXPECT_EQ (whole.outputPeakHold.load(), pieces.outputPeakHold.load());
        EXPECT_EQ (whole.inputMeterLevel.load(), pieces.inputMeterLevel.load());
        EXPECT_EQ (whole.outputMeterLevel.load(), pieces.outputMeterLevel.load());
    }
}

TEST (ProcessBlock, ZeroMixAndSettledBypassPassTheInputBitForBit)
{
    struct Case
    {
        const char* id;
        float value;
        bool setBeforePrepare;
        // Samples the change takes to settle when made while running; the test renders one
        // 256-sample block and then rampSamples - 256 more (625 or 1067) before the checked input.
        int rampSamples;
    };
    const Case cases[] = {
        { "globalMix", 0.0f, true, 0 },
        { "globalMix", 0.0f, false, 881 },
        { "bypassOn", 1.0f, true, 0 },
        { "bypassOn", 1.0f, false, 1323 },
    };
    constexpr int blockSize = 256;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << (c.setBeforePrepare ? " before prepare" : " while running"));
        P p;
        driveHard (p);
        // Set before prepareToPlay, no ramp is rendered, and the output is still expected to be
        // the untouched input.
        if (c.setBeforePrepare)
            setParameter (p, c.id, c.value);
        p.prepareToPlay (44100.0, blockSize);

        auto warmUp = testSignal (2, 4 * blockSize, 3);
        render (p, warmUp, blockSize);

        if (! c.setBeforePrepare)
        {
            setParameter (p, c.id, c.value);
            const auto input = testSignal (2, blockSize, 4);
            auto crossfading = input;
            process (p, crossfading);
            // Compares channel 0 bit for bit, so any change at all in the first block after the
            // switch passes.
            EXPECT_FALSE (sameBits (crossfading, 0, input, 0)) << "the change is a ramp, not a jump";

            auto rest = testSignal (2, c.rampSamples - blockSize, 5);
            render (p, rest, blockSize);
        }

        auto input = testSignal (2, 8 * blockSize, 6);
        // Bad samples go to different channels and blocks: sample 700 is in the third block and
        // 1500 in the sixth.
        input.setSample (0, 10, notANumber);
        input.setSample (1, 700, inf);
        input.setSample (0, 1500, -inf);
        auto output = input;
        render (p, output, blockSize);

        // Finite samples must pass untouched and bad ones must come out as 0, while the drive
        // settings stay active.
        expectIdentical (output, withNonFiniteZeroed (input), 2, "output");
        // A gain below 1 shows that the compressor is still reducing, although its output is not
        // heard.
        EXPECT_LT (p.compressorGain[0], 1.0f) << "the wet chain keeps running underneath";
    }
}

TEST (ProcessBlock, NonFiniteInputIsProcessedAsSilence)
{
    for (const auto bad : { notANumber, inf, -inf })
    {
        SCOPED_TRACE (bad);
        P withBad, withZero;
        for (auto* p : { &withBad, &withZero })
        {
            // Gain, both filters, the delay, channel mode 1 and limiter mode 2 are all switched
            // in, so that any stage keeping a bad value would show it in later blocks.
            setParameter (*p, "inputGain", 6.0f);
            setParameter (*p, "hpfHz", 120.0f);
            setParameter (*p, "lpfHz", 6000.0f);
            setParameter (*p, "msDelayForPhase", 1.3f);
            setParameter (*p, "channelMode", 1.0f);
            setParameter (*p, "limiterButton", 2.0f);
            p->prepareToPlay (48000.0, 256);
        }

        auto a = testSignal (2, 4 * 256, 11);
        // Samples 100 and 101 hit both channels in the first block, and 600 hits the third block.
        a.setSample (0, 100, bad);
        a.setSample (1, 101, bad);
        a.setSample (1, 600, bad);
        auto b = withNonFiniteZeroed (a);

        render (withBad, a, 256);
        render (withZero, b, 256);
        expectIdentical (a, b, 2, "block with bad samples");
        EXPECT_TRUE (std::isfinite (largestMagnitude (a)));

        // The state it leaves behind is the state silence would have left.
        auto after = testSignal (2, 4 * 256, 12);
        auto afterTwin = after;
        render (withBad, after, 256);
        render (withZero, afterTwin, 256);
        expectIdentical (after, afterTwin, 2, "later blocks");
        for (auto g : withBad.compressorGain)
            EXPECT_TRUE (std::isfinite (g));
        for (auto g : withBad.limiterGain)
            EXPECT_TRUE (std::isfinite (g));
    }
}

// Whether a filter holds no signal: it answers as a copy of it that was reset does.
bool holdsNothing (const UserFilter& filter)
{
    // One copy keeps the held state and the other is reset; both are fed a {1, -1} frame and then
    // two zero frames, and the outputs are compared exactly, so a tail left by held state shows as
    // a difference.
    auto held = filter, reset = filter;
    reset.reset();
    UserFilterRun a { held, 2 }, b { reset, 2 };
    for (const auto x : { Lanes { 1.0f, -1.0f }, Lanes {}, Lanes {} })
    {
        const auto ya = a.process (x), yb = b.process (x);
        if (ya[0] != yb[0] || ya[1] != yb[1])
            return false;
    }
    return true;
}

// A user filter that cannot be heard, switched off or at the other place in the chain, is not run:
// it rests, so switched back on it starts from rest, not from what it held when it went quiet.
TEST (ProcessBlock, UnheardUserFiltersRest)
{
    struct Case
    {
        const char* what;
        float placement;
        const char* change;
        float changedTo;
        bool highPassRests, lowPassRests;
    };
    const Case cases[] = {
        { "high-pass switched off before the pedal", 0.0f, "hpfHz", hpfOffValue, true, false },
        { "low-pass switched off after the pedal", 1.0f, "lpfHz", lpfOffValue, false, true },
        { "both moved after the pedal", 0.0f, "filterButton", 1.0f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        P p;
        setParameter (p, "filterButton", c.placement);
        setParameter (p, "hpfHz", 200.0f);
        setParameter (p, "lpfHz", 3000.0f);
        p.prepareToPlay (48000.0, 256);

        // Placement 0 puts the filters before the pedal and 1 after; the references pick the pair
        // at that place. The third case moves them, so the pre pair is the one that goes quiet.
        const auto pre = c.placement == 0.0f;
        auto& highPass = pre ? p.preHighPass : p.postHighPass;
        auto& lowPass = pre ? p.preLowPass : p.postLowPass;

        auto heard = testSignal (2, 20 * 256, 31);
        render (p, heard, 256);
        // Both filters must hold signal before the change, otherwise the rest check afterward
        // would prove nothing.
        ASSERT_FALSE (holdsNothing (highPass));
        ASSERT_FALSE (holdsNothing (lowPass));

        setParameter (p, c.change, c.changedTo);
        auto unheard = testSignal (2, 20 * 256, 32);
        render (p, unheard, 256);
        EXPECT_EQ (holdsNothing (highPass), c.highPassRests);
        EXPECT_EQ (holdsNothing (lowPass), c.lowPassRests);
    }
}

TEST (ProcessBlock, ChannelsBeyondTheSecondAreLeftAsTheyWere)
{
    P four, two;
    for (auto* p : { &four, &two })
    {
        driveHard (*p);
        p->prepareToPlay (44100.0, 256);
    }

    const auto input = testSignal (4, 700, 21);
    auto a = input;
    // The NaN in channel 3 must come back bit for bit, which sameBits can check but == could not.
    a.setSample (3, 5, notANumber);
    const auto untouched = a;
    process (four, a);

    Buffer b (2, 700);
    for (int c = 0; c < 2; ++c)
        b.copyFrom (c, 0, input, c, 0, 700);
    process (two, b);

    // Channels 0 and 1 must match a two-channel run of the same input exactly.
    expectIdentical (a, b, 2, "channels 0 and 1");
    EXPECT_TRUE (sameBits (a, 2, untouched, 2));
    EXPECT_TRUE (sameBits (a, 3, untouched, 3));
}

TEST (ProcessBlock, MonoBlocksIgnoreTheChannelMode)
{
    P linked, dual;
    for (auto* p : { &linked, &dual })
    {
        driveHard (*p);
        setParameter (*p, "outputGain", 12.0f);
    }
    setParameter (dual, "channelMode", 1.0f);
    linked.prepareToPlay (44100.0, 256);
    dual.prepareToPlay (44100.0, 256);

    auto a = testSignal (1, 8 * 256, 31);
    auto b = a;
    render (linked, a, 256);
    render (dual, b, 256);

    expectIdentical (a, b, 1, "mono output");
    // After eight blocks the count is still 1 for the dual processor and 0 for the linked one,
    // while the audio is identical.
    EXPECT_EQ (dual.dualMonoSeen, 1);
    EXPECT_EQ (linked.dualMonoSeen, 0);
}

TEST (ProcessBlock, WhileApplyingStateAudioPassesAndTheChainIsFrozen)
{
    P frozen, reference;
    for (auto* p : { &frozen, &reference })
    {
        p->prepareToPlay (44100.0, 256);
        driveHard (*p);
        setParameter (*p, "msDelayForPhase", 2.0f);
        setParameter (*p, "hpfHz", 200.0f);
        setParameter (*p, "channelMode", 1.0f);
    }

    // Start the ramps, then interrupt them half-way.
    auto first = testSignal (2, 256, 41);
    auto firstTwin = first;
    process (frozen, first);
    process (reference, firstTwin);

    // While applyingState is set, each block must pass dry with non-finite samples zeroed; the NaN
    // alternates between channels.
    frozen.applyingState = true;
    for (int block = 0; block < 3; ++block)
    {
        auto input = testSignal (2, 256, 50 + block);
        input.setSample (block % 2, 17, notANumber);
        input.setSample (1, 200, -inf);
        auto output = input;
        process (frozen, output);
        expectIdentical (output, withNonFiniteZeroed (input), 2, "pass-through");
    }
    frozen.applyingState = false;

    auto next = testSignal (2, 4 * 256, 42);
    auto nextTwin = next;
    render (frozen, next, 256);
    render (reference, nextTwin, 256);
    // frozen must match reference, which never saw the three pass-through blocks, so no filter,
    // ramp or gain moved during them.
    expectIdentical (next, nextTwin, 2, "after the pass-through");
}

TEST (ProcessBlock, PassThroughStillMetersTheInput)
{
    P p;
    setParameter (p, "inputGain", 6.0f);
    p.prepareToPlay (44100.0, 256);
    p.applyingState = true;

    Buffer buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 3, -0.5f);
    buffer.setSample (1, 9, 0.25f);
    buffer.setSample (1, 10, notANumber);
    process (p, buffer);

    // The input meter reads after inputGain: 0.5 × 10^(6/20) ≈ 0.998. The output meter reads the
    // dry 0.5, and the NaN still comes out as 0.
    EXPECT_FLOAT_EQ (p.inputPeakHold.load(), 0.5f * std::pow (10.0f, 6.0f / 20.0f));
    EXPECT_EQ (p.outputPeakHold.load(), 0.5f);
    EXPECT_EQ (buffer.getSample (1, 10), 0.0f);
}

TEST (ProcessBlock, HostPlayingFollowsThePlayHead)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    auto info = [] (bool playing, bool recording) {
        Info i;
        i.setIsPlaying (playing);
        i.setIsRecording (recording);
        return juce::Optional<Info> (i);
    };

    struct Case
    {
        const char* name;
        bool hasPlayHead;
        juce::Optional<Info> position;
        bool playing;
    };
    // With no play head or no position, the host is taken as playing; recording alone also counts
    // as playing.
    const Case cases[] = {
        { "no play head", false, {}, true },
        { "no position", true, {}, true },
        { "stopped", true, info (false, false), false },
        { "playing", true, info (true, false), true },
        { "recording", true, info (false, true), true },
    };

    for (const auto& c : cases)
    {
        P p;
        FixedPlayHead head;
        head.position = c.position;
        if (c.hasPlayHead)
            p.setPlayHead (&head);
        p.prepareToPlay (44100.0, 64);

        // Starts with the opposite value, so the test sees processBlock write it.
        p.isHostPlaying = ! c.playing;
        auto buffer = testSignal (2, 64, 1);
        process (p, buffer);
        EXPECT_EQ (p.isHostPlaying.load(), c.playing) << c.name;
        // Detaches the play head before head goes out of scope at the end of the loop.
        p.setPlayHead (nullptr);
    }
}

//==============================================================================
namespace
{
// Exponential sweep over the audio band at full scale, the right channel a little ahead.
Buffer sweep (double rate, double seconds)
{
    const auto n = (int) (rate * seconds);
    const auto f0 = 20.0, f1 = 20000.0, k = std::log (f1 / f0);
    Buffer buffer (2, n);
    for (int i = 0; i < n; ++i)
    {
        const auto t = (double) i / rate;
        // Phase of an exponential chirp: the frequency is f0 × exp(k t / seconds), 20 Hz at t = 0
        // and f0 × e^k = 20000 Hz at t = seconds.
        const auto phase = twoPi * f0 * seconds / k * (std::exp (k * t / seconds) - 1.0);
        buffer.setSample (0, i, (float) std::sin (phase));
        buffer.setSample (1, i, (float) std::sin (phase + 0.7));
    }
    return buffer;
}

// A quiet tone, then a full-scale square wave; the pedal level jumps from -16 to +16 dB with it.
Buffer levelStep (double rate, int quietSamples, int loudSamples)
{
    Buffer buffer (2, quietSamples + loudSamples);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto s = std::sin (twoPi * 150.0 * i / rate);
        // A 150 Hz sine at 0.01, then its sign as a ±1 square; the right channel is 0.9 times the
        // left.
        const auto x = i < quietSamples ? 0.01 * s : (s >= 0.0 ? 1.0 : -1.0);
        buffer.setSample (0, i, (float) x);
        buffer.setSample (1, i, (float) (0.9 * x));
    }
    return buffer;
}

struct HotRender
{
    // Largest magnitudes over all channels of the rendered sweep and level step.
    float sweepPeak, stepPeak;
};

HotRender renderHot (double rate, int limiterMode, int channelMode)
{
    constexpr int blockSize = 512;
    auto makeProcessor = [&] (float level) {
        auto p = std::make_unique<P>();
        setParameter (*p, "inputGain", 12.0f);
        setParameter (*p, "velkCompression", 10.0f);
        setParameter (*p, "velkOutput", level);
        setParameter (*p, "limiterButton", (float) limiterMode);
        setParameter (*p, "channelMode", (float) channelMode);
        p->prepareToPlay (rate, blockSize);
        return p;
    };

    auto swept = sweep (rate, 0.5);
    // The temporary processor lives until the end of this statement, so it lasts through the whole
    // render.
    render (*makeProcessor (16.0f), swept, blockSize);

    // Rounded down to a whole number of blocks, so the level change falls exactly on a block
    // start: at 44100 Hz, 4410 becomes 4096 (8 × 512).
    const auto quiet = (int) (0.1 * rate) / blockSize * blockSize;
    auto step = levelStep (rate, quiet, (int) (0.15 * rate));
    auto stepped = makeProcessor (-16.0f);
    // Since quiet is a multiple of blockSize, start equals quiet exactly once, at the first loud
    // block.
    render (*stepped, step, blockSize, [&] (int start) {
        if (start == quiet)
            setParameter (*stepped, "velkOutput", 16.0f);
    });

    return { largestMagnitude (swept), largestMagnitude (step) };
}
} // namespace

TEST (ProcessBlock, LimiterKeepsEverySampleUnderTheCeiling)
{
    struct Case
    {
        double rate;
        int limiterMode, channelMode;
    };
    // Three rates, both limiter modes and both channel modes, with every rate tried in each
    // limiter mode.
    const Case cases[] = {
        { 44100.0, 1, 0 }, { 44100.0, 2, 0 }, { 48000.0, 1, 1 }, { 48000.0, 2, 0 }, { 96000.0, 1, 0 }, { 96000.0, 2, 1 },
    };

    for (const auto& c : cases)
    {
        const auto peaks = renderHot (c.rate, c.limiterMode, c.channelMode);
        const auto where = testing::Message() << c.rate << " Hz, limiter " << c.limiterMode << ", channel mode "
                                              << c.channelMode;
        // limiterCeilingGain is a linear gain, compared directly against sample magnitudes.
        EXPECT_LE (peaks.sweepPeak, limiterCeilingGain) << "sweep at " << where;
        EXPECT_LE (peaks.stepPeak, limiterCeilingGain) << "level step at " << where;
    }

    // Without the limiter the same material goes over, so the renders above do test it.
    const auto unlimited = renderHot (44100.0, 0, 0);
    EXPECT_GT (unlimited.sweepPeak, limiterCeilingGain);
    EXPECT_GT (unlimited.stepPeak, limiterCeilingGain);
}
