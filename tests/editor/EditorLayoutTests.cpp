/*
 * Pins down the editor's geometry and front-to-back order in a desktop window. A table of
 * BoundsCase rows gives every control's expected parent and rectangle at the default size, and one
 * loop checks them all through accessor function pointers. Further tests check how the dim overlay
 * behaves at a tiny height, what the editor shows when it opens on slot B or while bypassed, and
 * the dim's fade timing under an overridden clock. The ordering tests keep header buttons and
 * flashes in front of the panels, the panels in front of the dim and the pedal controls, and an
 * open dialog in front of everything.
 */
#include "editor/EditorTestSupport.h"

#include "ui/DialogContents.h"
#include "ui/UiClock.h"

#include <array>

namespace
{
using namespace velk::test;
using Editor = VelkAudioProcessorEditor;

// control and parent are plain function pointers so the table can be a const array of aggregates;
// bounds are in the parent's coordinates, as getBounds returns them.
struct BoundsCase
{
    const char* name;
    juce::Component& (*control) (Editor&);
    juce::Component& (*parent) (Editor&);
    juce::Rectangle<int> bounds;
};

// The three containers the table names as parents.
juce::Component& editorItself (Editor& e) { return e; }
juce::Component& infoPanelOf (Editor& e) { return e.infoPanel; }
juce::Component& settingsPanelOf (Editor& e) { return e.settingsPanel; }

// A captureless lambda converts to the function pointer that BoundsCase::control expects.
#define VELK_CONTROL(member) [] (Editor& e) -> juce::Component& { return e.member; }

// Rows whose parent is a panel are relative to that panel: channelModeButton at x 56 in
// settingsPanel at x 256 sits at x 312 in the editor.
const BoundsCase boundsCases[] = {
    { "prevPresetButton", VELK_CONTROL (prevPresetButton), editorItself, { 134, 15, 34, 34 } },
    { "presetDisplayButton", VELK_CONTROL (presetDisplayButton), editorItself, { 168, 15, 176, 34 } },
    { "nextPresetButton", VELK_CONTROL (nextPresetButton), editorItself, { 344, 15, 34, 34 } },
    { "slotAButton", VELK_CONTROL (slotAButton), editorItself, { 386, 15, 34, 34 } },
    { "slotBButton", VELK_CONTROL (slotBButton), editorItself, { 420, 15, 34, 34 } },
    { "settingsButton", VELK_CONTROL (settingsButton), editorItself, { 462, 15, 34, 34 } },
    { "compressionKnob", VELK_CONTROL (compressionKnob), editorItself, { 168, 152, 80, 80 } },
    { "outputKnob", VELK_CONTROL (outputKnob), editorItself, { 264, 152, 80, 80 } },
    { "ledImage", VELK_CONTROL (ledImage), editorItself, { 176, 423, 56, 64 } },
    { "bypassButton", VELK_CONTROL (bypassButton), editorItself, { 232, 264, 48, 48 } },
    { "inputMeter", VELK_CONTROL (inputMeter), editorItself, { 64, 176, 8, 176 } },
    { "outputMeter", VELK_CONTROL (outputMeter), editorItself, { 440, 176, 8, 176 } },
    { "inputFader", VELK_CONTROL (inputFader), editorItself, { 28, 146, 80, 298 } },
    { "outputFader", VELK_CONTROL (outputFader), editorItself, { 404, 146, 80, 298 } },
    { "logoHitbox", VELK_CONTROL (logoHitbox), editorItself, { 16, 0, 128, 64 } },
    { "infoPanel", VELK_CONTROL (infoPanel), editorItself, { 8, 72, 240, 288 } },
    { "settingsPanel", VELK_CONTROL (settingsPanel), editorItself, { 256, 72, 240, 344 } },
    { "bypassDimOverlay", VELK_CONTROL (bypassDimOverlay), editorItself, { 0, 64, 512, 464 } },
    { "manualButton", VELK_CONTROL (manualButton), infoPanelOf, { 56, 152, 128, 32 } },
    { "websiteButton", VELK_CONTROL (websiteButton), infoPanelOf, { 56, 192, 128, 32 } },
    { "shortcutsButton", VELK_CONTROL (shortcutsButton), infoPanelOf, { 56, 232, 128, 32 } },
    { "channelModeButton", VELK_CONTROL (channelModeButton), settingsPanelOf, { 56, 24, 128, 32 } },
    { "limiterModeButton", VELK_CONTROL (limiterModeButton), settingsPanelOf, { 56, 64, 128, 32 } },
    { "polarityButton", VELK_CONTROL (polarityButton), settingsPanelOf, { 56, 104, 60, 32 } },
    { "delayControl", VELK_CONTROL (delayControl), settingsPanelOf, { 124, 104, 60, 32 } },
    { "filterPositionButton", VELK_CONTROL (filterPositionButton), settingsPanelOf, { 56, 144, 128, 32 } },
    { "hpfKnob", VELK_CONTROL (hpfKnob), settingsPanelOf, { 16, 200, 64, 64 } },
    { "mixKnob", VELK_CONTROL (mixKnob), settingsPanelOf, { 88, 200, 64, 64 } },
    { "lpfKnob", VELK_CONTROL (lpfKnob), settingsPanelOf, { 160, 200, 64, 64 } },
    { "hpfText", VELK_CONTROL (hpfText), settingsPanelOf, { 16, 272, 64, 16 } },
    { "mixText", VELK_CONTROL (mixText), settingsPanelOf, { 88, 272, 64, 16 } },
    { "lpfText", VELK_CONTROL (lpfText), settingsPanelOf, { 160, 272, 64, 16 } },
    { "versionLabel", VELK_CONTROL (versionLabel), settingsPanelOf, { 16, 304, 208, 16 } },
};

struct EditorLayout : public ::testing::Test
{
    void SetUp() override { VELK_REQUIRE_DISPLAY(); }

