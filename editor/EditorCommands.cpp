/*
 * Turns button clicks and keyboard shortcuts into actions on the editor and its processor, and
 * opens and closes the info and settings panels. Keys go through InfoKeyListener::keyPressed,
 * which maps a letter or a Shift+arrow to a command id and calls handleCommandMessage. Buttons go
 * through buttonClicked. Both paths share the same slot-switch, preset-step and browser-toggle
 * code, and each entry point first checks isBeingDestroyed. Work that must not run inside the
 * current call is posted to the message thread as an EditorMessage. A click outside the info panel
 * arrives from both mouseDown and the global mouse listener, and handleOutsideClick drops the
 * second copy.
 */
#include "editor/VelkAudioProcessorEditor.h"

#include "engine/ParameterIds.h"
#include "ui/UiClock.h"

namespace
{
// Duration, in milliseconds, of every fade-in and fade-out of the info and settings panels.
constexpr int panelFadeMs = 200;

// A call into the editor posted to the message thread; does nothing once the editor is gone.
class EditorMessage final : public juce::CallbackMessage
{
public:
    using Action = void (*) (VelkAudioProcessorEditor&);

    // The editor is held through a SafePointer, which reads as null once the editor has been
    // deleted.
    EditorMessage (VelkAudioProcessorEditor& editorToUse, Action actionToRun) : editor (&editorToUse), action (actionToRun) {}

    void messageCallback() override
    {
        // The SafePointer catches an editor that is already deleted; isBeingDestroyed catches one
        // that still exists but is being torn down.
        if (editor != nullptr && ! editor->isBeingDestroyed)
            action (*editor);
    }

private:
    juce::Component::SafePointer<VelkAudioProcessorEditor> editor;
    Action action;
};

// The message is allocated on the heap and handed to post(); the JUCE message queue deletes it
// after delivery.
void post (VelkAudioProcessorEditor& editor, EditorMessage::Action action) { (new EditorMessage (editor, action))->post(); }

// The visibility check is needed because toggleInfoPanel would reopen a panel that was closed
// after this message was posted.
void closeInfoPanelAsync (VelkAudioProcessorEditor& editor)
{
    if (editor.infoPanel.isVisible())
        editor.toggleInfoPanel();
}

// Posted rather than called, so the button is rebuilt from its state and the parameter after the
// current click handling has returned.
void updateChannelModeButtonAsync (VelkAudioProcessorEditor& editor) { editor.updateChannelModeButton(); }

// Walks from c up through its parents, so focus inside a child of a TextEditor also counts. A null
// component returns false.
bool isInsideTextEditor (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;
    return false;
}
} // namespace

//==============================================================================
std::function<bool (const juce::URL&)>& VelkAudioProcessorEditor::urlLauncher()
{
    // A function-local static that is built once and shared by every editor. Because a reference
    // is returned, callers can assign a different launcher, and every later manual or website
    // click then uses it.
    static std::function<bool (const juce::URL&)> launcher = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
    return launcher;
}

const char* const VelkAudioProcessorEditor::productPageAddress = "https://zarnok.com/velk";

// The same page is also the fallback for manualPageUrl.
juce::URL VelkAudioProcessorEditor::productPageUrl() { return juce::URL (productPageAddress); }

// The manual ships with the program: in the VST3 bundle's resources (beside the bundle's binary
// folder) and beside the standalone program. Without it, the product page still answers.
juce::URL VelkAudioProcessorEditor::manualPageUrl()
{
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const juce::String manualName ("VELK Manual.html");

    // Candidates are tried in order, so the copy in Resources wins over one beside the binary.
    for (const auto& candidate : { binary.getParentDirectory().getSiblingFile ("Resources").getChildFile (manualName),
                                   binary.getSiblingFile (manualName) })
        if (candidate.existsAsFile())
            return juce::URL (candidate);

    return productPageUrl();
}

