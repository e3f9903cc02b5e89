/*
 * Exercises the wrapper editor that shows a plug-in editor at one of the table's percent sizes,
 * here 75, 100, 150 and 200. The wrapped editor keeps its own size and is scaled by a transform,
 * while the wrapper takes the scaled size. A Rig builds the processor and a wrapper around a fixed
 * 512 by 528 editor. On demand it adds a host window and a desktop window, then stops the
 * surface's timer so the test drives every tick. The cases cover reading the stored percent, the
 * two-tick commit and save, dropping a size the host refuses after 1500 ms, capping to the
 * display, and the fading size menu. Clock, user area, settings folder and environment come from
 * scoped helpers, so every case starts clean.
 */
#include "engine/VelkAudioProcessor.h"
#include "editor/VelkAudioProcessorEditor.h"
#include "ui/RescaleEditor.h"
#include "ui/UiClock.h"

#include "tests/ui/WindowTestSupport.h"

#include <vector>

using namespace velk::test;
using zarnok::ui::ScopedClockOverride;

namespace
{
// What JUCE writes for a properties file holding one int under "percent".
juce::String settingsBytesFor (int percent)
{
    // The commit cases compare the saved file byte for byte with this text, CRLF line ends and
    // blank line included. Any change in how the settings are written has to be matched here.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n  <VALUE name=\"percent\" val=\""
         + juce::String (percent) + "\"/>\r\n</PROPERTIES>\r\n";
}

struct PlainEditor final : public juce::AudioProcessorEditor
{
    // 512 by 528 is the base that every percent scales: 150 % gives 768 by 792, and 75 % gives 384
    // by 396.
    explicit PlainEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (512, 528); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

struct FakeHostContext final : public juce::AudioProcessorEditorHostContext
{
    // Gives no menu; only the pointer's identity is checked, when the context is handed on to the
    // wrapped editor.
    std::unique_ptr<juce::HostProvidedContextMenu>
        getContextMenuForParameter (const juce::AudioProcessorParameter*) const override
    {
        return nullptr;
    }
};

// One wrapped editor in its own settings folder; shown on demand inside a stand-in host window.
// The surface's own timer is stopped once shown, so each tick is one the test takes.
struct Rig
{
    Rig() = default;

    // The file is written before the wrapper exists, because the wrapper reads its starting
    // percent while it is being built.
    explicit Rig (const juce::String& storedSettings)
    {
        const auto file = settings.makerFolder().getChildFile ("Rescale-VELK.settings");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (storedSettings);
    }

    zarRescale::Editor& wrapper()
    {
        // Built lazily, so a case can change the environment after constructing the Rig and the
        // wrapper still reads the new values when it first appears.
        if (editor == nullptr)
            editor = std::make_unique<zarRescale::Editor> (*processor, std::make_unique<PlainEditor> (*processor), "VELK",
                                                          juce::Font (18.0f));
        return *editor;
    }

    zarRescale::Surface& surface() { return wrapper().getSurface(); }

    void show()
    {
        host = std::make_unique<HostWindow> (wrapper());
        // The desktop window takes the host window's size. Clicks and key presses go through it,
        // as a user's would.
        window = std::make_unique<DesktopWindow> (*host, host->getWidth(), host->getHeight());
        surface().stopTimer();
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            surface().timerCallback();
    }

    // Ticks until no size is pending (each takes two equal ticks; a display check may ask for
    // another), then drops the timer again.
    void settle()
    {
        // With nothing pending, exactly two ticks run. The cap of eight stops a size that never
        // settles from looping forever.
        for (int i = 0; i < 8 && (i < 2 || surface().getPendingPercent() != 0); ++i)
            tick();
        surface().stopTimer();
    }

    // Clicks the component's centre as mapped into host-window coordinates.
    void click (juce::Component& c) { window->click (host->centreOf (c)); }

    zarRescale::Surface::Row* row (const juce::String& label)
    {
        // Returns null when the menu is closed or no row carries that label.
        if (auto* menu = surface().getSizeMenu())
            for (const auto& r : menu->getRows())
                if (r->getButtonText() == label)
                    return r.get();
        return nullptr;
    }

