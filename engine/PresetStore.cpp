/*
 * Keeps preset files in a Presets folder under the user application-data folder, with Factory and
 * User subfolders, and moves the live parameter state to and from them. A preset's name is its
 * path relative to that root, with forward slashes and without ".zar", such as "User/Warm";
 * resolvePresetFile turns a name back into a file. Saving writes the current state as XML through
 * a temporary file. Loading reads the file through the guarded parser, validates and normalises
 * it, then swaps it in under the processor lock with the flags set and the live bypass kept.
 */
#include "engine/PresetStore.h"

#include "engine/FactoryPresets.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTree.h"
#include "engine/UserFolders.h"

#include <cstdlib>

namespace
{
constexpr int streamBufferBytes = 32768;
constexpr int maxPresetNameLength = 64;
// A file larger than this is refused before it is read.
constexpr juce::int64 maxPresetFileBytes = 1048576; // a preset is well under 1 KiB
const juce::String presetExtension (".zar");

juce::String withoutLastExtension (const juce::String& path)
{
    // Cuts at the last ".zar" wherever it appears, with case mattering, so "User/Warm.zar" becomes
    // "User/Warm".
    const auto at = path.lastIndexOf (presetExtension);
    return at >= 0 ? path.substring (0, at) : path;
}

juce::String dropTrailingDotsAndBlanks (juce::String s)
{
    s = s.trim();
    // Keeps cutting while a dot or a blank ends the name, so "Warm. ." becomes "Warm".
    while (s.isNotEmpty() && (s.getLastCharacter() == '.' || s.getLastCharacter() == ' '))
        s = s.dropLastCharacters (1);
    return s.trim();
}

bool isInvalidName (const juce::String& s) { return s.isEmpty() || s == "." || s == ".."; }

// Keeps the live bypass, and lets the listener and the audio thread know a load is under way.
struct ScopedLoadFlags
{
    // A null flag is ignored. The destructor clears the flags in the reverse order from how they
    // were set.
    ScopedLoadFlags (std::atomic<bool>* loadingFlag, std::atomic<bool>* applyingFlag)
        : loading (loadingFlag), applying (applyingFlag)
    {
        if (loading != nullptr)
            loading->store (true);
        if (applying != nullptr)
            applying->store (true);
    }

    ~ScopedLoadFlags()
    {
        if (applying != nullptr)
            applying->store (false);
        if (loading != nullptr)
            loading->store (false);
    }

    std::atomic<bool>* loading;
    std::atomic<bool>* applying;
};
} // namespace

PresetStore::PresetStore (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& processorStateLock,
                          const juce::String& makerName, const juce::String& productName,
                          std::atomic<bool>* applyingState, std::atomic<bool>* loadingState,
                          std::function<void (const juce::String&)> presetLoaded)
    : apvts (state),
      stateLock (processorStateLock),
      applyingStateFlag (applyingState),
      loadingStateFlag (loadingState),
      onPresetLoaded (std::move (presetLoaded))
{
    // No application-data folder: the root stays empty and nothing is written anywhere.
    if (const auto base = userApplicationDataFolder(); base != juce::File())
    {
        presetsRoot = base.getChildFile (makerName).getChildFile (productName).getChildFile ("Presets");
        presetsRoot.createDirectory();
        factoryFolder = presetsRoot.getChildFile ("Factory");
        factoryFolder.createDirectory();
        userFolder = presetsRoot.getChildFile ("User");
        userFolder.createDirectory();
    }

    // The installer is called even when the root is empty. removeLegacyFactoryCopies runs only
    // after an install with no missing resource, no failure and the marker written.
    const auto install = installShippedPresets (presetsRoot, buildShippedPresetTable());
    if (install.missingResourceCount == 0 && install.failureCount == 0 && install.markerWritten)
        removeLegacyFactoryCopies (presetsRoot);

    // When Default.zar is missing, it is created from whatever the state holds at construction.
    if (presetsRoot != juce::File() && ! factoryFolder.getChildFile ("Default.zar").existsAsFile())
        saveDefaultPresetFromCurrent();
}

