#pragma once

// The gallery: every widget that registers here is rendered to <outdir>/<name>.png at 1x and to
// <outdir>/<name>@2x.png at 2x. Register from any source file of the tool:
//
//     static const GalleryRegistration knobs { { "knobs/main", { 300, 80 }, paintMainKnobs } };

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace velk::gallery
{
struct GalleryItem
{
    juce::String name;                              // file name, may contain folders
    juce::Point<int> size;                          // logical pixels
    std::function<void (juce::Graphics&)> paint;    // paints into (0, 0, size)
    juce::Colour background { 0xff2a2a2c };         // filled first; transparent for none
};

inline std::vector<GalleryItem>& galleryItems()
{
    static std::vector<GalleryItem> items;
    return items;
}

struct GalleryRegistration
{
    GalleryRegistration (std::initializer_list<GalleryItem> items)
    {
        for (const auto& item : items)
            galleryItems().push_back (item);
    }
};

// Paints a component and its children as they would appear on screen.
inline void paintComponent (juce::Graphics& g, juce::Component& component)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (component.getPosition()));
    component.paintEntireComponent (g, false);
}

// A caption in small light text, for labelling the cells of a sheet.
inline void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xffe6e7e8).withAlpha (0.7f));
    g.setFont (11.0f);
    g.drawText (text, area, juce::Justification::centred, false);
}
} // namespace velk::gallery
