#include "ui/Fonts.h"

#include "engine/EmbeddedResources.h"
#include "ui/JuceCompat.h"

namespace
{
// The four tags an sfnt file (TrueType, OpenType/CFF, Apple TrueType, collection) starts with.
bool startsWithFontTag (const void* data, size_t size)
{
    if (data == nullptr || size < 12)
        return false;

    const auto* b = static_cast<const unsigned char*> (data);
    const auto tag = ((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | (juce::uint32) b[3];

    return tag == 0x00010000u || tag == 0x4f54544fu /* OTTO */ || tag == 0x74727565u /* true */
           || tag == 0x74746366u /* ttcf */;
}

juce::Typeface::Ptr createEmbeddedTypeface (const char* resourceName)
{
    int size = 0;
    const auto* data = findEmbeddedResource (resourceName, size);
    return createTypefaceFromFontData (data, (size_t) juce::jmax (0, size));
}

// JUCE's leak detectors count live objects when their own statics are destroyed, and statics die in
// the reverse order of their creation. Making one glyph first creates the glyph counters before
// the typefaces, so the typefaces (which load glyphs later) are gone before they count.
void createGlyphLeakCounters()
{
    juce::CustomTypeface face;
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    face.addGlyph ('x', square, 1.0f);
}

// Created together, in this order, on the first request from any thread; they stay until the
// process ends.
struct EmbeddedTypefaces
{
    EmbeddedTypefaces()
    {
        createGlyphLeakCounters();
        montserratMedium = createEmbeddedTypeface ("MontserratMedium_ttf");
        montserratLight = createEmbeddedTypeface ("MontserratLight_ttf");
        montserratBold = createEmbeddedTypeface ("MontserratBold_ttf");
        jostBlack = createEmbeddedTypeface ("JostBlack_ttf");
    }

    juce::Typeface::Ptr montserratMedium, montserratLight, montserratBold, jostBlack;
};

const EmbeddedTypefaces& typefaces()
{
    static const EmbeddedTypefaces faces;
    return faces;
}

const juce::Typeface::Ptr& montserratMediumTypeface() { return typefaces().montserratMedium; }
const juce::Typeface::Ptr& montserratLightTypeface() { return typefaces().montserratLight; }
const juce::Typeface::Ptr& montserratBoldTypeface() { return typefaces().montserratBold; }
const juce::Typeface::Ptr& jostBlackTypeface() { return typefaces().jostBlack; }

const juce::String& montserratFamily()
{
    static const juce::String name ("Montserrat");
    return name;
}

const juce::String& jostFamily()
{
    static const juce::String name ("Jost");
    return name;
}

juce::Font makeEmbeddedFont (const juce::String& family, float heightInPixels, int styleFlags,
                             const juce::Typeface::Ptr& face, bool fallback)
{
    ensureEmbeddedTypefaces();
    return zarnok::compat::FontOptions (family, heightInPixels, styleFlags)
        .withTypeface (face)
        .withFallbackEnabled (fallback)
        .makeFont();
}
} // namespace

bool isFontFileData (const void* data, size_t sizeInBytes) { return startsWithFontTag (data, sizeInBytes); }

juce::Typeface::Ptr createTypefaceFromFontData (const void* data, size_t sizeInBytes)
{
    // Creating a typeface from bytes that are not a font crashes this JUCE.
    if (! startsWithFontTag (data, sizeInBytes))
        return nullptr;

    return zarnok::compat::createTypefaceFromMemory (data, sizeInBytes);
}

void ensureEmbeddedTypefaces() { typefaces(); }

juce::Font montserratBoldFont (float heightInPixels)
{
    return makeEmbeddedFont (montserratFamily(), heightInPixels, juce::Font::bold, montserratBoldTypeface(), false);
}

juce::Font montserratMediumFont (float heightInPixels)
{
    return makeEmbeddedFont (montserratFamily(), heightInPixels, juce::Font::plain, montserratMediumTypeface(), false);
}

juce::Font montserratMediumFontWithFallback (float heightInPixels)
{
    return makeEmbeddedFont (montserratFamily(), heightInPixels, juce::Font::plain, montserratMediumTypeface(), true);
}

juce::Font jostFont (float heightInPixels)
{
    return makeEmbeddedFont (jostFamily(), heightInPixels, juce::Font::plain, jostBlackTypeface(), false);
}

juce::Typeface::Ptr embeddedTypefaceForName (const juce::Font& font)
{
    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        if (name.contains ("light"))
            return montserratLightTypeface();

        return font.isBold() ? montserratBoldTypeface() : montserratMediumTypeface();
    }

    if (name.contains ("jost"))
        return jostBlackTypeface();

    return montserratMediumTypeface();
}

juce::Typeface::Ptr embeddedTypeface (EmbeddedTypeface which)
{
    switch (which)
    {
        case EmbeddedTypeface::montserratMedium: return montserratMediumTypeface();
        case EmbeddedTypeface::montserratLight:  return montserratLightTypeface();
        case EmbeddedTypeface::montserratBold:   return montserratBoldTypeface();
        case EmbeddedTypeface::jostBlack:        return jostBlackTypeface();
    }

    return nullptr;
}
