#pragma once

#include <juce_events/juce_events.h>

namespace zarnok::ui
{
// Keeps X errors raised on the plug-in's own display connection away from the host.
//
// Inside a plug-in JUCE 7 installs no X error handler, and Xlib has one handler for the whole process:
// an error on our connection (a request that names a window the host has already destroyed) goes to the
// host's handler, and GTK hosts end the process on any error. While the guard is installed, errors on
// our connection are ignored, as JUCE's standalone apps do; errors on any other connection go on to the
// handler that was installed before.
//
// Editors share one guard. The first installs the handler; when the last goes, the handler is taken out
// only once the message loop has run again: the plug-in wrapper destroys the editor's window after the
// editor, and if the host destroyed it first, those requests fail too. JUCE's shutdown takes it out at
// the latest, before the library can be unloaded. A handler that somebody installed after ours is never
// replaced. Made and destroyed with the message manager locked; it does nothing on other platforms.
class X11ErrorGuard final
{
public:
    X11ErrorGuard();
    ~X11ErrorGuard();

    // Whether our handler is in Xlib's chain (for tests).
    static bool isInstalled();

private:
    JUCE_DECLARE_NON_COPYABLE (X11ErrorGuard)
};
} // namespace zarnok::ui