//==============================================================================
juce::String PresetStore::presetNameForFile (const juce::File& file) const
{
    // root/User/Warm.zar gives "User/Warm", and backslashes in the relative path become slashes.
    return withoutLastExtension (file.getRelativePathFrom (presetsRoot).replaceCharacter ('\\', '/'));
}

juce::StringArray PresetStore::listPresetNames() const
{
    juce::StringArray names;
    if (presetsRoot == juce::File())
        return names;

    // The search is recursive. Only files in a subfolder have a '/' in their name, so a preset
    // lying directly in the root is not listed. The sort ignores case.
    for (const auto& file : presetsRoot.findChildFiles (juce::File::findFiles, true, "*.zar"))
        if (const auto name = presetNameForFile (file); name.containsChar ('/'))
            names.add (name);

    names.sort (true);
    return names;
}

juce::File PresetStore::resolvePresetFile (const juce::String& presetName) const
{
    if (presetsRoot == juce::File())
        return {};

    auto n = presetName.trim().replaceCharacter ('\\', '/');
    if (n.endsWithIgnoreCase (presetExtension))
        n = withoutLastExtension (n).trim();

    const auto table = buildShippedPresetTable();
    const auto shippedTarget = [&] (const juce::String& fileName) -> juce::File {
        for (const auto& row : table)
            if (row.fileName == fileName)
                return presetsRoot.getChildFile (row.targetPath);
        return {};
    };

    // A bare name is looked up in User, then Factory, then the shipped table. If none of them has
    // it, the User path is returned, so a new bare name points into User.
    if (! n.containsChar ('/'))
    {
        const auto fileName = n + presetExtension;
        if (const auto user = userFolder.getChildFile (fileName); user.existsAsFile())
            return user;
        if (const auto factory = factoryFolder.getChildFile (fileName); factory.existsAsFile())
            return factory;
        if (const auto shipped = shippedTarget (fileName); shipped != juce::File())
            return shipped;
        return userFolder.getChildFile (fileName);
    }

    const auto candidate = presetsRoot.getChildFile (n + presetExtension);
    // A name with a folder is taken relative to the root, and the file returned need not exist.
    // For example, "Factory/Warm" that is missing from that path is looked up as "Warm.zar" in the
    // shipped table.
    if (candidate.existsAsFile() || ! n.startsWith ("Factory/"))
        return candidate;

    // Factory presets used to live flat in "Factory"; old names still find them.
    if (const auto shipped = shippedTarget (n.fromFirstOccurrenceOf ("Factory/", false, false) + presetExtension);
        shipped != juce::File())
        return shipped;

    return candidate;
}

//==============================================================================
bool PresetStore::isReservedDeviceName (const juce::String& u)
{
    // u must already be upper case. atoi reads only the leading digits after COM or LPT, so "COM1"
    // and "COM1X" are reserved, while "COM0", "LPT10" and "COMPRESSOR" are not.
    if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL")
        return true;

    if (u.startsWith ("COM") || u.startsWith ("LPT"))
    {
        const auto number = std::atoi (u.substring (3).toRawUTF8());
        return number >= 1 && number <= 9;
    }

    return false;
}

juce::String PresetStore::sanitisePresetName (const juce::String& name, juce::String& error)
{
    error = {};
    auto s = name.trim();

    // The extension is dropped whatever its case. Control characters and path characters then
    // become blanks, so "a/b" turns into "a b".
    if (s.endsWithIgnoreCase (presetExtension))
        s = s.dropLastCharacters (4);

    juce::String cleaned;
    for (auto c : s)
        cleaned << ((c < 32 || juce::String ("\"\\*/:<>?|").containsChar (c)) ? juce::juce_wchar (' ') : c);
    s = cleaned;

    while (s.contains ("  "))
        s = s.replace ("  ", " ");

    s = dropTrailingDotsAndBlanks (s);

    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }

    if (isReservedDeviceName (s.toUpperCase()))
    {
        error = "This preset name can't be used. Please choose another name.";
        return {};
    }

    // Cutting at 64 characters can leave a dot or a blank at the end, so the trim and the validity
    // check are repeated.
    if (s.length() > maxPresetNameLength)
        s = s.substring (0, maxPresetNameLength).trim();

    s = dropTrailingDotsAndBlanks (s);

    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }

    return s;
}

