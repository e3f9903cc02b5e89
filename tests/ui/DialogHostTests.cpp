/*
 * Exercises the embedded dialog host through showDialog against TestDialogOwner. It covers refused
 * calls, the setup callback, centring, key handling, result delivery, the fade and the dim
 * hand-over between stacked dialogs, and the close function given to content. Most tests run in
 * DialogFixture, whose frozen clock moves only when stepFade advances it and then calls the host's
 * timerCallback directly, so each alpha and dim value is checked at an exact time. Results reach
 * ResultLog through the message queue, so tests run settle, runFor or runUntil before checking
 * them. A close function called on the message thread is the exception: it delivers before
 * returning.
 */
#include "DialogTestSupport.h"
#include "support/CaseNames.h"

#include "ControlTestSupport.h"

#include "ui/UiClock.h"

#include <thread>

namespace
{
using namespace velk::test;
using zarnok::ui::ScopedClockOverride;
using Host = ZarDialog::EmbeddedDialogHost;

// Fade length in ms and its midpoint; at halfFade smoothstep gives exactly 0.5, so the half-way
// alpha and dim have simple expected values.
constexpr juce::uint32 halfFade = 125, fullFade = 250;

// Content layer alpha as a rounded byte: 0.5 gives 127.5, which rounds to 128, and 1.0 gives 255.
juce::uint8 layerAlpha (Host& host)
{
    return (juce::uint8) juce::roundToInt (host.getContentLayer().getAlpha() * 255.0f);
}

// An owner on the desktop with one dialog shown through showDialog; the clock is frozen so that the
// fades move only when a test steps them.
struct DialogFixture : public ::testing::Test
{
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();
        // Sized to match the owner's own 512 x 528.
        window = std::make_unique<DesktopWindow> (owner, 512, 528);
    }

    // Shows a ProbeContent with the fixture's result callback and returns the new top host, or
    // null when nothing was pushed.
    Host* open (int w = 300, int h = 200, bool acceptsReturn = true)
    {
        showDialog (&owner, std::make_unique<ProbeContent> (w, h, acceptsReturn), nullptr, log.callback());
        return owner.top();
    }

    void stepFade (Host& host, juce::uint32 ms)
    {
        clock.advance (ms);
        host.timerCallback();
    }

    void openFully (Host& host) { stepFade (host, fullFade); }

    // Results are never delivered synchronously, so give the queue a moment either way.
    void settle() { runFor (30); }

    // Declared first so it is destroyed last, after the window and the owner; it starts at 5000 ms
    // rather than zero.
    ScopedClockOverride clock { 5000 };
    TestDialogOwner owner;
    // Declared after owner so it is destroyed before the owner it shows.
    std::unique_ptr<DesktopWindow> window;
    ResultLog log;
};

