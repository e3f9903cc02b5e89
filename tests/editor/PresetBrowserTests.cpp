/*
 * Tests the preset browser call-out opened from the header display. They cover its row listing and
 * tick, folder order, folders that collapse and keep their state, loading by click, the reopen
 * block after a toggle-close, release of the header hover lock, scrolling, teardown with the
 * editor, and the install-problem notice. The fixture puts the editor inside a host component in a
 * desktop window and adds one user preset, "User/My Preset", for each test. Tests open the browser
 * by clicking the display, find rows through describe() on the content's visibleRows, and click
 * them in window coordinates after scrolling them into view.
 */
#include "editor/PresetCalloutContent.h"
#include "editor/VelkAudioProcessorEditor.h"
#include "engine/FactoryPresets.h"
#include "ui/UiClock.h"
#include "ui/UiHarness.h"

#include <thread>

using namespace velk::test;
using ZarDialog::PresetCalloutContent;

namespace
{
// Extra preset files for one test, copied from the factory default and removed again afterwards.
class ScopedPresetFiles
{
public:
    // Every name is a path under the presets root, without the ".zar" extension. Each file is a
    // copy of the factory Default.
    ScopedPresetFiles (const PresetStore& store, std::initializer_list<const char*> names) : root (store.getPresetsRoot())
    {
        const auto source = store.getFactoryFolder().getChildFile ("Default.zar");
        for (const auto* name : names)
        {
            const auto file = root.getChildFile (juce::String (name) + ".zar");
            // Records only folders that did not exist yet, so the destructor removes what it
            // created and leaves folders that were already there. Two names in one new folder
            // record it once, because the second check sees it already created.
            if (! file.getParentDirectory().isDirectory())
                createdFolders.add (file.getParentDirectory());
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (source.copyFileTo (file)) << name;
            files.add (file);
        }
    }

