/*
 * Builds the modal dialog contents: a confirm box, and a text-input box with a preset-name variant
 * that shares its header, message label, editor and two pill buttons. Each content paints a
 * shadowed rounded panel and lays out its children in resized from fixed pixel sizes.
 * ModalMessageLabel word-wraps the message into a cached TextLayout and scrolls it when it is
 * taller than its bounds. The wire functions connect the buttons and Return to the close function
 * with dialogConfirmed or dialogCancelled, and put the content's look-and-feel on the host. The
 * show functions hand a new content, its wire function and a result adapter to showDialog.
 */
#include "ui/DialogContents.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ShadowPanel.h"

namespace
{
const juce::Colour headerText = palette::offWhite;
const juce::Colour contentBackground = palette::midGrey;
const juce::Colour fieldBackground = palette::darkGrey;
const juce::Colour fieldHighlight { 0x42d368ac };
const juce::Colour scrollThumb { 0x80ffffff };
const juce::Colour fieldScrollTrack = palette::barGrey;

const juce::String brandText { "zarnok  |" };

constexpr int buttonWidth = 128;
constexpr int buttonHeight = 32;
constexpr int buttonGap = 20;
// The buttons' top edge sits 54 px above the bottom, so a 32 px button leaves 22 px below it.
constexpr int buttonBottomOffset = 54;
constexpr int fieldHeight = 32;
constexpr float widgetFontHeight = 16.0f;

void setUpHeaderLabel (juce::Component& parent, juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, headerText);
    label.setJustificationType (juce::Justification::centredLeft);
    parent.addAndMakeVisible (label);
}

// The font and colour are set before the text, and the layout is rebuilt explicitly, so the
// wrapped layout is measured with this font even when the text does not change.
void setUpMessageLabel (juce::Component& parent, zarnok::ui::ModalMessageLabel& label, const juce::String& text)
{
    label.setFont (montserratMediumFont (widgetFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setText (text, juce::dontSendNotification);
    label.updateLayout();
    parent.addAndMakeVisible (label);
}

void setUpButton (juce::Component& parent, BarButton& button, const juce::String& caption)
{
    // Pill style with role colouring and bright text, the same for every dialog button. The caller
    // decides only the caption.
    button.setButtonText (caption);
    button.pillStyle = true;
    button.roleColouring = true;
    button.brightText = true;
    button.outlined = false;
    button.cornerRadius = 12.0f;
    button.textJustification = juce::Justification::centred;
    parent.addAndMakeVisible (button);
}

// Header band: the brand text, then the title in what is left.
void layOutHeaderLabels (juce::Label& brand, juce::Label& title, int width, int headerBand)
{
    // With a width of 480 and a band of 40, the header is 456 by 28 px. The brand gets its
    // measured width plus 10, capped at 456, and the title gets the rest.
    const auto headerWidth = juce::jmax (width - 24, 0);
    const auto headerHeight = juce::jmax (headerBand - 12, 0);
    const auto brandWidth = juce::jmin (headerWidth, dialogTextWidth (brand.getText(), montserratBoldFont (widgetFontHeight)) + 10);
    brand.setBounds (12, 6, brandWidth, headerHeight);
    title.setBounds (12 + brandWidth, 6, headerWidth - brandWidth, headerHeight);
}

void layOutButtonPair (juce::Component& confirm, juce::Component& cancel, int width, int height)
{
    // Centres the pair: for a width of 480, x = (480 - 276) / 2 = 102 and the cancel button starts
    // at 250.
    const auto x = (width - (2 * buttonWidth + buttonGap)) / 2;
    const auto y = height - buttonBottomOffset;
    confirm.setBounds (x, y, buttonWidth, buttonHeight);
    cancel.setBounds (x + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
}

void installContentLookAndFeel (ZarDialog::ZarModalContent& content, juce::Component& host)
{
    // Changing the look-and-feel notifies the host's whole child tree, so it is skipped when the
    // host already uses this one.
    if (&host.getLookAndFeel() != &content.lookAndFeel)
        host.setLookAndFeel (&content.lookAndFeel);
}
} // namespace

int dialogTextWidth (const juce::String& text, const juce::Font& font)
{
    // Rounds up so a label sized from this width does not cut off its last glyph.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

//==============================================================================
namespace zarnok::ui
{
ModalMessageLabel::ModalMessageLabel() : juce::Label ({}, {})
{
    // The label draws its own cached layout and is never edited. A scale of 1 stops any horizontal
    // squashing.
    setEditable (false);
    setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (scrollBar);
    scrollBar.setAutoHide (true);
    scrollBar.setSingleStepSize (20.0);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80ffffff));
    // The track is fully transparent, so only the thumb shows over the text.
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0x00000000));
    scrollBar.addListener (this);
}

