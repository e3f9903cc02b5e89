/*
 * Checks the embedded resource tables and findEmbeddedResource: exact name lookup, null-and-zero
 * on a miss, matching on the name hash, and that the name and file-name tables agree with an
 * expected list. It also checks the exact bytes of the twenty factory presets and that the fonts
 * and images decode through JUCE. lookUp starts from a nonzero size so each test can tell whether
 * the lookup wrote it. Each preset is rebuilt from an ExpectedPreset row and presetParameterOrder,
 * compared byte for byte, then parsed as XML.
 */
#include "engine/EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace
{
// First line of every preset, which the default preset text must start with.
constexpr auto xmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

struct Resource
{
    const char* bytes = nullptr;
    int size = 12345; // the lookup must overwrite it, also when it finds nothing
};

Resource lookUp (const char* name)
{
    Resource r;
    // Returns the data pointer and writes the byte count through the reference.
    r.bytes = findEmbeddedResource (name, r.size);
    return r;
}

// The length comes from size, not from a terminator.
juce::String asText (const Resource& r) { return juce::String::fromUTF8 (r.bytes, r.size); }

TEST (EmbeddedResources, DefaultPresetIsFoundByItsResourceName)
{
    const auto r = lookUp ("Default_zar");
    ASSERT_NE (r.bytes, nullptr);
    // 618 bytes, the same size as the Default row in expectedPresets.
    EXPECT_EQ (r.size, 618);
    EXPECT_TRUE (asText (r).startsWith (xmlDeclaration));
}

TEST (EmbeddedResources, UnknownNamesGiveNullAndSizeZero)
{
    // Case changes, a trailing blank, the dotted file name, a prefix, an empty string and a
    // doubled name all miss.
    for (auto* name : { "Default.zar", "default_zar", "DEFAULT_ZAR", "Default_zar ", "Default", "", "x",
                        "Default_zarDefault_zar" })
    {
        const auto r = lookUp (name);
        EXPECT_EQ (r.bytes, nullptr) << '"' << name << '"';
        EXPECT_EQ (r.size, 0) << '"' << name << '"';
    }

    // A null name also gives null and size zero.
    const auto r = lookUp (nullptr);
    EXPECT_EQ (r.bytes, nullptr);
    EXPECT_EQ (r.size, 0);
}

// The lookup compares only the 32-bit name hash (31 * h + byte, bytes taken as signed), the rule the
// generated binary-data lookup uses; these names share the hash of "Default_zar".
TEST (EmbeddedResources, LookupMatchesOnTheNameHashWithSignedBytes)
{
    const auto expected = lookUp ("Default_zar");

    // Each of these must come back with the very pointer and size found for Default_zar.
    for (auto* sameHash : { "Default_zbS", "Default_ze\xF6" })
    {
        const auto r = lookUp (sameHash);
        EXPECT_EQ (r.bytes, expected.bytes) << sameHash;
        EXPECT_EQ (r.size, expected.size) << sameHash;
    }
}

// Table order: the twenty presets, then fonts and images mixed.
const char* const expectedNames[] {
    "Bass_Squasher_zar",     "Dramatic_Rooms_zar",    "In_Yo_Face_Vocals_zar",    "Kick_Attack_zar",
    "Overheads_Goodness_zar", "Take_The_Edge_Off_zar", "Default_zar",              "Big_Snap_zar",
    "Light_Compression_zar", "All_To_Eleven_zar",     "Amp_Booster_zar",          "Make_It_Tight_zar",
    "Clean_Guitar_Sustain_zar", "Fingerstyle_Bass_zar", "Parallel_Drum_Punch_zar", "Gentle_Vocal_Level_zar",
    "Backing_Vocal_Body_zar", "Acoustic_Glue_zar",    "Gentle_Keys_zar",          "Parallel_Grit_zar",
    "TIW_PEDALS_OD_LED_png", "JostBlack_ttf",         "RUV_PEDALS_CMP_TOGGLE_png", "RUV_PEDALS_OD_KNOB_png",
    "MontserratBold_ttf",    "MontserratLight_ttf",   "MontserratMedium_ttf",     "PEDALS_BG_png",
    "PEDALS_WHITE_KNOB_png",
};

TEST (EmbeddedResources, TablesListEveryResourceInOrderAndEveryNameResolves)
{
    // Checked at compile time, so the list and the table cannot drift apart in length.
    static_assert (std::size (expectedNames) == embeddedResourceCount);
    // The names table carries one extra null entry after the last name.
    EXPECT_EQ (embeddedResourceNames[embeddedResourceCount], nullptr);

    // Counting distinct data pointers shows that no two resources share data.
    std::set<const char*> distinctBytes;

    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        SCOPED_TRACE (expectedNames[i]);
        ASSERT_NE (embeddedResourceNames[i], nullptr);
        ASSERT_NE (embeddedResourceFileNames[i], nullptr);
        EXPECT_STREQ (embeddedResourceNames[i], expectedNames[i]);

        // A resource name is its file name with the blanks and the dot replaced by '_'.
        EXPECT_EQ (juce::String (embeddedResourceFileNames[i]).replaceCharacter (' ', '_').replaceCharacter ('.', '_'),
                   expectedNames[i]);

        const auto r = lookUp (embeddedResourceNames[i]);
        ASSERT_NE (r.bytes, nullptr);
        EXPECT_GT (r.size, 0);
        distinctBytes.insert (r.bytes);
    }

    EXPECT_EQ ((int) distinctBytes.size(), embeddedResourceCount);
}

