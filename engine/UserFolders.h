#pragma once

#include <juce_core/juce_core.h>

// The per-user application-data folder (on Linux ~/.config, or $XDG_CONFIG_HOME), or an empty
// File when there is no usable home for the current user. Callers must then write nothing.
juce::File userApplicationDataFolder();

// The maker's folder inside it, shared by the preset library and the settings files.
juce::File makerDataFolder();
