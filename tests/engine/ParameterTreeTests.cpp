/*
 * Tests the parameter-tree helpers: strict number parsing, checking loaded XML against the
 * parameter layout, normalising values into range, editing, stripping and copying rows, the
 * one-time filter-off migration, and a guarded binary-XML reader. One processor, built once for
 * the whole suite, supplies the layout of ids, ranges and defaults that the validator, normaliser
 * and reset helper consult. The fixture's helpers build XML text and value trees and read back
 * rows by id. Every test builds its own trees, so the tests do not depend on each other's order.
 */
#include "engine/ParameterTree.h"
#include "engine/VelkAudioProcessor.h"
#include "tests/engine/StateTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Every helper reads the layout only; one processor serves the whole suite.
class ParameterTree : public ::testing::Test
{
protected:
    // The processor is created before the first test and deleted after the last. Tests only read
    // its layout, so sharing it is harmless; a test that changed parameter values would leak those
    // values into later tests.
    static void SetUpTestSuite() { processor = new VelkAudioProcessor(); }
    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }

    // The validator and normaliser take this object to look up which ids exist and what their
    // ranges and defaults are.
    static const juce::AudioProcessorValueTreeState& state() { return processor->apvts; }

    static std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
    {
        auto element = juce::parseXML (text);
        // EXPECT rather than ASSERT: the failure is recorded with the offending text, and the null
        // result is still returned so the caller decides how to carry on.
        EXPECT_NE (element, nullptr) << text;
        return element;
    }

    static juce::ValueTree tree (const juce::String& text)
    {
        auto element = xml (text);
        // When parsing failed, an invalid tree is returned, so later checks fail instead of
        // dereferencing null.
        return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
    }

    static juce::String params (const juce::String& rows) { return "<VELKParamsV1>" + rows + "</VELKParamsV1>"; }
    static juce::String row (const char* id, const char* value)
    {
        // Attribute text is pasted in without escaping, so an id or value containing a quote or an
        // ampersand would make the whole document malformed.
        return juce::String ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
    }

    // Only direct children whose type is exactly "PARAM" are counted; the comparison is
    // case-sensitive, so "param" rows and rows nested inside other elements are not counted.
    static int rowsWithId (const juce::ValueTree& t, const juce::String& id)
    {
        int count = 0;
        for (const auto& child : t)
            count += child.getType().toString() == "PARAM" && child["id"].toString() == id ? 1 : 0;
        return count;
    }

    // Returns the value of the first matching direct PARAM child, or a void var when there is
    // none, so an isDouble check on a missing row fails.
    static juce::var valueOf (const juce::ValueTree& t, const juce::String& id)
    {
        for (const auto& child : t)
            if (child.getType().toString() == "PARAM" && child["id"].toString() == id)
                return child["value"];
        return {};
    }

    // Declared inline static so no separate definition is needed; it is null before the suite
    // starts and after it ends.
    inline static VelkAudioProcessor* processor = nullptr;
};
} // namespace

// The accepted forms cover surrounding whitespace (space, tab, newline), either sign, a leading or
// trailing decimal point, signed exponents, leading zeros, and 1e308, which is still finite.
TEST_F (ParameterTree, StrictNumberAcceptsPlainDecimals)
{
    const std::pair<const char*, double> accepted[] = {
        { "5", 5.0 },       { "  42 \t", 42.0 }, { "-3.25", -3.25 }, { "+.5", 0.5 },     { "7.", 7.0 },
        { "1E-3", 0.001 },  { "2.5e+2", 250.0 }, { "\n0\n", 0.0 },  { "-0.0", 0.0 },    { "00012", 12.0 },
        { "1e308", 1e308 }, { ".25e1", 2.5 },
    };

    for (const auto& [text, expected] : accepted)
    {
        // Starting from -1 catches a parser that returns true without writing, since none of the
        // expected values is -1.
        double value = -1.0;
        EXPECT_TRUE (parseStrictNumber (text, value)) << "'" << text << "'";
        EXPECT_DOUBLE_EQ (value, expected) << "'" << text << "'";
    }
}

