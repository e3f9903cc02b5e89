/*
 * Checks that the editor's displays follow processor state changed elsewhere. It covers the preset
 * name and its change marker, the limiter mode button's text and colours, and the channel mode
 * button under mono and stereo layouts. It also covers the active slot after a switch made on the
 * processor and a change made while the editor is hidden. displayAfterChange announces a change
 * and reads the button after a short run, and the tests wrap their checks in runUntil because an
 * update can take more than one message round. Three parameterised suites are driven by tables of
 * cases, each named by its name field.
 */
#include "editor/EditorTestSupport.h"

namespace
{
using namespace velk::test;
namespace ids = ParamIDs;

struct EditorRefresh : public ::testing::Test
{
    void SetUp() override { VELK_REQUIRE_DISPLAY(); }

    // What the preset display shows once the processor has announced a change.
    juce::String displayAfterChange (OpenEditor& open)
    {
        processor.sendChangeMessage();
        runFor (50);
        return open.editor->presetDisplayButton.getButtonText();
    }

    VelkAudioProcessor processor;
};

//==============================================================================
struct DisplayCase
{
    const char* name;
    const char* slotName;
    bool changed;
    const char* shown;
};

class EditorPresetDisplay : public EditorRefresh, public ::testing::WithParamInterface<DisplayCase>
{
};

TEST_P (EditorPresetDisplay, ShowsTheLeafBetweenSpacesWithTheChangeMarker)
{
    const auto& c = GetParam();
    OpenEditor open (processor);
    // A fresh processor shows " Default " before any name is set.
    ASSERT_EQ (open.editor->presetDisplayButton.getButtonText(), " Default ");

    processor.setSlotPresetName (0, c.slotName);
    if (c.changed)
        setPlain (processor, ids::velkCompression, 9.0f);

    EXPECT_TRUE (runUntil ([&] { return displayAfterChange (open) == c.shown; }, 1000))
        << "shows '" << open.editor->presetDisplayButton.getButtonText() << "'";
}

// "User/Drums/Room" shows " Room ", the part after the last slash. "A/" keeps the whole text,
// since nothing follows its slash. An empty name shows " Default ", and a changed preset gets " *
// " after the leaf.
INSTANTIATE_TEST_SUITE_P (Editor, EditorPresetDisplay,
                          ::testing::Values (DisplayCase { "default", "Factory/Default", false, " Default " },
                                             DisplayCase { "empty", "", false, " Default " },
                                             DisplayCase { "changed", "Factory/Big Snap", true, " Big Snap * " },
                                             DisplayCase { "nested folders", "User/Drums/Room", false, " Room " },
                                             DisplayCase { "no folder", "Plain Name", false, " Plain Name " },
                                             DisplayCase { "no folder changed", "Plain Name", true, " Plain Name * " },
                                             DisplayCase { "only a trailing slash", "A/", false, " A/ " }),
                          NameOfCase());

TEST_F (EditorRefresh, TheChangeMarkerGoesWhenTheValueReturns)
{
    OpenEditor open (processor);
    // The original value is read first so writing it back restores it exactly, and the marker must
    // then go: it follows the current value, not the mere fact that a write happened.
    const auto original = livePlain (processor, ids::velkCompression);

    setPlain (processor, ids::velkCompression, 9.0f);
    EXPECT_TRUE (runUntil ([&] { return open.editor->presetDisplayButton.getButtonText() == " Default * "; }));

    setPlain (processor, ids::velkCompression, original);
    EXPECT_TRUE (runUntil ([&] { return open.editor->presetDisplayButton.getButtonText() == " Default "; }));
}

//==============================================================================
struct LimiterCase
{
    // index is the plain limiter value; fill and textColour are the expected ARGB values; accent
    // is the expected isAccent() result.
    const char* name;
    float index;
    const char* text;
    juce::uint32 fill, textColour;
    bool accent;
};

class EditorLimiterButton : public EditorRefresh, public ::testing::WithParamInterface<LimiterCase>
{
};

TEST_P (EditorLimiterButton, ShowsTheModeWithItsColours)
{
    const auto& c = GetParam();
    // A limiter parameter that is not a choice, so values between the modes reach the button.
    juce::AudioParameterFloat continuousLimiter { juce::ParameterID { "limiterButton", 1 }, "Limiter", 0.0f, 3.0f, 0.0f };
    OpenEditor open (processor);
    auto& editor = *open.editor;
    auto& button = editor.limiterModeButton;

    // Whole indices go through the real choice parameter; a fractional one such as 2.6 needs the
    // float parameter below.
    if (c.index == std::floor (c.index))
    {
        setPlain (processor, ids::limiterButton, c.index);
    }
    else
    {
        // With limiterChoice cleared and limiterParameter pointing at continuousLimiter, the
        // editor reads the mode from the float. continuousLimiter is declared before open, so it
        // is destroyed after the editor.
        editor.limiterChoice = nullptr;
        editor.limiterParameter = &continuousLimiter;
        continuousLimiter.setValueNotifyingHost (continuousLimiter.convertTo0to1 (c.index));
    }

    EXPECT_TRUE (runUntil ([&] { return button.getButtonText() == c.text; }, 1000)) << button.getButtonText();
    EXPECT_EQ (button.getFillColour().getARGB(), c.fill);
    EXPECT_EQ (button.getTextColour().getARGB(), c.textColour);
    EXPECT_EQ (button.isAccent(), c.accent);
    // The stored index is rounded and clamped: 2.6 rounds to 3 and jlimit brings it to 2, which
    // matches "AGGRO".
    EXPECT_EQ ((int) button.getProperties()["modeIndex"], juce::jlimit (0, 2, juce::roundToInt (c.index)));
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorLimiterButton,
                          ::testing::Values (LimiterCase { "off", 0.0f, "OFF", 0xff2d2d2d, 0xffffffff, false },
                                             LimiterCase { "safe", 1.0f, "SAFE", 0xffe6e7e8, 0xffffffff, false },
                                             LimiterCase { "aggro", 2.0f, "AGGRO", 0xffe6e7e8, 0xff2d2d2d, true },
                                             LimiterCase { "2_6_rounds_to_aggro", 2.6f, "AGGRO", 0xffe6e7e8, 0xff2d2d2d, true }),
                          NameOfCase());

//==============================================================================
void setMainLayout (VelkAudioProcessor& processor, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

TEST_F (EditorRefresh, TheChannelModeButtonIsAGreyedDeafMonoInAMonoLayout)
{
    // Mode 1 reads as "DUAL MONO" once stereo; 0 reads as "STEREO".
    setPlain (processor, ids::channelMode, 1.0f);
    setMainLayout (processor, juce::AudioChannelSet::mono());

    OpenEditor open (processor);
    auto& button = open.editor->channelModeButton;
    open.openSettingsPanel();

    EXPECT_EQ (button.getButtonText(), "MONO");
    // Alpha 0x8c gives the greyed fill while the layout is mono.
    EXPECT_EQ (button.getFillColour().getARGB(), 0x8c2d2d2du);
    EXPECT_EQ (button.getTextColour().getARGB(), 0xff8e8e8eu);

    // The counter is created after opening, so only gestures caused by the click below are
    // counted.
    GestureCounter gestures (processor);
    open.click (button);
    EXPECT_EQ (livePlain (processor, ids::channelMode), 1.0f) << "a click changes nothing";
    EXPECT_EQ (gestures.totalBegins(), 0);
    EXPECT_EQ (button.getButtonText(), "MONO");

    // The host goes stereo: the next meter step shows the mode and the button takes clicks again.
    setMainLayout (processor, juce::AudioChannelSet::stereo());
    EXPECT_TRUE (runUntil ([&] { return button.getButtonText() == "DUAL MONO"; }));
    EXPECT_EQ (button.getFillColour().getARGB(), 0xffe6e7e8u);
    EXPECT_EQ (button.getTextColour().getARGB(), 0xff000000u);

    open.waitOutDoubleClick();
    open.click (button);
    // In stereo the click takes the mode from 1 to 0.
    EXPECT_EQ (livePlain (processor, ids::channelMode), 0.0f);
    EXPECT_TRUE (runUntil ([&] { return button.getButtonText() == "STEREO"; }));
    EXPECT_EQ (button.getFillColour().getARGB(), 0xff2d2d2du);
    EXPECT_EQ (button.getTextColour().getARGB(), 0xffffffffu);

    // And back to mono while open.
    setMainLayout (processor, juce::AudioChannelSet::mono());
    EXPECT_TRUE (runUntil ([&] { return button.getButtonText() == "MONO"; }));
}

//==============================================================================
TEST_F (EditorRefresh, TheActiveSlotFollowsASwitchMadeBehindTheEditorsBack)
{
    processor.prepareToPlay (48000.0, 256);
    processor.setSlotPresetName (1, "User/Other Slot");
    OpenEditor open (processor);
    auto& editor = *open.editor;
    ASSERT_EQ (editor.activeSlot, 0);

    // A host undo or a session recall switches the processor, not the editor.
    processor.switchToSlotB();
    // In this test the editor learns of the switch only through this message.
    processor.sendChangeMessage();

    EXPECT_TRUE (runUntil ([&] { return editor.activeSlot == 1; }));
    EXPECT_TRUE (editor.slotBButton.isSelected());
    EXPECT_FALSE (editor.slotAButton.isSelected());
    // Slot B's name is "User/Other Slot", so its leaf is shown.
    EXPECT_EQ (editor.presetDisplayButton.getButtonText(), " Other Slot ");

    processor.switchToSlotA();
    processor.sendChangeMessage();
    EXPECT_TRUE (runUntil ([&] { return editor.activeSlot == 0; }));
    EXPECT_TRUE (editor.slotAButton.isSelected());
    EXPECT_FALSE (editor.slotBButton.isSelected());
    // Slot A's name was never set, so it shows " Default " again.
    EXPECT_EQ (editor.presetDisplayButton.getButtonText(), " Default ");
}

struct HideCase
{
    const char* name;
    // true hides the host component around the editor, false hides the editor.
    bool hideTheWindow; // else the editor itself
};

class EditorWhileHidden : public EditorRefresh, public ::testing::WithParamInterface<HideCase>
{
};

TEST_P (EditorWhileHidden, AChangeMadeWhileHiddenShowsWhenVisibleAgain)
{
    const auto& c = GetParam();
    OpenEditor open (processor);
    auto& editor = *open.editor;
    // The cast gives both branches of the conditional the same type.
    juce::Component& hidden = c.hideTheWindow ? static_cast<juce::Component&> (open.host) : editor;

    hidden.setVisible (false);
    ASSERT_FALSE (editor.isShowing());

    processor.setSlotPresetName (0, "User/While Hidden");
    processor.sendChangeMessage();
    // The change message is sent and delivered while nothing is showing.
    runFor (100);

    hidden.setVisible (true);
    // Only 100 ms are allowed and no message follows, so the editor must pick up the change when
    // it becomes visible.
    EXPECT_TRUE (runUntil ([&] { return editor.presetDisplayButton.getButtonText() == " While Hidden "; }, 100))
        << "no further change message comes";
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorWhileHidden,
                          ::testing::Values (HideCase { "editorHidden", false }, HideCase { "windowHidden", true }),
                          NameOfCase());
} // namespace
