/*
 * Maps each button state in the editor to a fill colour, a text colour and an accent flag, built
 * from the palette's greys, white, black and pink.
 */
#pragma once

#include "ui/Palette.h"

// What the editor hands a BarButton to colour it.
struct ButtonColours
{
    juce::Colour fill, text;
    bool accent = false;
};

namespace buttonColour
{
inline const juce::Colour light = palette::lightGrey;
inline const juce::Colour dark = palette::darkGrey;
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour black { 0xff000000 };
} // namespace buttonColour

inline ButtonColours barButtonColours (bool lightFill, bool darkText, bool accent)
{
    // With lightFill the fill is light grey, otherwise dark grey; with darkText the text is dark
    // grey, otherwise white.
    return { lightFill ? buttonColour::light : buttonColour::dark, darkText ? buttonColour::dark : buttonColour::white, accent };
}

// A toggle that is on gets a light fill with white text; one that is off gets a dark fill with
// white text.
inline ButtonColours toggleButtonColours (bool on) { return barButtonColours (on, false, false); }

inline ButtonColours shortcutsButtonColours (bool on)
{
    return { on ? palette::accentPink : buttonColour::dark, buttonColour::white, false };
}

inline ButtonColours limiterModeColours (int modeIndex)
{
    // Mode 0 and any mode outside 1 and 2 get dark fill with white text; mode 1 gets light fill
    // with white text; mode 2 gets light fill, dark text and the accent.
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
        // The mono case leaves the switch and takes the dimmed look below.
        case ChannelModeLook::mono: break;
    }
    // Not clickable in a mono layout: the dark fill at alpha 140 and grey text.
    return { buttonColour::dark.withAlpha ((juce::uint8) 140), palette::mutedGrey, false };
}