//==============================================================================
TEST (DialogPreconditions, WithoutAnOwnerOrContentOrOffTheMessageThreadNothingIsShownAndTheContentIsDeleted)
{
    TestDialogOwner owner;
    juce::Component notAnOwner;

    // One refused call: which component is passed as editor, whether content is supplied, and
    // whether the call is made from a worker thread.
    struct Case
    {
        const char* name;
        juce::Component* editor;
        bool withContent;
        bool fromWorker;
    };

    // Each case breaks a single condition; the last passes a real owner and content and fails only
    // on the thread.
    const Case cases[] = {
        { "no editor", nullptr, true, false },
        { "editor is not a dialog owner", &notAnOwner, true, false },
        { "no content", &owner, false, false },
        { "worker thread", &owner, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bool deleted = false, setupCalled = false;
        ResultLog log;
        // With no content the deleted flag stays false, which is what EXPECT_EQ (deleted,
        // c.withContent) expects for that case.
        auto content = c.withContent ? std::make_unique<ProbeContent> (100, 100, true, &deleted) : nullptr;

        auto show = [&]
        {
            // content is moved into the call, so this lambda can run only once per case; the setup
            // callback only records that it ran.
            showDialog (c.editor, std::move (content), [&] (auto*, auto*, const auto&) { setupCalled = true; }, log.callback());
        };

        // Joining before the checks ensures the worker's call has fully returned, along with
        // whatever it deleted.
        if (c.fromWorker)
            std::thread (show).join();
        else
            show();

        // No refusal pushes a host, keeps content it was given, or reaches either callback.
        EXPECT_TRUE (owner.stack.empty());
        EXPECT_EQ (deleted, c.withContent);
        EXPECT_FALSE (setupCalled);
        EXPECT_TRUE (log.results.empty());
    }
}

TEST (DialogSetup, ReceivesTheContentTheHostAndAWorkingCloseFunction)
{
    TestDialogOwner owner;
    ResultLog log;
    ZarDialog::ZarModalContent* seenContent = nullptr;
    juce::Component* seenHost = nullptr;
    DialogCloseFunction seenClose;

    // The setup callback keeps what it is given so the test can compare it with the pushed host
    // and call close itself.
    showDialog (&owner, std::make_unique<ProbeContent> (100, 100),
                [&] (ZarDialog::ZarModalContent* c, juce::Component* h, const DialogCloseFunction& close)
                {
                    seenContent = c;
                    seenHost = h;
                    seenClose = close;
                },
                log.callback());

    ASSERT_NE (owner.top(), nullptr);
    EXPECT_EQ (seenHost, owner.top());
    EXPECT_EQ (seenContent, owner.top()->getContent());
    // The host is pushed at the owner's full size, not at the content's 100 x 100.
    EXPECT_EQ (owner.top()->getBounds(), owner.getLocalBounds());

    // Called on the message thread, close delivers its result before returning, with no queue run,
    // and asks the owner to dismiss once.
    seenClose (1);
    EXPECT_EQ (log.results, std::vector<int> { 1 });
    EXPECT_EQ (owner.dismissCalls, 1);
}

//==============================================================================
TEST (DialogLayout, CentresTheContentAndGivesAnUnsizedContentTheDefaultSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> expected;
    };

    // Owner 512 x 528: 480 x 180 lands at ((512 - 480) / 2, (528 - 180) / 2) = (16, 174); a 0 x 0
    // content is given 480 x 384 and sits at (16, 72); 481 x 181 gives 15.5 and 173.5, kept as 15
    // and 173; 600 x 600 overhangs to (-44, -36).
    const Case cases[] = {
        { 0, 0, { 16, 72, 480, 384 } },
        { 480, 180, { 16, 174, 480, 180 } },
        { 481, 181, { 15, 173, 481, 181 } },
        { 600, 600, { -44, -36, 600, 600 } },  // halves truncate toward zero
    };

    for (const auto& c : cases)
    {
        TestDialogOwner owner;
        // Layout needs neither a setup nor a result callback, so null is passed for both.
        showDialog (&owner, std::make_unique<ProbeContent> (c.w, c.h), nullptr, nullptr);
        ASSERT_NE (owner.top(), nullptr);
        EXPECT_EQ (owner.top()->getContent()->getBounds(), c.expected) << c.w << " x " << c.h;
        // Only the content is centred; the layer that holds it covers the whole owner.
        EXPECT_EQ (owner.top()->getContentLayer().getBounds(), owner.getLocalBounds());
    }
}

//==============================================================================
struct KeyCase
{
    const char* name;
    int keyCode;
    int modifiers;
    // What ProbeContent answers to acceptsReturnKey for this case.
    bool acceptsReturn;
    // Expected return value of keyPressed: true when the host handles the key.
    bool consumed;
    // Results expected once the queue has run; empty when the key closes nothing.
    std::vector<int> results;
};

class DialogKeys : public DialogFixture,
                   public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (DialogKeys, TurnIntoResults)
{
    const auto& c = GetParam();
    auto* host = open (300, 200, c.acceptsReturn);
    ASSERT_NE (host, nullptr);

    // keyPressed reports whether the host used the key, but the result itself is queued, so settle
    // runs before the log is checked.
    EXPECT_EQ (host->keyPressed (juce::KeyPress (c.keyCode, juce::ModifierKeys (c.modifiers), 0)), c.consumed);
    settle();
    EXPECT_EQ (log.results, c.results);
}

// Escape cancels with 0 and Return confirms with 1 unless the content refuses it, in which case
// the key is passed on. Ctrl+Return confirms even when Return is refused, and any other key is
// left unhandled.
INSTANTIATE_TEST_SUITE_P (
    Host, DialogKeys,
    ::testing::Values (KeyCase { "escape", juce::KeyPress::escapeKey, 0, true, true, { 0 } },
                       KeyCase { "return", juce::KeyPress::returnKey, 0, true, true, { 1 } },
                       KeyCase { "return refused", juce::KeyPress::returnKey, 0, false, false, {} },
                       KeyCase { "ctrl+return overrides", juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, false, true, { 1 } },
                       KeyCase { "other key", 'a', 0, true, false, {} }),
    NameOfCase());

