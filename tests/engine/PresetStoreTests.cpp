/*
 * Tests the preset store end to end: locating the presets root from HOME and XDG_CONFIG_HOME,
 * installing and repairing the factory default, listing and resolving preset names, cleaning
 * names, saving with numbered error results, and loading with validation, range normalising,
 * bypass preservation and a completion callback. Before each test builds its processor, the
 * fixture points HOME and XDG_CONFIG_HOME into a fresh temporary folder, so the presets installed
 * at construction land there. Teardown destroys the processor before deleting that folder, and
 * EnvironmentVariable members put the original environment back afterwards. Helpers read
 * parameters in plain units and compare them with the embedded preset texts.
 */
#include "engine/EmbeddedResources.h"
#include "engine/FactoryPresets.h"
#include "engine/VelkAudioProcessor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

namespace
{
juce::String shippedText (const char* resourceName)
{
    int size = 0;
    const auto* data = findEmbeddedResource (resourceName, size);
    // Resource names replace the dot of the file name with an underscore; the bytes are decoded as
    // UTF-8 with the size the lookup reports.
    return juce::String::fromUTF8 (data, size);
}

// The values a preset file holds, by parameter ID.
std::map<juce::String, double> presetValues (const juce::String& xmlText)
{
    // Text that does not parse gives an empty map. A row without a value reads as 0, and when an
    // id repeats the later row overwrites the earlier one, unlike the normaliser, which keeps the
    // first.
    std::map<juce::String, double> values;
    if (const auto xml = juce::XmlDocument::parse (xmlText))
        for (auto* row : xml->getChildWithTagNameIterator ("PARAM"))
            values[row->getStringAttribute ("id")] = row->getDoubleAttribute ("value");
    return values;
}

float plainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* parameter = state.getParameter (id);
    // getValue is normalised to 0..1; the parameter's range converts it back to plain units such
    // as dB or Hz.
    return parameter->convertFrom0to1 (parameter->getValue());
}

void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    // Set through the host-notifying call so listeners and the state tree see the change just as
    // they would from the host or editor.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void expectParametersEqual (juce::AudioProcessorValueTreeState& state, const std::map<juce::String, double>& expected)
{
    // There are 13 parameters, so a shorter map would silently skip some; ASSERT here returns only
    // from this helper, and the calling test carries on.
    ASSERT_EQ (expected.size(), 13u);
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (plainValue (state, id), value, 1.0e-4) << id;
}

juce::String presetText (const juce::String& rows, const juce::String& rootTag = "VELKParamsV1")
{
    // Mirrors the saved layout but with plain "\n" line ends, and carries
    // filterOffSentinelsVersion="1", the marker the migration treats as already migrated.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<" + rootTag + " filterOffSentinelsVersion=\"1\">\n" + rows
           + "</" + rootTag + ">\n";
}

juce::String paramRow (const char* id, const char* value)
{
    return juce::String ("  <PARAM id=\"") + id + "\" value=\"" + value + "\"/>\n";
}

// Every entry below a folder with its content, to show that nothing was written.
std::map<juce::String, juce::String> snapshotOf (const juce::File& folder)
{
    // Recursive, and not following symlinks. Folders map to "<folder>" and files to their content,
    // so equal snapshots before and after show that nothing was created or changed.
    std::map<juce::String, juce::String> entries;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        entries[f.getRelativePathFrom (folder)] = f.isDirectory() ? "<folder>" : f.loadFileAsString();
    return entries;
}

juce::String namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    // A case-sensitive sort gives a stable order for comparing two listings of the same folder.
    names.sort (false);
    return names.joinIntoString ("|");
}

// Root ignores permission bits; for a while act as an unprivileged user, keeping the saved ID to come back.
class ScopedUnprivilegedUser
{
public:
    // A process that is not root is already subject to permission bits, so nothing is changed. As
    // root, the group is dropped before the user, because once the user is no longer root the
    // group could not be changed. The saved IDs stay 0 so that root can be regained.
    ScopedUnprivilegedUser()
    {
        if (geteuid() != 0)
        {
            unprivileged = true;
            return;
        }

        // 65534 is the conventional ID of the nobody user and group.
        constexpr uid_t nobody = 65534;
        if (setresgid (nobody, nobody, 0) != 0)
            return;
        // If the user switch fails, the group is put back so the process is not left half-dropped;
        // unprivileged stays false and the caller skips.
        if (setresuid (nobody, nobody, 0) != 0)
        {
            restoreGroup();
            return;
        }
        dropped = unprivileged = true;
    }

    ~ScopedUnprivilegedUser()
    {
        // The user is restored first, because regaining root is what allows the group to be set
        // back.
        if (dropped && setresuid (0, 0, 0) == 0)
            restoreGroup();
    }

    bool isUnprivileged() const noexcept { return unprivileged; }

private:
    static void restoreGroup()
    {
        // If the group cannot be restored, the run aborts rather than continuing with the wrong
        // group.
        if (setresgid (0, 0, 0) != 0)
            std::abort(); // the rest of the run would not be what it claims to be
    }

