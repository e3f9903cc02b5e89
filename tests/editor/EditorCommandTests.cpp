/*
 * Presses keys and clicks controls on an open editor and checks what each one reaches. The
 * shortcut tests take a Picture of the settings panel, active slot, bypass, slot B's compression
 * and the active preset name before and after a key, and require that exactly the expected field
 * changed. Further tests cover shortcuts blocked while off, while typing or behind a dialog, and
 * preset stepping that wraps. They also cover the limiter's three-way cycle, A/B switching and
 * copying, and the info panel closing on outside clicks. Last come the info panel's buttons and
 * call-outs, observed through a recording URL launcher, the settings file and a listening
 * instance.
 */
#include "editor/ButtonColours.h"
#include "engine/ParameterIds.h"
#include "editor/EditorTestSupport.h"
#include "ui/DialogContents.h"
#include "ui/ShortcutSetting.h"
#include "ui/UiClock.h"

#include <optional>

using namespace velk::test;

namespace
{
// The clock stands still, so a flash stays up until the test has looked at it.
class EditorCommands : public ::testing::Test
{
protected:
    void SetUp() override { VELK_REQUIRE_DISPLAY(); }

    zarnok::ui::ScopedClockOverride clock;
};

// The key code is always the upper-case letter, and shift is set only for an upper-case input. 'a'
// gives code 'A', no modifiers and text 'a'; 'A' gives code 'A', shift and text 'A'.
juce::KeyPress letter (char c)
{
    const auto upper = juce::CharacterFunctions::isUpperCase ((juce::juce_wchar) c);
    return { (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c),
             upper ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), (juce::juce_wchar) c };
}

juce::KeyPress arrow (int keyCode, bool shift)
{
    // Arrow keys carry no text character, only the key code and the optional shift.
    return { keyCode, shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), 0 };
}

// What each shortcut may change, read from the processor and the editor.
struct Picture
{
    bool settingsShown = false;
    int slot = 0;
    float bypass = 0.0f;
    float compressionInB = 0.0f;
    juce::String preset;

    // Slot B's compression is read from slot 1 whichever slot is active, while the preset name is
    // that of the active slot.
    static Picture of (OpenEditor& e)
    {
        return { e.editor->settingsPanel.isVisible(), e.processor.getActiveSlot(), livePlain (e.processor, ParamIDs::bypassOn),
                 slotPlain (e.processor, 1, ParamIDs::velkCompression), slotName (e.processor, e.processor.getActiveSlot()) };
    }
};

enum class Effect { none, settings, slot, bypass, copy, browser, preset };

struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    Effect effect;
};

// Built once on the first call. Each letter appears in both cases, and the plain arrows and X are
// rows that must be ignored.
const std::vector<KeyCase>& keyTable()
{
    static const std::vector<KeyCase> table {
        { "I", letter ('I'), Effect::settings },   { "i", letter ('i'), Effect::settings },
        { "A", letter ('A'), Effect::slot },       { "a", letter ('a'), Effect::slot },
        { "B", letter ('B'), Effect::bypass },     { "b", letter ('b'), Effect::bypass },
        { "C", letter ('C'), Effect::copy },       { "c", letter ('c'), Effect::copy },
        { "P", letter ('P'), Effect::browser },    { "p", letter ('p'), Effect::browser },
        { "Shift+Right", arrow (juce::KeyPress::rightKey, true), Effect::preset },
        { "Shift+Left", arrow (juce::KeyPress::leftKey, true), Effect::preset },
        { "Right", arrow (juce::KeyPress::rightKey, false), Effect::none },
        { "Left", arrow (juce::KeyPress::leftKey, false), Effect::none },
        { "X", letter ('X'), Effect::none },
    };
    return table;
}

