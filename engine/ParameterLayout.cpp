/*
 * Builds the plug-in's parameter layout, plus the mapping between the two filters' 0..1 knob
 * travel and Hz. Each filter keeps a small off zone at one end of its travel: the bottom for the
 * high-pass and the top for the low-pass. The rest of the travel goes through travelToHz. The
 * To0To1 functions invert that mapping, and the SnapToLegal functions round to whole Hz. hpfRange
 * and lpfRange hand these functions to a NormalisableRange, and createParameterLayout groups every
 * parameter under General, Pedal or Advanced.
 */
#include "engine/ParameterLayout.h"

#include <cmath>

namespace
{
// The pivot is the frequency at the middle of the on travel; the off fraction is the share of the
// travel taken by the off zone.
constexpr float hpfPivotHz = 200.0f;
constexpr float hpfOffFraction = 0.02f;
constexpr float lpfPivotHz = 2000.0f;
constexpr float lpfOffFraction = 0.02f;

// std::round already rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
float roundHalfAwayFromZero (float x) { return std::round (x); }

// 0..1 along the "on" part of the travel -> Hz: linear from 10 Hz to the pivot over the first
// half, logarithmic from the pivot to 20 kHz over the second.
float travelToHz (float t, float pivot)
{
    // t = 0.5 gives the pivot, and t = 1 gives filterMaxHz through the power.
    if (t <= 0.5f)
        return filterMinHz + 2.0f * t * (pivot - filterMinHz);

    const auto exponent = (double) (2.0f * (t - 0.5f));
    return pivot * (float) std::pow ((double) filterMaxHz / (double) pivot, exponent);
}

float linearTravel (float hz, float pivot, float offFraction)
{
    // Inverts the linear half and scales it into the on share of the travel. The max avoids
    // dividing by zero when the pivot equals filterMinHz.
    return (hz - filterMinHz) / std::max (pivot - filterMinHz, 0.0001f) * (1.0f - offFraction) * 0.5f;
}

float logTravel (float hz, float pivot)
{
    // Gives 0 at the pivot and 1 at filterMaxHz.
    return (float) (std::log ((double) hz / (double) pivot) / std::log ((double) filterMaxHz / (double) pivot));
}

template <typename... Params>
std::unique_ptr<juce::AudioProcessorParameterGroup> makeGroup (const char* id, const char* name,
                                                                Params... params)
{
    return std::make_unique<juce::AudioProcessorParameterGroup> (id, name, "/", std::move (params)...);
}

// Every parameter gets version hint 0.
juce::ParameterID pid (const char* id) { return { id, 0 }; }

std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const char* name,
                                                       juce::NormalisableRange<float> range,
                                                       const RangeParameterDef& def, const char* label,
                                                       juce::String (*toText) (float, int),
                                                       float (*fromText) (const juce::String&))
{
    return std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, std::move (range), def.defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (label)
            .withStringFromValueFunction (toText)
            .withValueFromStringFunction (fromText));
}

// A plain linear range: every parameter but the two filters.
std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const char* name, const RangeParameterDef& def,
                                                       const char* label, juce::String (*toText) (float, int),
                                                       float (*fromText) (const juce::String&))
{
    // A skew of 1 keeps the mapping linear.
    return floatParam (id, name, { def.low, def.high, def.interval, 1.0f }, def, label, toText, fromText);
}

std::unique_ptr<juce::AudioParameterBool> boolParam (const char* id, const char* name, const BoolParameterDef& def)
{
    return std::make_unique<juce::AudioParameterBool> (
        pid (id), name, def.defaultValue,
        juce::AudioParameterBoolAttributes()
            .withStringFromValueFunction (boolValueToText)
            .withValueFromStringFunction (boolTextToValue));
}

template <std::size_t numChoices>
std::unique_ptr<juce::AudioParameterChoice> choiceParam (const char* id, const char* name,
                                                         const ChoiceParameterDef<numChoices>& def)
{
    // The default is always the first choice; the def supplies only the names.
    return std::make_unique<juce::AudioParameterChoice> (
        pid (id), name, juce::StringArray (def.names.data(), (int) numChoices), 0);
}

juce::NormalisableRange<float> hpfRange()
{
    // The range's own start and end arguments are ignored by these callbacks, which carry the
    // whole mapping.
    return { ParamDefs::hpfHz.low, ParamDefs::hpfHz.high,
             [] (float, float, float x) { return hpfFrom0To1 (x); },
             [] (float, float, float hz) { return hpfTo0To1 (hz); },
             [] (float, float, float hz) { return hpfSnapToLegal (hz); } };
}

juce::NormalisableRange<float> lpfRange()
{
    return { ParamDefs::lpfHz.low, ParamDefs::lpfHz.high,
             [] (float, float, float x) { return lpfFrom0To1 (x); },
             [] (float, float, float hz) { return lpfTo0To1 (hz); },
             [] (float, float, float hz) { return lpfSnapToLegal (hz); } };
}
} // namespace

