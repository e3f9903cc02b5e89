/*
 * Keeps the editor's display in step with the processor. A timer runs while the editor is showing;
 * each tick advances animations and re-reads parameters, and rebuilds a control only when a value
 * differs from its cached shown copy. Meters and the bus layout are checked at most once per timer
 * interval. Change broadcasts from the processor set processorChanged and trigger an async update
 * that resyncs slot names and dirty flags; visibilityChanged serves one that arrived while hidden.
 * The file also positions the single click-flash overlay, clears hover locks left by callouts, and
 * detaches widget callbacks at teardown.
 */
#include "editor/VelkAudioProcessorEditor.h"

#include "editor/ButtonColours.h"
#include "ui/UiClock.h"

namespace
{
juce::uint32 nowMs() { return zarnok::ui::UiClock::nowMs(); }

void applyColours (BarButton& button, const ButtonColours& colours)
{
    button.setColours (colours.fill, colours.text);
    button.setAccent (colours.accent);
}

int channelsOf (const juce::AudioProcessor::BusesLayout& layout, bool input)
{
    const auto& buses = input ? layout.inputBuses : layout.outputBuses;
    // Counts only the first bus; returns 0 when there are no buses.
    return buses.isEmpty() ? 0 : buses.getReference (0).size();
}
} // namespace

//==============================================================================
void VelkAudioProcessorEditor::visibilityChanged()
{
    if (isBeingDestroyed)
        return;

    if (isShowing())
    {
        updateChannelModeButton();
        // lastMeterTickTime is set to now before the immediate tick. That tick therefore refreshes
        // animations and indicators but returns before the meters, because now - last is below the
        // interval.
        startTimer (timerIntervalMs);
        lastMeterTickTime = nowMs();
        timerCallback();

        // A change that arrived while hidden found no one to serve it: serve it now.
        if (processorChanged.load())
        {
            // The pending async call is cancelled and the update runs here directly, so it is
            // served once.
            cancelPendingUpdate();
            handleAsyncUpdate();
        }
    }
    else
    {
        stopTimer();
    }
}

// Reparenting can change isShowing without a visibility event, so it goes through the same path.
void VelkAudioProcessorEditor::parentHierarchyChanged() { visibilityChanged(); }

void VelkAudioProcessorEditor::timerCallback()
{
    if (isBeingDestroyed)
        return;

    const auto now = nowMs();
    tickAnimations (now);
    refreshIndicators();

    // Unsigned subtraction stays correct across counter wrap. Last 0xFFFFFFF0 and now 0x10 give
    // 0x20.
    if (now - lastMeterTickTime < (juce::uint32) timerIntervalMs)
        return;

    lastMeterTickTime = now;
    hostPlaying = processor.isHostPlaying.load (std::memory_order_relaxed);

    const auto layout = processor.getBusesLayout();
    const auto in = channelsOf (layout, true), out = channelsOf (layout, false);
    // The channel-mode button is rebuilt only when a channel count changes.
    if (in != inputChannelTotal || out != outputChannelTotal)
    {
        inputChannelTotal = in;
        outputChannelTotal = out;
        updateChannelModeButton();
    }

    inputMeter.tick();
    outputMeter.tick();
}

void VelkAudioProcessorEditor::tickAnimations (juce::uint32 now)
{
    logoHitbox.tick (now);
    bypassDimOverlay.tick (now);
    presetLoadFlash.tick (now);
    clickFlash.tick (now);
    inputFader.tick (now);
    outputFader.tick (now);
    hpfText.tick (now);
    mixText.tick (now);
    lpfText.tick (now);
    delayControl.tick (now);
}

//==============================================================================
int VelkAudioProcessorEditor::currentLimiterIndex() const
{
    int index = 0;
    // The choice pointer is preferred. Otherwise the raw value is denormalised. With neither, the
    // result is 0, and it is always clamped to 0..2.
    if (limiterChoice != nullptr)
        index = juce::roundToInt ((float) *limiterChoice);
    else if (limiterParameter != nullptr)
        index = juce::roundToInt (limiterParameter->getNormalisableRange().convertFrom0to1 (limiterParameter->getValue()));
    return juce::jlimit (0, 2, index);
}