// Live compression away from what B holds, so a copy into B shows.
void makeLiveDifferFromB (OpenEditor& e, int round)
{
    // Each round sets a new live value: round % 16 gives 1.0 to 8.5 in steps of 0.5, so round 3,
    // for example, sets 2.5.
    setPlain (e.processor, ParamIDs::velkCompression, 1.0f + 0.5f * (float) (round % 16));
    if (e.processor.getActiveSlot() == 1)
        return;
    // If B already holds the value just set, 9.5 makes live and B differ, because it lies beyond
    // the 1.0 to 8.5 that the rounds produce.
    if (slotPlain (e.processor, 1, ParamIDs::velkCompression) == livePlain (e.processor, ParamIDs::velkCompression))
        setPlain (e.processor, ParamIDs::velkCompression, 9.5f);
}

// Each watched value must change when, and only when, it is the expected effect. An extra side
// effect therefore fails as surely as a missing one.
void expectOnly (Effect effect, const Picture& before, const Picture& after, const char* name)
{
    EXPECT_EQ (after.settingsShown != before.settingsShown, effect == Effect::settings) << name;
    EXPECT_EQ (after.slot != before.slot, effect == Effect::slot) << name;
    EXPECT_EQ (after.bypass != before.bypass, effect == Effect::bypass) << name;
    // A switch changes which slot is live, and with it what these two read.
    if (effect != Effect::slot)
    {
        EXPECT_EQ (after.compressionInB != before.compressionInB, effect == Effect::copy) << name;
        EXPECT_EQ (after.preset != before.preset, effect == Effect::preset) << name;
    }
}
} // namespace

TEST_F (EditorCommands, EachShortcutDoesItsOneThingInEitherCase)
{
    OpenEditor e;
    int round = 0;
    for (const auto& c : keyTable())
    {
        // round++ gives every key a fresh live value, so a copy made by this key is not hidden by
        // an earlier one.
        makeLiveDifferFromB (e, round++);
        const auto before = Picture::of (e);

        // press reports whether the editor consumed the key; only keys with an effect may consume
        // it.
        const auto used = e.press (c.key);

        EXPECT_EQ (used, c.effect != Effect::none) << c.name;
        expectOnly (c.effect, before, Picture::of (e), c.name);
    }
}

TEST_F (EditorCommands, NoShortcutActsWhileOffWhileTypingOrBehindADialog)
{
    struct Condition
    {
        const char* what;
        std::function<void (OpenEditor&, juce::TextEditor&)> apply;
        bool typing = false;
    };
    const Condition conditions[] = {
        { "shortcuts off", [] (OpenEditor& e, juce::TextEditor&) { e.processor.uiShortcutsFlags = 0; } },
        { "text field focused",
          [] (OpenEditor& e, juce::TextEditor& field)
          {
              // Once added to the editor, the field can take the keyboard focus that the loop
              // below hands it before every key.
              e.editor->addAndMakeVisible (field);
              field.setBounds (300, 480, 150, 24);
          },
          true },
        { "dialog open",
          [] (OpenEditor& e, juce::TextEditor&)
          {
              showConfirmDialog (e.editor.get(), "Question", "Keys go to me", "OK", "CANCEL", [] (int) {});
              // An ASSERT here leaves only the lambda, but the failure is still recorded against
              // the test.
              ASSERT_EQ (e.editor->dialogCount, 1);
          } },
    };

    for (const auto& condition : conditions)
    {
        OpenEditor e;
        juce::TextEditor field;
        condition.apply (e, field);
        makeLiveDifferFromB (e, 3);
        const auto before = Picture::of (e);

        for (const auto& c : keyTable())
        {
            // A late focus event from the window manager may hand the focus back to the editor.
            if (condition.typing)
            {
                field.grabKeyboardFocus();
                ASSERT_TRUE (runUntil ([&] { return field.hasKeyboardFocus (false); })) << c.name;
            }

            // The shortcut listener is asked directly and must decline each key. The key is then
            // also delivered through the window as a real press.
            EXPECT_FALSE (e.editor->infoKeyListener->keyPressed (c.key, e.editor.get())) << condition.what << ": " << c.name;
            e.window->pressKey (c.key); // to whatever has the focus, as typed
        }

        // One picture taken after all the keys is compared with the one from before, so any single
        // key's effect shows.
        expectOnly (Effect::none, before, Picture::of (e), condition.what);
        // Detaches the field while the editor still exists; the field, declared after e, is
        // destroyed before it.
        e.editor->removeChildComponent (&field);
    }
}

