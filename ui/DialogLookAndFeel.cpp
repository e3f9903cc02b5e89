/*
 * Draws dialog text editors as rounded boxes filled with the editor's own background colour,
 * adding a white outline only while the editor or one of its children has keyboard focus.
 */
#include "ui/DialogLookAndFeel.h"

namespace ZarDialog
{
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), cornerRadius);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.hasKeyboardFocus (true))
        return;

    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, cornerRadius, focusOutlineWidth);
}
} // namespace ZarDialog
