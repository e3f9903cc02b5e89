/*
 * Tests the parameter layout as a host sees it. The filter tests check the mapping functions
 * between a 0-to-1 travel position and hertz for the high- and low-pass filters, including their
 * Off values, monotonic travel and round trips. The layout tests build a LayoutHost, whose value
 * tree state comes from createParameterLayout. They compare each parameter's id, name, range,
 * default, text and group against the expected tables. They also feed typed and displayed text
 * back through each parameter's own parser.
 */
#include "engine/ParameterLayout.h"

#include "support/SilentProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
//==============================================================================
// Filter travel

struct MappingCase
{
    float from;
    float to;
};

using MappingFunction = float (*) (float);

// Runs every case through the mapping and reports the input alongside any mismatch.
void expectMapping (MappingFunction map, std::initializer_list<MappingCase> cases, float tolerance)
{
    for (const auto& c : cases)
        EXPECT_NEAR (map (c.from), c.to, tolerance) << "input " << c.from;
}

constexpr float hzTolerance = 0.01f;
constexpr float positionTolerance = 1.0e-5f;

TEST (FilterMapping, HighPassPositionToHertz)
{
    // High-pass travel: below position 0.02 the filter is off at 0 Hz. From 0.02 to 0.51, hertz
    // rises linearly from 10 to 200, so 0.265 gives (10 + 200) / 2 = 105. From 0.51 to 1.0 it
    // rises logarithmically to 20000, so the midpoint 0.755 gives √(200 × 20000) = 2000. Positions
    // outside 0..1 clamp.
    expectMapping (hpfFrom0To1,
                   { { -1.0f, 0.0f },
                     { 0.0f, 0.0f },
                     { 0.019f, 0.0f },
                     { 0.0199f, 0.0f },
                     { 0.02f, 10.0f },
                     { 0.265f, 105.0f },     // halfway up the linear stretch
                     { 0.51f, 200.0f },      // the pivot
                     { 0.755f, 2000.0f },    // halfway up the logarithmic stretch
                     { 1.0f, 20000.0f },
                     { 2.0f, 20000.0f } },
                   hzTolerance);

    // Positions in the off zone must return hpfOffValue exactly, not a value near it.
    EXPECT_EQ (hpfFrom0To1 (0.019f), hpfOffValue);
}

TEST (FilterMapping, LowPassPositionToHertz)
{
    // Low-pass travel mirrors the high-pass. It is 10 Hz at 0 and linear to 2000 Hz at 0.49, so
    // 0.245 gives 1005. It is logarithmic to 20000 Hz at 0.98, so 0.735 gives √(2000 × 20000) ≈
    // 6324.6. Above 0.98 it returns the Off value 20001.
    expectMapping (lpfFrom0To1,
                   { { -1.0f, 10.0f },
                     { 0.0f, 10.0f },
                     { 0.245f, 1005.0f },
                     { 0.49f, 2000.0f },
                     { 0.735f, 6324.555f },
                     { 0.98f, 20000.0f },
                     { 0.981f, 20001.0f },
                     { 1.0f, 20001.0f },
                     { 2.0f, 20001.0f } },
                   hzTolerance);

    EXPECT_EQ (lpfFrom0To1 (0.981f), lpfOffValue);
}

TEST (FilterMapping, HighPassHertzToPosition)
{
    // The inverse rounds to whole hertz first: 9.4 Hz reads as off (position 0), while 9.5 Hz
    // rounds to 10 Hz at position 0.02. Anything above 20000 Hz reaches the top.
    expectMapping (hpfTo0To1,
                   { { -5.0f, 0.0f },
                     { 0.0f, 0.0f },
                     { 9.4f, 0.0f },
                     { 9.5f, 0.02f },
                     { 10.0f, 0.02f },
                     { 105.0f, 0.265f },
                     { 200.0f, 0.51f },
                     { 2000.0f, 0.755f },
                     { 20000.0f, 1.0f },
                     { 30000.0f, 1.0f } },
                   positionTolerance);
}