    bool dropped = false, unprivileged = false;
};

struct EnvironmentVariable
{
    // std::optional tells an unset variable apart from one set to an empty string, and the
    // destructor restores whichever was found.
    explicit EnvironmentVariable (const char* variableName) : name (variableName)
    {
        if (const char* value = std::getenv (name))
            saved = value;
    }

    ~EnvironmentVariable()
    {
        if (saved)
            setenv (name, saved->c_str(), 1);
        else
            unsetenv (name);
    }

    // Only the pointer is kept, so the name must outlive the object; every use passes a string
    // literal.
    const char* name;
    std::optional<std::string> saved;
};

class PresetStoreTest : public ::testing::Test
{
protected:
    // The environment is set before the processor is built because construction works out the
    // presets root and installs the factory presets there; root is the path the tests expect under
    // the config folder.
    void SetUp() override
    {
        folder = makeTemporaryFolder ("velk-preset-store");
        home = folder.getChildFile ("home");
        config = folder.getChildFile ("config");
        ASSERT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
        root = config.getChildFile ("zarnok/VELK/Presets");

        processor = std::make_unique<VelkAudioProcessor>();
    }

    void TearDown() override
    {
        // The processor is destroyed first so nothing holds files in the folder while it is
        // deleted.
        processor.reset();
        // Clears read-only flags recursively so that deleting the folder also removes the
        // read-only preset made by one test.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // A second store on the processor's tree, with flags and a callback the test can watch.
    std::unique_ptr<PresetStore> makeStore()
    {
        // A second store on the processor's own tree and lock, wired to the fixture's flags and
        // callback instead of the processor's, so the test can watch both flags and the callback.
        return std::make_unique<PresetStore> (processor->apvts, processor->stateLock, "zarnok", "VELK", &applying,
                                              &loading, [this] (const juce::String& name) { presetLoaded (name); });
    }

    void presetLoaded (const juce::String& name)
    {
        loadedNames.add (name);
        // Records whether both flags were already cleared by the time the callback runs.
        flagsClearedInCallback = ! loading && ! applying;

        // juce::CriticalSection is re-entrant, so tryEnter on the calling thread would succeed
        // even while that thread holds the lock; only another thread can show whether the lock is
        // held.
        std::thread other ([this] {
            lockFreeInCallback = processor->stateLock.tryEnter();
            if (lockFreeInCallback)
                processor->stateLock.exit();
        });
        other.join();
    }

    juce::AudioProcessorValueTreeState& state() { return processor->apvts; }
    PresetStore& processorStore() { return *processor->presetStore; }
    juce::File at (const juce::String& relativePath) const { return root.getChildFile (relativePath); }

    void write (const juce::String& relativePath, const juce::String& text)
    {
        at (relativePath).getParentDirectory().createDirectory();
        ASSERT_TRUE (at (relativePath).replaceWithText (text)) << relativePath;
    }

    // These are constructed before SetUp changes the environment and destroyed after TearDown, so
    // they capture and restore the values from before the test.
    EnvironmentVariable savedHome { "HOME" }, savedConfigHome { "XDG_CONFIG_HOME" };
    juce::File folder, home, config, root;
    std::unique_ptr<VelkAudioProcessor> processor;

    // Atomic because the store sets and clears them through pointers, and the parameter watcher
    // reads them during a load.
    std::atomic<bool> applying { false }, loading { false };
    juce::StringArray loadedNames;
    // lockFreeInCallback starts true so that, if the callback never runs, the lock-held check
    // fails instead of passing.
    bool flagsClearedInCallback = false, lockFreeInCallback = true;
};
} // namespace

