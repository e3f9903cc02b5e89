#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/MessageThreadPoller.h"
#include "engine/ParameterLayout.h"

class VelkAudioProcessor final : public juce::AudioProcessor,
                                 public juce::ChangeBroadcaster,
                                 public juce::Timer,
                                 public juce::AsyncUpdater,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numSlots = 2;
    static constexpr int numTrackedParameters = 12;

    VelkAudioProcessor();
    ~VelkAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "VELK"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return nullptr; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    void setSlotPresetName (int slot, const juce::String& name);
    void setSlotPresetNames (const juce::String& nameA, const juce::String& nameB);
    void getSlotPresetNames (juce::String& nameA, juce::String& nameB) const;
    void onPresetLoaded (const juce::String& presetName);

    int getActiveSlot() const noexcept { return isStateA.load (std::memory_order_acquire) ? 0 : 1; }

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

private:
    void messageThreadCallback();
    void requestMessageThreadUpdate() noexcept;
    void requestRefresh() noexcept;
    bool finishStateApply (bool result) noexcept;
    void computeSlotDirty (int slot);

    zarnok::rt::MessageThreadPoller messagePoller;

public:
    // Read by the editor and the slot operations.
    std::atomic<bool> dirtyRecheckRequested { false };
    std::array<std::atomic<std::uint32_t>, numSlots> slotDirtyMask {};

    juce::CriticalSection stateLock;
    juce::SpinLock slotBlobLock;

    std::atomic<float>* inputGainValue = nullptr;
    std::atomic<float>* velkCompressionValue = nullptr;
    std::atomic<float>* velkOutputValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;
    std::atomic<float>* bypassOnValue = nullptr;
    std::atomic<float>* limiterButtonValue = nullptr;
    std::atomic<float>* channelModeValue = nullptr;
    std::atomic<float>* filterButtonValue = nullptr;
    std::atomic<float>* hpfHzValue = nullptr;
    std::atomic<float>* lpfHzValue = nullptr;
    std::atomic<float>* wetPolarityValue = nullptr;
    std::atomic<float>* msDelayForPhaseValue = nullptr;
    std::atomic<float>* globalMixValue = nullptr;

    std::atomic<float> inputMeterLevel { 0.0f }, outputMeterLevel { 0.0f };
    std::atomic<float> inputPeakHold { 0.0f }, outputPeakHold { 0.0f };
    double lastBlockTime = 0.0, lastDecayTime = 0.0;

    std::array<juce::MemoryBlock, numSlots> slotStateBlobs;
    std::atomic<bool> isStateA { true };
    bool slotsInitialised = false;
    std::atomic<bool> applyingState { false };

    mutable juce::SpinLock slotNameLock;
    std::array<juce::String, numSlots> slotPresetNames { "Factory/Default", "Factory/Default" };
    std::array<std::atomic<bool>, numSlots> slotDirty {};
    std::array<std::array<float, numTrackedParameters>, numSlots> slotBaselines {};
    std::array<std::atomic<bool>, numSlots> slotHasBaseline {};

    std::array<juce::String, numTrackedParameters> trackedParameterIds;
    std::array<juce::RangedAudioParameter*, numTrackedParameters> trackedParameters {};

    std::atomic<std::uint32_t> holdOffDeadlineMs { 0 };
    std::atomic<std::uint32_t> uiShortcutsFlags { 1 };
    std::atomic<bool> refreshRequested { false };
    std::atomic<bool> loadingState { false };

    std::atomic<bool> isHostPlaying { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkAudioProcessor)
};
