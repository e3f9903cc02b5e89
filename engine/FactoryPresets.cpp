/*
 * Copies the presets compiled into the plug-in into category folders under a preset root.
 * installShippedPresets walks a table from buildShippedPresetTable and finds each entry's embedded
 * bytes. It skips files that already hold exactly those bytes, and writes the rest through a
 * temporary file, then reads each one back to check it. Only a run with no missing resource and no
 * failure writes a marker file listing the installed paths. removeLegacyFactoryCopies deletes a
 * flat copy only when its categorised target already matches, so it removes nothing until an
 * install has put the targets in place.
 */
#include "engine/FactoryPresets.h"

#include "engine/EmbeddedResources.h"

// Overwritten by installShippedPresets at its end; removeLegacyFactoryCopies only ever sets it to
// true.
std::atomic<bool> presetInstallHadProblems { false };

namespace
{
constexpr int streamBufferBytes = 32768;

struct ResourceBytes
{
    const char* data = nullptr;
    int size = 0;
};

// Scans the file names in table order and reads the bytes through the resource name at the same
// index. Returns null data and size 0 when no file name matches.
ResourceBytes findResourceByFileName (const juce::String& fileName, bool ignoreCase)
{
    ResourceBytes found;
    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        const juce::String candidate (embeddedResourceFileNames[i]);
        if (ignoreCase ? candidate.equalsIgnoreCase (fileName) : candidate == fileName)
        {
            found.data = findEmbeddedResource (embeddedResourceNames[i], found.size);
            return found;
        }
    }

    return {};
}

// Creates the folder if it is missing; returns false when it cannot be made or is not writable.
bool ensureWritableFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    return folder.isDirectory() && folder.hasWriteAccess();
}

// "Drums/Big Snap.zar" passes. "Big Snap.zar" (no folder), "Drums/", "../x/y", "C:/x" and
// "User/x.zar" all fail.
bool isInstallablePath (const juce::String& path)
{
    const auto p = normalisePresetRelativePath (path);
    return p.isNotEmpty() && p.containsChar ('/') && ! p.endsWithChar ('/') && ! p.contains ("..")
           && ! p.containsChar (':') && ! p.startsWithIgnoreCase ("User/");
}
} // namespace

std::vector<ShippedPresetEntry> buildShippedPresetTable()
{
    static const char* const rows[][2] = {
        { "Factory", "Default" },
        { "Guitar & Bass", "Amp Booster" },
        { "Guitar & Bass", "Bass Squasher" },
        { "Guitar & Bass", "Make It Tight" },
        { "Guitar & Bass", "Clean Guitar Sustain" },
        { "Guitar & Bass", "Fingerstyle Bass" },
        { "Drums", "Big Snap" },
        { "Drums", "Kick Attack" },
        { "Drums", "Overheads Goodness" },
        { "Drums", "Dramatic Rooms" },
        { "Drums", "Parallel Drum Punch" },
        { "Vocals", "In Yo Face Vocals" },
        { "Vocals", "Gentle Vocal Level" },
        { "Vocals", "Backing Vocal Body" },
        { "Mix Tools", "Light Compression" },
        { "Mix Tools", "Take The Edge Off" },
        { "Mix Tools", "Acoustic Glue" },
        { "Mix Tools", "Gentle Keys" },
        { "Creative", "All To Eleven" },
        { "Creative", "Parallel Grit" },
    };

    std::vector<ShippedPresetEntry> table;
    for (const auto& [folder, name] : rows)
    {
        const auto fileName = juce::String (name) + ".zar";
        table.push_back ({ fileName, juce::String (folder) + "/" + fileName });
    }
    return table;
}

// " \Drums\\A.zar" becomes "/Drums//A.zar", then "Drums//A.zar", then "Drums/A.zar".
juce::String normalisePresetRelativePath (const juce::String& path)
{
    auto p = path.trim().replaceCharacter ('\\', '/');
    while (p.startsWithChar ('/'))
        p = p.substring (1);
    while (p.contains ("//"))
        p = p.replace ("//", "/");
    return p;
}

bool fileMatchesData (const juce::File& file, const void* bytes, size_t length)
{
    // The size check avoids reading a file that cannot match; null or empty data never matches.
    if (! file.existsAsFile() || bytes == nullptr || length == 0 || (size_t) file.getSize() != length)
        return false;

    juce::MemoryBlock contents;
    juce::FileInputStream in (file);
    if (! in.openedOk() || (size_t) in.readIntoMemoryBlock (contents) != (size_t) file.getSize())
        return false;

    return contents.getSize() == length && std::memcmp (contents.getData(), bytes, length) == 0;
}