//==============================================================================
TEST_F (PresetStoreTest, RootLiesInTheUsersConfigFolder)
{
    // A relative XDG_CONFIG_HOME must be ignored, not resolved against the working directory, so
    // this path must not exist before or after.
    const auto relative = juce::File::getCurrentWorkingDirectory().getChildFile ("relative-config");
    ASSERT_FALSE (relative.exists());

    struct Case
    {
        const char* what;
        std::optional<juce::String> configHome;
        juce::File expectedRoot;
    };
    const Case cases[] = {
        { "XDG_CONFIG_HOME set", config.getFullPathName(), root },
        { "XDG_CONFIG_HOME unset", std::nullopt, home.getChildFile (".config/zarnok/VELK/Presets") },
        { "XDG_CONFIG_HOME relative", juce::String ("relative-config"), home.getChildFile (".config/zarnok/VELK/Presets") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.configHome)
            setenv ("XDG_CONFIG_HOME", c.configHome->toRawUTF8(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");

        // A new processor per case, because the root is worked out at construction and the
        // environment changes between cases.
        VelkAudioProcessor p;
        const auto& store = *p.presetStore;

        EXPECT_EQ (store.getPresetsRoot(), c.expectedRoot);
        EXPECT_EQ (store.getFactoryFolder(), c.expectedRoot.getChildFile ("Factory"));
        EXPECT_EQ (store.getUserFolder(), c.expectedRoot.getChildFile ("User"));
        // Construction also creates the User folder and installs Default.zar into Factory.
        EXPECT_TRUE (store.getUserFolder().isDirectory());
        EXPECT_TRUE (store.getFactoryFolder().getChildFile ("Default.zar").existsAsFile());
    }

    EXPECT_FALSE (relative.exists());
}

// A fresh processor holds the shipped default's values, names both slots "Factory/Default", gives
// only slot A a baseline, ends with both state flags cleared, and has written the shipped text to
// disk.
TEST_F (PresetStoreTest, NewProcessorStartsWithFactoryDefaultLoadedIntoSlotA)
{
    expectParametersEqual (state(), presetValues (shippedText ("Default_zar")));

    juce::String a, b;
    processor->getSlotPresetNames (a, b);
    EXPECT_EQ (a, "Factory/Default");
    EXPECT_EQ (b, "Factory/Default");
    // Only a completed preset load captures a baseline.
    EXPECT_TRUE (processor->slotHasBaseline[0]);
    EXPECT_FALSE (processor->slotHasBaseline[1]);
    EXPECT_FALSE (processor->loadingState);
    EXPECT_FALSE (processor->applyingState);
    EXPECT_EQ (at ("Factory/Default.zar").loadFileAsString(), shippedText ("Default_zar"));
}

TEST_F (PresetStoreTest, DamagedOrReplacedDefaultIsRestoredAtNextConstruction)
{
    const std::pair<const char*, std::optional<juce::String>> damage[] = {
        { "not XML", juce::String ("<VELKParamsV1 filterOffSentinelsVersion=") },
        { "another preset's values", shippedText ("Big_Snap_zar") },
        { "missing", std::nullopt },
    };

    // Covers unparsable text, a valid file holding another preset's values, and a missing file; in
    // each case the next construction rewrites the shipped default, loads it and records slot A's
    // baseline. The second case shows the content is compared, not just parsed.
    for (const auto& [what, text] : damage)
    {
        SCOPED_TRACE (what);
        if (text)
            write ("Factory/Default.zar", *text);
        else
            ASSERT_TRUE (at ("Factory/Default.zar").deleteFile());

        VelkAudioProcessor next;

        EXPECT_EQ (at ("Factory/Default.zar").loadFileAsString(), shippedText ("Default_zar"));
        expectParametersEqual (next.apvts, presetValues (shippedText ("Default_zar")));
        EXPECT_TRUE (next.slotHasBaseline[0]);
    }
}

// An empty HOME or one naming a missing folder, with XDG_CONFIG_HOME unset, leaves no usable root.
// The root is then an empty File, the problem flag is raised, nothing is listed, loading the
// default fails, and saving gives code 1 and clears the name. Parameters stay at their defaults
// and slot A gets no baseline. None of the candidate paths is created, and the top-level folder
// listing is unchanged.
TEST_F (PresetStoreTest, WithoutAUsableHomeNothingIsWrittenAndDefaultsStay)
{
    const auto missingHome = folder.getChildFile ("no such home");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File candidates[] = { juce::File ("/zarnok"), juce::File ("/.config/zarnok"), juce::File ("/Presets"),
                                      cwd.getChildFile ("zarnok"), missingHome };

    for (const auto& homeValue : { juce::String(), missingHome.getFullPathName() })
    {
        SCOPED_TRACE ("HOME='" + homeValue + "'");
        setenv ("HOME", homeValue.toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");

        std::map<juce::String, bool> existedBefore;
        for (const auto& f : candidates)
            existedBefore[f.getFullPathName()] = f.exists();
        const auto topLevelBefore = namesIn (juce::File ("/"));
        // The flag is global, so it is reset before this construction to show that this one raised
        // it.
        presetInstallHadProblems = false;

        VelkAudioProcessor p;
        auto& store = *p.presetStore;

        EXPECT_EQ (store.getPresetsRoot(), juce::File());
        EXPECT_TRUE (presetInstallHadProblems);
        EXPECT_TRUE (store.listPresetNames().isEmpty());
        EXPECT_FALSE (store.loadDefaultPreset());

        juce::String saved = "stale";
        const auto result = store.saveUserPreset ("Song", saved);
        EXPECT_EQ (result.code, 1);
        EXPECT_EQ (result.message, "Invalid user preset path.");
        EXPECT_TRUE (saved.isEmpty());
        store.saveDefaultPresetFromCurrent();

        // Compared in normalised form; equal values show that no preset was applied.
        for (auto* parameter : p.getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
        juce::String a, b;
        p.getSlotPresetNames (a, b);
        EXPECT_EQ (a, "Factory/Default");
        EXPECT_FALSE (p.slotHasBaseline[0]);

        for (const auto& f : candidates)
            EXPECT_EQ (f.exists(), existedBefore[f.getFullPathName()]) << f.getFullPathName();
        EXPECT_EQ (namesIn (juce::File ("/")), topLevelBefore);
    }
}

//==============================================================================
TEST_F (PresetStoreTest, ListsFilesBelowFoldersByNameSortedIgnoringCase)
{
    // Expected listing: shipped presets in every category and files below User's subfolders are
    // included, as are hidden files. A loose file at the root, non-.zar files and a folder named
    // Folder.zar are left out. Only one trailing ".zar" is removed ("a.zar.zar" lists as "a.zar"),
    // and folder names keep their case ("creative" and "Creative" stay separate).
    write ("Loose.zar", "x");
    write ("User/Sub/Deep.zar", "x");
    write ("User/a.zar.zar", "x");
    write ("User/.hidden.zar", "x");
    write ("User/notes.txt", "x");
    write ("Vocals/x.zar", "x");
    write ("creative/y.zar", "x");
    write ("Drums/z.zar", "x");
    ASSERT_TRUE (at ("User/Folder.zar").createDirectory());

    // Sorting ignores case: "creative/y" follows "Creative/Parallel Grit", and "User/.hidden"
    // precedes "User/a.zar", which precedes "User/Sub/Deep".
    const juce::StringArray inCaseInsensitiveOrder {
        "Creative/All To Eleven",
        "Creative/Parallel Grit",
        "creative/y",
        "Drums/Big Snap",
        "Drums/Dramatic Rooms",
        "Drums/Kick Attack",
        "Drums/Overheads Goodness",
        "Drums/Parallel Drum Punch",
        "Drums/z",
        "Factory/Default",
        "Guitar & Bass/Amp Booster",
        "Guitar & Bass/Bass Squasher",
        "Guitar & Bass/Clean Guitar Sustain",
        "Guitar & Bass/Fingerstyle Bass",
        "Guitar & Bass/Make It Tight",
        "Mix Tools/Acoustic Glue",
        "Mix Tools/Gentle Keys",
        "Mix Tools/Light Compression",
        "Mix Tools/Take The Edge Off",
        "User/.hidden",
        "User/a.zar",
        "User/Sub/Deep",
        "Vocals/Backing Vocal Body",
        "Vocals/Gentle Vocal Level",
        "Vocals/In Yo Face Vocals",
        "Vocals/x",
    };

    EXPECT_EQ (processorStore().listPresetNames().joinIntoString ("|"), inCaseInsensitiveOrder.joinIntoString ("|"));
}

TEST_F (PresetStoreTest, ResolvesNamesToFiles)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> existing;
        const char* expected;
    };
    // Names are trimmed, backslashes become slashes, ".." steps are resolved, and ".zar" is added
    // unless the name already ends in lower-case ".zar". A bare name resolves to User if that file
    // exists, else Factory, else a shipped preset in any category, else User. A "Factory/" prefix
    // (exact case) resolves to the Factory file if it exists, else a shipped preset, else the
    // Factory path.
    const Case cases[] = {
        { " User/Song.zar ", {}, "User/Song.zar" },
        { "User\\Song", {}, "User/Song.zar" },
        { "Song", {}, "User/Song.zar" },
        { "Song", { "Factory/Song.zar" }, "Factory/Song.zar" },
        { "Song", { "Factory/Song.zar", "User/Song.zar" }, "User/Song.zar" },
        { "Song.zar", { "Factory/Song.zar" }, "Factory/Song.zar" },
        { "Song.ZAR", { "Factory/Song.zar" }, "User/Song.ZAR.zar" },
        { "Song.zar.zar", {}, "User/Song.zar.zar" },
        { "Amp Booster", {}, "Guitar & Bass/Amp Booster.zar" },
        { "Amp Booster", { "Factory/Amp Booster.zar" }, "Factory/Amp Booster.zar" },
        { "Amp Booster", { "User/Amp Booster.zar" }, "User/Amp Booster.zar" },
        { "Factory/Amp Booster", {}, "Guitar & Bass/Amp Booster.zar" },
        { "Factory/Amp Booster", { "Factory/Amp Booster.zar" }, "Factory/Amp Booster.zar" },
        { "factory/Amp Booster", {}, "factory/Amp Booster.zar" },
        { "Factory/Nothing", {}, "Factory/Nothing.zar" },
        { "Drums/Nothing", {}, "Drums/Nothing.zar" },
        { "Nothing", {}, "User/Nothing.zar" },
        { "User/../Drums/Big Snap", {}, "Drums/Big Snap.zar" },
    };

    for (const auto& c : cases)
    {
        // Files are created before each case and deleted after it, so one case's files never
        // affect another.
        for (const auto* path : c.existing)
            write (path, "x");

        EXPECT_EQ (processorStore().resolvePresetFile (c.name), at (c.expected)) << "'" << c.name << "'";

        for (const auto* path : c.existing)
            at (path).deleteFile();
    }
}

//==============================================================================
TEST (PresetNames, SanitiseCleansOrRefuses)
{
    const juce::String invalid = "Preset name is invalid.";
    const juce::String reserved = "This preset name can't be used. Please choose another name.";
    const juce::String seventyLetters = juce::String::repeatedString ("abcdefghij", 7);
    const juce::String dotsAt61 = juce::String::repeatedString ("x", 60) + ". . " + "yyyyyy";

    struct Case
    {
        juce::String input, expected, error;
    };
    const Case cases[] = {
        { "  My:Preset?.zar ", "My Preset", {} },
        { "a<b>c", "a b c", {} },
        { "Tab\tName", "Tab Name", {} },
        { "Unit\x1fSeparator\x01", "Unit Separator", {} },
        { "a\"b\\c*d/e|f", "a b c d e f", {} },
        { "a    b", "a b", {} },
        { "Song.ZAR", "Song", {} },
        { "End . . .", "End", {} },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \x7f"), juce::String::fromUTF8 ("Caf\xc3\xa9 \x7f"), {} },
        { "COM10", "COM10", {} },
        { "Compressor", "Compressor", {} },
        { "LPT", "LPT", {} },
        { seventyLetters, seventyLetters.substring (0, 64), {} },
        { seventyLetters.substring (0, 65), seventyLetters.substring (0, 64), {} },
        { dotsAt61, dotsAt61.substring (0, 60), {} },
        { "...", {}, invalid },
        { " .zar", {}, invalid },
        { "??", {}, invalid },
        { "", {}, invalid },
        { "con", {}, reserved },
        { "nul.zar", {}, reserved },
        { "Com3 Bass", {}, reserved },
        { "COM01", {}, reserved },
        { "lpt9.", {}, reserved },
    };

    for (const auto& c : cases)
    {
        // "stale" shows that a successful call empties the error text.
        juce::String error = "stale";
        EXPECT_EQ (PresetStore::sanitisePresetName (c.input, error), c.expected) << "'" << c.input << "'";
        EXPECT_EQ (error, c.error) << "'" << c.input << "'";
    }
}

// Traced cases: CON, PRN, AUX and NUL match only exactly (CONSOLE and XCON do not). COM and LPT
// match with a digit 1 to 9, also as 01 or when followed by a space or "+", but not with 0, 10 or
// "-3". Lower-case input does not match here, although the sanitiser rejects "con".
TEST (PresetNames, ReservedDeviceNames)
{
    const std::pair<const char*, bool> cases[] = {
        { "CON", true },     { "PRN", true },       { "AUX", true },         { "NUL", true },
        { "COM1", true },    { "LPT9", true },      { "COM01", true },       { "COM1 BASS", true },
        { "COM 5", true },   { "COM+7", true },     { "COM10", false },      { "COM0", false },
        { "COM-3", false },  { "COMPRESSOR", false }, { "LPT", false },      { "CONSOLE", false },
        { "con", false },    { "XCON", false },
    };

    for (const auto& [name, isReserved] : cases)
        EXPECT_EQ (PresetStore::isReservedDeviceName (name), isReserved) << name;
}

//==============================================================================
TEST_F (PresetStoreTest, SaveRefusesBadNamesAndWritesNothing)
{
    const std::tuple<const char*, const char*> cases[] = {
        { "", "Preset name cannot be empty." },
        { "   ", "Preset name cannot be empty." },
        { "factory/x", "Cannot save into Factory." },
        { " FACTORY/Default", "Cannot save into Factory." },
        { "../Factory/X", "Invalid user preset path." },
        { "Sub/../../Drums/Big Snap", "Invalid user preset path." },
    };

    // Every refusal returns code 1 and clears the saved name; the config snapshot shows that not
    // even a folder was created.
    const auto before = snapshotOf (config);
    for (const auto& [name, message] : cases)
    {
        juce::String saved = "stale";
        const auto result = processorStore().saveUserPreset (name, saved);
        EXPECT_EQ (result.code, 1) << "'" << name << "'";
        EXPECT_EQ (result.message, message) << "'" << name << "'";
        EXPECT_TRUE (saved.isEmpty());
    }
    EXPECT_EQ (snapshotOf (config), before);
}

// Success returns code 0, an empty message and the name in "User/..." form; the file is non-empty
// and appears in the listing, subfolders included.
TEST_F (PresetStoreTest, SaveWritesBelowUserAndNamesThePreset)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "Song", "User/Song", "User/Song.zar" },
        { "  Song  ", "User/Song", "User/Song.zar" },
        { "Live/Set 1", "User/Live/Set 1", "User/Live/Set 1.zar" },
    };

    for (const auto& [name, expectedName, expectedPath] : cases)
    {
        // The first two cases write the same file, so it is deleted first; otherwise the size
        // check could pass on the earlier save.
        at (expectedPath).deleteFile();
        juce::String saved;
        const auto result = processorStore().saveUserPreset (name, saved);

        EXPECT_EQ (result.code, 0) << name;
        EXPECT_TRUE (result.message.isEmpty());
        EXPECT_EQ (saved, expectedName);
        EXPECT_GT (at (expectedPath).getSize(), 0) << expectedPath;
        EXPECT_TRUE (processorStore().listPresetNames().contains (expectedName));
    }
}

