#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

// The per-machine "keyboard shortcuts on/off" preference, and the process-wide list through which
// one editor's toggle reaches the other open instances.
//
// State word (the processor's uiShortcutsFlags): bit 1 = known from the preference, bit 0 = enabled.
// Everything here runs on the message thread.

namespace zarUiShortcuts
{
inline constexpr std::uint32_t knownFromSetting = 2;
inline constexpr std::uint32_t enabledBit = 1;

inline constexpr std::uint32_t stateWordFor (bool enabled) noexcept
{
    return knownFromSetting | (enabled ? enabledBit : 0u);
}

// One per editor. Leaves the list when destroyed.
struct Subscription
{
    Subscription() = default;
    ~Subscription();

    std::atomic<std::uint32_t>* stateOut = nullptr; // null = not registered
    juce::String key;
    int id = 0; // the processor's wrapper type
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (Subscription)
    JUCE_DECLARE_NON_MOVEABLE (Subscription)
};
} // namespace zarUiShortcuts

using ShortcutSubscriptionList = juce::ListenerList<zarUiShortcuts::Subscription>;

// Created on first use, lives until the module unloads.
ShortcutSubscriptionList& shortcutSubscriptionList();

// "Rescale-<key>-Shortcuts.pref" in the maker's settings folder; an empty File when there is none.
juce::File shortcutsSettingsFile (const juce::String& key);

// Sets the word to 3 or 2 and returns true when the file holds exactly "1\n" or "0\n";
// otherwise leaves the word alone and returns false.
bool readShortcutsFlag (std::atomic<std::uint32_t>& word, const juce::String& key);

// Sets the word first, whatever happens to the file; true when the file was replaced.
bool writeShortcutsFlag (std::atomic<std::uint32_t>& word, const juce::File& file, bool enabled);

// A Standalone instance (wrapper type 6) has no siblings to hear from: nothing is registered.
void subscribeShortcuts (zarUiShortcuts::Subscription& subscription, std::atomic<std::uint32_t>* word,
                         const juce::String& key, int id, std::function<void()> callback);

void unsubscribeShortcuts (zarUiShortcuts::Subscription& subscription);

// Every other subscriber with the same key and wrapper type gets the new value and its callback.
void notifyShortcutSubscribers (const std::atomic<std::uint32_t>* senderWord, const juce::String& key, int id,
                                bool enabled);