float hpfFrom0To1 (float normalised)
{
    const auto x = juce::jlimit (0.0f, 1.0f, normalised);
    // An input of 0.51 gives t = 0.5, the 200 Hz pivot; 1.0 gives filterMaxHz.
    if (x < hpfOffFraction)
        return hpfOffValue;

    return travelToHz ((x - hpfOffFraction) / (1.0f - hpfOffFraction), hpfPivotHz);
}

float hpfTo0To1 (float hz)
{
    auto r = roundHalfAwayFromZero (hz);
    // Rounds to whole Hz first; anything below filterMinHz then maps to 0, the off end.
    if (r < filterMinHz)
        return 0.0f;

    r = std::min (r, filterMaxHz);
    // At 200 Hz this gives 0.02 + 1 * 0.98 * 0.5 = 0.51, matching hpfFrom0To1.
    if (r <= hpfPivotHz)
        return hpfOffFraction + linearTravel (r, hpfPivotHz, hpfOffFraction);

    const auto y = logTravel (r, hpfPivotHz);
    // Above the pivot, the log position fills the upper half of the on share, and the limit keeps
    // the result out of the off zone.
    return juce::jlimit (hpfOffFraction, 1.0f, (0.5f * y + 0.5f) * (1.0f - hpfOffFraction) + hpfOffFraction);
}

float hpfSnapToLegal (float hz)
{
    const auto r = roundHalfAwayFromZero (hz);
    // Snaps to whole Hz; anything below filterMinHz becomes the off value.
    return r < filterMinHz ? hpfOffValue : std::min (r, filterMaxHz);
}

float lpfFrom0To1 (float normalised)
{
    const auto x = juce::jlimit (0.0f, 1.0f, normalised);
    // The off zone is the top 2% of the travel. An input of 0.49 gives t = 0.5, the 2000 Hz pivot.
    if (x > 1.0f - lpfOffFraction)
        return lpfOffValue;

    return travelToHz (x / (1.0f - lpfOffFraction), lpfPivotHz);
}

float lpfTo0To1 (float hz)
{
    auto r = roundHalfAwayFromZero (hz);
    // Anything above filterMaxHz after rounding maps to 1, the off end.
    if (r > filterMaxHz)
        return 1.0f;

    r = juce::jlimit (filterMinHz, filterMaxHz, r);
    if (r <= lpfPivotHz)
        return linearTravel (r, lpfPivotHz, lpfOffFraction);

    const auto y = logTravel (r, lpfPivotHz);
    // Limited to 0.98 so an on frequency never lands in the off zone; filterMaxHz itself gives
    // exactly 0.98.
    return juce::jlimit (0.0f, 1.0f - lpfOffFraction, (0.5f * y + 0.5f) * (1.0f - lpfOffFraction));
}

float lpfSnapToLegal (float hz)
{
    const auto r = roundHalfAwayFromZero (hz);
    // Anything above filterMaxHz becomes the off value; everything else is clamped to the on range
    // in whole Hz.
    return r > filterMaxHz ? lpfOffValue : juce::jlimit (filterMinHz, filterMaxHz, r);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParamIDs;

    namespace defs = ParamDefs;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeGroup ("general", "General",
                           boolParam (bypassOn, "Bypass", defs::bypassOn),
                           floatParam (inputGain, "Input", defs::inputGain, "dB", decibelValueToText, decibelTextToValue),
                           floatParam (outputGain, "Output", defs::outputGain, "dB", decibelValueToText, decibelTextToValue)));

    layout.add (makeGroup ("pedal", "Pedal",
                           floatParam (velkCompression, "Compression", defs::velkCompression, "%",
                                       compressionValueToText, compressionTextToValue),
                           floatParam (velkOutput, "Level", defs::velkOutput, "dB", decibelValueToText, decibelTextToValue)));

    layout.add (makeGroup ("advanced", "Advanced",
                           choiceParam (limiterButton, "Limiter Mode", defs::limiterButton),
                           choiceParam (channelMode, "Channel Mode (ignored in mono)", defs::channelMode),
                           floatParam (hpfHz, "HPF", hpfRange(), defs::hpfHz, "Hz", hpfValueToText, hpfTextToValue),
                           floatParam (lpfHz, "LPF", lpfRange(), defs::lpfHz, "Hz", lpfValueToText, lpfTextToValue),
                           choiceParam (filterButton, "Filters Placement", defs::filterButton),
                           boolParam (wetPolarity, "Phase Flip", defs::wetPolarity),
                           floatParam (msDelayForPhase, "Delay (ms)", defs::msDelayForPhase, "ms",
                                       millisecondsValueToText, millisecondsTextToValue),
                           floatParam (globalMix, "Global Mix", defs::globalMix, "%", mixValueToText, mixTextToValue)));

    return layout;
}
