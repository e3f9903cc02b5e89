/*
 * Fills the component with the default panel style, using a 12-pixel corner radius.
 */
#include "ui/InfoPanel.h"

#include "ui/ShadowPanel.h"

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawShadowPanel (g, getLocalBounds().toFloat(), style);
}
