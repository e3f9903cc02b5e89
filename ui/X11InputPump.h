#pragma once

#include <juce_events/juce_events.h>

namespace zarnok::ui
{
// Hands on the X input that JUCE 7 has read from its display connection but not dispatched.
//
// While a paint waits for the X server to take the window's image, JUCE's Linux repaint code reads the
// connection for the server's reply (XCheckTypedWindowEvent), and the clicks and keys it reads on the
// way stay in Xlib's queue. JUCE's event loop only wakes for data on the socket, so that input waits
// for the next X traffic: with the pointer held still, a click can wait for as long as the window keeps
// repainting, many seconds in a busy editor (a large interface size on a slow machine). Editors share
// one pump; it does nothing on other platforms.
class X11InputPump final : private juce::Timer
{
public:
    X11InputPump();
    ~X11InputPump() override;

    // Dispatches the input waiting in Xlib's queue, as JUCE does once its connection has data; returns
    // whether there was any. Message thread.
    static bool dispatchWaitingInput();

    static constexpr int intervalMs = 16;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (X11InputPump)
};
} // namespace zarnok::ui