// Writes beside the target and swaps it in, so a failed write never leaves a half-written file.
bool writeFileViaTemporary (const juce::File& file, const void* bytes, size_t length)
{
    if (bytes == nullptr || length == 0 || ! ensureWritableFolder (file.getParentDirectory()))
        return false;

    // The temporary sits beside the target; on an early return its destructor removes it and the
    // target stays untouched.
    juce::TemporaryFile temporary (file);
    {
        // The stream lives in this inner block so it is closed before the temporary is moved over
        // the target.
        juce::FileOutputStream out (temporary.getFile(), streamBufferBytes);
        if (! out.openedOk() || ! out.write (bytes, length))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary() && file.existsAsFile() && (size_t) file.getSize() == length;
}

PresetInstallResult installShippedPresets (const juce::File& presetsRoot, const std::vector<ShippedPresetEntry>& table)
{
    PresetInstallResult result;

    // A default (empty) File or an unwritable root counts as one failure, and nothing is
    // installed.
    if (presetsRoot == juce::File() || ! ensureWritableFolder (presetsRoot))
    {
        result.failureCount = 1;
        presetInstallHadProblems = true;
        return result;
    }

    juce::StringArray installed;

    for (const auto& row : table)
    {
        const auto path = normalisePresetRelativePath (row.targetPath);
        if (! isInstallablePath (path))
        {
            ++result.failureCount;
            continue;
        }

        // Recorded before the lookup; since the marker needs a run without any failure, it then
        // lists every installable table path.
        installed.addIfNotAlreadyThere (path);

        ResourceBytes resource;
        // Tries the file name as a resource name first, then falls back to a case-insensitive
        // match against the embedded file names.
        resource.data = findEmbeddedResource (row.fileName.toRawUTF8(), resource.size);
        if (resource.data == nullptr || resource.size <= 0)
            resource = findResourceByFileName (row.fileName, true);
        if (resource.data == nullptr || resource.size <= 0)
        {
            ++result.missingResourceCount;
            continue;
        }

        const auto file = presetsRoot.getChildFile (path);
        // A path that resolves outside the root counts as a failure and is not written.
        if (! file.isAChildOf (presetsRoot))
        {
            ++result.failureCount;
            continue;
        }

        if (fileMatchesData (file, resource.data, (size_t) resource.size))
            continue;

        if (! writeFileViaTemporary (file, resource.data, (size_t) resource.size)
            || ! fileMatchesData (file, resource.data, (size_t) resource.size))
            ++result.failureCount;
    }

    if (result.missingResourceCount == 0 && result.failureCount == 0)
    {
        // Sorted naturally and newline-terminated, giving "Creative/All To Eleven.zar\n" first and
        // "Vocals/In Yo Face Vocals.zar\n" last.
        installed.sortNatural();
        auto marker = installed.joinIntoString ("\n");
        if (installed.size() > 0)
            marker << "\n";

        const auto utf8 = marker.toUTF8();
        // Minus one drops the terminating null. An empty list gives length 0, which
        // writeFileViaTemporary refuses, so it counts as a failure.
        result.markerWritten = writeFileViaTemporary (presetsRoot.getChildFile (shippedPresetsMarkerName), utf8.getAddress(),
                                                      utf8.sizeInBytes() - 1);
        if (! result.markerWritten)
            ++result.failureCount;
    }

    presetInstallHadProblems = result.missingResourceCount > 0 || result.failureCount > 0 || ! result.markerWritten;
    return result;
}

// Older versions put every factory preset flat into "Factory". A flat copy goes only when both
// it and its new counterpart are exactly the shipped bytes, so nothing the user touched is lost.
void removeLegacyFactoryCopies (const juce::File& presetsRoot)
{
    for (const auto& row : buildShippedPresetTable())
    {
        const auto legacy = presetsRoot.getChildFile ("Factory/" + row.fileName);
        const auto target = presetsRoot.getChildFile (row.targetPath);

        // The "Factory" row's target is its own flat path, so it is skipped here rather than
        // deleted.
        if (legacy.getFullPathName().equalsIgnoreCase (target.getFullPathName()) || legacy.getFullPathName().isEmpty()
            || ! legacy.existsAsFile())
            continue;

        // Here the file name must match exactly, including case.
        const auto resource = findResourceByFileName (row.fileName, false);
        if (resource.data == nullptr || resource.size <= 0)
            continue;

        if (! fileMatchesData (target, resource.data, (size_t) resource.size)
            || ! fileMatchesData (legacy, resource.data, (size_t) resource.size))
            continue;

        if (! legacy.deleteFile())
            presetInstallHadProblems = true;
    }
}