TEST_F (ParameterTree, StrictNumberRejectsEverythingElseAndLeavesTheValueAlone)
{
    // The rejected forms include empty or blank text, a lone sign or point, a missing mantissa or
    // exponent digits, hex, a decimal comma, units, inf and nan, inner spaces, repeated signs or
    // points, a fractional exponent, and digits outside ASCII.
    const char* malformed[] = { "",    "   ",  ".",     "+",     "-",  "-e5",  "e5",   "1e",     "1e+",
                                "0x10", "1,5",  "12 dB", "inf",   "nan", "-inf", "1 2",  "--1",    "1..2",
                                "1e5.5", ".e1", "5%",   "1e 5",  "+-1", "١٢" };
    for (auto* text : malformed)
    {
        // The sentinel 77 shows that a rejected string leaves the output untouched.
        double value = 77.0;
        // Wrapped as UTF-8 because the last entry holds multi-byte characters, which a plain char
        // pointer would pass to juce::String as if it were ASCII.
        EXPECT_FALSE (parseStrictNumber (juce::CharPointer_UTF8 (text), value)) << "'" << text << "'";
        EXPECT_EQ (value, 77.0) << "'" << text << "'";
    }

    // Well formed, but not finite once read.
    for (auto* text : { "1e999", "-1e400" })
    {
        // Both strings are valid syntax but overflow to infinity when read, so the parser must
        // also check that the result is finite.
        double value = 0.0;
        EXPECT_FALSE (parseStrictNumber (text, value)) << text;
    }
}

// The validator only decides whether the structure can be loaded. Values out of range pass;
// duplicate ids pass only when their values read as equal doubles ("1" and "1.0"); row and root
// tag names ignore letter case, but ids do not; text, nested elements and any other child element
// fail.
TEST_F (ParameterTree, ValidatorAcceptsOnlyCleanRowsOfKnownParameters)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool valid;
    };
    const Case cases[] = {
        { "empty tree", params (""), true },
        { "some rows only", params (row ("inputGain", "3") + row ("hpfHz", "120")), true },
        { "root attributes are not examined", "<VELKParamsV1 junk=\"x\" filterOffSentinelsVersion=\"abc\">"
                                                  + row ("globalMix", "50") + "</VELKParamsV1>",
          true },
        { "out of range values are for the normaliser", params (row ("globalMix", "250")), true },
        { "duplicate rows with equal doubles", params (row ("inputGain", "1") + row ("inputGain", "1.0")), true },
        { "duplicate rows with different values", params (row ("inputGain", "1") + row ("inputGain", "2")), false },
        { "duplicate rows, the later one different", params (row ("hpfHz", "0") + row ("lpfHz", "5") + row ("hpfHz", "0")
                                                             + row ("lpfHz", "5.5")),
          false },
        { "row tags ignore letter case", params ("<param id=\"inputGain\" value=\"1\"/>"), true },
        { "root tag ignores letter case", "<velkparamsv1>" + row ("inputGain", "1") + "</velkparamsv1>", true },
        { "another root", "<VELKStateV1>" + row ("inputGain", "1") + "</VELKStateV1>", false },
        { "unknown id", params (row ("inputGain", "1") + row ("drive", "1")), false },
        { "id in another letter case", params (row ("inputgain", "1")), false },
        { "empty id", params (row ("", "1")), false },
        { "missing id", params ("<PARAM value=\"1\"/>"), false },
        { "missing value", params ("<PARAM id=\"inputGain\"/>"), false },
        { "empty value", params (row ("hpfHz", "")), false },
        { "inf value", params (row ("hpfHz", "inf")), false },
        { "value with a unit", params (row ("inputGain", "3 dB")), false },
        { "text content in the root", params ("hello" + row ("inputGain", "1")), false },
        { "text content in a row", params ("<PARAM id=\"inputGain\" value=\"1\">x</PARAM>"), false },
        { "nested element in a row", params ("<PARAM id=\"inputGain\" value=\"1\"><PARAM id=\"hpfHz\" value=\"0\"/></PARAM>"),
          false },
        { "another child element", params (row ("inputGain", "1") + "<EXTRA/>"), false },
    };

    for (const auto& c : cases)
    {
        auto element = xml (c.text);
        // ASSERT stops at a case whose own text does not parse, because such a case could not test
        // the validator.
        ASSERT_NE (element, nullptr) << c.what;
        EXPECT_EQ (validateStateXml (*element, state()), c.valid) << c.what;
    }
}

