// velk-ui-gallery <outdir>: renders every registered widget into PNG files at 1x and 2x.

#include "Gallery.h"

#include "ui/LookAndFeels.h"

#include <iostream>

namespace
{
// The pixel size is the logical size times the scale, rounded: a 300×80 item at 2.0 gives 600×160.
// The scale transform lets paint work in logical pixels. The image starts cleared, so a
// transparent background leaves alpha 0.
juce::Image renderItem (const velk::gallery::GalleryItem& item, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) item.size.x * scale),
                       juce::roundToInt ((float) item.size.y * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (item.background);
    g.fillRect (juce::Rectangle<int> (item.size.x, item.size.y));
    g.setColour (juce::Colours::black); // what a component's paint starts with
    item.paint (g);
    return image;
}

// Parent folders are created for names such as "knobs/main". The old file is deleted first because
// a JUCE FileOutputStream appends to an existing file.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 for a wrong argument count, before JUCE is initialised.
    if (argc != 2)
    {
        std::cerr << "usage: velk-ui-gallery <outdir>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    zarnok::ui::ScopedGlobalLookAndFeel globalLookAndFeel; // as in the editor: every font is embedded

    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    int failures = 0;

    for (const auto& item : velk::gallery::galleryItems())
    {
        for (const auto& [scale, suffix] : { std::pair { 1.0f, "" }, std::pair { 2.0f, "@2x" } })
        {
            const auto file = outDir.getChildFile (item.name + suffix + ".png");
            if (writePng (renderItem (item, scale), file))
                std::cout << file.getFullPathName() << "\n";
            else
            {
                std::cerr << "could not write " << file.getFullPathName() << "\n";
                ++failures;
            }
        }
    }

    // A failed file does not stop the loop; every other file is still written, and any failure
    // makes the exit code 1.
    return failures == 0 ? 0 : 1;
}