ModalMessageLabel::~ModalMessageLabel()
{
    scrollBar.removeListener (this);
}

juce::TextLayout ModalMessageLabel::makeLayout (int width) const
{
    juce::AttributedString text;
    text.append (getText(), getFont(), findColour (juce::Label::textColourId));
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (0.0f);

    juce::TextLayout result;
    // The width leaves textInsetRight free for the scroll bar, with at least 1 px. The huge height
    // lets the layout measure the whole text.
    result.createLayout (text, (float) juce::jmax (width - textInsetRight, 1), 10000000.0f);
    return result;
}

int ModalMessageLabel::heightForWidth (int width) const
{
    // The 4 px margin matches the one updateLayout adds, so a label this tall shows no scroll bar.
    return (int) std::ceil (makeLayout (width).getHeight()) + 4;
}

// E.g. with a height of 100 and content of 250, the range is 0 to 250 and the thumb covers 100, so
// the text scrolls by up to 150 px. Content that fits gives a range equal to the height, and the
// bar is hidden.
void ModalMessageLabel::updateLayout()
{
    layout = makeLayout (getWidth());

    const auto height = (double) getHeight();
    const auto contentHeight = (double) layout.getHeight() + 4.0;
    scrollBar.setBounds (getWidth() - scrollBarWidth, 0, scrollBarWidth, getHeight());
    scrollBar.setRangeLimits (0.0, juce::jmax (contentHeight, height), juce::dontSendNotification);
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), height, juce::dontSendNotification);
    scrollBar.setVisible (contentHeight > height);
    repaint();
}

void ModalMessageLabel::resized()
{
    updateLayout();
}

void ModalMessageLabel::paint (juce::Graphics& g)
{
    const auto textWidth = juce::jmax (getWidth() - textInsetRight, 1);
    const auto textHeight = layout.getHeight();
    // Scrolled text moves up by the range start. Text that fits is centred vertically, never above
    // the top.
    const auto y = scrollBar.isVisible() ? (float) -scrollBar.getCurrentRangeStart()
                                         : juce::jmax (((float) getHeight() - textHeight) / 2.0f, 0.0f);

    // The clip keeps the text out of the scroll bar strip.
    g.reduceClipRegion (0, 0, juce::jmax (getWidth() - textInsetRight, 0), getHeight());
    layout.draw (g, { 0.0f, y, (float) textWidth, textHeight });
}

void ModalMessageLabel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! scrollBar.isVisible())
        return;

    const auto step = wheel.isSmooth ? smoothWheelStep : wheelStep;
    // A positive deltaY scrolls towards the top. The scroll bar keeps the start within its range
    // limits.
    scrollBar.setCurrentRangeStart (scrollBar.getCurrentRangeStart() - (double) wheel.deltaY * step);
}

void ModalMessageLabel::textWasChanged()
{
    // New text always starts scrolled to the top.
    scrollBar.setCurrentRange (0.0, (double) getHeight(), juce::dontSendNotification);
    updateLayout();
}

void ModalMessageLabel::colourChanged()
{
    // The text colour is baked into the attributed string, so a colour change needs a new layout.
    juce::Label::colourChanged();
    updateLayout();
}

void ModalMessageLabel::scrollBarMoved (juce::ScrollBar*, double)
{
    repaint();
}
} // namespace zarnok::ui

//==============================================================================
namespace ZarDialog
{
ZarModalContent::ZarModalContent()
{
    // This look-and-feel belongs to the content. The wire functions install it on the host, which
    // must not outlive the content while it uses it.
    lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, contentBackground);
    setOpaque (false);
}

ZarModalContent::~ZarModalContent() = default;

void ZarModalContent::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = panelCornerRadius;
    drawShadowPanel (g, getLocalBounds().toFloat(), style);
}

