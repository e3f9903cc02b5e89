// The X error guard every editor holds (ui/X11ErrorGuard.h), against Xlib's one error handler for the
// process. The counting handler stands for the host's.

#include "XErrors.h"
#include "ui/UiHarness.h"
#include "ui/X11ErrorGuard.h"

#include <memory>

using namespace velk::test;
using zarnok::ui::X11ErrorGuard;

namespace
{
bool guardTakenOut() { return runUntil ([] { return ! X11ErrorGuard::isInstalled(); }, 2000); }
} // namespace

TEST (X11ErrorGuard, KeepsThePluginsErrorsFromTheHostAndPassesOnTheHostsOwn)
{
    VELK_REQUIRE_DISPLAY();
    ASSERT_TRUE (guardTakenOut()) << "an earlier editor left the guard in";
    CountingXErrorHandler host;
    {
        X11ErrorGuard guard;
        EXPECT_TRUE (X11ErrorGuard::isInstalled());
        failRequestOnJuceConnection();
        failRequestOnOwnConnection();
        EXPECT_EQ (host.counts().onJuceConnection, 0);
        EXPECT_EQ (host.counts().onOtherConnections, 1);
    }

    // The host tears the editor's window down after the editor: its requests can still fail then.
    failRequestOnJuceConnection();
    EXPECT_EQ (host.counts().onJuceConnection, 0);

    ASSERT_TRUE (guardTakenOut());
    EXPECT_TRUE (host.isInstalled());
    failRequestOnJuceConnection();
    EXPECT_EQ (host.counts().onJuceConnection, 1);
}

TEST (X11ErrorGuard, StaysInWhileAnyEditorHoldsItAndComesOutAfterTheLast)
{
    VELK_REQUIRE_DISPLAY();
    ASSERT_TRUE (guardTakenOut());
    CountingXErrorHandler host;

    auto first = std::make_unique<X11ErrorGuard>();
    auto second = std::make_unique<X11ErrorGuard>();
    first.reset();
    runFor (100);
    EXPECT_TRUE (X11ErrorGuard::isInstalled()) << "taken out while an editor still holds it";

    // An editor that opens before the message loop runs again keeps it in.
    second.reset();
    auto third = std::make_unique<X11ErrorGuard>();
    runFor (100);
    EXPECT_TRUE (X11ErrorGuard::isInstalled());
    failRequestOnJuceConnection();
    EXPECT_EQ (host.counts().onJuceConnection, 0);

    third.reset();
    ASSERT_TRUE (guardTakenOut());
    EXPECT_TRUE (host.isInstalled());
}

TEST (X11ErrorGuard, NeverReplacesAHandlerInstalledAfterIt)
{
    VELK_REQUIRE_DISPLAY();
    ASSERT_TRUE (guardTakenOut());
    CountingXErrorHandler host;
    {
        auto guard = std::make_unique<X11ErrorGuard>();
        const LaterXErrorHandler later;
        guard.reset();
        runFor (200);

        EXPECT_TRUE (later.isInstalled());
        // The later one passes errors on to ours, so ours stays beneath it and still sorts them.
        EXPECT_TRUE (X11ErrorGuard::isInstalled());
        failRequestOnJuceConnection();
        failRequestOnOwnConnection();
        EXPECT_EQ (host.counts().onJuceConnection, 0);
        EXPECT_EQ (host.counts().onOtherConnections, 1);
    }

    // Once the later one has put ours back on top, the next last editor takes it out.
    std::make_unique<X11ErrorGuard>().reset();
    ASSERT_TRUE (guardTakenOut());
    EXPECT_TRUE (host.isInstalled());
}
