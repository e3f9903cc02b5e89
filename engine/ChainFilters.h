#pragma once

// Twins of juce::dsp::IIR::Filter (order 2), juce::dsp::StateVariableTPTFilter and
// juce::dsp::DelayLine<float, Linear>, fixed at two channels. The filters hold coefficients and
// state; the block loop runs them through a BiquadPairRun or UserFilterRun, which does exactly the
// framework's arithmetic in the same order on both channels at once, so the output is bit for bit
// the framework's. What they save is the out-of-line call per sample, the generic filter-order
// loop, the integer division per delay-line access and half the arithmetic instructions.

#include "engine/StereoLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// A second-order section sharing its coefficient object with its pair partner.
template <typename Sample>
struct Biquad
{
    using Coefficients = juce::dsp::IIR::Coefficients<Sample>;

    typename Coefficients::Ptr coefficients { new Coefficients (1, 0, 1, 0) };

    void reset() noexcept { state = { Sample(), Sample() }; }

private:
    template <typename, typename>
    friend class BiquadPairRun;

    std::array<Sample, 2> state {};
};

// A filter pair run on both lanes through one block: coefficients and state sit in registers, and
// the state goes back to the pair when the run ends. Only the channels in use are written back.
template <typename Sample, typename Vec>
class BiquadPairRun
{
public:
    BiquadPairRun (std::array<Biquad<Sample>, 2>& pairToRun, int numChannelsInUse) noexcept
        : pair (pairToRun), numChannels (numChannelsInUse)
    {
        // Both filters of a pair share one coefficient object.
        use (pair[0].coefficients->getRawCoefficients());
        s0 = Vec { pair[0].state[0], pair[1].state[0] };
        s1 = Vec { pair[0].state[1], pair[1].state[1] };
    }

    ~BiquadPairRun()
    {
        for (int c = 0; c < numChannels; ++c)
            pair[(size_t) c].state = { s0[c], s1[c] };
    }

    BiquadPairRun (const BiquadPairRun&) = delete;
    BiquadPairRun& operator= (const BiquadPairRun&) = delete;

    // Takes up coefficients b0, b1, b2, a1, a2 (a0 normalised to 1).
    void use (const Sample* c) noexcept
    {
        b0 = Vec { c[0], c[0] };
        b1 = Vec { c[1], c[1] };
        b2 = Vec { c[2], c[2] };
        a1 = Vec { c[3], c[3] };
        a2 = Vec { c[4], c[4] };
    }

    Vec process (Vec x) noexcept
    {
        const auto y = (b0 * x) + s0;
        s0 = (b1 * x) - (a1 * y) + s1;
        s1 = (b2 * x) - (a2 * y);
        return y;
    }

private:
    std::array<Biquad<Sample>, 2>& pair;
    const int numChannels;
    Vec b0 {}, b1 {}, b2 {}, a1 {}, a2 {}, s0 {}, s1 {};
};

// The topology-preserving state-variable filter, two channels.
class UserFilter
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        jassertquiet (spec.numChannels <= 2);
        sampleRate = spec.sampleRate;
        reset();
        update();
    }

    void reset() noexcept { s1 = s2 = { 0.0f, 0.0f }; }

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }

    void setCutoffFrequency (float hz) noexcept
    {
        jassert (juce::isPositiveAndBelow (hz, (float) (sampleRate * 0.5)));
        cutoff = hz;
        update();
    }
    float getCutoffFrequency() const noexcept { return cutoff; }

    // Takes a twin's cutoff, without working out the design again when rate and resonance match.
    void copyCutoffFrom (const UserFilter& twin) noexcept
    {
        if (twin.sampleRate != sampleRate || twin.resonance != resonance)
            return setCutoffFrequency (twin.cutoff);

        cutoff = twin.cutoff;
        g = twin.g;
        R2 = twin.R2;
        h = twin.h;
    }

    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }
    float getResonance() const noexcept { return resonance; }

private:
    friend class UserFilterRun;

    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    std::array<float, 2> s1 {}, s2 {};
    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoff = 1000.0f, resonance = 0.70710677f;
};

// A user filter run on both lanes through one block, like BiquadPairRun.
class UserFilterRun
{
public:
    UserFilterRun (UserFilter& filterToRun, int numChannelsInUse) noexcept
        : filter (filterToRun), numChannels (numChannelsInUse), type (filterToRun.type)
    {
        use (coefficientsOf (filter));
        s1 = Lanes { filter.s1[0], filter.s1[1] };
        s2 = Lanes { filter.s2[0], filter.s2[1] };
    }