//==============================================================================
ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                const juce::String& cancelText)
    : confirmButton ("confirm", montserratMediumFont (widgetFontHeight)),
      cancelButton ("cancel", montserratMediumFont (widgetFontHeight))
{
    setUpHeaderLabel (*this, brandLabel, brandText, montserratBoldFont (widgetFontHeight));
    setUpHeaderLabel (*this, titleLabel, title, montserratMediumFont (widgetFontHeight));
    setUpMessageLabel (*this, messageLabel, message);
    // An empty confirm text falls back to "OK". An empty cancel text hides the cancel button,
    // which leaves a one-button alert.
    setUpButton (*this, confirmButton, confirmText.isEmpty() ? juce::String ("OK") : confirmText);
    setUpButton (*this, cancelButton, cancelText.isEmpty() ? juce::String ("CANCEL") : cancelText);

    if (cancelText.isEmpty())
        cancelButton.setVisible (false);

    // The header, gaps and buttons take 112 px around the message.
    const auto height = juce::jlimit (minHeight, maxHeight, messageLabel.heightForWidth (dialogWidth - 28) + 112);
    setSize (dialogWidth, height);
}

void ConfirmContent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto headerBand = juce::jmin (h, 40);
    layOutHeaderLabels (brandLabel, titleLabel, w, headerBand);

    // Once the height reaches 100 px, the message is h - 112 px tall, e.g. 88 px in a 200 px
    // dialog. That matches the 112 px reserved in the constructor.
    messageLabel.setBounds (14, headerBand + 6, juce::jmax (w - 28, 0),
                            juce::jmax (juce::jmin (h - headerBand, juce::jmax (h - 100, 0)) - 12, 0));

    // The visibility set in the constructor picks the layout: a lone confirm button is centred.
    if (cancelButton.isVisible())
        layOutButtonPair (confirmButton, cancelButton, w, h);
    else
        confirmButton.setBounds ((w - buttonWidth) / 2, h - buttonBottomOffset, buttonWidth, buttonHeight);
}

//==============================================================================
void ZarDialogTextEditor::returnPressed()
{
    // A set onReturn replaces the editor's default Return handling instead of adding to it.
    if (onReturn != nullptr)
        onReturn();
    else
        juce::TextEditor::returnPressed();
}

TextInputContent::TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText,
                                    bool isSingleLine)
    : confirmButton ("confirm", montserratMediumFont (widgetFontHeight)),
      cancelButton ("cancel", montserratMediumFont (widgetFontHeight)),
      singleLine (isSingleLine)
{
    setUpHeaderLabel (*this, brandLabel, brandText, montserratBoldFont (widgetFontHeight));
    setUpHeaderLabel (*this, titleLabel, title, montserratMediumFont (widgetFontHeight));
    setUpMessageLabel (*this, messageLabel, message);

    nameEditor.setMultiLine (false, false);
    nameEditor.setReturnKeyStartsNewLine (false);
    nameEditor.setFont (montserratMediumFont (widgetFontHeight));
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameEditor.setColour (juce::TextEditor::highlightColourId, fieldHighlight);
    nameEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::CaretComponent::caretColourId, palette::accentPink);
    nameEditor.setColour (juce::ScrollBar::thumbColourId, scrollThumb);
    nameEditor.setColour (juce::ScrollBar::trackColourId, fieldScrollTrack);
    // setFont reaches only text typed later, so the initial text gets the font by
    // applyFontToAllText.
    nameEditor.setText (initialText, false);
    nameEditor.applyFontToAllText (montserratMediumFont (widgetFontHeight));
    // Return submits only when onSubmit is set. The preset-name wiring sets it to confirm.
    nameEditor.onReturn = [this]
    {
        if (onSubmit != nullptr)
            onSubmit();
    };
    addAndMakeVisible (nameEditor);

    setUpButton (*this, confirmButton, "OK");
    setUpButton (*this, cancelButton, "CANCEL");

    setSize (480, 384);
}

void TextInputContent::layOutHeader (int headerBand)
{
    layOutHeaderLabels (brandLabel, titleLabel, getWidth(), headerBand);
}

void TextInputContent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto headerBand = juce::jmin (h, 48);
    layOutHeader (headerBand);

    // The message gets between 40 and 80 px but never more than the space under the header. The
    // editor takes what remains, up to 32 px, or 0 when nothing remains.
    const auto messageBand = juce::jmin (juce::jlimit (40, 80, messageLabel.heightForWidth (w - 24) + 12), h - headerBand);
    messageLabel.setBounds (12, headerBand + 6, juce::jmax (w - 24, 0), juce::jmax (messageBand - 12, 0));

    const auto rest = h - headerBand - messageBand;
    nameEditor.setBounds (24, headerBand + messageBand, juce::jmax (w - 48, 0), rest <= 0 ? 0 : juce::jmin (rest, fieldHeight));

    layOutButtonPair (confirmButton, cancelButton, w, h);
}

