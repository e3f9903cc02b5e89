#pragma once

// The few newer JUCE calls this code is written against, in the form this JUCE (7.0.5) offers.
// Keep every version difference here.

#include <juce_graphics/juce_graphics.h>

#include <map>

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace zarnok::compat
{
// JUCE 7 has no per-font fallback switch: a glyph missing from a typeface made from font bytes
// draws as that face's "missing" box. A font with fallback enabled gets this typeface instead:
// glyphs from its own face, and those the face lacks from the platform's default sans-serif face.
class TypefaceWithSystemFallback final : public juce::Typeface
{
public:
    explicit TypefaceWithSystemFallback (juce::Typeface::Ptr face)
        : juce::Typeface (face->getName() + " with fallback", face->getStyle()),
          primary (std::move (face)),
          fallback (juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain)))
    {
        primary->getOutlineForGlyph ((int) unmappedCharacter, missingOutline);
        missingWidth = primary->getStringWidth (juce::String::charToString (unmappedCharacter));
    }

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }

    float getStringWidth (const juce::String& text) override
    {
        float width = 0.0f;
        forEachRun (text, [&] (juce::Typeface& face, const juce::String& run) { width += face.getStringWidth (run); });
        return width;
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        xOffsets.add (0.0f);
        float x = 0.0f;

        forEachRun (text, [&] (juce::Typeface& face, const juce::String& run)
        {
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            face.getGlyphPositions (run, runGlyphs, runOffsets);

            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs[i]);
                xOffsets.add (x + runOffsets[i + 1]);
            }

            x += runOffsets.getLast();
        });
    }

    // Glyph numbers of these faces are character codes, so the character decides the face.
    bool getOutlineForGlyph (int glyph, juce::Path& path) override { return faceFor ((juce::juce_wchar) glyph).getOutlineForGlyph (glyph, path); }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
    {
        return faceFor ((juce::juce_wchar) glyph).getEdgeTableForGlyph (glyph, transform, fontHeight);
    }

    bool hasOwnGlyph (juce::juce_wchar c)
    {
        if (fallback == nullptr || c == unmappedCharacter)
            return true;

        const juce::ScopedLock sl (lock);
        const auto known = ownGlyphs.find (c);
        if (known != ownGlyphs.end())
            return known->second;

        // An unmapped character gets the face's "missing" glyph, the same as any other unmapped one.
        juce::Path outline;
        primary->getOutlineForGlyph ((int) c, outline);
        const auto own = outline != missingOutline || primary->getStringWidth (juce::String::charToString (c)) != missingWidth;
        ownGlyphs.emplace (c, own);
        return own;
    }

private:
    static constexpr juce::juce_wchar unmappedCharacter = 0x10ffff;

    juce::Typeface::Ptr primary, fallback;
    juce::Path missingOutline;
    float missingWidth = 0.0f;
    juce::CriticalSection lock;
    std::map<juce::juce_wchar, bool> ownGlyphs;

    juce::Typeface& faceFor (juce::juce_wchar c) { return hasOwnGlyph (c) ? *primary : *fallback; }

    template <typename RunFunction>
    void forEachRun (const juce::String& text, RunFunction&& runFunction)
    {
        juce::String run;
        bool runIsOwn = true;

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            const auto own = hasOwnGlyph (c);

            if (own != runIsOwn && run.isNotEmpty())
            {
                runFunction (runIsOwn ? *primary : *fallback, run);
                run.clear();
            }

            runIsOwn = own;
            run += juce::String::charToString (c);
        }

        if (run.isNotEmpty())
            runFunction (runIsOwn ? *primary : *fallback, run);
    }
};

// One fallback-enabled typeface per face, kept as long as the process.
inline juce::Typeface::Ptr withSystemFallback (const juce::Typeface::Ptr& face)
{
    static juce::CriticalSection lock;
    static std::map<juce::Typeface*, juce::Typeface::Ptr> made;

    const juce::ScopedLock sl (lock);
    auto& entry = made[face.get()];
    if (entry == nullptr)
        entry = new TypefaceWithSystemFallback (face);
    return entry;
}

// Stand-in for juce::FontOptions: a family name, a height, style flags, an optional typeface and
// the font-fallback switch, turned into a juce::Font.
class FontOptions
{
public:
    FontOptions() = default;
    FontOptions (const juce::String& familyName, float heightInPixels, int styleFlags)
        : name (familyName), height (heightInPixels), style (styleFlags)
    {
    }

    FontOptions withTypeface (juce::Typeface::Ptr face) const
    {
        auto copy = *this;
        copy.typeface = std::move (face);
        return copy;
    }

    FontOptions withFallbackEnabled (bool enabled = true) const
    {
        auto copy = *this;
        copy.fallback = enabled;
        return copy;
    }

    FontOptions withHeight (float newHeight) const
    {
        auto copy = *this;
        copy.height = newHeight;
        return copy;
    }

    // A font without its own typeface gets one from the default look-and-feel's lookup, where
    // JUCE 7 applies no fallback of its own.
    juce::Font makeFont() const
    {
        const auto clampedHeight = juce::jlimit (0.1f, 10000.0f, height);
        if (typeface != nullptr)
            return juce::Font (fallback ? withSystemFallback (typeface) : typeface).withHeight (clampedHeight);
        return juce::Font (name, clampedHeight, style);
    }

    bool isFallbackEnabled() const noexcept { return fallback; }

private:
    juce::String name;
    float height = 12.0f;
    int style = juce::Font::plain;
    juce::Typeface::Ptr typeface;
    bool fallback = true;
};

// Forgets every typeface JUCE has resolved for a font name, after the default look-and-feel (which
// JUCE 7 asks for typefaces) changed. Besides its typeface cache, JUCE 7 keeps a private cache of
// the last 128 laid-out texts for each of four drawing calls, keyed by font name rather than
// typeface; drawing 128 new texts through each call evicts what the old typefaces laid out.
inline void forgetResolvedTypefaces()
{
    juce::Typeface::clearTypefaceCache();

    juce::Image scratch (juce::Image::SingleChannel, 1, 1, false);
    juce::Graphics g (scratch);
    g.setFont (juce::Font (1.0f));

    for (int i = 0; i < 128; ++i)
    {
        const auto text = "evict" + juce::String (i);
        g.drawSingleLineText (text, 0, 0);
        g.drawMultiLineText (text, 0, 0, 1);
        g.drawText (text, juce::Rectangle<float> (1.0f, 1.0f), juce::Justification::left, false);
        g.drawFittedText (text, juce::Rectangle<int> (1, 1), juce::Justification::left, 1);
    }
}

// JUCE 7 hands any bytes to FreeType and crashes (null face) when FreeType cannot open them; later
// versions return null. Callers check the file tag first; this also asks FreeType before JUCE does.
inline juce::Typeface::Ptr createTypefaceFromMemory (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0)
        return nullptr;

   #if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return nullptr;

    FT_Face face = nullptr;
    const auto opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) sizeInBytes, 0, &face) == 0;
    if (opened)
        FT_Done_Face (face);
    FT_Done_FreeType (library);

    if (! opened)
        return nullptr;
   #endif

    return juce::Typeface::createSystemTypefaceFor (data, sizeInBytes);
}
} // namespace zarnok::compat