    ~UserFilterRun()
    {
        for (int c = 0; c < numChannels; ++c)
        {
            filter.s1[(size_t) c] = s1[c];
            filter.s2[(size_t) c] = s2[c];
        }
    }

    UserFilterRun (const UserFilterRun&) = delete;
    UserFilterRun& operator= (const UserFilterRun&) = delete;

    struct Coefficients
    {
        float g, gPlusR2, h;
    };

    static Coefficients coefficientsOf (const UserFilter& f) noexcept { return { f.g, f.g + f.R2, f.h }; }

    // Takes up a new cutoff; the state carries on.
    void use (const Coefficients& c) noexcept
    {
        g = lanes::splat (c.g);
        gPlusR2 = lanes::splat (c.gPlusR2);
        h = lanes::splat (c.h);
    }

    // Clears the state, as a filter just switched on has it.
    void rest() noexcept { s1 = s2 = Lanes {}; }

    Lanes process (Lanes x) noexcept
    {
        const auto yHP = h * (x - s1 * gPlusR2 - s2);
        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;

        switch (type)
        {
            case UserFilter::Type::highpass: return yHP;
            case UserFilter::Type::bandpass: return yBP;
            case UserFilter::Type::lowpass:
            default: return yLP;
        }
    }

private:
    UserFilter& filter;
    const int numChannels;
    const UserFilter::Type type;
    Lanes g {}, gPlusR2 {}, h {}, s1 {}, s2 {};
};

// Fractional delay with linear interpolation, both channels of a frame side by side.
class AlignmentDelayLine
{
public:
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        totalSize = std::max (4, maxDelayInSamples + 1);
        frames.assign ((size_t) totalSize, Lanes {});
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassertquiet (spec.numChannels <= 2);
        frames.assign ((size_t) totalSize, Lanes {});
        reset();
    }

    void reset() noexcept
    {
        writePos = readPos = 0;
        std::fill (frames.begin(), frames.end(), Lanes {});
    }

    // The line run through a block: its positions and delay in locals, which the frames it stores
    // cannot alias, so they stay in registers; they go back to the line when the run ends.
    class Run
    {
    public:
        explicit Run (AlignmentDelayLine& lineToRun) noexcept
            : line (lineToRun), frames (lineToRun.frames.data()), totalSize (lineToRun.totalSize),
              writePos (lineToRun.writePos), readPos (lineToRun.readPos), delayInt (lineToRun.delayInt),
              delay (lineToRun.delay), delayFrac (lineToRun.delayFrac)
        {
        }

        ~Run()
        {
            line.writePos = writePos;
            line.readPos = readPos;
            line.delayInt = delayInt;
            line.delay = delay;
            line.delayFrac = delayFrac;
        }

        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        void setDelay (float delayInSamples) noexcept
        {
            delay = juce::jlimit (0.0f, (float) (totalSize - 1), delayInSamples);
            delayInt = (int) delay; // never negative, so truncation is the floor
            delayFrac = delay - (float) delayInt;
        }

        // Takes a frame in and gives the frame from the set delay ago.
        Lanes process (Lanes frame) noexcept
        {
            frames[writePos] = frame;
            writePos = writePos == 0 ? totalSize - 1 : writePos - 1;

            auto index1 = readPos + delayInt;
            auto index2 = index1 + 1;
            if (index2 >= totalSize)
            {
                index1 = wrap (index1);
                index2 = wrap (index2);
            }

            const auto value1 = frames[index1];
            const auto value2 = frames[index2];
            readPos = readPos == 0 ? totalSize - 1 : readPos - 1;
            return value1 + delayFrac * (value2 - value1);
        }

    private:
        // Indices never reach twice the size, so one subtraction is the modulo.
        int wrap (int index) const noexcept { return index >= totalSize ? index - totalSize : index; }

        AlignmentDelayLine& line;
        Lanes* const frames;
        const int totalSize;
        int writePos, readPos, delayInt;
        float delay, delayFrac;
    };

    void setDelay (float delayInSamples) noexcept { Run (*this).setDelay (delayInSamples); }
    float getDelay() const noexcept { return delay; }

    Lanes process (Lanes frame) noexcept { return Run (*this).process (frame); }

private:
    std::vector<Lanes> frames;
    int writePos = 0, readPos = 0, totalSize = 4, delayInt = 0;
    float delay = 0.0f, delayFrac = 0.0f;
};
