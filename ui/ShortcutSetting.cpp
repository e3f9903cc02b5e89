#include "ui/ShortcutSetting.h"

#include "ui/MakerSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr int flagFileBytes = 2;
constexpr size_t writeBufferBytes = 16384;

juce::PropertiesFile::Options shortcutsSettingsOptions (const juce::String& key)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-" + key + "-Shortcuts";
    options.filenameSuffix = "pref";
    options.folderName = "zarnok";
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}
} // namespace

zarUiShortcuts::Subscription::~Subscription()
{
    unsubscribeShortcuts (*this);
}

ShortcutSubscriptionList& shortcutSubscriptionList()
{
    static ShortcutSubscriptionList list;
    return list;
}

juce::File shortcutsSettingsFile (const juce::String& key)
{
    return zarnok::ui::makerSettingsFile (shortcutsSettingsOptions (key));
}

bool readShortcutsFlag (std::atomic<std::uint32_t>& word, const juce::String& key)
{
    const auto file = shortcutsSettingsFile (key);
    if (file == juce::File())
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // One byte more than valid, so that trailing data is seen and refused.
    char bytes[flagFileBytes + 1] = {};
    const auto count = in.read (bytes, (int) sizeof (bytes));

    if (count != flagFileBytes || bytes[1] != '\n' || (bytes[0] != '0' && bytes[0] != '1'))
        return false;

    word.store (zarUiShortcuts::stateWordFor (bytes[0] == '1'), std::memory_order_release);
    return true;
}

bool writeShortcutsFlag (std::atomic<std::uint32_t>& word, const juce::File& file, bool enabled)
{
    // This instance follows the toggle even when the file cannot be written.
    word.store (zarUiShortcuts::stateWordFor (enabled), std::memory_order_release);

    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile(), writeBufferBytes);
        if (! out.openedOk())
            return false;

        const char bytes[flagFileBytes] = { enabled ? '1' : '0', '\n' };
        if (! out.write (bytes, flagFileBytes))
            return false;

        // JUCE's flush also syncs the file to disk, so the rename never exposes unwritten bytes.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

void subscribeShortcuts (zarUiShortcuts::Subscription& subscription, std::atomic<std::uint32_t>* word,
                         const juce::String& key, int id, std::function<void()> callback)
{
    if (id == juce::AudioProcessor::wrapperType_Standalone)
        return;

    subscription.key = key;
    subscription.id = id;
    subscription.callback = std::move (callback);
    subscription.stateOut = word;
    shortcutSubscriptionList().add (&subscription);
}

void unsubscribeShortcuts (zarUiShortcuts::Subscription& subscription)
{
    if (subscription.stateOut == nullptr)
        return;

    shortcutSubscriptionList().remove (&subscription);
    subscription.stateOut = nullptr;
    subscription.callback = nullptr;
}

void notifyShortcutSubscribers (const std::atomic<std::uint32_t>* senderWord, const juce::String& key, int id,
                                bool enabled)
{
    auto& list = shortcutSubscriptionList();

    // JUCE 7's ListenerList calls from the back; subscribers are told in the order they subscribed.
    // A callback may unsubscribe others (or itself), so each entry is checked before it is used.
    const auto snapshot = list.getListeners();

    for (auto* subscription : snapshot)
    {
        if (! list.contains (subscription) || subscription->stateOut == nullptr || subscription->stateOut == senderWord)
            continue;

        if (subscription->key != key || subscription->id != id)
            continue;

        subscription->stateOut->store (zarUiShortcuts::stateWordFor (enabled), std::memory_order_release);

        // Called through a copy: a callback that unsubscribes itself clears the stored one, which
        // would otherwise destroy the function object while it is running.
        if (auto callback = subscription->callback)
            callback();
    }
}
