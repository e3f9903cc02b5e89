#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarnok::artwork
{
namespace palette
{
inline const juce::Colour darkGrey { 0xff2d2d2d };
inline const juce::Colour lightGrey { 0xffe6e7e8 };
inline const juce::Colour offWhite { 0xfff2f0e9 };
inline const juce::Colour accentPink { 0xffd368ac };
inline const juce::Colour white { 0xffffffff };
} // namespace palette

// Where the editor puts its parts, in its 512 x 528 space. The background is drawn around them.
namespace layout
{
inline const juce::Rectangle<float> logo { 16.0f, 0.0f, 128.0f, 64.0f };
inline constexpr float headerBottom = 64.0f;
inline const juce::Rectangle<float> compressionKnob { 168.0f, 152.0f, 80.0f, 80.0f };
inline const juce::Rectangle<float> levelKnob { 264.0f, 152.0f, 80.0f, 80.0f };
inline const juce::Rectangle<float> inputMeter { 64.0f, 176.0f, 8.0f, 176.0f };
inline const juce::Rectangle<float> outputMeter { 440.0f, 176.0f, 8.0f, 176.0f };
inline const juce::Rectangle<float> led { 176.0f, 423.0f, 56.0f, 64.0f };
inline const juce::Rectangle<float> footswitch { 232.0f, 264.0f, 48.0f, 48.0f };

// The knobs turn from 7 to 5 o'clock, the framework's default range.
inline constexpr float knobStartAngle = 1.2f * juce::MathConstants<float>::pi;
inline constexpr float knobEndAngle = 2.8f * juce::MathConstants<float>::pi;
} // namespace layout

// The LED and the foot switch are drawn twice: at rest in the background, and as the editor's own images
// on top of it. One drawing, placed by centre and scale, keeps the two in register.
void paintLed (juce::Graphics& g, juce::Point<float> centre, float scale, bool lit);               // 84 x 96 at scale 1
void paintFootswitch (juce::Graphics& g, juce::Point<float> centre, float scale, bool pressed);  // 72 x 72 at scale 1

juce::Image paintActiveLed();          // 84 x 96
juce::Image paintPressedFootswitch();  // 72 x 72
juce::Image paintMainKnob();           // 121 x 121
juce::Image paintBackground();         // 1024 x 1056, the 512 x 528 editor at 2x
juce::Image paintWhiteKnob();          // 128 x 128
} // namespace zarnok::artwork
