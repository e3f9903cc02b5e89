#pragma once

#include "ui/RescaleSurface.h"

namespace zarRescale
{
// What the host sees as the plug-in's editor: owns the real editor, shows it at one of the table's
// sizes and passes the host's editor calls through to it.
class Editor final : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    Editor (juce::AudioProcessor& processorToEdit, std::unique_ptr<juce::AudioProcessorEditor> editorToWrap,
            const juce::String& id, juce::Font menuRowFont);
    ~Editor() override;

    void resized() override;
    void timerCallback() override;

    int getControlParameterIndex (juce::Component&) override;
    void setControlHighlight (ParameterControlHighlightInfo) override;
    bool supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable) override;

    Surface& getSurface() noexcept { return surface; }

private:
    Surface surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace zarRescale