TEST (FilterMapping, LowPassHertzToPosition)
{
    // Below 10 Hz clamps to position 0. Up to 20000.4 Hz the position stays at 0.98, and from
    // 20000.5 Hz it is the Off position 1.0.
    expectMapping (lpfTo0To1,
                   { { -5.0f, 0.0f },
                     { 5.0f, 0.0f },
                     { 10.0f, 0.0f },
                     { 1005.0f, 0.245f },
                     { 2000.0f, 0.49f },
                     { 20000.0f, 0.98f },
                     { 20000.4f, 0.98f },
                     { 20000.5f, 1.0f },
                     { 20001.0f, 1.0f },
                     { 1.0e6f, 1.0f } },
                   positionTolerance);
}

TEST (FilterMapping, SnapRoundsToWholeHertzAndKeepsTheOffValues)
{
    // Tolerance 0 demands exact whole hertz. For the high-pass, values under 9.5 become 0 (off),
    // halves round up (150.5 → 151), and the top clamps to 20000.
    expectMapping (hpfSnapToLegal,
                   { { -3.0f, 0.0f },
                     { 0.0f, 0.0f },
                     { 9.4f, 0.0f },
                     { 9.5f, 10.0f },
                     { 150.4f, 150.0f },
                     { 150.5f, 151.0f },
                     { 20000.0f, 20000.0f },
                     { 25000.0f, 20000.0f } },
                   0.0f);

    // For the low-pass, values below 10 clamp to 10, and 20000.5 or more becomes the Off value
    // 20001.
    expectMapping (lpfSnapToLegal,
                   { { -3.0f, 10.0f },
                     { 5.0f, 10.0f },
                     { 150.5f, 151.0f },
                     { 20000.4f, 20000.0f },
                     { 20000.5f, 20001.0f },
                     { 20001.0f, 20001.0f },
                     { 25000.0f, 20001.0f } },
                   0.0f);
}

// Bundles one filter's mapping functions so the generic tests below run over both filters.
struct FilterTravel
{
    const char* name;
    MappingFunction from0To1, to0To1, snap;
    float onStart, onEnd;          // the positions where the filter is on
    float halfHertzAsPosition;     // widest position error that rounding to whole Hz can cause
};

// halfHertzAsPosition is half a hertz on the linear stretch, where a hertz spans the most travel.
// The high-pass covers 190 Hz (10 to 200) in 0.49 of travel, and the low-pass covers 1990 Hz (10
// to 2000) in 0.49.
const FilterTravel filterTravels[] {
    { "hpf", hpfFrom0To1, hpfTo0To1, hpfSnapToLegal, 0.02f, 1.0f, 0.5f * 0.49f / 190.0f },
    { "lpf", lpfFrom0To1, lpfTo0To1, lpfSnapToLegal, 0.0f, 0.98f, 0.5f * 0.49f / 1990.0f },
};

TEST (FilterMapping, BothDirectionsAreMonotonic)
{
    for (const auto& travel : filterTravels)
    {
        auto previous = travel.from0To1 (0.0f);
        // 10000 evenly spaced positions must never map to a lower hertz. ASSERT stops at the first
        // failure rather than reporting thousands.
        for (int i = 1; i <= 10000; ++i)
        {
            const auto hz = travel.from0To1 ((float) i / 10000.0f);
            ASSERT_GE (hz, previous) << travel.name << " at step " << i;
            previous = hz;
        }

        auto previousPosition = travel.to0To1 (0.0f);
        // Every whole hertz up to the low-pass Off value must never map to a lower position.
        for (int hz = 1; hz <= 20001; ++hz)
        {
            const auto position = travel.to0To1 ((float) hz);
            ASSERT_GE (position, previousPosition) << travel.name << " at " << hz << " Hz";
            previousPosition = position;
        }
    }
}

TEST (FilterMapping, InverseOfForwardReturnsThePosition)
{
    for (const auto& travel : filterTravels)
    {
        for (int i = 0; i <= 1000; ++i)
        {
            // Only positions where the filter is on are sampled, because the off zone maps many
            // positions to one value and cannot invert. The allowance is the half-hertz rounding
            // of the inverse plus float noise.
            const auto position = juce::jmap ((float) i / 1000.0f, travel.onStart, travel.onEnd);
            EXPECT_NEAR (travel.to0To1 (travel.from0To1 (position)), position,
                         travel.halfHertzAsPosition + positionTolerance)
                << travel.name << " at " << position;
        }
    }
}

