// JUCE's own switch that declares its X window system (the display connection) to code outside it;
// set before any JUCE header, and only in this file. Other platforms ignore it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/X11InputPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <vector>
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace zarnok::ui
{
X11InputPump::X11InputPump()
{
   #if JUCE_LINUX || JUCE_BSD
    startTimer (intervalMs);
   #endif
}

X11InputPump::~X11InputPump()
{
    stopTimer();
}

bool X11InputPump::dispatchWaitingInput()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    int waiting = 0, connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = x11->xEventsQueued (display, QueuedAlready);
        connection = x11->xConnectionNumber (display);
    }

    if (waiting <= 0)
        return false;

    // The callback the event loop runs when the connection has data: it handles all that Xlib holds.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
   #else
    return false;
   #endif
}

void X11InputPump::timerCallback()
{
    // Nothing after this: the input it hands on may close windows.
    dispatchWaitingInput();
}
} // namespace zarnok::ui