    juce::StringArray menuLabels()
    {
        juce::StringArray labels;
        if (auto* menu = surface().getSizeMenu())
            for (const auto& r : menu->getRows())
                labels.add (r->getButtonText());
        return labels;
    }

    juce::File settingsFile() const { return settings.makerFolder().getChildFile ("Rescale-VELK.settings"); }

    // Declared first, so the settings folder is redirected before the processor and wrapper are
    // built and is restored only after they are destroyed.
    ScopedSettingsHome settings;
    std::unique_ptr<TestProcessor> processor = makeProcessorWrappedAs (juce::AudioProcessor::wrapperType_VST3);
    std::unique_ptr<zarRescale::Editor> editor;
    std::unique_ptr<HostWindow> host;
    std::unique_ptr<DesktopWindow> window;
};

// The size at the origin, so it compares directly with a width-and-height Rectangle.
juce::Rectangle<int> sizeOf (juce::Component& c) { return c.getLocalBounds(); }
} // namespace

//==============================================================================
TEST (RescaleSettings, StoredPercentPicksTheStartingSize)
{
    // Uses LF line ends, unlike the bytes written on save, so reading does not depend on the exact
    // format produced by writing.
    const auto properties = [] (const juce::String& key, const juce::String& value)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + key + "\" val=\"" + value
             + "\"/>\n</PROPERTIES>\n";
    };

    struct Case
    {
        const char* what;
        std::optional<juce::String> stored;
        int expectedPercent;
        juce::Rectangle<int> expectedSize;
    };

