// JUCE's own switch that declares its X window system (the display connection) to code outside it;
// set before any JUCE header, and only in this file and the input pump. Other platforms ignore it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/X11ErrorGuard.h"

#include "ui/X11InputPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <atomic>
#endif

namespace zarnok::ui
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// Read by the handler on whichever thread Xlib reports an error; written on the message thread only.
std::atomic<::Display*> ownDisplay { nullptr };
std::atomic<XErrorHandler> previousHandler { nullptr };

int guards = 0;
bool installed = false;

int handleXError (::Display* display, XErrorEvent* event)
{
    if (display != nullptr && display == ownDisplay.load())
    {
       #if JUCE_DEBUG
        static std::atomic<bool> noted { false };
        if (! noted.exchange (true))
            DBG ("X error " << (int) event->error_code << " on request " << (int) event->request_code
                            << " on the plug-in's connection ignored; later ones are ignored silently");
       #endif
        return 0;
    }

    auto* previous = previousHandler.load();
    return previous != nullptr ? previous (display, event) : 0;
}

void install()
{
    if (installed)
        return;

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    ownDisplay = display;
    previousHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (handleXError);
    installed = true;
}

enum class WaitingInput { dispatch, leave };

void takeOut (WaitingInput waitingInput)
{
    if (! installed)
        return;

    auto* display = ownDisplay.load();
    auto* x11 = juce::X11Symbols::getInstance();

    // Errors of requests already made, and of input already read, still land on our handler.
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11->xSync (display, False);
    }
    if (waitingInput == WaitingInput::dispatch)
        X11InputPump::dispatchWaitingInput();

    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xSync (display, False);

    // Xlib can only tell which handler is installed by replacing it. If it is not ours, somebody installed
    // theirs later and may pass errors on to ours: theirs goes back, and ours stays in the chain for good.
    auto* current = x11->xSetErrorHandler (previousHandler.load());
    if (current != handleXError)
    {
        x11->xSetErrorHandler (current);
        return;
    }

    installed = false;
    ownDisplay = nullptr;
    previousHandler = nullptr;
}

// Takes the handler out at JUCE's shutdown, before the library can be unloaded. Made after JUCE's X window
// system, so it is deleted before it, while the connection is still open.
struct TakeOutAtShutdown final : juce::DeletedAtShutdown
{
    // Input is no longer handed on here: JUCE is taking its objects apart.
    ~TakeOutAtShutdown() override
    {
        instance = nullptr;
        takeOut (WaitingInput::leave);
    }

    static inline TakeOutAtShutdown* instance = nullptr;
};

void takeOutIfUnused()
{
    if (guards == 0)
        takeOut (WaitingInput::dispatch);
}
} // namespace
#endif

X11ErrorGuard::X11ErrorGuard()
{
   #if JUCE_LINUX || JUCE_BSD
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    ++guards;
    install();

    if (installed && TakeOutAtShutdown::instance == nullptr)
        TakeOutAtShutdown::instance = new TakeOutAtShutdown();
   #endif
}

X11ErrorGuard::~X11ErrorGuard()
{
   #if JUCE_LINUX || JUCE_BSD
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (--guards == 0)
        juce::MessageManager::callAsync (takeOutIfUnused);
   #endif
}

bool X11ErrorGuard::isInstalled()
{
   #if JUCE_LINUX || JUCE_BSD
    return installed;
   #else
    return false;
   #endif
}
} // namespace zarnok::ui
