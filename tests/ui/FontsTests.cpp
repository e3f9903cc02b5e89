/*
 * Checks how font requests map onto four embedded typefaces, and how the fallback font and the
 * global look-and-feel behave. A table of family names is run through embeddedTypefaceForName and
 * through both look-and-feels, and all three must agree. Other tests check that each embedded face
 * is built once from its resource, that the font getters clamp height, that the fallback font
 * draws missing glyphs from the system face, and that font data is checked before use. The fixture
 * tests install ScopedGlobalLookAndFeel and compare rendered label pixels, so they rely on the
 * previous default being restored when the last holder ends.
 */
#include "engine/EmbeddedResources.h"
#include "support/CaseNames.h"
#include "ui/Fonts.h"
#include "ui/JuceCompat.h"
#include "ui/LookAndFeels.h"
#include "ui/UiHarness.h"

#include <random>

namespace
{
// Typeface pointers are compared by identity throughout, so a match means the very same object,
// not an equal copy.
juce::Typeface::Ptr face (EmbeddedTypeface which) { return embeddedTypeface (which); }

// One row of the mapping table: name labels the case through NameOfCase, family and bold build the
// requested font, and expected is the face all three resolvers must return.
struct RuleCase
{
    const char* name;
    const char* family;
    bool bold;
    EmbeddedTypeface expected;
};

class TypefaceRule : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P (TypefaceRule, MapsTheFontNameOntoAnEmbeddedTypeface)
{
    const auto& c = GetParam();
    const juce::Font font (c.family, 14.0f, c.bold ? juce::Font::bold : juce::Font::plain);

