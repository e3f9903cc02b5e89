/*
 * Shows dialog contents embedded in an owning editor and routes their results back. showDialog
 * wraps a content in an EmbeddedDialogHost, hands it to the owner with pushDialog, starts its
 * fade-in, and builds one close function that every result path shares. That function lets only
 * its first call through and moves off-thread calls onto the message thread with
 * DeferredDialogClose. It then reaches deliverDialogResult, which runs the caller's callback and
 * asks the owner to dismiss the host. ModalTransitionHost fades the content layer's alpha and
 * passes a single window dim between stacked hosts on the same parent.
 */
#include "ui/DialogHost.h"

#include "engine/DspHelpers.h"
#include "ui/DialogContents.h"
#include "ui/UiClock.h"

namespace
{
// Converts a 0..1 alpha to a byte and clamps out-of-range input: 0.5 gives roundToInt (127.5) =
// 128, and 1.2 gives 306, which is clamped to 255.
juce::uint8 toAlphaByte (float alpha)
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
}

// False when no MessageManager exists, without creating one.
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

ZarDialog::DialogOwner* asOwner (juce::Component* c)
{
    return dynamic_cast<ZarDialog::DialogOwner*> (c);
}
} // namespace

namespace zarnok::ui
{
ModalTransitionHost::ModalTransitionHost() : contentLayer (std::make_unique<juce::Component>())
{
    contentLayer->setVisible (true);
    // Inserted at index 0, below any other children, and kept at alpha 0 so the content stays
    // invisible until the opening fade raises it.
    addChildComponent (*contentLayer, 0);
    contentLayer->setAlpha (0.0f);

    setOpaque (false);
    // Focus is needed so keyPressed sees Escape and Return; clicks on the host and its children
    // are intercepted so they never reach components underneath.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setInterceptsMouseClicks (true, true);
}

ModalTransitionHost::~ModalTransitionHost()
{
    // Stopped first so no fade step runs while members are torn down.
    stopTimer();
    setLookAndFeel (nullptr);
    dismissCallback = nullptr;
    contentLayer.reset();
}

void ModalTransitionHost::beginOpening()
{
    // A host alone on its parent fades the dim in from zero.
    dimStart = 0.0f;

    if (auto* parent = getParentComponent())
    {
        for (auto* child : parent->getChildren())
        {
            auto* other = dynamic_cast<ModalTransitionHost*> (child);
            // Only a host that is painting the dim hands it over. This host continues from that
            // host's level and that host stops painting, so the window is dimmed by one layer
            // only. Taking over at 0.8, the opening fade runs dim from 0.8 to 1.
            if (other == nullptr || other == this || ! other->dimActive)
                continue;

            dimStart = other->dim;
            other->dimActive = false;
            other->repaint();
        }
    }

    dim = dimStart;
    fadeStartMs = UiClock::nowMsHiRes();
    startTimer (fadeTimerMs);
}

void ModalTransitionHost::dismiss (std::function<void()> onFadedOut)
{
    // Repeat calls return here, so only the first onFadedOut is kept.
    if (closing)
        return;

    closing = true;
    dismissCallback = std::move (onFadedOut);
    // Fading from the current alpha lets a dismiss during the opening fade continue smoothly: at
    // alpha 0.4 the layer goes from 0.4 to 0.
    startAlpha = contentLayer->getAlpha();
    dimStart = dim;

    // The next open host down keeps the window dimmed at the level it is now.
    if (auto* parent = getParentComponent(); parent != nullptr && dimActive)
    {
        // Runs only if this host is the one painting the dim. It scans from the topmost child
        // down, and the first other host that is not closing takes over the dim, starting from
        // this host's current level.
        for (int i = parent->getNumChildComponents(); --i >= 0;)
        {
            auto* other = dynamic_cast<ModalTransitionHost*> (parent->getChildComponent (i));
            if (other == nullptr || other == this || other->closing)
                continue;

            other->dimActive = true;
            other->dim = other->dimStart = dim;
            other->repaint();
            dimActive = false;
            break;
        }
    }

    // Disabled so the content's buttons cannot fire again while it fades out.
    contentLayer->setEnabled (false);
    fadeStartMs = UiClock::nowMsHiRes();
    startTimer (fadeTimerMs);
}

void ModalTransitionHost::paint (juce::Graphics& g)
{
    if (! dimActive)
        return;

    // Full dim paints black at 0.55 alpha, which is byte 140.
    g.fillAll (juce::Colours::black.withAlpha (toAlphaByte (juce::jlimit (0.0f, 1.0f, dimAlpha * dim))));
}

void ModalTransitionHost::timerCallback()
{
    // Progress through the 250 ms fade, clamped to 0..1 and eased by smoothstep. At the 16 ms
    // timer this is about 16 ticks.
    const auto t = (float) juce::jlimit (0.0, 1.0, (UiClock::nowMsHiRes() - fadeStartMs) / fadeDurationMs);
    const auto f = smoothstep (t);

    const auto alpha = toAlphaByte (closing ? (1.0f - f) * startAlpha : f);
    // Compared as bytes, so setAlpha is only called when the visible value changes.
    if (toAlphaByte (contentLayer->getAlpha()) != alpha)
        contentLayer->setAlpha ((float) alpha / 255.0f);

    // Opening runs dim from dimStart up to 1, and closing runs it from dimStart down to 0. With
    // dimStart 0.4 and f 0.5, the opening dim is 0.7.
    dim = closing ? (1.0f - f) * dimStart : dimStart + (1.0f - dimStart) * f;
    repaint();

    if (t >= 1.0f)
    {
        stopTimer();

        if (closing && dismissCallback != nullptr)
        {
            // Moved out and cleared before the call, because the callback may delete this host and
            // no member may be touched afterwards.
            auto callback = std::move (dismissCallback);
            dismissCallback = nullptr;
            callback();  // may delete this host
        }
    }
}
} // namespace zarnok::ui

