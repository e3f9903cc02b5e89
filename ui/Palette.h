#pragma once

// The colours the interface's parts share, each named once.

#include <juce_graphics/juce_graphics.h>

namespace palette
{
inline const juce::Colour nearBlack { 0xff1c1c1c };
inline const juce::Colour darkGrey { 0xff2d2d2d };
inline const juce::Colour barGrey { 0xff383838 };
inline const juce::Colour midGrey { 0xff4c4c4c };
inline const juce::Colour offWhite { 0xfff2f0e9 };
inline const juce::Colour lightGrey { 0xffe6e7e8 };
inline const juce::Colour mutedGrey { 0xff8e8e8e };
inline const juce::Colour accentPink { 0xffd368ac };
} // namespace palette