    // The free function and both look-and-feels must give the same face, so neither look-and-feel
    // can drift from the rule.
    EXPECT_EQ (embeddedTypefaceForName (font), face (c.expected));
    EXPECT_EQ (ZarGlobalLNF().getTypefaceForFont (font), face (c.expected));
    EXPECT_EQ (DromLookAndFeel().getTypefaceForFont (font), face (c.expected));
}

// Family matching ignores case. A name with Light stays Light even when bold. Jost maps to Jost
// Black with or without bold. Any other family, including the framework's sans-serif placeholder,
// falls to Montserrat Medium, even in bold.
INSTANTIATE_TEST_SUITE_P (Fonts, TypefaceRule, ::testing::Values (
    RuleCase { "light in capitals", "MONTSERRAT LIGHT", false, EmbeddedTypeface::montserratLight },
    RuleCase { "light stays light in bold", "Montserrat Light", true, EmbeddedTypeface::montserratLight },
    RuleCase { "montserrat in bold", "Montserrat", true, EmbeddedTypeface::montserratBold },
    RuleCase { "montserrat in lower case", "montserrat", false, EmbeddedTypeface::montserratMedium },
    RuleCase { "montserrat medium", "Montserrat Medium", false, EmbeddedTypeface::montserratMedium },
    RuleCase { "jost", "Jost", false, EmbeddedTypeface::jostBlack },
    RuleCase { "jost in capitals and bold", "JOST", true, EmbeddedTypeface::jostBlack },
    RuleCase { "other family in bold", "Arial", true, EmbeddedTypeface::montserratMedium },
    RuleCase { "default sans serif", "<Sans-Serif>", false, EmbeddedTypeface::montserratMedium },
    RuleCase { "other family", "DejaVu Sans", false, EmbeddedTypeface::montserratMedium }),
    NameOfCase());

TEST (Fonts, EmbeddedTypefacesComeFromTheirResources)
{
    // Each embedded face with the family and style words its typeface must report.
    const struct
    {
        EmbeddedTypeface which;
        const char* family;
        const char* style;
    } cases[] = {
        { EmbeddedTypeface::montserratMedium, "Montserrat", "Medium" },
        { EmbeddedTypeface::montserratLight, "Montserrat", "Light" },
        { EmbeddedTypeface::montserratBold, "Montserrat", "Bold" },
        { EmbeddedTypeface::jostBlack, "Jost", "Black" },
    };

    for (const auto& c : cases)
    {
        const auto t = face (c.which);
        ASSERT_NE (t, nullptr) << c.family << " " << c.style;
        EXPECT_TRUE (t->getName().containsIgnoreCase (c.family)) << t->getName();
        // The style word is searched in name plus style together, so the check passes whichever of
        // the two fields carries the weight.
        EXPECT_TRUE ((t->getName() + " " + t->getStyle()).containsIgnoreCase (c.style)) << t->getName() << " " << t->getStyle();
        // A second request must return the same pointer, which shows each face is created once and
        // then reused.
        EXPECT_EQ (face (c.which), t) << "created once";
    }
}

TEST (Fonts, GettersCarryTheirTypefaceAndHeight)
{
    const struct
    {
        // A getter takes a height and returns a font set to its face and boldness.
        juce::Font (*getter) (float);
        EmbeddedTypeface expected;
        bool bold;
    } cases[] = {
        { montserratBoldFont, EmbeddedTypeface::montserratBold, true },
        { montserratMediumFont, EmbeddedTypeface::montserratMedium, false },
        { jostFont, EmbeddedTypeface::jostBlack, false },
    };

    for (const auto& c : cases)
    {
        const auto font = c.getter (17.5f);
        EXPECT_EQ (font.getTypefacePtr(), face (c.expected));
        EXPECT_FLOAT_EQ (font.getHeight(), 17.5f);
        EXPECT_EQ (font.isBold(), c.bold);

        // The framework's limits.
        EXPECT_FLOAT_EQ (c.getter (0.0f).getHeight(), 0.1f);
        // At both ends the height is clamped: 0 becomes 0.1 and 20000 becomes 10000.
        EXPECT_FLOAT_EQ (c.getter (20000.0f).getHeight(), 10000.0f);
    }
}

// Takes one character's outline straight from the font's typeface, with no layout, so two fonts
// can be compared shape for shape.
juce::Path outlineOf (juce::Font font, juce::juce_wchar c)
{
    juce::Path p;
    font.getTypefacePtr()->getOutlineForGlyph ((int) c, p);
    return p;
}

// Montserrat has no Armenian; the platform's sans-serif face has.
TEST (Fonts, OnlyTheFallbackFontDrawsGlyphsItsFaceLacksFromTheSystemFace)
{
    // 0x10ffff is the last Unicode code point; the test expects Montserrat to give it the same
    // missing-glyph outline as Armenian.
    const juce::juce_wchar armenianAyb = 0x531, unmapped = 0x10ffff;
    // Resolves the platform's sans-serif typeface and wraps it in a font, the reference for the
    // fallback's shapes and widths.
    const auto system = juce::Font (juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain)));
    // Without a system face that draws Armenian, the fallback could not be told apart, so the test
    // stops here.
    ASSERT_FALSE (outlineOf (system, armenianAyb).isEmpty()) << "no system face with Armenian here";

    const auto noFallback = montserratMediumFont (20.0f);
    const auto withFallback = montserratMediumFontWithFallback (20.0f);

    EXPECT_EQ (outlineOf (noFallback, armenianAyb), outlineOf (noFallback, unmapped)) << "the face's missing-glyph box";
    EXPECT_EQ (outlineOf (withFallback, armenianAyb), outlineOf (system, armenianAyb));
    EXPECT_EQ (outlineOf (withFallback, 'A'), outlineOf (noFallback, 'A'));

    EXPECT_FLOAT_EQ (withFallback.getStringWidth ("AVA"), noFallback.getStringWidth ("AVA")) << "kerning kept within a run";
    // Widths add per run: Montserrat's width for A plus the system face's width for Ayb at the
    // same height 20, within 0.01.
    EXPECT_NEAR (withFallback.getStringWidthFloat (juce::String ("A") + juce::String::charToString (armenianAyb)),
                 noFallback.getStringWidthFloat ("A") + system.withHeight (20.0f).getStringWidthFloat (juce::String::charToString (armenianAyb)), 0.01f);
    // The fallback font still reports Montserrat and a plain weight; only its glyph lookup
    // differs.
    EXPECT_TRUE (withFallback.getTypefaceName().containsIgnoreCase ("montserrat"));
    EXPECT_FALSE (withFallback.isBold());

    // Drawn, too: the run from the system face shows up.
    const auto drawn = [armenianAyb] (const juce::Font& f)
    {
        // Draws the single Armenian character in white on a 60x30 image at baseline 22.
        return velk::test::render (60, 30, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (f);
            g.drawSingleLineText (juce::String::charToString (armenianAyb), 5, 22);
        });
    };
    // More than 10 differing pixels shows that the system face's glyph was drawn in place of the
    // missing-glyph box.
    EXPECT_GT (velk::test::countDifferingPixels (drawn (withFallback), drawn (noFallback)), 10);
}

