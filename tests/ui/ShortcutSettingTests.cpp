/*
 * Tests the shortcuts setting and the list of editor subscriptions that share it. The setting file
 * is located under XDG_CONFIG_HOME, or under HOME/.config when that variable is unset. Only the
 * exact two bytes "1\n" or "0\n" are accepted, and a read or write stores 3 or 2 into the
 * processor's atomic word, while 1 marks a word left untouched. Subscriptions register only for
 * plug-in wrappers, and notifying one reaches every other subscriber with the same key and wrapper
 * type, in the order they subscribed. Callbacks may unsubscribe entries during the walk, and a
 * subscription that is destroyed leaves the list on its own.
 */
#include "ui/ShortcutSetting.h"

#include "tests/ui/WindowTestSupport.h"

#include <cstring>
#include <vector>

using namespace velk::test;

namespace
{
constexpr int vst3 = juce::AudioProcessor::wrapperType_VST3;
constexpr int aax = juce::AudioProcessor::wrapperType_AAX;
constexpr int standalone = juce::AudioProcessor::wrapperType_Standalone;

// Creates the parent folder first, so that arbitrary bytes can be placed where no folder exists
// yet.
void writeRawBytes (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
}

// One editor's share of the list: its processor's word and a record of its callbacks.
struct Instance
{
    // Starts at 1, so a test can tell a word that was never written from the values 3 and 2.
    std::atomic<std::uint32_t> word { 1 };
    zarUiShortcuts::Subscription subscription;
    int calls = 0;
};
} // namespace

TEST (ShortcutSetting, FileLivesInTheMakersConfigFolder)
{
    ScopedSettingsHome settings;
    // `ScopedSettingsHome` points the environment at a temporary tree, so the expected path is
    // built from its folders.
    EXPECT_EQ (shortcutsSettingsFile ("VELK"), settings.config.getChildFile ("zarnok/Rescale-VELK-Shortcuts.pref"));

    {
        ScopedEnvironment noXdg ("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ (shortcutsSettingsFile ("VELK"),
                   settings.home.getChildFile (".config/zarnok/Rescale-VELK-Shortcuts.pref"));
    }

    {
        ScopedEnvironment noHome ("HOME", settings.root.getChildFile ("missing").getFullPathName());
        // When HOME names a folder that does not exist, no file is returned at all.
        EXPECT_EQ (shortcutsSettingsFile ("VELK"), juce::File());
    }
}

TEST (ShortcutSetting, OnlyADigitAndALineFeedAreRead)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> bytes;
        bool valid;
        std::uint32_t word;
    };

    // Only "1\n" and "0\n" are valid, giving 3 and 2. Any other content, or a missing file, makes
    // the read return false and leaves the word at 1.
    const Case cases[] = {
        { "on", std::string ("1\n"), true, 3 },
        { "off", std::string ("0\n"), true, 2 },
        { "carriage return", std::string ("1\r\n"), false, 1 },
        { "no line feed", std::string ("1"), false, 1 },
        { "other digit", std::string ("2\n"), false, 1 },
        { "empty", std::string(), false, 1 },
        { "byte-order mark", std::string ("\xEF\xBB\xBF" "1\n"), false, 1 },
        { "trailing data", std::string ("0\n\n"), false, 1 },
        { "line feed first", std::string ("\n1"), false, 1 },
        { "blank", std::string (" \n"), false, 1 },
        { "missing file", std::nullopt, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsHome settings;
        const auto file = settings.makerFolder().getChildFile ("Rescale-VELK-Shortcuts.pref");
        if (c.bytes.has_value())
            writeRawBytes (file, c.bytes->data(), c.bytes->size());

        std::atomic<std::uint32_t> word { 1 };
        EXPECT_EQ (readShortcutsFlag (word, "VELK"), c.valid);
        EXPECT_EQ (word.load(), c.word);
    }
}

TEST (ShortcutSetting, ReadLooksOnlyAtItsOwnKey)
{
    ScopedSettingsHome settings;
    // Only a file for the key "OTHER" exists, so the read for "VELK" fails while the read for
    // "OTHER" succeeds.
    writeRawBytes (settings.makerFolder().getChildFile ("Rescale-OTHER-Shortcuts.pref"), "0\n", 2);

    std::atomic<std::uint32_t> word { 1 };
    EXPECT_FALSE (readShortcutsFlag (word, "VELK"));
    EXPECT_TRUE (readShortcutsFlag (word, "OTHER"));
    EXPECT_EQ (word.load(), 2u);
}

