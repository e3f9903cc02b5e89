/*
 * Tests the dialog contents and the functions that show and wire them. It covers the confirm
 * content's button captions and placement, the message label's height limits and scrolling, how
 * Return reaches a submit action, the preset-name layout, and that the wiring functions ignore the
 * wrong content or a null host. The ShownDialog fixture shows dialogs on a TestDialogOwner inside
 * a window and moves the overridden clock by hand. It calls the top dialog's timerCallback itself,
 * so time-based steps run only when a test wants them. Clicks and key presses then go through the
 * window, and callback results are collected in vectors.
 */
#include "DialogTestSupport.h"

#include "ControlTestSupport.h"
#include "ui/Fonts.h"
#include "ui/UiClock.h"

namespace
{
using namespace velk::test;
using zarnok::ui::ModalMessageLabel;
using zarnok::ui::ScopedClockOverride;

// Thirty repeats of one sentence: enough to pass the 360 px height limit and bring up the scroll
// bar.
const juce::String longMessage = juce::String::repeatedString ("A sentence long enough to wrap across the dialog. ", 30);

//==============================================================================
TEST (ConfirmContent, CaptionsAndButtonPlacementFollowTheGivenTexts)
{
    struct Case
    {
        const char* confirm;
        const char* cancel;
        const char* confirmCaption;
        bool cancelShown;
        int confirmX;
    };

    // Contents are 480 wide, and buttons are 128×32, 54 px above the bottom. Two buttons with a 20
    // px gap span 276 px, so confirm starts at (480 − 276) / 2 = 102 and cancel at 102 + 148 =
    // 250. A lone confirm is centred at (480 − 128) / 2 = 176. Empty confirm text becomes OK, and
    // empty cancel text hides the cancel button.
    const Case cases[] = {
        { "DELETE", "KEEP", "DELETE", true, 102 },
        { "", "NO", "OK", true, 102 },
        { "", "", "OK", false, 176 },  // a one-button message
        { "GOT IT", "", "GOT IT", false, 176 },
    };

    for (const auto& c : cases)
    {
        ZarDialog::ConfirmContent content ("Title", "Short.", c.confirm, c.cancel);
        EXPECT_EQ (content.confirmButton.getButtonText(), c.confirmCaption) << c.confirm;
        EXPECT_EQ (content.cancelButton.isVisible(), c.cancelShown) << c.cancel;
        EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (c.confirmX, content.getHeight() - 54, 128, 32));
        if (c.cancelShown)
        {
            EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (c.confirmX + 148, content.getHeight() - 54, 128, 32));
        }
    }
}

// A one-line message gives the 180 minimum with no scroll bar. The long message is capped at 360,
// its label is 248 tall from y 46, and a 10 px bar runs down the label's right edge at x 442 = 452
// − 10.
TEST (ConfirmContent, HeightFollowsTheMessageBetween180And360)
{
    ZarDialog::ConfirmContent shortOne ("T", "One line.", {}, {});
    EXPECT_EQ (shortOne.getBounds(), juce::Rectangle<int> (0, 0, 480, 180));
    EXPECT_FALSE (shortOne.messageLabel.getScrollBar().isVisible());

    ZarDialog::ConfirmContent longOne ("T", longMessage, {}, {});
    EXPECT_EQ (longOne.getBounds(), juce::Rectangle<int> (0, 0, 480, 360));
    EXPECT_EQ (longOne.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 452, 248));
    EXPECT_TRUE (longOne.messageLabel.getScrollBar().isVisible());
    EXPECT_EQ (longOne.messageLabel.getScrollBar().getBounds(), juce::Rectangle<int> (442, 0, 10, 248));
}

TEST (ConfirmContent, HeaderPutsTheBrandFirstAndTheTitleAfterIt)
{
    ZarDialog::ConfirmContent content ("Delete preset", "Sure?", "DELETE", "CANCEL");
    // The brand label is its text width in the bold 16 pt font plus 10, starting at the 12 px
    // margin; the title takes the rest of the 456 px between the margins.
    const auto brandWidth = dialogTextWidth ("zarnok  |", montserratBoldFont (16.0f)) + 10;

    EXPECT_EQ (content.brandLabel.getText(), "zarnok  |");
    EXPECT_EQ (content.brandLabel.getBounds(), juce::Rectangle<int> (12, 6, brandWidth, 28));
    EXPECT_EQ (content.titleLabel.getBounds(), juce::Rectangle<int> (12 + brandWidth, 6, 456 - brandWidth, 28));
    EXPECT_EQ (content.titleLabel.getText(), "Delete preset");
}

