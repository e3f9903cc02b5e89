/*
 * Queries a JUCE window's X state through a connection the tests open once and keep for the
 * process, apart from JUCE's. isMappedOnXServer reads the window's attributes on that connection.
 * sendXEventTo replaces a property on the window and waits for the server to apply it, so
 * something new happens on the window. Both return quietly when no display can be opened or the
 * handle is null.
 */
#include "XMapState.h"

// Kept apart from JUCE and gtest: Xlib's headers define names such as None, Bool and Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

// The native handle carries the X window id as a pointer-sized integer.
Window toWindow (void* nativeWindowHandle) { return static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindowHandle)); }
} // namespace

bool isMappedOnXServer (void* nativeWindowHandle)
{
    auto* display = ownDisplay();
    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;

    XWindowAttributes attributes {};
    // XGetWindowAttributes returns 0 on failure, which reads as not mapped; IsViewable also
    // requires every ancestor to be mapped.
    return XGetWindowAttributes (display, toWindow (nativeWindowHandle), &attributes) != 0
        && attributes.map_state == IsViewable;
}

void sendXEventTo (void* nativeWindowHandle)
{
    auto* display = ownDisplay();
    if (display == nullptr || nativeWindowHandle == nullptr)
        return;

    const long value = 1;
    // Format 32 data is passed to Xlib as longs, so one long holds the single item.
    XChangeProperty (display, toWindow (nativeWindowHandle), XInternAtom (display, "VELK_TEST_NUDGE", False), XA_INTEGER,
                     32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
    // Waits for the server to apply the change before returning.
    XSync (display, False);
}
} // namespace velk::test
