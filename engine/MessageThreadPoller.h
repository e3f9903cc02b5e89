#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace zarnok::rt
{
// Lets any thread (the audio thread included) ask for work on the message thread with one atomic
// store: no allocation, no lock, no message posted. The work runs on the next 16 ms tick.
class MessageThreadPoller final : public juce::Timer
{
public:
    explicit MessageThreadPoller (std::function<void()> callbackToRun);
    ~MessageThreadPoller() override;

    void request() noexcept { pending.store (true, std::memory_order_release); }
    void clear() noexcept { pending.store (false, std::memory_order_release); }

    void timerCallback() override;

private:
    std::function<void()> callback;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadPoller)
};
} // namespace zarnok::rt
