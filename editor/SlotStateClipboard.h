#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One copied slot, shared by every editor of this module in the process and never saved with the
// state: "Copy state" fills it, "Paste state" reads it into any slot of any instance.
struct SlotStateClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock blob;
    juce::String presetName;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;  // normalised, in the processor's tracked-parameter order
};

// Created on first use and released when the module unloads.
SlotStateClipboard& getSlotStateClipboard();