// The validator ignores letter case in the root tag but the normaliser does not, so a load must
// pass both checks. The normaliser returns false without editing the tree, shown by comparing
// against a deep copy made first.
TEST_F (ParameterTree, LowerCaseRootPassesTheValidatorButNotTheNormaliser)
{
    auto element = xml ("<velkparamsv1>" + row ("inputGain", "1") + "</velkparamsv1>");
    ASSERT_TRUE (validateStateXml (*element, state()));

    auto t = juce::ValueTree::fromXml (*element);
    const auto before = t.createCopy();
    EXPECT_FALSE (normaliseLoadedState (t, state()));
    EXPECT_TRUE (t.isEquivalentTo (before));

    // A default-constructed ValueTree is invalid; the normaliser refuses it.
    juce::ValueTree invalid;
    EXPECT_FALSE (normaliseLoadedState (invalid, state()));
}

// Traced values: hpfHz 123.4 becomes 123, 99999 is clamped to 20000 and 5 lands on 0; lpfHz
// 20000.6 rounds to 20001, 20000.4 rounds to 20000 and 3 is raised to 10; limiterButton 1.6 and 7
// both give 2; msDelayForPhase 1.234 snaps to 1.23; velkOutput " 2.5e1 " reads as 25 and is
// clamped to 16.
TEST_F (ParameterTree, NormaliserClampsAndSnapsIntoEachRange)
{
    struct Case
    {
        const char* id;
        const char* in;
        double out;
    };
    const Case cases[] = {
        { "globalMix", "250", 100.0 },       { "globalMix", "-3", 0.0 },         { "hpfHz", "5", 0.0 },
        { "hpfHz", "123.4", 123.0 },         { "hpfHz", "99999", 20000.0 },      { "lpfHz", "20000.6", 20001.0 },
        { "lpfHz", "20000.4", 20000.0 },     { "lpfHz", "3", 10.0 },             { "inputGain", "-99", -30.0 },
        { "velkCompression", "12", 10.0 },   { "limiterButton", "1.6", 2.0 },    { "limiterButton", "7", 2.0 },
        { "wetPolarity", "0.4", 0.0 },       { "msDelayForPhase", "1.234", (double) 1.23f },
        { "msDelayForPhase", "-1", 0.0 },    { "velkOutput", " 2.5e1 ", 16.0 },
    };

    for (const auto& c : cases)
    {
        auto t = tree (params (row (c.id, c.in)));
        // ASSERT, so the row checks below never run on a tree the normaliser refused.
        ASSERT_TRUE (normaliseLoadedState (t, state())) << c.id << " " << c.in;
        EXPECT_EQ (rowsWithId (t, c.id), 1);
        // The normalised value is stored as a double var, not left as the text it was read from.
        EXPECT_TRUE (valueOf (t, c.id).isDouble()) << c.id;
        // Compared as floats because the parameters hold floats; this is why 1.23 is written as
        // (double) 1.23f.
        EXPECT_FLOAT_EQ ((float) (double) valueOf (t, c.id), (float) c.out) << c.id << " " << c.in;
    }
}

