#include "ui/MakerSettings.h"

#include "engine/UserFolders.h"

namespace zarnok::ui
{
juce::File makerSettingsFile (const juce::PropertiesFile::Options& options)
{
    const auto folder = makerDataFolder();
    if (folder == juce::File() || options.applicationName.isEmpty())
        return {};

    // Appended, not withFileExtension: a dot inside the name must not be taken for an extension.
    const auto suffix = options.filenameSuffix.trimCharactersAtStart (".");
    return folder.getChildFile (suffix.isEmpty() ? options.applicationName : options.applicationName + "." + suffix);
}
} // namespace zarnok::ui