//==============================================================================
void VelkAudioProcessorEditor::handleCommandMessage (int commandId)
{
    // Commands come from keyPressed and from JUCE command messages, either of which can arrive
    // during teardown.
    if (isBeingDestroyed)
        return;

    switch (commandId)
    {
        case commandToggleSettingsPanel:
            // The toggle is flipped without notification so that no click callback fires. The
            // panel is then driven from the new state, which keeps the button and the panel in
            // step.
            settingsButton.setToggleState (! settingsButton.getToggleState(), juce::dontSendNotification);
            toggleSettingsPanel (settingsButton.getToggleState());
            break;

        case commandSwitchSlot:
            // The target is always the slot that is not currently active, as reported by the
            // processor.
            if (processor.isStateA.load())
                processor.switchToSlotB();
            else
                processor.switchToSlotA();
            // The active slot is read back instead of assumed, because the processor may refuse
            // the switch.
            syncActiveSlotFromProcessor();
            refreshSlotName (activeSlot);
            ensureSlotBaseline (activeSlot);
            refreshPresetDisplay();
            break;

        case commandToggleBypass:
            // If the parameter is missing, the key does nothing.
            if (auto* bypass = processor.apvts.getParameter (ParamIDs::bypassOn))
            {
                bypass->beginChangeGesture();
                // Any value below 0.5 counts as off, so 0.0 becomes 1.0 and 1.0 becomes 0.0. The
                // begin/end gesture pair lets the host record the change as one step.
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                bypass->endChangeGesture();
            }
            break;

        case commandCopySlotToOther:
        {
            // The other slot is 1 minus the active one: 0 gives 1 and 1 gives 0.
            const auto other = 1 - activeSlot;
            bool copied = false;
            // An exception from the copy stays here and counts as a failure.
            try
            {
                copied = processor.copyActiveSlotToOther();
            }
            catch (...)
            {
                copied = false;
            }

            // Only a copy that happened flashes its target: the same flash after a failure would read as success.
            if (copied)
            {
                refreshSlotAfterChange (other);
                flashSlotButton (other);
            }
            break;
        }

        case commandTogglePresetBrowser:
            // Closing sets a reopen block, and opening is attempted only while no block is in
            // force, so a close is not followed straight away by a reopen.
            if (presetBrowserCallout != nullptr)
            {
                closePresetBrowser();
                blockBrowserReopen();
            }
            else if (! isBrowserReopenBlocked())
            {
                showPresetBrowser();
            }
            break;

        // The arrow commands reuse the button path, so they get the same flash and preset step as
        // a click.
        case commandNextPreset: buttonClicked (&nextPresetButton); break;
        case commandPreviousPreset: buttonClicked (&prevPresetButton); break;
        default: break;
    }
}

void VelkAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (isBeingDestroyed || button == nullptr)
        return;

    // Every bar button except the preset display gets a flash at 0.4 alpha before its own action
    // runs.
    if (auto* bar = dynamic_cast<BarButton*> (button); bar != nullptr && bar != &presetDisplayButton)
        flashButton (*bar, 0.4f);

    if (button == &slotAButton || button == &slotBButton)
    {
        const auto slot = button == &slotAButton ? 0 : 1;
        if (slot == 0)
            processor.switchToSlotA();
        else
            processor.switchToSlotB();

        // The processor refuses a switch it cannot make (an empty slot before the first preparation).
        syncActiveSlotFromProcessor();
        refreshSlotName (activeSlot);
        ensureSlotBaseline (activeSlot);
        refreshPresetDisplay();
    }
    else if (button == &prevPresetButton || button == &nextPresetButton)
    {
        // Next steps forward through the preset list and previous steps backward.
        stepPreset (button == &nextPresetButton);
    }
    else if (button == &presetDisplayButton)
    {
        if (presetBrowserCallout != nullptr)
        {
            closePresetBrowser();
            blockBrowserReopen();
        }
        else if (! isBrowserReopenBlocked())
        {
            showPresetBrowser();
        }
    }
    else if (button == &manualButton)
    {
        // Opens the manual shipped beside the program if one is found, otherwise the product page.
        urlLauncher() (manualPageUrl());
    }
    else if (button == &websiteButton)
    {
        urlLauncher() (productPageUrl());
    }
    else if (button == &shortcutsButton)
    {
        // The new setting is the inverse of the stored bit: a cleared bit gives enable == true.
        const auto enable = (processor.uiShortcutsFlags.load() & zarUiShortcuts::enabledBit) == 0;
        // The flag is written both to the shared atomic and to the settings file kept under the
        // product's key.
        writeShortcutsFlag (processor.uiShortcutsFlags, shortcutsSettingsFile ("VELK"), enable);
        // Outside the standalone wrapper, subscribers are also told of the change, along with the
        // wrapper type.
        if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
            notifyShortcutSubscribers (&processor.uiShortcutsFlags, "VELK", (int) processor.wrapperType, enable);
        updateShortcutsButton();
    }
    else if (button == &limiterModeButton)
    {
        // Steps the mode 0 → 1 → 2 → 0. The button is updated at once instead of waiting for the
        // next indicator refresh.
        cycleLimiterMode (processor.apvts, ParamIDs::limiterButton);
        updateLimiterModeButton();
    }
    else if (button == &channelModeButton)
    {
        post (*this, updateChannelModeButtonAsync);
    }
}