//==============================================================================
struct ExpectedPreset
{
    // Each row holds the resource name, file name and byte count, whether lines end in CR LF, and
    // the six varying values exactly as written in the file text.
    const char* name;
    const char* fileName;
    int size;
    bool crlf;
    const char* globalMix;
    const char* hpfHz;
    const char* lpfHz;
    const char* limiterButton;
    const char* velkCompression;
    const char* velkOutput;
};

// In resource-table order.
const ExpectedPreset expectedPresets[] {
    { "Bass_Squasher_zar", "Bass Squasher.zar", 664, true, "100.0", "0.0", "20001.0", "1.0", "7.309999942779541", "-2.010000228881836" },
    { "Dramatic_Rooms_zar", "Dramatic Rooms.zar", 619, false, "100.0", "0.0", "20001.0", "0.0", "10.0", "0.0" },
    { "In_Yo_Face_Vocals_zar", "In Yo Face Vocals.zar", 664, true, "100.0", "0.0", "20001.0", "1.0", "5.389999866485596", "-1.320000290870667" },
    { "Kick_Attack_zar", "Kick Attack.zar", 650, true, "100.0", "0.0", "20001.0", "0.0", "6.0", "-2.110000371932983" },
    { "Overheads_Goodness_zar", "Overheads Goodness.zar", 678, true, "100.0", "224.6976470947266", "20001.0", "1.0", "7.649999618530273", "-0.990000307559967" },
    { "Take_The_Edge_Off_zar", "Take The Edge Off.zar", 664, true, "100.0", "0.0", "20001.0", "1.0", "2.029999971389771", "-3.610000371932983" },
    { "Default_zar", "Default.zar", 618, false, "100.0", "0.0", "20001.0", "0.0", "5.0", "0.0" },
    { "Big_Snap_zar", "Big Snap.zar", 618, false, "100.0", "0.0", "20001.0", "1.0", "9.0", "2.0" },
    { "Light_Compression_zar", "Light Compression.zar", 618, false, "100.0", "0.0", "20001.0", "1.0", "4.0", "0.0" },
    { "All_To_Eleven_zar", "All To Eleven.zar", 620, false, "100.0", "0.0", "20001.0", "1.0", "10.0", "16.0" },
    { "Amp_Booster_zar", "Amp Booster.zar", 620, false, "100.0", "250.0", "11000.0", "1.0", "5.0", "8.0" },
    { "Make_It_Tight_zar", "Make It Tight.zar", 619, false, "100.0", "150.0", "9000.0", "1.0", "6.0", "3.0" },
    { "Clean_Guitar_Sustain_zar", "Clean Guitar Sustain.zar", 618, false, "75.0", "0.0", "20001.0", "1.0", "4.2", "-1.5" },
    { "Fingerstyle_Bass_zar", "Fingerstyle Bass.zar", 618, false, "80.0", "0.0", "20001.0", "1.0", "4.8", "-2.0" },
    { "Parallel_Drum_Punch_zar", "Parallel Drum Punch.zar", 618, false, "35.0", "0.0", "20001.0", "1.0", "8.2", "-1.0" },
    { "Gentle_Vocal_Level_zar", "Gentle Vocal Level.zar", 618, false, "85.0", "0.0", "20001.0", "1.0", "3.5", "-1.5" },
    { "Backing_Vocal_Body_zar", "Backing Vocal Body.zar", 618, false, "65.0", "0.0", "20001.0", "1.0", "6.2", "-2.5" },
    { "Acoustic_Glue_zar", "Acoustic Glue.zar", 618, false, "60.0", "0.0", "20001.0", "1.0", "2.8", "-1.0" },
    { "Gentle_Keys_zar", "Gentle Keys.zar", 618, false, "70.0", "0.0", "20001.0", "1.0", "3.8", "-1.5" },
    { "Parallel_Grit_zar", "Parallel Grit.zar", 618, false, "30.0", "0.0", "20001.0", "1.0", "10.0", "3.0" },
};

