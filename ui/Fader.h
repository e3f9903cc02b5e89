#pragma once

#include "ui/HoverAnimation.h"
#include "ui/SliderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The input and output gain fader: a vertical slider that paints only a white thumb (with a halo
// above and a shadow below, growing while hovered) and, under the track, a text box that shows the
// caption at rest and the value while the fader is in use. No track is painted: the level meter
// behind it shows through. Animated by the owner's tick.
class IOVerticalSlider : public juce::Slider
{
public:
    // Supplies the fader's geometry to the framework's slider layout.
    class IoInteractionLnf : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    // Integer geometry of a fader of a given size, shared by layout, hit test and painting.
    struct Geometry
    {
        int captionH = 0, trackAreaH = 0, thumbRadius = 0;
        int top = 0, bottom = 0, trackH = 0, trackX = 0;
        juce::Rectangle<int> sliderBounds, textBox;
    };

    enum TextState { atRest = 0, inUse = 1, holding = 2, valueFadingOut = 3, captionFadingIn = 4 };

    explicit IOVerticalSlider (const juce::String& caption);
    ~IOVerticalSlider() override;

    static Geometry geometryFor (int width, int height, int thumbSize);
    Geometry geometry() const { return geometryFor (getWidth(), getHeight(), thumbSize); }

    void resetThumbSize();
    void tick (juce::uint32 now);

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;

    int dragPixels = 500;
    int fineDragPixels = 4000;

    float getHoverAmount() const noexcept { return hover.amount; }
    float getTextAlpha() const noexcept { return textAlpha; }
    int getTextState() const noexcept { return textState; }
    bool isShowingValue() const noexcept { return showingValue; }
    int getThumbSize() const noexcept { return thumbSize; }
    juce::String getShownText();

    static constexpr juce::uint32 valueHoldMs = 1500;
    static constexpr float textFadeMs = 250.0f;

protected:
    void startedDragging() override;
    void stoppedDragging() override;

private:
    void setHoverTarget (bool hovered);
    void stepHover (juce::uint32 now);
    void showValue();
    void chooseDragPixels (const juce::ModifierKeys& mods);

    HoverAnimation hover { HoverAnimation::Easing::smooth };
    bool mouseIsDown = false;
    IoInteractionLnf lnf;
    juce::String caption;
    int thumbSize = 16;
    bool showingValue = false;
    float textAlpha = 1.0f;
    int textState = atRest;
    juce::uint32 textStateMs = 0;

    RateAnchoredDrag rateDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOVerticalSlider)
};
