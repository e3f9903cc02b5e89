/*
 * Checks both directions of each control's parameter binding in an open editor. A user drag or
 * click must set the parameter within one begin/end gesture pair that touches no other parameter,
 * and a value set by the host must appear in the control. A second table checks that a double
 * click or an alt-click on each knob returns its parameter to the default. Both tables are
 * value-parameterised suites named per row, and rows for settings-panel controls open that panel
 * first.
 */
#include "editor/EditorTestSupport.h"

namespace
{
using namespace velk::test;
using Editor = VelkAudioProcessorEditor;
namespace ids = ParamIDs;

// A vertical drag inside a control; the knobs and faders take 500 px and the delay box 750 px for
// their full range.
void dragIn (OpenEditor& open, juce::Component& c, juce::Point<float> from, float dy)
{
    // "from" is in the control's own coordinates, and pointIn turns it into the window point the
    // drag starts at. A positive dy drags downwards.
    const auto start = open.pointIn (c, from);
    open.window->drag (start, start + juce::Point<float> (0.0f, dy));
}

void dragKnob (OpenEditor& open, juce::Component& knob, float dy) { dragIn (open, knob, knob.getLocalBounds().getCentre().toFloat(), dy); }
// Faders are grabbed at a fixed local point, 40 px across and 150 px down, rather than at their
// centre.
void dragFader (OpenEditor& open, juce::Component& fader, float dy) { dragIn (open, fader, { 40.0f, 150.0f }, dy); }

// One row per bound control: how the user moves it, the normalised value expected afterwards, a
// normalised value for the host to set, and a check that the control shows that value.
struct BindingCase
{
    const char* name;
    const char* parameterId;
    bool inSettingsPanel;
    void (*moveByUser) (OpenEditor&);
    float normalisedAfterUser;
    float normalisedFromHost;
    // Receives the plain value, so the knob, fader and delay checks compare it against what the
    // control displays rather than the 0..1 form.
    bool (*showsHostValue) (Editor&, float plain);
};

bool near (double a, double b) { return std::abs (a - b) < 1.0e-3; }

// Expected values follow from the drag ranges. An upward 100 px drag over 500 px moves 0.2, so a
// knob expected at 0.7 started from 0.5, and the delay box's 75 px over 750 px moves 0.1 from 0.
// For the limiter, one click gives 0.5 and the host's 1.0 shows AGGRO: the middle and the last of
// its three choices.
const BindingCase bindingCases[] = {
    { "compressionKnob", ids::velkCompression, false, [] (OpenEditor& o) { dragKnob (o, o.editor->compressionKnob, -100.0f); },
      0.7f, 0.25f, [] (Editor& e, float v) { return near (e.compressionKnob.getValue(), v); } },
    { "outputKnob", ids::velkOutput, false, [] (OpenEditor& o) { dragKnob (o, o.editor->outputKnob, -100.0f); },
      0.7f, 0.25f, [] (Editor& e, float v) { return near (e.outputKnob.getValue(), v); } },
    { "inputFader", ids::inputGain, false, [] (OpenEditor& o) { dragFader (o, o.editor->inputFader, -100.0f); },
      0.7f, 0.25f, [] (Editor& e, float v) { return near (e.inputFader.getValue(), v); } },
    { "outputFader", ids::outputGain, false, [] (OpenEditor& o) { dragFader (o, o.editor->outputFader, 100.0f); },
      0.3f, 0.75f, [] (Editor& e, float v) { return near (e.outputFader.getValue(), v); } },
    { "bypassButton", ids::bypassOn, false, [] (OpenEditor& o) { o.click (o.editor->bypassButton); },
      1.0f, 1.0f, [] (Editor& e, float) { return e.bypassButton.getToggleState() && ! e.ledImage.isVisible(); } },
    { "hpfKnob", ids::hpfHz, true, [] (OpenEditor& o) { dragKnob (o, o.editor->hpfKnob, -100.0f); },
      0.2f, 0.5f, [] (Editor& e, float v) { return near (e.hpfKnob.getValue(), v); } },
    { "mixKnob", ids::globalMix, true, [] (OpenEditor& o) { dragKnob (o, o.editor->mixKnob, 100.0f); },
      0.8f, 0.5f, [] (Editor& e, float v) { return near (e.mixKnob.getValue(), v); } },
    { "lpfKnob", ids::lpfHz, true, [] (OpenEditor& o) { dragKnob (o, o.editor->lpfKnob, 100.0f); },
      0.8f, 0.5f, [] (Editor& e, float v) { return near (e.lpfKnob.getValue(), v); } },
    { "polarityButton", ids::wetPolarity, true, [] (OpenEditor& o) { o.click (o.editor->polarityButton); },
      1.0f, 1.0f, [] (Editor& e, float) { return e.polarityButton.getToggleState() && e.polarityButton.getButtonText() == "PH 180"; } },
    { "filterPositionButton", ids::filterButton, true, [] (OpenEditor& o) { o.click (o.editor->filterPositionButton); },
      1.0f, 1.0f, [] (Editor& e, float) { return e.filterPositionButton.getToggleState() && e.filterPositionButton.getButtonText() == "FILTERS: POST"; } },
    { "channelModeButton", ids::channelMode, true, [] (OpenEditor& o) { o.click (o.editor->channelModeButton); },
      1.0f, 1.0f, [] (Editor& e, float) { return e.channelModeButton.getToggleState() && e.channelModeButton.getButtonText() == "DUAL MONO"; } },
    { "limiterModeButton", ids::limiterButton, true, [] (OpenEditor& o) { o.click (o.editor->limiterModeButton); },
      0.5f, 1.0f, [] (Editor& e, float) { return e.limiterModeButton.getButtonText() == "AGGRO"; } },
    { "delayControl", ids::msDelayForPhase, true, [] (OpenEditor& o) { dragIn (o, o.editor->delayControl, { 30.0f, 16.0f }, -75.0f); },
      0.1f, 0.5f, [] (Editor& e, float v) { return near (e.delayControl.getDisplayValue(), v); } },
};

class EditorBinding : public ::testing::TestWithParam<BindingCase>
{
protected:
    void SetUp() override { VELK_REQUIRE_DISPLAY(); }

