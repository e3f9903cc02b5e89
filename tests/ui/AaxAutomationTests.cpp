/*
 * Checks the AAX automation shortcut: while Ctrl and Windows are held with the left button (or no
 * button) and no Shift, a click on a registered control should not reach it, and the editor should
 * report that control's parameter index for its gesture shield instead. TestEditor lays out
 * components that count mouse downs, registers some of them to parameters and marks others by
 * hand. AaxRig builds a processor wrapped as a chosen plugin format, an editor for it and, on
 * request, a desktop window. ScopedLiveInput replaces the platform's key and button state, so each
 * case sets what is held before it clicks and then compares down counts and reported indices.
 */
#include "ui/AaxAutomation.h"
#include "ui/RescaleEditor.h"
#include "ui/UiClock.h"

#include "tests/ui/WindowTestSupport.h"

using namespace velk::test;
using zarAaxAutomation::LiveInputState;

namespace
{
// Registration and the shield are expected to act only when the processor is wrapped as AAX, so
// the tests compare these two wrapper types.
constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;
constexpr auto aax = juce::AudioProcessor::wrapperType_AAX;

// Stands in for the platform's live key and button state.
class ScopedLiveInput
{
public:
    // The lambda captures this, so writes to state after construction (as the test loops make) are
    // seen by the next query without installing the override again.
    explicit ScopedLiveInput (LiveInputState initial = {}) : state (initial)
    {
        zarAaxAutomation::liveInputStateOverride() = [this] { return state; };
    }

    // Empties the override so no lambda pointing at a destroyed object is left behind after the
    // scope ends.
    ~ScopedLiveInput() { zarAaxAutomation::liveInputStateOverride() = nullptr; }

    LiveInputState state;
};

// The fourth field is set true here; the "no button" case clears it by hand. Shift, right and
// middle default to off, so a plain held (true, true) is the shortcut itself.
LiveInputState held (bool ctrl, bool windows, bool shift = false, bool right = false, bool middle = false)
{
    return { ctrl, windows, shift, true, right, middle };
}

// Counts the mouse downs that reach it, which shows whether a click got through the shield.
struct Recorder : public juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

// Left half stands for "gain" (0), right half for "mix" (1).
struct TwoParameterStrip final : public Recorder, public zarAaxAutomation::ParameterHitTest
{
    // Left of the midpoint is parameter 0, anything else is 1. With the strip's width of 200, a
    // click 50 px left of centre (x = 50) gives 0 and 50 px right (x = 150) gives 1.
    int parameterIndexAt (juce::Point<int> p) override { return p.x < getWidth() / 2 ? 0 : 1; }
};

struct RecordingTextEditor final : public juce::TextEditor
{
    // Counts the down and still hands it on to the text editor, so the field behaves normally
    // while the test watches it.
    void mouseDown (const juce::MouseEvent& e) override
    {
        ++downs;
        juce::TextEditor::mouseDown (e);
    }
    int downs = 0;
};

class TestEditor final : public zarAaxAutomation::Editor
{
public:
    explicit TestEditor (TestProcessor& p) : zarAaxAutomation::Editor (p)
    {
        // All children are added before any bounds are set. groupChild and textField are added to
        // their holders instead, so their bounds below are relative to those holders.
        for (auto* c : std::initializer_list<juce::Component*> { &mixControl, &modeControl, &unknownControl,
                                                                 &disabledControl, &group, &textHolder, &strip, &knob })
            addAndMakeVisible (c);
        // groupChild sits inside the registered group, so a shortcut click on it is expected to
        // resolve to the group's parameter, gain (0).
        group.addAndMakeVisible (groupChild);
        // textHolder is registered to mix, yet a click on the text field inside it is expected to
        // reach the field and report no index.
        textHolder.addAndMakeVisible (textField);

        mixControl.setBounds (10, 10, 60, 60);
        modeControl.setBounds (80, 10, 60, 60);
        unknownControl.setBounds (330, 10, 60, 60);
        disabledControl.setBounds (150, 10, 60, 60);
        group.setBounds (220, 10, 100, 60);
        groupChild.setBounds (10, 10, 40, 40);
        textHolder.setBounds (10, 100, 200, 40);
        textField.setBounds (5, 5, 190, 30);
        strip.setBounds (10, 160, 200, 40);
        knob.setBounds (250, 120, 100, 100);

        // Under AAX this marks mixControl with index 1; under VST3 nothing is set.
        registerAaxAutomationParameter (mixControl, p.state, "mix");

        // Registration never marks these; a mark from elsewhere must still be checked.
        modeControl.getProperties().set (zarAaxAutomationParameter, 2);
        // 99 matches no parameter: a shortcut click here is expected to be absorbed while still
        // reporting -1.
        unknownControl.getProperties().set (zarAaxAutomationParameter, 99);

        registerAaxAutomationParameter (disabledControl, p.state, "gain");
        registerAaxAutomationParameter (group, p.state, "gain");
        registerAaxAutomationParameter (textHolder, p.state, "mix");
        registerAaxAutomationParameter (knob, p.state, "mix");
        // The control is registered and then disabled; the shield is expected to let a click
        // through to it and report -1.
        disabledControl.setEnabled (false);

        // A vertical slider with no text box, starting at 0.5, so an upward drag raises its value
        // unless the shield takes the drag.
        knob.setSliderStyle (juce::Slider::LinearVertical);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5);