//==============================================================================
PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialName)
    : TextInputContent (title, message, initialName, true)
{
    setSize (480, 192);
    // setSize above already ran resized, but with the old font. The label is measured again and
    // resized runs once more, so the layout uses the 15 px font.
    messageLabel.setFont (montserratMediumFont (15.0f));
    messageLabel.updateLayout();
    confirmButton.setButtonText ("SAVE");
    resized();
}

void PresetNameContent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto headerBand = juce::jmin (h, 48);
    layOutHeader (headerBand);

    // E.g. in 192 px with a 36 px message band, the free space is 192 - 54 - 48 = 90 and the
    // offset is (90 - 36 - 32) / 2 = 11. The message then starts at 65 and the field at 95,
    // centred between the header and the buttons.
    const auto messageBand = juce::jlimit (36, 48, messageLabel.heightForWidth (w - 24) + 12);
    const auto freeSpace = juce::jmax (h - buttonBottomOffset - headerBand, 0);
    const auto offset = (freeSpace - messageBand - fieldHeight) / 2;
    const auto top = headerBand + juce::jmax (offset, 0);

    messageLabel.setBounds (12, top + 6, juce::jmax (w - 24, 0), juce::jmax (messageBand - 12, 0));
    nameEditor.setBounds (24, top + messageBand, juce::jmax (w - 48, 0), fieldHeight);
    layOutButtonPair (confirmButton, cancelButton, w, h);
}
} // namespace ZarDialog

//==============================================================================
void wireConfirmDialog (ZarDialog::ZarModalContent* content, juce::Component* host, const DialogCloseFunction& close)
{
    // A content of any other type, or a missing host, is left without any wiring.
    auto* confirm = dynamic_cast<ZarDialog::ConfirmContent*> (content);
    if (confirm == nullptr || host == nullptr)
        return;

    // Each lambda holds its own copy of the close function.
    confirm->confirmButton.onClick = [close] { close (dialogConfirmed); };
    confirm->cancelButton.onClick = [close] { close (dialogCancelled); };
    installContentLookAndFeel (*confirm, *host);
}

void wirePresetNameDialog (ZarDialog::ZarModalContent* content, juce::Component* host, const DialogCloseFunction& close)
{
    auto* name = dynamic_cast<ZarDialog::PresetNameContent*> (content);
    if (name == nullptr || host == nullptr)
        return;

    name->confirmButton.onClick = [close] { close (dialogConfirmed); };
    name->cancelButton.onClick = [close] { close (dialogCancelled); };
    name->onSubmit = [close] { close (dialogConfirmed); };
    installContentLookAndFeel (*name, *host);

    // Focus needs a window; a dialog rendered off screen still gets its selection.
    if (name->nameEditor.isShowing())
        name->nameEditor.grabKeyboardFocus();
    // Putting the caret at the start and then selecting all lets the first keystroke replace the
    // whole suggested name.
    name->nameEditor.setCaretPosition (0);
    name->nameEditor.selectAll();
}

void showConfirmDialog (juce::Component* editor, const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText, std::function<void (int)> onResult)
{
    showDialog (editor, std::make_unique<ZarDialog::ConfirmContent> (title, message, confirmText, cancelText),
                wireConfirmDialog,
                [onResult = std::move (onResult)] (ZarDialog::ZarModalContent*, int result)
                {
                    // The content is ignored here, and a null onResult is allowed.
                    if (onResult != nullptr)
                        onResult (result);
                });
}

void showPresetNameDialog (juce::Component* editor, const juce::String& title, const juce::String& message,
                           const juce::String& initialName, std::function<void (int, const juce::String&)> onResult)
{
    showDialog (editor, std::make_unique<ZarDialog::PresetNameContent> (title, message, initialName),
                wirePresetNameDialog,
                [onResult = std::move (onResult)] (ZarDialog::ZarModalContent* content, int result)
                {
                    auto* name = dynamic_cast<ZarDialog::PresetNameContent*> (content);
                    // The typed text is passed for a cancel as well. If the content is of another
                    // type, an empty string is passed.
                    const auto text = name != nullptr ? name->nameEditor.getText() : juce::String();
                    if (onResult != nullptr)
                        onResult (result, text);
                });
}
