#pragma once

// A processor's parameters read and written as a host does, shared by the engine and editor tests.

#include "engine/VelkAudioProcessor.h"

#include <stdexcept>

namespace velk::test
{
inline juce::RangedAudioParameter& parameterOf (VelkAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *parameter;
}

// As a host's automation or generic editor sets a parameter.
inline void setPlain (VelkAudioProcessor& processor, const juce::String& id, float plain)
{
    auto& parameter = parameterOf (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

// The value the signal chain reads.
inline float livePlain (VelkAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}
} // namespace velk::test
