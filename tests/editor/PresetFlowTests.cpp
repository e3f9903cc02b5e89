// Loading, saving and deleting presets from the editor, answered through its embedded dialogs.

#include "editor/VelkAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "ui/DialogContents.h"
#include "ui/UiHarness.h"

using namespace velk::test;

namespace
{
// Fixture with a prepared processor, an editor for it and a 512 by 528 desktop window around that
// editor, so the editor's preset flows and embedded dialogs run on a live message loop. The
// helpers wait for dialogs to go before the test reads the result.
class PresetFlowTest : public ::testing::Test
{
protected:
    PresetFlowTest()
    {
        // The processor is prepared before the editor exists; the state-menu tests note that slot
        // B has no state before the first preparation.
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<VelkAudioProcessorEditor> (processor);
        window = std::make_unique<DesktopWindow> (*editor, 512, 528);
    }

    // Teardown runs in this order: the window that shows the editor goes first, then the processor
    // is told the editor is leaving, then the editor is freed, then the processor releases its
    // resources.
    ~PresetFlowTest() override
    {
        window.reset();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        processor.releaseResources();

        // The next test's processor installs a fresh library.
        store().getPresetsRoot().deleteRecursively();
    }

    PresetStore& store() { return *processor.presetStore; }
    // Maps a leaf name to its file in the store's user folder, for example "Song" to Song.zar
    // there.
    juce::File userFile (const juce::String& name) { return store().getUserFolder().getChildFile (name + ".zar"); }

    // Reads both slot names and returns the first when the active slot is 0, otherwise the second.
    juce::String activeSlotName()
    {
        juce::String a, b;
        processor.getSlotPresetNames (a, b);
        return processor.getActiveSlot() == 0 ? a : b;
    }

    // Casts the editor's top dialog to an embedded host and then the host's content to the
    // requested type. It yields nullptr when no dialog is open, when the host is of another kind,
    // or when the content is of another type.
    template <typename Content>
    Content* topContent()
    {
        auto* host = dynamic_cast<ZarDialog::EmbeddedDialogHost*> (editor->topDialog.getComponent());
        return host != nullptr ? dynamic_cast<Content*> (host->getContent()) : nullptr;
    }

    // The title of the dialog on top, or empty when none is open.
    juce::String dialogTitle()
    {
        if (auto* confirm = topContent<ZarDialog::ConfirmContent>())
            return confirm->titleLabel.getText();
        if (auto* input = topContent<ZarDialog::TextInputContent>())
            return input->titleLabel.getText();
        return {};
    }

    // Only a confirm dialog has a message here. A name dialog or no dialog gives an empty string.
    juce::String dialogMessage()
    {
        auto* confirm = topContent<ZarDialog::ConfirmContent>();
        return confirm != nullptr ? confirm->messageLabel.getText() : juce::String();
    }

    // Presses a button of the top dialog and waits until that dialog has gone.
    void answer (bool confirm)
    {
        // The host is taken before the click, because the click closes the dialog and topDialog
        // may then point at a follow-up dialog or at nothing.
        juce::Component* host = editor->topDialog.getComponent();
        ASSERT_NE (host, nullptr);

        // If the top dialog is neither content type, no button is pressed and the wait below fails
        // the test.
        if (auto* c = topContent<ZarDialog::ConfirmContent>())
            (confirm ? c->confirmButton : c->cancelButton).triggerClick();
        else if (auto* t = topContent<ZarDialog::TextInputContent>())
            (confirm ? t->confirmButton : t->cancelButton).triggerClick();

        // A SafePointer clears itself only when the component is deleted, so this waits for the
        // host to be destroyed, not just hidden.
        juce::Component::SafePointer<juce::Component> watched (host);
        ASSERT_TRUE (runUntil ([&] { return watched == nullptr; }));
        // A further 20 ms of message loop lets work started by the answer settle, such as a
        // follow-up dialog appearing, before the test checks anything.
        runFor (20);
    }

    // The text is set without a change notification and then confirmed. If no name dialog is open,
    // the ASSERT leaves only this helper, and the test goes on to fail its own checks.
    void enterName (const juce::String& name)
    {
        auto* input = topContent<ZarDialog::TextInputContent>();
        ASSERT_NE (input, nullptr) << "no name dialog open";
        input->nameEditor.setText (name, false);
        answer (true);
    }

    // Opens the save flow and confirms the typed name. A follow-up question, such as overwrite or
    // invalid name, stays open for the test to answer.
    void saveAs (const juce::String& name)
    {
        editor->savePresetFlow();
        enterName (name);
    }

