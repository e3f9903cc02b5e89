#include "engine/ParameterLayout.h"

#include <cmath>

namespace
{
constexpr float filterMinHz = 10.0f;
constexpr float filterMaxHz = 20000.0f;

constexpr float hpfPivotHz = 200.0f;
constexpr float hpfOffFraction = 0.02f;
constexpr float lpfPivotHz = 2000.0f;
constexpr float lpfOffFraction = 0.02f;

float roundHalfAwayFromZero (float x) { return std::round (x); }

// 0..1 along the "on" part of the travel -> Hz: linear from 10 Hz to the pivot over the first
// half, logarithmic from the pivot to 20 kHz over the second.
float travelToHz (float t, float pivot)
{
    if (t <= 0.5f)
        return filterMinHz + 2.0f * t * (pivot - filterMinHz);

    const auto exponent = (double) (2.0f * (t - 0.5f));
    return pivot * (float) std::pow ((double) filterMaxHz / (double) pivot, exponent);
}

float linearTravel (float hz, float pivot, float offFraction)
{
    return (hz - filterMinHz) / std::max (pivot - filterMinHz, 0.0001f) * (1.0f - offFraction) * 0.5f;
}

float logTravel (float hz, float pivot)
{
    return (float) (std::log ((double) hz / (double) pivot) / std::log ((double) filterMaxHz / (double) pivot));
}

template <typename... Params>
std::unique_ptr<juce::AudioProcessorParameterGroup> makeGroup (const char* id, const char* name,
                                                                Params... params)
{
    return std::make_unique<juce::AudioProcessorParameterGroup> (id, name, "/", std::move (params)...);
}

juce::ParameterID pid (const char* id) { return { id, 0 }; }

std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const char* name,
                                                       juce::NormalisableRange<float> range,
                                                       float defaultValue, const char* label,
                                                       juce::String (*toText) (float, int),
                                                       float (*fromText) (const juce::String&))
{
    return std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, std::move (range), defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (label)
            .withStringFromValueFunction (toText)
            .withValueFromStringFunction (fromText));
}

std::unique_ptr<juce::AudioParameterBool> boolParam (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (
        pid (id), name, false,
        juce::AudioParameterBoolAttributes()
            .withStringFromValueFunction (boolValueToText)
            .withValueFromStringFunction (boolTextToValue));
}

std::unique_ptr<juce::AudioParameterChoice> choiceParam (const char* id, const char* name,
                                                         juce::StringArray choices)
{
    return std::make_unique<juce::AudioParameterChoice> (pid (id), name, std::move (choices), 0);
}

juce::NormalisableRange<float> linearRange (float start, float end, float interval = 0.0f)
{
    return { start, end, interval, 1.0f };
}

juce::NormalisableRange<float> hpfRange()
{
    return { 0.0f, filterMaxHz,
             [] (float, float, float x) { return hpfFrom0To1 (x); },
             [] (float, float, float hz) { return hpfTo0To1 (hz); },
             [] (float, float, float hz) { return hpfSnapToLegal (hz); } };
}

juce::NormalisableRange<float> lpfRange()
{
    return { filterMinHz, lpfOffValue,
             [] (float, float, float x) { return lpfFrom0To1 (x); },
             [] (float, float, float hz) { return lpfTo0To1 (hz); },
             [] (float, float, float hz) { return lpfSnapToLegal (hz); } };
}
} // namespace

float hpfFrom0To1 (float normalised)
{
    const auto x = juce::jlimit (0.0f, 1.0f, normalised);
    if (x < hpfOffFraction)
        return hpfOffValue;

    return travelToHz ((x - hpfOffFraction) / (1.0f - hpfOffFraction), hpfPivotHz);
}

float hpfTo0To1 (float hz)
{
    auto r = roundHalfAwayFromZero (hz);
    if (r < filterMinHz)
        return 0.0f;

    r = std::min (r, filterMaxHz);
    if (r <= hpfPivotHz)
        return hpfOffFraction + linearTravel (r, hpfPivotHz, hpfOffFraction);

    const auto y = logTravel (r, hpfPivotHz);
    return juce::jlimit (hpfOffFraction, 1.0f, (0.5f * y + 0.5f) * (1.0f - hpfOffFraction) + hpfOffFraction);
}

float hpfSnapToLegal (float hz)
{
    const auto r = roundHalfAwayFromZero (hz);
    return r < filterMinHz ? hpfOffValue : std::min (r, filterMaxHz);
}

float lpfFrom0To1 (float normalised)
{
    const auto x = juce::jlimit (0.0f, 1.0f, normalised);
    if (x > 1.0f - lpfOffFraction)
        return lpfOffValue;

    return travelToHz (x / (1.0f - lpfOffFraction), lpfPivotHz);
}

float lpfTo0To1 (float hz)
{
    auto r = roundHalfAwayFromZero (hz);
    if (r > filterMaxHz)
        return 1.0f;

    r = juce::jlimit (filterMinHz, filterMaxHz, r);
    if (r <= lpfPivotHz)
        return linearTravel (r, lpfPivotHz, lpfOffFraction);

    const auto y = logTravel (r, lpfPivotHz);
    return juce::jlimit (0.0f, 1.0f - lpfOffFraction, (0.5f * y + 0.5f) * (1.0f - lpfOffFraction));
}

float lpfSnapToLegal (float hz)
{
    const auto r = roundHalfAwayFromZero (hz);
    return r > filterMaxHz ? lpfOffValue : juce::jlimit (filterMinHz, filterMaxHz, r);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParamIDs;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeGroup ("general", "General",
                           boolParam (bypassOn, "Bypass"),
                           floatParam (inputGain, "Input", linearRange (-30.0f, 30.0f), 0.0f, "dB",
                                       decibelValueToText, decibelTextToValue),
                           floatParam (outputGain, "Output", linearRange (-30.0f, 30.0f), 0.0f, "dB",
                                       decibelValueToText, decibelTextToValue)));

    layout.add (makeGroup ("pedal", "Pedal",
                           floatParam (velkCompression, "Compression", linearRange (0.0f, 10.0f), 5.0f, "%",
                                       compressionValueToText, compressionTextToValue),
                           floatParam (velkOutput, "Level", linearRange (-16.0f, 16.0f), 0.0f, "dB",
                                       decibelValueToText, decibelTextToValue)));

    layout.add (makeGroup ("advanced", "Advanced",
                           choiceParam (limiterButton, "Limiter Mode", { "Off", "Safe", "Aggro" }),
                           choiceParam (channelMode, "Channel Mode (ignored in mono)", { "Stereo", "Dual Mono" }),
                           floatParam (hpfHz, "HPF", hpfRange(), hpfOffValue, "Hz",
                                       hpfValueToText, hpfTextToValue),
                           floatParam (lpfHz, "LPF", lpfRange(), lpfOffValue, "Hz",
                                       lpfValueToText, lpfTextToValue),
                           choiceParam (filterButton, "Filters Placement", { "Pre Pedal", "Post Pedal" }),
                           boolParam (wetPolarity, "Phase Flip"),
                           floatParam (msDelayForPhase, "Delay (ms)", linearRange (0.0f, 6.0f, 0.01f), 0.0f, "ms",
                                       millisecondsValueToText, millisecondsTextToValue),
                           floatParam (globalMix, "Global Mix", linearRange (0.0f, 100.0f), 100.0f, "%",
                                       mixValueToText, mixTextToValue)));

    return layout;
}