TEST (ShortcutSetting, WriteLeavesExactlyTwoBytesAndNothingElse)
{
    struct Case
    {
        bool enabled;
        std::optional<const char*> before;
        const char* bytes;
        std::uint32_t word;
    };

    // The last case writes over a long file, which must end up exactly two bytes long, with
    // nothing left over.
    const Case cases[] = {
        { true, std::nullopt, "1\n", 3 },
        { false, std::nullopt, "0\n", 2 },
        { true, "0\n", "1\n", 3 },
        { false, "something much longer than two bytes\r\n", "0\n", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.enabled ? "on" : "off") + (c.before ? " over a file" : ""));
        ScopedSettingsHome settings;
        const auto file = shortcutsSettingsFile ("VELK");
        if (c.before.has_value())
            writeRawBytes (file, *c.before, std::strlen (*c.before));

        std::atomic<std::uint32_t> word { 1 };
        EXPECT_TRUE (writeShortcutsFlag (word, file, c.enabled));
        EXPECT_EQ (word.load(), c.word);

        EXPECT_EQ (readBytes (file), juce::String (c.bytes));
        // Apart from the settings file, no other file, such as a backup or temporary copy, may
        // remain anywhere below the root.
        EXPECT_EQ (filesBelow (settings.root), juce::StringArray ("config/zarnok/Rescale-VELK-Shortcuts.pref"));

        std::atomic<std::uint32_t> readBack { 1 };
        EXPECT_TRUE (readShortcutsFlag (readBack, "VELK"));
        EXPECT_EQ (readBack.load(), c.word);
    }
}

TEST (ShortcutSetting, UnwritableFileStillSwitchesThisInstance)
{
    ScopedSettingsHome settings;

    // A plain file where the folder should be.
    const auto blocker = settings.root.getChildFile ("blocker");
    blocker.replaceWithText ("x");

    // One target is an empty path, and the other lies below a plain file, so neither can be
    // written.
    const juce::File targets[] = { juce::File(), blocker.getChildFile ("Rescale-VELK-Shortcuts.pref") };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.getFullPathName());
        std::atomic<std::uint32_t> word { 3 };
        EXPECT_FALSE (writeShortcutsFlag (word, target, false));
        // The write fails, yet the word still changes from 3 to 2, so this instance switches
        // anyway.
        EXPECT_EQ (word.load(), 2u);
    }

    // The failed writes leave the blocking file as it was.
    EXPECT_EQ (readBytes (blocker), "x");
}

