#include "ProgrammeSignal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velkbench
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double dbToGain (double dB) { return std::pow (10.0, dB / 20.0); }
double gainToDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

// SplitMix64: tiny, and the same sequence from every standard library, unlike <random>'s distributions.
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed) {}

    std::uint64_t next() noexcept
    {
        auto z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    double unit() noexcept { return (double) (next() >> 11) * 0x1.0p-53; } // [0, 1)
    double bipolar() noexcept { return 2.0 * unit() - 1.0; }              // [-1, 1)

private:
    std::uint64_t state;
};

// White noise through three one-pole low-passes summed with the white: close to -3 dB/octave
// across the audio band, which is roughly where a mix of real music sits.
class PinkNoise
{
public:
    double next (Random& random) noexcept
    {
        const auto white = random.bipolar();
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        return b0 + b1 + b2 + white * 0.1848;
    }

private:
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
};

// A mix's loudness drifts: sections a few seconds long at different levels, eased into each other,
// plus a slow swell.
class SectionEnvelope
{
public:
    SectionEnvelope (double sampleRate, Random& randomToUse)
        : random (randomToUse),
          sectionLength ((int) (3.7 * sampleRate)),
          easing (std::exp (-1.0 / (0.8 * sampleRate))),
          swellStep (twoPi * 0.13 / sampleRate)
    {
    }

    double next() noexcept
    {
        if (framesLeft-- <= 0)
        {
            targetDb = -9.0 * random.unit();
            framesLeft = sectionLength;
        }

        currentDb = targetDb + (currentDb - targetDb) * easing;
        swellPhase += swellStep;
        return dbToGain (currentDb + 2.5 * std::sin (swellPhase));
    }

private:
    Random& random;
    int sectionLength, framesLeft = 0;
    double easing, swellStep, swellPhase = 0.0;
    double targetDb = 0.0, currentDb = -4.5;
};

// A drum-like hit: a noise crack and a falling low thump, panned; its peak is several times the
// bed's RMS, which is what gives the material its crest factor.
struct Hit
{
    int startFrame;
    double level, pan, thumpHz;
};

std::vector<Hit> scheduleHits (double sampleRate, int numFrames, Random& random)
{
    const auto beatFrames = (int) (0.5 * sampleRate); // 120 bpm
    std::vector<Hit> hits;

    for (int frame = beatFrames / 3, beat = 0; frame < numFrames; frame += beatFrames, ++beat)
    {
        const auto accented = beat % 4 == 0;
        if (! accented && random.unit() > 0.6)
            continue;

        hits.push_back ({ frame, (accented ? 4.0 : 2.0) + 3.0 * random.unit(), 0.5 + 0.3 * random.bipolar(),
                          50.0 + 25.0 * random.unit() });
    }

    return hits;
}

void addHit (std::array<std::vector<double>, 2>& bed, const Hit& hit, double sampleRate, double bedRms, Random& random)
{
    const auto length = std::min ((int) (0.4 * sampleRate), (int) bed[0].size() - hit.startFrame);
    const auto crackDecay = std::exp (-1.0 / (0.012 * sampleRate));
    const auto thumpDecay = std::exp (-1.0 / (0.09 * sampleRate));
    const auto gains = std::array<double, 2> { std::sqrt (1.0 - hit.pan), std::sqrt (hit.pan) };

    double crack = hit.level * bedRms, thump = 1.5 * hit.level * bedRms, phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        // The thump's pitch falls by half an octave, as a struck drum's does.
        phase += twoPi * hit.thumpHz * (1.0 + 0.5 * std::exp (-i / (0.03 * sampleRate))) / sampleRate;
        const auto sample = crack * random.bipolar() + thump * std::sin (phase);
        crack *= crackDecay;
        thump *= thumpDecay;

        for (size_t c = 0; c < 2; ++c)
            bed[c][(size_t) (hit.startFrame + i)] += gains[c] * sample;
    }
}

double rmsOf (const std::array<std::vector<double>, 2>& audio, double scale, double (*shape) (double))
{
    double sum = 0.0;
    for (const auto& channel : audio)
        for (const auto x : channel)
        {
            const auto y = shape (scale * x);
            sum += y * y;
        }

    return std::sqrt (sum / (double) (2 * audio[0].size()));
}

// Linear up to a knee 6 dB under the ceiling, then a tanh shoulder that approaches the ceiling, so
// the loudest hits land near targetPeakDb instead of past it.
double roundPeaks (double x)
{
    static const auto ceiling = dbToGain (targetPeakDb);
    static const auto knee = 0.5 * ceiling;

    const auto magnitude = std::abs (x);
    if (magnitude <= knee)
        return x;

    return std::copysign (knee + (ceiling - knee) * std::tanh ((magnitude - knee) / (ceiling - knee)), x);
}
} // namespace

StereoSignal makeProgrammeSignal (double sampleRate, double seconds, std::uint64_t seed)
{
    const auto numFrames = (size_t) std::llround (seconds * sampleRate);

    Random random (seed);
    PinkNoise mid, side;
    SectionEnvelope envelope (sampleRate, random);

    // Mostly-centred stereo: a shared part and a quieter side part.
    std::array<std::vector<double>, 2> audio { std::vector<double> (numFrames), std::vector<double> (numFrames) };
    for (size_t i = 0; i < numFrames; ++i)
    {
        const auto gain = envelope.next();
        const auto m = mid.next (random), s = 0.5 * side.next (random);
        audio[0][i] = gain * (m + s);
        audio[1][i] = gain * (m - s);
    }

    const auto bedRms = rmsOf (audio, 1.0, [] (double x) { return x; });
    for (const auto& hit : scheduleHits (sampleRate, (int) numFrames, random))
        addHit (audio, hit, sampleRate, bedRms, random);

    // The rounding lowers the RMS a little, so the scale is found by a few fixed-point steps.
    const auto targetRms = dbToGain (targetRmsDb);
    auto scale = targetRms / rmsOf (audio, 1.0, [] (double x) { return x; });
    for (int step = 0; step < 4; ++step)
        scale *= targetRms / rmsOf (audio, scale, roundPeaks);

    StereoSignal signal;
    signal.sampleRate = sampleRate;
    for (size_t c = 0; c < 2; ++c)
    {
        signal.channels[c].resize (numFrames);
        std::transform (audio[c].begin(), audio[c].end(), signal.channels[c].begin(),
                        [scale] (double x) { return (float) roundPeaks (scale * x); });
    }

    return signal;
}

SignalLevels measureLevels (const float* left, const float* right, int numFrames)
{
    double sum = 0.0, peak = 0.0;
    for (const auto* channel : { left, right })
        for (int i = 0; i < numFrames; ++i)
        {
            const auto x = (double) channel[i];
            sum += x * x;
            peak = std::max (peak, std::abs (x));
        }

    return { gainToDb (std::sqrt (sum / std::max (2.0 * numFrames, 1.0))), gainToDb (peak) };
}

SignalLevels measureLevels (const StereoSignal& signal)
{
    return measureLevels (signal.channels[0].data(), signal.channels[1].data(), signal.numFrames());
}

std::uint64_t fingerprint (const StereoSignal& signal)
{
    std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (const auto& channel : signal.channels)
        for (const auto x : channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            hash = (hash ^ bits) * 0x100000001b3ull;
        }

    return hash;
}
} // namespace velkbench
