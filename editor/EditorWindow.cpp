/*
 * Builds the plugin's editor. The constructor ties each control to its parameter through
 * attachments, loads the embedded images, adds the settings and info panels hidden, builds the
 * preset header, reads both slot snapshots and starts the refresh timer. createEditor wraps the
 * editor in a rescaling shell. resized places every child at fixed pixel positions and then calls
 * updateZOrder, which restacks overlays, panels, header, open call-outs and any dialog, so the
 * same stacking holds after each layout. buildHeader must run before the slot snapshots are read,
 * because it sets activeSlot from the processor.
 */
#include "editor/VelkAudioProcessorEditor.h"

#include "engine/EmbeddedResources.h"
#include "engine/ParameterIds.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/RescaleEditor.h"
#include "ui/UiClock.h"

namespace
{
// Returns an invalid image when the resource is missing or has zero size, so callers such as paint
// can test isValid and need no null check.
juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    if (const auto* data = findEmbeddedResource (resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

// Adjacent string literals join at compile time, so the label text is a single constant that ends
// with the version macro.
constexpr auto versionText = "VELK v" JucePlugin_VersionString;
} // namespace

// Lives here rather than in the processor's files so that the engine never includes the interface.
juce::AudioProcessorEditor* VelkAudioProcessor::createEditor()
{
    // The host side takes ownership of the returned editor, as JUCE requires; the inner editor is
    // handed to the rescaling wrapper as a unique_ptr.
    return new zarRescale::Editor (*this, std::make_unique<VelkAudioProcessorEditor> (*this), "VELK",
                                   montserratMediumFont (18.0f));
}

VelkAudioProcessorEditor::VelkAudioProcessorEditor (VelkAudioProcessor& processorToEdit)
    : zarAaxAutomation::Editor (processorToEdit),
      processor (processorToEdit),
      presetStoreRef (processorToEdit.presetStore.get()),
      calloutLookAndFeel (SharedCalloutLookAndFeel())
{
    using namespace ParamIDs;

    // The stored shortcuts state is read before subscribing, so the shortcuts button is right
    // before any change notification arrives.
    readShortcutsFlag (processor.uiShortcutsFlags, "VELK");
    subscribeShortcuts (shortcutsSubscription, &processor.uiShortcutsFlags, "VELK", (int) processor.wrapperType,
                        [this] { updateShortcutsButton(); });

    // Both controls are registered for automation before they are added to the settings panel and
    // bound further down.
    registerAaxAutomationParameter (limiterModeButton, processor.apvts, limiterButton);
    registerAaxAutomationParameter (delayControl, processor.apvts, msDelayForPhase);

    setLookAndFeel (&dromLookAndFeel);
    ensureEmbeddedTypefaces();
    cacheParameterPointers();

    // From here on the editor hears the processor's change broadcasts.
    processor.addChangeListener (this);

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);

    // The key listener is owned by the editor and registered by raw pointer, so it has to stay
    // alive for as long as it is registered.
    infoKeyListener = std::make_unique<InfoKeyListener> (*this);
    addKeyListener (infoKeyListener.get());

    backgroundImage = embeddedImage ("PEDALS_BG_png");
    ledPicture = embeddedImage ("TIW_PEDALS_OD_LED_png");
    togglePicture = embeddedImage ("RUV_PEDALS_CMP_TOGGLE_png");

    setMainKnobStyle (compressionKnob, 18.0f);
    compressionAttachment = makeSliderAttachment (velkCompression, compressionKnob);
    setKnobDefaultFromParameter (compressionKnob, velkCompression);
    setMainKnobStyle (outputKnob, 18.0f);
    outputAttachment = makeSliderAttachment (velkOutput, outputKnob);
    setKnobDefaultFromParameter (outputKnob, velkOutput);

    addAndMakeVisible (inputFader);
    inputFader.resetThumbSize();
    inputGainAttachment = makeSliderAttachment (inputGain, inputFader);
    addAndMakeVisible (outputFader);
    outputFader.resetThumbSize();
    outputGainAttachment = makeSliderAttachment (outputGain, outputFader);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);
    // Both meters share this one predicate and animate only while hostPlaying is true.
    const auto meterActive = [this] { return hostPlaying; };
    // Each level is a single value polled by the UI, so a relaxed load is enough; nothing else is
    // synchronised through it.
    inputMeter.setSources ([this] { return processor.inputMeterLevel.load (std::memory_order_relaxed); }, meterActive);
    outputMeter.setSources ([this] { return processor.outputMeterLevel.load (std::memory_order_relaxed); }, meterActive);