// After normalising, root attributes and non-PARAM children are kept, the unknown id "drive" is
// dropped, and of the two inputGain rows the first (3) wins.
TEST_F (ParameterTree, NormalisedTreeHasOneRowPerParameterFirstRowWinning)
{
    auto t = tree ("<VELKParamsV1 filterOffSentinelsVersion=\"1\" note=\"kept\">" + row ("inputGain", "3")
                   + row ("inputGain", "4") + row ("drive", "1") + "<EXTRA a=\"b\"/>" + "</VELKParamsV1>");
    ASSERT_TRUE (normaliseLoadedState (t, state()));

    EXPECT_EQ (t["note"].toString(), "kept");
    EXPECT_EQ (t["filterOffSentinelsVersion"].toString(), "1");
    EXPECT_TRUE (t.getChildWithName ("EXTRA").isValid());
    EXPECT_EQ (rowsWithId (t, "drive"), 0);
    EXPECT_EQ ((double) valueOf (t, "inputGain"), 3.0);

    // The missing parameters come back at their defaults.
    const std::pair<const char*, double> defaults[] = {
        { "bypassOn", 0.0 },   { "outputGain", 0.0 },   { "velkCompression", 5.0 }, { "velkOutput", 0.0 },
        { "limiterButton", 0.0 }, { "channelMode", 0.0 }, { "hpfHz", 0.0 },         { "lpfHz", 20001.0 },
        { "filterButton", 0.0 }, { "wetPolarity", 0.0 }, { "msDelayForPhase", 0.0 }, { "globalMix", 100.0 },
    };
    // Each of these twelve parameters had no row in the input and must come back exactly once, at
    // its default.
    for (const auto& [id, value] : defaults)
    {
        EXPECT_EQ (rowsWithId (t, id), 1) << id;
        EXPECT_EQ ((double) valueOf (t, id), value) << id;
    }

    int rows = 0;
    for (const auto& child : t)
        rows += child.getType().toString() == "PARAM" ? 1 : 0;
    // 13 PARAM rows: inputGain plus the twelve restored defaults.
    EXPECT_EQ (rows, 13);
}

// Any row whose value fails to parse makes the normaliser return false and leave the tree exactly
// as it was, so every value is checked before anything is edited.
TEST_F (ParameterTree, NormaliserRejectsABadNumberWithoutTouchingTheTree)
{
    for (auto* bad : { "", "abc", "inf", "1e999" })
    {
        auto t = tree (params (row ("inputGain", "50") + row ("hpfHz", bad)));
        const auto before = t.createCopy();
        EXPECT_FALSE (normaliseLoadedState (t, state())) << "'" << bad << "'";
        EXPECT_TRUE (t.isEquivalentTo (before)) << "'" << bad << "'";
    }

    // A bad number in a row that is dropped anyway does not matter.
    auto t = tree (params (row ("inputGain", "1") + row ("inputGain", "junk") + row ("bypassOn", "junk")));
    // The inputGain "junk" row loses to the earlier duplicate and bypassOn is on the skip list, so
    // neither bad value is parsed, and normalising succeeds.
    EXPECT_TRUE (normaliseLoadedState (t, state(), { "bypassOn" }));
}

// Listed ids are removed in every copy and are not restored at their defaults: 12 children remain,
// the 13 parameters minus bypassOn.
TEST_F (ParameterTree, NormaliserSkipsListedIdsEntirely)
{
    auto t = tree (params (row ("bypassOn", "1") + row ("inputGain", "2") + row ("bypassOn", "1")));
    ASSERT_TRUE (normaliseLoadedState (t, state(), { "bypassOn" }));

    EXPECT_EQ (rowsWithId (t, "bypassOn"), 0);
    EXPECT_EQ ((double) valueOf (t, "inputGain"), 2.0);
    EXPECT_EQ (t.getNumChildren(), 12);
}