// The saved file uses CRLF line ends, an XML declaration followed by a blank line, a root carrying
// the migration marker, two-space indented rows whose values have a decimal point, and all 13
// parameters, but no slot properties.
TEST_F (PresetStoreTest, SavedFileHasTheDocumentedLayoutAndLoadsBack)
{
    setPlainValue (state(), ParamIDs::velkCompression, 7.5f);
    setPlainValue (state(), ParamIDs::bypassOn, 1.0f);
    state().state.setProperty ("isStateA", true, nullptr);
    state().state.setProperty ("presetName", "User/Older", nullptr);

    juce::String saved;
    ASSERT_EQ (processorStore().saveUserPreset ("Song", saved).code, 0);
    const auto text = at ("User/Song.zar").loadFileAsString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<VELKParamsV1 filterOffSentinelsVersion=\"1\">\r\n"))
        << text;
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"bypassOn\" value=\"1.0\"/>\r\n"));
    EXPECT_TRUE (text.endsWith ("</VELKParamsV1>\r\n"));
    // After removing every CRLF pair, no lone CR or LF may remain.
    EXPECT_FALSE (text.replace ("\r\n", {}).containsAnyOf ("\r\n")) << "a line without \"\\r\\n\"";
    EXPECT_FALSE (text.contains ("isStateA"));
    EXPECT_FALSE (text.contains ("presetName"));
    EXPECT_EQ (presetValues (text).size(), 13u);
    // Only the copy loses the slot properties.
    EXPECT_TRUE (state().state.hasProperty ("isStateA"));
    EXPECT_TRUE (state().state.hasProperty ("presetName"));

    // The value is changed before reloading, so reading 7.5 again proves the load applied the
    // file.
    setPlainValue (state(), ParamIDs::velkCompression, 2.0f);
    ASSERT_TRUE (makeStore()->loadPresetFromFile (at ("User/Song.zar")));
    EXPECT_FLOAT_EQ (plainValue (state(), ParamIDs::velkCompression), 7.5f);
}

