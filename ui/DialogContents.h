#pragma once

#include "ui/Buttons.h"
#include "ui/DialogHost.h"
#include "ui/DialogLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarnok::ui
{
// A read-only, centred, word-wrapped message that scrolls once it is taller than the label.
class ModalMessageLabel : public juce::Label,
                          public juce::ScrollBar::Listener
{
public:
    ModalMessageLabel();
    ~ModalMessageLabel() override;

    // The height the message needs at this width.
    int heightForWidth (int width) const;

    // Call after setFont: juce::Label gives no notice of a font change.
    void updateLayout();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void textWasChanged() override;
    void colourChanged() override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }
    float getTextHeight() const { return layout.getHeight(); }

    static constexpr int scrollBarWidth = 10;
    static constexpr int textInsetRight = 14;
    static constexpr double smoothWheelStep = 512.0;
    static constexpr double wheelStep = 140.0;

private:
    juce::TextLayout makeLayout (int width) const;

    juce::TextLayout layout;
    juce::ScrollBar scrollBar { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalMessageLabel)
};
} // namespace zarnok::ui

namespace ZarDialog
{
// The base of every dialog content: a dark rounded shadow panel. Its look-and-feel is installed on
// the host by the setup callback, so the content and its widgets draw with it from there.
class ZarModalContent : public juce::Component
{
public:
    ZarModalContent();
    ~ZarModalContent() override;

    virtual bool acceptsReturnKey() { return true; }
    virtual void tickMs (juce::uint32 nowMs) { juce::ignoreUnused (nowMs); }

    void paint (juce::Graphics& g) override;

    LookAndFeel lookAndFeel;

    static constexpr float panelCornerRadius = 12.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarModalContent)
};

// A message or confirmation: title, scrolling message, one or two buttons.
class ConfirmContent : public ZarModalContent
{
public:
    ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                    const juce::String& cancelText);

    void resized() override;

    juce::Label brandLabel, titleLabel;
    zarnok::ui::ModalMessageLabel messageLabel;
    BarButton confirmButton, cancelButton;

    static constexpr int dialogWidth = 480;
    static constexpr int minHeight = 180;
    static constexpr int maxHeight = 360;
};

// A single-line text field whose Return can be routed elsewhere.
class ZarDialogTextEditor : public juce::TextEditor
{
public:
    void returnPressed() override;

    std::function<void()> onReturn;
};

// A title, a message, a text field and two buttons.
class TextInputContent : public ZarModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText,
                      bool isSingleLine);

    bool acceptsReturnKey() override { return singleLine; }
    void resized() override;

    std::function<void()> onSubmit;
    juce::Label brandLabel, titleLabel;
    zarnok::ui::ModalMessageLabel messageLabel;
    ZarDialogTextEditor nameEditor;
    BarButton confirmButton, cancelButton;

protected:
    void layOutHeader (int headerBand);

private:
    bool singleLine;
};

// Asks for a preset name.
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialName);

    void resized() override;
};
} // namespace ZarDialog

// The width of the text on one line in this font, rounded up to a whole pixel.
int dialogTextWidth (const juce::String& text, const juce::Font& font);

void wireConfirmDialog (ZarDialog::ZarModalContent* content, juce::Component* host, const DialogCloseFunction& close);
void wirePresetNameDialog (ZarDialog::ZarModalContent* content, juce::Component* host, const DialogCloseFunction& close);

// onResult gets 1 for confirm, 0 for cancel. An empty cancelText makes a one-button message.
void showConfirmDialog (juce::Component* editor, const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText, std::function<void (int)> onResult);

// onResult gets 1 (SAVE, Return in the field) or 0 (CANCEL, Escape) and the field's text either way.
void showPresetNameDialog (juce::Component* editor, const juce::String& title, const juce::String& message,
                           const juce::String& initialName, std::function<void (int, const juce::String&)> onResult);