    // Only a percent found in the table is taken; 120 is not, so it falls back to 100. The key is
    // matched in its exact letter case, and text that is not a properties file is ignored.
    const Case cases[] = {
        { "no file", std::nullopt, 100, { 512, 528 } },
        { "75", properties ("percent", "75"), 75, { 384, 396 } },
        { "150", properties ("percent", "150"), 150, { 768, 792 } },
        { "200", properties ("percent", "200"), 200, { 1024, 1056 } },
        { "size outside the table", properties ("percent", "120"), 100, { 512, 528 } },
        { "not a number", properties ("percent", "big"), 100, { 512, 528 } },
        { "key in other letter case", properties ("PERCENT", "150"), 100, { 512, 528 } },
        { "not a properties file", juce::String ("150\n"), 100, { 512, 528 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rig = c.stored.has_value() ? std::make_unique<Rig> (*c.stored) : std::make_unique<Rig>();

        EXPECT_EQ (rig->surface().getSavedPercent(), c.expectedPercent);
        EXPECT_EQ (sizeOf (rig->wrapper()), c.expectedSize);
        // The starting percent is also left pending, so the first ticks after showing commit it.
        // Since the size was not chosen in the menu, nothing is waiting to be saved.
        EXPECT_EQ (rig->surface().getPendingPercent(), c.expectedPercent);
        EXPECT_FALSE (rig->surface().isSavePending());
    }
}

TEST (RescaleSettings, ReadFromTheMakersConfigFolderOnly)
{
    struct Case
    {
        const char* what;
        bool xdgSet;
        const char* folderBelowRoot;
        int expectedPercent;
    };

    // JUCE's own default location on Linux would be the bare home folder ("home/zarnok").
    const Case cases[] = {
        { "$XDG_CONFIG_HOME/zarnok", true, "config/zarnok", 150 },
        { "~/.config/zarnok without XDG_CONFIG_HOME", false, "home/.config/zarnok", 150 },
        { "~/zarnok is not ours", true, "home/zarnok", 100 },
        { "~/zarnok is not ours, XDG unset", false, "home/zarnok", 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The case paths show that this root holds both the config folder ("config") and the home
        // folder ("home") the wrapper will look in.
        ScopedSettingsHome settings;
        // Optional, so XDG_CONFIG_HOME is unset only for the cases that need it and is restored at
        // the end of each pass.
        std::optional<ScopedEnvironment> noXdg;
        if (! c.xdgSet)
            noXdg.emplace ("XDG_CONFIG_HOME", std::nullopt);

        const auto file = settings.root.getChildFile (c.folderBelowRoot).getChildFile ("Rescale-VELK.settings");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (settingsBytesFor (150));

        auto processor = makeProcessorWrappedAs (juce::AudioProcessor::wrapperType_VST3);
        zarRescale::Editor wrapper (*processor, std::make_unique<PlainEditor> (*processor), "VELK", juce::Font (18.0f));
        EXPECT_EQ (wrapper.getSurface().getSavedPercent(), c.expectedPercent);
    }
}

//==============================================================================
TEST (RescaleSizes, EachSizeScalesTheWholeEditor)
{
    struct Case
    {
        int requested;
        juce::Rectangle<int> window;
        float scale;
    };

    // 120, 0 and -75 are not in the table and give 100 %. Because one Rig is reused, the 120 row
    // right after 200 shows that an unknown size resets to 100 rather than keeping the previous
    // one.
    const Case cases[] = {
        { 75, { 384, 396 }, 0.75f },    { 100, { 512, 528 }, 1.0f },  { 150, { 768, 792 }, 1.5f },
        { 200, { 1024, 1056 }, 2.0f },  { 120, { 512, 528 }, 1.0f },  { 0, { 512, 528 }, 1.0f },
        { -75, { 512, 528 }, 1.0f },
    };

    Rig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        rig.surface().applyInterfaceSize (c.requested, false);

        EXPECT_EQ (sizeOf (rig.wrapper()), c.window);
        EXPECT_EQ (rig.surface().getBounds(), c.window);

        // The editor keeps its own size; only its transform changes.
        auto& inner = rig.surface().getWrappedEditor();
        EXPECT_EQ (sizeOf (inner), juce::Rectangle<int> (512, 528));
        EXPECT_EQ (inner.getTransform(), juce::AffineTransform::scale (c.scale));

        auto& button = rig.surface().getResizeButton();
        // The button's bounds stay in unscaled coordinates, 8 px from the right and 6 px from the
        // bottom of 512 by 528, and it gets the same transform as the editor.
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (476, 494, 28, 28));
        EXPECT_EQ (button.getTransform(), juce::AffineTransform::scale (c.scale));
    }
}

TEST (RescaleSizes, WrappedEditorResizingItselfKeepsThePercent)
{
    Rig rig;
    rig.surface().applyInterfaceSize (150, false);

    // The wrapped editor changes its own base size. The wrapper follows at the kept percent: 600
    // by 400 at 1.5 gives 900 by 600.
    rig.surface().getWrappedEditor().setSize (600, 400);

    EXPECT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (900, 600));
    EXPECT_EQ (rig.surface().getWrappedEditor().getTransform(), juce::AffineTransform::scale (1.5f));
    // The button keeps its offsets from the new base size: 600 - 36 = 564 and 400 - 34 = 366.
    EXPECT_EQ (rig.surface().getResizeButton().getBounds(), juce::Rectangle<int> (564, 366, 28, 28));
    // A size change from the editor itself leaves the percent pending at 150 and queues nothing to
    // save.
    EXPECT_EQ (rig.surface().getPendingPercent(), 150);
    EXPECT_FALSE (rig.surface().isSavePending());
}

TEST (RescaleSizes, HostContextReachesTheWrappedEditor)
{
    Rig rig;
    FakeHostContext context;

    // The context reaches the wrapped editor only when the wrapper's own timer callback runs, so
    // it is called after each change. Clearing it to null is passed on the same way.
    rig.wrapper().setHostContext (&context);
    rig.wrapper().timerCallback();
    EXPECT_EQ (rig.surface().getWrappedEditor().getHostContext(), &context);

    rig.wrapper().setHostContext (nullptr);
    rig.wrapper().timerCallback();
    EXPECT_EQ (rig.surface().getWrappedEditor().getHostContext(), nullptr);
}

