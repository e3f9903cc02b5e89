#include "engine/UserFolders.h"

#include <cstdlib>

juce::File userApplicationDataFolder()
{
    // Without a home folder JUCE would hand out a path below "/", which is not the user's.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home.getFullPathName().isEmpty() || home == juce::File ("/") || ! home.isDirectory())
        return {};

   #if JUCE_LINUX || JUCE_BSD
    // JUCE looks only at ~/.config, but the XDG rules put $XDG_CONFIG_HOME first and ignore a relative value.
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/')
        return juce::File (juce::CharPointer_UTF8 (configHome));
   #endif

    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getFullPathName().isEmpty() ? juce::File() : base;
}

juce::File makerDataFolder()
{
    const auto base = userApplicationDataFolder();
    return base == juce::File() ? juce::File() : base.getChildFile ("zarnok");
}
