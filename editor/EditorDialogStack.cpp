/*
 * Keeps a stack of modal dialog hosts that the editor owns; the last one pushed is the top, fills
 * the editor and sits in front. pushDialog takes ownership and shows the host. dismissDialog lets
 * a transition host play its exit before calling removeDialog, which deletes the host. Calls made
 * off the message thread are reposted as DismissDialogAsync. After each change, updateDialogStack
 * refreshes dialogCount, topDialog and the bypass dim.
 */
#include "editor/VelkAudioProcessorEditor.h"

namespace
{
// Runs dismissDialog on the message thread for a request made elsewhere, unless the editor or the
// host is gone by then.
class DismissDialogAsync final : public juce::CallbackMessage
{
public:
    DismissDialogAsync (VelkAudioProcessorEditor& editorToUse, juce::Component* hostToDismiss)
        : editor (&editorToUse), host (hostToDismiss)
    {
    }

    void messageCallback() override
    {
        // Either the editor or the host may be deleted before the message arrives, so both
        // SafePointers are checked.
        if (editor != nullptr && host != nullptr)
            editor->dismissDialog (host.getComponent());
    }

private:
    juce::Component::SafePointer<VelkAudioProcessorEditor> editor;
    juce::Component::SafePointer<juce::Component> host;
};

// True only when the calling thread holds the message manager's lock.
bool onMessageThread() { return juce::MessageManager::existsAndIsLockedByCurrentThread(); }
} // namespace

void VelkAudioProcessorEditor::pushDialog (std::unique_ptr<juce::Component> host)
{
    // Returning drops the unique_ptr, which destroys the host.
    if (host == nullptr || ! onMessageThread())
        return; // the host is deleted here

    host->setVisible (true);
    addAndMakeVisible (*host);
    // The host covers the whole editor and is brought to the front with keyboard focus.
    host->setBounds (getLocalBounds());
    host->toFront (true);

    dialogStack.push_back (std::move (host));
    updateDialogStack();
}

void VelkAudioProcessorEditor::dismissDialog (juce::Component* host)
{
    // With no message manager, nothing can be posted or removed, so the call is ignored.
    if (host == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (! onMessageThread())
    {
        (new DismissDialogAsync (*this, host))->post();
        return;
    }

    if (auto* transition = dynamic_cast<zarnok::ui::ModalTransitionHost*> (host))
    {
        // Both pointers are captured as SafePointers, because the editor or the host may be
        // deleted before the exit transition finishes.
        transition->dismiss ([safeEditor = juce::Component::SafePointer<VelkAudioProcessorEditor> (this),
                              safeHost = juce::Component::SafePointer<juce::Component> (host)]
        {
            if (safeEditor != nullptr && safeHost != nullptr)
                safeEditor->removeDialog (safeHost.getComponent());
        });
        return;
    }

    removeDialog (host);
}

void VelkAudioProcessorEditor::removeDialog (juce::Component* host)
{
    if (host == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (! onMessageThread())
    {
        (new DismissDialogAsync (*this, host))->post();
        return;
    }

    // A host that is not in the stack is ignored, so a repeated dismiss does nothing.
    const auto found = std::find_if (dialogStack.begin(), dialogStack.end(), [host] (const auto& h) { return h.get() == host; });
    if (found == dialogStack.end())
        return;

    // The host's look-and-feel lives in the content that is about to be deleted.
    host->setLookAndFeel (nullptr);
    removeChildComponent (host);
    // Erasing the owning unique_ptr deletes the host.
    dialogStack.erase (found);
    updateDialogStack();
}

void VelkAudioProcessorEditor::updateDialogStack()
{
    dialogCount = (int) dialogStack.size();

    if (dialogCount > 0)
    {
        topDialog = dialogStack.back().get();
        // The bypass dim is hidden while any dialog is open.
        bypassDimOverlay.setVisible (false);
    }
    else
    {
        topDialog = nullptr;

        if (! isBeingDestroyed)
        {
            // Once the stack is empty, the dim and the LED are restored from the bypass parameter.
            const auto bypassed = parameterIsOn (bypassParameter);
            bypassDimOverlay.setFillColour (juce::Colours::black);
            if (bypassed)
                bypassDimOverlay.fadeInTo (bypassDimAlpha);
            else
                bypassDimOverlay.fadeOut();
            ledImage.setVisible (! bypassed);
        }
    }

    if (topDialog != nullptr)
    {
        topDialog->setBounds (getLocalBounds());
        topDialog->toFront (true);
    }
}
