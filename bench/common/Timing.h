#pragma once

#include <algorithm>
#include <array>
#include <ctime>
#include <limits>

namespace velkbench
{
inline constexpr int timedRuns = 3;
inline constexpr std::array<int, 2> blockSizes { 512, 64 }; // a common host buffer, and a small one

// The fastest and slowest of several timed runs through the same material.
struct Timing
{
    double bestSeconds = std::numeric_limits<double>::infinity(); // CPU time of the fastest run
    double worstSeconds = 0.0;
    double audioSeconds = 0.0;
    long long frames = 0;

    void add (double seconds) noexcept
    {
        bestSeconds = std::min (bestSeconds, seconds);
        worstSeconds = std::max (worstSeconds, seconds);
    }

    void merge (const Timing& other) noexcept
    {
        add (other.bestSeconds);
        add (other.worstSeconds);
    }

    bool hasRuns() const noexcept { return worstSeconds > 0.0 && frames > 0; }
    double nsPerFrame() const noexcept { return bestSeconds * 1.0e9 / (double) frames; }
    double timesRealTime() const noexcept { return audioSeconds / bestSeconds; }

    // How much slower the slowest run was: large when other work on the machine disturbed the runs,
    // which makes the fastest one less trustworthy too.
    double spread() const noexcept { return worstSeconds / bestSeconds - 1.0; }
};

// CPU time of a single-threaded loop: its wall time on one core when nothing else competes, and
// on a busy machine the time it actually ran, without the time slices other processes took.
// (Sharing a core's caches with them still slows it, which the spread shows.)
template <typename Run>
double cpuSeconds (Run&& run)
{
    const auto now = [] {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    };
    const auto start = now();
    run();
    return now() - start;
}
} // namespace velkbench