// Matching goes by the id attribute on a child of any type, so the OTHER element is updated and
// the later PARAM row keeps "2". With no match, a new PARAM row holding a double is appended at
// the end.
TEST_F (ParameterTree, SetParamValueUpdatesTheFirstMatchingRowOrAppendsOne)
{
    auto t = tree (params ("<OTHER id=\"inputGain\" value=\"1\"/>" + row ("inputGain", "2")));

    setParamValueInTree (t, "inputGain", 7.5);
    EXPECT_EQ ((double) t.getChild (0)["value"], 7.5) << "the first child of any type with that id";
    EXPECT_EQ (t.getChild (1)["value"].toString(), "2");

    setParamValueInTree (t, "globalMix", 40.0);
    // Three children: OTHER, the original inputGain row, and the appended globalMix row.
    ASSERT_EQ (t.getNumChildren(), 3);
    EXPECT_EQ (t.getChild (2).getType().toString(), "PARAM");
    EXPECT_EQ (t.getChild (2)["id"].toString(), "globalMix");
    EXPECT_TRUE (t.getChild (2)["value"].isDouble());
    EXPECT_EQ ((double) t.getChild (2)["value"], 40.0);
}

// Known ids are reset to their defaults, including the globalMix row nested inside GROUP. The
// unknown "drive" keeps its text, and parameters with no row get none, so the child count stays 4.
TEST_F (ParameterTree, SetAllToDefaultVisitsEveryRowButAddsNone)
{
    auto t = tree (params (row ("inputGain", "12") + row ("drive", "3")
                           + "<GROUP>" + row ("globalMix", "10") + "</GROUP>" + row ("lpfHz", "500")));
    setAllParamsToDefault (t, state());

    EXPECT_EQ ((double) valueOf (t, "inputGain"), 0.0);
    EXPECT_EQ ((double) valueOf (t, "lpfHz"), 20001.0);
    EXPECT_EQ (valueOf (t, "drive").toString(), "3");
    EXPECT_EQ ((double) t.getChildWithName ("GROUP").getChild (0)["value"], 100.0);
    EXPECT_EQ (t.getNumChildren(), 4);
}

// Removes the isStateA and presetName properties but keeps the migration marker. Removes every
// direct PARAM row with id bypassOn, however many there are, and leaves alone nested rows and
// other element types with that id.
TEST_F (ParameterTree, StripRemovesSlotPropertiesAndEveryTopLevelBypassRow)
{
    auto t = tree ("<VELKParamsV1 isStateA=\"1\" presetName=\"x\" filterOffSentinelsVersion=\"1\">" + row ("bypassOn", "1")
                   + row ("inputGain", "2") + row ("bypassOn", "0")
                   + "<GROUP>" + row ("bypassOn", "1") + "</GROUP>" + "<OTHER id=\"bypassOn\"/>" + "</VELKParamsV1>");
    stripSlotStateProperties (t);

    EXPECT_FALSE (t.hasProperty ("isStateA"));
    EXPECT_FALSE (t.hasProperty ("presetName"));
    EXPECT_TRUE (t.hasProperty ("filterOffSentinelsVersion"));
    EXPECT_EQ (rowsWithId (t, "bypassOn"), 0);
    EXPECT_EQ (rowsWithId (t, "inputGain"), 1);
    EXPECT_EQ (rowsWithId (t.getChildWithName ("GROUP"), "bypassOn"), 1) << "deeper rows are not visited";
    EXPECT_TRUE (t.getChildWithName ("OTHER").isValid()) << "only exact PARAM rows are removed";
}