void VelkAudioProcessorEditor::stepPreset (bool forward)
{
    // The preset list is loaded lazily on first use. With no store or an empty list, nothing is
    // loaded.
    if (! presetListLoaded)
        refreshPresetList();
    if (presetStoreRef == nullptr || presetList.empty())
        return;

    // The slot index is clamped to 0..1 before indexing, and the stored name is mapped to its
    // canonical form. An empty result falls back to the first preset.
    auto current = canonicalPresetName (presetStoreRef, slotSnapshots[(size_t) juce::jlimit (0, 1, activeSlot)].presetName);
    if (current.isEmpty())
        current = presetList.front().name;

    const auto n = (int) presetList.size();
    int index = 0;
    // The search ignores case. If no name matches, index stays 0, so stepping starts from the
    // first preset.
    for (int i = 0; i < n; ++i)
        if (presetList[(size_t) i].name.equalsIgnoreCase (current))
        {
            index = i;
            break;
        }

    // Wraps at both ends. With n = 5, forward from index 4 gives 0, and backward from 0 gives (0 -
    // 1 + 5) % 5 = 4.
    const auto next = forward ? (index + 1) % n : (index - 1 + n) % n;
    loadPresetByName (presetList[(size_t) next].name);
}

//==============================================================================
int VelkAudioProcessorEditor::getChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // Returns 0 when the parameter is missing. A choice parameter gives its index directly. Any
    // other parameter is denormalised and rounded. Either way the result is clamped to 0..2.
    auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return 0;

    int index = 0;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        index = choice->getIndex();
    else
        index = juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));

    return juce::jlimit (0, 2, index);
}

void VelkAudioProcessorEditor::setChoiceIndexWithGesture (juce::AudioProcessorValueTreeState& state,
                                                          const juce::String& parameterId, int index)
{
    auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    // The index is clamped to 0..2 and normalised by the parameter's own range. For a three-choice
    // parameter, index 2 becomes 1.0. The gesture pair makes this one host edit.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (0, 2, index)));
    parameter->endChangeGesture();
}

int VelkAudioProcessorEditor::cycleLimiterMode (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // Wraps after the third mode: index 2 gives (2 + 1) % 3 = 0.
    const auto next = (getChoiceIndex (state, parameterId) + 1) % 3;
    setChoiceIndexWithGesture (state, parameterId, next);
    return next;
}

//==============================================================================
void VelkAudioProcessorEditor::toggleInfoPanel()
{
    // The global mouse listener is registered only while the panel is shown, so that a click
    // anywhere can close it.
    if (infoPanel.isVisible())
    {
        panelAnimator.fadeOut (&infoPanel, panelFadeMs); // hides it
        setGlobalCloserActive (false);
    }
    else
    {
        panelAnimator.fadeIn (&infoPanel, panelFadeMs); // shows it
        setGlobalCloserActive (true);
    }

    // Called after either branch, so the panel is layered correctly whether it is appearing or
    // fading away.
    updateZOrder();
}