    // Deletes the files first, then each recorded folder together with anything left inside it.
    ~ScopedPresetFiles()
    {
        for (const auto& file : files)
            file.deleteFile();
        for (const auto& folder : createdFolders)
            folder.deleteRecursively();
    }

private:
    juce::File root;
    juce::Array<juce::File> files, createdFolders;
};

const juce::Point<float> displayCentre { 168.0f + 88.0f, 15.0f + 17.0f };

// The rows as a person reads them: "*" marks the tick, "-" the separator.
juce::StringArray describe (const std::vector<ZarDialog::PresetRow>& rows)
{
    juce::StringArray out;
    for (const auto& row : rows)
    {
        switch (row.kind)
        {
            // The label is the upper-case header text. The test of folder order reads row.name
            // instead, which keeps the folder's own case.
            case ZarDialog::presetRowFolder: out.add (row.label); break;
            case ZarDialog::presetRowPreset: out.add ((row.isCurrent ? "*" : "") + row.label); break;
            case ZarDialog::presetRowSeparator: out.add ("-"); break;
            case ZarDialog::presetRowSave: out.add ("Save Preset"); break;
            case ZarDialog::presetRowDelete: out.add ("Delete Current Preset"); break;
        }
    }
    return out;
}

// With every folder expanded the full list has 31 rows: seven folder headers, the presets
// (including the fixture's "My Preset"), a separator and two actions.
const juce::StringArray libraryRows { "FACTORY", "Default",
                                      "CREATIVE", "All To Eleven", "Parallel Grit",
                                      "DRUMS", "Big Snap", "Dramatic Rooms", "Kick Attack", "Overheads Goodness", "Parallel Drum Punch",
                                      "GUITAR & BASS", "Amp Booster", "Bass Squasher", "Clean Guitar Sustain", "Fingerstyle Bass", "Make It Tight",
                                      "MIX TOOLS", "Acoustic Glue", "Gentle Keys", "Light Compression", "Take The Edge Off",
                                      "USER", "My Preset",
                                      "VOCALS", "Backing Vocal Body", "Gentle Vocal Level", "In Yo Face Vocals",
                                      "-", "Save Preset", "Delete Current Preset" };

// The editor sits inside a host component on the desktop, as it sits inside the size wrapper in a
// plug-in window, so a test can delete it while the window stays.
class PresetBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        // Created before the editor so that the editor's first scan already finds the user preset.
        userPreset = std::make_unique<ScopedPresetFiles> (*processor.presetStore, std::initializer_list<const char*> { "User/My Preset" });
        editor = std::make_unique<VelkAudioProcessorEditor> (processor);
        host.setSize (512, 528);
        host.addAndMakeVisible (*editor);
        window = std::make_unique<DesktopWindow> (host, 512, 528);
    }

    // The editor goes while the window is still open, as the wrapper closes it; the user preset
    // files are removed with the fixture afterwards.
    void TearDown() override
    {
        deleteEditor();
        window.reset();
        runFor (50);
    }

    void deleteEditor()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::CallOutBox* box() const
    {
        // Null-safe, because some tests delete the editor and then poll for the call-out.
        return editor != nullptr ? dynamic_cast<juce::CallOutBox*> (editor->presetBrowserCallout.getComponent()) : nullptr;
    }

    PresetCalloutContent* content() const
    {
        auto* b = box();
        return b != nullptr ? dynamic_cast<PresetCalloutContent*> (b->getChildComponent (0)) : nullptr;
    }

    bool isOpen() const { return box() != nullptr && box()->isVisible(); }

    // Sets the name in both the processor's slot and the editor's snapshot of the active slot, so
    // the two agree.
    void setCurrentPreset (const juce::String& name)
    {
        processor.setSlotPresetName (editor->activeSlot, name);
        editor->slotSnapshots[(size_t) editor->activeSlot].presetName = name;
    }

    void openWithDisplayClick()
    {
        window->click (displayCentre);
        ASSERT_TRUE (runUntil ([this] { return isOpen() && box()->getAlpha() == 1.0f; })) << "the browser did not open";
    }

    // Clicks the middle of a visible row, as a person would, after scrolling it into view.
    void clickRow (int row)
    {
        auto& list = content()->presetListBox;
        list.scrollToEnsureRowIsOnscreen (row);
        const auto centre = list.getRowPosition (row, true).toFloat().getCentre();
        window->click (host.getLocalPoint (&list, centre));
    }

    int rowLabelled (const juce::String& label) const { return describe (content()->visibleRows).indexOf (label); }

    // Checks that all three header buttons carry the "menuHoverLock" flag. headerUnlocked is not
    // its negation: when only some buttons are flagged, both return false.
    bool headerLocked() const
    {
        for (auto* button : { &editor->prevPresetButton, &editor->presetDisplayButton, &editor->nextPresetButton })
            if (! (bool) button->getProperties().getWithDefault ("menuHoverLock", false))
                return false;
        return true;
    }

    bool headerUnlocked() const
    {
        for (auto* button : { &editor->prevPresetButton, &editor->presetDisplayButton, &editor->nextPresetButton })
            if ((bool) button->getProperties().getWithDefault ("menuHoverLock", false))
                return false;
        return true;
    }

    VelkAudioProcessor processor;
    std::unique_ptr<ScopedPresetFiles> userPreset;
    juce::Component host;
    std::unique_ptr<VelkAudioProcessorEditor> editor;
    std::unique_ptr<DesktopWindow> window;
};
} // namespace

TEST_F (PresetBrowser, ListsTheLibraryByFolderUnderTheHeaderWithTheCurrentPresetTicked)
{
    struct Case
    {
        const char* current;
        const char* tickedRow;
        bool deleteEnabled;
    };

    // The tick follows the file the name resolves to, whatever its letter case or missing folder.
    for (const auto& c : { Case { "Factory/Default", "Default", false },
                           Case { "user/my preset", "My Preset", true },
                           Case { "Guitar & Bass/amp booster", "Amp Booster", false },
                           Case { "Amp Booster", "Amp Booster", true } })
    {
        SCOPED_TRACE (c.current);
        setCurrentPreset (c.current);
        openWithDisplayClick();

        auto expected = libraryRows;
        // Marks the expected ticked row with the same "*" that describe() adds.
        expected.set (expected.indexOf (c.tickedRow), juce::String ("*") + c.tickedRow);
        EXPECT_EQ (describe (content()->visibleRows).joinIntoString ("|"), expected.joinIntoString ("|"));
        EXPECT_EQ (content()->deleteEnabled, c.deleteEnabled);
        // The call-out's bounds, converted from its parent into editor coordinates.
        EXPECT_EQ (editor->getLocalArea (box()->getParentComponent(), box()->getBounds()), juce::Rectangle<int> (54, 55, 406, 400));
        EXPECT_EQ (content()->getBounds(), juce::Rectangle<int> (0, 0, 406, 400));
        EXPECT_TRUE (headerLocked());

        // The current preset opens as the second row from the top, as far as the list can scroll.
        const auto ticked = describe (content()->visibleRows).indexOf (juce::String ("*") + c.tickedRow);
        const auto* viewport = content()->presetListBox.getViewport();
        EXPECT_TRUE (content()->presetListBox.isRowSelected (ticked));
        // For "Amp Booster", ticked is 12, giving (12 − 1) × 28 = 308. The cap is 31 rows × 28 =
        // 868 minus the list's view height of 392, so 476, which leaves 308. For "Default", ticked
        // is 1, which gives 0.
        EXPECT_EQ (viewport->getViewPositionY(), juce::jmin (juce::jmax (ticked - 1, 0) * 28, 31 * 28 - viewport->getViewHeight()));

        editor->closePresetBrowser();
        // Waits for the call-out to go before the next case opens it again.
        ASSERT_TRUE (runUntil ([this] { return box() == nullptr; }));
    }
}

