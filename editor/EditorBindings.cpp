/*
 * Binds the editor's knobs, buttons and delay box to the processor's parameter state, and takes
 * those bindings apart again in the destructor. Attachments are made only for parameters that
 * exist. The knobs' drag and value callbacks drive their text overlays. Parameter pointers are
 * cached once, and each shown state is seeded so that the first refresh redraws. The destructor
 * takes the message-manager lock when it needs it and sets isBeingDestroyed so the knob callbacks
 * go quiet. It does component work only when that is allowed, and otherwise only drops its
 * references.
 */
#include "editor/VelkAudioProcessorEditor.h"

#include "engine/ParameterIds.h"
#include "ui/UiClock.h"

namespace
{
// The editor may touch components on the message thread, or on a thread that holds its lock.
bool mayTouchComponents() { return juce::MessageManager::existsAndIsLockedByCurrentThread(); }

// A control whose parameter the processor lacks stays unbound and unregistered.
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> makeAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                            Control& control)
{
    // The caller gets a null attachment, and nothing is registered, so that control stays free of
    // any parameter.
    if (state.getParameter (parameterId) == nullptr)
        return {};

    auto attachment = std::make_unique<Attachment> (state, parameterId, control);
    // Registration comes only after the attachment is built, so a control is never registered
    // without a binding.
    registerAaxAutomationParameter (control, state, parameterId);
    return attachment;
}
} // namespace

//==============================================================================
void VelkAudioProcessorEditor::setMainKnobStyle (InteractiveSlider& knob, float valueFontSize)
{
    // A main knob is added to the editor itself, uses the small-knob setup with type "od", and has
    // white value text.
    addAndMakeVisible (knob);
    setSmallKnobStyle (knob, "od", valueFontSize);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
}

void VelkAudioProcessorEditor::setSmallKnobStyle (InteractiveSlider& knob, const juce::String& knobType, float valueFontSize)
{
    knob.setWantsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.getProperties().set ("knob_type", knobType);
    knob.valueFontSize = valueFontSize;
    knob.repaint();
}

void VelkAudioProcessorEditor::setKnobDefaultFromParameter (InteractiveSlider& knob, const juce::String& parameterId)
{
    // If the parameter is missing, the knob's current value becomes its default. Otherwise the
    // normalised default is converted to the parameter's own range.
    auto defaultValue = knob.getValue();
    if (auto* parameter = processor.apvts.getParameter (parameterId))
        defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

    // A double-click, or a click with Alt held, returns the knob to that default.
    knob.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
}

void VelkAudioProcessorEditor::addListenedButton (juce::Button& button, bool clickingToggles)
{
    button.setVisible (true);
    addAndMakeVisible (button);
    button.addListener (this);
    // Only buttons added with clickingToggles flip their own toggle state on a click.
    if (clickingToggles)
        button.setClickingTogglesState (true);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
VelkAudioProcessorEditor::makeSliderAttachment (const juce::String& parameterId, juce::Slider& slider)
{
    return makeAttachment<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, parameterId, slider);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
VelkAudioProcessorEditor::makeButtonAttachment (const juce::String& parameterId, juce::Button& button)
{
    return makeAttachment<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, parameterId, button);
}

void VelkAudioProcessorEditor::attachSmallKnobText (SmallKnobTextOverlay& overlay, InteractiveSlider& knob,
                                                    const juce::String& caption, int mode)
{
    overlay.setVisible (true);
    // The overlay goes into settingsPanel, not the editor, and points at its knob without owning
    // it.
    settingsPanel.addAndMakeVisible (overlay);
    overlay.caption = caption;
    overlay.mode = mode;
    overlay.knob = &knob;
    overlay.repaint();
}

void VelkAudioProcessorEditor::installSmallKnobTextHooks()
{
    // Each pair ties one knob's drag start, value changes and drag end to its own text overlay.
    // The drag end is stamped with UiClock milliseconds.
    for (auto [knob, text] : { std::pair { &hpfKnob, &hpfText }, std::pair { &mixKnob, &mixText }, std::pair { &lpfKnob, &lpfText } })
    {
        // The pointer is copied by init-capture because a structured binding cannot be captured
        // directly before C++20. The isBeingDestroyed check makes each callback a no-op once
        // destruction has begun.
        knob->onDragStart = [this, text = text] { if (! isBeingDestroyed) text->beginTouch(); };
        knob->onValueChange = [this, text = text] { if (! isBeingDestroyed) text->updateValue(); };
        knob->onDragEnd = [this, text = text] { if (! isBeingDestroyed) text->endTouch (zarnok::ui::UiClock::nowMs()); };
    }
}