//==============================================================================
TEST (RescaleCommit, SecondEqualTickCommitsAndOnlyAChosenSizeIsSaved)
{
    VELK_REQUIRE_DISPLAY();

    for (const bool chosenByUser : { true, false })
    {
        SCOPED_TRACE (chosenByUser ? "chosen in the menu" : "chosen automatically");
        ScopedClockOverride clock;
        // Large enough that 150 % fits: it needs 768 + 32 by 792 + 72, that is 800 by 864.
        ScopedUserArea roomy ({ 0, 0, 2400, 1800 });
        Rig rig;
        rig.show();
        rig.settle();
        ASSERT_EQ (rig.surface().getCurrentPercent(), 100);

        rig.surface().applyInterfaceSize (150, chosenByUser);
        // The wrapper takes the new size at once, but it counts as current only after two ticks
        // see the same size.
        ASSERT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (768, 792));

        rig.tick();
        EXPECT_EQ (rig.surface().getPendingPercent(), 150);
        EXPECT_EQ (rig.surface().getCurrentPercent(), 100);
        EXPECT_FALSE (rig.settingsFile().exists());

        rig.tick();
        EXPECT_EQ (rig.surface().getPendingPercent(), 0);
        EXPECT_EQ (rig.surface().getCurrentPercent(), 150);
        // The saved percent follows every commit. The file, however, is written only when the size
        // was chosen by the user.
        EXPECT_EQ (rig.surface().getSavedPercent(), 150);

        if (chosenByUser)
        {
            EXPECT_EQ (filesBelow (rig.settings.root), juce::StringArray ("config/zarnok/Rescale-VELK.settings"));
            EXPECT_EQ (readBytes (rig.settingsFile()), settingsBytesFor (150));
        }
        else
        {
            EXPECT_TRUE (filesBelow (rig.settings.root).isEmpty());
        }
    }
}

TEST (RescaleCommit, RefusedSizeIsDroppedAfter1500ms)
{
    VELK_REQUIRE_DISPLAY();

    struct Case
    {
        const char* what;
        juce::Rectangle<int> hostKeeps;
        int currentAfterDrop;
        int requestsAtDrop; // the size the wrapper asks for again, which the host refuses again
    };

    const Case cases[] = {
        { "host keeps a table size", { 384, 396 }, 75, 0 },
        { "host keeps another size", { 500, 500 }, 100, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedClockOverride clock;
        ScopedUserArea roomy ({ 0, 0, 2400, 1800 });
        Rig rig;
        rig.show();
        rig.settle();

        // The host window keeps this size whatever is asked for and counts each request it
        // refuses.
        rig.host->refusedSize = c.hostKeeps;
        rig.surface().applyInterfaceSize (150, true);
        ASSERT_EQ (rig.host->refusals, 1);
        ASSERT_EQ (sizeOf (rig.wrapper()), c.hostKeeps);

        // Ticks alone do not drop the request; it is dropped once 1500 ms have passed on the clock
        // since the size was asked for.
        rig.tick (3);
        clock.advance (1499);
        rig.tick();
        EXPECT_EQ (rig.surface().getPendingPercent(), 150);
        EXPECT_EQ (rig.surface().getCurrentPercent(), 100);

        clock.advance (1);
        rig.tick();
        EXPECT_EQ (rig.surface().getPendingPercent(), 0);
        EXPECT_FALSE (rig.surface().isSavePending());
        // When the kept size is a table size (384 by 396 is 75 %), that becomes current and
        // nothing more is asked. When it is not (500 by 500), the wrapper falls back to 100 % and
        // asks the host once more, which is refused again.
        EXPECT_EQ (rig.surface().getCurrentPercent(), c.currentAfterDrop);
        EXPECT_EQ (rig.host->refusals, 1 + c.requestsAtDrop);
        EXPECT_TRUE (filesBelow (rig.settings.root).isEmpty());
    }
}

TEST (RescaleCommit, NoSettingsFolderMeansNothingIsWritten)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    ScopedUserArea roomy ({ 0, 0, 2400, 1800 });
    Rig rig;
    // Set after the Rig exists but before the wrapper is built by show, so the wrapper finds no
    // home folder and no XDG folder.
    ScopedEnvironment noHome ("HOME", rig.settings.root.getChildFile ("missing").getFullPathName());
    ScopedEnvironment noXdg ("XDG_CONFIG_HOME", std::nullopt);

    rig.show();
    rig.settle();
    rig.surface().applyInterfaceSize (150, true);
    rig.settle();

    EXPECT_EQ (rig.surface().getCurrentPercent(), 150);
    // The size still commits, but nothing is written anywhere below the root, not even a folder.
    EXPECT_TRUE (filesBelow (rig.settings.root).isEmpty());
}