// Every target row with the id is removed first, then a copy of the source's first row ("1", not
// the later "0") is appended at the end.
TEST_F (ParameterTree, CopyParamReplacesTheTargetsRowsWithTheSourcesFirst)
{
    auto source = tree (params (row ("inputGain", "1") + row ("bypassOn", "1") + row ("bypassOn", "0")));
    auto target = tree (params (row ("bypassOn", "0") + row ("globalMix", "5") + row ("bypassOn", "0")));

    EXPECT_TRUE (copyParamFromTree (source, target, "bypassOn"));
    EXPECT_EQ (rowsWithId (target, "bypassOn"), 1);
    EXPECT_EQ (target.getChild (target.getNumChildren() - 1)["id"].toString(), "bypassOn") << "appended at the end";
    EXPECT_EQ (valueOf (target, "bypassOn").toString(), "1");

    // The copy is deep: editing it leaves the source alone.
    setParamValueInTree (target, "bypassOn", 0.0);
    EXPECT_EQ (valueOf (source, "bypassOn").toString(), "1");

    auto noBypass = tree (params (row ("inputGain", "1")));
    // With no source row it returns false, but the target's rows have already been removed.
    EXPECT_FALSE (copyParamFromTree (noBypass, target, "bypassOn"));
    EXPECT_EQ (rowsWithId (target, "bypassOn"), 0) << "removal comes first";
}

// With no marker property, hpfHz values within a tiny distance of 10 (10 and 10.00005, but not
// 10.0002 or 9.99) become 0, and lpfHz exactly 20000 becomes 20001 (19999.998 stays). Other ids
// are untouched, and the marker is then set to int 1. When the marker is present with any value,
// even "0" or empty, nothing changes.
TEST_F (ParameterTree, MigrationConvertsOldFilterOffValuesOnce)
{
    struct Case
    {
        const char* versionProperty; // nullptr: absent
        const char* id;
        const char* in;
        double out;
    };
    const Case cases[] = {
        { nullptr, "hpfHz", "10", 0.0 },          { nullptr, "hpfHz", "10.00005", 0.0 },
        { nullptr, "hpfHz", "10.5", 10.5 },       { nullptr, "hpfHz", "9.99", 9.99 },
        { nullptr, "hpfHz", "10.0002", 10.0002 }, { nullptr, "lpfHz", "19999.998", 19999.998 },
        { nullptr, "lpfHz", "20000", 20001.0 },   { nullptr, "lpfHz", "19999.5", 19999.5 },
        { nullptr, "inputGain", "10", 10.0 },     { nullptr, "globalMix", "20000", 20000.0 },
        { "1", "hpfHz", "10", 10.0 },             { "0", "hpfHz", "10", 10.0 },
        { "0", "lpfHz", "20000", 20000.0 },       { "", "lpfHz", "20000", 20000.0 },
    };

    for (const auto& c : cases)
    {
        auto t = tree (params (row (c.id, c.in)));
        // The marker is set before migrating, to simulate a tree saved after the migration was
        // introduced.
        if (c.versionProperty != nullptr)
            t.setProperty ("filterOffSentinelsVersion", c.versionProperty, nullptr);

        migrateFilterOffSentinels (t);
        EXPECT_DOUBLE_EQ ((double) valueOf (t, c.id), c.out) << c.id << " " << c.in;

        if (c.versionProperty == nullptr)
        {
            // Stored as an int, not as the string "1".
            EXPECT_TRUE (t["filterOffSentinelsVersion"].isInt());
            EXPECT_EQ ((int) t["filterOffSentinelsVersion"], 1);
        }
        else
        {
            EXPECT_EQ (t["filterOffSentinelsVersion"].toString(), c.versionProperty);
        }
    }
}

// Migration walks nested rows (the hpfHz inside GROUP). The marker it leaves makes a second pass a
// no-op, and an invalid tree is left invalid.
TEST_F (ParameterTree, MigrationReachesNestedRowsAndIgnoresInvalidTrees)
{
    auto t = tree (params ("<GROUP>" + row ("hpfHz", "10") + "</GROUP>" + row ("lpfHz", "20000")));
    migrateFilterOffSentinels (t);
    EXPECT_EQ ((double) t.getChildWithName ("GROUP").getChild (0)["value"], 0.0);
    EXPECT_EQ ((double) valueOf (t, "lpfHz"), 20001.0);

    // Marked: a second pass must not turn a real 10 Hz cut into "off".
    setParamValueInTree (t, "hpfHz", 10.0);
    migrateFilterOffSentinels (t);
    EXPECT_EQ ((double) valueOf (t, "hpfHz"), 10.0);

    juce::ValueTree invalid;
    migrateFilterOffSentinels (invalid);
    EXPECT_FALSE (invalid.isValid());
}

