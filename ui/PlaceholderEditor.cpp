/*
 * Loads the pedal background from the embedded resources once and paints it stretched over the
 * fixed-size editor. If that resource is missing, the editor paints nothing.
 */
#include "ui/PlaceholderEditor.h"

#include "engine/EmbeddedResources.h"

PlaceholderEditor::PlaceholderEditor (juce::AudioProcessor& processorToEdit) : zarAaxAutomation::Editor (processorToEdit)
{
    int size = 0;
    if (const auto* data = findEmbeddedResource ("PEDALS_BG_png", size); data != nullptr && size > 0)
        background = juce::ImageCache::getFromMemory (data, size);

    setSize (editorWidth, editorHeight);
}

void PlaceholderEditor::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
}
