#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "engine/ParameterIds.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Filter travel: a linear stretch up to the pivot, a logarithmic one above it, and an "off"
// zone at one end of the travel. A plain 0 (high-pass) or 20001 (low-pass) means off.
inline constexpr float hpfOffValue = 0.0f;
inline constexpr float lpfOffValue = 20001.0f;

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

// Guarded reads of the framework's raw parameter values, safe on the audio thread.
int readRawChoiceIndex (const std::atomic<float>* value, int maxIndex) noexcept;
float readRawClamped (const std::atomic<float>* value, float fallback, float low, float high) noexcept;
float finiteOrZero (float x) noexcept;