//==============================================================================
TEST (RescaleDisplay, OnlySizesThatFitTheDisplayAreOffered)
{
    VELK_REQUIRE_DISPLAY();

    struct Case
    {
        juce::Rectangle<int> userArea;
        float hostScale;
        std::vector<int> fitting;
    };

    // Room needed at a size: its window plus 32 px across and 72 px down, times the host's scale.
    const Case cases[] = {
        { { 0, 0, 2400, 1800 }, 1.0f, { 75, 100, 150, 200 } },
        { { 0, 0, 1056, 1128 }, 1.0f, { 75, 100, 150, 200 } },
        { { 0, 0, 1055, 1128 }, 1.0f, { 75, 100, 150 } },
        { { 0, 0, 1056, 1127 }, 1.0f, { 75, 100, 150 } },
        { { 0, 0, 900, 700 }, 1.0f, { 75, 100 } },
        { { 0, 0, 600, 500 }, 1.0f, { 75 } },
        { { 0, 0, 400, 400 }, 1.0f, {} },
        { { 0, 0, 1280, 1024 }, 1.5f, { 75, 100 } },
        { { 0, 0, 2400, 1800 }, 2.0f, { 75, 100, 150 } },
    };

    // Worked: 200 % needs (1024 + 32) by (1024 + 32 + 72) = 1056 by 1128, so one pixel less either
    // way drops it. At host scale 1.5 on 1280 by 1024, 150 % needs 1200 by 1296 and is too tall,
    // while 100 % needs 816 by 900 and fits. At scale 2, 200 % needs 2256 down, over 1800.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userArea.toString() + " at " + juce::String (c.hostScale));
        ScopedUserArea area (c.userArea);
        Rig rig;
        // The host scale is set before showing, so the display check measures with it.
        rig.wrapper().setScaleFactor (c.hostScale);
        rig.show();

        std::vector<int> fitting;
        for (const auto size : zarRescale::rescaleSizeTable)
            if (rig.surface().sizeFitsDisplay (size))
                fitting.push_back (size);

        EXPECT_EQ (fitting, c.fitting);
    }
}

TEST (RescaleDisplay, NothingMeasuredBeforeTheWindowIsShownSoEverySizeFits)
{
    ScopedUserArea tiny ({ 0, 0, 300, 300 });
    Rig rig;

    // Before the window is shown there is no display to measure, so even a 300 by 300 area accepts
    // every size.
    for (const auto size : zarRescale::rescaleSizeTable)
        EXPECT_TRUE (rig.surface().sizeFitsDisplay (size)) << size;

    rig.surface().applyInterfaceSize (200, false);
    EXPECT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (1024, 1056));
}

TEST (RescaleDisplay, RequestIsCappedAtTheLargestSizeThatFits)
{
    VELK_REQUIRE_DISPLAY();

    struct Case
    {
        juce::Rectangle<int> userArea;
        int requested;
        juce::Rectangle<int> window;
    };

    // On 900 by 700 a request for 200 falls to 100, because 150 needs 800 by 864. On 1280 by 1024
    // it falls to 150. On 300 by 300 even 75 % (416 by 468) does not fit, and the smallest size is
    // used anyway.
    const Case cases[] = {
        { { 0, 0, 900, 700 }, 200, { 512, 528 } },
        { { 0, 0, 900, 700 }, 75, { 384, 396 } },
        { { 0, 0, 1280, 1024 }, 200, { 768, 792 } },
        { { 0, 0, 300, 300 }, 150, { 384, 396 } }, // nothing fits: the smallest
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userArea.toString() + " asked " + juce::String (c.requested));
        ScopedUserArea area (c.userArea);
        Rig rig;
        rig.show();

        rig.surface().applyInterfaceSize (c.requested, true);
        EXPECT_EQ (sizeOf (rig.wrapper()), c.window);
    }
}

