// X input that JUCE 7 has read from its connection but not handed on, and the pump every editor holds
// for it (ui/X11InputPump.h).

#include "XInputQueue.h"
#include "ui/UiHarness.h"
#include "ui/X11InputPump.h"

using namespace velk::test;

namespace
{
// Counts clicks and draws nothing, so that nothing but the test's own input reaches the X connection.
struct ClickTarget final : public juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};
} // namespace

TEST (X11InputPump, HandsOnAClickLeftWaitingInXlibsQueue)
{
    VELK_REQUIRE_DISPLAY();
    ClickTarget target;
    DesktopWindow window (target, 200, 100);
    runFor (200);

    ASSERT_GT (clickLeftWaitingInXlibQueue (window.peer()->getNativeHandle(), 50, 50), 0);
    runFor (500);
    ASSERT_EQ (target.clicks, 0) << "JUCE handled the waiting click by itself";

    const juce::SharedResourcePointer<zarnok::ui::X11InputPump> pump;
    EXPECT_TRUE (runUntil ([&] { return target.clicks == 1; }, 1000));
    EXPECT_EQ (eventsWaitingInXlibQueue(), 0);
}
