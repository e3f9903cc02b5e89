/*
 * Tests for the processor's host-facing shell and for the poller that delivers change
 * notifications on the message thread. They cover the processor's fixed answers to host queries,
 * its starting slot state, its cached parameter bindings, the bus layouts it accepts, and how slot
 * names are clamped and trimmed. The `pumpMessages` and `pumpUntil` helpers run the message loop
 * so that timer callbacks can fire. Tests that expect a callback wait with `pumpUntil`; tests that
 * expect none pump for a fixed time and check that the count has not moved.
 */
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

void pumpMessages (int milliseconds)
{
    // Runs queued messages and timers on the calling thread for the given time, so callbacks can
    // only reach a listener while this is running.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Waits on the message loop for a condition; slow (sanitizer) builds get the time they need.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 3000)
{
    // The deadline is taken once, before the loop, so the whole wait is bounded by `timeoutMs`
    // however many 10 ms rounds it takes.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (10);
    // The condition is checked once more after the loop, so a condition that became true during
    // the last round still counts as success.
    return condition();
}

// Counts every change callback it gets, so a test can tell one notification from none or from
// repeats.
struct CountingListener final : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (ProcessorShell, AnswersTheHostsSimpleQuestions)
{
    VelkAudioProcessor p;

    EXPECT_EQ (p.getName(), "VELK");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    // All four MIDI and MPE answers must be false; one combined check covers them.
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.supportsMPE() || p.isMidiEffect());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_TRUE (p.hasEditor());

    // The processor has a single program, so an out-of-range program number and a rename are both
    // ignored: the program stays 0 and its name stays empty.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "ignored");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
}

TEST (ProcessorShell, StartsWithSlotAActiveAndDefaultNames)
{
    VelkAudioProcessor p;

    juce::String a, b;
    p.getSlotPresetNames (a, b);
    EXPECT_EQ (a, "Factory/Default");
    EXPECT_EQ (b, "Factory/Default");
    EXPECT_EQ (p.getActiveSlot(), 0);
    // A new state tree already carries the filter-off sentinel mark, version 1, which the
    // saved-state tests also expect in stored blobs.
    EXPECT_EQ ((int) p.apvts.state.getProperty ("filterOffSentinelsVersion"), 1);
    EXPECT_EQ (p.apvts.state.getType().toString(), "VELKParamsV1");
    // Shortcut flags start at 1.
    EXPECT_EQ (p.uiShortcutsFlags.load(), 1u);
}

