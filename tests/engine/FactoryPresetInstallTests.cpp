/*
 * Drives the factory preset install inside a temporary config home and checks what it leaves
 * behind: which files hold exactly the embedded bytes, which files were rewritten, what the marker
 * lists, and the counts and global flag the install reports. SetUp points XDG_CONFIG_HOME at a
 * fresh folder, so direct installShippedPresets calls and a constructed VelkAudioProcessor both
 * land under root. TearDown restores the variable and deletes the folder. Expected bytes come from
 * the embedded resources, looked up by name here rather than through the code under test. Stamps
 * and snapshots taken before an action are compared with those taken after it, to prove what was
 * written and what was not.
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
#include <tuple>

namespace
{
// One expected table row. The size is checked against the embedded resource, so the byte
// comparisons run against real content and not against an empty block from a failed lookup.
struct ShippedRow
{
    const char* targetPath;
    int size;
};

// Where each shipped preset belongs and how many bytes it has, in install order.
const ShippedRow shippedRows[] = {
    { "Factory/Default.zar", 618 },
    { "Guitar & Bass/Amp Booster.zar", 620 },
    { "Guitar & Bass/Bass Squasher.zar", 664 },
    { "Guitar & Bass/Make It Tight.zar", 619 },
    { "Guitar & Bass/Clean Guitar Sustain.zar", 618 },
    { "Guitar & Bass/Fingerstyle Bass.zar", 618 },
    { "Drums/Big Snap.zar", 618 },
    { "Drums/Kick Attack.zar", 650 },
    { "Drums/Overheads Goodness.zar", 678 },
    { "Drums/Dramatic Rooms.zar", 619 },
    { "Drums/Parallel Drum Punch.zar", 618 },
    { "Vocals/In Yo Face Vocals.zar", 664 },
    { "Vocals/Gentle Vocal Level.zar", 618 },
    { "Vocals/Backing Vocal Body.zar", 618 },
    { "Mix Tools/Light Compression.zar", 618 },
    { "Mix Tools/Take The Edge Off.zar", 664 },
    { "Mix Tools/Acoustic Glue.zar", 618 },
    { "Mix Tools/Gentle Keys.zar", 618 },
    { "Creative/All To Eleven.zar", 620 },
    { "Creative/Parallel Grit.zar", 618 },
};

// One line per shipped preset, sorted by path rather than in install order. expectedMarker joins
// them with a newline after each.
const char* const expectedMarkerLines[] = {
    "Creative/All To Eleven.zar",
    "Creative/Parallel Grit.zar",
    "Drums/Big Snap.zar",
    "Drums/Dramatic Rooms.zar",
    "Drums/Kick Attack.zar",
    "Drums/Overheads Goodness.zar",
    "Drums/Parallel Drum Punch.zar",
    "Factory/Default.zar",
    "Guitar & Bass/Amp Booster.zar",
    "Guitar & Bass/Bass Squasher.zar",
    "Guitar & Bass/Clean Guitar Sustain.zar",
    "Guitar & Bass/Fingerstyle Bass.zar",
    "Guitar & Bass/Make It Tight.zar",
    "Mix Tools/Acoustic Glue.zar",
    "Mix Tools/Gentle Keys.zar",
    "Mix Tools/Light Compression.zar",
    "Mix Tools/Take The Edge Off.zar",
    "Vocals/Backing Vocal Body.zar",
    "Vocals/Gentle Vocal Level.zar",
    "Vocals/In Yo Face Vocals.zar",
};

juce::String fileNameOf (const juce::String& targetPath) { return targetPath.fromLastOccurrenceOf ("/", false, false); }

// The embedded bytes for a preset file name, found by the resource-name rule rather than the code under test.
juce::MemoryBlock shippedBytes (const juce::String& fileName)
{
    int size = 0;
    // Spaces and dots both become underscores, so "Big Snap.zar" is looked up as "Big_Snap_zar".
    // An unknown name gives an empty block.
    const auto* data = findEmbeddedResource (fileName.replaceCharacters (" .", "__").toRawUTF8(), size);
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Missing parents are created first, so a file such as Factory/Amp Booster.zar can be written
    // before any install has made its folder.
    file.getParentDirectory().createDirectory();
    // An ASSERT inside a void helper ends only this helper, not the calling test, but the failure
    // is still recorded with the path.
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
}

juce::MemoryBlock withOneByteFlipped (juce::MemoryBlock bytes, size_t at = 100)
{
    // Flips the lowest bit of one byte, so the size stays the same and only the content differs.
    // The block must be longer than at; every shipped preset is at least 618 bytes, well past the
    // default of 100.
    bytes[at] = (char) (bytes[at] ^ 1);
    return bytes;
}

// A rewrite goes through a new file that replaces the old one, so the inode tells a rewrite from no write.
using FileStamp = std::tuple<ino_t, time_t, long>;

// Reads the inode and the nanosecond modification time with stat. A path that stat cannot read
// gives a value-initialised stamp, so comparisons still run for a missing file.
FileStamp stampOf (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return { info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec };
}

// Every entry below a folder with its stamp and content, to show that nothing was written.
std::map<juce::String, std::pair<FileStamp, juce::String>> snapshotOf (const juce::File& folder)
{
    std::map<juce::String, std::pair<FileStamp, juce::String>> entries;
    // Symlinks are not followed. Folders record a fixed text instead of contents, so comparing two
    // snapshots checks both the layout and the file contents.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        entries[f.getRelativePathFrom (folder)] = { stampOf (f), f.isDirectory() ? "<folder>" : f.loadFileAsString() };
    return entries;
}

// Hidden files count too: the marker is one, and so would be a stray temporary file.
int countFilesBelow (const juce::File& folder) { return (int) folder.findChildFiles (juce::File::findFiles, true, "*").size(); }

juce::String expectedMarker()
{
    juce::String text;
    for (const auto* line : expectedMarkerLines)
        text << line << "\n";
    return text;
}

void expectResult (const PresetInstallResult& r, int missing, int failures, bool marker)
{
    EXPECT_EQ (r.missingResourceCount, missing);
    EXPECT_EQ (r.failureCount, failures);
    EXPECT_EQ (r.markerWritten, marker);
}

class FactoryPresetInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous value, or its absence, is kept so TearDown can put the environment back
        // exactly as it was.
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            savedConfigHome = previous;

        folder = makeTemporaryFolder ("velk-factory-install");
        // With the config home inside the temporary folder, the processor's own install is
        // expected to reach root. The processor tests below rely on this.
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        root = folder.getChildFile ("zarnok/VELK/Presets");
    }

    void TearDown() override
    {
        if (savedConfigHome)
            setenv ("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");

        // Read-only flags left by makeUnreplaceable would stop deleteRecursively, so they are
        // cleared first.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // Installs the full shipped table into root, the same table the processor uses.
    PresetInstallResult install() { return installShippedPresets (root, buildShippedPresetTable()); }

    juce::File at (const juce::String& relativePath) const { return root.getChildFile (relativePath); }

    juce::File marker() const { return root.getChildFile (shippedPresetsMarkerName); }

    // Root ignores permission bits; a non-empty folder in the file's place refuses the replacement just the same.
    void makeUnreplaceable (const juce::File& file)
    {
        // The file first gets different bytes, so the next install has to try to rewrite it.
        writeBytes (file, withOneByteFlipped (bytesOf (file)));

        const auto parent = file.getParentDirectory();
        parent.setReadOnly (true);
        const auto probe = parent.getChildFile ("write probe");
        // If the probe cannot be created, the read-only parent already blocks the replacement and
        // stays read-only until TearDown. Otherwise permissions are being ignored, and the file is
        // swapped for a non-empty folder instead.
        if (! probe.create().wasOk())
            return;

        probe.deleteFile();
        parent.setReadOnly (false);
        file.deleteFile();
        ASSERT_TRUE (file.getChildFile ("keeps the folder non-empty").create().wasOk());
    }

    std::optional<std::string> savedConfigHome;
    juce::File folder, root;
};
} // namespace

TEST_F (FactoryPresetInstall, ShippedTableListsEveryPresetAtItsPlaceInOrder)
{
    const auto table = buildShippedPresetTable();

    // Asserted rather than expected, so the loop never indexes past the end of either array.
    ASSERT_EQ (table.size(), std::size (shippedRows));
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ (table[i].targetPath, shippedRows[i].targetPath) << i;
        EXPECT_EQ (table[i].fileName, fileNameOf (shippedRows[i].targetPath)) << i;
    }
}

TEST_F (FactoryPresetInstall, FreshFolderGetsEveryPresetByteExactAndTheMarker)
{
    // The flag is set beforehand, so the check below proves that a clean install clears it rather
    // than merely leaving it alone.
    presetInstallHadProblems = true;

    expectResult (install(), 0, 0, true);
    EXPECT_FALSE (presetInstallHadProblems);

    for (const auto& row : shippedRows)
    {
        const auto expected = shippedBytes (fileNameOf (row.targetPath));
        ASSERT_EQ ((int) expected.getSize(), row.size) << row.targetPath;
        EXPECT_EQ (bytesOf (at (row.targetPath)), expected) << row.targetPath;
    }

    // The marker is checked by size and by text, so neither a missing trailing newline nor extra
    // bytes can pass.
    const auto markerBytes = bytesOf (marker());
    EXPECT_EQ (markerBytes.getSize(), 574u);
    EXPECT_EQ (markerBytes.toString(), expectedMarker());

    // No temporary file may be left behind.
    EXPECT_EQ (countFilesBelow (root), 21);
}

TEST_F (FactoryPresetInstall, SecondRunWritesNoPresetButRewritesTheMarker)
{
    expectResult (install(), 0, 0, true);

    // Stamps taken after the first run. Any rewrite would change the inode.
    std::map<juce::String, FileStamp> before;
    for (const auto& row : shippedRows)
        before[row.targetPath] = stampOf (at (row.targetPath));

    // What an existing marker says has no effect; it is written again whole.
    ASSERT_TRUE (marker().replaceWithText ("stale"));
    const auto markerBefore = stampOf (marker());
    presetInstallHadProblems = true;

    expectResult (install(), 0, 0, true);
    EXPECT_FALSE (presetInstallHadProblems);

    for (const auto& row : shippedRows)
        EXPECT_EQ (stampOf (at (row.targetPath)), before[row.targetPath]) << row.targetPath << " was written again";

    // For the marker only the inode is compared: a new inode proves it was replaced, even though
    // the old text differed.
    EXPECT_NE (std::get<0> (stampOf (marker())), std::get<0> (markerBefore));
    EXPECT_EQ (marker().loadFileAsString(), expectedMarker());
}

TEST_F (FactoryPresetInstall, DamagedFactoryFilesAreRewrittenAndOthersLeftAlone)
{
    expectResult (install(), 0, 0, true);

    const auto overheads = bytesOf (at ("Drums/Overheads Goodness.zar"));
    // The shipped file has CRLF endings, so converting them to LF below really changes its bytes.
    // Otherwise that damage case would change nothing.
    ASSERT_TRUE (overheads.toString().contains ("\r\n"));

    // Four kinds of damage: an edited version string, LF line endings, another preset's bytes, and
    // a truncation to 100 bytes. Each must be rewritten byte-exact.
    const std::pair<const char*, juce::MemoryBlock> damage[] = {
        { "Drums/Big Snap.zar", [] {
             auto edited = shippedBytes ("Big Snap.zar").toString().replace ("\"9.0\"", "\"8.0\"");
             return juce::MemoryBlock (edited.toRawUTF8(), edited.getNumBytesAsUTF8());
         }() },
        { "Drums/Overheads Goodness.zar", [&] {
             const auto unixLines = overheads.toString().replace ("\r\n", "\n");
             return juce::MemoryBlock (unixLines.toRawUTF8(), unixLines.getNumBytesAsUTF8());
         }() },
        { "Drums/Kick Attack.zar", shippedBytes ("Big Snap.zar") },
        { "Vocals/Gentle Vocal Level.zar", juce::MemoryBlock (shippedBytes ("Gentle Vocal Level.zar").getData(), 100) },
    };

    for (const auto& [path, bytes] : damage)
        writeBytes (at (path), bytes);
    ASSERT_TRUE (at ("Creative/Parallel Grit.zar").deleteFile());

    // A file the table does not name, placed in a shipped folder, must keep both its content and
    // its stamp.
    const auto userFile = at ("Drums/My Snare.zar");
    ASSERT_TRUE (userFile.replaceWithText ("mine"));

    std::map<juce::String, FileStamp> before;
    for (const auto& row : shippedRows)
        before[row.targetPath] = stampOf (at (row.targetPath));
    const auto userStamp = stampOf (userFile);

    expectResult (install(), 0, 0, true);

    for (const auto& row : shippedRows)
        EXPECT_EQ (bytesOf (at (row.targetPath)), shippedBytes (fileNameOf (row.targetPath))) << row.targetPath;

    // Every damaged file gets a new stamp, while the intact Dramatic Rooms keeps its old one, so
    // intact files are compared rather than rewritten.
    for (const auto& [path, bytes] : damage)
        EXPECT_NE (stampOf (at (path)), before[path]) << path;
    EXPECT_EQ (stampOf (at ("Drums/Dramatic Rooms.zar")), before["Drums/Dramatic Rooms.zar"]);

    EXPECT_EQ (stampOf (userFile), userStamp);
    EXPECT_EQ (userFile.loadFileAsString(), "mine");
}

TEST_F (FactoryPresetInstall, OneUnreplaceableFileFailsAloneAndBlocksMarkerAndCleanUp)
{
    expectResult (install(), 0, 0, true);

    // A flat copy in Factory holding shipped bytes for a preset whose table place is elsewhere. It
    // stands for the legacy copy that the processor tests below expect construction to remove
    // after a clean install.
    const auto flatCopy = at ("Factory/Amp Booster.zar");
    writeBytes (flatCopy, shippedBytes ("Amp Booster.zar"));
    ASSERT_TRUE (marker().replaceWithText ("from an earlier run"));
    ASSERT_TRUE (at ("Creative/Parallel Grit.zar").deleteFile());
    makeUnreplaceable (at ("Drums/Big Snap.zar"));
    presetInstallHadProblems = false;

    // One failure for Big Snap alone. The deleted Parallel Grit is still restored, but the marker
    // keeps its earlier text.
    expectResult (install(), 0, 1, false);
    EXPECT_TRUE (presetInstallHadProblems);
    EXPECT_EQ (bytesOf (at ("Creative/Parallel Grit.zar")), shippedBytes ("Parallel Grit.zar"));
    EXPECT_EQ (marker().loadFileAsString(), "from an earlier run");

    // The processor runs the same install and must then keep the flat copy.
    presetInstallHadProblems = false;
    // Construction runs the same install, which fails again, so the flat copy must survive.
    VelkAudioProcessor processor;
    EXPECT_TRUE (presetInstallHadProblems);
    EXPECT_EQ (bytesOf (flatCopy), shippedBytes ("Amp Booster.zar"));
}

TEST_F (FactoryPresetInstall, UnwritableRootCountsOneFailureAndWritesNothing)
{
    const auto blocker = folder.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    // No path at all, a path under a regular file, and a regular file itself. None of these can
    // serve as a folder.
    const std::pair<const char*, juce::File> roots[] = {
        { "no root at all", juce::File() },
        { "root below a file", blocker.getChildFile ("Presets") },
        { "root is a file", blocker },
    };

    for (const auto& [what, unwritable] : roots)
    {
        SCOPED_TRACE (what);
        const auto before = snapshotOf (folder);
        presetInstallHadProblems = false;

        // The expected count is one failure for the whole install, not one per row across the 20
        // rows, with nothing missing and no marker.
        expectResult (installShippedPresets (unwritable, buildShippedPresetTable()), 0, 1, false);
        EXPECT_TRUE (presetInstallHadProblems);
        EXPECT_EQ (snapshotOf (folder), before);
    }
}

TEST_F (FactoryPresetInstall, RowsWithBadPathsOrUnknownResourcesWriteNothingForThatRow)
{
    struct Case
    {
        const char* fileName;
        const char* targetPath;
        int missing, failures;
    };
    // An unknown resource counts as missing, not as a failure. Every bad path counts as one
    // failure: a User or user top folder, any dot-dot part (even Drums/../Drums, which would land
    // inside root), a home or drive prefix, a trailing slash, a bare name with no folder, and an
    // empty path.
    const Case cases[] = {
        { "Nothing Like It.zar", "Drums/Nothing Like It.zar", 1, 0 },
        { "Big Snap.zar", "User/Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "user/Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "../Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "Drums/../../Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "Drums/../Drums/Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "~/Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "Drums/", 0, 1 },
        { "Big Snap.zar", "Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "C:/Big Snap.zar", 0, 1 },
        { "Big Snap.zar", "", 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.targetPath);
        // Root is removed before each case so a file from an earlier case cannot hide a write. No
        // case may create anything, not even root or the marker.
        root.deleteRecursively();
        presetInstallHadProblems = false;

        expectResult (installShippedPresets (root, { { c.fileName, c.targetPath } }), c.missing, c.failures, false);
        EXPECT_TRUE (presetInstallHadProblems);
        EXPECT_EQ (countFilesBelow (folder), 0);
    }
}

TEST_F (FactoryPresetInstall, RowsAreNormalisedMatchedByFileNameIgnoringCaseAndListedOnce)
{
    // The first row is padded and uses backslashes. The second repeats it with the file name in
    // another case. The third has doubled slashes.
    const std::vector<ShippedPresetEntry> table = {
        { "Big Snap.zar", "  \\Drums\\\\Big Snap.zar " },
        { "big snap.ZAR", "Drums/Big Snap.zar" },
        { "Kick Attack.zar", "//Drums//Kick Attack.zar" },
    };

    expectResult (installShippedPresets (root, table), 0, 0, true);

    EXPECT_EQ (bytesOf (at ("Drums/Big Snap.zar")), shippedBytes ("Big Snap.zar"));
    EXPECT_EQ (bytesOf (at ("Drums/Kick Attack.zar")), shippedBytes ("Kick Attack.zar"));
    EXPECT_EQ (marker().loadFileAsString(), "Drums/Big Snap.zar\nDrums/Kick Attack.zar\n");
    // The duplicate row is installed and listed once, so two presets plus the marker make 3 files.
    EXPECT_EQ (countFilesBelow (root), 3);
}

TEST_F (FactoryPresetInstall, LegacyFlatCopyGoesOnlyWhenItAndItsNewPlaceAreShippedBytes)
{
    enum class State { shipped, oneByteOff, missing };
    struct Case
    {
        const char* what;
        State flat, target;
        bool flatRemoved;
    };
    const Case cases[] = {
        { "both shipped", State::shipped, State::shipped, true },
        { "flat copy edited", State::oneByteOff, State::shipped, false },
        { "new place edited", State::shipped, State::oneByteOff, false },
        { "new place missing", State::shipped, State::missing, false },
    };

    const auto shipped = shippedBytes ("Amp Booster.zar");
    const auto flat = at ("Factory/Amp Booster.zar");
    const auto target = at ("Guitar & Bass/Amp Booster.zar");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a full install, which also restores a target that an earlier case
        // edited or deleted.
        expectResult (install(), 0, 0, true);

        writeBytes (flat, c.flat == State::shipped ? shipped : withOneByteFlipped (shipped));
        if (c.target == State::missing)
            ASSERT_TRUE (target.deleteFile());
        else if (c.target == State::oneByteOff)
            writeBytes (target, withOneByteFlipped (shipped, shipped.getSize() - 3));
        // The snapshot of the target's folder shows that removeLegacyFactoryCopies never writes
        // the new place, even when it is edited or missing.
        const auto targetBefore = snapshotOf (target.getParentDirectory());
        presetInstallHadProblems = false;

        removeLegacyFactoryCopies (root);

        EXPECT_EQ (flat.existsAsFile(), ! c.flatRemoved);
        EXPECT_EQ (snapshotOf (target.getParentDirectory()), targetBefore);
        // Default.zar belongs in Factory according to the table, so it is not a flat copy and must
        // stay.
        EXPECT_EQ (bytesOf (at ("Factory/Default.zar")), shippedBytes ("Default.zar"));
        EXPECT_FALSE (presetInstallHadProblems);
    }
}

TEST_F (FactoryPresetInstall, ConstructionRemovesShippedFlatCopiesButNotTheUsersFiles)
{
    writeBytes (at ("Factory/Amp Booster.zar"), shippedBytes ("Amp Booster.zar"));
    writeBytes (at ("Factory/Parallel Grit.zar"), shippedBytes ("Parallel Grit.zar"));
    writeBytes (at ("Factory/Big Snap.zar"), withOneByteFlipped (shippedBytes ("Big Snap.zar")));
    ASSERT_TRUE (at ("Factory/My Own.zar").replaceWithText ("mine"));

    // No install ran before this. Construction must install, then remove the flat copies holding
    // shipped bytes, and keep both the edited copy and the file the table does not name.
    VelkAudioProcessor processor;

    EXPECT_FALSE (presetInstallHadProblems);
    EXPECT_FALSE (at ("Factory/Amp Booster.zar").exists());
    EXPECT_FALSE (at ("Factory/Parallel Grit.zar").exists());
    EXPECT_TRUE (at ("Factory/Big Snap.zar").existsAsFile());
    EXPECT_EQ (at ("Factory/My Own.zar").loadFileAsString(), "mine");
    EXPECT_EQ (bytesOf (at ("Factory/Default.zar")), shippedBytes ("Default.zar"));
}

TEST (FactoryPresetPaths, NormaliseRelativePath)
{
    // Whitespace is trimmed before separators are handled, so "/ Drums" keeps its inner space.
    // Backslashes become slashes, and leading and repeated separators collapse. Dot-dot parts and
    // a trailing slash pass through unchanged, and the install rejects them later.
    const std::pair<const char*, const char*> cases[] = {
        { "Drums/Big Snap.zar", "Drums/Big Snap.zar" },
        { "  Drums/Big Snap.zar\t", "Drums/Big Snap.zar" },
        { "Drums\\Big Snap.zar", "Drums/Big Snap.zar" },
        { "\\\\Drums\\\\Big Snap.zar", "Drums/Big Snap.zar" },
        { "///Drums////Big Snap.zar", "Drums/Big Snap.zar" },
        { "/ Drums", " Drums" },
        { "Drums/../x.zar", "Drums/../x.zar" },
        { "Drums/", "Drums/" },
        { "///", "" },
        { "", "" },
    };

    for (const auto& [input, expected] : cases)
        EXPECT_EQ (normalisePresetRelativePath (input), expected) << "'" << input << "'";
}

TEST_F (FactoryPresetInstall, FileMatchesDataOnlyForExactlyTheseBytes)
{
    const char data[] = { 'a', 0, 'b', 0 };
    const auto file = folder.getChildFile ("data.bin");
    const auto empty = folder.getChildFile ("empty.bin");
    ASSERT_TRUE (file.replaceWithData (data, sizeof (data)));
    ASSERT_TRUE (empty.create().wasOk());

    const char sameSizeOtherBytes[] = { 'a', 0, 'c', 0 };
    const char longer[] = { 'a', 0, 'b', 0, 0 };

    struct Case
    {
        const char* what;
        juce::File file;
        const void* bytes;
        size_t length;
        bool matches;
    };
    // A zero length matches nothing here, not even an empty file. A null pointer, a folder and a
    // missing file never match either.
    const Case cases[] = {
        { "same bytes, zeros included", file, data, sizeof (data), true },
        { "null bytes", file, nullptr, sizeof (data), false },
        { "length 0", file, data, 0, false },
        { "empty file, length 0", empty, data, 0, false },
        { "prefix only", file, data, 3, false },
        { "file shorter", file, longer, sizeof (longer), false },
        { "one byte differs", file, sameSizeOtherBytes, sizeof (sameSizeOtherBytes), false },
        { "missing file", folder.getChildFile ("missing.bin"), data, sizeof (data), false },
        { "a folder", folder, data, sizeof (data), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fileMatchesData (c.file, c.bytes, c.length), c.matches) << c.what;
}

TEST_F (FactoryPresetInstall, WriteFileViaTemporaryWritesExactlyTheBytesOrNothing)
{
    const char data[] = { 'x', 0, 0, 'y', '\r', '\n' };
    // Two missing parent folders, which a successful write has to create.
    const auto target = folder.getChildFile ("deeper/still/target.bin");

    // Null data or a zero length is refused before anything is created.
    EXPECT_FALSE (writeFileViaTemporary (target, nullptr, sizeof (data)));
    EXPECT_FALSE (writeFileViaTemporary (target, data, 0));
    EXPECT_FALSE (target.exists());

    ASSERT_TRUE (writeFileViaTemporary (target, data, sizeof (data)));
    EXPECT_TRUE (fileMatchesData (target, data, sizeof (data)));

    // A shorter write over a longer file leaves no tail.
    ASSERT_TRUE (writeFileViaTemporary (target, data, 2));
    EXPECT_EQ (target.getSize(), 2);

    // Refused writes leave the existing two-byte file as it was.
    EXPECT_FALSE (writeFileViaTemporary (target, nullptr, 0));
    EXPECT_FALSE (writeFileViaTemporary (target, data, 0));
    EXPECT_TRUE (fileMatchesData (target, data, 2));

    const auto blocker = folder.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    EXPECT_FALSE (writeFileViaTemporary (blocker.getChildFile ("target.bin"), data, sizeof (data)));

    const auto occupied = folder.getChildFile ("occupied.bin");
    ASSERT_TRUE (occupied.getChildFile ("inside").create().wasOk());
    // A non-empty folder at the target path makes the write fail and is left intact. Together with
    // the blocker and target.bin, this leaves the three files counted below.
    EXPECT_FALSE (writeFileViaTemporary (occupied, data, sizeof (data)));
    EXPECT_TRUE (occupied.getChildFile ("inside").existsAsFile());

    // Only the files put there on purpose remain: no temporary file survives a failure.
    EXPECT_EQ (countFilesBelow (folder), 3);
}
