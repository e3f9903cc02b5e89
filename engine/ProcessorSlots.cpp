#include "engine/VelkAudioProcessor.h"

namespace
{
constexpr const char* defaultPresetName = "Factory/Default";

juce::String cleanSlotName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isEmpty() ? juce::String (defaultPresetName) : trimmed;
}

int clampSlot (int slot) { return juce::jlimit (0, VelkAudioProcessor::numSlots - 1, slot); }
} // namespace

void VelkAudioProcessor::setSlotPresetName (int slot, const juce::String& name)
{
    auto cleaned = cleanSlotName (name);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[(size_t) clampSlot (slot)] = std::move (cleaned);
}

void VelkAudioProcessor::setSlotPresetNames (const juce::String& nameA, const juce::String& nameB)
{
    auto cleanedA = cleanSlotName (nameA);
    auto cleanedB = cleanSlotName (nameB);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[0] = std::move (cleanedA);
    slotPresetNames[1] = std::move (cleanedB);
}

void VelkAudioProcessor::getSlotPresetNames (juce::String& nameA, juce::String& nameB) const
{
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    nameA = slotPresetNames[0];
    nameB = slotPresetNames[1];
}

void VelkAudioProcessor::onPresetLoaded (const juce::String& presetName)
{
    const auto slot = getActiveSlot();
    {
        const juce::ScopedLock lock (stateLock);
        setSlotPresetName (slot, presetName);
    }
    requestRefresh();
}

//==============================================================================
void VelkAudioProcessor::parameterChanged (const juce::String&, float)
{
    requestMessageThreadUpdate();
}

void VelkAudioProcessor::computeSlotDirty (int) {}
