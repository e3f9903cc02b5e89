#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A new, empty folder under the temporary folder. ctest runs the test programs side by side: looking for
// a free name and then creating it lets two of them end up in one folder, where one deletes what the other
// is using. mkdtemp finds and creates the name in one step. Without the folder a test could only write
// somewhere it must not (the homes point there), so the program stops.
inline juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (prefix + "-XXXXXX")
                    .getFullPathName()
                    .toStdString();

    if (::mkdtemp (path.data()) == nullptr)
    {
        std::fprintf (stderr, "cannot make a temporary folder %s: %s\n", path.c_str(), std::strerror (errno));
        std::abort();
    }

    return juce::File (path);
}
