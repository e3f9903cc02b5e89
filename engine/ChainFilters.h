#pragma once

// Inline twins of juce::dsp::IIR::Filter (order 2), juce::dsp::StateVariableTPTFilter and
// juce::dsp::DelayLine<float, Linear>, fixed at two channels. Each does exactly the framework's
// arithmetic in the same order, so the output is bit-for-bit the same; what they save is the
// out-of-line call per sample, the generic filter-order loop and the integer division per
// delay-line access, which together cost more than the rest of the chain.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

// A second-order section sharing its coefficient object with its pair partner.
template <typename Sample>
struct Biquad
{
    using Coefficients = juce::dsp::IIR::Coefficients<Sample>;

    typename Coefficients::Ptr coefficients { new Coefficients (1, 0, 1, 0) };

    void reset() noexcept { state = { Sample(), Sample() }; }

    Sample processSample (Sample x) noexcept
    {
        const auto* c = coefficients->getRawCoefficients();
        const auto y = (c[0] * x) + state[0];
        state[0] = (c[1] * x) - (c[3] * y) + state[1];
        state[1] = (c[2] * x) - (c[4] * y);
        return y;
    }

private:
    std::array<Sample, 2> state {};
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

    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }
    float getResonance() const noexcept { return resonance; }

    float processSample (int channel, float x) noexcept
    {
        auto& ls1 = s1[(size_t) channel];
        auto& ls2 = s2[(size_t) channel];
        const auto yHP = h * (x - ls1 * (g + R2) - ls2);
        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        switch (type)
        {
            case Type::highpass: return yHP;
            case Type::bandpass: return yBP;
            case Type::lowpass:
            default: return yLP;
        }
    }

private:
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

// Fractional delay with linear interpolation, two channels.
class AlignmentDelayLine
{
public:
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        totalSize = std::max (4, maxDelayInSamples + 1);
        buffer.setSize (2, totalSize, false, false, true);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassertquiet (spec.numChannels <= 2);
        buffer.setSize (2, totalSize, false, false, true);
        reset();
    }

    void reset() noexcept
    {
        writePos = readPos = { 0, 0 };
        buffer.clear();
    }

    void setDelay (float delayInSamples) noexcept
    {
        delay = juce::jlimit (0.0f, (float) getMaximumDelayInSamples(), delayInSamples);
        delayInt = (int) std::floor (delay);
        delayFrac = delay - (float) delayInt;
    }

    float getDelay() const noexcept { return delay; }

    void pushSample (int channel, float sample) noexcept
    {
        auto& position = writePos[(size_t) channel];
        buffer.getWritePointer (channel)[position] = sample;
        position = position == 0 ? totalSize - 1 : position - 1;
    }

    float popSample (int channel) noexcept
    {
        const auto* data = buffer.getReadPointer (channel);
        auto& position = readPos[(size_t) channel];

        auto index1 = position + delayInt;
        auto index2 = index1 + 1;
        if (index2 >= totalSize)
        {
            index1 = wrap (index1);
            index2 = wrap (index2);
        }

        const auto value1 = data[index1];
        const auto value2 = data[index2];
        position = position == 0 ? totalSize - 1 : position - 1;
        return value1 + delayFrac * (value2 - value1);
    }

private:
    // Indices never reach twice the size, so one subtraction is the modulo.
    int wrap (int index) const noexcept { return index >= totalSize ? index - totalSize : index; }

    juce::AudioBuffer<float> buffer;
    std::array<int, 2> writePos {}, readPos {};
    int totalSize = 4, delayInt = 0;
    float delay = 0.0f, delayFrac = 0.0f;
};
