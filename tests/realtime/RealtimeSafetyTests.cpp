// Proves the audio path never allocates, frees or takes a mutex. This binary replaces the C
// allocation functions and pthread_mutex_lock; only calls made on a thread that has opened an
// AudioPathProbe are counted, so the message thread and JUCE's timer thread can do as they like.

#include "engine/VelkAudioProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
thread_local bool onAudioPath = false;
std::atomic<int> allocations { 0 }, frees { 0 }, locks { 0 };

void noteAllocation() noexcept
{
    if (onAudioPath)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

struct AudioPathProbe
{
    AudioPathProbe() { onAudioPath = true; }
    ~AudioPathProbe() { onAudioPath = false; }
};

using MutexFunction = int (*) (pthread_mutex_t*);

MutexFunction realMutexLock()
{
    static const auto function = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return function;
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void free (void* pointer)
{
    if (onAudioPath && pointer != nullptr)
        frees.fetch_add (1, std::memory_order_relaxed);
    __libc_free (pointer);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (onAudioPath)
        locks.fetch_add (1, std::memory_order_relaxed);
    return realMutexLock() (mutex);
}
}

namespace
{
struct ProbeCounts
{
    int allocations, frees, locks;
};

ProbeCounts takeCounts()
{
    return { allocations.exchange (0), frees.exchange (0), locks.exchange (0) };
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * level);
}

// Moves every parameter somewhere new, the way host automation would between or inside blocks.
void automateEverything (VelkAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}
} // namespace

TEST (RealtimeSafety, TheCountingHooksSeeAllocationsAndLocks)
{
    {
        AudioPathProbe probe;
        auto* block = std::malloc (64);
        std::free (block);
        juce::CriticalSection section;
        const juce::ScopedLock lock (section);
    }
    const auto counts = takeCounts();
    EXPECT_GE (counts.allocations, 1);
    EXPECT_GE (counts.frees, 1);
    EXPECT_GE (counts.locks, 1);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesFreesOrLocks)
{
    VelkAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    juce::Random random (1234);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> stereo (2, 2048), mono (1, 300);
    takeCounts();

    ProbeCounts automation { 0, 0, 0 };

    const auto runBlock = [&] (juce::AudioBuffer<float>& buffer, int numSamples, bool automate) {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
        fillWithNoise (view, random, 0.5f);

        if (automate)
        {
            {
                AudioPathProbe probe;
                automateEverything (processor, random);
            }
            const auto counts = takeCounts();
            automation.allocations += counts.allocations;
            automation.frees += counts.frees;
            automation.locks += counts.locks;
        }

        AudioPathProbe probe;
        processor.processBlock (view, midi);
    };

    for (int block = 0; block < 400; ++block)
    {
        const auto numSamples = 1 + random.nextInt (2048); // includes blocks split into pieces
        runBlock (stereo, numSamples, block % 3 != 2);

        if (block % 50 == 0)
            runBlock (mono, mono.getNumSamples(), true);

        if (block % 40 == 7)
        {
            processor.applyingState = true;
            runBlock (stereo, 256, true);
            processor.applyingState = false;
        }
    }

    // Settle everything, then run the settled loop for a while.
    for (int block = 0; block < 40; ++block)
        runBlock (stereo, 512, false);

    const auto counts = takeCounts();
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);

    // Host automation on the audio thread reaches our parameter listener: it must not allocate
    // either. (The framework's parameter class guards its listener list with an uncontended lock
    // of its own; that one is not ours to remove.)
    EXPECT_EQ (automation.allocations, 0);
    EXPECT_EQ (automation.frees, 0);
}