// A read-only target gives code 3 and keeps its old content; the check needs a non-root user,
// because root ignores permission bits.
TEST_F (PresetStoreTest, SaveOverAReadOnlyPresetIsRefusedAndKeepsIt)
{
    write ("User/Song.zar", "older");
    ASSERT_TRUE (at ("User/Song.zar").setReadOnly (true));
    // The unprivileged user must still be able to reach the file, whatever the umask was.
    for (auto f = at ("User"); f != folder.getParentDirectory(); f = f.getParentDirectory())
        ::chmod (f.getFullPathName().toRawUTF8(), 0755);

    PresetSaveResult result;
    juce::String saved = "stale";
    {
        const ScopedUnprivilegedUser unprivileged;
        if (! unprivileged.isUnprivileged())
            GTEST_SKIP() << "running as root and cannot drop privileges, so no file is read-only";
        // Only the save runs unprivileged; the checks run after root is restored.
        result = processorStore().saveUserPreset ("Song", saved);
    }

    EXPECT_EQ (result.code, 3);
    EXPECT_EQ (result.message, "Write access denied for preset target.");
    EXPECT_TRUE (saved.isEmpty());
    EXPECT_EQ (at ("User/Song.zar").loadFileAsString(), "older");
}

// A plain file where the User folder should be gives code 2 and is left intact.
TEST_F (PresetStoreTest, SaveWithAFileInPlaceOfTheUserFolderFails)
{
    ASSERT_TRUE (at ("User").deleteRecursively());
    write ("User", "a file");

    juce::String saved = "stale";
    const auto result = processorStore().saveUserPreset ("Song", saved);

    EXPECT_EQ (result.code, 2);
    EXPECT_EQ (result.message, "Failed to create preset parent directory.");
    EXPECT_TRUE (saved.isEmpty());
    EXPECT_EQ (at ("User").loadFileAsString(), "a file");
}

