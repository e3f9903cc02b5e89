#pragma once

#include <juce_graphics/juce_graphics.h>

// The four embedded typefaces, created once on first use and kept for the life of the process.
void ensureEmbeddedTypefaces();

juce::Font montserratBoldFont (float heightInPixels);
juce::Font montserratMediumFont (float heightInPixels);
juce::Font montserratMediumFontWithFallback (float heightInPixels);
juce::Font jostFont (float heightInPixels);

// Maps any font (by its typeface name and boldness) onto one of the embedded typefaces.
juce::Typeface::Ptr embeddedTypefaceForName (const juce::Font& font);

enum class EmbeddedTypeface
{
    montserratMedium,
    montserratLight,
    montserratBold,
    jostBlack
};

// One embedded typeface by name; null if its bytes could not be turned into a typeface.
juce::Typeface::Ptr embeddedTypeface (EmbeddedTypeface which);

// True when the bytes start like a TrueType or OpenType file (or collection).
bool isFontFileData (const void* data, size_t sizeInBytes);

// A typeface from font-file bytes, or null for bytes that are not a font.
juce::Typeface::Ptr createTypefaceFromFontData (const void* data, size_t sizeInBytes);