void VelkAudioProcessorEditor::refreshIndicators()
{
    const auto bypassed = parameterIsOn (bypassParameter);
    // Each indicator compares against its cached shown value, so a tick with no change touches
    // nothing.
    if (bypassed != shownBypass)
    {
        shownBypass = bypassed;
        ledImage.setVisible (! bypassed);

        if (bypassed != dimShown)
        {
            dimShown = bypassed;
            if (bypassed)
                bypassDimOverlay.fadeInTo (bypassDimAlpha);
            else
                bypassDimOverlay.fadeOut();
            updateZOrder();
        }
    }

    const auto post = parameterIsOn (filterParameter), flip = parameterIsOn (polarityParameter);
    if (post != shownFiltersPost || flip != shownPolarityFlip)
    {
        shownFiltersPost = post;
        shownPolarityFlip = flip;
        updateFilterAndPolarityButtons();
    }

    if (const auto index = currentLimiterIndex(); index != shownLimiterIndex)
    {
        shownLimiterIndex = index;
        updateLimiterModeButton();
    }

    if (const auto dualMono = parameterIsOn (channelModeParameter); dualMono != shownDualMono)
    {
        shownDualMono = dualMono;
        updateChannelModeButton();
    }

    // The guard keeps the index into slotSnapshots and slotDirty within 0..1.
    if (activeSlot == 0 || activeSlot == 1)
    {
        auto& snapshot = slotSnapshots[(size_t) activeSlot];
        if (const auto dirty = processor.slotDirty[(size_t) activeSlot].load(); dirty != snapshot.dirty)
        {
            snapshot.dirty = dirty;
            refreshPresetDisplay();
        }
    }
}

void VelkAudioProcessorEditor::updateChannelModeButton()
{
    const auto* inputBus = processor.getBus (true, 0);
    const auto* outputBus = processor.getBus (false, 0);
    const auto stereo = inputBus != nullptr && outputBus != nullptr && inputBus->getNumberOfChannels() == 2
                        && outputBus->getNumberOfChannels() == 2;

    // With no parameter, the button keeps its current toggle state.
    auto state = channelModeButton.getToggleState();
    if (channelModeParameter != nullptr)
        state = parameterIsOn (channelModeParameter);
    channelModeButton.setToggleState (state, juce::dontSendNotification);

    // The button is clickable only when both first buses have two channels. For example, one input
    // and two outputs shows MONO.
    if (stereo)
    {
        channelModeButton.setClickingTogglesState (true);
        channelModeButton.setInterceptsMouseClicks (true, true);
        channelModeButton.disableHoverOutline();
        channelModeButton.setAutoContrastText (true);
        channelModeButton.setButtonText (state ? "DUAL MONO" : "STEREO");
        applyColours (channelModeButton, channelModeColours (state ? ChannelModeLook::dualMono : ChannelModeLook::stereo));
    }
    else
    {
        // Greyed and deaf to the mouse, but still enabled and keeping its toggle state.
        channelModeButton.setClickingTogglesState (false);
        channelModeButton.setInterceptsMouseClicks (false, false);
        channelModeButton.disableHoverOutline();
        channelModeButton.resetHover();
        channelModeButton.setAutoContrastText (false);
        channelModeButton.setButtonText ("MONO");
        applyColours (channelModeButton, channelModeColours (ChannelModeLook::mono));
    }

    channelModeButton.repaint();
}

void VelkAudioProcessorEditor::updateFilterAndPolarityButtons()
{
    const auto post = parameterIsOn (filterParameter), flip = parameterIsOn (polarityParameter);

    filterPositionButton.setButtonText (post ? "FILTERS: POST" : "FILTERS: PRE");
    applyColours (filterPositionButton, toggleButtonColours (post));
    polarityButton.setButtonText (flip ? "PH 180" : "PH 0");
    applyColours (polarityButton, toggleButtonColours (flip));
}

void VelkAudioProcessorEditor::updateLimiterModeButton()
{
    // currentLimiterIndex is clamped to 0..2, so texts[index] stays in range.
    static const char* const texts[] = { "OFF", "SAFE", "AGGRO" };
    const auto index = currentLimiterIndex();

    limiterModeButton.getProperties().set ("modeIndex", index);
    limiterModeButton.setButtonText (texts[index]);
    applyColours (limiterModeButton, limiterModeColours (index));
}