// A non-empty folder occupying the target's path makes replacement fail with code 6; the snapshot
// shows only the original content and no leftover temporary file.
TEST_F (PresetStoreTest, FailedReplacementLeavesTheTargetAndNoTemporaryFile)
{
    write ("User/Song.zar/inside.txt", "older");

    juce::String saved = "stale";
    const auto result = processorStore().saveUserPreset ("Song", saved);

    EXPECT_EQ (result.code, 6);
    EXPECT_EQ (result.message, "Failed to replace preset target with temporary file.");
    EXPECT_TRUE (saved.isEmpty());
    EXPECT_EQ (snapshotOf (at ("User")), (std::map<juce::String, juce::String> { { "Song.zar", "<folder>" },
                                                                                 { "Song.zar/inside.txt", "older" } }));
}

TEST_F (PresetStoreTest, SaveDefaultWritesTheCurrentStateToFactoryDefault)
{
    setPlainValue (state(), ParamIDs::velkOutput, -4.0f);

    processorStore().saveDefaultPresetFromCurrent();

    EXPECT_DOUBLE_EQ (presetValues (at ("Factory/Default.zar").loadFileAsString())[ParamIDs::velkOutput], -4.0);
}

//==============================================================================
TEST_F (PresetStoreTest, LoadAppliesValuesKeepsBypassAndNamesThePreset)
{
    struct Watcher final : juce::AudioProcessorValueTreeState::Listener
    {
        Watcher (std::atomic<bool>& l, std::atomic<bool>& a) : loadingFlag (l), applyingFlag (a) {}
        void parameterChanged (const juce::String&, float) override
        {
            ++calls;
            flagsSetOnEveryCall = flagsSetOnEveryCall && loadingFlag && applyingFlag;
        }
        std::atomic<bool>& loadingFlag;
        std::atomic<bool>& applyingFlag;
        int calls = 0;
        bool flagsSetOnEveryCall = true;
    };

    const auto bigSnap = shippedText ("Big_Snap_zar");
    // Without this row the replace below would silently change nothing and the bypass cases would
    // not differ.
    ASSERT_TRUE (bigSnap.contains ("<PARAM id=\"bypassOn\" value=\"0.0\"/>"));
    const std::pair<float, const char*> cases[] = { { 1.0f, "0.0" }, { 0.0f, "1.0" } };
    auto store = makeStore();

    for (const auto& [liveBypass, fileBypass] : cases)
    {
        SCOPED_TRACE (fileBypass);
        write ("Drums/Big Snap.zar", bigSnap.replace ("id=\"bypassOn\" value=\"0.0\"",
                                                      juce::String ("id=\"bypassOn\" value=\"") + fileBypass + "\""));
        setPlainValue (state(), ParamIDs::bypassOn, liveBypass);
        loadedNames.clear();

        Watcher watcher (loading, applying);
        // The listener is removed before the watcher is destroyed at the end of each iteration.
        state().addParameterListener (ParamIDs::velkCompression, &watcher);
        const auto loaded = store->loadPresetFromFile (at ("Drums/Big Snap.zar"));
        state().removeParameterListener (ParamIDs::velkCompression, &watcher);

        ASSERT_TRUE (loaded);
        EXPECT_EQ (plainValue (state(), ParamIDs::bypassOn), liveBypass);
        auto expected = presetValues (bigSnap);
        expected[ParamIDs::bypassOn] = liveBypass;
        expectParametersEqual (state(), expected);

        EXPECT_EQ (loadedNames.joinIntoString ("|"), "Drums/Big Snap");
        EXPECT_TRUE (flagsClearedInCallback);
        EXPECT_FALSE (lockFreeInCallback) << "the callback must run while the state lock is held";
        EXPECT_FALSE (loading || applying);
        // A positive count keeps the flags check from passing with no notifications at all.
        EXPECT_GT (watcher.calls, 0);
        EXPECT_TRUE (watcher.flagsSetOnEveryCall);

        // Reloading the default resets the state for the next case.
        ASSERT_TRUE (store->loadPresetFromFile (at ("Factory/Default.zar")));
    }
}