        // The size is set last; the shield is expected to cover exactly these bounds and follow
        // later resizes.
        setSize (400, 300);
    }

    // Counts clicks that land on the editor itself, where no child covers the point.
    void mouseDown (const juce::MouseEvent&) override { ++backgroundDowns; }

    // Sums every counter except the knob's, so a case can check that exactly one component
    // received the click, or none did.
    int totalDowns() const
    {
        return backgroundDowns + mixControl.downs + modeControl.downs + unknownControl.downs + disabledControl.downs
             + group.downs + groupChild.downs + textHolder.downs + textField.downs + strip.downs;
    }

    Recorder mixControl, modeControl, unknownControl, disabledControl, group, groupChild, textHolder;
    RecordingTextEditor textField;
    TwoParameterStrip strip;
    juce::Slider knob;
    int backgroundDowns = 0;
};

struct AaxRig
{
    explicit AaxRig (juce::AudioProcessor::WrapperType type) : processor (makeProcessorWrappedAs (type)) {}

    // Puts the editor on the desktop. Only tests that send real clicks call this, after checking
    // for a display.
    TestEditor& show()
    {
        window = std::make_unique<DesktopWindow> (*editor, editor->getWidth(), editor->getHeight());
        return *editor;
    }

    // Declaration order matters. processor comes first, so editor's default initialiser can
    // dereference it. Destruction runs in reverse: the window goes first, then the editor, then
    // the processor.
    std::unique_ptr<TestProcessor> processor;
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor> (*processor);
    std::unique_ptr<DesktopWindow> window;
};

juce::Point<float> centreIn (juce::Component& root, juce::Component& c)
{
    // Maps the centre of c into root's coordinates. For example, mixControl at (10, 10, 60, 60)
    // gives (40, 40), and groupChild gives (220 + 10 + 20, 10 + 10 + 20) = (250, 40).
    return root.getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat());
}
} // namespace