TEST_F (EditorCommands, PreviousAndNextWrapAroundTheList)
{
    OpenEditor e;
    e.editor->refreshPresetList();
    const auto& list = e.editor->presetList;
    // At least three entries are needed so that the first, second and last names are distinct.
    ASSERT_GE (list.size(), 3u);
    const auto first = list.front().name, second = list[1].name, last = list.back().name;

    struct Case
    {
        const char* what;
        juce::String from;
        bool next;
        juce::String expected;
    };
    // A name that is not in the list steps as if from the first entry: next gives the second
    // entry, and previous wraps to the last.
    const Case cases[] = {
        { "next from the last", last, true, first },
        { "previous from the first", first, false, last },
        { "next from a preset not in the list", "User/Deleted meanwhile", true, second },
        { "previous from a preset not in the list", "User/Deleted meanwhile", false, last },
    };

    for (const auto& c : cases)
    {
        // Set on the editor's snapshot of the active slot, which is where the step starts from.
        e.editor->slotSnapshots[(size_t) e.editor->activeSlot].presetName = c.from;
        EXPECT_TRUE (e.press (arrow (c.next ? juce::KeyPress::rightKey : juce::KeyPress::leftKey, true))) << c.what;
        // Compared ignoring case.
        EXPECT_TRUE (slotName (e.processor, e.processor.getActiveSlot()).equalsIgnoreCase (c.expected))
            << c.what << ": got " << slotName (e.processor, e.processor.getActiveSlot());
    }
}

TEST_F (EditorCommands, TheLimiterButtonCyclesOffSafeAggroWithOneGesturePerClick)
{
    // Counts gestures on the limiter parameter. mostOpen is the largest number of gestures open at
    // once, and endedBeforeBegun marks an end that arrived without a begin.
    struct Gestures final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            starting ? ++begun : ++ended;
            endedBeforeBegun = endedBeforeBegun || ended > begun;
            mostOpen = juce::jmax (mostOpen, begun - ended);
        }
        int begun = 0, ended = 0, mostOpen = 0;
        bool endedBeforeBegun = false;
    } gestures;

    OpenEditor e;
    auto& limiter = parameterOf (e.processor, ParamIDs::limiterButton);
    // Starts at OFF before the listener is added, so this change is not counted.
    limiter.setValueNotifyingHost (0.0f);
    limiter.addListener (&gestures);

    // The limiter button lives on the settings panel, which 'i' opens.
    ASSERT_TRUE (e.press (letter ('i')));
    ASSERT_TRUE (e.editor->settingsPanel.isVisible());

    // Three clicks step OFF to SAFE to AGGRO and back to OFF, so the choice index ends at 0.
    for (const auto* expected : { "SAFE", "AGGRO", "OFF" })
    {
        e.click (e.editor->limiterModeButton);
        EXPECT_EQ (e.editor->limiterModeButton.getButtonText(), expected);
    }
    EXPECT_EQ (VelkAudioProcessorEditor::getChoiceIndex (e.processor.apvts, ParamIDs::limiterButton), 0);

    limiter.removeListener (&gestures);
    EXPECT_EQ (gestures.begun, 3);
    EXPECT_EQ (gestures.ended, 3);
    // A mostOpen of 1 means each click ended its gesture before the next one began.
    EXPECT_EQ (gestures.mostOpen, 1);
    EXPECT_FALSE (gestures.endedBeforeBegun);
}