TEST (RescaleDisplay, SavedSizeTooBigForTheDisplayShrinksOnceShownAndStaysSaved)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    ScopedUserArea small ({ 0, 0, 900, 700 });
    Rig rig (settingsBytesFor (150));

    // Not yet shown, so the saved 150 is applied unchecked.
    EXPECT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (768, 792));

    rig.show();
    rig.tick (2); // 150 % committed as it is, then found too big
    EXPECT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (512, 528));
    EXPECT_EQ (rig.surface().getPendingPercent(), 100);

    // The shrink to 100 is automatic, so it commits without touching the file, which keeps 150 for
    // a larger display later.
    rig.tick (2);
    EXPECT_EQ (rig.surface().getCurrentPercent(), 100);
    EXPECT_EQ (readBytes (rig.settingsFile()), settingsBytesFor (150));
}

//==============================================================================
TEST (RescaleMenu, ListsOnlyTheSizesThatFit)
{
    VELK_REQUIRE_DISPLAY();

    struct Case
    {
        juce::Rectangle<int> userArea;
        juce::StringArray labels;
    };

    // On 400 by 400 nothing fits, yet the menu still lists the smallest size, as the capping case
    // also picks it.
    const Case cases[] = {
        { { 0, 0, 2400, 1800 }, { "75%", "100%", "150%", "200%" } },
        { { 0, 0, 900, 700 }, { "75%", "100%" } },
        { { 0, 0, 400, 400 }, { "75%" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userArea.toString());
        ScopedClockOverride clock;
        ScopedUserArea area (c.userArea);
        Rig rig;
        rig.show();
        rig.settle();

        rig.click (rig.surface().getResizeButton());
        ASSERT_NE (rig.surface().getSizeMenuBox(), nullptr);
        EXPECT_EQ (rig.menuLabels(), c.labels);
    }
}

TEST (RescaleMenu, ChoosingARowCommitsAndSavesIt)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    ScopedUserArea roomy ({ 0, 0, 2400, 1800 });
    Rig rig;
    rig.show();
    rig.settle();

    rig.click (rig.surface().getResizeButton());
    // Rows exist as soon as the menu starts opening, so they can be clicked during the fade-in.
    ASSERT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuOpening);
    auto* row = rig.row ("150%");
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (rig.row ("100%")->isCurrentSize());

    // Choosing a row starts the menu's close and resizes the wrapper at once; the commit and save
    // then need the usual ticks.
    rig.click (*row);
    EXPECT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuClosing);
    EXPECT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (768, 792));

    rig.settle();
    EXPECT_EQ (rig.surface().getCurrentPercent(), 150);
    EXPECT_EQ (readBytes (rig.settingsFile()), settingsBytesFor (150));
}

// JUCE's VST3 wrapper applies the host's content scale as a transform on the wrapper itself: the
// window then shows 1.25 times the size asked for, which must still count as that size.
TEST (RescaleMenu, ChoiceCommitsAndIsSavedUnderAHostContentScale)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    ScopedUserArea roomy ({ 0, 0, 2400, 1800 });
    Rig rig;
    rig.wrapper().setScaleFactor (1.25f);
    rig.show();
    rig.settle();
    ASSERT_EQ (rig.surface().getCurrentPercent(), 100);

    rig.click (rig.surface().getResizeButton());
    auto* row = rig.row ("150%");
    ASSERT_NE (row, nullptr);
    rig.click (*row);

    ASSERT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (768, 792));
    // 768 by 792 times 1.25 is 960 by 990. The commit below must still succeed, although that
    // larger size is what the host window shows.
    ASSERT_EQ (rig.host->getLocalArea (&rig.wrapper(), rig.wrapper().getLocalBounds()), juce::Rectangle<int> (960, 990));

    rig.settle();
    EXPECT_EQ (rig.surface().getPendingPercent(), 0);
    EXPECT_EQ (rig.surface().getCurrentPercent(), 150);
    EXPECT_EQ (readBytes (rig.settingsFile()), settingsBytesFor (150));
}

