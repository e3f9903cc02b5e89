#pragma once

// An editor on the desktop as a host would show it, driven by real mouse and key events through its
// window, with a few readers for the A/B slots.

#include "editor/VelkAudioProcessorEditor.h"
#include "ui/UiHarness.h"

#include <memory>
#include <vector>

namespace velk::test
{
struct OpenEditor
{
    explicit OpenEditor (bool prepared = true)
    {
        // Before the first preparation slot B has no state yet.
        if (prepared)
            processor.prepareToPlay (48000.0, 512);

        editor = std::make_unique<VelkAudioProcessorEditor> (processor);
        window = std::make_unique<DesktopWindow> (*editor, VelkAudioProcessorEditor::editorWidth,
                                                  VelkAudioProcessorEditor::editorHeight);
        // X's own enter, leave and focus events for the new window come in late; a click sent
        // among them may lose its press.
        runFor (200);
    }

    ~OpenEditor()
    {
        window.reset();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::Point<float> centreOf (juce::Component& c) const
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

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

    VelkAudioProcessor processor;
    std::unique_ptr<VelkAudioProcessorEditor> editor;
    std::unique_ptr<DesktopWindow> window;
};

inline juce::RangedAudioParameter& param (VelkAudioProcessor& p, const char* id) { return *p.apvts.getParameter (id); }

inline void setPlain (VelkAudioProcessor& p, const char* id, float plain)
{
    auto& parameter = param (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

inline float livePlain (VelkAudioProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

// A parameter's plain value as stored in a slot.
inline float slotPlain (VelkAudioProcessor& p, int slot, const char* id)
{
    juce::ValueTree tree;
    if (! p.getSlotStateTree (slot, tree))
        return -1000.0f;
    for (const auto& row : tree)
        if (row.getProperty ("id").toString() == id)
            return (float) row.getProperty ("value");
    return -1000.0f;
}

inline juce::String slotName (VelkAudioProcessor& p, int slot)
{
    juce::String names[2];
    p.getSlotPresetNames (names[0], names[1]);
    return names[slot];
}
} // namespace velk::test