void VelkAudioProcessorEditor::updateShortcutsButton()
{
    const auto on = (processor.uiShortcutsFlags.load() & zarUiShortcuts::enabledBit) != 0;
    shortcutsButton.setToggleState (on, juce::dontSendNotification);
    applyColours (shortcutsButton, shortcutsButtonColours (on));
}

//==============================================================================
void VelkAudioProcessorEditor::refreshSlotName (int slot)
{
    if (slot < 0 || slot > 1)
        return;

    // The processor's slot name is tried first, then the state's presetName. If both are blank,
    // the stored name is left unchanged.
    juce::String names[2];
    processor.getSlotPresetNames (names[0], names[1]);

    if (const auto name = names[slot].trim(); name.isNotEmpty())
        slotSnapshots[(size_t) slot].presetName = name;
    else if (const auto stateName = processor.apvts.state.getProperty ("presetName").toString().trim(); stateName.isNotEmpty())
        slotSnapshots[(size_t) slot].presetName = stateName;
}

void VelkAudioProcessorEditor::refreshPresetDisplay()
{
    const auto& snapshot = slotSnapshots[(size_t) juce::jlimit (0, 1, activeSlot)];

    // A blank name shows as "Factory/Default" split. When the split succeeds, only the leaf is
    // shown, and a dirty slot adds " *". A dirty leaf "Warm" shows " Warm * ".
    auto name = snapshot.presetName.trim();
    if (name.isEmpty())
        name = "Factory/Default";

    juce::String folder, leaf;
    auto shown = splitPresetName (name, folder, leaf) ? leaf : name;
    if (shown.isEmpty())
        shown = "Default";
    if (snapshot.dirty)
        shown << " *";

    presetDisplayButton.getProperties().remove ("presetTag");
    presetDisplayButton.getProperties().remove ("presetName");
    presetDisplayButton.setButtonText (" " + shown + " ");
}

void VelkAudioProcessorEditor::ensureSlotBaseline (int slot)
{
    if (slot < 0 || slot > 1)
        return;

    auto& snapshot = slotSnapshots[(size_t) slot];
    // Setup runs once per slot; later calls only redraw the display.
    if (snapshot.hasBaseline)
    {
        refreshPresetDisplay();
        return;
    }

    if (snapshot.presetName.trim().isEmpty())
        snapshot.presetName = "Factory/Default";

    // The processor is asked to capture a baseline only when it has none yet.
    if (! processor.slotHasBaseline[(size_t) slot].load())
        processor.captureSlotBaseline (slot);

    snapshot.dirty = processor.slotDirty[(size_t) slot].load();
    snapshot.hasBaseline = processor.slotHasBaseline[(size_t) slot].load();
    refreshPresetDisplay();
}

void VelkAudioProcessorEditor::syncActiveSlotFromProcessor()
{
    activeSlot = processor.getActiveSlot();
    slotAButton.setSelected (activeSlot == 0);
    slotBButton.setSelected (activeSlot == 1);
}

//==============================================================================
void VelkAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (isBeingDestroyed || source != &processor || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The flag is set before the trigger, and handleAsyncUpdate consumes it with exchange. Many
    // broadcasts before the update therefore run it once.
    processorChanged = true;
    triggerAsyncUpdate();
}

void VelkAudioProcessorEditor::handleAsyncUpdate()
{
    // While hidden, the flag stays set so that visibilityChanged can serve it later.
    if (isBeingDestroyed || ! isShowing())
        return;

    if (! processorChanged.exchange (false))
        return;

    // A host undo or a session recall may have made the other slot active.
    syncActiveSlotFromProcessor();

    juce::String names[2];
    processor.getSlotPresetNames (names[0], names[1]);
    for (size_t slot = 0; slot < 2; ++slot)
    {
        // An empty name from the processor does not overwrite the stored one, but the dirty flag
        // is always taken.
        if (names[slot].isNotEmpty())
            slotSnapshots[slot].presetName = names[slot];
        slotSnapshots[slot].dirty = processor.slotDirty[slot].load();
    }

    refreshPresetDisplay();
    repaint();
}