TEST (FilterMapping, EveryWholeHertzSurvivesARoundTripThroughThePosition)
{
    for (const auto& travel : filterTravels)
    {
        for (int hz = 10; hz <= 20000; ++hz)
        {
            // Going from hertz to position and back may drift by float error, and snap must bring
            // it back to the same whole hertz.
            const auto back = travel.snap (travel.from0To1 (travel.to0To1 ((float) hz)));
            ASSERT_EQ (back, (float) hz) << travel.name;
        }
    }

    // The Off values must survive the round trip without any snapping.
    EXPECT_EQ (hpfFrom0To1 (hpfTo0To1 (hpfOffValue)), hpfOffValue);
    EXPECT_EQ (lpfFrom0To1 (lpfTo0To1 (lpfOffValue)), lpfOffValue);
}

//==============================================================================
// The layout as a host sees it

class LayoutHost final : public SilentProcessor
{
public:
    // The state is built from createParameterLayout with no undo manager, under the identifier
    // "VELKParamsV1".
    LayoutHost() : apvts (*this, nullptr, "VELKParamsV1", createParameterLayout()) {}

    juce::AudioProcessorValueTreeState apvts;
};

enum class Kind
{
    boolean,
    floating,
    choice
};

// An interval of 0 means a continuous range. start, end and defaultValue are in the parameter's
// own units.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, interval;
    float defaultValue;
    const char* label;
    const char* defaultText;
    std::vector<const char*> choices;
};

// Order matters because the host's parameter list is compared index by index. Both filters default
// to Off: the high-pass at 0 Hz and the low-pass at 20001 Hz. velkCompression runs from 0 to 10
// but shows ten times its value, so the default 5 reads 50%.
const std::vector<ExpectedParameter> expectedParameters {
    { "bypassOn", "Bypass", Kind::boolean, 0, 1, 1, 0, "", "Off", {} },
    { "inputGain", "Input", Kind::floating, -30, 30, 0, 0, "dB", "0.00 dB", {} },
    { "outputGain", "Output", Kind::floating, -30, 30, 0, 0, "dB", "0.00 dB", {} },
    { "velkCompression", "Compression", Kind::floating, 0, 10, 0, 5, "%", "50%", {} },
    { "velkOutput", "Level", Kind::floating, -16, 16, 0, 0, "dB", "0.00 dB", {} },
    { "limiterButton", "Limiter Mode", Kind::choice, 0, 2, 1, 0, "", "Off", { "Off", "Safe", "Aggro" } },
    { "channelMode", "Channel Mode (ignored in mono)", Kind::choice, 0, 1, 1, 0, "", "Stereo", { "Stereo", "Dual Mono" } },
    { "hpfHz", "HPF", Kind::floating, 0, 20000, 0, 0, "Hz", "Off", {} },
    { "lpfHz", "LPF", Kind::floating, 10, 20001, 0, 20001, "Hz", "Off", {} },
    { "filterButton", "Filters Placement", Kind::choice, 0, 1, 1, 0, "", "Pre Pedal", { "Pre Pedal", "Post Pedal" } },
    { "wetPolarity", "Phase Flip", Kind::boolean, 0, 1, 1, 0, "", "Off", {} },
    { "msDelayForPhase", "Delay (ms)", Kind::floating, 0, 6, 0.01f, 0, "ms", "0.00 ms", {} },
    { "globalMix", "Global Mix", Kind::floating, 0, 100, 0, 100, "%", "100%", {} },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // Throws for an unknown id so a mistyped id fails the test with a message instead of
    // dereferencing null.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = host.apvts.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    LayoutHost host;
};

// Bool is checked before choice. Anything else must be a float parameter, or the check records a
// failure while still returning floating.
Kind kindOf (const juce::AudioProcessorParameter& p)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr)
        return Kind::boolean;
    if (dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr)
        return Kind::choice;
    EXPECT_NE (dynamic_cast<const juce::AudioParameterFloat*> (&p), nullptr);
    return Kind::floating;
}

