#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Maps a slider drag to a value at a rate (pixels for the full range) that may change while the
// mouse is held. JUCE measures its drags from the mouse-down point, so giving it a new rate
// mid-drag would rescale all the distance already travelled and make the value jump; here a new
// rate re-anchors the drag at the last mouse position and the current value instead.
//
// Used for the distance-based drag styles (the rotary drags and linear sliders that do not snap to
// the mouse); every other style keeps the framework's own drag. The slider forwards its
// startedDragging / stoppedDragging calls, so that only a press the framework accepted as the
// start of a drag (not a click that returned the value to its default) is followed.
class RateAnchoredDrag
{
public:
    static bool canDrive (const juce::Slider& slider);

    void dragStarted() noexcept { dragOpen = true; }
    void dragStopped() noexcept { dragOpen = active = false; }

    // Call after the framework's mouseDown.
    void pressed (juce::Slider& slider, juce::Point<float> position, int pixelsForFullRange);

    bool isActive() const noexcept { return active; }

    // Moves the slider to where the drag has taken it, with synchronous change notification as a
    // framework drag does.
    void drag (juce::Slider& slider, juce::Point<float> position, int pixelsForFullRange);

private:
    juce::Point<float> anchorPosition, lastPosition;
    double anchorProportion = 0.0;
    int anchorPixels = 1;
    bool dragOpen = false;
    bool active = false;
};