TEST_F (PresetBrowser, PutsFactoryFirstAndSortsTheOtherFoldersNaturallyIgnoringCase)
{
    ScopedPresetFiles extra (*processor.presetStore, { "Take 10/Late", "Take 2/Early", "aux/Low" });
    openWithDisplayClick();

    juce::StringArray folders;
    for (const auto& row : content()->visibleRows)
        if (row.kind == ZarDialog::presetRowFolder)
            folders.add (row.name);

    // Factory always comes first. The rest sort ignoring case, with numbers compared by value, so
    // "aux" precedes "Creative" and "Take 2" precedes "Take 10".
    EXPECT_EQ (folders.joinIntoString ("|"), "Factory|aux|Creative|Drums|Guitar & Bass|Mix Tools|Take 2|Take 10|User|Vocals");
}

TEST_F (PresetBrowser, FolderHeadersCollapseAndExpandAndKeepTheirStateAcrossOpenings)
{
    openWithDisplayClick();

    // Collapse every folder by clicking its header.
    for (;;)
    {
        // Read again on every pass, because each header click rebuilds visibleRows.
        const auto& rows = content()->visibleRows;
        const auto next = std::find_if (rows.begin(), rows.end(), [this] (const auto& row)
                                        { return row.kind == ZarDialog::presetRowFolder && content()->isFolderExpanded (row); });
        if (next == rows.end())
            break;

        clickRow ((int) std::distance (rows.begin(), next));
        ASSERT_TRUE (isOpen()) << "a header click closed the browser";
        // A header click neither closes the browser nor selects a row.
        EXPECT_EQ (content()->presetListBox.getNumSelectedRows(), 0);
    }

    const auto checkAllCollapsed = [this]
    {
        EXPECT_EQ (describe (content()->visibleRows).joinIntoString ("|"),
                   "FACTORY|CREATIVE|DRUMS|GUITAR & BASS|MIX TOOLS|USER|VOCALS|-|Save Preset|Delete Current Preset");
        // The call-out shrinks under its anchor instead of re-centring on its target.
        EXPECT_EQ (editor->getLocalArea (box()->getParentComponent(), box()->getBounds()), juce::Rectangle<int> (54, 55, 406, 288));
        EXPECT_EQ (content()->getHeight(), 288);
    };
    checkAllCollapsed();
    // Checked again after a pause, so that a deferred re-layout cannot undo the shrink.
    runFor (30);
    checkAllCollapsed();

    // Closed and opened again: the folders are still collapsed, and the first height says so.
    window->click (displayCentre);
    ASSERT_TRUE (runUntil ([this] { return box() == nullptr; }));
    // Waits out the 250 ms reopen block that the toggle-close starts.
    runFor (250);
    openWithDisplayClick();
    checkAllCollapsed();

    // Expanding one folder puts back its rows (15 visible rows: the list scrolls from here).
    clickRow (rowLabelled ("GUITAR & BASS"));
    EXPECT_EQ (describe (content()->visibleRows).joinIntoString ("|"),
               "FACTORY|CREATIVE|DRUMS|GUITAR & BASS|Amp Booster|Bass Squasher|Clean Guitar Sustain|Fingerstyle Bass|Make It Tight|"
               "MIX TOOLS|USER|VOCALS|-|Save Preset|Delete Current Preset");
    EXPECT_EQ (editor->getLocalArea (box()->getParentComponent(), box()->getBounds()), juce::Rectangle<int> (54, 55, 406, 400));
    // The expanded state is kept in the editor, which is why it survives the call-out being closed
    // and reopened.
    EXPECT_FALSE (editor->folderExpanded.at ("Factory"));
    EXPECT_TRUE (editor->folderExpanded.at ("Guitar & Bass"));
}

