/*
 * Turns parameter values into display text and typed text back into values, and reads raw atomic
 * parameter values with fallbacks. Every numeric text-to-value function goes through
 * parseUserNumber, which strips at most one unit suffix, accepts only a plain signed decimal and
 * returns 0 for anything else. The filter variants also accept "off" and pass the number through
 * their snap functions. The raw readers replace a null pointer or a non-finite value before
 * clamping.
 */
#include "engine/ParameterLayout.h"

#include <cmath>
#include <cstring>

namespace
{
juce::String twoDecimals (float value)
{
    // A value that rounds to zero from below, such as -0.004, prints as "-0.00"; it is shown as
    // "0.00" instead.
    auto text = juce::String ((double) value, 2);
    return text == "-0.00" ? juce::String ("0.00") : text;
}

juce::String removeOneUnitSuffix (const juce::String& trimmed)
{
    // '%' is tested first. In the unit list "sec" and "ms" come before "s", so "2 sec" loses all
    // three letters and "5 ms" becomes "5", not "5 m".
    if (trimmed.endsWithChar ('%'))
        return trimmed.dropLastCharacters (1).trim();

    // "hz" is accepted so a filter's own display text ("100 Hz") reads back as the same value.
    for (auto* unit : { "db", "hz", "ms", "sec", "s", "x" })
        if (trimmed.endsWithIgnoreCase (unit))
            return trimmed.dropLastCharacters ((int) std::strlen (unit)).trim();

    return trimmed;
}

// A sign is allowed only as the first character, with at most one point and at least one digit, so
// "+.5" passes while "1e3", "-" and "1 2" fail.
bool isPlainDecimal (const juce::String& text)
{
    bool sawDigit = false, sawPoint = false;
    int position = 0;

    for (auto c : text)
    {
        if (juce::CharacterFunctions::isDigit (c))
            sawDigit = true;
        else if ((c == '+' || c == '-') && position == 0)
            ;
        else if (c == '.' && ! sawPoint)
            sawPoint = true;
        else
            return false;

        ++position;
    }

    return sawDigit;
}
} // namespace

float parseUserNumber (const juce::String& text)
{
    const auto number = removeOneUnitSuffix (text.trim());
    if (number.isEmpty() || ! isPlainDecimal (number))
        return 0.0f;

    const auto value = (float) number.getDoubleValue();
    return std::isfinite (value) ? value : 0.0f;
}

juce::String decibelValueToText (float value, int) { return twoDecimals (value) + " dB"; }
juce::String millisecondsValueToText (float value, int) { return twoDecimals (value) + " ms"; }

juce::String compressionValueToText (float value, int)
{
    // The 0 to 10 compression value is shown as a percentage, so 5 becomes "50%".
    return juce::String (juce::roundToInt (value * 10.0f)) + "%";
}

juce::String mixValueToText (float value, int)
{
    return juce::String (juce::roundToInt (juce::jlimit (0.0f, 100.0f, value))) + "%";
}

juce::String hpfValueToText (float value, int)
{
    // Anything that rounds below 10 falls in the off zone: 9.4 shows "Off" and 9.6 shows "10 Hz".
    return std::round (value) < 10.0f ? juce::String ("Off") : juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String lpfValueToText (float value, int)
{
    // Only values that round past 20000 show "Off": 20000.4 shows "20000 Hz" and 20000.6 shows
    // "Off".
    return std::round (value) > 20000.0f ? juce::String ("Off") : juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String boolValueToText (bool value, int) { return value ? "On" : "Off"; }

float decibelTextToValue (const juce::String& text) { return parseUserNumber (text); }
float millisecondsTextToValue (const juce::String& text) { return parseUserNumber (text); }

float compressionTextToValue (const juce::String& text)
{
    // This is the inverse of the display, so "50%" parses to 50 and becomes 5.
    return juce::jlimit (0.0f, 10.0f, parseUserNumber (text) * 0.1f);
}

float mixTextToValue (const juce::String& text)
{
    return juce::jlimit (0.0f, 100.0f, parseUserNumber (text));
}

float hpfTextToValue (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return hpfOffValue;

    return hpfSnapToLegal (parseUserNumber (text));
}

float lpfTextToValue (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return lpfOffValue;

    return lpfSnapToLegal (parseUserNumber (text));
}

bool boolTextToValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.equalsIgnoreCase ("on") || trimmed.equalsIgnoreCase ("true") || trimmed == "1";
}

int readRawChoiceIndex (const std::atomic<float>* value, int maxIndex) noexcept
{
    if (value == nullptr)
        return 0;

    const auto v = value->load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        return 0;

    // Clamp before converting so out-of-range floats cannot overflow the int.
    const auto rounded = std::round (juce::jlimit (0.0f, (float) maxIndex, v));
    return juce::jlimit (0, maxIndex, (int) rounded);
}

float readRawClamped (const std::atomic<float>* value, float fallback, float low, float high) noexcept
{
    auto v = value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    if (! std::isfinite (v))
        v = fallback;

    return juce::jlimit (low, high, v);
}

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