TEST (RescaleMenu, FadesInAndOutOverAQuarterSecond)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    ScopedUserArea area ({ 0, 0, 1280, 1024 });
    Rig rig;
    rig.show();
    rig.settle();

    rig.click (rig.surface().getResizeButton());
    auto* box = rig.surface().getSizeMenuBox();
    ASSERT_NE (box, nullptr);
    // The box starts transparent but is modal at once, so a click anywhere outside reaches it from
    // the first moment.
    EXPECT_EQ (box->getAlpha(), 0.0f);
    EXPECT_TRUE (box->isCurrentlyModal());

    // Three rows on this display (200 % does not fit), left of the corner button, 8 px above the bottom.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (476 - 84, 528 - 104 - 8, 80, 3 * 32 + 8));

    clock.advance (125);
    rig.tick();
    // The fade is linear over 250 ms in both directions, so 125 ms gives half alpha.
    EXPECT_NEAR (box->getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuOpening);

    clock.advance (125);
    rig.tick();
    EXPECT_EQ (box->getAlpha(), 1.0f);
    EXPECT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuOpen);

    rig.window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuClosing);

    clock.advance (125);
    rig.tick();
    EXPECT_NEAR (box->getAlpha(), 0.5f, 1.0f / 255.0f);

    clock.advance (125);
    rig.tick();
    // The box is destroyed when the fade-out ends, and it leaves no modal component behind.
    EXPECT_EQ (rig.surface().getSizeMenuBox(), nullptr);
    EXPECT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuClosed);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (RescaleMenu, EscapeOrAnyClickOutsideCloses)
{
    VELK_REQUIRE_DISPLAY();

    enum class Way { escape, clickOnEditor, clickOnCornerButton };
    // A click on the corner button while the menu is open also counts as a click outside the box.
    const std::pair<Way, const char*> ways[] = {
        { Way::escape, "Escape" },
        { Way::clickOnEditor, "click on the editor" },
        { Way::clickOnCornerButton, "click on the corner button" },
    };

    for (const auto& [way, what] : ways)
    {
        SCOPED_TRACE (what);
        ScopedClockOverride clock;
        Rig rig;
        rig.show();
        rig.settle();

        rig.click (rig.surface().getResizeButton());
        ASSERT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuOpening);

        if (way == Way::escape)
            rig.window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        else if (way == Way::clickOnEditor)
            rig.window->click (rig.host->pointOf (rig.surface().getWrappedEditor(), { 40.0f, 40.0f }));
        else
            rig.click (rig.surface().getResizeButton());

        EXPECT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuClosing);
        // The modal state ends through the message loop, so runUntil lets it run until the box
        // stops being modal.
        ASSERT_TRUE (runUntil ([&] { return ! rig.surface().getSizeMenuBox()->isCurrentlyModal(); }));

        clock.advance (250);
        rig.tick();
        EXPECT_EQ (rig.surface().getSizeMenuBox(), nullptr);
        // Closing without choosing a row leaves no size pending.
        EXPECT_EQ (rig.surface().getPendingPercent(), 0);
    }
}

TEST (RescaleMenu, RowClickWhileClosingIsIgnored)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    ScopedUserArea roomy ({ 0, 0, 2400, 1800 });
    Rig rig;
    rig.show();
    rig.settle();

    rig.click (rig.surface().getResizeButton());
    auto* row = rig.row ("150%");
    ASSERT_NE (row, nullptr);
    const auto rowPoint = rig.host->centreOf (*row);

    rig.window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuClosing);

    rig.window->click (rowPoint);
    // Calling onClick directly still changes nothing, so the ignore does not depend on the click's
    // position alone.
    row->onClick(); // even a click that did reach the row
    EXPECT_EQ (rig.surface().getPendingPercent(), 0);
    EXPECT_EQ (sizeOf (rig.wrapper()), juce::Rectangle<int> (512, 528));
}

