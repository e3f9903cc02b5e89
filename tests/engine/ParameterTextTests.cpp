/*
 * Tests the free text helpers behind the parameters. parseUserNumber reads a plain decimal with at
 * most one unit suffix and gives 0 for anything else. The value-to-text formatters are checked for
 * each kind of parameter. The text-to-value parsers follow the same number rules and add clamping,
 * rounding and Off words. Finally, the raw readers turn a possibly missing or non-finite atomic
 * into a usable value.
 */
#include "engine/ParameterLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace
{
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

struct NumberCase
{
    const char* text;
    float expected;
};

TEST (ParseUserNumber, AcceptsPlainDecimalsWithAtMostOneUnitSuffix)
{
    // Accepted: surrounding spaces, a leading sign, a missing integer or fraction part, and
    // leading zeros. The suffixes %, dB, Hz, ms, sec, s and x match in any letter case, with or
    // without a space before them.
    const NumberCase cases[] = {
        { "5", 5.0f },
        { "  -12.5  ", -12.5f },
        { "+3", 3.0f },
        { ".5", 0.5f },
        { "+.5", 0.5f },
        { "-.5", -0.5f },
        { "7.", 7.0f },
        { "007", 7.0f },
        { "5%", 5.0f },
        { "5 %", 5.0f },
        { "5dB", 5.0f },
        { "5 db", 5.0f },
        { "5 DB", 5.0f },
        { "-6 dB ", -6.0f },
        { "5Hz", 5.0f },
        { "5 hz", 5.0f },
        { "100 HZ", 100.0f },
        { "2.5ms", 2.5f },
        { "2.5 MS", 2.5f },
        { "2.5 Ms", 2.5f },
        { "0.0025 sec", 0.0025f },
        { "3 SEC", 3.0f },
        { "4s", 4.0f },
        { "4 S", 4.0f },
        { "1.5x", 1.5f },
        { "1.5 X", 1.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parseUserNumber (c.text), c.expected) << '"' << c.text << '"';
}

TEST (ParseUserNumber, RejectsEverythingElseAsZero)
{
    // Rejected: exponents, thousands separators, hex, commas, repeated signs, words and unknown
    // suffixes such as kHz. Stacked or doubled suffixes fail, and "inf" and "nan" are refused as
    // text.
    const char* const texts[] {
        "",
        "   ",
        "+",
        "-",
        ".",
        "+.",
        "--5",
        "+-5",
        "5-",
        "1,5",
        "1.2.3",
        "6e1",
        "1E3",
        "1 000",
        "0x10",
        "abc",
        "five",
        "%",
        "dB",
        "Hz",
        "5 dB%",  // only one suffix is removed
        "5 ms dB",
        "5 %%",
        "5 dBs",
        "5 kHz",
        "inf",
        "nan",
    };

    for (auto* text : texts)
        EXPECT_EQ (parseUserNumber (text), 0.0f) << '"' << text << '"';
}

TEST (ParseUserNumber, NumberTooLargeForAFloatGivesZeroNotInfinity)
{
    // A 1 followed by 400 zeros overflows a float; the parser must report 0 rather than infinity.
    const auto huge = "1" + juce::String::repeatedString ("0", 400);
    EXPECT_EQ (parseUserNumber (huge), 0.0f);
}

struct ToTextCase
{
    float value;
    const char* expected;
};

using ToTextFunction = juce::String (*) (float, int);

// Each value is formatted with a maximum length of 2 and of 1024, and both must give the full
// text.
void expectTexts (ToTextFunction toText, std::initializer_list<ToTextCase> cases)
{
    for (const auto& c : cases)
    {
        // The maximum length is ignored: a short limit must not truncate the text.
        EXPECT_EQ (toText (c.value, 2), juce::String (c.expected)) << "value " << c.value;
        EXPECT_EQ (toText (c.value, 1024), juce::String (c.expected)) << "value " << c.value;
    }
}

TEST (ValueToText, Decibels)
{
    // Two decimals. A tiny negative that rounds to zero shows as "0.00 dB", with no minus sign,
    // while −0.006 rounds to "-0.01 dB".
    expectTexts (decibelValueToText, { { 0.0f, "0.00 dB" },
                                       { -12.5f, "-12.50 dB" },
                                       { 6.0f, "6.00 dB" },
                                       { 30.0f, "30.00 dB" },
                                       { -30.0f, "-30.00 dB" },
                                       { 1.234f, "1.23 dB" },
                                       { -0.001f, "0.00 dB" },
                                       { -0.004f, "0.00 dB" },
                                       { -0.006f, "-0.01 dB" } });
}

TEST (ValueToText, Milliseconds)
{
    expectTexts (millisecondsValueToText, { { 0.0f, "0.00 ms" },
                                            { 2.5f, "2.50 ms" },
                                            { 6.0f, "6.00 ms" },
                                            { 0.01f, "0.01 ms" },
                                            { -0.001f, "0.00 ms" } });
}

TEST (ValueToText, CompressionIsTenTimesTheValueRoundedTiesToEven)
{
    // The shown percent is ten times the value, rounded half to even: 0.25 → 2.5 → 2%, and 0.75 →
    // 7.5 → 8%.
    expectTexts (compressionValueToText, { { 5.0f, "50%" },
                                           { 0.0f, "0%" },
                                           { 10.0f, "100%" },
                                           { 0.25f, "2%" },
                                           { 0.75f, "8%" },
                                           { 7.31f, "73%" },
                                           { 7.36f, "74%" } });
}

TEST (ValueToText, MixIsClampedAndRoundedTiesToEven)
{
    // Clamped to 0..100 and rounded half to even: 50.5 → 50%, and 51.5 → 52%.
    expectTexts (mixValueToText, { { 100.0f, "100%" },
                                   { 0.0f, "0%" },
                                   { 35.0f, "35%" },
                                   { 50.5f, "50%" },
                                   { 51.5f, "52%" },
                                   { 99.6f, "100%" },
                                   { 150.0f, "100%" },
                                   { -5.0f, "0%" } });
}

TEST (ValueToText, HighPassShowsOffBelowTenHertz)
{
    // Values rounding below 10 Hz show Off, while 9.5 rounds to 10 and shows "10 Hz". Ties go to
    // even, so 10.5 shows 10 Hz and 11.5 shows 12 Hz.
    expectTexts (hpfValueToText, { { 0.0f, "Off" },
                                   { 9.4f, "Off" },
                                   { -50.0f, "Off" },
                                   { 9.5f, "10 Hz" },
                                   { 9.6f, "10 Hz" },
                                   { 10.0f, "10 Hz" },
                                   { 10.5f, "10 Hz" },
                                   { 11.5f, "12 Hz" },
                                   { 200.0f, "200 Hz" },
                                   { 224.6976470947266f, "225 Hz" },
                                   { 20000.0f, "20000 Hz" } });
}

TEST (ValueToText, LowPassShowsOffAboveTwentyKilohertz)
{
    // From 20000.5 up the text is Off, while 20000.4 shows 20000 Hz. There is no lower clamp, so 5
    // shows "5 Hz".
    expectTexts (lpfValueToText, { { 20001.0f, "Off" },
                                   { 20000.6f, "Off" },
                                   { 20000.5f, "Off" },
                                   { 20000.4f, "20000 Hz" },
                                   { 20000.0f, "20000 Hz" },
                                   { 2000.0f, "2000 Hz" },
                                   { 10.0f, "10 Hz" },
                                   { 5.0f, "5 Hz" } });
}

TEST (ValueToText, Bool)
{
    EXPECT_EQ (boolValueToText (true, 1), "On");
    EXPECT_EQ (boolValueToText (false, 1), "Off");
}

using FromTextFunction = float (*) (const juce::String&);

void expectValues (FromTextFunction fromText, std::initializer_list<NumberCase> cases)
{
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (fromText (c.text), c.expected) << '"' << c.text << '"';
}

TEST (TextToValue, DecibelsAreNotClamped)
{
    // Suffix letter case is ignored, and out-of-range values such as 45 and −100 pass through
    // unchanged. Unparseable text gives 0.
    expectValues (decibelTextToValue, { { "-6dB", -6.0f },
                                        { "-6 dB", -6.0f },
                                        { "-6 DB", -6.0f },
                                        { "-6db", -6.0f },
                                        { "-12.50 dB", -12.5f },
                                        { "45", 45.0f },
                                        { "-100", -100.0f },
                                        { "6e1", 0.0f },
                                        { "1.2.3", 0.0f },
                                        { "loud", 0.0f } });
}

TEST (TextToValue, MillisecondsKeepTheNumberWhateverTheSuffix)
{
    // Any accepted suffix is dropped without converting units, so "0.0025 sec" stays 0.0025 and
    // "2.5 s" stays 2.5. Negatives are not clamped.
    expectValues (millisecondsTextToValue, { { "2.5ms", 2.5f },
                                             { "2.5 ms", 2.5f },
                                             { "2.5 MS", 2.5f },
                                             { "2.5 mS", 2.5f },
                                             { "0.0025 sec", 0.0025f },
                                             { "2.5 s", 2.5f },
                                             { "10", 10.0f },
                                             { "-1", -1.0f } });
}

TEST (TextToValue, CompressionIsATenthOfThePercentClampedToTen)
{
    // The percent is divided by ten and clamped to 0..10: "73" → 7.3, "150" → 10, "-3" → 0. Empty
    // or wordy text parses as 0.
    expectValues (compressionTextToValue, { { "50", 5.0f },
                                            { "50%", 5.0f },
                                            { "50 %", 5.0f },
                                            { "  50 %  ", 5.0f },
                                            { "73", 7.3f },
                                            { "2.5", 0.25f },
                                            { "100", 10.0f },
                                            { "150", 10.0f },
                                            { "-3", 0.0f },
                                            { "", 0.0f },
                                            { "half", 0.0f } });
}

TEST (TextToValue, MixIsClampedToPercentRange)
{
    expectValues (mixTextToValue, { { "50", 50.0f },
                                    { "75%", 75.0f },
                                    { "35.5 %", 35.5f },
                                    { "150", 100.0f },
                                    { "-5", 0.0f },
                                    { "all", 0.0f } });
}

TEST (TextToValue, HighPassReadsOffAndSnapsToWholeHertz)
{
    // Off words match in any case, with surrounding spaces. Numbers round to whole hertz with
    // halves up (150.5 → 151), unlike the display's half to even. Values under 9.5, negatives and
    // unparseable text fall to 0 (off), and 25000 clamps to 20000.
    expectValues (hpfTextToValue, { { "off", 0.0f },
                                    { "OFF", 0.0f },
                                    { "  Off ", 0.0f },
                                    { "5", 0.0f },
                                    { "9.4", 0.0f },
                                    { "9.5", 10.0f },
                                    { "-50", 0.0f },
                                    { "150.4", 150.0f },
                                    { "150.5", 151.0f },
                                    { "100 Hz", 100.0f },
                                    { "100hz", 100.0f },
                                    { "100 HZ", 100.0f },
                                    { "25000", 20000.0f },
                                    { "20000 Hz", 20000.0f },
                                    { "low", 0.0f } });
}

TEST (TextToValue, LowPassReadsOffAndClampsToTheAudibleRange)
{
    // Off reads as 20001. Numbers round to whole hertz with halves up (2000.5 → 2001) and clamp to
    // 10..20001. So unparseable text, which is 0, and negatives land on 10 Hz, and 20000.5 or more
    // lands on Off.
    expectValues (lpfTextToValue, { { "off", 20001.0f },
                                    { " OFF ", 20001.0f },
                                    { "5", 10.0f },
                                    { "-5", 10.0f },
                                    { "5000 Hz", 5000.0f },
                                    { "5000hz", 5000.0f },
                                    { "2000.5", 2001.0f },
                                    { "20000.4", 20000.0f },
                                    { "20000.5", 20001.0f },
                                    { "25000", 20001.0f },
                                    { "high", 10.0f } });
}

TEST (TextToValue, BoolAcceptsOnTrueAndOne)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // Only on, true and 1 count as true, matched in any case after trimming. "1.0", "2", "onn" and
    // empty text are false.
    const Case cases[] = {
        { "On", true },    { "on", true },  { "ON", true },   { " TRUE ", true }, { "true", true },
        { "1", true },     { "Off", false }, { "false", false }, { "0", false },    { "yes", false },
        { "2", false },    { "1.0", false }, { "", false },      { "onn", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (boolTextToValue (c.text), c.expected) << '"' << c.text << '"';
}

TEST (RawReads, ChoiceIndexIsRoundedHalfAwayFromZeroAndClamped)
{
    // A missing atomic reads as index 0.
    EXPECT_EQ (readRawChoiceIndex (nullptr, 2), 0);

    struct Case
    {
        float stored;
        int maxIndex;
        int expected;
    };
    // The value is rounded half away from zero, then clamped to 0..maxIndex: 1.5 → 2, 0.5 → 1,
    // −0.5 → −1 → 0, and 2.5 → 3 → 2. Non-finite values give 0, even +infinity, while a huge
    // finite 1e30 clamps to the top.
    const Case cases[] = {
        { 0.0f, 2, 0 },  { 1.0f, 2, 1 },   { 1.4f, 2, 1 },    { 1.5f, 2, 2 },  { 0.5f, 1, 1 },
        { 0.49f, 1, 0 }, { 2.0f, 2, 2 },   { 2.5f, 2, 2 },    { 7.0f, 2, 2 },  { 1.0e30f, 2, 2 },
        { -0.4f, 2, 0 }, { -0.5f, 2, 0 },  { -1.0f, 2, 0 },   { -1.0e30f, 2, 0 }, { nan, 2, 0 },
        { inf, 2, 0 },   { -inf, 2, 0 },   { 1.5f, 1, 1 },
    };

    for (const auto& c : cases)
    {
        const std::atomic<float> stored { c.stored };
        EXPECT_EQ (readRawChoiceIndex (&stored, c.maxIndex), c.expected)
            << "stored " << c.stored << ", maxIndex " << c.maxIndex;
    }
}

TEST (RawReads, ClampedValueFallsBackWhenMissingOrNotFinite)
{
    // A missing atomic gives the fallback, which is itself clamped into range.
    EXPECT_EQ (readRawClamped (nullptr, 3.0f, 0.0f, 10.0f), 3.0f);
    EXPECT_EQ (readRawClamped (nullptr, 50.0f, 0.0f, 10.0f), 10.0f) << "the fallback is clamped too";

    struct Case
    {
        float stored;
        float expected;
    };
    // Finite values clamp to 0..10, while NaN and both infinities give the fallback 3 instead of
    // clamping.
    const Case cases[] = {
        { 4.5f, 4.5f }, { 0.0f, 0.0f }, { 10.0f, 10.0f }, { 12.0f, 10.0f }, { -1.0f, 0.0f },
        { nan, 3.0f },  { inf, 3.0f },  { -inf, 3.0f },
    };

    for (const auto& c : cases)
    {
        const std::atomic<float> stored { c.stored };
        EXPECT_EQ (readRawClamped (&stored, 3.0f, 0.0f, 10.0f), c.expected) << "stored " << c.stored;
    }
}

TEST (RawReads, FiniteOrZero)
{
    EXPECT_EQ (finiteOrZero (1.5f), 1.5f);
    EXPECT_EQ (finiteOrZero (-20001.0f), -20001.0f);
    // Denormals are finite, so they pass through unchanged.
    EXPECT_EQ (finiteOrZero (std::numeric_limits<float>::denorm_min()), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ (finiteOrZero (nan), 0.0f);
    EXPECT_EQ (finiteOrZero (inf), 0.0f);
    EXPECT_EQ (finiteOrZero (-inf), 0.0f);
}
} // namespace
