#pragma once

#include "ui/AaxAutomation.h"

// Stands in for the real editor until it exists: the pedal's background at the editor's fixed size.
class PlaceholderEditor final : public zarAaxAutomation::Editor
{
public:
    static constexpr int editorWidth = 512;
    static constexpr int editorHeight = 528;

    explicit PlaceholderEditor (juce::AudioProcessor& processorToEdit);

    void paint (juce::Graphics&) override;

private:
    juce::Image background;
};