TEST (RescaleMenu, ButtonDoesNothingWhileASizeChangeIsPending)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    ScopedUserArea roomy ({ 0, 0, 2400, 1800 });
    Rig rig;
    rig.show();
    rig.settle();

    rig.surface().applyInterfaceSize (150, true);
    rig.click (rig.surface().getResizeButton());
    // The button opens no menu while 150 % waits for its commit; once settled, it opens one again.
    EXPECT_EQ (rig.surface().getSizeMenuBox(), nullptr);

    rig.settle();
    rig.click (rig.surface().getResizeButton());
    EXPECT_NE (rig.surface().getSizeMenuBox(), nullptr);
}

TEST (RescaleMenu, HidingTheEditorDestroysTheMenuOnTheNextTick)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    Rig rig;
    rig.show();
    rig.settle();

    rig.click (rig.surface().getResizeButton());
    ASSERT_NE (rig.surface().getSizeMenuBox(), nullptr);

    rig.wrapper().setVisible (false);
    rig.tick();
    // Hiding skips the fade: the next tick destroys the box and releases its modal state.
    EXPECT_EQ (rig.surface().getSizeMenuBox(), nullptr);
    EXPECT_EQ (rig.surface().getMenuState(), zarRescale::Surface::menuClosed);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (RescaleMenu, CornerButtonHoverFollowsPointerAndMenu)
{
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock;
    Rig rig;
    rig.show();
    rig.settle();

    auto& button = dynamic_cast<zarRescale::Surface::ResizeButton&> (rig.surface().getResizeButton());
    const auto awayFromButton = rig.host->pointOf (rig.surface().getWrappedEditor(), { 40.0f, 40.0f });
    // Hover moves on its own, not through rig.tick, so the helper advances the clock and lets the
    // message loop run until the value is reached.
    const auto hoverAfter = [&] (juce::uint32 ms, float expected)
    {
        clock.advance (ms);
        return runUntil ([&] { return std::abs (button.getHover() - expected) < 0.01f; }, 1000);
    };

    rig.window->mouseMove (rig.host->centreOf (button));
    // Hover rises linearly over 250 ms, half at 125 ms. Leaving the button takes it back to 0 over
    // the same time.
    EXPECT_TRUE (hoverAfter (125, 0.5f));
    EXPECT_TRUE (hoverAfter (125, 1.0f));

    rig.window->mouseMove (awayFromButton);
    EXPECT_TRUE (hoverAfter (250, 0.0f));

    button.setMenuOpen (true);
    // An open menu holds hover at 1 even with the pointer away. Closing it starts the fall from 1,
    // half way after 125 ms.
    EXPECT_TRUE (hoverAfter (250, 1.0f));

    button.setMenuOpen (false);
    EXPECT_TRUE (hoverAfter (125, 0.5f));
}

//==============================================================================
TEST (RescaleEditor, ProcessorOpensItsEditorInsideTheSizeWrapper)
{
    // Redirects the settings folder, so no stored percent can change the starting size of 512 by
    // 528.
    ScopedSettingsHome settings;
    VelkAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    auto* wrapper = dynamic_cast<zarRescale::Editor*> (editor.get());
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (sizeOf (*wrapper), juce::Rectangle<int> (512, 528));

    auto& inner = wrapper->getSurface().getWrappedEditor();
    EXPECT_NE (dynamic_cast<VelkAudioProcessorEditor*> (&inner), nullptr);
    EXPECT_EQ (sizeOf (inner), juce::Rectangle<int> (512, 528));

    // The pedal background fills the editor: opaque everywhere, and not one flat colour.
    const auto image = snapshot (inner);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (509, 525).getAlpha(), 255);
    // More than half of the pixels must differ from a transparent image, so a flat or empty
    // background would fail.
    EXPECT_GT (countDifferingPixels (image, juce::Image (juce::Image::ARGB, 512, 528, true)), 512 * 528 / 2);

    // The processor's editor obeys the size table too: 75 % gives 384 by 396.
    wrapper->getSurface().applyInterfaceSize (75, false);
    EXPECT_EQ (sizeOf (*wrapper), juce::Rectangle<int> (384, 396));
}
