#pragma once

#include "ui/SliderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary knob of the pedal and the settings panel: a slider with its own drag rates and no text
// box; the look-and-feel draws its face (component properties knob_type and knob_image).
class InteractiveSlider : public juce::Slider,
                          private juce::AsyncUpdater
{
public:
    InteractiveSlider();
    ~InteractiveSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void closeInlineEditor();

    int dragPixels = 500;       // mouse travel for the full range
    int fineDragPixels = 4000;  // the same while Shift is held
    float valueFontSize = 18.0f;

protected:
    void startedDragging() override;
    void stoppedDragging() override;

private:
    int currentDragPixels (const juce::ModifierKeys& mods) const;
    void handleAsyncUpdate() override;

    RateAnchoredDrag rateDrag;

    // Nothing in this interface opens an inline value editor; the slot lets closeInlineEditor be
    // called at any time, as the editor does when it hides.
    std::unique_ptr<juce::Component> inlineEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
