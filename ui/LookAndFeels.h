#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Renders every font with one of the embedded typefaces (see embeddedTypefaceForName).
class ZarGlobalLNF : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

// The editor's look-and-feel: embedded typefaces and image knobs.
class DromLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DromLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

protected:
    juce::Image knobImage;       // the main knob face
    juce::Image whiteKnobImage;  // for sliders whose knob_image property is "pedals_white"
};

// The small white knobs, drawn as a light disc with a dark dot.
class ZarnokWhiteSmallKnobVectorLNF : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

// The one instance for the whole process; components use it by address. Created on first use:
// a look-and-feel built during static initialisation reads JUCE's colour constants before they exist.
ZarnokWhiteSmallKnobVectorLNF& zarnokWhiteSmallKnobVectorLNF();

// The invisible logo hit area: only a dark hover shade, no text.
class ZarnokHitboxLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

std::unique_ptr<ZarnokHitboxLNF> makeHitboxLookAndFeel();

// For call-outs whose content paints its own panel: no background, no border.
class TransparentCalloutLookAndFeel : public ZarGlobalLNF
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
};

// The one live TransparentCalloutLookAndFeel, shared by every editor that holds it; a new one is made
// after the last holder has let go.
std::shared_ptr<TransparentCalloutLookAndFeel> SharedCalloutLookAndFeel();

namespace zarnok::ui
{
// JUCE 7 asks only the default look-and-feel for typefaces, so while any editor holds one of these,
// one shared ZarGlobalLNF is the default and every label, text editor and button gets the embedded
// typefaces; the previous default comes back when the last holder goes. Declare it before the
// editor's components. Message thread, or off it under a juce::MessageManagerLock.
class ScopedGlobalLookAndFeel
{
public:
    ScopedGlobalLookAndFeel();
    ~ScopedGlobalLookAndFeel();

    ScopedGlobalLookAndFeel (const ScopedGlobalLookAndFeel&) = delete;
    ScopedGlobalLookAndFeel& operator= (const ScopedGlobalLookAndFeel&) = delete;

    static bool isInstalled();
};
} // namespace zarnok::ui
