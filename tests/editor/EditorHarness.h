#pragma once

// Helpers for the editor tests: a processor with the editor open in a real window, positions of
// controls in the window, parameter reads and writes as a host makes them, and a gesture counter.

#include "editor/VelkAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "ui/ControlTestSupport.h"
#include "support/CaseNames.h"
#include "ui/UiHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace velk::test
{
inline juce::RangedAudioParameter& parameterOf (VelkAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *parameter;
}

inline float plainValue (VelkAudioProcessor& processor, const juce::String& id)
{
    auto& parameter = parameterOf (processor, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

// As a host's automation or generic editor sets a parameter.
inline void setPlainValueAsHost (VelkAudioProcessor& processor, const juce::String& id, float plain)
{
    auto& parameter = parameterOf (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

// Counts begin and end of change gestures per parameter, as a host sees them.
class GestureCounter final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (VelkAudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int begins (const juce::String& id) const { return count (id, true); }
    int ends (const juce::String& id) const { return count (id, false); }

    int totalBegins() const { return beginCount.load(); }
    int totalEnds() const { return endCount.load(); }

private:
    int count (const juce::String& id, bool starting) const
    {
        const auto index = parameterOf (processor, id).getParameterIndex();
        const juce::ScopedLock lock (countLock);
        const auto& counts = starting ? beginsByIndex : endsByIndex;
        const auto found = counts.find (index);
        return found == counts.end() ? 0 : found->second;
    }

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int index, bool starting) override
    {
        const juce::ScopedLock lock (countLock);
        ++(starting ? beginsByIndex : endsByIndex)[index];
        ++(starting ? beginCount : endCount);
    }

    VelkAudioProcessor& processor;
    juce::CriticalSection countLock;
    std::map<int, int> beginsByIndex, endsByIndex;
    std::atomic<int> beginCount { 0 }, endCount { 0 };
};

// The editor on the desktop in a stand-in for the host's window, as the plug-in wrappers hold it.
struct EditorInWindow
{
    explicit EditorInWindow (VelkAudioProcessor& p, bool takeFocus = true)
        : processor (p),
          editor (std::make_unique<VelkAudioProcessorEditor> (p)),
          window (std::make_unique<DesktopWindow> (host, 512, 528, takeFocus))
    {
        host.addAndMakeVisible (*editor);
        runFor (20);
    }

    ~EditorInWindow() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        window.reset();
    }

    // A point inside a control, in the window's (and the editor's) coordinates.
    juce::Point<float> pointIn (juce::Component& c, juce::Point<float> local) const
    {
        return host.getLocalPoint (&c, local);
    }

    juce::Point<float> centreOf (juce::Component& c) const
    {
        return pointIn (c, c.getLocalBounds().getCentre().toFloat());
    }

    void click (juce::Component& c) { window->click (centreOf (c)); }

    // Clicks "+" and waits for the panel's controls to take clicks.
    void openSettingsPanel()
    {
        click (editor->settingsButton);
        runUntil ([this] { return editor->settingsPanel.isShowing(); });
    }

    // Lets enough events pass that the next click is not taken for the second of a double click.
    void waitOutDoubleClick()
    {
        for (int i = 0; i < 12; ++i)
            window->mouseMove ({ 500.0f, 520.0f });
    }

    VelkAudioProcessor& processor;
    struct Host final : public juce::Component
    {
        void resized() override
        {
            if (auto* child = getChildComponent (0))
                child->setTopLeftPosition (0, 0);
        }
    } host;
    std::unique_ptr<VelkAudioProcessorEditor> editor;
    std::unique_ptr<DesktopWindow> window;
};
} // namespace velk::test
