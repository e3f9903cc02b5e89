#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarnok::artwork
{
namespace palette
{
inline const juce::Colour darkGrey { 0xff2d2d2d };
inline const juce::Colour lightGrey { 0xffe6e7e8 };
inline const juce::Colour accentPink { 0xffd368ac };
inline const juce::Colour white { 0xffffffff };
} // namespace palette

juce::Image paintActiveLed();          // 84 x 96
juce::Image paintPressedFootswitch();  // 72 x 72
juce::Image paintMainKnob();           // 121 x 121
juce::Image paintBackground();         // 1024 x 1056, the 512 x 528 editor at 2x
juce::Image paintWhiteKnob();          // 128 x 128
} // namespace zarnok::artwork
