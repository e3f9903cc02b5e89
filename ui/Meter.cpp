#include "ui/Meter.h"

#include "engine/DspHelpers.h"
#include "ui/Palette.h"
#include "ui/UiClock.h"

#include <cmath>

SimpleVUMeter::SimpleVUMeter() : lastTickMs (zarnok::ui::UiClock::nowMs())
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

void SimpleVUMeter::repaintIfOnMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
}

void SimpleVUMeter::setSources (std::function<float()> newLevel, std::function<bool()> newActive)
{
    levelSource = std::move (newLevel);
    activeSource = std::move (newActive);
    lastTickMs = zarnok::ui::UiClock::nowMs();
    quietTicks = quietTicksToGate;
    target = level = peakHoldSeconds = 0.0f;
    lastPaintedPixels = notPainted;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::reset()
{
    levelSource = nullptr;
    activeSource = nullptr;
    target = peakHoldSeconds = 0.0f;
    lastPaintedPixels = notPainted;
    lastTickMs = 0;
    quietTicks = quietTicksToGate;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::tick()
{
    if (levelSource == nullptr)
        return;

    const auto now = zarnok::ui::UiClock::nowMs();

    if (! isVisible())
    {
        lastTickMs = now;
        return;
    }

    auto dt = lastTickMs == 0 ? 1.0f / 60.0f : (float) (juce::uint32) (now - lastTickMs) * 0.001f;
    lastTickMs = now;
    dt = juce::jlimit (0.0f, 0.25f, dt);

    auto v = levelSource();
    v = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;

    // Gate: a few quiet ticks in a row while the host is not playing count as silence, so that
    // leftover noise does not keep the bar alive.
    if (activeSource != nullptr)
    {
        if (activeSource() || v > silentLevel)
        {
            quietTicks = 0;
        }
        else
        {
            quietTicks = juce::jmin (quietTicks + 1, quietTicksToGate);

            if (quietTicks >= quietTicksToGate)
                v = 0.0f;
        }
    }
    else
    {
        quietTicks = 0;
    }

    target = v;

    if (v >= level)
    {
        peakHoldSeconds = peakHoldTime;
    }
    else if (peakHoldSeconds > 0.0f)
    {
        v = target = level;
        peakHoldSeconds = juce::jmax (peakHoldSeconds - dt, 0.0f);
    }

    const auto tau = v > level ? attackSeconds : releaseSeconds;
    auto k = 1.0f - std::exp (-dt / tau);
    k = std::isfinite (k) ? juce::jlimit (0.0f, 1.0f, k) : 1.0f;
    auto r = level + (v - level) * k;

    r = juce::jlimit (level - maxFallPerSecond * dt, level + maxRisePerSecond * dt, r);
    level = std::isfinite (r) ? juce::jlimit (0.0f, 1.0f, r) : 0.0f;

    // Repaint only when the picture changes: when the bar's top moves by a device pixel, or it appears or goes.
    if (const auto pixels = barPixels(); pixels != lastPaintedPixels)
    {
        lastPaintedPixels = pixels;
        repaint();
    }
}

int SimpleVUMeter::barPixels() const
{
    // As paintLevel: no bar at all at or below silence, or when it would be half a pixel or less.
    const auto height = (float) getHeight() * juce::jmin (level, 1.0f);
    if (level <= silentLevel || height <= 0.5f)
        return silentBar;

    return juce::roundToInt (height * juce::Component::getApproximateScaleFactorForComponent (this));
}

void SimpleVUMeter::paint (juce::Graphics& g)
{
    paintLevel (g, getWidth(), getHeight(), level);
}

void SimpleVUMeter::paintLevel (juce::Graphics& g, int width, int height, float levelToShow)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (palette::darkGrey);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    const auto shown = juce::jmin (levelToShow, 1.0f);
    const auto barH = h * shown;

    if (levelToShow < 0.0f || shown <= silentLevel || barH <= 0.5f)
        return;

    // Faint at low levels so that the noise floor does not draw a solid bar.
    const auto opacity = juce::jlimit (0.0f, 1.0f, 0.18f + 0.82f * smoothstep (shown));
    const auto red = juce::Colour (0xffc01c2c).withAlpha (opacity);
    const auto white = juce::Colours::white.withAlpha (opacity);

    juce::ColourGradient gradient (red, w * 0.5f, 0.0f, white, w * 0.5f, h, false);
    gradient.addColour (juce::jmin (1.0, 8.0 / juce::jmax ((double) h, 1.0)), red);
    gradient.addColour (juce::jmin (1.0, 24.0 / juce::jmax ((double) h, 1.0)), white);

    const juce::Rectangle<float> bar (0.0f, h - barH, w, barH);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (bar.getSmallestIntegerContainer());
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (bar, 3.0f);
}