TEST_F (ParameterLayoutTest, HostSeesThirteenParametersInOrderWithTheirProperties)
{
    const auto& parameters = host.getParameters();
    // ASSERT here so the loop below never indexes past the expected table.
    ASSERT_EQ (parameters.size(), (int) expectedParameters.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[(size_t) i];
        SCOPED_TRACE (expected.id);

        // Every parameter must be ranged, because the range, text and default checks below rely on
        // it.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getVersionHint(), 0);
        EXPECT_EQ (p->getName (1024), expected.name);
        EXPECT_EQ (p->getLabel(), expected.label);
        EXPECT_EQ (kindOf (*p), expected.kind);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.interval, expected.interval);
        // Skew is 1 for every parameter, even the filters. Their travel comes from the range's own
        // conversion functions, as FilterRangesUseTheFilterTravel confirms.
        EXPECT_EQ (range.skew, 1.0f);

        // The default is checked three ways: in real units, as the current normalised value, and
        // as the raw atomic the processor reads.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (p->getValue(), p->getDefaultValue());
        EXPECT_FLOAT_EQ (host.apvts.getRawParameterValue (expected.id)->load(), expected.defaultValue);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), expected.defaultText);

        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
        {
            EXPECT_EQ (choice->choices, juce::StringArray (expected.choices.data(), (int) expected.choices.size()));
            // Every choice parameter starts on its first entry.
            EXPECT_EQ (choice->getIndex(), 0);
        }
    }
}

TEST_F (ParameterLayoutTest, ParametersSitInThreeGroups)
{
    const auto& tree = host.getParameterTree();
    // No parameter hangs directly off the root; all of them live in the subgroups.
    EXPECT_TRUE (tree.getParameters (false).isEmpty());

    const struct
    {
        const char* id;
        const char* name;
        std::vector<const char*> members;
    } expectedGroups[] {
        { "general", "General", { "bypassOn", "inputGain", "outputGain" } },
        { "pedal", "Pedal", { "velkCompression", "velkOutput" } },
        { "advanced", "Advanced", { "limiterButton", "channelMode", "hpfHz", "lpfHz", "filterButton",
                                    "wetPolarity", "msDelayForPhase", "globalMix" } },
    };

    const auto groups = tree.getSubgroups (false);
    ASSERT_EQ (groups.size(), 3);

    for (int g = 0; g < groups.size(); ++g)
    {
        const auto& expected = expectedGroups[g];
        const auto* group = groups[g];
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (group->getID(), expected.id);
        EXPECT_EQ (group->getName(), expected.name);
        EXPECT_EQ (group->getSeparator(), "/");
        EXPECT_TRUE (group->getSubgroups (false).isEmpty());

        juce::StringArray memberIds;
        // Members must appear in the listed order. The cast relies on every parameter carrying an
        // id, which the previous test establishes.
        for (auto* p : group->getParameters (false))
            memberIds.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getParameterID());

        EXPECT_EQ (memberIds, juce::StringArray (expected.members.data(), (int) expected.members.size()));
    }
}

TEST_F (ParameterLayoutTest, FilterRangesUseTheFilterTravel)
{
    // The ranges must delegate to the same travel tested above: 0.51 gives 200 Hz for the
    // high-pass and 0.49 gives 2000 Hz for the low-pass, and the off zones map to the exact Off
    // values.
    auto& hpf = parameter ("hpfHz");
    EXPECT_NEAR (hpf.convertFrom0to1 (0.51f), 200.0f, hzTolerance);
    EXPECT_EQ (hpf.convertFrom0to1 (0.019f), 0.0f);
    EXPECT_NEAR (hpf.convertTo0to1 (200.0f), 0.51f, positionTolerance);
    EXPECT_EQ (hpf.convertTo0to1 (9.4f), 0.0f);
    EXPECT_EQ (hpf.getNormalisableRange().snapToLegalValue (150.5f), 151.0f);

    auto& lpf = parameter ("lpfHz");
    EXPECT_NEAR (lpf.convertFrom0to1 (0.49f), 2000.0f, hzTolerance);
    EXPECT_EQ (lpf.convertFrom0to1 (0.981f), 20001.0f);
    EXPECT_NEAR (lpf.convertTo0to1 (2000.0f), 0.49f, positionTolerance);
    EXPECT_EQ (lpf.convertTo0to1 (20000.6f), 1.0f);
    EXPECT_EQ (lpf.getNormalisableRange().snapToLegalValue (5.0f), 10.0f);
}

