// Draws the editor's images into a folder: velk-make-images <outdir>
// The output is the same on every run, so regenerated files only change when the drawing code does.

#include "Artwork.h"
#include "Painting.h"

#include <juce_events/juce_events.h>

#include <exception>
#include <iostream>

namespace
{
// Each image is named by its PNG file, its expected pixel size and the function that paints it.
struct ImageToMake
{
    const char* fileName;
    int width;
    int height;
    juce::Image (*paint)();
};

// The file names and sizes are the ones the editor loads.
const ImageToMake imagesToMake[] = {
    { "TIW_PEDALS_OD_LED.png", 84, 96, zarnok::artwork::paintActiveLed },
    { "RUV_PEDALS_CMP_TOGGLE.png", 72, 72, zarnok::artwork::paintPressedFootswitch },
    { "RUV_PEDALS_OD_KNOB.png", 121, 121, zarnok::artwork::paintMainKnob },
    { "PEDALS_BG.png", 1024, 1056, zarnok::artwork::paintBackground },
    { "PEDALS_WHITE_KNOB.png", 128, 128, zarnok::artwork::paintWhiteKnob },
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream writes after any existing content, so the old file is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // Returns false if the file cannot be opened or the PNG cannot be written.
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char* argv[])
{
    // Exit code 2 means bad usage; 1 means any later failure.
    if (argc != 2)
    {
        std::cerr << "usage: velk-make-images <outdir>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    // Declared after juceRuntime, so it is destroyed first and the typefaces are released before
    // JUCE shuts down, on every return path.
    struct FontsReleaser
    {
        ~FontsReleaser() { zarnok::artwork::releaseFonts(); }
    } const fontsReleaser;

    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // An existing directory is accepted.
    if (! outDir.createDirectory())
    {
        std::cerr << "cannot create " << outDir.getFullPathName() << '\n';
        return 1;
    }

    for (const auto& toMake : imagesToMake)
    {
        juce::Image image;
        // An exception from painting, such as a missing font from makeFont, stops the run; files
        // already written stay.
        try
        {
            image = toMake.paint();
        }
        catch (const std::exception& e)
        {
            std::cerr << toMake.fileName << ": " << e.what() << '\n';
            return 1;
        }

        const auto file = outDir.getChildFile (toMake.fileName);

        // The size is checked before writing, so a wrongly sized image never replaces a good file.
        if (image.getWidth() != toMake.width || image.getHeight() != toMake.height)
        {
            std::cerr << toMake.fileName << ": drawn at the wrong size\n";
            return 1;
        }

        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << '\n';
            return 1;
        }

        std::cout << file.getFullPathName() << '\n';
    }

    return 0;
}