    addAndMakeVisible (ledImage);
    // The image is set only when the view is empty or holds a different picture, which saves a
    // repaint when it already matches.
    if (! ledImage.getImage().isValid() || ledImage.getImage() != ledPicture)
    {
        ledImage.setImage (ledPicture);
        ledImage.repaint();
    }
    ledImage.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (bypassButton);
    bypassButton.onImage = togglePicture;
    // With no separate off image both states use the same picture; drawOnlyWhileDown limits
    // drawing to while the button is held.
    if (! bypassButton.offImage.isValid())
        bypassButton.offImage = togglePicture;
    bypassButton.drawOnlyWhileDown = true;
    bypassAttachment = makeButtonAttachment (bypassOn, bypassButton);

    // The panels start hidden; toggleInfoPanel and toggleSettingsPanel show them later.
    for (auto* panel : { &settingsPanel, &infoPanel })
    {
        addChildComponent (*panel);
        panel->setOpaque (false);
        panel->setVisible (false);
    }

    addAndMakeVisible (logoHitbox);
    logoHitbox.setButtonText ({});
    // All four colours are transparent, so the hitbox draws nothing over the logo and only catches
    // clicks.
    for (const auto colourId : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                                 juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        logoHitbox.setColour (colourId, juce::Colours::transparentBlack);
    logoHitbox.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = makeHitboxLookAndFeel();
    logoHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    // The click handlers check isBeingDestroyed because a click can arrive while teardown is under
    // way.
    logoHitbox.onClick = [this] { if (! isBeingDestroyed) toggleInfoPanel(); };

    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->outlined = false;
        button->brightText = false;
        button->pillStyle = true;
        button->roleColouring = true;
        button->setAutoContrastText (true);
    }
    shortcutsButton.getProperties().set ("role", "shortcut");
    shortcutsButton.setButtonText ("SHORTCUTS");
    updateShortcutsButton();

    settingsPanel.addAndMakeVisible (channelModeButton);
    channelModeButton.addListener (this);
    channelModeButton.setClickingTogglesState (true);
    channelModeButton.outlined = false;
    channelModeButton.brightText = false;
    channelModeButton.pillStyle = true;
    channelModeButton.textJustification = juce::Justification::centred;
    channelModeButton.cornerRadius = 12.0f;
    channelModeButton.setCornerFlags (true, true, true, true);
    channelModeButton.disableHoverOutline();
    channelModeAttachment = makeButtonAttachment (channelMode, channelModeButton);

    settingsPanel.addAndMakeVisible (limiterModeButton);
    limiterModeButton.addListener (this);
    limiterModeButton.getProperties().set ("role", "limiter");
    limiterModeButton.outlined = false;
    limiterModeButton.brightText = false;
    limiterModeButton.pillStyle = true;
    limiterModeButton.setAutoContrastText (true);

    for (auto* button : { &polarityButton, &filterPositionButton })
    {
        button->setClickingTogglesState (true);
        button->outlined = false;
        button->brightText = false;
        button->pillStyle = true;
        button->setAutoContrastText (true);
    }

    settingsPanel.addAndMakeVisible (polarityButton);
    polarityButton.addListener (this);
    polarityAttachment = makeButtonAttachment (wetPolarity, polarityButton);

    settingsPanel.addAndMakeVisible (delayControl);
    delayControl.bind ([this] { return delayMsGetter(); }, [this] (float ms) { delayMsSetter (ms); },
                       [this] { delayGesture (true); }, [this] { delayGesture (false); });

    settingsPanel.addAndMakeVisible (filterPositionButton);
    filterPositionButton.addListener (this);
    filterAttachment = makeButtonAttachment (filterButton, filterPositionButton);

    // One row per small knob keeps the three setups identical; the references bind each row to the
    // editor's own knob, attachment and text members.
    struct SmallKnob
    {
        InteractiveSlider& knob;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment;
        const char* parameterId;
        const char* suffix;
        SmallKnobTextOverlay& text;
        const char* caption;
        int mode;
    };
    for (const auto& small : { SmallKnob { hpfKnob, hpfAttachment, hpfHz, "Hz", hpfText, "hpf", SmallKnobTextOverlay::frequencyText },
                               SmallKnob { mixKnob, mixAttachment, globalMix, "%", mixText, "mix", SmallKnobTextOverlay::percentText },
                               SmallKnob { lpfKnob, lpfAttachment, lpfHz, "Hz", lpfText, "lpf", SmallKnobTextOverlay::frequencyText } })
    {
        setSmallKnobStyle (small.knob, "white", 16.0f);
        small.knob.setLookAndFeel (&zarnokWhiteSmallKnobVectorLNF());
        small.knob.setTextValueSuffix (small.suffix);
        small.knob.getProperties().set ("integerDisplay", true);
        small.knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
        // The attachment is made before the default is read from the same parameter, so the knob
        // shows the parameter's value from the start.
        small.attachment = makeSliderAttachment (small.parameterId, small.knob);
        setKnobDefaultFromParameter (small.knob, small.parameterId);
        settingsPanel.addAndMakeVisible (small.knob);
        attachSmallKnobText (small.text, small.knob, small.caption, small.mode);
    }
    // Installed only after all three small knobs exist and have their text overlays attached.
    installSmallKnobTextHooks();

    settingsPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setFont (montserratBoldFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    buildHeader();

    // The overlays start hidden; updateZOrder later raises them above the panels, with clickFlash
    // topmost.
    for (auto* overlay : { &bypassDimOverlay, &presetLoadFlash, &clickFlash })
        addChildComponent (*overlay);
    bypassDimOverlay.setInterceptsMouseClicks (false, false);
    bypassDimOverlay.setFillColour (juce::Colours::black);
    bypassDimOverlay.setCornerRadius (0.0f);
    presetLoadFlash.setFillColour (juce::Colours::white);
    presetLoadFlash.setCornerRadius (0.0f);
    presetLoadFlash.setRoundedCorners (false, false, false, false);

    // Both slots are read from scratch; only the active slot is given a name and a baseline when
    // it has none.
    slotSnapshots = {};
    readSlotSnapshot (0);
    readSlotSnapshot (1);
    if (! slotSnapshots[(size_t) activeSlot].hasBaseline)
    {
        refreshSlotName (activeSlot);
        ensureSlotBaseline (activeSlot);
    }
    refreshPresetDisplay();

    const auto* inputBus = processor.getBus (true, 0);
    const auto* outputBus = processor.getBus (false, 0);
    // A missing bus counts as zero channels, which updateChannelModeButton then sees.
    inputChannelTotal = inputBus != nullptr ? inputBus->getNumberOfChannels() : 0;
    outputChannelTotal = outputBus != nullptr ? outputBus->getNumberOfChannels() : 0;
    updateChannelModeButton();

    // Setting the size runs resized, which lays out every child and restacks them.
    setSize (editorWidth, editorHeight);

    refreshIndicators();

    lastMeterTickTime = zarnok::ui::UiClock::nowMs();
    startTimer (timerIntervalMs);
    // Called once directly so meters and indicators are current before the first timer tick.
    timerCallback();
}

void VelkAudioProcessorEditor::buildHeader()
{
    // The preset arrows never take keyboard focus, so it stays with the editor.
    for (auto* button : { &prevPresetButton, &nextPresetButton })
    {
        addListenedButton (*button, false);
        button->brightText = true;
        button->setWantsKeyboardFocus (false);
    }

    addListenedButton (presetDisplayButton, false);
    presetDisplayButton.brightText = true;
    presetDisplayButton.textJustification = juce::Justification::centred;
    presetDisplayButton.setTriggeredOnMouseDown (true);
    presetDisplayButton.getProperties().set ("isPresetDisplay", true);

    // activeSlot comes from the processor here, and the selection mirrors it: slot 0 selects A,
    // any other value selects B.
    addListenedButton (slotAButton, false);
    addListenedButton (slotBButton, false);
    activeSlot = processor.getActiveSlot();
    slotAButton.setSelected (activeSlot == 0);
    slotBButton.setSelected (activeSlot != 0);
    // A right click on a slot opens that slot's state menu, anchored on its own button.
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { if (! isBeingDestroyed) showStateMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { if (! isBeingDestroyed) showStateMenu (1, slotBButton); };

    addListenedButton (settingsButton, true);
    settingsButton.onClick = [this] { if (! isBeingDestroyed) toggleSettingsPanel (settingsButton.getToggleState()); };

    // Shared pill styling first; the lines after this flatten the inner corners where neighbouring
    // buttons meet.
    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetDisplayButton, &slotAButton, &slotBButton, &settingsButton })
    {
        button->outlined = false;
        button->hoverFill = true;
        button->cornerRadius = 12.0f;
        button->setCornerFlags (true, true, true, true);
    }

    // The six buttons read as one bar: "<" display ">" and "A" "B" join into two pills.
    prevPresetButton.setCornerFlags (true, false, false, true);
    slotAButton.setCornerFlags (true, false, false, true);
    nextPresetButton.setCornerFlags (false, true, true, false);
    slotBButton.setCornerFlags (false, true, true, false);
    presetDisplayButton.cornerRadius = 0.0f;
    presetDisplayButton.setCornerFlags (false, false, false, false);
}

