#pragma once

#include <juce_core/juce_core.h>

// juce::MemoryBlock's copy assignment hands memcpy a null pointer when the source is empty
// (undefined behaviour, and fatal under UBSan). Slot blobs are often empty, so copy through here.
inline void copyBlob (juce::MemoryBlock& destination, const juce::MemoryBlock& source)
{
    if (source.isEmpty())
        destination.reset();
    else
        destination = source;
}
