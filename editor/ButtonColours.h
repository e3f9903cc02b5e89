#pragma once

#include <juce_graphics/juce_graphics.h>

// What the editor hands a BarButton to colour it.
struct ButtonColours
{
    juce::Colour fill, text;
    bool accent = false;
};

namespace buttonColour
{
inline const juce::Colour light { 0xffe6e7e8 };
inline const juce::Colour dark { 0xff2d2d2d };
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour shortcutsOn { 0xffd368ac };
inline const juce::Colour greyedText { 0xff8e8e8e };
} // namespace buttonColour

inline ButtonColours barButtonColours (bool lightFill, bool darkText, bool accent)
{
    return { lightFill ? buttonColour::light : buttonColour::dark, darkText ? buttonColour::dark : buttonColour::white, accent };
}

inline ButtonColours toggleButtonColours (bool on) { return barButtonColours (on, false, false); }

inline ButtonColours shortcutsButtonColours (bool on)
{
    return { on ? buttonColour::shortcutsOn : buttonColour::dark, buttonColour::white, false };
}

inline ButtonColours limiterModeColours (int modeIndex)
{
    return barButtonColours (modeIndex == 1 || modeIndex == 2, modeIndex == 2, modeIndex == 2);
}

enum class ChannelModeLook
{
    stereo,
    dualMono,
    mono
};

inline ButtonColours channelModeColours (ChannelModeLook look)
{
    switch (look)
    {
        case ChannelModeLook::stereo: return { buttonColour::dark, buttonColour::white, false };
        case ChannelModeLook::dualMono: return { buttonColour::light, buttonColour::black, false };
        case ChannelModeLook::mono: break;
    }
    // Not clickable in a mono layout: the dark fill at alpha 140 and grey text.
    return { buttonColour::dark.withAlpha ((juce::uint8) 140), buttonColour::greyedText, false };
}