//==============================================================================
TEST (ModalMessageLabel, NeedsFourPixelsBeyondItsLinesAndScrollsOnlyWhenTheyDoNotFit)
{
    ModalMessageLabel label;
    label.setFont (montserratMediumFont (16.0f));
    // With no text the label still asks for 4 px, the extra it adds beyond its lines.
    EXPECT_EQ (label.heightForWidth (300), 4);

    label.setText ("one line", juce::dontSendNotification);
    const auto oneLine = label.heightForWidth (300);
    label.setText (longMessage, juce::dontSendNotification);
    // The long text wraps to more than ten single lines at width 300, and narrowing to 100 makes
    // it taller still.
    EXPECT_GT (label.heightForWidth (300), 10 * oneLine);
    EXPECT_GT (label.heightForWidth (100), label.heightForWidth (300));
}

TEST (ModalMessageLabel, TheWheelScrollsOnlyWhileTheScrollBarShows)
{
    struct Case
    {
        bool longText;
        bool smooth;
        double expectedStart;
    };

    // One wheel step of −0.5 on a 300×100 label should scroll to 70 (140 × 0.5) for a plain wheel
    // and to 256 (512 × 0.5) for a smooth one. Short text shows no scroll bar, so the position
    // stays at 0.
    const Case cases[] = {
        { true, false, 140.0 * 0.5 },
        { true, true, 512.0 * 0.5 },
        { false, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        ModalMessageLabel label;
        label.setFont (montserratMediumFont (16.0f));
        label.setText (c.longText ? longMessage : juce::String ("short"), juce::dontSendNotification);
        label.setSize (300, 100);

        auto wheel = wheelStep (-0.5f);
        wheel.isSmooth = c.smooth;
        label.mouseWheelMove (mouseEventAt (label, { 50.0f, 50.0f }), wheel);
        EXPECT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeStart(), c.expectedStart) << c.longText << c.smooth;
    }
}

TEST (ModalMessageLabel, NewTextScrollsBackToTheTop)
{
    ModalMessageLabel label;
    label.setText (longMessage, juce::dontSendNotification);
    label.setSize (300, 100);
    label.getScrollBar().setCurrentRangeStart (200.0);
    ASSERT_GT (label.getScrollBar().getCurrentRangeStart(), 0.0);

    // Any new text, even one character longer, puts the scroll position back at the top.
    label.setText (longMessage + "!", juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeStart(), 0.0);
}

//==============================================================================
TEST (TextInputContent, ReturnGoesToTheSubmitActionAndNeverIntoTheText)
{
    // In both modes the editor is single-line, so Return never inserts a newline. acceptsReturnKey
    // follows the flag, and Return calls onSubmit once and leaves the text as it was.
    for (const auto singleLine : { true, false })
    {
        ZarDialog::TextInputContent content ("T", "M", "name", singleLine);
        EXPECT_EQ (content.acceptsReturnKey(), singleLine);
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 480, 384));
        EXPECT_FALSE (content.nameEditor.isMultiLine());
        EXPECT_EQ (content.nameEditor.getText(), "name");

        int submits = 0;
        content.onSubmit = [&] { ++submits; };
        content.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (submits, 1);
        EXPECT_EQ (content.nameEditor.getText(), "name");
    }
}

TEST (TextInputContent, WithoutAnActionReturnIsTheFieldsOwn)
{
    // With no submit action the field leaves Return to its base editor, so onReturnKey is seen
    // once the loop has been pumped.
    ZarDialog::ZarDialogTextEditor field;
    int listened = 0;
    field.onReturnKey = [&] { ++listened; };
    field.returnPressed();
    runFor (20);  // the plain text editor posts its return notification
    EXPECT_EQ (listened, 1);
}

