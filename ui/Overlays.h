#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The caption under a small knob ("hpf", "mix", "lpf"): shows the knob's value while it is touched,
// holds it for 1.5 s after release, then cross-fades back to the caption over 0.25 s. Animated by
// the owner's tick.
class SmallKnobTextOverlay : public juce::Component
{
public:
    enum Mode { frequencyText = 0, percentText = 1 };
    enum State { idle = 0, touching = 1, holding = 2, fadingBack = 3 };

    SmallKnobTextOverlay();

    void beginTouch();
    void updateValue();
    void endTouch (juce::uint32 now);
    void tick (juce::uint32 now);

    // Back to the caption at once, as when the editor takes its widgets down.
    void returnToRest();

    juce::String formatValueText() const;

    void paint (juce::Graphics& g) override;

    juce::Slider* knob = nullptr;  // not owned
    juce::String caption;
    int mode = frequencyText;

    int getState() const noexcept { return state; }
    float getValueAlpha() const noexcept { return valueAlpha; }
    const juce::String& getValueText() const noexcept { return valueText; }

    static constexpr juce::uint32 holdMs = 1500;
    static constexpr float fadeMs = 250.0f;

private:
    juce::String valueText;
    int state = idle;
    float valueAlpha = 0.0f;
    juce::uint32 releaseMs = 0;
    juce::uint32 fadeStartMs = 0;
    float fadeStartAlpha = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallKnobTextOverlay)
};

// A flat rectangle that fades in and out over other components: a repeated flash, a fade in that
// stays, or a fade out that hides. Animated by the owner's tick; the start of each fade reads the
// animation clock. The fade's opacity multiplies the fill colour's alpha when painting instead of
// being the component's alpha: JUCE paints a component with alpha below 1 through a layer image the
// size of the repainted area, and the bypass dim lies over the meters, which repaint every frame.
class EphemeralOverlay : public juce::Component
{
public:
    enum Mode { flashing = 0, fadingInToStay = 1, fadingOutToHide = 2 };

    EphemeralOverlay();

    void flash (int fadeInMs, int fadeOutMs, float alpha, int count);
    void fadeInTo (float alpha);
    void fadeOut();
    void tick (juce::uint32 now);

    void setFillColour (juce::Colour colour);
    void setCornerRadius (float radius);
    void setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);

    juce::Colour getFillColour() const noexcept { return fillColour; }
    float getCornerRadius() const noexcept { return cornerRadius; }
    int getMode() const noexcept { return mode; }
    int getRepeatsLeft() const noexcept { return repeatsLeft; }
    float getOpacity() const noexcept { return (float) opacityLevel / 255.0f; }

    void paint (juce::Graphics& g) override;

private:
    void startPhase (int newPhase, float fromAlpha, juce::uint32 now);
    void setOpacity (float newOpacity);

    int mode = flashing;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float targetAlpha = 0.2f;
    float startAlpha = 0.0f;
    int phase = 0;  // 0 fading in, 1 fading out
    int repeatsLeft = 0;
    juce::uint32 phaseStartMs = 0;
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;
    float cornerRadius = 12.0f;
    juce::Colour fillColour { 0x33ffffff };
    // Kept as a byte, as JUCE keeps a component's alpha, so the fade has the same steps and a tick
    // that arrives at an unchanged level repaints nothing.
    juce::uint8 opacityLevel = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
