#pragma once

// A stand-in for the editor's dialog stack, and a content that reports what the host does to it.

#include "ui/DialogContents.h"
#include "ui/DialogHost.h"
#include "ui/UiHarness.h"

#include <algorithm>
#include <vector>

namespace velk::test
{
// Behaves as the editor's stack will: pushes on top at full size with focus, fades out on dismiss
// and deletes the host when the fade has ended.
class TestDialogOwner final : public juce::Component,
                              public ZarDialog::DialogOwner
{
public:
    TestDialogOwner() { setSize (512, 528); }

    void pushDialog (std::unique_ptr<juce::Component> host) override
    {
        auto* h = host.get();
        addAndMakeVisible (h);
        h->setBounds (getLocalBounds());
        stack.push_back (std::move (host));
        focusTop();
    }

    void dismissDialog (juce::Component* host) override
    {
        ++dismissCalls;
        if (auto* fading = dynamic_cast<zarnok::ui::ModalTransitionHost*> (host))
        {
            juce::Component::SafePointer<TestDialogOwner> self (this);
            juce::Component::SafePointer<juce::Component> target (host);
            fading->dismiss ([self, target]
            {
                if (self != nullptr && target != nullptr)
                    self->removeDialog (target.getComponent());
            });
        }
        else
        {
            removeDialog (host);
        }
    }

    bool dialogOwnerIsBeingDestroyed() const override { return beingDestroyed; }

    void removeDialog (juce::Component* host)
    {
        const auto found = std::find_if (stack.begin(), stack.end(), [host] (const auto& h) { return h.get() == host; });
        if (found == stack.end())
            return;

        host->setLookAndFeel (nullptr);
        removeChildComponent (host);
        stack.erase (found);
        focusTop();
    }

    ZarDialog::EmbeddedDialogHost* host (size_t index = 0) const
    {
        return index < stack.size() ? dynamic_cast<ZarDialog::EmbeddedDialogHost*> (stack[index].get()) : nullptr;
    }

    ZarDialog::EmbeddedDialogHost* top() const { return stack.empty() ? nullptr : host (stack.size() - 1); }

    std::vector<std::unique_ptr<juce::Component>> stack;
    bool beingDestroyed = false;
    int dismissCalls = 0;

private:
    void focusTop()
    {
        if (stack.empty())
            return;

        auto& topHost = *stack.back();
        topHost.setBounds (getLocalBounds());
        topHost.toFront (isShowing());
    }
};

// Counts its ticks and lets a test decide what Return does.
class ProbeContent final : public ZarDialog::ZarModalContent
{
public:
    ProbeContent (int w, int h, bool returnAccepted = true, bool* deletedFlag = nullptr)
        : acceptsReturn (returnAccepted), deleted (deletedFlag)
    {
        setSize (w, h);
    }

    ~ProbeContent() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    bool acceptsReturnKey() override { return acceptsReturn; }
    void tickMs (juce::uint32 nowMs) override { lastTick = nowMs; }

    bool acceptsReturn;
    bool* deleted;
    juce::uint32 lastTick = 0;
};

// Every result a dialog delivered, with whether it arrived on the message thread.
struct ResultLog
{
    std::vector<int> results;
    bool allOnMessageThread = true;

    DialogResultCallback callback()
    {
        return [this] (ZarDialog::ZarModalContent*, int result) { record (result); };
    }

    void record (int result)
    {
        results.push_back (result);
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
};
} // namespace velk::test