void VelkAudioProcessorEditor::cacheParameterPointers()
{
    using namespace ParamIDs;
    auto& state = processor.apvts;

    // Any of these pointers is null when its parameter is missing. limiterChoice is also null when
    // the limiter parameter is not an AudioParameterChoice.
    bypassParameter = state.getParameter (bypassOn);
    filterParameter = state.getParameter (filterButton);
    polarityParameter = state.getParameter (wetPolarity);
    channelModeParameter = state.getParameter (channelMode);
    limiterParameter = state.getParameter (limiterButton);
    limiterChoice = dynamic_cast<juce::AudioParameterChoice*> (limiterParameter);

    // The loop runs to the cache's size, so trackedParameterIds must hold at least that many IDs.
    for (size_t i = 0; i < trackedParameterCache.size(); ++i)
        trackedParameterCache[i] = state.getParameter (processor.trackedParameterIds[i]);

    // Start each shown state at the opposite of the truth, so the first refresh draws every indicator.
    shownBypass = ! parameterIsOn (bypassParameter);
    shownFiltersPost = ! parameterIsOn (filterParameter);
    shownPolarityFlip = ! parameterIsOn (polarityParameter);
    shownDualMono = ! parameterIsOn (channelModeParameter);
}

//==============================================================================
// The delay box reaches its parameter by ID at every call, so it never holds a stale pointer.
float VelkAudioProcessorEditor::delayMsGetter() const
{
    // The normalised value is converted to milliseconds. A missing parameter reads as 0.
    if (auto* parameter = processor.apvts.getParameter (ParamIDs::msDelayForPhase))
        return parameter->convertFrom0to1 (parameter->getValue());
    return 0.0f;
}

void VelkAudioProcessorEditor::delayMsSetter (float ms)
{
    // The value is clamped to 0..maxMs before it is normalised, so an input of -5 ms is stored as
    // 0. A missing parameter makes the call do nothing.
    if (auto* parameter = processor.apvts.getParameter (ParamIDs::msDelayForPhase))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (0.0f, MsDelayForPhaseControl::maxMs, ms)));
}

void VelkAudioProcessorEditor::delayGesture (bool begin)
{
    if (auto* parameter = processor.apvts.getParameter (ParamIDs::msDelayForPhase))
    {
        // Callers must pair each begin with an end, or the host's gesture stays open.
        if (begin)
            parameter->beginChangeGesture();
        else
            parameter->endChangeGesture();
    }
}

//==============================================================================
void VelkAudioProcessorEditor::unbindControls()
{
    // Clearing these callbacks stops clicks and drags from calling into an editor that is being
    // destroyed.
    settingsButton.onClick = nullptr;
    logoHitbox.onClick = nullptr;
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->onValueChange = nullptr;
    }

    delayControl.unbind();

    // The editor is removed as a listener from each of these thirteen buttons, so a late click
    // cannot reach it.
    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetDisplayButton, &slotAButton, &slotBButton,
                          &settingsButton, &manualButton, &websiteButton, &shortcutsButton, &channelModeButton,
                          &limiterModeButton, &polarityButton, &filterPositionButton })
        button->removeListener (this);
}

// A slider attachment opens the parameter's change gesture when a drag starts and closes it only when
// the slider reports the drag's end; deleting it mid-drag would leave the host's gesture open.
void VelkAudioProcessorEditor::endOpenSliderDrags()
{
    for (auto* slider : std::initializer_list<juce::Slider*> { &compressionKnob, &outputKnob, &inputFader, &outputFader,
                                                               &hpfKnob, &lpfKnob, &mixKnob })
    {
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        {
            // Only a mouse source that is dragging with the slider under it gets a release.
            if (! source.isDragging() || source.getComponentUnderMouse() != slider)
                continue;

            const auto position = slider->getLocalPoint (nullptr, source.getScreenPosition());
            const auto now = juce::Time::getCurrentTime();
            // The synthetic release is placed at the pointer's current spot in slider coordinates,
            // with mouse buttons cleared and default pressure and tilt. Running the slider's own
            // mouseUp ends the drag the way a real release would.
            slider->mouseUp ({ source, position, juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                               juce::MouseInputSource::defaultTiltY, slider, slider, now, position, now, 1, false });
        }
    }
}

