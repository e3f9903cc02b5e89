#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>

#include "engine/ParameterIds.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Guarded reads of the framework's raw parameter values, safe on the audio thread.
int readRawChoiceIndex (const std::atomic<float>* value, int maxIndex) noexcept;
float readRawClamped (const std::atomic<float>* value, float fallback, float low, float high) noexcept;
float finiteOrZero (float x) noexcept;

// Filter travel: a linear stretch up to the pivot, a logarithmic one above it, and an "off"
// zone at one end of the travel. A plain 0 (high-pass) or 20001 (low-pass) means off; every
// other value is a cutoff between filterMinHz and filterMaxHz.
inline constexpr float hpfOffValue = 0.0f;
inline constexpr float lpfOffValue = 20001.0f;
inline constexpr float filterMinHz = 10.0f;
inline constexpr float filterMaxHz = 20000.0f;

// A parameter's numbers, written once: createParameterLayout builds the host parameter from
// them, and the audio thread bounds its raw reads by them.
struct RangeParameterDef
{
    float low, high, defaultValue, interval = 0.0f;

    // The raw value, its default when missing or not finite, limited to the range.
    float readRaw (const std::atomic<float>* value) const noexcept
    {
        return readRawClamped (value, defaultValue, low, high);
    }
};

struct BoolParameterDef
{
    bool defaultValue;

    bool readRaw (const std::atomic<float>* value) const noexcept
    {
        return readRawClamped (value, defaultValue ? 1.0f : 0.0f, 0.0f, 1.0f) > 0.5f;
    }
};

// A choice starts on its first entry, which is also what a missing or non-finite raw value reads as.
template <std::size_t numChoices>
struct ChoiceParameterDef
{
    static constexpr int maxIndex = (int) numChoices - 1;
    std::array<const char*, numChoices> names;

    int readRaw (const std::atomic<float>* value) const noexcept { return readRawChoiceIndex (value, maxIndex); }
};

namespace ParamDefs
{
inline constexpr BoolParameterDef bypassOn { false };
inline constexpr RangeParameterDef inputGain { -30.0f, 30.0f, 0.0f };
inline constexpr RangeParameterDef outputGain { -30.0f, 30.0f, 0.0f };
inline constexpr RangeParameterDef velkCompression { 0.0f, 10.0f, 5.0f };
inline constexpr RangeParameterDef velkOutput { -16.0f, 16.0f, 0.0f };
inline constexpr ChoiceParameterDef<3> limiterButton { { "Off", "Safe", "Aggro" } };
inline constexpr ChoiceParameterDef<2> channelMode { { "Stereo", "Dual Mono" } };
// The filter ranges map through their travel (hpfFrom0To1 and friends), not linearly.
inline constexpr RangeParameterDef hpfHz { hpfOffValue, filterMaxHz, hpfOffValue };
inline constexpr RangeParameterDef lpfHz { filterMinHz, lpfOffValue, lpfOffValue };
inline constexpr ChoiceParameterDef<2> filterButton { { "Pre Pedal", "Post Pedal" } };
inline constexpr BoolParameterDef wetPolarity { false };
inline constexpr RangeParameterDef msDelayForPhase { 0.0f, 6.0f, 0.0f, 0.01f };
inline constexpr RangeParameterDef globalMix { 0.0f, 100.0f, 100.0f };
} // namespace ParamDefs

float hpfFrom0To1 (float normalised);
float hpfTo0To1 (float hz);
float hpfSnapToLegal (float hz);
float lpfFrom0To1 (float normalised);
float lpfTo0To1 (float hz);
float lpfSnapToLegal (float hz);

juce::String decibelValueToText (float value, int maximumLength);
juce::String compressionValueToText (float value, int maximumLength);
juce::String mixValueToText (float value, int maximumLength);
juce::String millisecondsValueToText (float value, int maximumLength);
juce::String hpfValueToText (float value, int maximumLength);
juce::String lpfValueToText (float value, int maximumLength);
juce::String boolValueToText (bool value, int maximumLength);

float decibelTextToValue (const juce::String& text);
float compressionTextToValue (const juce::String& text);
float mixTextToValue (const juce::String& text);
float millisecondsTextToValue (const juce::String& text);
float hpfTextToValue (const juce::String& text);
float lpfTextToValue (const juce::String& text);
bool boolTextToValue (const juce::String& text);

// Lenient parser for numbers a user types into a parameter field: one unit suffix may follow.
float parseUserNumber (const juce::String& text);
