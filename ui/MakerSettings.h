#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zarnok::ui
{
// Where a settings file described by these options lives: in the maker's folder under the per-user
// application-data folder (engine/UserFolders.h). JUCE's own default file on Linux would sit in the
// bare home folder instead. An empty File when there is no such folder: callers then write nothing.
juce::File makerSettingsFile (const juce::PropertiesFile::Options& options);
} // namespace zarnok::ui