TEST (ProcessorShell, BindsEveryRawValueAndTrackedParameter)
{
    VelkAudioProcessor p;

    // Each cached atomic pointer must be the very pointer `apvts` hands out for that ID, so that
    // reads through it see the live parameter value.
    const std::pair<std::atomic<float>*, const char*> raw[] = {
        { p.inputGainValue, ParamIDs::inputGain },         { p.velkCompressionValue, ParamIDs::velkCompression },
        { p.velkOutputValue, ParamIDs::velkOutput },       { p.outputGainValue, ParamIDs::outputGain },
        { p.bypassOnValue, ParamIDs::bypassOn },           { p.limiterButtonValue, ParamIDs::limiterButton },
        { p.channelModeValue, ParamIDs::channelMode },     { p.filterButtonValue, ParamIDs::filterButton },
        { p.hpfHzValue, ParamIDs::hpfHz },                 { p.lpfHzValue, ParamIDs::lpfHz },
        { p.wetPolarityValue, ParamIDs::wetPolarity },     { p.msDelayForPhaseValue, ParamIDs::msDelayForPhase },
        { p.globalMixValue, ParamIDs::globalMix },
    };
    for (auto [pointer, id] : raw)
        EXPECT_EQ (pointer, p.apvts.getRawParameterValue (id)) << id;

    // The order matters: `trackedParameterIds[i]` and `trackedParameters[i]` must follow this
    // list, which differs from the raw list above (for example, `channelMode` comes last).
    const char* tracked[] = { "inputGain", "outputGain", "velkCompression", "velkOutput", "limiterButton", "filterButton",
                              "hpfHz", "lpfHz", "wetPolarity", "msDelayForPhase", "globalMix", "channelMode" };
    for (size_t i = 0; i < std::size (tracked); ++i)
    {
        EXPECT_EQ (p.trackedParameterIds[i], tracked[i]);
        EXPECT_EQ (p.trackedParameters[i], p.apvts.getParameter (tracked[i])) << tracked[i];
    }
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only mono-to-mono and stereo-to-stereo pass; mismatched, disabled and multichannel sets are
    // all refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    VelkAudioProcessor p;
    for (const auto& c : cases)
    {
        // Each layout has exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorShell, SlotNamesAreClampedToTwoSlotsAndTrimmed)
{
    struct Case
    {
        int slot;
        const char* name;
        const char* expectedA;
        const char* expectedB;
    };
    // Slot numbers are clamped to 0..1, so 7 names slot B and -3 names slot A. Names that are
    // empty or only whitespace leave the default name in place.
    const Case cases[] = {
        { 1, "  ", "Factory/Default", "Factory/Default" },
        { 7, "Drums/Big Snap", "Factory/Default", "Drums/Big Snap" },
        { -3, "  User/Song \t", "User/Song", "Factory/Default" },
        { 0, "", "Factory/Default", "Factory/Default" },
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case keeps one case's name from carrying into the next.
        VelkAudioProcessor p;
        p.setSlotPresetName (c.slot, c.name);

        juce::String a, b;
        p.getSlotPresetNames (a, b);
        EXPECT_EQ (a, c.expectedA) << "slot " << c.slot;
        EXPECT_EQ (b, c.expectedB) << "slot " << c.slot;
    }

    VelkAudioProcessor p;
    // Both names are trimmed, and `"\n"` trims to empty, so slot B keeps its default.
    p.setSlotPresetNames (" Vocals/x ", "\n");
    juce::String a, b;
    p.getSlotPresetNames (a, b);
    EXPECT_EQ (a, "Vocals/x");
    EXPECT_EQ (b, "Factory/Default");
}

TEST (ProcessorShell, PresetLoadNamesTheActiveSlotAndNotifiesListeners)
{
    VelkAudioProcessor p;
    CountingListener listener;
    p.addChangeListener (&listener);

    // Slot A is active at the start, so the loaded preset names slot A. The listener hears about
    // it only after the message loop runs.
    p.onPresetLoaded ("Drums/Kick Attack");
    ASSERT_TRUE (pumpUntil ([&] { return listener.calls >= 1; }));

    juce::String a, b;
    p.getSlotPresetNames (a, b);
    EXPECT_EQ (a, "Drums/Kick Attack");
    EXPECT_EQ (b, "Factory/Default");

    // Nothing asked for: the poller stays quiet.
    const auto before = listener.calls;
    // After the single notification, further pumping must bring no repeat, which shows that the
    // request was used up.
    pumpMessages (80);
    EXPECT_EQ (listener.calls, before);

    p.removeChangeListener (&listener);
}

TEST (ProcessorShell, ReleaseResourcesDropsAPendingRefresh)
{
    VelkAudioProcessor p;
    CountingListener listener;
    p.addChangeListener (&listener);

    p.onPresetLoaded ("User/x");
    // Releasing resources before any message is pumped drops the pending notification, so the
    // listener never fires.
    p.releaseResources();
    pumpMessages (80);

    EXPECT_EQ (listener.calls, 0);
    p.removeChangeListener (&listener);
}

TEST (MessageThreadPoller, RunsTheCallbackOncePerRequest)
{
    int calls = 0;
    // The callback runs on a timer tick only while a request is pending.
    zarnok::rt::MessageThreadPoller poller ([&] { ++calls; });
    poller.startTimer (5);

    // Timer ticks with no request must not run the callback.
    pumpMessages (40);
    EXPECT_EQ (calls, 0);

    // Two requests before a tick merge into one callback, and the extra pumping afterwards
    // confirms that no second run follows.
    poller.request();
    poller.request();
    ASSERT_TRUE (pumpUntil ([&] { return calls >= 1; }));
    pumpMessages (40);
    EXPECT_EQ (calls, 1);
}

TEST (MessageThreadPoller, RequestPendingAtDestructionRunsNothingAfterwards)
{
    // The counter sits in a shared pointer that the lambda captures, so the test can still read it
    // after the poller is destroyed.
    auto calls = std::make_shared<int> (0);
    {
        zarnok::rt::MessageThreadPoller poller ([calls] { ++*calls; });
        poller.startTimer (1);
        poller.request();
    }
    // The poller was destroyed with a request pending, so pumping now must not run its callback.
    pumpMessages (40);
    EXPECT_EQ (*calls, 0);

    // The processor's own poller and timers: a pending request must not reach a destroyed object
    // (the sanitizer builds turn a late callback into a failure).
    {
        VelkAudioProcessor p;
        // Leaves a preset-load notification pending when the processor goes out of scope.
        p.onPresetLoaded ("User/late");
    }
    // There is nothing to assert here; the test fails only if a late callback touches the
    // destroyed processor.
    pumpMessages (60);
}