TEST_F (DialogFixture, EscapeTypedThroughTheWindowCancelsOnceThoughPressedTwice)
{
    ASSERT_NE (open(), nullptr);
    // Keys typed through the window reach the host only through focus, so the test waits until the
    // host has it.
    ASSERT_TRUE (runUntil ([this] { return owner.top()->hasKeyboardFocus (true); }));

    // The second Escape arrives while the first close is already under way and yields neither a
    // second result nor a second dismiss.
    window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    settle();

    EXPECT_EQ (log.results, std::vector<int> { 0 });
    EXPECT_TRUE (log.allOnMessageThread);
    EXPECT_EQ (owner.dismissCalls, 1);
}

TEST_F (DialogFixture, FinishDeliversOnlyThroughTheMessageQueueAndOnlyTheFirstPostedResultCounts)
{
    auto* host = open();
    // finish posts its result rather than delivering it, so the log is still empty after both
    // calls.
    host->finish (1);
    host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));  // both queued before either arrives
    EXPECT_TRUE (log.results.empty());

    // Only the first posted result, 1 from finish, is delivered; Escape's 0 is dropped and the
    // owner is asked to dismiss once.
    ASSERT_TRUE (runUntil ([this] { return ! log.results.empty(); }));
    settle();
    EXPECT_EQ (log.results, std::vector<int> { 1 });
    EXPECT_EQ (owner.dismissCalls, 1);
}

TEST_F (DialogFixture, KeysDuringTheClosingFadeAreSwallowed)
{
    auto* host = open();
    openFully (*host);
    // dismiss with an empty callback starts the closing fade without producing any result.
    host->dismiss ([] {});

    // While closing, the host claims every key, so none is passed on and none yields a result.
    for (const auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey, (int) 'a' })
        EXPECT_TRUE (host->keyPressed (juce::KeyPress (key)));

    settle();
    EXPECT_TRUE (log.results.empty());
    // Starting the close has disabled the content layer.
    EXPECT_FALSE (host->getContentLayer().isEnabled());
}

TEST_F (DialogFixture, ClicksOnTheDimmedAreaReachNothingAndDoNotClose)
{
    juce::TextButton under ("under");
    int underClicks = 0;
    under.onClick = [&] { ++underClicks; };
    // Added at z-order 0, behind the host that is pushed later, in the owner's top-left corner.
    owner.addAndMakeVisible (under, 0);
    under.setBounds (0, 0, 60, 40);

    auto* host = open();
    openFully (*host);
    // (20, 20) lies on the button but outside the 300 x 200 content at (106, 164), so the press
    // lands on the dimmed area.
    window->click ({ 20.0f, 20.0f });
    settle();

    EXPECT_EQ (underClicks, 0);
    EXPECT_TRUE (log.results.empty());
    EXPECT_EQ (owner.top(), host);
    EXPECT_FALSE (host->isClosing());
}

//==============================================================================
TEST_F (DialogFixture, FadesInThenOutOver250MsWithSmoothstepEasing)
{
    auto* host = open();
    // A new host starts fully transparent, with no dim and its fade already running.
    EXPECT_EQ (layerAlpha (*host), 0);
    EXPECT_FLOAT_EQ (host->getDim(), 0.0f);
    EXPECT_TRUE (host->isFading());

    stepFade (*host, halfFade);
    EXPECT_EQ (layerAlpha (*host), 128);  // smoothstep (0.5) = 0.5
    EXPECT_FLOAT_EQ (host->getDim(), 0.5f);

    stepFade (*host, fullFade - halfFade);
    EXPECT_EQ (layerAlpha (*host), 255);
    EXPECT_FLOAT_EQ (host->getDim(), 1.0f);
    EXPECT_FALSE (host->isFading());

    int fadedOut = 0;
    host->dismiss ([&] { ++fadedOut; });
    stepFade (*host, 50);  // smoothstep (0.2) = 0.104
    // (1 - 0.104) * 255 = 228.48, so the layer alpha is 228.
    EXPECT_EQ (layerAlpha (*host), juce::roundToInt ((1.0f - 0.104f) * 255.0f));
    EXPECT_NEAR (host->getDim(), 0.896f, 1.0e-5f);

    // The remaining 200 ms finish the fade out, and the dismiss callback has run exactly once.
    stepFade (*host, fullFade - 50);
    EXPECT_EQ (layerAlpha (*host), 0);
    EXPECT_FLOAT_EQ (host->getDim(), 0.0f);
    EXPECT_EQ (fadedOut, 1);
    EXPECT_FALSE (host->isFading());
}

