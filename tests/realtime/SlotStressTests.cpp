// Slot operations and saved-state calls on the message thread while an audio thread processes
// and automates every tracked parameter. Run under ThreadSanitizer this is the race detector for
// the slot, change-tracking and state code; in every build it checks that the slots end up
// consistent.

#include "engine/BlobCopy.h"
#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Length of the message-thread traffic in seconds.
constexpr double runSeconds = 3.0;

void pumpMessages (int milliseconds)
{
    // Runs JUCE's dispatch loop on this thread for up to the given time, delivering whatever the
    // processor posted asynchronously.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

class AudioThread
{
public:
    // The thread starts in the constructor. Members are initialised in declaration order, and
    // thread is declared after processor and keepRunning, so both are set before run begins.
    explicit AudioThread (VelkAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        // The loop checks the flag once per block, so stop waits for at most one block.
        keepRunning = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 }, nonFiniteSamples { 0 };

private:
    void run()
    {
        juce::Random random (99);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (keepRunning)
        {
            // Automation is sent from the audio thread before every block, so its notifications
            // race with the message thread's slot calls.
            for (auto* id : trackedIds())
                if (auto* parameter = processor.apvts.getParameter (id))
                    parameter->setValueNotifyingHost (random.nextFloat());

            // The noise lies in [-0.5, 0.5).
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++nonFiniteSamples;

            ++blocks;
            // Yielding gives the message thread time to issue its slot traffic.
            std::this_thread::yield();
        }
    }

    static const std::array<const char*, VelkAudioProcessor::numTrackedParameters>& trackedIds()
    {
        // The twelve IDs fill the array; more initialisers than numTrackedParameters would not
        // compile.
        static const std::array<const char*, VelkAudioProcessor::numTrackedParameters> ids {
            ParamIDs::inputGain, ParamIDs::outputGain,   ParamIDs::velkCompression, ParamIDs::velkOutput,
            ParamIDs::limiterButton, ParamIDs::filterButton, ParamIDs::hpfHz,     ParamIDs::lpfHz,
            ParamIDs::wetPolarity, ParamIDs::msDelayForPhase, ParamIDs::globalMix, ParamIDs::channelMode,
        };
        return ids;
    }

    VelkAudioProcessor& processor;
    std::atomic<bool> keepRunning { true };
    std::thread thread;
};
} // namespace

TEST (SlotStress, SlotsStayConsistentUnderAutomationAndSlotTraffic)
{
    VelkAudioProcessor p;
    p.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    p.captureSlotBaseline (0);

    juce::MemoryBlock savedChunk;
    // Case 5 overwrites this chunk, so case 6 always restores whichever state was saved last.
    p.getStateInformation (savedChunk);

    juce::Random random (7);
    int operations = 0;
    {
        AudioThread audio (p);
        const auto end = juce::Time::getMillisecondCounterHiRes() + runSeconds * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            // Cases 0 to 8 each come up about one time in ten, and the remaining tenth pumps
            // messages.
            switch (random.nextInt (10))
            {
                case 0: p.switchToSlotA(); break;
                case 1: p.switchToSlotB(); break;
                // The source and destination are random and may be the same slot.
                case 2: p.copySlot (random.nextInt (2), random.nextInt (2)); break;
                case 3: p.copyActiveSlotToOther(); break;
                case 4: p.resetSlotToDefault (random.nextInt (2)); break;
                case 5: p.getStateInformation (savedChunk); break;
                case 6: p.setStateInformation (savedChunk.getData(), (int) savedChunk.getSize()); break;
                case 7: p.onPresetLoaded ("Stress/" + juce::String (random.nextInt (100))); break;
                case 8: p.setSlotPresetName (random.nextInt (2), random.nextBool() ? "" : "User/x"); break;
                default: pumpMessages (1 + random.nextInt (4)); break;
            }
            ++operations;
        }

        // Stopping first makes the counters final. More than 100 blocks shows the audio thread
        // really ran alongside the traffic.
        audio.stop();
        EXPECT_GT (audio.blocks.load(), 100);
        EXPECT_EQ (audio.nonFiniteSamples.load(), 0);
    }
    // Drains asynchronous work queued during the run before anything is inspected.
    pumpMessages (100);
    EXPECT_GT (operations, 100);

    for (int slot : { 0, 1 })
    {
        juce::MemoryBlock blob;
        {
            // The blob is copied under the SpinLock so the copy is whole, and the lock is held
            // only for the copy.
            const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
            copyBlob (blob, p.slotStateBlobs[(size_t) slot]);
        }
        EXPECT_TRUE (p.isValidSlotBlob (blob)) << "slot " << slot;
        // A dirty slot must have a baseline to be compared against.
        EXPECT_TRUE (p.slotHasBaseline[(size_t) slot].load() || ! p.slotDirty[(size_t) slot].load()) << "slot " << slot;
    }

    juce::String nameA, nameB;
    p.getSlotPresetNames (nameA, nameB);
    // Case 8 may have set an empty name, yet both names are expected to be non-empty here.
    EXPECT_TRUE (nameA.isNotEmpty() && nameB.isNotEmpty());
    EXPECT_FALSE (p.loadingState.load() || p.applyingState.load());
    EXPECT_EQ (p.holdOffDeadlineMs.load(), 0u);

    const auto active = (size_t) p.getActiveSlot();
    const auto dirty = p.slotDirty[active].load();
    const auto mask = p.slotDirtyMask[active].load();
    // The dirty flag must agree with its mask, and recomputing from scratch must reproduce both.
    // This shows the tracking kept up under automation matches a full recomputation.
    EXPECT_EQ (dirty, mask != 0);
    p.computeSlotDirty ((int) active);
    EXPECT_EQ (p.slotDirty[active].load(), dirty);
    EXPECT_EQ (p.slotDirtyMask[active].load(), mask);

    // The saved state still restores into a fresh instance.
    juce::MemoryBlock finalChunk;
    p.getStateInformation (finalChunk);
    VelkAudioProcessor fresh;
    // The last chunk must restore the active slot and, within 1e-6 normalised, the four sampled
    // parameters.
    fresh.setStateInformation (finalChunk.getData(), (int) finalChunk.getSize());
    EXPECT_EQ (fresh.getActiveSlot(), p.getActiveSlot());
    for (auto* id : { ParamIDs::inputGain, ParamIDs::hpfHz, ParamIDs::globalMix, ParamIDs::channelMode })
        EXPECT_NEAR (fresh.apvts.getParameter (id)->getValue(), p.apvts.getParameter (id)->getValue(), 1.0e-6f) << id;
}