    VelkAudioProcessor processor;
};

TEST_F (EditorLayout, EveryControlSitsInItsParentAtItsTableBounds)
{
    OpenEditor open (processor);
    auto& editor = *open.editor;

    for (const auto& c : boundsCases)
    {
        auto& control = c.control (editor);
        // The parent is checked with the name attached, so a control moved to another container is
        // reported as such and not only as wrong bounds.
        EXPECT_EQ (control.getParentComponent(), &c.parent (editor)) << c.name;
        EXPECT_EQ (control.getBounds(), c.bounds) << c.name;
    }

    // Each meter lies directly behind its fader.
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.inputMeter) + 1, editor.getIndexOfChildComponent (&editor.inputFader));
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.outputMeter) + 1, editor.getIndexOfChildComponent (&editor.outputFader));
}

TEST_F (EditorLayout, TheDimOverlayNeverGetsANegativeHeight)
{
    OpenEditor open (processor);
    // Below the 64-pixel header a height of 40 would leave 40 − 64 = −24 for the dim; the expected
    // rectangle shows it clamped to 0.
    open.editor->setSize (512, 40);
    EXPECT_EQ (open.editor->bypassDimOverlay.getBounds(), juce::Rectangle<int> (0, 64, 512, 0));
}

TEST_F (EditorLayout, OpeningWithSlotBActiveSelectsBAndShowsItsName)
{
    processor.prepareToPlay (48000.0, 256);
    processor.switchToSlotB();
    // Index 1 is slot B, as the assertion on getActiveSlot confirms.
    processor.setSlotPresetName (1, "User/Slot B Sound");
    ASSERT_EQ (processor.getActiveSlot(), 1);

    OpenEditor open (processor);
    auto& editor = *open.editor;

    EXPECT_EQ (editor.activeSlot, 1);
    EXPECT_TRUE (editor.slotBButton.isSelected());
    EXPECT_FALSE (editor.slotAButton.isSelected());
    // Only the part after the last slash is shown, with one space on each side.
    EXPECT_EQ (editor.presetDisplayButton.getButtonText(), " Slot B Sound ");
}

TEST_F (EditorLayout, OpeningWhileBypassedHidesTheLedAndFadesTheDimInBelowTheHeader)
{
    // Time moves only through clock.advance here, and timerCallback is called directly, so the
    // fade's progress comes from the advanced milliseconds.
    zarnok::ui::ScopedClockOverride clock;
    setPlain (processor, ParamIDs::bypassOn, 1.0f);

    OpenEditor open (processor);
    auto& editor = *open.editor;
    auto& dim = editor.bypassDimOverlay;

    EXPECT_FALSE (editor.ledImage.isVisible());
    EXPECT_TRUE (dim.isVisible());
    EXPECT_EQ (dim.getBounds(), juce::Rectangle<int> (0, 64, 512, 464));
    EXPECT_EQ (dim.getFillColour(), juce::Colours::black);

    // 125 ms in, the opacity should be about 0.36, which is half of 0.72, within 0.02.
    clock.advance (125);
    editor.timerCallback();
    EXPECT_NEAR (shownOpacity (dim), 0.36f, 0.02f) << "half way through the fade in";

    // 625 ms in total is well past the end of the fade, so the full 0.72 must be shown.
    clock.advance (500);
    editor.timerCallback();
    EXPECT_NEAR (shownOpacity (dim), 0.72f, 0.005f);
    EXPECT_TRUE (dim.isVisible()) << "the dim stays while bypassed";
}