//==============================================================================
void VelkAudioProcessorEditor::flashButton (juce::Component& button, float alpha) { flashComponent (button, alpha, 1); }

void VelkAudioProcessorEditor::flashComponent (juce::Component& button, float alpha, int count)
{
    // One overlay is shared by all flashes, so a new flash moves and restarts it.
    clickFlash.setFillColour (juce::Colours::white);

    if (auto* bar = dynamic_cast<BarButton*> (&button))
    {
        clickFlash.setCornerRadius (bar->cornerRadius);
        clickFlash.setRoundedCorners (bar->roundTopLeft, bar->roundTopRight, bar->roundBottomRight, bar->roundBottomLeft);
    }
    else
    {
        clickFlash.setCornerRadius (12.0f);
        clickFlash.setRoundedCorners (true, true, true, true);
    }

    auto* parent = button.getParentComponent();
    if (parent == nullptr)
        parent = this;
    // The overlay is moved to the button's parent, so the button's parent-relative bounds place it
    // correctly.
    if (clickFlash.getParentComponent() != parent)
    {
        if (auto* oldParent = clickFlash.getParentComponent())
            oldParent->removeChildComponent (&clickFlash);
        parent->addChildComponent (clickFlash);
    }

    clickFlash.setBounds (button.getBounds());
    clickFlash.toFront (false);
    // Alpha is clamped to 0..1.
    clickFlash.flash (60, 260, juce::jlimit (0.0f, 1.0f, alpha), count);

    // Raising the flash could put it over an open dialog, so the top dialog is raised again.
    if (dialogCount >= 1 && topDialog != nullptr)
        topDialog->toFront (true);
}

void VelkAudioProcessorEditor::flashSlotButton (int slot)
{
    // An out-of-range slot flashes the slot that is not active.
    if (slot < 0 || slot > 1)
        slot = activeSlot == 0 ? 1 : 0;

    flashComponent (slot == 1 ? slotBButton : slotAButton, 0.4f, 2);
}

//==============================================================================
void VelkAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (isBeingDestroyed || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    // Runs on a later timer callback, not inside the visibility notification, and only if the
    // editor still exists.
    juce::Timer::callAfterDelay (1, [safe = juce::Component::SafePointer<VelkAudioProcessorEditor> (this)]
    {
        if (safe != nullptr && ! safe->isBeingDestroyed)
            safe->releaseHeaderHoverLocks();
    });
}

void VelkAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (isBeingDestroyed)
        return;

    // Callouts being deleted are forgotten, so later checks do not reach a deleted box.
    if (presetBrowserCallout.getComponent() == &component)
        presetBrowserCallout = nullptr;
    if (stateMenuCallout.getComponent() == &component)
        stateMenuCallout = nullptr;

    releaseHeaderHoverLocks();
}

void VelkAudioProcessorEditor::releaseHeaderHoverLocks()
{
    // The locks are kept while the preset browser is still showing.
    if (auto* box = presetBrowserCallout.getComponent(); box != nullptr && box->isShowing())
        return;

    clearHeaderHoverLocks();
}

void VelkAudioProcessorEditor::clearHeaderHoverLocks()
{
    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", false);

    // During destruction, hover is reset directly without reading the mouse position.
    if (isBeingDestroyed)
    {
        for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
            button->resetHover();
    }
    else
    {
        resetHeaderHover();
    }
}

void VelkAudioProcessorEditor::resetHeaderHover()
{
    const auto mouse = juce::Desktop::getMousePosition();

    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton })
        if (! button->getScreenBounds().contains (mouse))
            button->setHoverTarget (0.0f);
}

void VelkAudioProcessorEditor::releaseWidgets()
{
    // Off the message thread, nothing is released.
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;

    stopTimer();
    inputMeter.reset();
    outputMeter.reset();

    for (auto* knob : { &compressionKnob, &outputKnob, &hpfKnob, &mixKnob, &lpfKnob })
        knob->closeInlineEditor();

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        // The callbacks and look-and-feel are cleared, so these knobs no longer call into the
        // editor or use its look-and-feel.
        knob->onValueChange = nullptr;
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->setLookAndFeel (nullptr);
    }

    for (auto* text : { &hpfText, &mixText, &lpfText })
    {
        text->returnToRest();
        text->repaint();
    }
}