// Loading through the processor's own store names the active slot, A, and leaves B's name alone.
TEST_F (PresetStoreTest, ProcessorsOwnLoadNamesTheActiveSlot)
{
    ASSERT_TRUE (processorStore().loadPresetFromFile (at ("Drums/Big Snap.zar")));

    juce::String a, b;
    processor->getSlotPresetNames (a, b);
    EXPECT_EQ (a, "Drums/Big Snap");
    EXPECT_EQ (b, "Factory/Default");
}

TEST_F (PresetStoreTest, UnusableFilesAreNotLoadedAndChangeNothing)
{
    // Besides malformed content, this list includes entity loops, external DOCTYPEs, deep nesting
    // and a truncated reference at the end; each must be refused by both stores.
    const std::pair<const char*, juce::String> cases[] = {
        { "not XML", "just some words" },
        { "empty", "" },
        { "other root", presetText (paramRow ("velkCompression", "9.0"), "OtherParams") },
        { "bad value", presetText (paramRow ("velkCompression", "loud")) },
        { "infinite value", presetText (paramRow ("velkCompression", "inf")) },
        { "unknown parameter", presetText (paramRow ("velkCompression", "9.0") + paramRow ("noSuchThing", "1.0")) },
        { "stray element", presetText (paramRow ("velkCompression", "9.0") + "  <OTHER/>\n") },
        // Files that would crash, hang or reach outside the parser unless refused up front.
        { "entity loop", "<!DOCTYPE a [<!ENTITY x \"&x;\">]><VELKParamsV1>&x;</VELKParamsV1>" },
        { "external entity", "<!DOCTYPE a SYSTEM \"/etc/passwd\"><VELKParamsV1/>" },
        { "deep nesting", "<VELKParamsV1>" + juce::String::repeatedString ("<a>", 5000) },
        { "cut-off reference", presetText (paramRow ("velkCompression", "9.0")) + "&#x" },
    };

    setPlainValue (state(), ParamIDs::velkCompression, 3.3f);
    const auto liveBefore = state().copyState().toXmlString();
    auto store = makeStore();
    // A failed load must leave the flags as they were, so presetting loading to true catches a
    // load that clears it on failure.
    loading = true; // a failed load must not touch either flag

    const auto check = [&] (const juce::String& what, const juce::File& file) {
        SCOPED_TRACE (what);
        EXPECT_FALSE (store->loadPresetFromFile (file));
        EXPECT_FALSE (processorStore().loadPresetFromFile (file));

        // The whole live state, compared as XML text, must be unchanged, and no callback or slot
        // rename may happen.
        EXPECT_EQ (state().copyState().toXmlString(), liveBefore);
        EXPECT_TRUE (loading);
        EXPECT_FALSE (applying);
        EXPECT_FALSE (processor->loadingState || processor->applyingState);
        EXPECT_TRUE (loadedNames.isEmpty());
        juce::String a, b;
        processor->getSlotPresetNames (a, b);
        EXPECT_EQ (a, "Factory/Default");
    };

    for (const auto& [what, text] : cases)
    {
        write ("User/Broken.zar", text);
        check (what, at ("User/Broken.zar"));
    }

    // A missing file, a folder and an empty File are refused the same way.
    check ("missing file", at ("User/Missing.zar"));
    check ("a folder", at ("User"));
    check ("no file", juce::File());
}

