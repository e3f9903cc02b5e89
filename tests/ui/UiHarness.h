#pragma once

// Helpers for UI tests: put a component on the desktop, drive it with real mouse and key events
// through its peer, run the message loop, and snapshot it.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velk::test
{
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Windows, focus and input need X; scripts/test.sh runs everything under xvfb-run.
#define VELK_REQUIRE_DISPLAY()                                   \
    do                                                           \
    {                                                            \
        if (! ::velk::test::hasDisplay())                        \
            GTEST_SKIP() << "needs a display (run under xvfb-run)"; \
    } while (false)

// Call from test bodies only, never from inside a message callback: JUCE 7's Linux loop is not
// re-entrant and loses track of pending messages when nested that way.
inline void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the condition holds or the time is up; returns the condition.
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        runFor (5);
    }

    return true;
}

// Keeps a component on the desktop as a top-level window for its own lifetime.
class DesktopWindow
{
public:
    DesktopWindow (juce::Component& c, int width, int height, bool takeFocus = true) : component (c)
    {
        component.setBounds (100, 100, width, height);
        component.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        component.setVisible (true);

        if (takeFocus)
        {
            component.toFront (true);
            runUntil ([this] { return peer() != nullptr && peer()->isFocused(); }, 1000);
        }

        runFor (20);
    }

    ~DesktopWindow()
    {
        if (component.isOnDesktop())
            component.removeFromDesktop();
    }

    juce::ComponentPeer* peer() const { return component.getPeer(); }

    // Positions are in the component's own coordinates.
    void mouseMove (juce::Point<float> p) { send (p, {}); }
    void mouseDown (juce::Point<float> p, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier) { send (p, buttons); }
    void mouseDrag (juce::Point<float> p, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier) { send (p, buttons); }
    void mouseUp (juce::Point<float> p) { send (p, {}); }

    void click (juce::Point<float> p)
    {
        mouseMove (p);
        mouseDown (p);
        mouseUp (p);
    }

    void drag (juce::Point<float> from, juce::Point<float> to, int steps = 8)
    {
        mouseMove (from);
        mouseDown (from);
        for (int i = 1; i <= steps; ++i)
            mouseDrag (from + (to - from) * ((float) i / (float) steps));
        mouseUp (to);
    }

    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        if (auto* pr = peer())
            pr->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (p), nextEventTime(), details);
        runFor (10);
    }

    // Goes to the focused component, as a real key press would.
    bool pressKey (const juce::KeyPress& key)
    {
        auto* pr = peer();
        if (pr == nullptr)
            return false;

        const auto handled = pr->handleKeyPress (key);
        runFor (10);
        return handled;
    }

private:
    juce::Component& component;
    juce::int64 eventTime = juce::Time::currentTimeMillis();

    juce::Point<float> toPeer (juce::Point<float> p) const
    {
        return peer() != nullptr ? peer()->getComponent().getLocalPoint (&component, p) : p;
    }

    // Events far enough apart that JUCE never merges two clicks into a double click by accident.
    juce::int64 nextEventTime() { return eventTime += 50; }

    void send (juce::Point<float> p, juce::ModifierKeys buttons)
    {
        if (auto* pr = peer())
        {
            const auto mods = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
            pr->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toPeer (p), mods,
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  nextEventTime());
        }
        runFor (10);
    }
};

inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

// Renders a paint routine into a fresh transparent ARGB image, optionally scaled.
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// With VELK_UI_SNAPSHOT_DIR set, tests leave their images there for a human to look at.
inline void saveIfRequested (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VELK_UI_SNAPSHOT_DIR", {});
    if (dir.isEmpty() || ! image.isValid())
        return;

    const auto file = juce::File (dir).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

inline int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y).getARGB(), q = db.getPixelColour (x, y).getARGB();
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff)) > tolerance)
                {
                    ++count;
                    break;
                }
        }

    return count;
}
} // namespace velk::test