    // Both helpers use the parameter's normalised 0..1 value, not its plain value. The setter also
    // notifies the host.
    float compression() { return processor.apvts.getParameter (ParamIDs::velkCompression)->getValue(); }
    void setCompression (float normalised) { processor.apvts.getParameter (ParamIDs::velkCompression)->setValueNotifyingHost (normalised); }

    // Declared before editor and window, so it is built before them and destroyed after them.
    VelkAudioProcessor processor;
    std::unique_ptr<VelkAudioProcessorEditor> editor;
    std::unique_ptr<DesktopWindow> window;
};
} // namespace

//==============================================================================
TEST (PresetNames, SplitFactoryAndCanonicalForms)
{
    // One row per name: whether splitPresetName splits it, the folder and leaf expected when it
    // does, and whether isFactoryPresetName treats it as factory.
    struct Case
    {
        const char* name;
        bool splits;
        const char* folder;
        const char* leaf;
        bool factory;
    };
    // The folder is the first segment and the leaf the last, so "User/Sub/Deep" gives "User" and
    // "Deep". A name with an empty first or last segment does not split, yet still counts as
    // factory. Only "User" and "user" folders count as non-factory here.
    const Case cases[] = {
        { "Guitar & Bass/Amp Booster", true, "Guitar & Bass", "Amp Booster", true },
        { "User/Sub/Deep", true, "User", "Deep", false },
        { "user/Song", true, "user", "Song", false },
        { "Plain", false, "", "", false },
        { "/Leading", false, "", "", true },
        { "Trailing/", false, "", "", true },
        { "A/B/", false, "", "", true },
    };

    for (const auto& c : cases)
    {
        juce::String folder, leaf;
        EXPECT_EQ (splitPresetName (c.name, folder, leaf), c.splits) << c.name;
        // Folder and leaf are compared only for names that split. What they hold after a failed
        // split is not checked.
        if (c.splits)
        {
            EXPECT_EQ (folder, c.folder) << c.name;
            EXPECT_EQ (leaf, c.leaf) << c.name;
        }
        EXPECT_EQ (isFactoryPresetName (c.name), c.factory) << c.name;
    }
}

// Each pass first loads Factory/Default, so a name that resolves wrongly cannot pass by leaving
// Amp Booster from the previous pass. The display shows only the leaf, padded with one space on
// each side.
TEST_F (PresetFlowTest, ShortAndOldNamesLoadTheCanonicalFile)
{
    for (const auto* name : { "Amp Booster", "Factory/Amp Booster", "Guitar & Bass/Amp Booster" })
    {
        editor->loadPresetByName ("Factory/Default");
        editor->loadPresetByName (name);
        EXPECT_EQ (activeSlotName(), "Guitar & Bass/Amp Booster") << name;
        EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Amp Booster ") << name;
        EXPECT_EQ (canonicalPresetName (&store(), name), "Guitar & Bass/Amp Booster") << name;
    }
}

// A name of only spaces falls back to Factory/Default. The missing name leaves both the slot name
// and the compression value as they were, and shows a single-button notice that is answered so it
// does not outlive the test.
TEST_F (PresetFlowTest, AnEmptyNameLoadsTheDefaultAndAMissingOneSaysSo)
{
    editor->loadPresetByName ("Amp Booster");
    editor->loadPresetByName ("  ");
    EXPECT_EQ (activeSlotName(), "Factory/Default");

    editor->loadPresetByName ("Amp Booster");
    const auto before = compression();
    editor->loadPresetByName ("Drums/Missing");
    EXPECT_EQ (dialogTitle(), "Preset not loaded");
    EXPECT_EQ (dialogMessage(), "We couldn't load this preset. Please try again.");
    EXPECT_FALSE (topContent<ZarDialog::ConfirmContent>()->cancelButton.isVisible()) << "one OK button";
    EXPECT_EQ (activeSlotName(), "Guitar & Bass/Amp Booster");
    EXPECT_EQ (compression(), before);
    answer (true);
}

// Loading must not touch bypass and must leave the slot clean. A clean slot shows no " * " marker,
// unlike the dirty " Mine * " in the state-menu tests.
TEST_F (PresetFlowTest, LoadingKeepsBypassAndShowsTheNameWithoutChangeMarker)
{
    auto* bypass = processor.apvts.getParameter (ParamIDs::bypassOn);
    bypass->setValueNotifyingHost (1.0f);

    editor->loadPresetByName ("Amp Booster");

    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Amp Booster ");
    EXPECT_FALSE (processor.slotDirty[(size_t) processor.getActiveSlot()].load());
}

