#pragma once

#include <juce_graphics/juce_graphics.h>

// A translucent dark rounded panel with two soft shadows, a body gradient, a top highlight, a
// bottom shade and a thin outline.
struct PanelStyle
{
    juce::Colour shadow1Colour;
    int shadow1Blur = 0;
    float shadow1Spread = 0.0f;
    float shadow1OffsetY = 0.0f;
    juce::Colour shadow2Colour;
    int shadow2Blur = 0;
    float shadow2Spread = 0.0f;
    float shadow2OffsetY = 0.0f;
    juce::Colour bodyTopColour;
    juce::Colour bodyBottomColour;
    juce::Colour outlineColour;
    juce::Colour highlightColour;
    juce::Colour shadeColour;
    float cornerRadius = 0.0f;
    float outlineWidth = 0.0f;
};

PanelStyle defaultPanelStyle();

void drawShadowPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);
void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour colour,
                      int blur, float spread, float offsetY);
const juce::Image& getShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur);
juce::Image makeShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur);
void stackBlur (juce::Image& image, int radius);

// The published Stack Blur tables (radius 0..254), for checks against a plain implementation.
juce::uint32 stackBlurMultiplier (int radius);
int stackBlurShift (int radius);

// How many blurred shadow images the process-wide cache holds.
size_t shadowImageCacheSize();