TEST_F (EditorLayout, OpeningUnbypassedShowsTheLedAndNoDim)
{
    OpenEditor open (processor);
    EXPECT_TRUE (open.editor->ledImage.isVisible());
    EXPECT_FALSE (open.editor->bypassDimOverlay.isVisible());
}

//==============================================================================
// Front-to-back order of the editor's own children: larger index is in front.
int depth (Editor& editor, juce::Component& child) { return editor.getIndexOfChildComponent (&child); }

// A larger child index means further in front: all eight header entries must beat both panels, and
// each panel must beat the dim and four pedal controls.
void expectHeaderAndFlashesAbovePanelsAndPanelsAboveDim (Editor& editor)
{
    const std::array<juce::Component*, 8> header { &editor.prevPresetButton, &editor.nextPresetButton,
                                                   &editor.presetDisplayButton, &editor.slotAButton,
                                                   &editor.slotBButton, &editor.settingsButton,
                                                   &editor.presetLoadFlash, &editor.clickFlash };
    for (size_t i = 0; i < header.size(); ++i)
        for (auto* panel : { &editor.infoPanel, &editor.settingsPanel })
            EXPECT_GT (depth (editor, *header[i]), depth (editor, *panel)) << "header child " << i;

    for (auto* panel : { &editor.infoPanel, &editor.settingsPanel })
    {
        EXPECT_GT (depth (editor, *panel), depth (editor, editor.bypassDimOverlay));
        for (auto* pedal : std::initializer_list<juce::Component*> { &editor.compressionKnob, &editor.outputKnob,
                                                                     &editor.inputFader, &editor.bypassButton })
            EXPECT_GT (depth (editor, *panel), depth (editor, *pedal));
    }
}

TEST_F (EditorLayout, HeaderAndFlashesStayAbovePanelsWhichStayAboveTheDim)
{
    setPlain (processor, ParamIDs::bypassOn, 1.0f);
    OpenEditor open (processor);
    auto& editor = *open.editor;
    expectHeaderAndFlashesAbovePanelsAndPanelsAboveDim (editor);

    // Opening both panels can reorder the editor's children, so the order is checked again with
    // them up.
    open.openSettingsPanel();
    open.click (editor.logoHitbox);
    ASSERT_TRUE (editor.settingsPanel.isVisible());
    ASSERT_TRUE (editor.infoPanel.isVisible());
    expectHeaderAndFlashesAbovePanelsAndPanelsAboveDim (editor);

    // A click on a header button moves the click flash onto it, still in front of the open panels.
    open.click (editor.slotBButton);
    EXPECT_EQ (editor.clickFlash.getParentComponent(), &editor);
    // Both are direct children of the editor, so equal bounds mean the flash covers the button
    // exactly.
    EXPECT_EQ (editor.clickFlash.getBounds(), editor.slotBButton.getBounds());
    expectHeaderAndFlashesAbovePanelsAndPanelsAboveDim (editor);
}

TEST_F (EditorLayout, AnOpenDialogIsTopmostAndHidesTheDimEvenWhileBypassed)
{
    setPlain (processor, ParamIDs::bypassOn, 1.0f);
    OpenEditor open (processor);
    auto& editor = *open.editor;
    open.openSettingsPanel();
    ASSERT_TRUE (editor.bypassDimOverlay.isVisible());

    // The result is ignored; only the dialog's placement matters here.
    showConfirmDialog (&editor, "Title", "Message", "OK", "CANCEL", [] (int) {});
    ASSERT_EQ (editor.dialogCount, 1);

    EXPECT_FALSE (editor.bypassDimOverlay.isVisible());
    // The last child is the frontmost one.
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), editor.topDialog.getComponent());
    EXPECT_EQ (editor.topDialog->getBounds(), editor.getLocalBounds());

    // Layout passes and indicator refreshes keep it so.
    editor.resized();
    editor.timerCallback();
    // The click lands at slotAButton's centre, under the editor-sized dialog, and must not bring
    // the dim back either.
    open.click (editor.slotAButton);
    EXPECT_FALSE (editor.bypassDimOverlay.isVisible());
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), editor.topDialog.getComponent());
}
} // namespace
