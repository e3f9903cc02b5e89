/*
 * Checks the test harness itself: snapshot renders a component off-screen at a scale factor, and
 * DesktopWindow sends synthetic mouse and key events through a real peer to the component.
 * Recorder logs every event it receives so the tests can count and inspect them.
 */
#include "ui/UiHarness.h"

namespace
{
struct Recorder final : public juce::Component
{
    // Wanting keyboard focus lets grabKeyboardFocus succeed, so the key press in the peer test
    // reaches keyPressed.
    Recorder() { setWantsKeyboardFocus (true); }

    juce::Array<juce::Point<float>> downs, ups;
    juce::Array<juce::KeyPress> keys;
    int enters = 0;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffd368ac)); }
    void mouseEnter (const juce::MouseEvent&) override { ++enters; }
    void mouseDown (const juce::MouseEvent& e) override { downs.add (e.position); }
    void mouseUp (const juce::MouseEvent& e) override { ups.add (e.position); }
    bool keyPressed (const juce::KeyPress& k) override
    {
        keys.add (k);
        return true;
    }
};
} // namespace

TEST (UiHarness, SnapshotNeedsNoWindow)
{
    Recorder r;
    r.setSize (20, 10);
    const auto image = velk::test::snapshot (r, 2.0f);

    // Scale 2 doubles the 20x10 component to 40x20, and the far corner pixel must carry the paint
    // colour.
    ASSERT_EQ (image.getWidth(), 40);
    ASSERT_EQ (image.getHeight(), 20);
    EXPECT_EQ (image.getPixelAt (39, 19).getARGB(), 0xffd368acu);
}

TEST (UiHarness, PeerDeliversMouseAndKeyEventsToTheComponent)
{
    VELK_REQUIRE_DISPLAY();

    Recorder r;
    velk::test::DesktopWindow window (r, 120, 80);
    ASSERT_NE (window.peer(), nullptr);

    // Focus is taken before the key press, or the key would not reach the recorder.
    r.grabKeyboardFocus();
    window.click ({ 30.0f, 40.0f });
    window.pressKey (juce::KeyPress ('a'));

    EXPECT_GE (r.enters, 1);
    ASSERT_EQ (r.downs.size(), 1);
    ASSERT_EQ (r.ups.size(), 1);
    EXPECT_EQ (r.downs[0], juce::Point<float> (30.0f, 40.0f));
    ASSERT_EQ (r.keys.size(), 1);
    EXPECT_EQ (r.keys[0].getKeyCode(), (int) 'a');
}