TEST_F (DialogFixture, ASecondDismissIsIgnoredAndItsCallbackNeverRuns)
{
    auto* host = open();
    openFully (*host);

    int first = 0, second = 0;
    host->dismiss ([&] { ++first; });
    // Ignored because a close is already under way; only the first callback runs when the fade
    // ends.
    host->dismiss ([&] { ++second; });
    stepFade (*host, fullFade);

    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 0);
}

TEST_F (DialogFixture, ClosingTheOnlyDialogRemovesItAfterTheFade)
{
    auto* host = open();
    openFully (*host);
    host->finish (0);
    ASSERT_TRUE (runUntil ([this] { return ! log.results.empty(); }));
    // The delivered result has started the owner's dismiss, so the host is now fading out.
    ASSERT_TRUE (host->isClosing());

    // At 249 ms the host is still on the stack; the last 1 ms ends the fade, and the owner's
    // callback removes it.
    stepFade (*host, fullFade - 1);
    EXPECT_EQ (owner.top(), host);
    stepFade (*host, 1);
    EXPECT_TRUE (owner.stack.empty());
}

TEST (DialogDim, PaintsBlackAt55PercentOfTheDimLevelOnlyWhileItHoldsTheDim)
{
    ScopedClockOverride clock;
    TestDialogOwner owner;
    showDialog (&owner, std::make_unique<ProbeContent> (100, 100), nullptr, nullptr);
    auto& host = *owner.top();
    // Runs the fade to its end so the paint uses full dim.
    clock.advance (fullFade);
    host.timerCallback();

    const auto pixel = [&host]
    {
        // Renders only the host's own paint into a 20 x 20 image and reads one pixel from it.
        return render (20, 20, [&host] (juce::Graphics& g) { host.paint (g); }).getPixelAt (5, 5);
    };

    // Black at 0.55 of full dim: 0.55 * 255 = 140.25, so alpha 140 with red 0.
    EXPECT_EQ (pixel().getAlpha(), juce::roundToInt (0.55f * 255.0f));
    EXPECT_EQ (pixel().getRed(), 0);

    // A second dialog takes over the dim, after which the first host paints nothing.
    showDialog (&owner, std::make_unique<ProbeContent> (100, 100), nullptr, nullptr);
    EXPECT_FALSE (host.isDimActive());
    EXPECT_EQ (pixel().getAlpha(), 0);
}

TEST_F (DialogFixture, AStackedDialogTakesTheDimOverAndHandsItBack)
{
    auto* lower = open();
    stepFade (*lower, halfFade);
    ASSERT_FLOAT_EQ (lower->getDim(), 0.5f);

    // The upper host takes over the dim at the lower one's current 0.5 rather than starting from
    // 0.
    auto* upper = open();
    EXPECT_FALSE (lower->isDimActive());
    EXPECT_TRUE (upper->isDimActive());
    EXPECT_FLOAT_EQ (upper->getDim(), 0.5f);  // no jump: the window is never darkened twice

    // By this tick 250 ms have passed since the upper host opened, so its own tick reaches full
    // dim.
    openFully (*lower);
    upper->timerCallback();
    EXPECT_FLOAT_EQ (upper->getDim(), 1.0f);

    // Once the upper result is delivered and its close starts, the dim returns to the lower host
    // at 1.0.
    upper->finish (0);
    ASSERT_TRUE (runUntil ([this] { return ! log.results.empty(); }));
    EXPECT_TRUE (lower->isDimActive());
    EXPECT_FALSE (upper->isDimActive());
    EXPECT_FLOAT_EQ (lower->getDim(), 1.0f);

    // When the upper fade ends, the owner removes that host; the lower one is top again, at full
    // alpha, and gets focus back.
    stepFade (*upper, fullFade);
    ASSERT_EQ (owner.top(), lower);
    EXPECT_FLOAT_EQ (lower->getDim(), 1.0f);
    EXPECT_EQ (layerAlpha (*lower), 255);
    EXPECT_TRUE (runUntil ([lower] { return lower->hasKeyboardFocus (true); }));
}