// The order of PARAM rows in every preset: thirteen ids.
const char* const presetParameterOrder[] { "bypassOn",        "channelMode",     "filterButton", "globalMix",
                                           "hpfHz",           "inputGain",       "limiterButton", "lpfHz",
                                           "msDelayForPhase", "outputGain",      "velkCompression", "velkOutput",
                                           "wetPolarity" };

// Only six ids vary between presets. msDelayForPhase is always "0.00" and the rest "0.0".
juce::String valueTextFor (const ExpectedPreset& preset, const juce::String& id)
{
    if (id == "globalMix") return preset.globalMix;
    if (id == "hpfHz") return preset.hpfHz;
    if (id == "lpfHz") return preset.lpfHz;
    if (id == "limiterButton") return preset.limiterButton;
    if (id == "velkCompression") return preset.velkCompression;
    if (id == "velkOutput") return preset.velkOutput;
    if (id == "msDelayForPhase") return "0.00";
    return "0.0";
}

// The install compares bytes, so the whole file is rebuilt here line by line, line ends included.
std::string expectedPresetBytes (const ExpectedPreset& preset)
{
    // Declaration, blank line and root element; the thirteen PARAM rows and the closing tag
    // follow.
    juce::StringArray lines { xmlDeclaration, "", R"(<VELKParamsV1 filterOffSentinelsVersion="1">)" };
    for (auto* id : presetParameterOrder)
        lines.add ("  <PARAM id=\"" + juce::String (id) + "\" value=\"" + valueTextFor (preset, id) + "\"/>");
    lines.add ("</VELKParamsV1>");

    const auto eol = preset.crlf ? "\r\n" : "\n";
    // A line end follows every line, the last included: 3 header + 13 PARAM + 1 closing = 17.
    return (lines.joinIntoString (eol) + eol).toStdString();
}