namespace ZarDialog
{
EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<ZarModalContent> contentToOwn) : content (std::move (contentToOwn))
{
    // Added to the content layer so the host's fade alpha applies to the content.
    if (content != nullptr)
        getContentLayer().addAndMakeVisible (*content);

    // Runs for the host's whole life and drives the content's tickMs.
    juce::MultiTimer::startTimer (tickTimerId, tickIntervalMs);
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    // The tick stops before the content is reset, so tickMs never reaches a deleted content.
    juce::MultiTimer::stopTimer (tickTimerId);
    // The look-and-feel usually lives inside the content, so let go of it before the content goes.
    setLookAndFeel (nullptr);
    content.reset();
}

void EmbeddedDialogHost::finish (int result)
{
    // Without a callback or a MessageManager the result is dropped. Otherwise it is posted, so it
    // reaches the close function later on the message thread, after the handler that called finish
    // has returned.
    auto callback = resultCallback;
    if (callback == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    struct Delivery final : public juce::CallbackMessage
    {
        Delivery (std::function<void (int)> f, int r) : function (std::move (f)), value (r) {}
        void messageCallback() override { function (value); }

        std::function<void (int)> function;
        int value;
    };

    (new Delivery (std::move (callback), result))->post();
}

void EmbeddedDialogHost::resized()
{
    getContentLayer().setBounds (getLocalBounds());

    if (content == nullptr)
        return;

    // Content without a size of its own gets 480 by 384. A 480x200 content in an 800x600 host is
    // placed at (160, 200).
    const auto w = content->getWidth() > 0 ? content->getWidth() : defaultContentWidth;
    const auto h = content->getHeight() > 0 ? content->getHeight() : defaultContentHeight;
    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    // Every key is swallowed while the host fades out.
    if (isClosing())
        return true;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        finish (dialogCancelled);
        return true;
    }

    // Return confirms if the content accepts it or if Ctrl is held. A multi-line TextInputContent
    // declines plain Return, so only Ctrl+Return confirms it here.
    if (key.getKeyCode() == juce::KeyPress::returnKey
        && ((content != nullptr && content->acceptsReturnKey()) || key.getModifiers().isCtrlDown()))
    {
        finish (dialogConfirmed);
        return true;
    }

    // Other keys pass on.
    return false;
}

void EmbeddedDialogHost::timerCallback (int timerId)
{
    if (timerId == tickTimerId && content != nullptr)
        content->tickMs (zarnok::ui::UiClock::nowMs());
}
} // namespace ZarDialog

//==============================================================================
DeferredDialogClose::DeferredDialogClose (DialogCloseContext contextToDeliver, int resultToDeliver)
    : context (std::move (contextToDeliver)), result (resultToDeliver)
{
}

void DeferredDialogClose::messageCallback()
{
    deliverDialogResult (context, result);
}

void closeDialogOnce (const std::shared_ptr<std::atomic<bool>>& closed, const DialogCloseContext& context, int result)
{
    // exchange returns the previous flag, so on any thread only the first call proceeds. The flag
    // stays set even if the result is then dropped because there is no MessageManager.
    if (closed == nullptr || closed->exchange (true))
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    // Results from other threads are posted and delivered later on the message thread.
    if (mm->isThisTheMessageThread())
        deliverDialogResult (context, result);
    else
        (new DeferredDialogClose (context, result))->post();
}

void deliverDialogResult (const DialogCloseContext& context, int result)
{
    auto* owner = asOwner (context.editor.getComponent());
    // Dropped if the editor is gone or is not a DialogOwner, if the owner is being torn down, or
    // if the host is gone. The host check also keeps the raw content pointer valid.
    if (owner == nullptr || owner->dialogOwnerIsBeingDestroyed() || context.host == nullptr)
        return;

    if (context.onResult != nullptr && context.content != nullptr)
        context.onResult (context.content, result);

    // The callback may have closed the editor or the dialog.
    if (auto* stillOwner = asOwner (context.editor.getComponent()); stillOwner != nullptr && context.host != nullptr)
        stillOwner->dismissDialog (context.host.getComponent());
}

void showDialog (juce::Component* editor, std::unique_ptr<ZarDialog::ZarModalContent> content,
                 DialogSetupCallback setup, DialogResultCallback onResult)
{
    auto* owner = asOwner (editor);
    if (owner == nullptr || content == nullptr || ! onMessageThread())
        return;

    // Shared by every copy of the close function, including the host's resultCallback, so the
    // first close from any path wins.
    auto closed = std::make_shared<std::atomic<bool>> (false);
    auto* contentPointer = content.get();
    auto newHost = std::make_unique<ZarDialog::EmbeddedDialogHost> (std::move (content));
    auto* host = newHost.get();

    DialogCloseContext context { editor, host, contentPointer, std::move (onResult) };
    DialogCloseFunction close = [closed, context] (int result) { closeDialogOnce (closed, context, result); };
    host->resultCallback = close;

    host->setVisible (true);
    juce::Component::SafePointer<juce::Component> hostAlive (host);
    // pushDialog takes ownership, and the SafePointer shows whether the host survived it.
    owner->pushDialog (std::move (newHost));
    if (hostAlive == nullptr)
        return;

    // Started after the push, so the host has a parent whose other hosts it can take the dim from.
    host->beginOpening();

    // Runs last, with the host in place and fading in, and receives the same close function the
    // host uses.
    if (setup != nullptr)
        setup (contentPointer, host, close);
}