//==============================================================================
TEST (AaxShortcut, CtrlAndWindowsWithoutShiftOrOtherButtons)
{
    struct Case
    {
        const char* what;
        LiveInputState live;
        int expected;
    };

    // Only the first two expect mode 1. Holding the left button and holding no button both count,
    // while Shift or a right or middle button cancels the shortcut.
    const Case cases[] = {
        { "Ctrl+Windows", held (true, true), 1 },
        { "Ctrl+Windows, no button", { true, true, false, false, false, false }, 1 },
        { "nothing", held (false, false), 0 },
        { "Ctrl only", held (true, false), 0 },
        { "Windows only", held (false, true), 0 },
        { "Shift+Ctrl+Windows", held (true, true, true), 0 },
        { "Ctrl+Windows, right button", held (true, true, false, true), 0 },
        { "Ctrl+Windows, middle button", held (true, true, false, false, true), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each iteration installs its own override and removes it at the end of the iteration.
        ScopedLiveInput live (c.live);
        EXPECT_EQ (aaxShortcutMode(), c.expected);
    }
}

TEST (AaxAutomation, RegisteringMarksAutomatableParametersInAaxOnly)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        const char* id;
        std::optional<int> property;
    };

    // Under AAX, gain and mix map to 0 and 1, while mode and missing get no property. Under VST3
    // no id is marked.
    const Case cases[] = {
        { aax, "gain", 0 }, { aax, "mix", 1 }, { aax, "mode", std::nullopt }, { aax, "missing", std::nullopt },
        { vst3, "gain", std::nullopt }, { vst3, "mix", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " in " + juce::AudioProcessor::getWrapperTypeDescription (c.type));
        auto processor = makeProcessorWrappedAs (c.type);
        juce::Component control;

        // A stale mark from an earlier registration must not survive in AAX.
        if (c.type == aax)
            control.getProperties().set (zarAaxAutomationParameter, 2);

        registerAaxAutomationParameter (control, processor->state, c.id);

        const auto* value = control.getProperties().getVarPointer (zarAaxAutomationParameter);
        // ASSERT ends the test at the first mismatch, so the dereference of c.property below runs
        // only when a value is expected.
        ASSERT_EQ (value != nullptr, c.property.has_value());
        if (value != nullptr)
        {
            EXPECT_EQ ((int) *value, *c.property);
        }
    }
}

TEST (AaxAutomation, OtherWrappersHaveNoShieldAndReportNoParameter)
{
    VELK_REQUIRE_DISPLAY();
    // The shortcut is held for the whole test, so the click reaching mixControl at the end shows
    // that nothing intercepts it outside AAX.
    ScopedLiveInput live (held (true, true));
    AaxRig rig (vst3);
    auto& editor = rig.show();

    EXPECT_EQ (editor.getGestureShield(), nullptr);
    for (auto* c : std::initializer_list<juce::Component*> { &editor.mixControl, &editor.group, &editor.disabledControl,
                                                             &editor.textHolder, &editor.knob })
        EXPECT_FALSE (c->getProperties().contains (zarAaxAutomationParameter));

    // With no shield, every child and the editor itself are expected to report -1.
    for (auto* c : editor.getChildren())
        EXPECT_EQ (editor.getControlParameterIndex (*c), -1);
    EXPECT_EQ (editor.getControlParameterIndex (editor), -1);

    rig.window->click (centreIn (editor, editor.mixControl));
    EXPECT_EQ (editor.mixControl.downs, 1);
}