TEST_F (PresetBrowser, ClickingAPresetRowLoadsItClosesTheBrowserAndAllowsReopeningAtOnce)
{
    openWithDisplayClick();
    clickRow (rowLabelled ("Amp Booster"));

    ASSERT_TRUE (runUntil ([this] { return box() == nullptr; }));
    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    // The slot stores the full folder path, while the display shows just the preset name with its
    // padding trimmed.
    EXPECT_EQ ((editor->activeSlot == 0 ? nameA : nameB), "Guitar & Bass/Amp Booster");
    EXPECT_EQ (editor->presetDisplayButton.getButtonText().trim(), "Amp Booster");
    EXPECT_TRUE (headerUnlocked());

    // Only a toggle-close blocks a reopening.
    openWithDisplayClick();
    // With every folder expanded, row 12 is "Amp Booster", now ticked.
    EXPECT_EQ (describe (content()->visibleRows)[12], "*Amp Booster");
}

TEST_F (PresetBrowser, ADisplayClickRightAfterAToggleCloseDoesNothingLaterItOpens)
{
    openWithDisplayClick();

    // The block runs on the editor's clock, held still here, so however slowly the close goes by
    // the second click still falls inside it.
    zarnok::ui::ScopedClockOverride clock;
    window->click (displayCentre);
    ASSERT_TRUE (runUntil ([this] { return box() == nullptr; }));
    EXPECT_TRUE (editor->isBrowserReopenBlocked());

    // Falls inside the block, so the browser must stay closed.
    window->click (displayCentre);
    runFor (30);
    EXPECT_EQ (box(), nullptr);

    // Advancing by 250 ms ends the block.
    clock.advance (250);
    EXPECT_FALSE (editor->isBrowserReopenBlocked());
    openWithDisplayClick();
}

TEST_F (PresetBrowser, EveryWayOfClosingReleasesTheHeaderHoverLock)
{
    const std::vector<std::pair<const char*, std::function<void()>>> closers {
        { "display click", [this] { window->click (displayCentre); } },
        { "click outside", [this] { window->click ({ 4.0f, 524.0f }); } },
        { "Escape", [this] { window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "disabled delete row", [this] { clickRow (rowLabelled ("Delete Current Preset")); } },
        { "the browser command", [this] { editor->handleCommandMessage (VelkAudioProcessorEditor::commandTogglePresetBrowser); } },
    };

    for (const auto& [how, close] : closers)
    {
        SCOPED_TRACE (how);
        // The display-click closer starts a reopen block, so each pass waits up to 400 ms for it
        // to lapse before opening again.
        ASSERT_TRUE (runUntil ([this] { return ! editor->isBrowserReopenBlocked(); }, 400));
        openWithDisplayClick();
        ASSERT_TRUE (headerLocked());

        // Held as a SafePointer to confirm that this particular call-out is deleted, not just
        // hidden.
        const juce::Component::SafePointer<juce::Component> opened (box());
        close();
        EXPECT_TRUE (runUntil ([&] { return opened == nullptr && editor->presetBrowserCallout == nullptr; })) << "still open";
        EXPECT_TRUE (runUntil ([this] { return headerUnlocked(); }));
    }
}

TEST_F (PresetBrowser, TheHoverHighlightFollowsTheMouseAndLeavesWithIt)
{
    openWithDisplayClick();
    auto& list = content()->presetListBox;
    const auto row = rowLabelled ("Big Snap");
    const auto centre = host.getLocalPoint (&list, list.getRowPosition (row, true).toFloat().getCentre());

    window->mouseMove (centre);
    EXPECT_EQ (list.hoveredRow, row);
    // Moving down by one row height, 28 px, moves the hover to the next row.
    window->mouseMove (centre.translated (0.0f, 28.0f));
    EXPECT_EQ (list.hoveredRow, row + 1);
    // A point outside the list clears the hover to -1.
    window->mouseMove ({ 20.0f, 500.0f });
    EXPECT_EQ (list.hoveredRow, -1);
}

TEST_F (PresetBrowser, AWheelNotchOverTheRowsScrollsAsFarAsAPlainListBox)
{
    // Show enough rows to scroll from the top.
    setCurrentPreset ("Factory/Default");
    openWithDisplayClick();
    auto& list = content()->presetListBox;
    ASSERT_EQ (list.getViewport()->getViewPositionY(), 0);

    // A stock ListBox using the same content as its model, with the same size and row height,
    // gives the reference distance for one notch.
    juce::ListBox plain ("plain", content());
    plain.setRowHeight (28);
    plain.setBounds (list.getBounds());
    plain.updateContent();
    const auto notch = [] (juce::Component& target)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = -0.25f;
        const auto& source = juce::Desktop::getInstance().getMainMouseSource();
        target.mouseWheelMove (juce::MouseEvent (source, { 10.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                                 juce::Time::getCurrentTime(), { 10.0f, 10.0f }, juce::Time::getCurrentTime(), 1, false),
                               wheel);
    };
    notch (*plain.getViewport());

    // The real notch goes through the window over row 2, while the reference notch goes straight
    // to the plain list's viewport.
    window->wheel (host.getLocalPoint (&list, list.getRowPosition (2, true).toFloat().getCentre()), -0.25f);

    EXPECT_GT (list.getViewport()->getViewPositionY(), 0);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), plain.getViewport()->getViewPositionY());
}

