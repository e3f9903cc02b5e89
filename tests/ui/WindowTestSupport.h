#pragma once

// Helpers for the size-wrapper, shortcut-setting and automation tests: a small processor with known
// parameters, a chosen wrapper type, a private settings folder, the display's usable area and a
// stand-in for the host's window.

#include "support/SilentProcessor.h"
#include "support/TemporaryFolder.h"
#include "ui/UiHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <optional>

namespace velk::test
{
// Three parameters: "gain" (index 0) and "mix" (index 1) are automatable, "mode" (index 2) is not.
class TestProcessor final : public SilentProcessor
{
public:
    TestProcessor() : state (*this, nullptr, "TEST", makeLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f),
                 std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix", 0.0f, 1.0f, 0.5f),
                 std::make_unique<juce::AudioParameterFloat> (
                     juce::ParameterID { "mode", 1 }, "Mode", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
                     juce::AudioParameterFloatAttributes().withAutomatable (false)) };
    }

    juce::AudioProcessorValueTreeState state;
};

// JUCE's plug-in wrappers announce their type this way before they construct the processor.
inline std::unique_ptr<TestProcessor> makeProcessorWrappedAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<TestProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Sets an environment variable (or removes it for nullopt) and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, std::optional<juce::String> value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = juce::String (juce::CharPointer_UTF8 (old));

        apply (value);
    }

    ~ScopedEnvironment() { apply (previous); }

private:
    void apply (const std::optional<juce::String>& value)
    {
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<juce::String> previous;
};

// A fresh home and configuration folder for one test, so settings never leak between tests (and
// never reach the real user's folders).
class ScopedSettingsHome
{
public:
    ScopedSettingsHome()
        : root (makeTemporaryFolder ("velk-settings")),
          home (root.getChildFile ("home")),
          config (root.getChildFile ("config")),
          homeVariable ("HOME", home.getFullPathName()),
          configVariable ("XDG_CONFIG_HOME", config.getFullPathName())
    {
        home.createDirectory();
    }

    ~ScopedSettingsHome() { root.deleteRecursively(); }

    juce::File makerFolder() const { return config.getChildFile ("zarnok"); }

    const juce::File root;
    const juce::File home, config;

private:
    ScopedEnvironment homeVariable, configVariable;
};

inline juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

// Every regular file below a folder, as paths relative to it.
inline juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

// Pretends every display offers this usable area (the rest of JUCE's display record is kept).
class ScopedUserArea
{
public:
    explicit ScopedUserArea (juce::Rectangle<int> area)
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        for (auto& display : displays.displays)
        {
            saved.add (display.userArea);
            display.userArea = area;
        }
    }

    ~ScopedUserArea()
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        for (int i = 0; i < displays.displays.size() && i < saved.size(); ++i)
            displays.displays.getReference (i).userArea = saved[i];
    }

private:
    juce::Array<juce::Rectangle<int>> saved;
};

// The plug-in wrapper's window content: holds the editor at its origin and follows its size, as a
// host window does, unless it is told to keep the editor at a fixed size (a host refusing sizes).
class HostWindow final : public juce::Component
{
public:
    explicit HostWindow (juce::Component& editorToHost) : editor (editorToHost)
    {
        addAndMakeVisible (editor);
        followEditor();
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != &editor)
            return;

        if (refusedSize.has_value() && editor.getBounds().withZeroOrigin() != *refusedSize)
        {
            ++refusals;
            editor.setBounds (*refusedSize);
            return;
        }

        followEditor();
    }

    void followEditor() { setSize (editor.getBoundsInParent().getRight(), editor.getBoundsInParent().getBottom()); }

    // Positions for DesktopWindow events, from any component inside.
    juce::Point<float> pointOf (juce::Component& c, juce::Point<float> local) const { return getLocalPoint (&c, local); }
    juce::Point<float> centreOf (juce::Component& c) const { return pointOf (c, c.getLocalBounds().getCentre().toFloat()); }

    std::optional<juce::Rectangle<int>> refusedSize;
    int refusals = 0;

private:
    juce::Component& editor;
};
} // namespace velk::test
