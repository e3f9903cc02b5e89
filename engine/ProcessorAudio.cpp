/*
 * Clears any queued poller work, a pending async update and the refresh and loading flags, so
 * nothing left over from the last session fires later.
 */
#include "engine/VelkAudioProcessor.h"

void VelkAudioProcessor::prepareToPlay (double, int) {}

void VelkAudioProcessor::releaseResources()
{
    messagePoller.clear();
    cancelPendingUpdate();
    refreshRequested.store (false, std::memory_order_release);
    loadingState.store (false, std::memory_order_release);
}

void VelkAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void VelkAudioProcessor::timerCallback() {}