TEST_F (PresetStoreTest, AFileSavedWithAByteOrderMarkStillLoads)
{
    auto store = makeStore();
    // A UTF-8 byte order mark before the XML declaration must not stop the file from loading.
    write ("User/Bom.zar", juce::String::fromUTF8 ("\xef\xbb\xbf") + presetText (paramRow ("velkCompression", "8.0")));

    ASSERT_TRUE (store->loadPresetFromFile (at ("User/Bom.zar")));
    EXPECT_FLOAT_EQ (plainValue (state(), ParamIDs::velkCompression), 8.0f);
}

TEST_F (PresetStoreTest, LoadedValuesAreBroughtIntoRange)
{
    // The repeated velkCompression rows carry equal values, so the file still validates. Traced
    // results: 50 clamps to 10, -99 to -16, 1.234 snaps to 1.23, and 7 becomes 2; inputGain,
    // absent from the file, returns to its default of 0.
    write ("User/Wild.zar", presetText (paramRow ("velkCompression", "50") + paramRow ("velkOutput", "-99")
                                        + paramRow ("velkCompression", "50")
                                        + paramRow ("msDelayForPhase", "1.234") + paramRow ("limiterButton", "7")));
    setPlainValue (state(), ParamIDs::inputGain, 12.0f);

    ASSERT_TRUE (makeStore()->loadPresetFromFile (at ("User/Wild.zar")));

    EXPECT_FLOAT_EQ (plainValue (state(), ParamIDs::velkCompression), 10.0f);
    EXPECT_FLOAT_EQ (plainValue (state(), ParamIDs::velkOutput), -16.0f);
    EXPECT_NEAR (plainValue (state(), ParamIDs::msDelayForPhase), 1.23f, 1.0e-5f);
    EXPECT_FLOAT_EQ (plainValue (state(), ParamIDs::limiterButton), 2.0f);
    // A parameter the file leaves out goes to its default.
    EXPECT_FLOAT_EQ (plainValue (state(), ParamIDs::inputGain), 0.0f);

    // The live tree, which the host saves, holds one row per parameter, each in range.
    EXPECT_EQ (state().state.getNumChildren(), 13);
    const std::pair<const char*, double> rows[] = {
        { ParamIDs::velkCompression, 10.0 }, { ParamIDs::velkOutput, -16.0 }, { ParamIDs::msDelayForPhase, 1.23 },
        { ParamIDs::limiterButton, 2.0 },    { ParamIDs::inputGain, 0.0 },
    };
    for (const auto& [id, value] : rows)
        EXPECT_NEAR ((double) state().state.getChildWithProperty ("id", id).getProperty ("value"), value, 1.0e-5) << id;
}

// Succeeds and reports "Factory/Default" only while that file loads; a damaged or deleted default
// returns false and triggers no callback.
TEST_F (PresetStoreTest, LoadDefaultNeedsALoadableFactoryDefault)
{
    auto store = makeStore();

    EXPECT_TRUE (store->loadDefaultPreset());
    EXPECT_EQ (loadedNames.joinIntoString ("|"), "Factory/Default");

    loadedNames.clear();
    write ("Factory/Default.zar", "damaged");
    EXPECT_FALSE (store->loadDefaultPreset());

    ASSERT_TRUE (at ("Factory/Default.zar").deleteFile());
    EXPECT_FALSE (store->loadDefaultPreset());
    EXPECT_TRUE (loadedNames.isEmpty());
}
