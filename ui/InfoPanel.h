#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The background of the side panels: a soft-shadow panel over the whole component.
class InfoPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
};
