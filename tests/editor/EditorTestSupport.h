#pragma once

// The editor tests' fixture: a processor with its editor open in a real window, as a plug-in wrapper
// shows it, driven by real mouse and key events through that window. With it: parameter reads and writes
// as a host makes them, readers for the A/B slots, and a gesture counter.

#include "editor/VelkAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "ui/ControlTestSupport.h"
#include "support/CaseNames.h"
#include "support/ParameterAccess.h"
#include "ui/UiHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velk::test
{
// A parameter's plain value as stored in a slot.
inline float slotPlain (VelkAudioProcessor& processor, int slot, const juce::String& id)
{
    juce::ValueTree tree;
    if (! processor.getSlotStateTree (slot, tree))
        return -1000.0f;
    for (const auto& row : tree)
        if (row.getProperty ("id").toString() == id)
            return (float) row.getProperty ("value");
    return -1000.0f;
}

inline juce::String slotName (VelkAudioProcessor& processor, int slot)
{
    juce::String names[2];
    processor.getSlotPresetNames (names[0], names[1]);
    return names[slot];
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

// The editor at the top left of a stand-in for the host's window, so that positions in the window and in
// the editor are the same. It edits the caller's processor, or one of its own that is prepared unless
// asked not to be (before the first preparation slot B has no state yet).
struct OpenEditor
{
    explicit OpenEditor (bool prepared = true) : OpenEditor (nullptr, prepared, true) {}
    explicit OpenEditor (VelkAudioProcessor& p, bool takeFocus = true) : OpenEditor (&p, false, takeFocus) {}

    ~OpenEditor() { close(); }

    // As the wrapper closes it: the editor goes while its window is still open.
    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        window.reset();
    }

    // A point inside a control, in the window's (and the editor's) coordinates.
    juce::Point<float> pointIn (juce::Component& c, juce::Point<float> local) const { return host.getLocalPoint (&c, local); }

    juce::Point<float> centreOf (juce::Component& c) const { return pointIn (c, c.getLocalBounds().getCentre().toFloat()); }

    // The pointer rests on the target first, so the press and release land on one hovered button.
    void click (juce::Component& c)
    {
        const auto p = centreOf (c);
        window->mouseMove (p);
        runFor (30);
        window->mouseDown (p);
        // Drawn pressed before the release, as under a real finger. A button released before it was drawn
        // down re-reads its state 100 ms later from the real pointer (not over it here), and a press of
        // the next click that is still held then would be dropped.
        if (auto* peer = window->peer())
            peer->performAnyPendingRepaintsNow();
        window->mouseUp (p);
    }

    // BarButton::onRightClick fires on the right button's mouse-down.
    void rightClick (juce::Component& c)
    {
        const auto p = centreOf (c);
        window->mouseMove (p);
        window->mouseDown (p, juce::ModifierKeys::rightButtonModifier);
        window->mouseUp (p);
    }

    bool press (const juce::KeyPress& key)
    {
        editor->grabKeyboardFocus();
        runUntil ([this] { return editor->hasKeyboardFocus (true); }, 500);
        return window->pressKey (key);
    }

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

    juce::CallOutBox* menuBox() const { return dynamic_cast<juce::CallOutBox*> (editor->stateMenuCallout.getComponent()); }

    std::vector<BarButton*> menuRows() const
    {
        std::vector<BarButton*> rows;
        if (auto* box = menuBox(); box != nullptr && box->getNumChildComponents() > 0)
            for (auto* child : box->getChildComponent (0)->getChildren())
                if (auto* row = dynamic_cast<BarButton*> (child))
                    rows.push_back (row);
        return rows;
    }

    BarButton* menuRow (const juce::String& text) const
    {
        for (auto* row : menuRows())
            if (row->getButtonText() == text)
                return row;
        return nullptr;
    }

    // Opens the slot's menu with a right click and clicks one of its rows.
    void chooseFromMenu (int slot, const juce::String& rowText)
    {
        rightClick (slot == 0 ? editor->slotAButton : editor->slotBButton);
        auto* row = menuRow (rowText);
        ASSERT_NE (row, nullptr) << rowText;
        click (*row);
        waitUntilMenuGone();
    }

    // A closed menu leaves its modal state at once; its box is deleted shortly after.
    static void waitUntilNothingModal()
    {
        runUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
    }

    void waitUntilMenuGone() const
    {
        waitUntilNothingModal();
        runUntil ([this]
        {
            for (auto* child : editor->getChildren())
                if (dynamic_cast<juce::CallOutBox*> (child) != nullptr)
                    return false;
            return true;
        }, 2000);
    }

    bool flashesOn (juce::Component& button) const
    {
        return editor->clickFlash.isVisible() && editor->clickFlash.getBounds() == button.getBounds();
    }

    std::unique_ptr<VelkAudioProcessor> ownProcessor; // null when the test gave one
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

private:
    OpenEditor (VelkAudioProcessor* given, bool prepared, bool takeFocus)
        : ownProcessor (given == nullptr ? std::make_unique<VelkAudioProcessor>() : nullptr),
          processor (given != nullptr ? *given : *ownProcessor)
    {
        if (prepared)
            processor.prepareToPlay (48000.0, 512);

        editor = std::make_unique<VelkAudioProcessorEditor> (processor);
        window = std::make_unique<DesktopWindow> (host, VelkAudioProcessorEditor::editorWidth,
                                                  VelkAudioProcessorEditor::editorHeight, takeFocus);
        host.addAndMakeVisible (*editor);
        // X's own enter, leave and focus events for the new window come in late; a click sent
        // among them may lose its press.
        runFor (200);
    }
};
} // namespace velk::test
