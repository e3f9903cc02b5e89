#pragma once

#include "ui/HoverAnimation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The alignment-delay number box: 0 to 6 ms in steps of 0.01 ms, set by a vertical drag, the mouse
// wheel, a double click or an Alt click (both reset to 0). It reaches its parameter only through the
// four bound functions; each drag and each run of wheel steps is one host gesture. The owner's
// tick animates the hover, ends a wheel gesture after a pause and polls the parameter.
class MsDelayForPhaseControl : public juce::Component
{
public:
    MsDelayForPhaseControl();
    ~MsDelayForPhaseControl() override;

    void bind (std::function<float()> read, std::function<void (float)> write,
               std::function<void()> begin, std::function<void()> end);
    void unbind();

    void setDisplayValue (float ms);
    float getDisplayValue() const noexcept { return displayValue; }

    static float quantiseDelayMs (float ms);

    void tick (juce::uint32 now);

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The text the box shows, e.g. "0.60ms".
    juce::String getDisplayText() const;

    bool isDragging() const noexcept { return dragging; }
    bool isWheelGestureOpen() const noexcept { return wheelGestureOpen; }
    bool isHovered() const noexcept { return hovered; }
    float getHoverAmount() const noexcept { return hover.amount; }

    static constexpr float maxMs = 6.0f;
    static constexpr int normalPixels = 750;   // full-range travel without Shift
    static constexpr int finePixels = 6000;    // with Shift
    static constexpr int wheelGestureTimeoutMs = 250;
    static constexpr juce::uint32 pollIntervalMs = 32;

private:
    void setHoverTarget (float target);
    void closeWheelGesture();
    void callBeginGesture();
    void callEndGesture();

    std::function<float()> readValue;
    std::function<void (float)> writeValue;
    std::function<void()> beginGesture, endGesture;
    float displayValue = 0.0f;
    bool hovered = false;
    bool dragging = false;
    HoverAnimation hover { HoverAnimation::Easing::smooth };
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    int dragPixels = normalPixels;
    bool wheelGestureOpen = false;
    juce::uint32 lastWheelMs = 0;
    double wheelValue = 0.0;
    int wheelPixels = normalPixels;
    juce::uint32 lastPollMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsDelayForPhaseControl)
};
