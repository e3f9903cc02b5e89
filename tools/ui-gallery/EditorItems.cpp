// The whole editor as the plug-in opens it, drawn over the finished artwork.
// scripts/readme-picture.sh copies editor/editor.png to docs/editor.png.

#include "Gallery.h"

#include "editor/VelkAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "engine/VelkAudioProcessor.h"
#include "ui/UiClock.h"

#include <cstdlib>
#include <optional>

namespace
{
using namespace velk::gallery;

// The processor installs its factory presets and reads its settings under the user's folders:
// give it a throwaway home for as long as it lives.
class ScopedThrowawayHome
{
public:
    ScopedThrowawayHome()
    {
        root.createDirectory();
        swap ("HOME", root.getChildFile ("home"), savedHome);
        swap ("XDG_CONFIG_HOME", root.getChildFile ("config"), savedConfig);
    }

    ~ScopedThrowawayHome()
    {
        restore ("HOME", savedHome);
        restore ("XDG_CONFIG_HOME", savedConfig);
        root.deleteRecursively();
    }

private:
    static void swap (const char* name, const juce::File& folder, std::optional<juce::String>& saved)
    {
        if (const auto* value = std::getenv (name))
            saved = juce::String (value);

        folder.createDirectory();
        setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    }

    static void restore (const char* name, const std::optional<juce::String>& saved)
    {
        if (saved.has_value())
            setenv (name, saved->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("velk-gallery", {}, false) };
    std::optional<juce::String> savedHome, savedConfig;
};

enum class Shown
{
    asOpened,
    bypassed,
    settingsPanel
};

void paintEditor (juce::Graphics& g, Shown shown)
{
    const ScopedThrowawayHome home;
    zarnok::ui::ScopedClockOverride clock;

    VelkAudioProcessor processor;
    if (shown == Shown::bypassed)
        if (auto* bypass = processor.apvts.getParameter (ParamIDs::bypassOn))
            bypass->setValueNotifyingHost (1.0f);

    auto editor = std::make_unique<VelkAudioProcessorEditor> (processor);

    if (shown == Shown::settingsPanel)
    {
        editor->settingsButton.setToggleState (true, juce::dontSendNotification);
        editor->toggleSettingsPanel (true);
        editor->panelAnimator.cancelAllAnimations (true); // the fade runs on real time: jump to its end
    }

    // Let the editor's fades run to their end, as a user would see it a moment after opening.
    for (int tick = 0; tick < 120; ++tick)
    {
        clock.advance (VelkAudioProcessorEditor::timerIntervalMs);
        editor->timerCallback();
    }

    paintComponent (g, *editor);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

const GalleryRegistration editorItems {
    { "editor/editor", { VelkAudioProcessorEditor::editorWidth, VelkAudioProcessorEditor::editorHeight },
      [] (juce::Graphics& g) { paintEditor (g, Shown::asOpened); } },
    { "editor/bypassed", { VelkAudioProcessorEditor::editorWidth, VelkAudioProcessorEditor::editorHeight },
      [] (juce::Graphics& g) { paintEditor (g, Shown::bypassed); } },
    { "editor/settings-panel", { VelkAudioProcessorEditor::editorWidth, VelkAudioProcessorEditor::editorHeight },
      [] (juce::Graphics& g) { paintEditor (g, Shown::settingsPanel); } },
};
} // namespace