// flat(n) yields n + 1 elements counting the root, so 511 children is accepted and 512 refused:
// the cap is 512 elements. Deep nesting, any DOCTYPE, entities, invalid UTF-8, truncated hex
// references, processing instructions inside the root, bytes after an embedded terminator and
// input without the magic header are all refused. Comments, CDATA, character references and a
// leading XML declaration are accepted.
TEST_F (ParameterTree, GuardedReaderRefusesWhatCouldExhaustTheStack)
{
    using velk::test::binaryXml;
    const auto flat = [] (int children) {
        return "<VELKParamsV1>" + juce::String::repeatedString ("<PARAM id=\"inputGain\" value=\"1\"/>", children)
               + "</VELKParamsV1>";
    };

    // The reader stops at the first terminator; what follows is never checked, so it is refused.
    const auto withEmbeddedTerminator = [] {
        // The array holds an embedded NUL followed by more markup and an invalid UTF-8 byte.
        const char text[] = "<VELKParamsV1/>\0<a>\xff";
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        // The stored length counts every byte except the array's final implicit terminator, so the
        // embedded NUL and what follows it lie inside the declared data.
        out.writeInt ((int) sizeof (text) - 1);
        out.write (text, sizeof (text));
        return out.getMemoryBlock();
    }();

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool parsed;
    };
    const Case cases[] = {
        { "our own form", velk::test::slotBlob ({ { "inputGain", 1.0f } }), true },
        { "512 elements", binaryXml (flat (511)), true },
        { "513 elements", binaryXml (flat (512)), false },
        { "deep nesting", binaryXml (velk::test::deeplyNested ("VELKParamsV1", 100000)), false },
        { "DOCTYPE", binaryXml ("<!DOCTYPE x><VELKParamsV1/>"), false },
        { "lower-case doctype", binaryXml ("<!doctype x><VELKParamsV1/>"), false },
        { "self-expanding entity", binaryXml (velk::test::selfExpandingEntity ("VELKParamsV1")), false },
        { "comments and CDATA are fine", binaryXml ("<VELKParamsV1><!-- x --><![CDATA[y]]></VELKParamsV1>"), true },
        { "UTF-8 text", binaryXml (juce::String (juce::CharPointer_UTF8 ("<VELKParamsV1 name=\"Caf\xc3\xa9\"/>"))), true },
        { "broken UTF-8", velk::test::binaryBytes ("<VELKParamsV1>\xff\xff\xff\xff</VELKParamsV1>"), false },
        { "character references", binaryXml ("<VELKParamsV1 a=\"&#x41;&#66;&amp;\">&#x4A;</VELKParamsV1>"), true },
        { "hex reference cut off by the end", binaryXml ("<VELKParamsV1>&#x4"), false },
        { "hex reference cut off in an attribute", binaryXml ("<VELKParamsV1 a=\"&#X"), false },
        { "text past an embedded terminator", withEmbeddedTerminator, false },
        { "XML declaration in front", binaryXml ("<?xml version=\"1.0\"?><VELKParamsV1/>"), true },
        { "processing instruction inside", binaryXml ("<VELKParamsV1><?x?>text</VELKParamsV1>"), false },
        { "no magic number", juce::MemoryBlock ("<VELKParamsV1/>", 15), false },
        { "header only", juce::MemoryBlock (8, true), false },
    };

    for (const auto& c : cases)
    {
        // This local shadows the fixture's xml() helper inside the loop.
        const auto xml = xmlFromBinaryGuarded (c.data.getData(), (int) c.data.getSize());
        EXPECT_EQ (xml != nullptr, c.parsed) << c.what;
    }
    // A null pointer with a non-zero size returns null instead of being read.
    EXPECT_EQ (xmlFromBinaryGuarded (nullptr, 100), nullptr);
}
