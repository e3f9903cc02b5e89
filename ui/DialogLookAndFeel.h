#pragma once

#include "ui/LookAndFeels.h"

namespace ZarDialog
{
// Rounded name fields with a white outline only while focused; no window chrome.
class LookAndFeel : public ZarGlobalLNF
{
public:
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override {}
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*, bool) override {}

    static constexpr float cornerRadius = 12.0f;
    static constexpr float focusOutlineWidth = 2.0f;
};
} // namespace ZarDialog