TEST_F (EditorCommands, PressingATwiceGoesToBAndBackWithoutAFlash)
{
    OpenEditor e;
    // The first 'a' moves from A (0) to B (1), and the second moves back to A. Processor, editor
    // and both buttons must agree each time.
    for (const auto expected : { 1, 0 })
    {
        ASSERT_TRUE (e.press (letter ('a')));
        EXPECT_EQ (e.processor.getActiveSlot(), expected);
        EXPECT_EQ (e.editor->activeSlot, expected);
        EXPECT_EQ (e.editor->slotAButton.isSelected(), expected == 0);
        EXPECT_EQ (e.editor->slotBButton.isSelected(), expected == 1);
    }
    EXPECT_FALSE (e.editor->clickFlash.isVisible());
}

TEST_F (EditorCommands, ClickingTheActiveSlotRefreshesItAndFlashesButStays)
{
    OpenEditor e;
    // The slot is renamed in the processor only, so the button text can change only if the click
    // reads the slot again.
    e.processor.setSlotPresetName (0, "User/Renamed behind the editor");

    e.click (e.editor->slotAButton);

    EXPECT_EQ (e.processor.getActiveSlot(), 0);
    EXPECT_EQ (e.editor->activeSlot, 0);
    EXPECT_TRUE (e.editor->slotAButton.isSelected());
    // The name is shown without its folder prefix, padded by one space on each side.
    EXPECT_EQ (e.editor->presetDisplayButton.getButtonText(), " Renamed behind the editor ");
    EXPECT_TRUE (e.flashesOn (e.editor->slotAButton));
}

// Before the first preparation the processor refuses to switch to the empty B; the editor must
// show the slot the processor is really in.
TEST_F (EditorCommands, ASwitchTheProcessorRefusesLeavesALit)
{
    struct Case
    {
        const char* what;
        std::function<void (OpenEditor&)> ask;
    };
    const Case cases[] = {
        { "click on B", [] (OpenEditor& e) { e.click (e.editor->slotBButton); } },
        { "A key", [] (OpenEditor& e) { e.press (letter ('A')); } },
    };

    for (const auto& c : cases)
    {
        // Opened with false, so the processor has not yet been prepared when the switch is asked
        // for.
        OpenEditor e (false);
        c.ask (e);
        EXPECT_EQ (e.processor.getActiveSlot(), 0) << c.what;
        EXPECT_EQ (e.editor->activeSlot, 0) << c.what;
        EXPECT_TRUE (e.editor->slotAButton.isSelected()) << c.what;
        EXPECT_FALSE (e.editor->slotBButton.isSelected()) << c.what;

        // The same request after prepareToPlay must succeed, which shows the earlier refusal came
        // from the missing preparation alone.
        e.processor.prepareToPlay (48000.0, 512);
        c.ask (e);
        EXPECT_EQ (e.editor->activeSlot, 1) << c.what << " once prepared";
        EXPECT_TRUE (e.editor->slotBButton.isSelected()) << c.what << " once prepared";
    }
}

// A flash on the target slot is what a successful copy looks like; a failed one must not look the same.
TEST_F (EditorCommands, CWhenTheCopyFailsDoesNotFlashLikeASuccess)
{
    OpenEditor e;
    const auto storedInB = slotPlain (e.processor, 1, ParamIDs::velkCompression);
    setPlain (e.processor, ParamIDs::velkCompression, storedInB + 1.0f);
    // A live state too large for a slot cannot be captured, so the copy fails.
    e.processor.apvts.state.setProperty ("padding", juce::String::repeatedString ("x", 1100000), nullptr);

    ASSERT_TRUE (e.press (letter ('c')));

    // B keeps its old value, and no flash appears either on the slot button or as the shared click
    // flash.
    EXPECT_EQ (slotPlain (e.processor, 1, ParamIDs::velkCompression), storedInB);
    EXPECT_FALSE (e.flashesOn (e.editor->slotBButton));
    EXPECT_FALSE (e.editor->clickFlash.isVisible());
    e.processor.apvts.state.removeProperty ("padding", nullptr);
}

