#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A thin vertical level bar (0..1) with fast attack, slow release, a short peak hold and rate
// limits. It stands behind a fader and ignores the mouse. Each tick reads the animation clock.
class SimpleVUMeter : public juce::Component
{
public:
    SimpleVUMeter();

    void setSources (std::function<float()> level, std::function<bool()> active);
    void tick();
    void reset();

    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics& g) override;

    // The meter's picture for a level: the track and, above silence, the bar.
    static void paintLevel (juce::Graphics& g, int width, int height, float levelToShow);

    float getLevel() const noexcept { return level; }
    float getTarget() const noexcept { return target; }
    float getPeakHoldSeconds() const noexcept { return peakHoldSeconds; }
    int getQuietTicks() const noexcept { return quietTicks; }

    static constexpr float silentLevel = 0.0005f;
    static constexpr float peakHoldTime = 0.1f;
    static constexpr float attackSeconds = 0.04f, releaseSeconds = 0.42f;
    static constexpr float maxRisePerSecond = 24.0f, maxFallPerSecond = 5.0f;
    static constexpr int quietTicksToGate = 3;

private:
    void repaintIfOnMessageThread();
    int barPixels() const; // the bar's height on screen, in device pixels

    static constexpr int notPainted = -2, silentBar = -1;

    std::function<float()> levelSource;
    std::function<bool()> activeSource;
    juce::uint32 lastTickMs = 0;
    int quietTicks = quietTicksToGate;
    float target = 0.0f;
    float level = 0.0f;
    float peakHoldSeconds = 0.0f;
    int lastPaintedPixels = notPainted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleVUMeter)
};