TEST (PresetNameContent, CentresMessageAndFieldBetweenHeaderAndButtons)
{
    ZarDialog::PresetNameContent content ("Save preset", "Name your preset.", "User/Fat bass");
    ASSERT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 480, 192));
    EXPECT_EQ (content.confirmButton.getButtonText(), "SAVE");
    EXPECT_EQ (content.cancelButton.getButtonText(), "CANCEL");
    EXPECT_FLOAT_EQ (content.messageLabel.getFont().getHeight(), 15.0f);

    // Worked through: a label needing 24 px gives a band of 36 (the lower clamp) and a top of 48 +
    // (192 − 54 − 48 − 36 − 32) / 2 = 59. The label then sits at y 65, 24 tall, and the field at y
    // 95 ends at 127, above the buttons at 138 = 192 − 54.
    const auto band = juce::jlimit (36, 48, content.messageLabel.heightForWidth (456) + 12);
    const auto top = 48 + juce::jmax ((192 - 54 - 48 - band - 32) / 2, 0);
    EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (12, top + 6, 456, band - 12));
    EXPECT_EQ (content.nameEditor.getBounds(), juce::Rectangle<int> (24, top + band, 432, 32));
    EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (102, 138, 128, 32));
    EXPECT_LE (content.nameEditor.getBottom(), content.confirmButton.getY());
}

//==============================================================================
TEST (DialogWiring, ASetupGivenTheWrongContentWiresNothing)
{
    juce::Component host;
    int closes = 0;
    DialogCloseFunction close = [&] (int) { ++closes; };

    ZarDialog::PresetNameContent name ("T", "M", "n");
    // Each call pairs a content with the wiring function of the other kind, or passes a null host;
    // none may set button actions or give the host the content's look and feel.
    wireConfirmDialog (&name, &host, close);
    ZarDialog::ConfirmContent confirm ("T", "M", "OK", "NO");
    wirePresetNameDialog (&confirm, &host, close);
    wireConfirmDialog (&confirm, nullptr, close);

    EXPECT_FALSE (name.confirmButton.onClick);
    EXPECT_FALSE (confirm.confirmButton.onClick);
    EXPECT_NE (&host.getLookAndFeel(), &name.lookAndFeel);
    EXPECT_NE (&host.getLookAndFeel(), &confirm.lookAndFeel);
}

// A dialog shown on an owner in a window, driven by real clicks and keys.
struct ShownDialog : public ::testing::Test
{
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        // The window is made on the owner only after the display check; the fixture's clock starts
        // at 9000.
        window = std::make_unique<DesktopWindow> (owner, 512, 528);
    }

    // Fails the test if nothing is shown, then advances the clock 250 ms and runs the top dialog's
    // timer once, so the dialog sees that time pass before the test interacts with it.
    void openFully()
    {
        ASSERT_NE (owner.top(), nullptr);
        clock.advance (250);
        owner.top()->timerCallback();
    }

    void clickCentreOf (juce::Component& c)
    {
        // Maps the control's centre into the owner's coordinates before clicking through the
        // window.
        window->click (owner.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat());
    }

    // Both cast the top dialog's content to the kind the test has just shown.
    ZarDialog::PresetNameContent& nameContent() { return *dynamic_cast<ZarDialog::PresetNameContent*> (owner.top()->getContent()); }
    ZarDialog::ConfirmContent& confirmContent() { return *dynamic_cast<ZarDialog::ConfirmContent*> (owner.top()->getContent()); }

    ScopedClockOverride clock { 9000 };
    TestDialogOwner owner;
    std::unique_ptr<DesktopWindow> window;
    std::vector<int> results;
    std::vector<juce::String> names;
};

TEST_F (ShownDialog, ConfirmButtonsDeliverTheirResultOnceAndInstallTheLookAndFeel)
{
    // Each pass shows a fresh dialog: confirm delivers 1 and cancel 0, and the second click must
    // not deliver again. Another 250 ms and a timer run then empty the stack, so the next pass
    // starts clean.
    for (const auto confirm : { true, false })
    {
        results.clear();
        showConfirmDialog (&owner, "Delete", "Sure?", "DELETE", "CANCEL", [this] (int r) { results.push_back (r); });
        openFully();
        auto& content = confirmContent();
        EXPECT_EQ (&owner.top()->getLookAndFeel(), &content.lookAndFeel);

        auto& button = confirm ? content.confirmButton : content.cancelButton;
        clickCentreOf (button);
        clickCentreOf (button);  // during the closing fade
        runFor (20);
        EXPECT_EQ (results, std::vector<int> { confirm ? 1 : 0 });

        clock.advance (250);
        owner.top()->timerCallback();
        EXPECT_TRUE (owner.stack.empty());
    }
}