//==============================================================================
PresetSaveResult PresetStore::saveUserPreset (const juce::String& name, juce::String& savedName)
{
    savedName = {};
    const auto n = name.trim();

    // Codes run from 1 for a bad name to 7 for failed serialisation. The default result counts as
    // success.
    if (n.isEmpty())
        return { 1, "Preset name cannot be empty." };
    if (n.startsWithIgnoreCase ("Factory/"))
        return { 1, "Cannot save into Factory." };

    // Subfolders in the name are kept, so "Live/Warm" is saved as User/Live/Warm.zar.
    const auto full = "User/" + n;
    const auto file = resolvePresetFile (full);

    // Rejects names that climb out of "User" with "..".
    if (file.getFullPathName().isEmpty() || ! file.isAChildOf (userFolder))
        return { 1, "Invalid user preset path." };

    if (auto result = savePresetToFile (file); result.code != 0)
        return result;

    // The file is checked again after the write, so an empty or vanished result still fails.
    if (! file.existsAsFile() || file.getSize() <= 0)
        return { 6, "We couldn't save your preset. Please try again." };

    savedName = full;
    return {};
}

PresetSaveResult PresetStore::preparePresetTarget (const juce::File& target)
{
    const auto parent = target.getParentDirectory();
    if (target.getFullPathName().isEmpty() || (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        || ! parent.isDirectory())
        return { 2, "Failed to create preset parent directory." };

    if (! (target.existsAsFile() ? target : parent).hasWriteAccess())
        return { 3, "Write access denied for preset target." };

    return {};
}

PresetSaveResult PresetStore::savePresetToFile (const juce::File& target)
{
    if (auto result = preparePresetTarget (target); result.code != 0)
        return result;

    // The saved tree keeps its bypass row; a load replaces that row with the live bypass.
    auto tree = apvts.copyState();
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return { 7, "Could not serialise preset state." };

    // The target is never opened for writing, so a failed save leaves an older file intact.
    juce::TemporaryFile temporary (target);
    {
        // The stream has its own scope so it is closed before the temporary file replaces the
        // target. An early return leaves the temporary file for its destructor to remove.
        juce::FileOutputStream out (temporary.getFile(), streamBufferBytes);
        if (! out.openedOk())
            return { 4, "Failed to open temporary preset file." };

        xml->writeTo (out, juce::XmlElement::TextFormat());
        out.flush();
        if (out.getStatus().failed())
            return { 5, "Failed while writing temporary preset file." };
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return { 6, "Failed to replace preset target with temporary file." };

    return {};
}

//==============================================================================
bool PresetStore::loadPresetFromFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    // The guarded parse comes first, then row validation against the live parameters.
    // Normalisation, which clamps values and adds missing parameters at their defaults, comes
    // last.
    const auto xml = xmlFromFileGuarded (file, maxPresetFileBytes);
    if (xml == nullptr || ! validateStateXml (*xml, apvts))
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || tree.getType() != apvts.state.getType() || ! normaliseLoadedState (tree, apvts))
        return false;

    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);

    // The flags are set inside the lock and cleared before it is released.
    const juce::ScopedLock lock (stateLock);
    {
        const ScopedLoadFlags flags (loadingStateFlag, applyingStateFlag);

        // The tree's bypass row is overwritten with the live bypass in plain units, so a load
        // never toggles bypass.
        if (auto* bypass = apvts.getParameter (ParamIDs::bypassOn))
            setParamValueInTree (tree, ParamIDs::bypassOn,
                                 (double) bypass->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, bypass->getValue())));

        apvts.replaceState (tree);
    }

    // The callback runs after the lock is released and gets the name relative to the root.
    if (onPresetLoaded)
        onPresetLoaded (presetNameForFile (file));

    return true;
}

bool PresetStore::loadDefaultPreset()
{
    const auto file = factoryFolder.getChildFile ("Default.zar");
    return presetsRoot != juce::File() && file.existsAsFile() && loadPresetFromFile (file);
}

void PresetStore::saveDefaultPresetFromCurrent()
{
    if (presetsRoot != juce::File())
        savePresetToFile (factoryFolder.getChildFile ("Default.zar"));
}