TEST (AaxAutomation, ShieldAbsorbsOnlyAutomationClicksOnBoundControls)
{
    VELK_REQUIRE_DISPLAY();
    ScopedLiveInput live;
    AaxRig rig (aax);
    auto& editor = rig.show();
    auto* shield = editor.getGestureShield();
    ASSERT_NE (shield, nullptr);

    struct Case
    {
        const char* what;
        LiveInputState live;
        juce::Component* target;
        juce::Point<float> offset; // from the target's centre
        const int* receiverDowns;  // null: the shield takes the click
        int index;
    };

    // Cases whose receiver is null expect the shield to absorb the click. Otherwise the named
    // counter rises by exactly one. A plain click, Ctrl alone, Shift or a right button all pass
    // through to the control.
    const Case cases[] = {
        { "plain click", held (false, false), &editor.mixControl, {}, &editor.mixControl.downs, -1 },
        { "Ctrl only", held (true, false), &editor.mixControl, {}, &editor.mixControl.downs, -1 },
        { "Shift+Ctrl+Windows", held (true, true, true), &editor.mixControl, {}, &editor.mixControl.downs, -1 },
        { "Ctrl+Windows, right button held", held (true, true, false, true), &editor.mixControl, {},
          &editor.mixControl.downs, -1 },
        { "Ctrl+Windows on a control", held (true, true), &editor.mixControl, {}, nullptr, 1 },
        { "Ctrl+Windows on a child of a control", held (true, true), &editor.groupChild, {}, nullptr, 0 },
        { "Ctrl+Windows on a non-automatable control", held (true, true), &editor.modeControl, {}, nullptr, -1 },
        { "Ctrl+Windows on a control of no parameter", held (true, true), &editor.unknownControl, {}, nullptr, -1 },
        { "Ctrl+Windows on a strip's left half", held (true, true), &editor.strip, { -50.0f, 0.0f }, nullptr, 0 },
        { "Ctrl+Windows on a strip's right half", held (true, true), &editor.strip, { 50.0f, 0.0f }, nullptr, 1 },
        { "Ctrl+Windows on the background", held (true, true), &editor, { 180.0f, 130.0f }, &editor.backgroundDowns, -1 },
        { "Ctrl+Windows on a text field", held (true, true), &editor.textField, {}, &editor.textField.downs, -1 },
        { "Ctrl+Windows on a disabled control", held (true, true), &editor.disabledControl, {},
          &editor.disabledControl.downs, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        live.state = c.live;
        // The shield keeps the last index between clicks. Resetting it means a case that expects
        // -1 cannot pass on a value left over from the case before.
        shield->lastParameterIndex = -1;
        const auto before = editor.totalDowns();
        const auto receiverBefore = c.receiverDowns != nullptr ? *c.receiverDowns : 0;

        // For the background case, the editor's centre (200, 150) plus (180, 130) gives (380,
        // 280). That point is inside the 400×300 editor and outside every child.
        rig.window->click (centreIn (editor, *c.target) + c.offset);

        if (c.receiverDowns != nullptr)
        {
            EXPECT_EQ (*c.receiverDowns, receiverBefore + 1);
            EXPECT_EQ (editor.totalDowns(), before + 1);
        }
        else
        {
            EXPECT_EQ (editor.totalDowns(), before);
        }

        // The index is asked of the shield, not the target; in every case here the target itself
        // answers -1.
        EXPECT_EQ (editor.getControlParameterIndex (*shield), c.index);
        EXPECT_EQ (editor.getControlParameterIndex (*c.target), -1);
    }
}

TEST (AaxAutomation, KnobDoesNotMoveUnderAnAutomationClick)
{
    VELK_REQUIRE_DISPLAY();
    ScopedLiveInput live (held (true, true));
    AaxRig rig (aax);
    auto& editor = rig.show();
    const auto from = centreIn (editor, editor.knob);

    // A 40 px upward drag with the shortcut held must leave the knob at 0.5 and report mix (1).
    // The same drag without the shortcut must raise the value, which shows the knob itself
    // responds.
    rig.window->drag (from, from.translated (0.0f, -40.0f));
    EXPECT_EQ (editor.knob.getValue(), 0.5);
    EXPECT_EQ (editor.getControlParameterIndex (*editor.getGestureShield()), 1);

    live.state = held (false, false);
    rig.window->drag (from, from.translated (0.0f, -40.0f));
    EXPECT_GT (editor.knob.getValue(), 0.5);
}

TEST (AaxAutomation, ModalComponentLetsEverythingThrough)
{
    VELK_REQUIRE_DISPLAY();
    ScopedLiveInput live (held (true, true));
    AaxRig rig (aax);
    auto& editor = rig.show();
    auto& shield = *editor.getGestureShield();
    const auto point = centreIn (editor, editor.mixControl).toInt();

    // The shield's hitTest decides whether it intercepts. While any component is modal it
    // declines, so dialogs and menus receive their clicks, and it claims the point again once the
    // modal state ends.
    EXPECT_TRUE (shield.hitTest (point.x, point.y));

    juce::Component modal;
    modal.enterModalState (false);
    EXPECT_FALSE (shield.hitTest (point.x, point.y));
    modal.exitModalState (0);

    EXPECT_TRUE (shield.hitTest (point.x, point.y));
}

TEST (AaxAutomation, ShieldCoversTheEditorAndStaysOnTop)
{
    // No window or display is needed: child order, bounds and focus are checked directly.
    AaxRig rig (aax);
    auto& editor = *rig.editor;
    auto* shield = editor.getGestureShield();
    ASSERT_NE (shield, nullptr);

    // The last child is the topmost. The shield must stay there when a new child is added and when
    // that child is brought to front.
    EXPECT_EQ (editor.getChildren().getLast(), shield);
    EXPECT_EQ (shield->getBounds(), editor.getLocalBounds());
    EXPECT_FALSE (shield->getWantsKeyboardFocus());

    juce::Component dialog;
    editor.addAndMakeVisible (dialog);
    EXPECT_EQ (editor.getChildren().getLast(), shield);

    dialog.toFront (false);
    EXPECT_EQ (editor.getChildren().getLast(), shield);

    editor.setSize (500, 350);
    EXPECT_EQ (shield->getBounds(), juce::Rectangle<int> (500, 350));
}

// The size wrapper is what the host talks to: it must pass the question on, and its size menu (a
// modal call-out inside the editor) must never be shielded.
TEST (AaxAutomation, SizeWrapperForwardsTheQuestionAndItsMenuIsNotShielded)
{
    VELK_REQUIRE_DISPLAY();
    // A fixed clock and a separate settings home keep the wrapper's timers and saved size
    // independent of the machine's clock and settings.
    zarnok::ui::ScopedClockOverride clock;
    ScopedSettingsHome settings;
    ScopedLiveInput live (held (true, true));

    auto processor = makeProcessorWrappedAs (aax);
    auto inner = std::make_unique<TestEditor> (*processor);
    auto& editor = *inner;
    // inner is moved into the wrapper, so the test keeps only the editor reference taken
    // beforehand.
    zarRescale::Editor wrapper (*processor, std::move (inner), "VELK", juce::Font (18.0f));
    HostWindow host (wrapper);
    DesktopWindow window (host, host.getWidth(), host.getHeight());
    auto& shield = *editor.getGestureShield();
    for (int tick = 0; tick < 2; ++tick)
        wrapper.getSurface().timerCallback(); // lets the starting size commit, so the menu may open

    // The click is shielded. Asked through the wrapper, the shield reports mix (1) and the control
    // itself reports -1.
    window.click (host.centreOf (editor.mixControl));
    EXPECT_EQ (editor.mixControl.downs, 0);
    EXPECT_EQ (wrapper.getControlParameterIndex (shield), 1);
    EXPECT_EQ (wrapper.getControlParameterIndex (editor.mixControl), -1);

    // The shortcut is released so this click opens the size menu rather than being shielded.
    live.state = held (false, false);
    window.click (host.centreOf (wrapper.getSurface().getResizeButton()));
    ASSERT_NE (wrapper.getSurface().getSizeMenuBox(), nullptr);
    // With the menu open the shield is still the topmost child; its hitTest, not its z-order, is
    // what lets the menu through.
    EXPECT_EQ (editor.getChildren().getLast(), &shield);

    live.state = held (true, true);
    const auto point = centreIn (editor, editor.mixControl).toInt();
    EXPECT_FALSE (shield.hitTest (point.x, point.y));

    // Destroying the menu ends its modal state, so the shield claims the point again.
    wrapper.getSurface().destroySizeMenu();
    EXPECT_TRUE (shield.hitTest (point.x, point.y));
}