// Bytes that are not a font must give a null typeface instead of crashing inside the framework.
TEST (Fonts, TypefaceFromBytesRejectsWhatIsNotAFont)
{
    // Sizes are filled in by findEmbeddedResource.
    int pngSize = 0, fontSize = 0;
    const auto* png = findEmbeddedResource ("PEDALS_WHITE_KNOB_png", pngSize);
    const auto* font = findEmbeddedResource ("MontserratMedium_ttf", fontSize);
    ASSERT_NE (png, nullptr);
    ASSERT_NE (font, nullptr);

    // The fixed seed 7 makes the noise, and so the result, the same on every run.
    std::mt19937 rng (7);
    juce::MemoryBlock taggedNoise (4096);
    for (size_t i = 0; i < taggedNoise.getSize(); ++i)
        taggedNoise[i] = (char) (rng() & 0xff);

    // The first 200 bytes of a real font: a genuine header with the rest of the file cut off.
    const juce::MemoryBlock truncatedFont (font, 200);

    // After each tag the buffer passes the header check isFontFileData, yet the rest is noise, so
    // creation must return null instead of trusting the header.
    for (const char* tag : { "OTTO", "true", "ttcf", "\x00\x01\x00\x00" })
    {
        memcpy (taggedNoise.getData(), tag, 4);
        EXPECT_TRUE (isFontFileData (taggedNoise.getData(), taggedNoise.getSize()));
        EXPECT_EQ (createTypefaceFromFontData (taggedNoise.getData(), taggedNoise.getSize()), nullptr);
    }

    EXPECT_FALSE (isFontFileData (png, (size_t) pngSize));
    EXPECT_EQ (createTypefaceFromFontData (png, (size_t) pngSize), nullptr);
    EXPECT_EQ (createTypefaceFromFontData (nullptr, 0), nullptr);
    // Three bytes are too few to hold even a four-byte tag.
    EXPECT_EQ (createTypefaceFromFontData (font, 3), nullptr);
    EXPECT_EQ (createTypefaceFromFontData (truncatedFont.getData(), truncatedFont.getSize()), nullptr);

    // The whole resource must still load, so the rejections above do not come from a check that
    // rejects everything.
    const auto good = createTypefaceFromFontData (font, (size_t) fontSize);
    ASSERT_NE (good, nullptr);
    EXPECT_TRUE (good->getName().containsIgnoreCase ("Montserrat"));
}

//==============================================================================
// The framework resolves typefaces through the default look-and-feel only.
class GlobalLookAndFeel : public ::testing::Test
{
protected:
    // Snapshots a 200x24 label in white on a fixed dark background; a null font leaves the label
    // with whatever default the current look-and-feel gives it.
    static juce::Image renderLabel (const juce::Font* font)
    {
        juce::Label label ({}, "Quartz Glyph 0123");
        if (font != nullptr)
            label.setFont (*font);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff2d2d2d));
        label.setSize (200, 24);
        return velk::test::snapshot (label);
    }
};

