#include "editor/VelkAudioProcessorEditor.h"

void VelkAudioProcessorEditor::showPresetBrowser() {}

void VelkAudioProcessorEditor::closePresetBrowser() { presetBrowserCallout = nullptr; }

void VelkAudioProcessorEditor::togglePresetBrowser() {}

bool VelkAudioProcessorEditor::isBrowserReopenBlocked() const { return false; }

void VelkAudioProcessorEditor::blockBrowserReopen() {}

void VelkAudioProcessorEditor::repositionPresetBrowser (juce::Point<int>, juce::Component::SafePointer<juce::Component>,
                                                        juce::Component::SafePointer<juce::Component>)
{
}

void VelkAudioProcessorEditor::appendFolderRow (std::vector<ZarDialog::PresetRow>&, const juce::String&) {}

void VelkAudioProcessorEditor::appendPresetRow (std::vector<ZarDialog::PresetRow>&, const PresetListEntry&, const juce::String&) {}