// As plain strings "Kick 10" sorts before "Kick 9", so a natural order is required for 9 to come
// first. A case-sensitive order would put "Drums" ('D' is 68) before "creative" ('c' is 99), so
// the expected order is also case-insensitive. The files hold just "x", since only their names
// matter for listing.
TEST_F (PresetFlowTest, ListIsInNaturalOrderWithDefaultAtItsPlace)
{
    for (const auto* name : { "Kick 10", "Kick 9" })
        ASSERT_TRUE (userFile (name).replaceWithText ("x"));
    store().getPresetsRoot().getChildFile ("creative").createDirectory();
    ASSERT_TRUE (store().getPresetsRoot().getChildFile ("creative/x.zar").replaceWithText ("x"));

    editor->refreshPresetList();
    const auto indexOf = [this] (const juce::String& name)
    {
        for (size_t i = 0; i < editor->presetList.size(); ++i)
            if (editor->presetList[i].name == name)
                return (int) i;
        return -1;
    };

    EXPECT_LT (indexOf ("User/Kick 9"), indexOf ("User/Kick 10"));
    EXPECT_LT (indexOf ("creative/x"), indexOf ("Drums/Big Snap"));
    // Factory/Default sits in its alphabetical place, between Drums and Guitar & Bass, not at the
    // top.
    EXPECT_LT (indexOf ("Drums/Big Snap"), indexOf ("Factory/Default"));
    EXPECT_LT (indexOf ("Factory/Default"), indexOf ("Guitar & Bass/Amp Booster"));

    // Within the grouped view, the Factory folder exists once and starts with Default.
    const auto groups = editor->collectPresetsByFolder();
    ASSERT_TRUE (groups.byFolder.count ("Factory") == 1);
    EXPECT_EQ (groups.byFolder.at ("Factory").front().name, "Factory/Default");
}

TEST_F (PresetFlowTest, AListWithoutTheDefaultFileStillOffersItLast)
{
    // With Default.zar gone from the factory folder, the refreshed list still appends
    // Factory/Default as its final entry.
    ASSERT_TRUE (store().getFactoryFolder().getChildFile ("Default.zar").deleteFile());
    editor->refreshPresetList();

    ASSERT_FALSE (editor->presetList.empty());
    EXPECT_EQ (editor->presetList.back().name, "Factory/Default");
}

TEST_F (PresetFlowTest, SaveProposesTheLeafOfTheCurrentName)
{
    struct Case
    {
        const char* current;
        const char* proposal;
    };
    for (const auto& c : { Case { "Factory/Default", "My Preset" }, Case { "Drums/Big Snap", "Big Snap" }, Case { "User/Song", "Song" } })
    {
        // Only the editor's snapshot name is changed, which is what the save flow reads for its
        // proposal. The default gets the generic "My Preset", while any other name proposes its
        // leaf.
        editor->slotSnapshots[(size_t) editor->activeSlot].presetName = c.current;
        editor->savePresetFlow();
        auto* input = topContent<ZarDialog::TextInputContent>();
        ASSERT_NE (input, nullptr);
        EXPECT_EQ (input->titleLabel.getText(), "Save Preset");
        EXPECT_EQ (input->nameEditor.getText(), c.proposal) << c.current;
        // Cancelling closes the name dialog, so the next pass opens a fresh one.
        answer (false);
    }
}

// The ':' in "My:Mix" becomes a space, so the file is My Mix.zar. The new preset is then the
// active slot's name, and no dialog is left open.
TEST_F (PresetFlowTest, SavingCleansTheNameAndLoadsTheNewPreset)
{
    setCompression (0.8f);
    saveAs ("My:Mix");

    EXPECT_TRUE (userFile ("My Mix").existsAsFile());
    EXPECT_EQ (activeSlotName(), "User/My Mix");
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " My Mix ");
    EXPECT_EQ (dialogTitle(), "");
}

// Both a reserved device name and a name of only '?' get the same refusal. The final check shows
// that neither attempt left any .zar file in the user folder.
TEST_F (PresetFlowTest, UnusableNamesAreRefused)
{
    for (const auto* name : { "CON", "???" })
    {
        saveAs (name);
        EXPECT_EQ (dialogTitle(), "Invalid Name") << name;
        EXPECT_EQ (dialogMessage(), "This preset name can't be used. Please choose another name.") << name;
        answer (true);
    }
    EXPECT_TRUE (store().getUserFolder().findChildFiles (juce::File::findFiles, false, "*.zar").isEmpty());
}

