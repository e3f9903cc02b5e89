// JUCE's own switch that declares its X window system to code outside it; set before any JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "PluginHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <unistd.h>

namespace velkhost
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* hostDisplay = nullptr;
XErrorHandler juceHandler = nullptr;

// Our own JUCE's harmless errors go to the handler it installed; an error on any other connection (the
// plug-in's) ends the process at once, as GTK hosts do with every error they did not trap.
int endOnForeignXError (::Display* display, XErrorEvent* event)
{
    if (display == hostDisplay && juceHandler != nullptr)
        return juceHandler (display, event);

    std::fprintf (stderr, "velk-host: X error %d on request %d on the plug-in's connection reached the host: exiting\n",
                  (int) event->error_code, (int) event->request_code);
    std::fflush (stderr);
    ::_exit (3);
}
} // namespace

void makePluginXErrorsFatal()
{
    // JUCE installs its handler when it opens its display; ours goes on top, before any plug-in editor.
    auto* windowSystem = juce::XWindowSystem::getInstance();
    hostDisplay = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (hostDisplay == nullptr)
        fail ("--fatal-x-errors needs an X display");

    juceHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (endOnForeignXError);
}
#else
void makePluginXErrorsFatal() {}
#endif
} // namespace velkhost