void VelkAudioProcessorEditor::releaseAttachments()
{
    // Resetting an attachment ends its binding. The destructor does this only after
    // endOpenSliderDrags, so every gesture is closed first.
    compressionAttachment.reset();
    outputAttachment.reset();
    inputGainAttachment.reset();
    outputGainAttachment.reset();
    hpfAttachment.reset();
    lpfAttachment.reset();
    mixAttachment.reset();
    bypassAttachment.reset();
    filterAttachment.reset();
    polarityAttachment.reset();
    channelModeAttachment.reset();
}

//==============================================================================
// A host may destroy the editor on a thread other than the message thread. Then the message
// manager's lock is taken first and held until the last member is gone (teardownLock is declared
// first), so the shared shortcut list, the desktop's mouse listeners, the call-outs and every child
// are taken apart while the message thread cannot walk or paint them.
VelkAudioProcessorEditor::~VelkAudioProcessorEditor()
{
    // The lock is taken only when a message manager exists and this thread does not already hold
    // it. Storing it in teardownLock keeps it held until the last member is destroyed.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        mm != nullptr && ! mm->currentThreadHasLockedMessageManager())
        teardownLock.lock = std::make_unique<juce::MessageManagerLock>();

    // True on the message thread and on a thread holding the lock taken above. Every component
    // call below is gated on it.
    const auto onMessageThread = mayTouchComponents();

    unsubscribeShortcuts (shortcutsSubscription);

    // From here on, the knob callbacks installed by installSmallKnobTextHooks do nothing.
    isBeingDestroyed = true;

    // Only the message thread calls the setter; elsewhere only the flag is cleared.
    if (onMessageThread)
        setGlobalCloserActive (false);
    else
        globalCloserActive = false;

    // The meters are released on both paths, before any further teardown.
    inputMeter.reset();
    outputMeter.reset();

    if (onMessageThread)
    {
        // The timer and the pending async update stop first, so no refresh touches controls while
        // they are unbound.
        stopTimer();
        cancelPendingUpdate();
        panelAnimator.cancelAllAnimations (true);
        unbindControls();
        // Drags must end while the attachments still exist, so that each open gesture gets closed.
        endOpenSliderDrags();
        releaseAttachments();
        closePresetBrowser();
        closeStateMenu();
        releaseWidgets();

        // Each dialog host has its look-and-feel cleared and is removed as a child before the list
        // that owns it is emptied.
        for (auto& host : dialogStack)
        {
            host->setLookAndFeel (nullptr);
            removeChildComponent (host.get());
        }
        dialogStack.clear();
        updateDialogStack();
    }
    else
    {
        // Off the message thread, only pointers and counts are dropped and no component is called,
        // apart from releasing the attachments.
        presetBrowserCallout = nullptr;
        stateMenuCallout = nullptr;
        dialogStack.clear();
        topDialog = nullptr;
        dialogCount = 0;
        releaseAttachments();
    }

    // The change listener is removed on both paths.
    processor.removeChangeListener (this);

    if (infoKeyListener != nullptr)
    {
        // The key listener is unhooked from the component only on the message thread, but it is
        // freed on both paths.
        if (onMessageThread)
            removeKeyListener (infoKeyListener.get());
        infoKeyListener.reset();
    }

    if (onMessageThread)
    {
        // The logo lets go of the hitbox look-and-feel before that object is freed, so it never
        // points at a destroyed look-and-feel.
        logoHitbox.setLookAndFeel (nullptr);
        hitboxLookAndFeel.reset();
        setLookAndFeel (nullptr);

        // The editor detaches from its parent first, then drops its own children.
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
        removeAllChildren();
    }
}