// Compression is changed after the first save so a second write would give different file
// contents. After a cancelled overwrite the bytes stay equal to the original; after a confirmed
// one they differ.
TEST_F (PresetFlowTest, OverwriteIsAskedAndCancelWritesNothing)
{
    saveAs ("Song");
    const auto original = userFile ("Song").loadFileAsString();
    setCompression (0.1f);

    saveAs ("Song");
    EXPECT_EQ (dialogTitle(), "Overwrite Preset");
    EXPECT_EQ (dialogMessage(), "\"Song\" already exists. Overwrite it?");
    answer (false);
    EXPECT_EQ (userFile ("Song").loadFileAsString(), original);

    saveAs ("Song");
    answer (true);
    EXPECT_NE (userFile ("Song").loadFileAsString(), original);
}

// A name that cleans to "Song.zar" is written to User/Song.zar, so that is the file to ask about.
TEST_F (PresetFlowTest, OverwriteIsAskedForTheFileTheWriteReplaces)
{
    saveAs ("Song");
    const auto original = userFile ("Song").loadFileAsString();
    setCompression (0.1f);

    // Both typed names must raise the overwrite question, and cancelling must leave the original
    // bytes.
    for (const auto* typed : { "Song.zar.", "Song.zar?" })
    {
        saveAs (typed);
        EXPECT_EQ (dialogTitle(), "Overwrite Preset") << typed;
        answer (false);
        EXPECT_EQ (userFile ("Song").loadFileAsString(), original) << typed;
    }
}

// Drums/Big Snap counts as factory just like Factory/Default. For the user preset, cancel keeps
// the file, and confirm deletes it and returns the slot to Factory/Default.
TEST_F (PresetFlowTest, DeleteRefusesFactoryPresetsAndNamesTheUserOne)
{
    for (const auto* current : { "Drums/Big Snap", "Factory/Default" })
    {
        editor->slotSnapshots[(size_t) editor->activeSlot].presetName = current;
        editor->deletePresetFlow();
        EXPECT_EQ (dialogMessage(), "Factory presets cannot be deleted.") << current;
        answer (true);
    }

    saveAs ("Song");
    editor->deletePresetFlow();
    EXPECT_EQ (dialogTitle(), "Delete Preset");
    EXPECT_EQ (dialogMessage(), "Are you sure you want to permanently delete\n\"Song\"?");
    answer (false);
    EXPECT_TRUE (userFile ("Song").existsAsFile());

    editor->deletePresetFlow();
    answer (true);
    EXPECT_FALSE (userFile ("Song").existsAsFile());
    EXPECT_EQ (activeSlotName(), "Factory/Default");
}

// The file is removed behind the editor's back. Confirming the delete must then raise no error
// dialog and still fall back to the default.
TEST_F (PresetFlowTest, DeletingAVanishedPresetReloadsTheDefault)
{
    saveAs ("Gone");
    ASSERT_TRUE (userFile ("Gone").deleteFile());

    editor->deletePresetFlow();
    answer (true);

    EXPECT_EQ (dialogTitle(), "");
    EXPECT_EQ (activeSlotName(), "Factory/Default");
}

// The answer acts on the preset the question named, even if the slot shows another one by then.
TEST_F (PresetFlowTest, DeleteActsOnThePresetItAskedAbout)
{
    saveAs ("Keep");
    saveAs ("Doomed");

    editor->deletePresetFlow();
    editor->loadPresetByName ("User/Keep"); // as Shift+Right or a state restore would, behind the question
    answer (true);

    // The asked-about file is gone while the one now shown in the slot survives.
    EXPECT_FALSE (userFile ("Doomed").existsAsFile());
    EXPECT_TRUE (userFile ("Keep").existsAsFile());
}

// The keys go through the window while the delete question is open. None may change the active
// slot, the bypass or the preset name, and the question is then cancelled.
TEST_F (PresetFlowTest, ShortcutsWaitWhileAQuestionIsOpen)
{
    saveAs ("Song");
    editor->deletePresetFlow();

    const auto slotBefore = processor.getActiveSlot();
    for (const auto* key : { "a", "b", "c" })
        window->pressKey (juce::KeyPress (key[0]));
    window->pressKey (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0));

    EXPECT_EQ (processor.getActiveSlot(), slotBefore);
    EXPECT_EQ (processor.apvts.getParameter (ParamIDs::bypassOn)->getValue(), 0.0f);
    EXPECT_EQ (activeSlotName(), "User/Song");
    answer (false);
}
