#include "XInputQueue.h"

// JUCE's switch that declares its X window system to this file; kept apart from the tests because Xlib's
// headers define names such as None, Bool and Status as macros.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace velk::test
{
namespace
{
Display* ownDisplay()
{
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}

Display* juceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

void sendButton (Display* display, Window window, int type, int x, int y, unsigned int state, Time time)
{
    XEvent event {};
    auto& button = event.xbutton;
    button.type = type;
    button.display = display;
    button.window = window;
    button.root = DefaultRootWindow (display);
    button.time = time;
    button.x = x;
    button.y = y;
    button.state = state;
    button.button = Button1;
    button.same_screen = True;
    XSendEvent (display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}
} // namespace

int clickLeftWaitingInXlibQueue (void* nativeWindowHandle, int x, int y)
{
    auto* own = ownDisplay();
    auto* connection = juceDisplay();
    if (own == nullptr || connection == nullptr || nativeWindowHandle == nullptr)
        return 0;

    const auto window = static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindowHandle));
    static Time time = 1000;
    sendButton (own, window, ButtonPress, x, y, 0, time += 100);
    sendButton (own, window, ButtonRelease, x, y, Button1Mask, time += 50);
    XSync (own, False);

    // The server has queued the click for JUCE's connection; a round trip there reads it into Xlib's queue,
    // as the repaint code's reads do.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (connection, False);
    return juce::X11Symbols::getInstance()->xEventsQueued (connection, QueuedAlready);
}

int eventsWaitingInXlibQueue()
{
    auto* connection = juceDisplay();
    if (connection == nullptr)
        return 0;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (connection, QueuedAlready);
}
} // namespace velk::test