TEST_F (PresetBrowser, ClosingTheEditorWithTheBrowserOpenTakesTheBrowserAlong)
{
    // The second pass rebuilds the editor that the first pass deleted.
    for (const auto offThread : { false, true })
    {
        SCOPED_TRACE (offThread ? "editor deleted on another thread" : "editor deleted on the message thread");
        if (editor == nullptr)
        {
            editor = std::make_unique<VelkAudioProcessorEditor> (processor);
            host.addAndMakeVisible (*editor);
        }

        openWithDisplayClick();
        const juce::Component::SafePointer<juce::Component> opened (box()), list (content());

        if (offThread)
        {
            // The host's thread takes the message-manager lock, which needs the message loop running.
            std::atomic<bool> done { false };
            // Only the deletion runs on the other thread; this thread keeps pumping messages until
            // it finishes, then joins.
            std::thread teardown ([this, &done] { deleteEditor(); done = true; });
            EXPECT_TRUE (runUntil ([&] { return done.load(); }, 5000));
            teardown.join();
        }
        else
        {
            deleteEditor();
        }

        // Both the call-out and its content must be deleted, whichever thread removed the editor.
        EXPECT_TRUE (runUntil ([&] { return opened == nullptr && list == nullptr; })) << "the call-out outlived the editor";
    }
}

TEST_F (PresetBrowser, ShowsTheInstallProblemNoticeAboveTheListOnlyAfterAFailedInstall)
{
    for (const auto hadProblems : { false, true })
    {
        SCOPED_TRACE (hadProblems ? "install had problems" : "install was clean");
        // A shared flag the browser reads when it opens; it is reset after the loop so later tests
        // see a clean install.
        presetInstallHadProblems = hadProblems;
        openWithDisplayClick();

        const auto& banner = content()->installProblemBanner;
        const auto& list = content()->presetListBox;
        EXPECT_EQ (banner.isVisible(), hadProblems);
        if (hadProblems)
        {
            EXPECT_EQ (banner.getText(), "Some factory presets couldn't be updated. If this continues, contact support.");
            EXPECT_EQ (banner.getX(), 4);
            EXPECT_EQ (banner.getY(), 4);
            EXPECT_GT (banner.getHeight(), 0);
            // At most half of the 392 px between the list's 4 px margins.
            EXPECT_LE (banner.getHeight(), 392 / 2);
        }
        // The notice takes its room from the list, not from the call-out.
        EXPECT_EQ (content()->getHeight(), 400);
        // Without the notice, the list starts at the 4 px margin; with it, the list starts at the
        // notice's bottom edge.
        EXPECT_EQ (list.getY(), hadProblems ? banner.getBottom() : 4);
        EXPECT_EQ (list.getBottom(), 396);

        editor->closePresetBrowser();
        ASSERT_TRUE (runUntil ([this] { return box() == nullptr; }));
    }
    presetInstallHadProblems = false;
}

TEST_F (PresetBrowser, LeavesPicturesOfTheOpenBrowserForAPerson)
{
    setCurrentPreset ("Drums/Kick Attack");
    // Refreshed so the header shows the newly set preset in the picture.
    editor->refreshPresetDisplay();
    openWithDisplayClick();
    // Hovers over a row so that the picture also shows the hover highlight.
    window->mouseMove (host.getLocalPoint (&content()->presetListBox,
                                           content()->presetListBox.getRowPosition (rowLabelled ("Overheads Goodness"), true)
                                               .toFloat()
                                               .getCentre()));

    // Renders the editor at 1x and 2x and saves each picture under a name that carries the scale.
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = snapshot (*editor, scale);
        EXPECT_TRUE (image.isValid());
        saveIfRequested (image, "preset-browser-" + juce::String ((int) scale) + "x");
    }
}
