#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ZarDialog
{
class ZarModalContent;

// What the dialog toolkit needs from the window that shows its dialogs (the editor). The toolkit never
// sees the editor class itself; the owner must also be the juce::Component passed to showDialog.
class DialogOwner
{
public:
    virtual ~DialogOwner() = default;

    // Takes the host: adds it as the topmost child at the owner's full size, brings it to the front
    // with keyboard focus and puts it on the dialog stack. Message thread only.
    virtual void pushDialog (std::unique_ptr<juce::Component> host) = 0;

    // Fades the host out, then removes and deletes it. Any thread.
    virtual void dismissDialog (juce::Component* host) = 0;

    // True once the owner's teardown has begun: results arriving then are dropped.
    virtual bool dialogOwnerIsBeingDestroyed() const = 0;
};
} // namespace ZarDialog

namespace zarnok::ui
{
// Dims everything below it and fades its content layer in on creation and out on dismiss.
// Only one open host paints the dim at a time, so stacked dialogs never darken the window twice.
class ModalTransitionHost : public juce::Component,
                            public juce::Timer
{
public:
    ModalTransitionHost();
    ~ModalTransitionHost() override;

    // Starts the opening fade, taking the dim over from any other host on the same parent.
    void beginOpening();

    // Starts the closing fade; onFadedOut runs once when it ends. A second call is ignored and its
    // callback never runs.
    void dismiss (std::function<void()> onFadedOut);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    juce::Component& getContentLayer() noexcept { return *contentLayer; }
    float getDim() const noexcept { return dim; }
    bool isDimActive() const noexcept { return dimActive; }
    bool isClosing() const noexcept { return closing; }
    bool isFading() const noexcept { return juce::Timer::isTimerRunning(); }

    static constexpr int fadeTimerMs = 16;
    static constexpr double fadeDurationMs = 250.0;
    static constexpr float dimAlpha = 0.55f;

private:
    std::unique_ptr<juce::Component> contentLayer;
    std::function<void()> dismissCallback;
    double fadeStartMs = 0.0;
    float startAlpha = 0.0f;
    float dimStart = 0.0f;
    float dim = 0.0f;
    bool closing = false;
    bool dimActive = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalTransitionHost)
};
} // namespace zarnok::ui

namespace ZarDialog
{
// One open dialog: owns its content, centres it, and turns Escape and Return into results.
class EmbeddedDialogHost : public zarnok::ui::ModalTransitionHost,
                           public juce::MultiTimer
{
public:
    explicit EmbeddedDialogHost (std::unique_ptr<ZarModalContent> contentToOwn);
    ~EmbeddedDialogHost() override;

    // Hands the result to resultCallback, always through the message queue.
    void finish (int result);

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    using zarnok::ui::ModalTransitionHost::timerCallback;
    void timerCallback (int timerId) override;

    ZarModalContent* getContent() const noexcept { return content.get(); }

    std::function<void (int)> resultCallback;

    static constexpr int tickTimerId = 1;
    static constexpr int tickIntervalMs = 16;
    static constexpr int defaultContentWidth = 480;
    static constexpr int defaultContentHeight = 384;

private:
    std::unique_ptr<ZarModalContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};
} // namespace ZarDialog

// Result codes every dialog delivers.
enum DialogResult
{
    dialogCancelled = 0,
    dialogConfirmed = 1
};

using DialogCloseFunction = std::function<void (int)>;
using DialogResultCallback = std::function<void (ZarDialog::ZarModalContent*, int)>;
using DialogSetupCallback = std::function<void (ZarDialog::ZarModalContent*, juce::Component* host, const DialogCloseFunction& close)>;

struct DialogCloseContext
{
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> host;
    ZarDialog::ZarModalContent* content = nullptr;  // owned by host; valid while host is alive
    DialogResultCallback onResult;
};

// Carries a result produced off the message thread back onto it.
class DeferredDialogClose final : public juce::CallbackMessage
{
public:
    DeferredDialogClose (DialogCloseContext contextToDeliver, int resultToDeliver);
    void messageCallback() override;

private:
    DialogCloseContext context;
    int result;
};

// The body of every dialog's close function: the first call for a dialog wins, later ones do nothing.
// Any thread.
void closeDialogOnce (const std::shared_ptr<std::atomic<bool>>& closed, const DialogCloseContext& context, int result);

// Calls the caller's callback while the owner and the host still exist, then asks the owner to
// dismiss the host. Message thread.
void deliverDialogResult (const DialogCloseContext& context, int result);

// Shows the content embedded in the editor (which must be a ZarDialog::DialogOwner). Without an
// editor, a content, or the message thread, the content is deleted and no callback runs.
void showDialog (juce::Component* editor, std::unique_ptr<ZarDialog::ZarModalContent> content,
                 DialogSetupCallback setup, DialogResultCallback onResult);
