#pragma once

// Input that has reached JUCE's X connection but waits in Xlib's queue, as JUCE 7's repaint code
// leaves it when it reads the connection for a paint's completion.

namespace velk::test
{
// Sends a left click at x, y (the window's own pixels) to the window from a connection of our own, then
// has JUCE's connection read it without handing it on. Returns how many events then wait in Xlib's queue.
int clickLeftWaitingInXlibQueue (void* nativeWindowHandle, int x, int y);

// How many events wait in Xlib's queue of JUCE's connection.
int eventsWaitingInXlibQueue();
} // namespace velk::test