// A typed text goes through the parameter's own text function, then through its range.
TEST_F (ParameterLayoutTest, TypedTextsReachEachParameterThroughItsOwnParser)
{
    struct Case
    {
        const char* id;
        const char* typed;
        float expected;
    };
    // Worked cases: " TRUE " is trimmed and accepted, but "yes" and "2" read as 0. "45" dB clamps
    // to 30. "-6e1" is rejected because exponents are not parsed, so it gives 0. "50 %"
    // compression becomes 5. "2.504" ms snaps to the 0.01 interval, giving 2.5. "off" picks each
    // filter's own Off value, and choices are matched by name.
    const Case cases[] = {
        { "bypassOn", " TRUE ", 1 },        { "bypassOn", "yes", 0 },          { "wetPolarity", "2", 0 },
        { "wetPolarity", "on", 1 },         { "inputGain", "-6 dB", -6 },      { "inputGain", "45", 30 },
        { "outputGain", "-6e1", 0 },        { "velkCompression", "50 %", 5 },  { "velkCompression", "150", 10 },
        { "velkOutput", "-40", -16 },       { "hpfHz", "100 Hz", 100 },        { "hpfHz", "off", 0 },
        { "hpfHz", "25000", 20000 },        { "lpfHz", "5000 Hz", 5000 },      { "lpfHz", "OFF", 20001 },
        { "lpfHz", "5", 10 },               { "msDelayForPhase", "2.5 ms", 2.5f }, { "msDelayForPhase", "2.504", 2.5f },
        { "msDelayForPhase", "9", 6 },      { "globalMix", "35%", 35 },        { "globalMix", "-5", 0 },
        { "limiterButton", "Aggro", 2 },    { "channelMode", "Dual Mono", 1 }, { "filterButton", "Post Pedal", 1 },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        // getValueForText returns a normalised value, so it is converted back to units before
        // comparing.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.typed)), c.expected, 1.0e-4f)
            << c.id << " typed as \"" << c.typed << '"';
    }
}

// What a host shows must read back as the same value, at the resolution it was shown.
TEST_F (ParameterLayoutTest, DisplayedTextReadsBackAsTheSameValue)
{
    struct Case
    {
        const char* id;
        std::vector<float> values;
        float displayStep;
    };
    // displayStep is the resolution the text shows. It is two decimals for dB and ms, tenths for
    // compression (one shown percent), and whole hertz or percent for filters and mix. It is 0 for
    // bools and choices, which must read back exactly.
    const Case cases[] = {
        { "bypassOn", { 0, 1 }, 0 },
        { "inputGain", { -30, -12.5f, -0.001f, 0, 3.333f, 30 }, 0.01f },
        { "outputGain", { -30, -7.777f, 0, 30 }, 0.01f },
        { "velkCompression", { 0, 0.25f, 5, 7.31f, 10 }, 0.1f },
        { "velkOutput", { -16, -2.01f, 0, 16 }, 0.01f },
        { "limiterButton", { 0, 1, 2 }, 0 },
        { "channelMode", { 0, 1 }, 0 },
        { "hpfHz", { 0, 10, 99.6f, 200, 224.6976f, 20000 }, 1 },
        { "lpfHz", { 10, 2000, 5000, 11000, 20000, 20001 }, 1 },
        { "filterButton", { 0, 1 }, 0 },
        { "wetPolarity", { 0, 1 }, 0 },
        { "msDelayForPhase", { 0, 0.01f, 2.5f, 3.33f, 6 }, 0.01f },
        { "globalMix", { 0, 35, 50.5f, 100 }, 1 },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);

        for (auto value : c.values)
        {
            const auto normalised = p.convertTo0to1 (value);
            const auto shown = p.getText (normalised, 1024);
            const auto readBack = p.getValueForText (shown);
            SCOPED_TRACE (testing::Message() << c.id << " " << value << " shown as \"" << shown << '"');

            // The read-back value may differ only by rounding to the shown resolution; for
            // example, 224.6976 Hz shows as "225 Hz" and reads back within half a hertz.
            EXPECT_NEAR (p.convertFrom0to1 (readBack), p.convertFrom0to1 (normalised), 0.5f * c.displayStep + 1.0e-4f);
            // Showing the read-back value must give the same text, so repeated show and parse
            // cycles stay put.
            EXPECT_EQ (p.getText (readBack, 1024), shown);
        }
    }
}
} // namespace