TEST (EmbeddedResources, FactoryPresetsHoldTheShippedBytes)
{
    // The twenty presets fill the first twenty slots of both tables.
    static_assert (std::size (expectedPresets) == 20);

    for (size_t i = 0; i < std::size (expectedPresets); ++i)
    {
        const auto& preset = expectedPresets[i];
        SCOPED_TRACE (preset.name);

        // Row i must sit at table position i.
        EXPECT_STREQ (embeddedResourceNames[i], preset.name);
        EXPECT_STREQ (embeddedResourceFileNames[i], preset.fileName);

        const auto r = lookUp (preset.name);
        ASSERT_NE (r.bytes, nullptr);
        EXPECT_EQ (r.size, preset.size);

        const std::string bytes (r.bytes, (size_t) r.size);
        // Every file has 17 LF, and a CRLF file has 17 CR as well, so no line end mixes styles.
        const auto lineEnds = std::count (bytes.begin(), bytes.end(), '\n');
        const auto returns = std::count (bytes.begin(), bytes.end(), '\r');
        EXPECT_EQ (lineEnds, 17);
        EXPECT_EQ (returns, preset.crlf ? 17 : 0);
        EXPECT_EQ (bytes, expectedPresetBytes (preset));
    }
}

TEST (EmbeddedResources, FactoryPresetsParseAsParameterStates)
{
    for (const auto& preset : expectedPresets)
    {
        SCOPED_TRACE (preset.name);

        const auto xml = juce::parseXML (asText (lookUp (preset.name)));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("VELKParamsV1"));
        EXPECT_EQ (xml->getIntAttribute ("filterOffSentinelsVersion"), 1);
        // Thirteen children, read in document order against presetParameterOrder.
        ASSERT_EQ (xml->getNumChildElements(), 13);

        int row = 0;
        for (auto* param : xml->getChildIterator())
        {
            EXPECT_TRUE (param->hasTagName ("PARAM"));
            EXPECT_EQ (param->getStringAttribute ("id"), presetParameterOrder[row]);
            EXPECT_EQ (param->getStringAttribute ("value"), valueTextFor (preset, presetParameterOrder[row]));
            ++row;
        }
    }
}

//==============================================================================
TEST (EmbeddedResources, FontsLoadAsTheirTypefaces)
{
    const struct
    {
        const char* name;
        const char* family;
    } fonts[] {
        { "JostBlack_ttf", "Jost" },
        { "MontserratBold_ttf", "Montserrat" },
        { "MontserratLight_ttf", "Montserrat" },
        { "MontserratMedium_ttf", "Montserrat" },
    };

    for (const auto& font : fonts)
    {
        SCOPED_TRACE (font.name);
        const auto r = lookUp (font.name);
        ASSERT_NE (r.bytes, nullptr); // the typeface loader crashes on anything but font bytes
        ASSERT_GE (r.size, 4);
        // A file that is not TrueType stops here, before reaching the typeface loader.
        ASSERT_EQ (std::memcmp (r.bytes, "\0\1\0\0", 4), 0) << "not a TrueType file";

        // Builds the typeface straight from the embedded bytes.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (r.bytes, (size_t) r.size);
        ASSERT_NE (typeface, nullptr);
        // contains rather than equality, so a fuller typeface name still passes.
        EXPECT_TRUE (typeface->getName().contains (font.family)) << typeface->getName();
    }
}

TEST (EmbeddedResources, ImagesLoadAtTheirPixelSizes)
{
    const struct
    {
        const char* name;
        int width, height;
    } images[] {
        { "TIW_PEDALS_OD_LED_png", 84, 96 },    { "RUV_PEDALS_CMP_TOGGLE_png", 72, 72 },
        { "RUV_PEDALS_OD_KNOB_png", 121, 121 }, { "PEDALS_BG_png", 1024, 1056 },
        { "PEDALS_WHITE_KNOB_png", 128, 128 },
    };

    for (const auto& image : images)
    {
        SCOPED_TRACE (image.name);
        const auto r = lookUp (image.name);
        ASSERT_NE (r.bytes, nullptr);

        // loadFrom picks the format from the bytes themselves.
        const auto loaded = juce::ImageFileFormat::loadFrom (r.bytes, (size_t) r.size);
        ASSERT_TRUE (loaded.isValid());
        EXPECT_EQ (loaded.getWidth(), image.width);
        EXPECT_EQ (loaded.getHeight(), image.height);
        // Every listed image must carry an alpha channel.
        EXPECT_TRUE (loaded.hasAlphaChannel());
    }
}
} // namespace
