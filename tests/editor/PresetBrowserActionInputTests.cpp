// Keys typed right after a click on a browser action. A busy editor (a large interface size on a slow or
// loaded machine) reads the click and the keys behind it from the X queue in one go, before any message
// posted while handling the click has run: the keys must reach the dialog the action opened.

#include "editor/PresetCalloutContent.h"
#include "editor/VelkAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "ui/UiHarness.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace velk::test;

namespace
{
// The window point these tests click to open the preset browser.
const juce::Point<float> displayCentre { 168.0f + 88.0f, 15.0f + 17.0f };

// Puts the editor in a plain host component sized to it, inside a desktop window, so that host and
// window coordinates match.
class BrowserActionInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        editor = std::make_unique<VelkAudioProcessorEditor> (processor);
        host.setSize (512, 528);
        host.addAndMakeVisible (*editor);
        window = std::make_unique<DesktopWindow> (host, 512, 528);
    }

    // Removes the window first, then the editor, then lets posted deletions run for 50 ms. The
    // user folder is wiped last, which removes every preset the cases saved.
    void TearDown() override
    {
        window.reset();
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
        runFor (50);
        store().getUserFolder().deleteRecursively();
    }

    PresetStore& store() { return *processor.presetStore; }
    // The parameter each "overwrite" check sets and reads back.
    juce::RangedAudioParameter& compression() { return *processor.apvts.getParameter (ParamIDs::velkCompression); }

    juce::CallOutBox* box() const { return dynamic_cast<juce::CallOutBox*> (editor->presetBrowserCallout.getComponent()); }

    // Clicks the row and presses the keys with no message handled in between, as the X queue delivers them
    // to a busy editor.
    void clickRowAndType (ZarDialog::PresetRowKind action, const std::vector<juce::KeyPress>& keys)
    {
        window->click (displayCentre);
        // Waits until the browser exists and its alpha has reached 1 before aiming at its rows.
        ASSERT_TRUE (runUntil ([this] { return box() != nullptr && box()->getAlpha() == 1.0f; })) << "the browser did not open";

        auto* content = dynamic_cast<ZarDialog::PresetCalloutContent*> (box()->getChildComponent (0));
        ASSERT_NE (content, nullptr);
        const auto& rows = content->visibleRows;
        const auto found = std::find_if (rows.begin(), rows.end(), [action] (const auto& r) { return r.kind == action; });
        ASSERT_NE (found, rows.end());
        // The index in visibleRows is also the list box's row number.
        const auto row = (int) std::distance (rows.begin(), found);

        auto& list = content->presetListBox;
        // Scrolled first so that the row's position is on screen and can be clicked.
        list.scrollToEnsureRowIsOnscreen (row);
        const auto point = host.getLocalPoint (&list, list.getRowPosition (row, true).toFloat().getCentre());
        window->mouseMove (point);

        auto* peer = window->peer();
        ASSERT_NE (peer, nullptr);
        // Starts from the current modifier keys with every mouse button cleared.
        const auto plain = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        // Each event gets a later timestamp, 50 ms apart, starting one second ahead of now.
        auto time = juce::Time::currentTimeMillis() + 1000;
        // A press (left button flag) followed by a release (no buttons). Both go straight to the
        // peer, so no queued message runs between them and the keys.
        for (const auto& mods : { plain.withFlags (juce::ModifierKeys::leftButtonModifier), plain })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 50);
        // Delivered at once, as a busy editor reads them from the X queue; the dialog opened by
        // the click must receive them.
        for (const auto& key : keys)
            peer->handleKeyPress (key);
    }

    // Turns each character into a key press without modifiers, using the character both as the key
    // code and as its text.
    static std::vector<juce::KeyPress> typed (const juce::String& text)
    {
        std::vector<juce::KeyPress> keys;
        for (const auto c : text)
            keys.emplace_back ((int) c, juce::ModifierKeys(), c);
        return keys;
    }

    static juce::KeyPress returnKey() { return juce::KeyPress (juce::KeyPress::returnKey); }

    VelkAudioProcessor processor;
    // The user preset each case works on, loaded as "User/Mine".
    juce::File presetFile { processor.presetStore->getUserFolder().getChildFile ("Mine.zar") };
    juce::Component host;
    std::unique_ptr<VelkAudioProcessorEditor> editor;
    std::unique_ptr<DesktopWindow> window;
};
} // namespace

TEST_F (BrowserActionInput, KeysTypedWithTheClickAnswerTheDialogItOpens)
{
    using Check = std::function<bool (float compressionSet)>;
    struct Case
    {
        const char* what;
        ZarDialog::PresetRowKind action;
        std::vector<juce::KeyPress> keys;
        Check done;
    };

    // Each case pairs a row and its keys with a check that the dialog did its job; the check
    // receives the compression value set before the click.
    const Case cases[] = {
        { "Return deletes", ZarDialog::presetRowDelete, { returnKey() }, [this] (float) { return ! presetFile.exists(); } },
        { "a typed name and Return save", ZarDialog::presetRowSave, [] { auto k = typed ("typed"); k.push_back (returnKey()); return k; }(),
          [this] (float) { return store().getUserFolder().getChildFile ("typed.zar").existsAsFile(); } },
        // The proposed name is the current preset's, so the first Return asks and the second overwrites.
        { "Return twice overwrites", ZarDialog::presetRowSave, { returnKey(), returnKey() },
          [this] (float compressionSet)
          {
              // Zeroed first, so only loading the overwritten file can bring the saved value back.
              compression().setValueNotifyingHost (0.0f);
              return store().loadPresetFromFile (presetFile) && compression().getValue() == compressionSet;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Restores the file on every pass, since the delete case removes it and the overwrite case
        // changes it.
        ASSERT_TRUE (store().getFactoryFolder().getChildFile ("Default.zar").copyFileTo (presetFile));
        // The editor has to rescan before it can load the newly copied preset by name.
        editor->refreshPresetList();
        editor->loadPresetByName ("User/Mine");
        compression().setValueNotifyingHost (0.9f);
        // Read back from the parameter so the check compares against exactly what it holds, not
        // the literal 0.9.
        const auto compressionSet = compression().getValue();

        clickRowAndType (c.action, c.keys);

        // If a dialog is still open or the browser still shows, the keys did not answer the
        // dialog.
        ASSERT_TRUE (runUntil ([this] { return editor->dialogCount == 0 && box() == nullptr; }, 5000))
            << "a dialog is still open: the keys went elsewhere";
        EXPECT_TRUE (c.done (compressionSet));
    }
}