TEST_F (EditorCommands, AClickOutsideClosesTheInfoPanelButNotOnItOrBehindADialog)
{
    juce::Component elsewhere;
    // A second window on the desktop, moved to x 800, receives the clicks that count as outside
    // the editor.
    DesktopWindow otherWindow (elsewhere, 200, 200, false);
    elsewhere.setTopLeftPosition (800, 100);

    struct Case
    {
        const char* what;
        bool dialogOpen;
        std::function<void (OpenEditor&, DesktopWindow&)> click;
        bool staysOpen;
    };
    const Case cases[] = {
        { "in another window", false, [] (OpenEditor&, DesktopWindow& w) { w.click ({ 100.0f, 100.0f }); }, false },
        { "on the editor's background", false, [] (OpenEditor& e, DesktopWindow&) { e.window->click ({ 480.0f, 510.0f }); }, false },
        { "inside the panel", false,
          [] (OpenEditor& e, DesktopWindow&) { e.window->click (e.centreOf (e.editor->infoPanel).translated (0.0f, 100.0f)); }, true },
        // The logo toggles the panel itself: had the click also counted as outside, the panel would
        // close on the press and open again on the release.
        { "on the logo", false, [] (OpenEditor& e, DesktopWindow&) { e.click (e.editor->logoHitbox); }, false },
        { "in another window behind a dialog", true, [] (OpenEditor&, DesktopWindow& w) { w.click ({ 100.0f, 100.0f }); }, true },
    };

    for (const auto& c : cases)
    {
        OpenEditor e;
        // Every case starts with the info panel opened by a click on the logo.
        e.click (e.editor->logoHitbox);
        ASSERT_TRUE (e.editor->infoPanel.isVisible()) << c.what;
        if (c.dialogOpen)
            showConfirmDialog (e.editor.get(), "Question", "Still there?", "OK", "CANCEL", [] (int) {});

        c.click (e, otherWindow);
        // Gives the panel time to close before it is checked.
        runFor (50);

        EXPECT_EQ (e.editor->infoPanel.isVisible(), c.staysOpen) << c.what;
    }
}

namespace
{
// Records the pages the editor asks the system to open, and opens none.
struct LaunchedPages
{
    // Swaps its recorder into the editor's static launcher with std::exchange and keeps the
    // launcher it replaced. The recorder reports each page as opened.
    LaunchedPages()
        : previous (std::exchange (VelkAudioProcessorEditor::urlLauncher(), [this] (const juce::URL& url)
                                   {
                                       pages.add (url.toString (false));
                                       return true;
                                   }))
    {
    }

    // Puts back the launcher it replaced.
    ~LaunchedPages() { VelkAudioProcessorEditor::urlLauncher() = previous; }

    juce::StringArray pages;
    std::function<bool (const juce::URL&)> previous;
};

// Where a build ships the manual: in the VST3 bundle's resources, and beside the standalone program.
enum class ShippedManual { none, inBundle, besideProgram };

// For a program at X/bin/prog, inBundle gives X/Resources/VELK Manual.html and besideProgram gives
// X/bin/VELK Manual.html.
juce::File manualFile (ShippedManual where)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const juce::String name ("VELK Manual.html");
    return where == ShippedManual::inBundle ? program.getParentDirectory().getSiblingFile ("Resources").getChildFile (name)
                                            : program.getSiblingFile (name);
}

// Puts a manual there for the test program, and takes it (and a folder made for it) away again.
struct ScopedManual
{
    // With none, file stays empty, and both the constructor and the destructor then do nothing.
    explicit ScopedManual (ShippedManual where) : file (where == ShippedManual::none ? juce::File() : manualFile (where))
    {
        if (file == juce::File())
            return;
        // Recorded before createDirectory, so the destructor removes the folder only when this
        // object made it.
        madeFolder = ! file.getParentDirectory().isDirectory();
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<html><body>manual</body></html>");
    }

    ~ScopedManual()
    {
        if (file == juce::File())
            return;
        file.deleteFile();
        if (madeFolder)
            file.getParentDirectory().deleteFile();
    }

    juce::File file;
    bool madeFolder = false;
};