//==============================================================================
void VelkAudioProcessorEditor::layOutHeader()
{
    // With these values the header runs left to right: prev 134 to 168, display 168 to 344, next
    // 344 to 378, a gap of 8, A 386 to 420, B 420 to 454, another 8, settings 462 to 496, all 34
    // high at y 15.
    constexpr int top = 15, side = 34, gap = 8;

    prevPresetButton.setBounds (134, top, side, side);
    presetDisplayButton.setBounds (168, top, 176, side);
    nextPresetButton.setBounds (presetDisplayButton.getRight(), top, side, side);
    slotAButton.setBounds (nextPresetButton.getRight() + gap, top, side, side);
    slotBButton.setBounds (slotAButton.getRight(), top, side, side);
    settingsButton.setBounds (slotBButton.getRight() + gap, top, side, side);
}

void VelkAudioProcessorEditor::resized()
{
    layOutHeader();

    compressionKnob.setBounds (168, 152, 80, 80);
    outputKnob.setBounds (264, 152, 80, 80);
    ledImage.setBounds (176, 423, 56, 64);
    bypassButton.setBounds (232, 264, 48, 48);

    // Each meter sits inside its fader's bounds (x 64 against a fader spanning 28 to 108) and is
    // sent behind it after every layout, so the thumb draws over the meter.
    inputMeter.setBounds (64, 176, 8, 176);
    outputMeter.setBounds (440, 176, 8, 176);
    inputFader.setBounds (28, 146, 80, 298);
    outputFader.setBounds (404, 146, 80, 298);
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);

    logoHitbox.setBounds (16, 0, 128, 64);
    // The bounds of the buttons and controls inside the panels are relative to their panel, not to
    // the editor.
    infoPanel.setBounds (8, 72, 240, 288);
    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    settingsPanel.setBounds (256, 72, 240, 344);
    channelModeButton.setBounds (56, 24, 128, 32);
    limiterModeButton.setBounds (56, 64, 128, 32);
    polarityButton.setBounds (56, 104, 60, 32);
    delayControl.setBounds (124, 104, 60, 32);
    filterPositionButton.setBounds (56, 144, 128, 32);
    hpfKnob.setBounds (16, 200, 64, 64);
    mixKnob.setBounds (88, 200, 64, 64);
    lpfKnob.setBounds (160, 200, 64, 64);
    hpfText.setBounds (16, 272, 64, 16);
    mixText.setBounds (88, 272, 64, 16);
    lpfText.setBounds (160, 272, 64, 16);
    versionLabel.setBounds (16, 304, 208, 16);

    // The dim overlay covers everything below the header; jmax keeps its height at zero if the
    // editor is shorter than the header.
    bypassDimOverlay.setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));

    updateZOrder();
}

void VelkAudioProcessorEditor::updateZOrder()
{
    // An open dialog hides the bypass dim; this runs even during teardown, before the early
    // return.
    if (dialogCount > 0)
        bypassDimOverlay.setVisible (false);

    if (isBeingDestroyed)
        return;

    // Each toFront lands above the ones before it, so the list order is the stacking order from
    // bottom to top, with clickFlash topmost.
    for (auto* c : std::initializer_list<juce::Component*> { &bypassDimOverlay, &infoPanel, &settingsPanel, &prevPresetButton,
                                                            &nextPresetButton, &presetDisplayButton, &slotAButton, &slotBButton,
                                                            &settingsButton, &presetLoadFlash, &clickFlash })
        c->toFront (false);

    // A call-out counts as open only when it is visible and either its parent is showing or, on
    // the desktop, it has a window that isn't minimised.
    const auto isOpenCallout = [] (juce::Component* c)
    {
        auto* box = dynamic_cast<juce::CallOutBox*> (c);
        if (box == nullptr || ! box->isVisible())
            return false;
        if (auto* parent = box->getParentComponent())
            return parent->isShowing();
        auto* peer = box->getPeer();
        return peer != nullptr && ! peer->isMinimised();
    };

    // Open call-outs are raised above the editor's own children and take focus.
    for (auto* callout : { presetBrowserCallout.getComponent(), stateMenuCallout.getComponent() })
        if (isOpenCallout (callout))
            callout->toFront (true);

    // The top dialog is stretched over the whole editor and raised last, so it sits above
    // everything, call-outs included.
    if (dialogCount > 0 && topDialog != nullptr)
    {
        topDialog->setBounds (getLocalBounds());
        topDialog->toFront (true);
    }
}

void VelkAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Nothing is drawn when the embedded background failed to load.
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

//==============================================================================
bool VelkAudioProcessorEditor::parameterIsOn (const juce::RangedAudioParameter* parameter)
{
    // Compares the normalised value, so a boolean parameter is on at 1 and off at 0; a null
    // parameter counts as off.
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

float VelkAudioProcessorEditor::smoothstep (float x)
{
    // The input is clamped to 0..1 and then eased: 0.25 gives 0.15625, 0.5 gives 0.5, and anything
    // outside the range gives 0 or 1.
    const auto t = juce::jlimit (0.0f, 1.0f, x);
    return t * t * (3.0f - 2.0f * t);
}
