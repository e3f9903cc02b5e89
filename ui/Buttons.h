#pragma once

#include "ui/HoverAmount.h"
#include "ui/HoverAnimation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The text button of the header, panels, menus and dialogs. Bar style: dark fill, cream text when
// active. Pill style: a colour fill that blends towards a hover colour, optional role colouring and
// automatic text contrast. Hover animates linearly over 250 ms on the button's own 33 ms timer.
// A right click calls onRightClick and never clicks; keys never trigger it.
//
// Component properties read: "menuHoverLock" (bool, pins the hover at 1) and "role" ("shortcut"
// gives the pill style its lighter accent).
class BarButton : public juce::Button,
                  public juce::Timer
{
public:
    BarButton (const juce::String& name, const juce::Font& font);
    ~BarButton() override;

    void setCornerFlags (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
    void disableHoverOutline();
    void setAutoContrastText (bool shouldContrast);
    void setColours (juce::Colour newFill, juce::Colour newText);
    void setAccent (bool isAccent);
    void setSelected (bool isSelected);

    void setHoverTarget (float target);
    void resetHover();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The colours paintButton chooses for the current state, exposed so that tests can check them
    // without reading pixels.
    struct Look
    {
        juce::Colour fill, text;
        juce::Colour hoverTarget;  // pill style only
    };
    Look currentLook() const;

    static float brightness (juce::Colour c);
    static bool isBright (juce::Colour c) { return brightness (c) > 0.65f; }

    std::function<void (const juce::MouseEvent&)> onRightClick;
    juce::Font font;
    bool outlined = false;
    bool brightText = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;
    bool pillStyle = false;
    bool roleColouring = false;
    bool hoverFill = false;
    int textJustification = juce::Justification::centred;
    int textInset = 0;

    bool isSelected() const noexcept { return selected; }
    bool hasCustomColours() const noexcept { return customColours; }
    juce::Colour getFillColour() const noexcept { return fillColour; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    bool isAccent() const noexcept { return accent; }
    bool hasAutoContrastText() const noexcept { return autoContrastText; }
    bool hasHoverOutline() const noexcept { return hoverOutline; }
    float getHoverAmount() const noexcept { return hover.amount; }
    bool isHoverAnimating() const noexcept { return hover.animating; }

    static constexpr int hoverTimerMs = 33;

private:
    bool isHoverLocked() const;

    bool selected = false;
    bool customColours = false;
    juce::Colour fillColour, textColour;
    bool accent = false;  // recorded for the editor; the drawing does not depend on it
    bool autoContrastText = false;
    bool rightClickPending = false;
    bool hoverOutline = true;
    HoverAnimation hover { HoverAnimation::Easing::linear };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};

// The bypass foot switch: a toggle button that draws a picture for its state.
class ToggleImageButton : public juce::Button
{
public:
    explicit ToggleImageButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Image onImage, offImage;
    juce::String onCaption, offCaption;
    bool drawOnlyWhileDown = false;
    bool noImageFallback = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageButton)
};

// The invisible hit area over the logo. It shows only a hover shade, which the hit-box
// look-and-feel draws from getHoverAmount; the owner's tick eases the amount over 250 ms.
class ZarnokPanelToggleHitboxButton : public juce::TextButton,
                                      public HoverAmountSource
{
public:
    explicit ZarnokPanelToggleHitboxButton (const juce::String& name);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    void setHoverTarget (float target);
    void tick (juce::uint32 now);

    float getHoverAmount() const override { return hover.amount; }
    bool isHoverAnimating() const noexcept { return hover.animating; }

private:
    HoverAnimation hover { HoverAnimation::Easing::smooth };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnokPanelToggleHitboxButton)
};