// Another instance of the same kind listening for the shortcut switch. It joins the list directly, so
// that a standalone app that told others would be caught too (its own instances never join).
struct ListeningInstance
{
    explicit ListeningInstance (juce::AudioProcessor::WrapperType wrapper)
    {
        // Uses the key VELK with the wrapper type as id. Each notification bumps told, and the
        // shared state is written to word.
        subscription.key = "VELK";
        subscription.id = (int) wrapper;
        subscription.stateOut = &word;
        subscription.callback = [this] { ++told; };
        shortcutSubscriptionList().add (&subscription);
    }

    std::atomic<std::uint32_t> word { 0 };
    int told = 0;
    zarUiShortcuts::Subscription subscription; // last, so it leaves the list before the word goes
};

// True when the enabled bit is set in the word.
bool shortcutsOn (const std::atomic<std::uint32_t>& word) { return (word.load() & zarUiShortcuts::enabledBit) != 0; }

// A SafePointer turns null once its call-out is deleted, so a deleted call-out counts as not
// showing.
bool showing (const juce::Component::SafePointer<juce::Component>& callout)
{
    return callout != nullptr && callout->isVisible();
}
} // namespace

// The info panel's buttons and the two call-outs, seen from outside: the page the system is asked to
// open, the shortcut switch on disk, at another instance and on its button, and which call-out is open.
TEST_F (EditorCommands, InfoPanelButtonsAndCallOutsReachWhatTheyStandFor)
{
    using Wrapper = juce::AudioProcessor::WrapperType;
    for (const auto where : { ShippedManual::inBundle, ShippedManual::besideProgram })
        ASSERT_FALSE (manualFile (where).exists()) << "a manual beside the test program would answer every case";

    const auto fileUrl = [] (ShippedManual where) { return juce::URL (manualFile (where)).toString (false); };
    // The page expected when no manual file is found.
    const juce::String productPage (VelkAudioProcessorEditor::productPageAddress);
    const auto openInfoPanel = [] (OpenEditor& e)
    {
        e.click (e.editor->logoHitbox);
        ASSERT_TRUE (runUntil ([&] { return e.editor->infoPanel.isShowing(); }));
    };

    // fileBefore is written to the settings file before the editor opens. onAfter is the expected
    // state after the click, and anotherInstanceTold says whether the listening instance gets
    // notified.
    struct Shortcuts
    {
        const char* fileBefore;
        bool onAfter, anotherInstanceTold;
    };
    // arrange prepares the editor and act is the action under test. page is the expected launched
    // page, empty when none, and the two flags say which call-out should show afterwards.
    struct Case
    {
        const char* what;
        Wrapper wrapper;
        ShippedManual manual;
        std::optional<Shortcuts> shortcuts;
        std::function<void (OpenEditor&)> arrange, act;
        juce::String page;
        bool browserOpen, menuOpen;
    };

    const auto clickManual = [] (OpenEditor& e) { e.click (e.editor->manualButton); };
    const auto clickShortcuts = [] (OpenEditor& e) { e.click (e.editor->shortcutsButton); };
    // In the plug-in case, shortcuts start on from the file, and one click turns them off and
    // tells the listening instance. In the standalone case they start off and turn on, and the
    // instance is not told.
    const auto vst3 = juce::AudioProcessor::wrapperType_VST3;

    // A click would let the framework close the open call-out first, as a click outside it; the key and
    // the editor's own call leave the closing to the call-out being opened.
    const Case cases[] = {
        { "MANUAL with the manual in the bundle", vst3, ShippedManual::inBundle, {}, openInfoPanel, clickManual,
          fileUrl (ShippedManual::inBundle), false, false },
        { "MANUAL with the manual beside the program", juce::AudioProcessor::wrapperType_Standalone, ShippedManual::besideProgram,
          {}, openInfoPanel, clickManual, fileUrl (ShippedManual::besideProgram), false, false },
        { "MANUAL with no manual shipped", vst3, ShippedManual::none, {}, openInfoPanel, clickManual, productPage, false, false },
        { "SHORTCUTS off in a plug-in", vst3, ShippedManual::none, Shortcuts { "1\n", false, true }, openInfoPanel,
          clickShortcuts, {}, false, false },
        { "SHORTCUTS on in the standalone app", juce::AudioProcessor::wrapperType_Standalone, ShippedManual::none,
          Shortcuts { "0\n", true, false }, openInfoPanel, clickShortcuts, {}, false, false },
        { "P over the state menu opens the browser and closes the menu", vst3, ShippedManual::none, {},
          [] (OpenEditor& e) { e.rightClick (e.editor->slotAButton); }, [] (OpenEditor& e) { e.press (letter ('p')); }, {},
          true, false },
        { "the state menu over the browser closes the browser", vst3, ShippedManual::none, {},
          [] (OpenEditor& e) { e.press (letter ('p')); },
          [] (OpenEditor& e) { e.editor->showStateMenu (1, e.editor->slotBButton); }, {}, false, true },
    };

    const auto settingsFile = shortcutsSettingsFile ("VELK");
    // An empty File here would leave nowhere to write the shortcut setting.
    ASSERT_NE (settingsFile, juce::File());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ScopedManual manual (c.manual);
        if (c.shortcuts)
        {
            ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (settingsFile.replaceWithText (c.shortcuts->fileBefore, false, false, nullptr)); // bytes as given
        }
        // Registered before the editor exists, and it stays until the case ends, after the editor
        // has been reset.
        const ListeningInstance anotherInstance (c.wrapper);
        const LaunchedPages launched;

        // The wrapper type applies only while the processor is constructed; it is reset right
        // afterwards so later processors are unaffected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        auto e = std::make_unique<OpenEditor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (e->processor.wrapperType, c.wrapper);

        c.arrange (*e);
        // Taken after arrange, so they hold the call-out that arrange opened and can show whether
        // it left the screen.
        const juce::Component::SafePointer<juce::Component> menuBefore (e->editor->stateMenuCallout),
            browserBefore (e->editor->presetBrowserCallout);
        if (c.shortcuts)
        {
            // Before the click, the file must have set the opposite of the expected final state.
            ASSERT_EQ (shortcutsOn (e->processor.uiShortcutsFlags), ! c.shortcuts->onAfter) << "read from the file";
        }

        c.act (*e);
        runFor (50);

        // Joined with spaces, so a second launch would show up; the string is empty when no page
        // was asked for.
        EXPECT_EQ (launched.pages.joinIntoString (" "), c.page);

        if (c.shortcuts)
        {
            const auto on = c.shortcuts->onAfter;
            EXPECT_EQ (shortcutsOn (e->processor.uiShortcutsFlags), on);
            // The click rewrites the file with the new state.
            EXPECT_EQ (settingsFile.loadFileAsString(), on ? "1\n" : "0\n");
            EXPECT_EQ (anotherInstance.told, c.shortcuts->anotherInstanceTold ? 1 : 0);
            // The other instance's word turns on only when it was told and shortcuts end up on.
            EXPECT_EQ (shortcutsOn (anotherInstance.word), on && c.shortcuts->anotherInstanceTold);
            EXPECT_EQ (e->editor->shortcutsButton.getToggleState(), on);
            EXPECT_EQ (e->editor->shortcutsButton.getFillColour(), shortcutsButtonColours (on).fill);
        }

        EXPECT_EQ (showing (e->editor->presetBrowserCallout), c.browserOpen);
        EXPECT_EQ (showing (e->editor->stateMenuCallout), c.menuOpen);
        // The call-out that was open before has gone from the screen, not only from the editor's records.
        if (c.browserOpen)
        {
            EXPECT_FALSE (showing (menuBefore));
        }
        if (c.menuOpen)
        {
            EXPECT_FALSE (showing (browserBefore));
        }

        // The editor goes first, and any modal state it left is waited out. The settings file is
        // then deleted so the next case starts without one.
        e.reset();
        OpenEditor::waitUntilNothingModal();
        settingsFile.deleteFile();
    }
}
