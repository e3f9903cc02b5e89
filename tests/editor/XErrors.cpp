// JUCE's own switch that declares its X window system (the display connection) to code outside it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::test
{
namespace
{
// Shared by every CountingXErrorHandler; each constructor zeroes it, so counts start afresh for
// each handler.
XErrorCounts counted;
// The handler LaterXErrorHandler replaced; while it is null, passOnError drops errors.
XErrorHandler beneathLater = nullptr;

::Display* juceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Display* ownDisplay()
{
    static ::Display* const display = juce::X11Symbols::getInstance()->xOpenDisplay (nullptr);
    return display;
}

int countError (::Display* display, XErrorEvent*)
{
    // Errors on JUCE's display count as onJuceConnection; those on ownDisplay or any other
    // connection count as onOtherConnections.
    ++(display == juceDisplay() ? counted.onJuceConnection : counted.onOtherConnections);
    return 0;
}

int passOnError (::Display* display, XErrorEvent* event)
{
    return beneathLater != nullptr ? beneathLater (display, event) : 0;
}

// Xlib tells which handler is installed only by replacing it.
XErrorHandler installedHandler()
{
    auto* x11 = juce::X11Symbols::getInstance();
    // countError is installed for a moment between the two calls and then swapped back out.
    auto* current = x11->xSetErrorHandler (countError);
    x11->xSetErrorHandler (current);
    return current;
}

void failRequestOn (::Display* display)
{
    auto* x11 = juce::X11Symbols::getInstance();
    // Holds JUCE's X lock so this request and its sync do not interleave with JUCE's own use of
    // the connection; xSync returns once the error has come back and been handled.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xUnmapWindow (display, (::Window) 0x1fffffff);
    x11->xSync (display, False);
}
} // namespace

CountingXErrorHandler::CountingXErrorHandler()
{
    // Brings JUCE's window system into being before the swap, so its creation does not come after
    // the counting handler.
    juceDisplay();
    counted = {};
    // Kept as void* so the header needs no Xlib types; the destructor casts it back.
    replaced = (void*) juce::X11Symbols::getInstance()->xSetErrorHandler (countError);
}

CountingXErrorHandler::~CountingXErrorHandler()
{
    juce::X11Symbols::getInstance()->xSetErrorHandler ((XErrorHandler) replaced);
}

XErrorCounts CountingXErrorHandler::counts() const { return counted; }
bool CountingXErrorHandler::isInstalled() const { return installedHandler() == countError; }

void failRequestOnJuceConnection() { failRequestOn (juceDisplay()); }
void failRequestOnOwnConnection() { failRequestOn (ownDisplay()); }

LaterXErrorHandler::LaterXErrorHandler()
{
    beneathLater = juce::X11Symbols::getInstance()->xSetErrorHandler (passOnError);
}

LaterXErrorHandler::~LaterXErrorHandler()
{
    // Restores the replaced handler before clearing it, so passOnError always has it while it can
    // still be called.
    juce::X11Symbols::getInstance()->xSetErrorHandler (beneathLater);
    beneathLater = nullptr;
}

bool LaterXErrorHandler::isInstalled() const { return installedHandler() == passOnError; }
} // namespace velk::test
