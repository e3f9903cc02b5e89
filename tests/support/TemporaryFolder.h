#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>

#include <string>

// A new, empty folder under the temporary folder, or an invalid File when none could be made. ctest runs
// the test programs side by side: looking for a free name and then creating it lets two of them end up
// in one folder, where one deletes what the other is using. mkdtemp finds and creates the name in one step.
inline juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (prefix + "-XXXXXX")
                    .getFullPathName()
                    .toStdString();

    return ::mkdtemp (path.data()) != nullptr ? juce::File (path) : juce::File();
}
