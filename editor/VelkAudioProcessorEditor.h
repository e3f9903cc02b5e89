#pragma once

#include "editor/PresetRows.h"
#include "engine/VelkAudioProcessor.h"
#include "ui/AaxAutomation.h"
#include "ui/Buttons.h"
#include "ui/DelayBox.h"
#include "ui/DialogHost.h"
#include "ui/Fader.h"
#include "ui/Fonts.h"
#include "ui/InfoPanel.h"
#include "ui/Knobs.h"
#include "ui/LookAndFeels.h"
#include "ui/Meter.h"
#include "ui/Overlays.h"
#include "ui/ShortcutSetting.h"
#include "ui/X11ErrorGuard.h"
#include "ui/X11InputPump.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The plug-in's main window: a fixed 512 x 528 layout over one background picture, scaled as a whole
// by the interface-size wrapper. Its members are defined in files by concern:
//   EditorWindow.cpp       construction, layout, z-order, painting
//   EditorBindings.cpp     control styles and parameter bindings, teardown
//   EditorRefresh.cpp      the 16 ms tick, indicators, preset display, flashes, hover locks
//   EditorDialogStack.cpp  embedded dialogs
//   EditorCommands.cpp     buttons, keyboard shortcuts, the two side panels
//   StateMenu.cpp          the A/B state menu and the slot clipboard
//   PresetBrowser.cpp      the preset browser call-out
//   PresetFlows.cpp        preset load, save and delete
class VelkAudioProcessorEditor final : public zarAaxAutomation::Editor,
                                       public juce::Button::Listener,
                                       public juce::ChangeListener,
                                       public juce::AsyncUpdater,
                                       public juce::Timer,
                                       public juce::ComponentListener,
                                       public ZarDialog::DialogOwner
{
public:
    static constexpr int editorWidth = 512;
    static constexpr int editorHeight = 528;
    static constexpr int headerHeight = 64;
    static constexpr int timerIntervalMs = 16;
    static constexpr float bypassDimAlpha = 0.72f;

    // Editor commands, also reached through the keyboard shortcuts.
    enum CommandId
    {
        commandToggleSettingsPanel = 0xFED1,
        commandSwitchSlot = 0xFED2,
        commandToggleBypass = 0xFED3,
        commandCopySlotToOther = 0xFED4,
        commandTogglePresetBrowser = 0xFEDA,
        commandNextPreset = 0xFEDB,
        commandPreviousPreset = 0xFEDC
    };

    explicit VelkAudioProcessorEditor (VelkAudioProcessor& processorToEdit);
    ~VelkAudioProcessorEditor() override;

    //==============================================================================
    // juce::Component
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    // ZarDialog::DialogOwner
    void pushDialog (std::unique_ptr<juce::Component> host) override;
    void dismissDialog (juce::Component* host) override;
    bool dialogOwnerIsBeingDestroyed() const override { return isBeingDestroyed; }

    //==============================================================================
    // Window and layout (EditorWindow.cpp).
    void updateZOrder();
    static bool parameterIsOn (const juce::RangedAudioParameter* parameter);
    static float smoothstep (float x);

    // Bindings (EditorBindings.cpp).
    void setMainKnobStyle (InteractiveSlider& knob, float valueFontSize);
    void setSmallKnobStyle (InteractiveSlider& knob, const juce::String& knobType, float valueFontSize);
    void setKnobDefaultFromParameter (InteractiveSlider& knob, const juce::String& parameterId);
    void addListenedButton (juce::Button& button, bool clickingToggles);
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> makeSliderAttachment (const juce::String& parameterId,
                                                                                               juce::Slider& slider);
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> makeButtonAttachment (const juce::String& parameterId,
                                                                                               juce::Button& button);
    void attachSmallKnobText (SmallKnobTextOverlay& overlay, InteractiveSlider& knob, const juce::String& caption, int mode);
    void cacheParameterPointers();
    void installSmallKnobTextHooks();
    float delayMsGetter() const;
    void delayMsSetter (float ms);
    void delayGesture (bool begin);
    void unbindControls();
    // Closes a drag still held on an attached slider, so its change gesture ends before the attachment goes.
    void endOpenSliderDrags();
    void releaseAttachments();

    // Refresh and indicators (EditorRefresh.cpp).
    void tickAnimations (juce::uint32 now);
    void refreshIndicators();
    void updateChannelModeButton();
    void updateFilterAndPolarityButtons();
    void updateLimiterModeButton();
    void updateShortcutsButton();
    void refreshSlotName (int slot);
    void refreshPresetDisplay();
    void ensureSlotBaseline (int slot);
    void flashButton (juce::Component& button, float alpha);
    void flashSlotButton (int slot);
    void releaseHeaderHoverLocks();
    // Unpins the hover of "<", the display and ">", and lowers it where the mouse is not.
    void clearHeaderHoverLocks();
    void resetHeaderHover();
    void releaseWidgets();
    int currentLimiterIndex() const;
    // The A/B highlight and the editor's slot follow the processor, which may refuse a switch.
    void syncActiveSlotFromProcessor();

    // Dialog stack (EditorDialogStack.cpp).
    void removeDialog (juce::Component* host);
    void updateDialogStack();

    // Commands, keys and panels (EditorCommands.cpp).
    void toggleInfoPanel();
    void toggleSettingsPanel (bool show);
    bool isOutsideInfoPanel (juce::Point<int> screenPosition) const;
    void setGlobalCloserActive (bool shouldBeActive);
    void handleOutsideClick (juce::Point<int> screenPosition, bool fromEditorItself, const juce::MouseEvent* event);
    void stepPreset (bool forward);
    static int cycleLimiterMode (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    static int getChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    static void setChoiceIndexWithGesture (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int index);

    // Opens a web address; replaceable so that tests record the address instead of opening a browser.
    static std::function<bool (const juce::URL&)>& urlLauncher();
    static juce::URL manualPageUrl();
    static juce::URL productPageUrl();
    static const char* const productPageAddress;

    // A/B state menu and clipboard (StateMenu.cpp).
    void showStateMenu (int slot, juce::Component& anchor);
    void closeStateMenu();
    bool copySlotStateToClipboard (int slot);
    bool pasteSlotStateFromClipboard (int slot);
    void refreshSlotAfterChange (int slot);
    bool readSlotSnapshot (int slot);

    // Preset browser (PresetBrowser.cpp).
    void showPresetBrowser();
    void closePresetBrowser();
    void togglePresetBrowser();
    bool isBrowserReopenBlocked() const;
    void blockBrowserReopen();
    void repositionPresetBrowser (juce::Point<int> anchorInEditor, juce::Component::SafePointer<juce::Component> box,
                                  juce::Component::SafePointer<juce::Component> content);
    static void appendFolderRow (std::vector<ZarDialog::PresetRow>& rows, const juce::String& folder);
    static void appendPresetRow (std::vector<ZarDialog::PresetRow>& rows, const PresetListEntry& entry, const juce::String& current);

    // Preset flows (PresetFlows.cpp).
    void loadPresetByName (const juce::String& name);
    void refreshPresetList();
    PresetFolderGroups collectPresetsByFolder() const;
    juce::String defaultPresetName();
    void savePresetFlow();
    void writePresetAndLoad (const juce::String& name);
    void deletePresetFlow();
    static void confirmPresetName (juce::Component::SafePointer<VelkAudioProcessorEditor> editor, int result,
                                   const juce::String& enteredName);
    static void deletePresetFile (juce::Component::SafePointer<VelkAudioProcessorEditor> editor, int result,
                                  const juce::String& confirmedName);

    //==============================================================================
    struct SlotSnapshot
    {
        juce::String presetName { "Factory/Default" };
        bool dirty = false;
        bool hasBaseline = false;
    };

    // Closes the info panel on a click anywhere outside it while it is shown.
    class ZarnokGlobalMouseCloser final : public juce::MouseListener
    {
    public:
        explicit ZarnokGlobalMouseCloser (VelkAudioProcessorEditor& editorToServe) : editor (&editorToServe) {}
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        juce::Component::SafePointer<VelkAudioProcessorEditor> editor;
    };

    class InfoKeyListener final : public juce::KeyListener
    {
    public:
        explicit InfoKeyListener (VelkAudioProcessorEditor& editorToServe) : editor (&editorToServe) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    private:
        juce::Component::SafePointer<VelkAudioProcessorEditor> editor;
    };

    //==============================================================================
    // Held from the start of the destructor to the end of the members' destruction when the host
    // destroys the editor on another thread, so no child is taken apart while the message thread
    // may paint it. Declared first, so it is released last.
    struct TeardownLock
    {
        std::unique_ptr<juce::MessageManagerLock> lock;
    };
    TeardownLock teardownLock;
    // In before the editor's window exists; destroyed under the teardown lock, it waits to come out
    // until the wrapper has taken that window down.
    juce::SharedResourcePointer<zarnok::ui::X11ErrorGuard> x11ErrorGuard;

    std::array<SlotSnapshot, VelkAudioProcessor::numSlots> slotSnapshots;
    int activeSlot = 0;
    std::array<juce::RangedAudioParameter*, VelkAudioProcessor::numTrackedParameters> trackedParameterCache {};
    juce::RangedAudioParameter* bypassParameter = nullptr;
    juce::RangedAudioParameter* filterParameter = nullptr;
    juce::RangedAudioParameter* polarityParameter = nullptr;
    juce::RangedAudioParameter* channelModeParameter = nullptr;
    juce::RangedAudioParameter* limiterParameter = nullptr;
    juce::AudioParameterChoice* limiterChoice = nullptr;
    bool shownBypass = false, shownFiltersPost = false, shownPolarityFlip = false, shownDualMono = false;
    int shownLimiterIndex = -1;
    // The same processor as the base's `processor`, with its own type.
#if defined(__clang__)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wshadow-field"
#endif
    VelkAudioProcessor& processor;
#if defined(__clang__)
 #pragma clang diagnostic pop
#endif
    // Every label and text field of the window gets the embedded typefaces while an editor is open.
    zarnok::ui::ScopedGlobalLookAndFeel globalLookAndFeel;
    DromLookAndFeel dromLookAndFeel;
    juce::Image backgroundImage;
    PresetStore* presetStoreRef = nullptr;
    std::vector<PresetListEntry> presetList;
    bool presetListLoaded = false;
    std::map<juce::String, bool> folderExpanded;
    std::atomic<bool> processorChanged { false };
    int inputChannelTotal = -1, outputChannelTotal = -1;
    zarUiShortcuts::Subscription shortcutsSubscription;
    juce::uint32 lastMeterTickTime = 0;
    std::vector<std::unique_ptr<juce::Component>> dialogStack;
    int dialogCount = 0;
    juce::Component::SafePointer<juce::Component> topDialog;
    juce::Image ledPicture, togglePicture;
    juce::ImageComponent ledImage;
    InteractiveSlider compressionKnob, outputKnob;
    bool hostPlaying = true;
    IOVerticalSlider inputFader { "IN" }, outputFader { "OUT" };
    SimpleVUMeter inputMeter, outputMeter;
    ToggleImageButton bypassButton { "bypassOn" };
    BarButton presetDisplayButton { "Default", montserratMediumFont (17.0f) };
    BarButton prevPresetButton { "<", montserratMediumFont (18.0f) };
    BarButton nextPresetButton { ">", montserratMediumFont (18.0f) };
    BarButton slotAButton { "A", montserratMediumFont (18.0f) };
    BarButton slotBButton { "B", montserratMediumFont (18.0f) };
    BarButton settingsButton { "+", montserratMediumFont (23.0f) };
    BarButton channelModeButton { "STEREO", montserratMediumFont (15.0f) };
    BarButton limiterModeButton { "SAFE", montserratMediumFont (15.0f) };
    BarButton polarityButton { "PH 0", montserratMediumFont (15.0f) };
    MsDelayForPhaseControl delayControl;
    BarButton filterPositionButton { "FILTERS: POST", montserratMediumFont (15.0f) };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> compressionAttachment, outputAttachment,
        inputGainAttachment, outputGainAttachment, hpfAttachment, lpfAttachment, mixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment, polarityAttachment,
        filterAttachment, channelModeAttachment;
    juce::Component::SafePointer<juce::Component> presetBrowserCallout, stateMenuCallout;
    juce::uint32 browserReopenTime = 0;
    std::unique_ptr<InfoKeyListener> infoKeyListener;
    std::shared_ptr<TransparentCalloutLookAndFeel> calloutLookAndFeel;
    std::unique_ptr<ZarnokHitboxLNF> hitboxLookAndFeel;
    bool isBeingDestroyed = false;
    InfoPanel infoPanel;
    ZarnokPanelToggleHitboxButton logoHitbox { "zarnokPanelToggleHitbox" };
    InfoPanel settingsPanel;
    BarButton manualButton { "MANUAL", montserratMediumFont (15.0f) };
    BarButton websiteButton { "WEBSITE", montserratMediumFont (15.0f) };
    BarButton shortcutsButton { "SHORTCUTS", montserratMediumFont (15.0f) };
    ZarnokGlobalMouseCloser globalMouseCloser { *this };
    juce::uint32 lastClickTime = 0;
    juce::Point<int> lastClickPosition;
    bool globalCloserActive = false;
    InteractiveSlider hpfKnob, mixKnob, lpfKnob;
    SmallKnobTextOverlay hpfText, mixText, lpfText;
    EphemeralOverlay bypassDimOverlay, presetLoadFlash, clickFlash;
    bool dimShown = false;
    juce::Label versionLabel;
    juce::ComponentAnimator panelAnimator;
    // Hands on X input that JUCE has read but left undispatched; one for all editors.
    juce::SharedResourcePointer<zarnok::ui::X11InputPump> x11InputPump;

private:
    void buildHeader();
    void flashComponent (juce::Component& button, float alpha, int count);
    void layOutHeader();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkAudioProcessorEditor)
};