void VelkAudioProcessorEditor::toggleSettingsPanel (bool show)
{
    // Shows "-" while the panel is open and "+" while it is closed.
    settingsButton.setButtonText (show ? "-" : "+");

    if (show)
    {
        // Indicators are refreshed before the fade-in, so the panel never appears with stale
        // values.
        refreshIndicators();
        panelAnimator.fadeIn (&settingsPanel, panelFadeMs);
    }
    else
    {
        panelAnimator.fadeOut (&settingsPanel, panelFadeMs);
    }

    updateZOrder();
}

bool VelkAudioProcessorEditor::isOutsideInfoPanel (juce::Point<int> screenPosition) const
{
    // A point counts as outside only while the panel is visible and no dialog is open. Points on
    // the panel or on the logo hitbox are left alone.
    return infoPanel.isVisible() && dialogCount == 0 && ! infoPanel.getScreenBounds().contains (screenPosition)
           && ! logoHitbox.getScreenBounds().contains (screenPosition);
}

void VelkAudioProcessorEditor::setGlobalCloserActive (bool shouldBeActive)
{
    // The guard keeps the listener registered at most once, and never removes it when it was not
    // added.
    if (shouldBeActive == globalCloserActive)
        return;

    if (shouldBeActive)
        juce::Desktop::getInstance().addGlobalMouseListener (&globalMouseCloser);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (&globalMouseCloser);

    globalCloserActive = shouldBeActive;
}

void VelkAudioProcessorEditor::handleOutsideClick (juce::Point<int> screenPosition, bool fromEditorItself,
                                                   const juce::MouseEvent* event)
{
    const auto now = juce::Time::getMillisecondCounter();
    // The two copies of one click share the same millisecond counter value and screen position, so
    // the second copy returns here.
    if (now == lastClickTime && screenPosition == lastClickPosition)
        return; // a click on the background reaches both the editor and the global listener

    if (isOutsideInfoPanel (screenPosition))
    {
        // Time and position are recorded only for a click that closes the panel, which is the only
        // case that must not run twice.
        lastClickTime = now;
        lastClickPosition = screenPosition;
        // Posted, so the panel starts fading after the current mouse dispatch has finished.
        post (*this, closeInfoPanelAsync);
        return;
    }

    // After a click on the background, the shortcuts work without another click.
    if (fromEditorItself && event != nullptr && event->eventComponent == this && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void VelkAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (isBeingDestroyed)
        return;

    handleOutsideClick (event.getScreenPosition(), true, &event);
}

void VelkAudioProcessorEditor::ZarnokGlobalMouseCloser::mouseDown (const juce::MouseEvent& event)
{
    // The global listener passes false and no event, so it can close the panel but never grabs
    // focus.
    if (editor != nullptr && ! editor->isBeingDestroyed)
        editor->handleOutsideClick (event.getScreenPosition(), false, nullptr);
}

//==============================================================================
bool VelkAudioProcessorEditor::InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Returning false leaves the key for other listeners.
    if (editor == nullptr || editor->isBeingDestroyed)
        return false;

    if (isInsideTextEditor (juce::Component::getCurrentlyFocusedComponent()))
        return false;

    // A key must never act behind an open question: the dialog answers it, not the editor.
    if (editor->dialogCount > 0)
        return false;

    if ((editor->processor.uiShortcutsFlags.load() & zarUiShortcuts::enabledBit) == 0)
        return false;

    int command = 0;
    // Letters match regardless of case, so 'a' and 'A' both switch the slot.
    switch (juce::CharacterFunctions::toUpperCase (key.getTextCharacter()))
    {
        case 'I': command = commandToggleSettingsPanel; break;
        case 'A': command = commandSwitchSlot; break;
        case 'B': command = commandToggleBypass; break;
        case 'C': command = commandCopySlotToOther; break;
        case 'P': command = commandTogglePresetBrowser; break;
        default: break;
    }

    // Arrows count only when no letter matched and Shift is held. A bare arrow is passed on.
    if (command == 0 && key.getModifiers().isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            command = commandNextPreset;
        else if (key.getKeyCode() == juce::KeyPress::leftKey)
            command = commandPreviousPreset;
    }

    if (command == 0)
        return false;

    // The command runs synchronously inside the key event.
    editor->handleCommandMessage (command);
    return true;
}
