// The embedded dialogs, fully faded in over a stand-in editor.

#include "Gallery.h"

#include "ui/DialogContents.h"
#include "ui/Fonts.h"
#include "ui/UiClock.h"

namespace
{
using namespace velk::gallery;

// A 512 x 528 stand-in for the editor: something recognisable under the dim, and a dialog stack.
class StandInEditor final : public juce::Component,
                            public ZarDialog::DialogOwner
{
public:
    // The same size as the editor, so dialogs are laid out as they would be there.
    StandInEditor() { setSize (512, 528); }

    void pushDialog (std::unique_ptr<juce::Component> host) override
    {
        // Each host fills the whole editor, and later hosts are added on top of earlier ones. The
        // vector owns them for as long as the editor lives.
        addAndMakeVisible (*host);
        host->setBounds (getLocalBounds());
        hosts.push_back (std::move (host));
    }

    // Dismissal does nothing, so each dialog stays on screen until it is painted.
    void dismissDialog (juce::Component*) override {}
    bool dialogOwnerIsBeingDestroyed() const override { return false; }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffe6e7e8));
        g.setColour (juce::Colour (0xffd368ac));
        g.fillRoundedRectangle (getLocalBounds().reduced (40).toFloat(), 24.0f);
        g.setColour (juce::Colours::white);
        g.setFont (montserratBoldFont (48.0f));
        g.drawText ("VELK", getLocalBounds().removeFromTop (140), juce::Justification::centred);
    }

    // Steps every open fade to its end.
    void settle (zarnok::ui::ScopedClockOverride& clock)
    {
        // Moves the clock 250 ms forward, then calls each transition host's timer once. Hosts of
        // other types fail the dynamic_cast and are skipped.
        clock.advance (250);
        for (auto& host : hosts)
            if (auto* fading = dynamic_cast<zarnok::ui::ModalTransitionHost*> (host.get()))
                fading->timerCallback();
    }

private:
    std::vector<std::unique_ptr<juce::Component>> hosts;
};

void paintConfirm (juce::Graphics& g, const juce::String& message, const juce::String& cancel)
{
    zarnok::ui::ScopedClockOverride clock;
    StandInEditor editor;
    showConfirmDialog (&editor, "Delete preset", message, "DELETE", cancel, nullptr);
    editor.settle (clock);
    paintComponent (g, editor);
}

// Eight copies of the sentence give a message far longer than the dialog, to show how it handles
// overflow.
const juce::String longMessage =
    juce::String::repeatedString ("The preset folder could not be written. Check that the disk is not full and "
                                  "that the folder may be written to, then try again. ", 8);

void paintShortConfirm (juce::Graphics& g) { paintConfirm (g, "Delete \"User/Fat bass\"? This cannot be undone.", "CANCEL"); }
void paintLongConfirm (juce::Graphics& g) { paintConfirm (g, longMessage, "CANCEL"); }
// An empty cancel label asks for the one-button form.
void paintOneButtonMessage (juce::Graphics& g) { paintConfirm (g, "The preset was saved.", {}); }

void paintPresetName (juce::Graphics& g)
{
    zarnok::ui::ScopedClockOverride clock;
    StandInEditor editor;
    showPresetNameDialog (&editor, "Save preset", "Enter a name for the preset.", "Fat bass", nullptr);
    editor.settle (clock);
    paintComponent (g, editor);
}

const GalleryRegistration dialogs { {
    { "dialogs/confirm-short", { 512, 528 }, paintShortConfirm },
    { "dialogs/confirm-long", { 512, 528 }, paintLongConfirm },
    { "dialogs/message-one-button", { 512, 528 }, paintOneButtonMessage },
    { "dialogs/preset-name", { 512, 528 }, paintPresetName },
} };
} // namespace