//==============================================================================
TEST (ShortcutSubscriptions, StandaloneRegistersNothing)
{
    struct Case
    {
        int id;
        bool registered;
    };

    // Only the standalone wrapper stays off the list.
    const Case cases[] = { { vst3, true }, { aax, true }, { standalone, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        Instance instance;
        subscribeShortcuts (instance.subscription, &instance.word, "VELK", c.id, [&] { ++instance.calls; });

        EXPECT_EQ (shortcutSubscriptionList().contains (&instance.subscription), c.registered);
        // Unregistered subscriptions also keep an empty state pointer and callback.
        EXPECT_EQ (instance.subscription.stateOut != nullptr, c.registered);
        EXPECT_EQ ((bool) instance.subscription.callback, c.registered);
    }

    // Each `Instance` has been destroyed by this point, which must have removed its entry.
    EXPECT_TRUE (shortcutSubscriptionList().isEmpty());
}

TEST (ShortcutSubscriptions, SubscribingTwiceHoldsOneEntryAndUnsubscribeClears)
{
    Instance instance;
    subscribeShortcuts (instance.subscription, &instance.word, "VELK", vst3, [] {});
    // Subscribing the same subscription again does not add a second entry.
    subscribeShortcuts (instance.subscription, &instance.word, "VELK", vst3, [] {});
    EXPECT_EQ (shortcutSubscriptionList().size(), 1);

    unsubscribeShortcuts (instance.subscription);
    EXPECT_TRUE (shortcutSubscriptionList().isEmpty());
    EXPECT_EQ (instance.subscription.stateOut, nullptr);
    EXPECT_FALSE ((bool) instance.subscription.callback);

    unsubscribeShortcuts (instance.subscription); // harmless
}

TEST (ShortcutSubscriptions, DestroyedSubscriptionLeavesTheList)
{
    std::atomic<std::uint32_t> word { 1 };
    {
        zarUiShortcuts::Subscription subscription;
        subscribeShortcuts (subscription, &word, "VELK", vst3, [] {});
        // The subscription leaves the list in its destructor, at the end of this block.
        ASSERT_EQ (shortcutSubscriptionList().size(), 1);
    }
    EXPECT_TRUE (shortcutSubscriptionList().isEmpty());
}

TEST (ShortcutSubscriptions, NotifyReachesOtherInstancesOfTheSameKeyAndWrapper)
{
    struct Case
    {
        const char* what;
        juce::String key;
        int id;
        bool reached;
    };

    const Case cases[] = {
        { "same plug-in, same wrapper", "VELK", vst3, true },
        { "another wrapper type", "VELK", aax, false },
        { "another key", "OTHER", vst3, false },
        { "key in other letter case", "velk", vst3, false },
    };

    // Both values are sent, so a receiver's word is checked against each value of `stateWordFor`.
    for (const bool enabled : { false, true })
    {
        Instance sender;
        subscribeShortcuts (sender.subscription, &sender.word, "VELK", vst3, [&] { ++sender.calls; });

        // Each instance is kept behind a `unique_ptr`, so that the subscription addresses held by
        // the list and the references captured by the callbacks stay valid as the vector grows.
        std::vector<std::unique_ptr<Instance>> others;
        for (const auto& c : cases)
        {
            others.push_back (std::make_unique<Instance>());
            auto& other = *others.back();
            subscribeShortcuts (other.subscription, &other.word, c.key, c.id, [&other] { ++other.calls; });
        }

        // The sender passes its own word, so that it is skipped.
        notifyShortcutSubscribers (&sender.word, "VELK", vst3, enabled);

        EXPECT_EQ (sender.calls, 0);
        EXPECT_EQ (sender.word.load(), 1u); // the sender updates its own word itself

        for (size_t i = 0; i < others.size(); ++i)
        {
            SCOPED_TRACE (juce::String (cases[i].what) + (enabled ? ", on" : ", off"));
            EXPECT_EQ (others[i]->calls, cases[i].reached ? 1 : 0);
            // Key matching is case sensitive, and a different wrapper type is not reached either.
            EXPECT_EQ (others[i]->word.load(), cases[i].reached ? zarUiShortcuts::stateWordFor (enabled) : 1u);
        }
    }
}

TEST (ShortcutSubscriptions, NotifiedInSubscriptionOrderAndSafeAgainstRemoval)
{
    // The sender's word is not subscribed, so only the four instances can receive the
    // notification.
    std::atomic<std::uint32_t> senderWord { 3 };
    Instance first, second, third, fourth;
    std::vector<int> order;

    subscribeShortcuts (first.subscription, &first.word, "VELK", vst3, [&]
    {
        order.push_back (1);
        // Removing the entry that is currently being called, and one that has not been reached
        // yet, must not break the walk.
        unsubscribeShortcuts (first.subscription); // itself
        unsubscribeShortcuts (third.subscription); // one not yet reached
    });
    subscribeShortcuts (second.subscription, &second.word, "VELK", vst3, [&] { order.push_back (2); });
    subscribeShortcuts (third.subscription, &third.word, "VELK", vst3, [&] { order.push_back (3); });
    subscribeShortcuts (fourth.subscription, &fourth.word, "VELK", vst3, [&] { order.push_back (4); });

    notifyShortcutSubscribers (&senderWord, "VELK", vst3, false);

    // Third was removed before its turn, so it is never called and its word stays 1.
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 4 }));
    EXPECT_EQ (third.word.load(), 1u);
    // Only second and fourth are still subscribed.
    EXPECT_EQ (shortcutSubscriptionList().size(), 2);
}
