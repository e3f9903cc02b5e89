/*
 * Builds the processor and carries requests from other threads to the message thread. The
 * constructor sets up a stereo in/out layout and the parameter tree, caches raw parameter pointers
 * for the audio thread, listens to the tracked parameters, creates the preset store and loads the
 * default preset, then starts both timers. Callers set an atomic flag and poke messagePoller;
 * handleAsyncUpdate later consumes each flag under stateLock.
 */
#include "engine/VelkAudioProcessor.h"

#include "engine/BlockScratch.h"
#include "engine/ChainConstants.h"


namespace
{
constexpr int pollerIntervalMs = 16;
constexpr int meterTimerIntervalMs = 16;
} // namespace

VelkAudioProcessor::VelkAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "VELKParamsV1", createParameterLayout()),
      messagePoller ([this] { messageThreadCallback(); })
{
    // processFrames and stepRamps dereference this without a null check, so it must exist before
    // any block runs.
    blockScratch = std::make_unique<BlockScratch>();

    using namespace ParamIDs;

    apvts.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);

    // getRawParameterValue yields null for an unknown ID; processPassThrough checks inputGainValue
    // for that.
    inputGainValue = apvts.getRawParameterValue (inputGain);
    velkCompressionValue = apvts.getRawParameterValue (velkCompression);
    velkOutputValue = apvts.getRawParameterValue (velkOutput);
    outputGainValue = apvts.getRawParameterValue (outputGain);
    bypassOnValue = apvts.getRawParameterValue (bypassOn);
    limiterButtonValue = apvts.getRawParameterValue (limiterButton);
    channelModeValue = apvts.getRawParameterValue (channelMode);
    filterButtonValue = apvts.getRawParameterValue (filterButton);
    hpfHzValue = apvts.getRawParameterValue (hpfHz);
    lpfHzValue = apvts.getRawParameterValue (lpfHz);
    wetPolarityValue = apvts.getRawParameterValue (wetPolarity);
    msDelayForPhaseValue = apvts.getRawParameterValue (msDelayForPhase);
    globalMixValue = apvts.getRawParameterValue (globalMix);

    // This order indexes trackedParameters and trackedResolutions alike; the destructor removes a
    // listener for every non-empty ID here.
    trackedParameterIds = { inputGain, outputGain, velkCompression, velkOutput, limiterButton, filterButton,
                            hpfHz, lpfHz, wetPolarity, msDelayForPhase, globalMix, channelMode };

    for (size_t i = 0; i < trackedParameterIds.size(); ++i)
    {
        trackedParameters[i] = apvts.getParameter (trackedParameterIds[i]);
        trackedResolutions[i] = displayResolutionOf (trackedParameterIds[i]);
        if (trackedParameters[i] != nullptr)
            apvts.addParameterListener (trackedParameterIds[i], this);
    }

    // The store shares stateLock and both state flags, and reports loads back through
    // onPresetLoaded.
    presetStore = std::make_unique<PresetStore> (apvts, stateLock, "zarnok", "VELK", &applyingState, &loadingState,
                                                 [this] (const juce::String& name) { onPresetLoaded (name); });
    presetStore->loadDefaultPreset();

    // Both start at construction, so the first elapsed-time reading is measured from here.
    lastBlockTime = lastDecayTime = nowInSeconds();

    messagePoller.startTimer (pollerIntervalMs);
    startTimer (meterTimerIntervalMs);
}

VelkAudioProcessor::~VelkAudioProcessor()
{
    // The poller is stopped first so no callback runs while listeners are removed.
    messagePoller.stopTimer();
    messagePoller.clear();

    for (const auto& id : trackedParameterIds)
        if (id.isNotEmpty())
            apvts.removeParameterListener (id, this);

    cancelPendingUpdate();
    stopTimer();
}

bool VelkAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto outputChannels = output.size();

    // A layout passes only with one or two output channels and an input set equal to the output.
    return (outputChannels == 1 || outputChannels == 2) && layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void VelkAudioProcessor::messageThreadCallback() { handleAsyncUpdate(); }

void VelkAudioProcessor::handleAsyncUpdate()
{
    const juce::ScopedLock lock (stateLock);

    // exchange reads and clears in one step, so a request made while this runs is kept for the
    // next pass.
    if (dirtyRecheckRequested.exchange (false, std::memory_order_acq_rel))
        computeSlotDirty (getActiveSlot());

    if (refreshRequested.exchange (false, std::memory_order_acq_rel))
        sendChangeMessage();
}

void VelkAudioProcessor::requestMessageThreadUpdate() noexcept
{
    dirtyRecheckRequested.store (true, std::memory_order_release);
    messagePoller.request();
}

void VelkAudioProcessor::requestRefresh() noexcept
{
    refreshRequested.store (true, std::memory_order_release);
    messagePoller.request();
}

// The release stores publish the applied state before processBlock, which loads applyingState with
// acquire, leaves pass-through.
bool VelkAudioProcessor::finishStateApply (bool result) noexcept
{
    loadingState.store (false, std::memory_order_release);
    applyingState.store (false, std::memory_order_release);
    requestRefresh();
    return result;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelkAudioProcessor();
}
