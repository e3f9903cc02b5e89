#pragma once

// Checks, repairs, edits and migrates parameter trees that come from outside (saved state,
// slot blobs, preset files) before they may replace the live state. Pure functions: they only
// touch the trees they are given.

#include <juce_audio_processors/juce_audio_processors.h>

// A finite decimal number with optional sign, fraction and exponent, blanks trimmed.
// On false, value is left untouched.
bool parseStrictNumber (const juce::String& text, double& value);

bool validateStateXml (const juce::XmlElement& element, const juce::AudioProcessorValueTreeState& state);
bool collectStateParams (const juce::XmlElement& element, const juce::AudioProcessorValueTreeState& state,
                         juce::Array<std::pair<juce::String, double>>& seen);

// Clamps and snaps every row into its parameter's range, drops duplicates and unknown rows and
// appends missing parameters at their defaults. On false the tree is unchanged.
bool normaliseLoadedState (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state,
                           const juce::StringArray& idsToSkip = {});

void setParamValueInTree (juce::ValueTree& tree, const juce::String& id, double value);
void setAllParamsToDefault (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);
void stripSlotStateProperties (juce::ValueTree& tree);
void removeParamsById (juce::ValueTree& tree, const juce::String& id);
bool copyParamFromTree (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id);

// Older trees used 10 Hz and 20000 Hz for "filter off"; a tree is converted once and marked.
void migrateFilterOffSentinels (juce::ValueTree& tree);

// JUCE's XML reader recurses once per nesting level, expands DOCTYPE entities without a depth limit,
// trusts its input to be UTF-8, can step over the terminator after a cut-off character reference
// and loops for ever on a processing instruction inside an element: a few hundred hostile bytes
// can exhaust the stack, read past the buffer or hang the host. Everything we store is a shallow
// UTF-8 tree with at most an XML declaration in front; anything else is refused (nullptr) before
// it reaches the reader.
std::unique_ptr<juce::XmlElement> xmlFromBinaryGuarded (const void* data, int sizeInBytes);

// The same guard for an XML text file of at most maxBytes (preset files).
std::unique_ptr<juce::XmlElement> xmlFromFileGuarded (const juce::File& file, juce::int64 maxBytes);
bool xmlTextIsSafeToParse (const char* text, size_t length);