TEST_F (ShownDialog, NameDialogOpensWithTheWholeNameSelectedAndReturnSavesTheTypedText)
{
    showPresetNameDialog (&owner, "Save", "Name it.", "Old name", [this] (int r, const juce::String& n)
    {
        results.push_back (r);
        names.push_back (n);
    });
    openFully();
    auto& field = nameContent().nameEditor;

    ASSERT_TRUE (runUntil ([&field] { return field.hasKeyboardFocus (false); }));
    // The field gets focus once the dialog opens, with all 8 characters of the old name selected,
    // so the typed letters replace it.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 8));

    for (const auto c : juce::String ("Bass"))
        window->pressKey (juce::KeyPress (0, {}, c));
    EXPECT_EQ (field.getText(), "Bass");

    // Return submits result 1 together with the typed text.
    window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    runFor (20);
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (names, std::vector<juce::String> { "Bass" });
}

TEST_F (ShownDialog, NameDialogButtonsPassTheFieldTextWithTheirResult)
{
    struct Case
    {
        bool save;
        int result;
    };

    // Both buttons pass the field's unchanged text, save with 1 and cancel with 0. The dialog is
    // removed directly afterwards so the next pass shows a fresh one.
    for (const auto c : { Case { true, 1 }, Case { false, 0 } })
    {
        results.clear();
        names.clear();
        showPresetNameDialog (&owner, "Save", "Name it.", "Kept", [this] (int r, const juce::String& n)
        {
            results.push_back (r);
            names.push_back (n);
        });
        openFully();
        auto& content = nameContent();
        clickCentreOf (c.save ? content.confirmButton : content.cancelButton);
        runFor (20);

        EXPECT_EQ (results, std::vector<int> { c.result });
        EXPECT_EQ (names, std::vector<juce::String> { "Kept" });
        owner.removeDialog (owner.top());
    }
}

TEST_F (ShownDialog, EscapeInTheFocusedNameFieldDoesNotCancelButEscapeElsewhereDoes)
{
    showPresetNameDialog (&owner, "Save", "Name it.", "Kept", [this] (int r, const juce::String& n)
    {
        results.push_back (r);
        names.push_back (n);
    });
    openFully();
    auto& field = nameContent().nameEditor;
    ASSERT_TRUE (runUntil ([&field] { return field.hasKeyboardFocus (false); }));

    // Escape while the field has focus is kept by the field and cancels nothing.
    window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    runFor (20);
    EXPECT_TRUE (results.empty());

    // Once focus moves to the dialog itself, Escape cancels with 0 and still passes the field's
    // text.
    owner.top()->grabKeyboardFocus();
    ASSERT_TRUE (runUntil ([this] { return owner.top()->hasKeyboardFocus (false); }));
    window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    runFor (20);
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (names, std::vector<juce::String> { "Kept" });
}

TEST_F (ShownDialog, TheFocusedNameFieldAloneShowsAWhiteOutline)
{
    showPresetNameDialog (&owner, "Save", "Name it.", "Kept", nullptr);
    openFully();
    auto& field = nameContent().nameEditor;
    ASSERT_TRUE (runUntil ([&field] { return field.hasKeyboardFocus (false); }));

    // Reads the middle of the field's top row, which must be bright while the field has focus and
    // dark after focus moves to the dialog.
    const auto topEdge = [&field] { return snapshot (field).getPixelAt (field.getWidth() / 2, 0); };
    EXPECT_GT (topEdge().getBrightness(), 0.9f);

    owner.top()->grabKeyboardFocus();
    ASSERT_TRUE (runUntil ([&field] { return ! field.hasKeyboardFocus (true); }));
    EXPECT_LT (topEdge().getBrightness(), 0.5f);
}
} // namespace
