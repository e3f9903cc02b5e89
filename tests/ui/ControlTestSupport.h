#pragma once

// Helpers shared by the control tests: modifier keys held during harness events, hand-made mouse
// events for direct calls, a backdrop that records what the control lets through, and pixel reads.

#include "ui/Overlays.h"
#include "ui/UiHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::test
{
// The peer takes key modifiers from the global modifier state, not from the event, so a held Shift
// or Alt is simulated there. Restores the previous state when it goes.
class ScopedModifiers
{
public:
    explicit ScopedModifiers (juce::ModifierKeys held) : saved (juce::ModifierKeys::currentModifiers) { set (held); }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = saved; }

    void set (juce::ModifierKeys held)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withOnlyMouseButtons()
                                                   .withFlags (held.withoutMouseButtons().getRawFlags());
    }

private:
    juce::ModifierKeys saved;
};

inline const juce::ModifierKeys noKeys {};
inline const juce::ModifierKeys shiftKey { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys altKey { juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys ctrlKey { juce::ModifierKeys::ctrlModifier };

// An event for calling a handler directly, without a window.
inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, clicks, false };
}

inline juce::MouseWheelDetails wheelStep (float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    details.isReversed = reversed;
    return details;
}

// A top-level parent for the control under test: presses and keys that the control lets through
// land here.
struct Backdrop final : public juce::Component
{
    explicit Backdrop (juce::Component& child, juce::Rectangle<int> childBounds = {})
    {
        addAndMakeVisible (child);
        childArea = childBounds;
        setWantsKeyboardFocus (true);
    }

    void resized() override
    {
        if (auto* child = getChildComponent (0))
            child->setBounds (childArea.isEmpty() ? getLocalBounds() : childArea);
    }

    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        return true;
    }

    juce::Rectangle<int> childArea;
    int presses = 0;
    juce::Array<juce::KeyPress> keys;
};

inline bool interceptsAnyClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self || children;
}

inline juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// Every channel within the tolerance.
inline bool coloursMatch (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// How much of its fill colour an overlay lays over what lies beneath, 0..1: the pixel at its centre as
// its parent would paint it (the component's own alpha included) over a transparent background.
inline float shownOpacity (EphemeralOverlay& overlay)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, overlay.getWidth()), juce::jmax (1, overlay.getHeight()), true);
    {
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, false);
    }
    const auto centre = image.getBounds().getCentre();
    return (float) image.getPixelAt (centre.x, centre.y).getAlpha() / (float) overlay.getFillColour().getAlpha();
}
} // namespace velk::test
