// The plug-in's editor inside a host that ends the process on any X error, as GTK hosts do. The host has
// its own X connection and no JUCE; the plug-in talks to the same server on a connection of its own, and
// Xlib has one error handler for the whole process.

// gtest first: Xlib's headers define names such as None and Bool as macros.
#include <gtest/gtest.h>

#include "host/X11EmbedHost.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;
using Steinberg::kResultTrue;

std::atomic<::Display*> hostDisplay { nullptr };
std::atomic<int> expectedHostErrors { 0 };
std::atomic<int> hostErrorsSeen { 0 };

// What GTK does with an X error it did not trap: print it and end the process at once.
int fatalHostHandler (::Display* display, XErrorEvent* event)
{
    if (display == hostDisplay.load() && expectedHostErrors.load() > 0)
    {
        --expectedHostErrors;
        ++hostErrorsSeen;
        return 0;
    }

    std::fprintf (stderr, "X error %d on request %d reached the host's handler (%s connection): exiting\n",
                  (int) event->error_code, (int) event->request_code,
                  display == hostDisplay.load() ? "the host's" : "the plug-in's");
    std::fflush (stderr);
    ::_exit (1);
}

class EmbeddingHost : public testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "no X display";
        hostDisplay = display;
        XSetErrorHandler (fatalHostHandler);

        module = std::make_unique<embedhost::Module> (VELK_VST3_PATH);
        ASSERT_TRUE (module->isLoaded()) << module->error();
        instance = std::make_unique<embedhost::Instance> (*module, hostApplication);
        ASSERT_TRUE (instance->isValid());
        compression = instance->findParameter (u"Compression");
        ASSERT_NE (compression, Steinberg::Vst::kNoParamId);
    }

    void TearDown() override
    {
        instance.reset();
        module.reset();

        // The library is left: whatever handler it installed must be gone, or it would be called there.
        if (display != nullptr)
        {
            EXPECT_EQ (XSetErrorHandler (fatalHostHandler), &fatalHostHandler);
            provokeHostError();
            EXPECT_EQ (hostErrorsSeen.load(), 1);
            hostErrorsSeen = 0;
            XCloseDisplay (display);
        }
        hostDisplay = nullptr;
    }

    Steinberg::IPlugView* openView (::Window parent)
    {
        auto* view = instance->getController()->createView (Steinberg::Vst::ViewType::kEditor);
        if (view == nullptr)
            return nullptr;

        view->setFrame (&frame);
        if (view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            view->release();
            return nullptr;
        }
        return view;
    }

    static void closeView (Steinberg::IPlugView* view)
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
    }

    // Moves a knob the editor draws, so it repaints into its window.
    void runWithAutomation (std::chrono::milliseconds duration)
    {
        for (auto elapsed = 0ms; elapsed < duration; elapsed += 20ms)
        {
            instance->getController()->setParamNormalized (compression, (elapsed.count() % 1000) / 1000.0);
            frame.run (20ms);
        }
    }

    ::Window editorWindowIn (::Window parent)
    {
        const auto children = embedhost::childrenOf (display, parent);
        return children.size() == 1 ? children.front() : 0;
    }

    // A BadWindow of the host's own, expected by its handler.
    void provokeHostError()
    {
        ++expectedHostErrors;
        XUnmapWindow (display, 0x1fffffff);
        XSync (display, False);
    }

    void sendXEmbed (::Window window, long message)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "_XEMBED", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = message;
        XSendEvent (display, window, False, NoEventMask, &event);
    }

    ::Display* display = nullptr;
    embedhost::HostApplication hostApplication;
    embedhost::RunLoopFrame frame;
    std::unique_ptr<embedhost::Module> module;
    std::unique_ptr<embedhost::Instance> instance;
    Steinberg::Vst::ParamID compression {};
};

TEST_F (EmbeddingHost, SurvivesTheEditorsWindowDestroyedUnderIt)
{
    const auto parent = embedhost::createParentWindow (display, 600, 600);
    auto* view = openView (parent);
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (frame.hasEventHandlers()) << "the plug-in registered no descriptor with the host's run loop";
    runWithAutomation (500ms);

    const auto editorWindow = editorWindowIn (parent);
    ASSERT_NE (editorWindow, 0u) << "the editor's window is not in the host's parent";

    // Any client may destroy any window; a host that tears down its windows first does the same.
    XDestroyWindow (display, editorWindow);
    XSync (display, False);
    runWithAutomation (1500ms);

    // The plug-in's guard passes the host's own errors on to the host's handler.
    provokeHostError();
    EXPECT_EQ (hostErrorsSeen.load(), 1);
    hostErrorsSeen = 0;

    closeView (view);
    frame.run (300ms);
    XDestroyWindow (display, parent);
    XSync (display, False);
}

TEST_F (EmbeddingHost, ClosesQuietlyWhenTheHostDestroysItsWindowsWithFocusMessagesQueued)
{
    for (int round = 0; round < 2; ++round)
    {
        const auto parent = embedhost::createParentWindow (display, 600, 600);
        auto* view = openView (parent);
        ASSERT_NE (view, nullptr);
        runWithAutomation (400ms);

        const auto editorWindow = editorWindowIn (parent);
        ASSERT_NE (editorWindow, 0u);

        // Focus comes and goes through XEmbed, as an embedding host sends it, and the X focus moves to a
        // window of the host's that is then destroyed; the plug-in reads all of it only afterwards.
        const auto focusHolder = XCreateSimpleWindow (display, parent, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow (display, focusHolder);
        XSync (display, False);
        constexpr long xembedWindowActivate = 1, xembedFocusIn = 4, xembedFocusOut = 5;
        sendXEmbed (editorWindow, xembedWindowActivate);
        sendXEmbed (editorWindow, xembedFocusIn);
        XSetInputFocus (display, focusHolder, RevertToParent, CurrentTime);
        sendXEmbed (editorWindow, xembedFocusOut);
        XDestroyWindow (display, focusHolder);
        XDestroyWindow (display, parent);
        XSync (display, False);

        // The first time the plug-in reads it all before the view goes, the second time only after.
        if (round == 0)
            frame.run (200ms);
        closeView (view);
        frame.run (300ms);
    }
}
} // namespace