    VelkAudioProcessor processor;
};

TEST_P (EditorBinding, TheUserMovesTheParameterInOneGesture)
{
    const auto& c = GetParam();
    OpenEditor open (processor);
    if (c.inSettingsPanel)
        open.openSettingsPanel();

    // Counting starts only after the settings panel is open, so the only gestures seen are those
    // of the user's move.
    GestureCounter gestures (processor);
    c.moveByUser (open);
    // Gives queued editor and parameter updates time to arrive before the values are read.
    runFor (20);

    EXPECT_NEAR (parameterOf (processor, c.parameterId).getValue(), c.normalisedAfterUser, 0.01f);
    EXPECT_EQ (gestures.begins (c.parameterId), 1);
    EXPECT_EQ (gestures.ends (c.parameterId), 1);
    // Together with the two counts above, a single begin on the whole processor means the move
    // touched this parameter alone.
    EXPECT_EQ (gestures.totalBegins(), 1) << "no other parameter was touched";
}

TEST_P (EditorBinding, TheControlFollowsTheHost)
{
    const auto& c = GetParam();
    OpenEditor open (processor);

    auto& parameter = parameterOf (processor, c.parameterId);
    parameter.setValueNotifyingHost (c.normalisedFromHost);
    // The value is read back from the parameter instead of converting c.normalisedFromHost. A
    // parameter that snaps the value it is given is therefore compared at what it really holds.
    const auto plain = parameter.convertFrom0to1 (parameter.getValue());

    // Polled rather than checked once, since the control may update only after the call that set
    // the parameter has returned.
    EXPECT_TRUE (runUntil ([&] { return c.showsHostValue (*open.editor, plain); }, 1000)) << "host value " << plain;
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorBinding, ::testing::ValuesIn (bindingCases),
                          NameOfCase());

//==============================================================================
struct KnobCase
{
    const char* name;
    const char* parameterId;
    bool inSettingsPanel;
    // A pointer to an editor member, so one table covers every knob; it is applied to whichever
    // editor the test opens.
    InteractiveSlider Editor::*knob;
    bool altClick;
};

class EditorKnobReset : public ::testing::TestWithParam<KnobCase>
{
protected:
    void SetUp() override { VELK_REQUIRE_DISPLAY(); }

    VelkAudioProcessor processor;
};

TEST_P (EditorKnobReset, ReturnsTheParameterToItsDefault)
{
    const auto& c = GetParam();
    OpenEditor open (processor);
    if (c.inSettingsPanel)
        open.openSettingsPanel();
    // Keeps the clicks that opened the settings panel from pairing with the first click below into
    // a double click.
    open.waitOutDoubleClick();

    auto& parameter = parameterOf (processor, c.parameterId);
    const auto defaultValue = parameter.getDefaultValue();
    // Moves the parameter to the side away from its default, so a reset has a visible distance to
    // cover. A default of 0.8 gives 0.3, and a default of 0.2 gives 0.7.
    parameter.setValueNotifyingHost (defaultValue > 0.5f ? 0.3f : 0.7f);
    auto& knob = (*open.editor).*(c.knob);
    // The knob must show the host value before it is clicked, so the reset starts from a knob that
    // agrees with its parameter.
    ASSERT_TRUE (runUntil ([&] { return std::abs (parameter.convertTo0to1 ((float) knob.getValue()) - parameter.getValue()) < 1.0e-4f; }));

    const auto centre = open.centreOf (knob);
    if (c.altClick)
    {
        ScopedModifiers held (altKey);
        open.window->click (centre);
    }
    else
    {
        // Two clicks in quick succession at the same spot make the double click.
        open.window->click (centre);
        open.window->click (centre);
    }
    runFor (20);

    EXPECT_NEAR (parameter.getValue(), defaultValue, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (
    Editor, EditorKnobReset,
    ::testing::Values (KnobCase { "compressionDoubleClick", ids::velkCompression, false, &Editor::compressionKnob, false },
                       KnobCase { "compressionAltClick", ids::velkCompression, false, &Editor::compressionKnob, true },
                       KnobCase { "outputDoubleClick", ids::velkOutput, false, &Editor::outputKnob, false },
                       KnobCase { "outputAltClick", ids::velkOutput, false, &Editor::outputKnob, true },
                       KnobCase { "hpfDoubleClick", ids::hpfHz, true, &Editor::hpfKnob, false },
                       KnobCase { "hpfAltClick", ids::hpfHz, true, &Editor::hpfKnob, true },
                       KnobCase { "mixDoubleClick", ids::globalMix, true, &Editor::mixKnob, false },
                       KnobCase { "mixAltClick", ids::globalMix, true, &Editor::mixKnob, true },
                       KnobCase { "lpfDoubleClick", ids::lpfHz, true, &Editor::lpfKnob, false },
                       KnobCase { "lpfAltClick", ids::lpfHz, true, &Editor::lpfKnob, true }),
    NameOfCase());
} // namespace