TEST_F (DialogFixture, ADialogOverAFullyOpenOneKeepsTheDimAtFullStrength)
{
    auto* lower = open();
    openFully (*lower);

    auto* upper = open();
    // The dim is already full under the lower dialog, so the upper one takes it at 1.0 and keeps
    // it through its fade.
    EXPECT_FLOAT_EQ (upper->getDim(), 1.0f);
    stepFade (*upper, halfFade);
    EXPECT_FLOAT_EQ (upper->getDim(), 1.0f);
    EXPECT_EQ (layerAlpha (*upper), 128);  // only the new content fades in
    EXPECT_EQ (layerAlpha (*lower), 255);  // and the lower one stays visible under the dim
}

TEST_F (DialogFixture, TheTickPassesTheMillisecondClockToTheContent)
{
    auto* host = open();
    // 77 ms on from 5000, so the content should be told 5077.
    clock.advance (77);
    host->timerCallback (Host::tickTimerId);
    EXPECT_EQ (static_cast<ProbeContent*> (host->getContent())->lastTick, clock.get());
}

//==============================================================================
// The close function a dialog's buttons hold.
struct CloseFixture : public ::testing::Test
{
    void SetUp() override
    {
        // The owner is held by unique_ptr so a test can delete it while the close function lives
        // on.
        owner = std::make_unique<TestDialogOwner>();
        showDialog (owner.get(), std::make_unique<ProbeContent> (100, 100),
                    [this] (auto*, auto*, const DialogCloseFunction& c) { close = c; }, log.callback());
        // An ASSERT in SetUp stops the test if showDialog never ran the setup callback.
        ASSERT_TRUE (close != nullptr);
    }

    std::unique_ptr<TestDialogOwner> owner;
    DialogCloseFunction close;
    ResultLog log;
};

TEST_F (CloseFixture, OnlyTheFirstCloseOfADialogDelivers)
{
    // A copy shares the first call's outcome: after close (1), neither the copy nor a repeat
    // delivers anything.
    auto copy = close;
    close (1);
    copy (0);
    close (0);
    // Gives the queue time to deliver anything the later calls might have posted.
    runFor (20);
    EXPECT_EQ (log.results, std::vector<int> { 1 });
    EXPECT_EQ (owner->dismissCalls, 1);
}

TEST_F (CloseFixture, AWorkerThreadCloseIsDeliveredLaterOnTheMessageThread)
{
    // Called from a worker and joined, so the close has returned before the check, yet the log is
    // still empty.
    std::thread ([this] { close (1); }).join();
    EXPECT_TRUE (log.results.empty());

    ASSERT_TRUE (runUntil ([this] { return ! log.results.empty(); }));
    EXPECT_EQ (log.results, std::vector<int> { 1 });
    EXPECT_TRUE (log.allOnMessageThread);
}

TEST_F (CloseFixture, NothingIsDeliveredOnceTheOwnerOrTheHostIsGoneOrTheOwnerIsClosing)
{
    enum class Loss { ownerDeleted, hostRemoved, ownerBeingDestroyed };

    for (const auto loss : { Loss::ownerDeleted, Loss::hostRemoved, Loss::ownerBeingDestroyed })
    {
        // Each pass starts over with a new owner, dialog and close; assigning owner deletes the
        // one from the pass before.
        SetUp();
        // The worker posts the close, so it is still pending when the loss below happens.
        std::thread ([this] { close (1); }).join();

        if (loss == Loss::ownerDeleted)
            owner.reset();
        else if (loss == Loss::hostRemoved)
            owner->removeDialog (owner->top());
        else
            owner->beingDestroyed = true;

        // By now the posted close has run, found the owner deleted, its host gone or the owner
        // being destroyed, and delivered nothing.
        runFor (30);
        EXPECT_TRUE (log.results.empty()) << (int) loss;
        // Dismiss calls can be counted only while the owner still exists.
        if (owner != nullptr)
        {
            EXPECT_EQ (owner->dismissCalls, 0) << (int) loss;
        }
    }
}

TEST (DialogDelivery, ACallbackThatDeletesTheOwnerEndsTheCloseQuietly)
{
    auto owner = std::make_unique<TestDialogOwner>();
    DialogCloseFunction close;
    int calls = 0;
    showDialog (owner.get(), std::make_unique<ProbeContent> (100, 100),
                [&] (auto*, auto*, const DialogCloseFunction& c) { close = c; },
                [&] (auto*, int)
                {
                    // This result callback deletes the owner while the close is still running, and
                    // close must return after this single call.
                    ++calls;
                    owner.reset();
                });

    // On the message thread this runs the callback before returning, so owner is already null
    // afterwards.
    close (1);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (owner, nullptr);
}
} // namespace