TEST_F (GlobalLookAndFeel, DefaultFontsOfLabelsEditorsAndButtonsRenderInMontserratMedium)
{
    const auto medium = face (EmbeddedTypeface::montserratMedium);
    // If the framework already gave labels this face, the checks below would pass without the
    // global look-and-feel.
    ASSERT_NE (juce::Label().getFont().getTypefacePtr(), medium) << "the framework default already is the embedded face";

    // The holder lives to the end of the test, and the components created after it must pick up
    // the embedded face.
    zarnok::ui::ScopedGlobalLookAndFeel global;

    juce::Label label;
    juce::TextEditor editor;
    juce::TextButton button ("b");
    button.setSize (80, 30);

    EXPECT_EQ (label.getFont().getTypefacePtr(), medium);
    EXPECT_EQ (editor.getFont().getTypefacePtr(), medium);
    // The button's font is asked of its look-and-feel at a button height of 30.
    EXPECT_EQ (button.getLookAndFeel().getTextButtonFont (button, 30).getTypefacePtr(), medium);
    EXPECT_EQ (juce::Font().getTypefacePtr(), medium);
    // A bold Montserrat request made under the global look-and-feel maps to Montserrat Bold, as in
    // the rule table.
    EXPECT_EQ (juce::Font ("Montserrat", 12.0f, juce::Font::bold).getTypefacePtr(), face (EmbeddedTypeface::montserratBold));
}

TEST_F (GlobalLookAndFeel, LabelPixelsMatchTheEmbeddedTypeface)
{
    // Rendered before installing, so it shows the framework's own default font.
    const auto withoutGlobal = renderLabel (nullptr);

    zarnok::ui::ScopedGlobalLookAndFeel global;
    const auto withGlobal = renderLabel (nullptr);
    // Explicit Medium at height 15; zero differing pixels below means the global default label
    // font is this face at this height.
    const auto explicitMedium = juce::Font (face (EmbeddedTypeface::montserratMedium)).withHeight (15.0f);
    const auto reference = renderLabel (&explicitMedium);

    velk::test::saveIfRequested (withoutGlobal, "fonts/label-framework-default");
    velk::test::saveIfRequested (withGlobal, "fonts/label-global-lnf");
    velk::test::saveIfRequested (reference, "fonts/label-explicit-medium");

    EXPECT_EQ (velk::test::countDifferingPixels (withGlobal, reference), 0);
    // More than 50 pixels must differ from the framework default, so the match above cannot come
    // from two equal defaults.
    EXPECT_GT (velk::test::countDifferingPixels (withGlobal, withoutGlobal), 50);
}

TEST_F (GlobalLookAndFeel, SharedWhileAnyHolderLivesAndRestoresThePreviousDefault)
{
    // A local look-and-feel acts as a host's own default, which the holders must put back.
    juce::LookAndFeel_V4 hostDefault;
    juce::LookAndFeel::setDefaultLookAndFeel (&hostDefault);

    {
        auto first = std::make_unique<zarnok::ui::ScopedGlobalLookAndFeel>();
        auto* installed = &juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_NE (dynamic_cast<ZarGlobalLNF*> (installed), nullptr);

        {
            // A second holder shares the installed instance instead of installing another.
            // Releasing the first holder out of order leaves that instance in place.
            zarnok::ui::ScopedGlobalLookAndFeel second;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);
            first.reset();
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);
            EXPECT_TRUE (zarnok::ui::ScopedGlobalLookAndFeel::isInstalled());
        }

        // Once the last holder ends, nothing is installed and the host's default is back.
        EXPECT_FALSE (zarnok::ui::ScopedGlobalLookAndFeel::isInstalled());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hostDefault);
    }

    // No stale answer from the typeface cache survives the restore.
    EXPECT_NE (juce::Label().getFont().getTypefacePtr(), face (EmbeddedTypeface::montserratMedium));

    // Clears the default before hostDefault goes out of scope, so the framework is not left
    // pointing at a destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace
