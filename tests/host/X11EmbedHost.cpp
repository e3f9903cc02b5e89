// The interface IDs are defined here, once for this program.
#define INIT_CLASS_IID
#include "host/X11EmbedHost.h"
#undef INIT_CLASS_IID

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <poll.h>

namespace embedhost
{
using namespace Steinberg;

namespace
{
// Succeeds only when the requested ID is exactly Interface's own, and then stores self converted
// to Interface*. No reference is added, which matches the host objects here, whose addRef and
// release always return 1.
template <typename Interface>
bool answers (const TUID interfaceId, void** obj, Interface* self)
{
    if (! FUnknownPrivate::iidEqual (interfaceId, Interface::iid))
        return false;

    *obj = self;
    return true;
}

// Drops every registration of the handler, with the reference each one holds.
template <typename Entry, typename Handler>
void releaseAll (std::vector<Entry>& entries, Handler* handler)
{
    // The count is taken before erase because remove_if leaves the tail in an unspecified state.
    // Each registration added one reference, so a handler registered on two descriptors gets two
    // releases. A handler that was never registered gets none.
    const auto count = std::count_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.handler == handler; });
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.handler == handler; }),
                   entries.end());
    // Releasing after the erase means no entry still points at a handler that its final release
    // may destroy.
    for (auto i = 0; i < count; ++i)
        handler->release();
}
} // namespace

//==============================================================================
void RunLoopFrame::run (std::chrono::milliseconds duration)
{
    // Each pass waits at most about 5 ms, so the loop can run past end by one wait plus the time
    // its callbacks take.
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
    {
        // The plug-in may register and unregister from inside a callback: work on a copy, and call only
        // what is still registered.
        const auto handlers = eventHandlers;
        // fds is built from the copy, index for index, so fds[i] belongs to handlers[i].
        std::vector<pollfd> fds;
        for (const auto& entry : handlers)
            fds.push_back ({ entry.fd, POLLIN, 0 });

        // With no descriptors, the sleep keeps the loop from spinning, and timers are still served
        // below.
        if (fds.empty())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        else
            ::poll (fds.data(), (nfds_t) fds.size(), 5);

        for (size_t i = 0; i < fds.size(); ++i)
        {
            // The pair is matched against the live list, so a descriptor unregistered by an
            // earlier callback in this pass is skipped.
            const auto stillThere = std::any_of (eventHandlers.begin(), eventHandlers.end(), [&] (const auto& e)
                                                 { return e.handler == handlers[i].handler && e.fd == handlers[i].fd; });
            // poll reports POLLHUP and POLLERR even when only POLLIN was requested, so a handler
            // also gets called when its connection has closed.
            if (stillThere && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                handlers[i].handler->onFDIsSet (handlers[i].fd);
        }

        const auto now = std::chrono::steady_clock::now();
        for (const auto& timer : std::vector<Timer> (timers))
        {
            // The copy only says which handlers to look at; the schedule is read from and written
            // to the live entry.
            auto registered = std::find_if (timers.begin(), timers.end(),
                                            [&] (const auto& t) { return t.handler == timer.handler; });
            if (registered != timers.end() && registered->due <= now)
            {
                // Rescheduling from now rather than from due keeps a late timer from firing in a
                // burst: with a 16 ms interval served 20 ms late, the next firing is 16 ms after
                // now. It is set before onTimer because the callback may change timers and
                // invalidate registered.
                registered->due = now + registered->interval;
                timer.handler->onTimer();
            }
        }
    }
}

tresult PLUGIN_API RunLoopFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    // Only the view is resized; the host's parent window stays as created.
    return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
}

tresult PLUGIN_API RunLoopFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;

    // This reference is balanced by releaseAll when the handler is unregistered.
    handler->addRef();
    eventHandlers.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API RunLoopFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Every descriptor of the handler goes at once, and the call reports success even if nothing
    // was registered.
    releaseAll (eventHandlers, handler);
    return kResultTrue;
}

tresult PLUGIN_API RunLoopFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;

    handler->addRef();
    // Intervals are clamped to at least 1 ms (0 becomes 1). The first firing comes one interval
    // after registration.
    const auto interval = std::chrono::milliseconds (std::max<Linux::TimerInterval> (1, milliseconds));
    timers.push_back ({ handler, interval, std::chrono::steady_clock::now() + interval });
    return kResultTrue;
}

tresult PLUGIN_API RunLoopFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    releaseAll (timers, handler);
    return kResultTrue;
}

