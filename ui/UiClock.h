#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zarnok::ui
{
// The animation clocks the widgets read. Tests replace them (ScopedClockOverride) so that
// animations can be stepped exactly instead of waited for.
struct UiClock
{
    static juce::uint32 nowMs() { return millisecondSource() ? millisecondSource()() : juce::Time::getMillisecondCounter(); }
    static double nowMsHiRes() { return hiResSource() ? hiResSource()() : juce::Time::getMillisecondCounterHiRes(); }

    static std::function<juce::uint32()>& millisecondSource()
    {
        static std::function<juce::uint32()> source;
        return source;
    }

    static std::function<double()>& hiResSource()
    {
        static std::function<double()> source;
        return source;
    }
};

// Message thread only, and only in tests.
class ScopedClockOverride
{
public:
    explicit ScopedClockOverride (juce::uint32 startMs = 1000) : now (startMs)
    {
        UiClock::millisecondSource() = [this] { return now; };
        UiClock::hiResSource() = [this] { return (double) now; };
    }

    ~ScopedClockOverride()
    {
        UiClock::millisecondSource() = nullptr;
        UiClock::hiResSource() = nullptr;
    }

    void advance (juce::uint32 ms) { now += ms; }
    juce::uint32 get() const { return now; }

private:
    juce::uint32 now;
};
} // namespace zarnok::ui
