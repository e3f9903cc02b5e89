#pragma once

// The window's X state asked on a connection of our own, apart from JUCE's.

namespace velk::test
{
// Once X says the window is mapped, it has also sent the expose the map causes to JUCE's connection.
bool isMappedOnXServer (void* nativeWindowHandle);

// JUCE 7 reads X events when its connection has data to read; events Xlib took in while waiting for a
// reply sit in its queue until then. A property change on the window sends one more, so they are handled.
void sendXEventTo (void* nativeWindowHandle);
} // namespace velk::test