tresult PLUGIN_API RunLoopFrame::queryInterface (const TUID interfaceId, void** obj)
{
    if (answers<IPlugFrame> (interfaceId, obj, this) || answers<Linux::IRunLoop> (interfaceId, obj, this))
        return kResultOk;

    // The class has two FUnknown bases, so FUnknown is handed out through the IPlugFrame base; a
    // direct conversion would be ambiguous.
    if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid))
    {
        *obj = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const std::u16string hostName = u"embedding test host";
    // The 19-character name fits in String128 and is terminated by hand.
    std::copy (hostName.begin(), hostName.end(), name);
    name[hostName.size()] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    // The host creates no objects for the plug-in; every request fails with a null result.
    return kResultFalse;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID interfaceId, void** obj)
{
    if (answers<Vst::IHostApplication> (interfaceId, obj, this))
        return kResultOk;

    if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid))
    {
        *obj = this;
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
Module::Module (const std::string& bundlePath)
{
    // Only the x86_64 Linux library inside the bundle is tried.
    const auto libraryPath = bundlePath + "/Contents/x86_64-linux/VELK.so";
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the plug-in's symbols out of the global namespace.
    library = ::dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        loadError = ::dlerror();
        return;
    }

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (*)();
    auto* entry = reinterpret_cast<EntryFunction> (::dlsym (library, "ModuleEntry"));
    auto* getFactory = reinterpret_cast<FactoryFunction> (::dlsym (library, "GetPluginFactory"));

    // If ModuleEntry fails, entered stays false, so the destructor does not call ModuleExit, but
    // it still closes the library.
    if (entry == nullptr || getFactory == nullptr || ! entry (library))
    {
        loadError = "no VST3 entry points in " + libraryPath;
        return;
    }

    // Set before the factory check so that ModuleExit is paired with ModuleEntry even when no
    // factory comes back.
    entered = true;
    factory = getFactory();
    if (factory == nullptr)
        loadError = "no plug-in factory";
}

// The order matters: the factory's code lives in the library, so it is released first, then
// ModuleExit runs, and only then is the library unloaded.
Module::~Module()
{
    if (factory != nullptr)
        factory->release();

    if (entered)
        if (auto* exit = reinterpret_cast<bool (*)()> (::dlsym (library, "ModuleExit")))
            exit();

    if (library != nullptr)
        ::dlclose (library);
}

//==============================================================================
Instance::Instance (Module& module, HostApplication& host)
{
    auto* factory = module.getFactory();
    if (factory == nullptr)
        return;

    // Stops at the first audio-effect class that was created.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }

    if (component == nullptr || component->initialize (&host) != kResultOk)
        return;

    TUID controllerClass {};
    if (component->getControllerClassId (controllerClass) != kResultOk
        || factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr)
    {
        // Any failure leaves controller null, which isValid reports.
        controller = nullptr;
        return;
    }

    if (controller->initialize (&host) != kResultOk)
    {
        // Released here, because the destructor would otherwise terminate a controller whose
        // initialize failed.
        controller->release();
        controller = nullptr;
        return;
    }

    // Both sides are connected only when both offer IConnectionPoint, so messages can flow in each
    // direction.
    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentConnection));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerConnection));
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }
}

// Teardown reverses setup: disconnect, release the connection pointers that queryInterface
// returned, then terminate and release the controller before the component.
Instance::~Instance()
{
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    for (auto* connection : { componentConnection, controllerConnection })
        if (connection != nullptr)
            connection->release();

    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

Vst::ParamID Instance::findParameter (const std::u16string& title) const
{
    // A linear search matching the exact title. It returns kNoParamId when there is no controller
    // or no match.
    for (int32 i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && std::u16string (info.title) == title)
            return info.id;
    }
    return Vst::kNoParamId;
}

//==============================================================================
::Window createParentWindow (::Display* display, int width, int height)
{
    const auto screen = DefaultScreen (display);
    const auto window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, (unsigned) width,
                                             (unsigned) height, 0, BlackPixel (display, screen),
                                             BlackPixel (display, screen));
    XStoreName (display, window, "embedding test host");
    XMapWindow (display, window);
    // The sync makes the window exist on the server before the plug-in, on its own connection,
    // uses its ID.
    XSync (display, False);
    return window;
}

std::vector<::Window> childrenOf (::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> result;

    // XQueryTree returns 0 on failure, and children may be null when count is 0. Xlib owns the
    // list, so it is copied and then freed with XFree.
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
    {
        result.assign (children, children + count);
        XFree (children);
    }
    return result;
}
} // namespace embedhost
