#pragma once

// A VST3 host of the kind GTK hosts are on Linux, with no JUCE in it: it loads the built bundle's library
// itself, embeds the editor's view in an X window of its own through IPlugView::attached, and serves the
// plug-in's file descriptors and timers from its own run loop (Steinberg::Linux::IRunLoop), which the
// test turns by hand.

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

// COM-style interfaces are released, never deleted through a base pointer, so they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace embedhost
{
// The host's run loop and the frame it gives every view (one object, as many hosts do).
class RunLoopFrame final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    // Serves ready descriptors and due timers for the given time.
    void run (std::chrono::milliseconds duration);
    bool hasEventHandlers() const { return ! eventHandlers.empty(); }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct EventHandler { Steinberg::Linux::IEventHandler* handler; int fd; };
    struct Timer { Steinberg::Linux::ITimerHandler* handler; std::chrono::milliseconds interval;
                   std::chrono::steady_clock::time_point due; };

    std::vector<EventHandler> eventHandlers;
    std::vector<Timer> timers;
};

class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

#pragma GCC diagnostic pop

// The plug-in library, entered and left as a Linux host does.
class Module
{
public:
    explicit Module (const std::string& bundlePath);
    ~Module();

    bool isLoaded() const { return factory != nullptr; }
    const std::string& error() const { return loadError; }
    Steinberg::IPluginFactory* getFactory() const { return factory; }

private:
    void* library = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string loadError;
};

// One plug-in instance: its component and edit controller, initialised and connected.
class Instance
{
public:
    Instance (Module& module, HostApplication& host);
    ~Instance();

    bool isValid() const { return controller != nullptr; }
    Steinberg::Vst::IEditController* getController() const { return controller; }
    // A parameter that the editor shows, to move while a view is open.
    Steinberg::Vst::ParamID findParameter (const std::u16string& title) const;

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
};

// X windows of the host's own connection.
::Window createParentWindow (::Display* display, int width, int height);
std::vector<::Window> childrenOf (::Display* display, ::Window window);
} // namespace embedhost
