/*
 * Declares the plug-in's JUCE audio processor, which brings together the host interface, two A/B
 * state slots kept as serialised blobs with per-slot preset names, baselines and dirty flags, the
 * reading of saved state slot by slot, and the signal chain whose filters, ramps and stage gains
 * the audio thread owns while audio runs. Parameter values live in apvts and are read through the
 * atomic value pointers. The class is also a Timer, an AsyncUpdater, a ChangeBroadcaster and a
 * parameter listener, and it holds a message poller.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ChainFilters.h"
#include "engine/LinearRamp.h"
#include "engine/MessageThreadPoller.h"
#include "engine/ParameterLayout.h"
#include "engine/PresetStore.h"

struct BlockScratch;
struct FrameValues;

class VelkAudioProcessor final : public juce::AudioProcessor,
                                 public juce::ChangeBroadcaster,
                                 public juce::Timer,
                                 public juce::AsyncUpdater,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    // The slots are A and B: getActiveSlot maps isStateA to index 0 for A and 1 for B, and every
    // per-slot array is sized by this.
    static constexpr int numSlots = 2;
    // Sizes the per-slot baseline arrays and the ID, parameter and resolution arrays.
    static constexpr int numTrackedParameters = 12;

    VelkAudioProcessor();
    // Defined out of line so that the unique_ptr to BlockScratch, which is incomplete in this
    // header, is destroyed where its type is complete.
    ~VelkAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "VELK"; }

    // JUCE passes the sample rate and the largest block the host will send before processBlock
    // runs.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    // The using declaration above keeps AudioProcessor's double-precision processBlock visible
    // beside this float override, which would otherwise hide it.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return nullptr; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // Reports a single program with an empty name, and selecting or renaming a program has no
    // effect.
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
    // AudioProcessorValueTreeState calls its listeners synchronously on whatever thread set the
    // parameter, and that can be the audio thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    void setSlotPresetName (int slot, const juce::String& name);
    void setSlotPresetNames (const juce::String& nameA, const juce::String& nameB);
    void getSlotPresetNames (juce::String& nameA, juce::String& nameB) const;
    void onPresetLoaded (const juce::String& presetName);

    // The acquire load makes writes that came before a releasing store to isStateA visible to the
    // caller.
    int getActiveSlot() const noexcept { return isStateA.load (std::memory_order_acquire) ? 0 : 1; }

    //==============================================================================
    // A/B slots (ProcessorSlots.cpp) and change tracking (ChangeTracking.cpp).
    static constexpr size_t maxSlotBlobBytes = 1048576;

    void switchToSlotA();
    void switchToSlotB();
    bool copySlot (int fromSlot, int toSlot);
    bool copyActiveSlotToOther();
    bool resetSlotToDefault (int slot);
    bool setSlotStateBlob (int slot, const juce::MemoryBlock& blob);
    void setSlotMetadata (int slot, const juce::String& presetName, bool dirty, bool hasBaseline,
                          const std::vector<float>& baselineValues);
    bool getSlotStateBlob (int slot, juce::MemoryBlock& out);
    bool getSlotStateTree (int slot, juce::ValueTree& out);
    bool isValidSlotBlob (const juce::MemoryBlock& blob) const;
    void captureStateBlob (juce::MemoryBlock& out);
    bool applyStateBlob (const juce::MemoryBlock& blob);

    void captureSlotBaseline (int slot);
    void computeSlotDirty (int slot);
    static bool valuesEqualAtDisplayResolution (const juce::AudioProcessorValueTreeState& state,
                                                const juce::String& parameterID, float a, float b) noexcept;
    static bool valuesEqualAtDisplayResolution (const juce::RangedAudioParameter& parameter, float a, float b) noexcept;
    static double quantiseForDisplay (const juce::String& parameterID, double plainValue) noexcept;

    // How finely the editor shows a parameter, worked out from its ID once, not on every change.
    enum class DisplayResolution { hundredths, whole, tenths, highPassCutoff, lowPassCutoff };
    static DisplayResolution displayResolutionOf (const juce::String& parameterID) noexcept;
    static double quantiseForDisplay (DisplayResolution, double plainValue) noexcept;

    //==============================================================================
    // Saved state (ProcessorState.cpp).
    static constexpr int maxStateChunkBytes = 4194304;

    // Holds what readSlotFromState returns for one slot. valid defaults to false, dirty to false
    // and dirtyMask to 0, so a result left untouched reads as unusable and unchanged.
    struct SlotReadResult
    {
        juce::MemoryBlock blob;
        juce::String presetName;
        // The empty braces set one value per tracked parameter to zero.
        std::array<float, numTrackedParameters> baseline {};
        std::uint32_t dirtyMask = 0;
        bool dirty = false;
        bool valid = false;
    };

    SlotReadResult readSlotFromState (const juce::XmlElement& state, int slot) const;
    juce::String slotBaselineToString (int slot) const;

    //==============================================================================
    // Signal chain: set-up (SignalChainSetup.cpp), stages (DynamicsStages.h), block loop
    // (ProcessBlock.cpp), meters (Metering.cpp).
    using Ramp = LinearRamp;
    // Filters tuned low, the bell and the high-passes at 12 and 20 Hz, run in double precision: in
    // single precision their rounding errors circulate for thousands of samples.
    using FilterPair = std::array<Biquad<float>, 2>;
    using LowFilterPair = std::array<Biquad<double>, 2>;
    using UserFilter = ::UserFilter;

    // deriveCompression returns this for one compression amount.
    struct CompressionShape
    {
        float softClip, ratio, bellDb;
    };

    // Passed to compressorStage by const reference on each call.
    struct CompressorSettings
    {
        float attack, release, floor, threshold, inverseThreshold, ratio, makeup;
    };

    // These are static, so they depend on their arguments alone and touch no processor state.
    static float hpfCutoffFor (float hpfHz) noexcept;
    static float lpfCutoffFor (float lpfHz, float sampleRate) noexcept;
    static bool hpfIsActive (float hpfHz) noexcept;
    static bool lpfIsActive (float lpfHz) noexcept;
    static float limiterReleaseCoefficient (int mode, float sampleRate) noexcept;
    static float compressorGainCurve (float ratioAmount, float x) noexcept;
    static float softClipBlend (float x, float softClipAmount) noexcept;
    static float saturate (float x, float softClipAmount) noexcept;
    static float meterDbToPosition (float dB) noexcept;
    static void meterPeakToPosition (std::atomic<float>& hold, std::atomic<float>& level, float peak,
                                     float releaseCoefficient, float offsetDb) noexcept;

    void updateUserFilterCutoffs (float hpfCutoff, float lpfCutoff, bool force) noexcept;
    void updateBassBell (float gainDb, double sampleRate) noexcept;
    std::array<double, 6> bassBellDesign (float gainDb, double sampleRate) noexcept;
    void followCompression (float compression, bool glide) noexcept;
    float meterReleaseCoefficient (double sampleRate, int samplesPerBlock) noexcept;
    CompressionShape deriveCompression (float compression) noexcept;
    // left and right are read and written in place.
    void compressorStage (float& left, float& right, bool stereo, float dualMono, const CompressorSettings&) noexcept;
    void limiterStage (float& left, float& right, bool stereo, float release, float dualMono, float enable,
                       bool limiterActive) noexcept;
    void applyChannelModeSwitch (int numChannels, int dualMonoChoice) noexcept;
    // True while any of the chain's ramps moves, which is when a block runs the ramping loop.
    bool anyRampMoving() const noexcept;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

private:
    void messageThreadCallback();
    void requestMessageThreadUpdate() noexcept;
    void requestRefresh() noexcept;
    bool finishStateApply (bool result) noexcept;
    void switchToSlot (int slot);
    bool parseSlotTree (const juce::MemoryBlock& blob, juce::ValueTree& tree) const;

    zarnok::rt::MessageThreadPoller messagePoller;

public:
    // Read by the editor and the slot operations.
    std::atomic<bool> dirtyRecheckRequested { false };
    // Holds one 32-bit mask per slot. Each mask is atomic, so readers on other threads see whole
    // values.
    std::array<std::atomic<std::uint32_t>, numSlots> slotDirtyMask {};

    juce::CriticalSection stateLock;
    juce::SpinLock slotBlobLock;

    // Each pointer is null until it is assigned. Because each one points at an atomic, the audio
    // thread can read a parameter value without taking a lock.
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

    // These are atomic so that one thread can publish meter readings while another reads them.
    // meterPeakToPosition takes a hold and a level by reference as atomics.
    std::atomic<float> inputMeterLevel { 0.0f }, outputMeterLevel { 0.0f };
    std::atomic<float> inputPeakHold { 0.0f }, outputPeakHold { 0.0f };
    // Atomic: inside a plug-in host the timer may run on a thread other than prepareToPlay's.
    std::atomic<double> lastBlockTime { 0.0 }, lastDecayTime { 0.0 };

    // Holds one serialised state per slot, indexed the way getActiveSlot counts.
    std::array<juce::MemoryBlock, numSlots> slotStateBlobs;
    std::atomic<bool> isStateA { true };
    bool slotsInitialised = false;
    std::atomic<bool> applyingState { false };

    // It is mutable so that const members such as getSlotPresetNames can still take it.
    mutable juce::SpinLock slotNameLock;
    std::array<juce::String, numSlots> slotPresetNames { "Factory/Default", "Factory/Default" };
    std::array<std::atomic<bool>, numSlots> slotDirty {};
    // Atomic so the audio thread's change tracking may read what the message thread writes.
    std::array<std::array<std::atomic<float>, numTrackedParameters>, numSlots> slotBaselines {};
    std::array<std::atomic<bool>, numSlots> slotHasBaseline {};

    // These three arrays share one index per tracked parameter: its ID, its parameter object and
    // its cached DisplayResolution.
    std::array<juce::String, numTrackedParameters> trackedParameterIds;
    std::array<juce::RangedAudioParameter*, numTrackedParameters> trackedParameters {};
    std::array<DisplayResolution, numTrackedParameters> trackedResolutions {};

    std::atomic<std::uint32_t> holdOffDeadlineMs { 0 };
    std::atomic<std::uint32_t> uiShortcutsFlags { 1 };
    std::atomic<bool> refreshRequested { false };
    std::atomic<bool> loadingState { false };

    // Signal-chain state; owned by the audio thread while audio runs.
    LowFilterPair inputHighPass, postCompressorHighPass;
    FilterPair bandLimitLowPass;
    LowFilterPair bassBell;
    Ramp bassBellRamp;
    float bassBellDesignedDb = -1.0f;
    int bassBellRedesignCountdown = 0;
    // The parts of the bell's design that depend on the sample rate alone.
    double bellDesignRate = 0.0, bellAlpha = 0.0, bellC2 = 0.0;
    AlignmentDelayLine alignmentDelay;
    int maxAlignmentDelaySamples = 0;
    Ramp alignmentDelayRamp;
    UserFilter preHighPass, preLowPass, postHighPass, postLowPass;
    Ramp hpfCutoffRamp, lpfCutoffRamp, hpfActiveRamp, lpfActiveRamp;
    int cutoffUpdateCountdown = 0;
    float appliedHpfCutoff = -1.0f, appliedLpfCutoff = -1.0f;
    std::unique_ptr<PresetStore> presetStore;
    // Gains of a dynamics stage: left (or mono), right, linked. Kept in double precision: a one-pole
    // release this slow, stepped in single precision, stalls short of unity once a step rounds away.
    using StageGains = std::array<double, 3>;
    // Starts at unity for the left, right and linked gains.
    StageGains limiterGain { 1.0, 1.0, 1.0 };
    float limiterReleaseCoef = 0.0f;
    Ramp limiterEnableRamp, limiterReleaseRamp;
    int limiterMode = -1;
    Ramp mixRamp, inputGainRamp, outputGainRamp, wetRamp, levelRamp;
    // NaN compares unequal to every value, itself included, so any equality test against these
    // fails until a real value is stored.
    float inputGainDbSeen = std::numeric_limits<float>::quiet_NaN();
    float outputGainDbSeen = std::numeric_limits<float>::quiet_NaN();
    float levelDbSeen = std::numeric_limits<float>::quiet_NaN();
    float inputGainTarget = 1.0f, outputGainTarget = 1.0f, levelTarget = 1.0f;
    Ramp thresholdRamp, makeupRamp, trimRamp, softClipRamp, ratioRamp;
    float compressionSeen = std::numeric_limits<float>::quiet_NaN();
    float trimGain = 1.0f, thresholdGain = 1.0f, makeupGain = 1.0f;
    StageGains compressorGain { 1.0, 1.0, 1.0 };
    float attackCoef = 0.0f, releaseCoef = 0.0f;
    int dualMonoSeen = 0;
    Ramp dualMonoRamp, polarityRamp, postPlacementRamp;
    std::atomic<bool> isHostPlaying { false };
    int preparedBlockSize = 0;
    // These hold the rate and block size that meterCoef was last worked out for. A block size of
    // -1 is no real length, so no block matches it before the first one.
    double meterCoefRate = 0.0;
    int meterCoefBlock = -1;
    float meterCoef = 1.0f;
    std::unique_ptr<BlockScratch> blockScratch;

private:
    // ramping and stereo are template arguments, so each of the four instantiations is compiled
    // with both tests already settled. anyRampMoving decides which ramping form a block takes.
    template <bool ramping, bool stereo>
    void processFrames (juce::AudioBuffer<float>&, int numSamples, bool limiterActive, float sampleRate,
                        float& inputPeak, std::array<float, 2>& outputPeaks) noexcept;
    // Reports peaks through the same out-parameters as processFrames.
    void processPassThrough (juce::AudioBuffer<float>&, int numChannels, float& inputPeak,
                             std::array<float, 2>& outputPeaks) noexcept;
    void readBlockParameters (int numChannels, float sampleRate) noexcept;
    // FrameValues is only declared here, so callers can use the returned value only where its
    // definition is visible.
    FrameValues settledFrameValues() const noexcept;
    void stepRamps (int numFrames, float sampleRate) noexcept;
    void updateMeters (double sampleRate, int numSamples, float inputPeak, float outputPeak) noexcept;
    void updateHostPlaying() noexcept;
    void fillEmptySlotBlobs();

    // Deletes the copy constructor and copy assignment, and adds JUCE's leak detector for this
    // class.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkAudioProcessor)
};
