#pragma once

#include <juce_core/juce_core.h>

// "-0", "-0.00", "-0,0 dB" and the like lose their minus sign; every other text is returned as it is.
juce::String stripNegativeZero (const juce::String& text);
