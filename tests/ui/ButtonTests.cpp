/*
 * Tests BarButton, ToggleImageButton, the panel toggle hitbox and InfoPanel. Parameterised suites
 * feed tables of cases, named through NameOfCase, into brightness, colour, corner-shape and
 * picture tests; these paint a button into an image with render and compare pixels or ARGB values.
 * The ShownButton fixture shows a button on a Backdrop in a desktop window under a clock override,
 * so hover animation is stepped by advancing the clock and calling timerCallback by hand. The
 * remaining tests drive mouse and key events through a window and check counters, toggle state and
 * focus.
 */
#include "ControlTestSupport.h"
#include "support/CaseNames.h"
#include "engine/DspHelpers.h"
#include "ui/Buttons.h"
#include "ui/InfoPanel.h"
#include "ui/ShadowPanel.h"
#include "ui/UiClock.h"

#include <optional>

namespace
{
using namespace velk::test;
using zarnok::ui::ScopedClockOverride;

// Shortcut cases compare fills against this exact value. The case using 0xffd368ad, one step off,
// is expected to lose the shortcut colouring.
const juce::Colour accentPink { 0xffd368ac };

juce::Font plainFont() { return juce::Font (15.0f); }

//==============================================================================
struct BrightnessCase
{
    const char* name;
    juce::uint32 argb;
    bool bright;
};

class BarButtonBrightness : public ::testing::TestWithParam<BrightnessCase>
{
};

TEST_P (BarButtonBrightness, UsesThePerceivedBrightnessAboveAThreshold)
{
    // The colour is printed in hex on failure, since the case name does not show it. Pure red
    // counts as dark while pure green counts as bright, so the measure weighs the channels
    // unequally rather than averaging them.
    EXPECT_EQ (BarButton::isBright (juce::Colour (GetParam().argb)), GetParam().bright) << std::hex << GetParam().argb;
}

INSTANTIATE_TEST_SUITE_P (BarButton, BarButtonBrightness,
                          ::testing::Values (BrightnessCase { "white", 0xffffffff, true },
                                             BrightnessCase { "light grey", 0xffe6e7e8, true },
                                             BrightnessCase { "dark grey", 0xff2d2d2d, false },
                                             BrightnessCase { "accent pink", 0xffd368ac, false },
                                             BrightnessCase { "light pink", 0xffdc91c2, true },
                                             BrightnessCase { "green", 0xff00ff00, true },
                                             BrightnessCase { "red", 0xffff0000, false }),
                          NameOfCase());

//==============================================================================
// A button on the desktop: its hover animation runs only while it is showing.
struct ShownButton : public ::testing::Test
{
    void SetUp() override
    {
        // Members are built before SetUp, so backdrop already holds the button when the window is
        // made. Without a display the test is skipped before any window exists.
        VELK_REQUIRE_DISPLAY();
        window = std::make_unique<DesktopWindow> (backdrop, 200, 100);
    }

    // Advances the overridden clock by the full 250 ms before a single manual tick, so the amount
    // lands on 1 without waiting for a real timer.
    void hoverFully()
    {
        button.setHoverTarget (1.0f);
        clock.advance (250);
        button.timerCallback();
    }

    // Declared first so the clock is overridden before the button exists; button is declared
    // before backdrop, which holds it.
    ScopedClockOverride clock { 7000 };
    BarButton button { "b", plainFont() };
    Backdrop backdrop { button, { 20, 20, 128, 32 } };
    std::unique_ptr<DesktopWindow> window;
    // inside lies within the button's area of the backdrop, x 20 to 148 and y 20 to 52; outside
    // lies above and to the left of it.
    const juce::Point<float> inside { 60.0f, 36.0f }, outside { 5.0f, 5.0f };
};

struct LookCase
{
    const char* name;
    // Receives the parent as well, so a case can disable the backdrop rather than the button.
    std::function<void (BarButton&, juce::Component& parent)> setUp;
    bool hovered;
    juce::uint32 fill, text;
    // Checked only when set; hovered cases leave it empty.
    std::optional<juce::uint32> hoverTarget;
};

class BarButtonLook : public ShownButton, public ::testing::WithParamInterface<LookCase>
{
};

TEST_P (BarButtonLook, ChoosesFillAndTextColours)
{
    const auto& c = GetParam();
    // Case set-up runs after the fixture has shown the button, so changes such as disabling act on
    // a visible button.
    c.setUp (button, backdrop);

    if (c.hovered)
        hoverFully();

    const auto look = button.currentLook();
    EXPECT_EQ (look.fill.getARGB(), c.fill) << c.name;
    EXPECT_EQ (look.text.getARGB(), c.text) << c.name;
    if (c.hoverTarget)
    {
        EXPECT_EQ (look.hoverTarget.getARGB(), *c.hoverTarget) << c.name;
    }
}

auto pill (std::function<void (BarButton&)> more = {})
{
    return [more] (BarButton& b, juce::Component&)
    {
        b.pillStyle = true;
        if (more)
            more (b);
    };
}

auto bar (std::function<void (BarButton&, juce::Component&)> more = {})
{
    return [more] (BarButton& b, juce::Component& parent)
    {
        if (more)
            more (b, parent);
    };
}

void shortcutRole (BarButton& b, const char* role)
{
    b.roleColouring = true;
    b.getProperties().set ("role", role);
    b.setColours (accentPink, juce::Colour (0xff123456));
    b.setAutoContrastText (true);
}

// Shortcut role on exactly accentPink keeps its own text colour 0xff123456 and hovers to the
// lighter 0xffdc91c2. "limiter" instead gets white contrast text and hovers to the accent itself.
// Both disabled cases are hovered, yet they expect the at-rest bar fill 0xff383838 and dark text.
INSTANTIATE_TEST_SUITE_P (
    BarButton, BarButtonLook,
    ::testing::Values (
        LookCase { "pill defaults", pill(), false, 0xff2d2d2d, 0xffffffff, 0xff4c4c4c },
        LookCase { "pill defaults hovered", pill(), true, 0xff4c4c4c, 0xffffffff, {} },
        LookCase { "light fill, auto contrast: black text, hover to white",
                   pill ([] (BarButton& b) { b.setColours (juce::Colour (0xffe6e7e8), juce::Colours::red); b.setAutoContrastText (true); }),
                   false, 0xffe6e7e8, 0xff000000, 0xffffffff },
        LookCase { "dark fill, auto contrast: white text",
                   pill ([] (BarButton& b) { b.setColours (juce::Colour (0xff2d2d2d), juce::Colours::red); b.setAutoContrastText (true); }),
                   false, 0xff2d2d2d, 0xffffffff, 0xff4c4c4c },
        LookCase { "shortcut role on the accent: lighter accent, own text",
                   pill ([] (BarButton& b) { shortcutRole (b, "shortcut"); }), false, 0xffd368ac, 0xff123456, 0xffdc91c2 },
        LookCase { "shortcut role ignores letter case, hovered",
                   pill ([] (BarButton& b) { shortcutRole (b, "SHORTCUT"); }), true, 0xffdc91c2, 0xff123456, {} },
        LookCase { "other role: accent hover, contrast text",
                   pill ([] (BarButton& b) { shortcutRole (b, "limiter"); }), false, 0xffd368ac, 0xffffffff, 0xffd368ac },
        LookCase { "shortcut role off the exact accent",
                   pill ([] (BarButton& b) { shortcutRole (b, "shortcut"); b.setColours (juce::Colour (0xffd368ad), {}); }),
                   false, 0xffd368ad, 0xffffffff, 0xffd368ac },
        LookCase { "dialog button hovered: accent fill, white text",
                   pill ([] (BarButton& b) { b.roleColouring = true; b.brightText = true; }), true, 0xffd368ac, 0xffffffff, {} },
        LookCase { "bright text beats auto contrast",
                   pill ([] (BarButton& b) { b.setColours (juce::Colours::white, juce::Colours::red); b.setAutoContrastText (true); b.brightText = true; }),
                   false, 0xffffffff, 0xffffffff, {} },
        LookCase { "bar at rest", bar(), false, 0xff4c4c4c, 0xff1c1c1c, {} },
        LookCase { "bar selected", bar ([] (BarButton& b, juce::Component&) { b.setSelected (true); }), false, 0xff4c4c4c, 0xfff2f0e9, {} },
        LookCase { "bar toggled on", bar ([] (BarButton& b, juce::Component&) { b.setToggleState (true, juce::dontSendNotification); }),
                   false, 0xff4c4c4c, 0xfff2f0e9, {} },
        LookCase { "bar bright text", bar ([] (BarButton& b, juce::Component&) { b.brightText = true; }), false, 0xff4c4c4c, 0xfff2f0e9, {} },
        LookCase { "bar hover fill at rest", bar ([] (BarButton& b, juce::Component&) { b.hoverFill = true; }), false, 0xff383838, 0xff1c1c1c, {} },
        LookCase { "bar hover fill hovered", bar ([] (BarButton& b, juce::Component&) { b.hoverFill = true; }), true, 0xff4c4c4c, 0xff1c1c1c, {} },
        LookCase { "bar disabled: dark text and no hover whatever its state",
                   bar ([] (BarButton& b, juce::Component&) { b.hoverFill = true; b.brightText = true; b.setSelected (true);
                                                              b.setToggleState (true, juce::dontSendNotification); b.setEnabled (false); }),
                   true, 0xff383838, 0xff1c1c1c, {} },
        LookCase { "bar in a disabled parent",
                   bar ([] (BarButton& b, juce::Component& parent) { b.hoverFill = true; b.setSelected (true); parent.setEnabled (false); }),
                   true, 0xff383838, 0xff1c1c1c, {} }),
    NameOfCase());

//==============================================================================
TEST_F (ShownButton, HoverRisesLinearlyOnEnterAndFallsOnExit)
{
    // Entering starts the button's timer. The loop then moves the clock to fixed offsets from the
    // entry time.
    window->mouseMove (inside);
    EXPECT_TRUE (button.isTimerRunning());
    const auto entered = clock.get();

    // The rise is linear over 250 ms: 33 ms gives 33/250 = 0.132, 125 ms gives 0.5 and 250 ms
    // gives 1.
    for (auto [ms, amount] : { std::pair { 33u, 33.0f / 250.0f }, { 125u, 0.5f }, { 250u, 1.0f } })
    {
        // advance takes a step, so entered + ms - now turns the absolute target time into one
        // step. The offsets only grow, so the unsigned difference stays non-negative.
        clock.advance (entered + ms - clock.get());
        button.timerCallback();
        EXPECT_NEAR (button.getHoverAmount(), amount, 1.0e-6f) << ms << " ms";
    }
    EXPECT_FALSE (button.isTimerRunning()) << "stops when the animation ends";

    // The fall runs at the same rate: 125 ms after leaving from 1, the amount is 0.5.
    window->mouseMove (outside);
    clock.advance (125);
    button.timerCallback();
    EXPECT_NEAR (button.getHoverAmount(), 0.5f, 1.0e-6f);
}

TEST_F (ShownButton, MenuHoverLockKeepsTheButtonFullyHovered)
{
    window->mouseMove (inside);
    // With the lock set, moving out and asking for 0 still leaves the amount at 1. resetHover
    // drops it to 0 and stops the timer.
    button.getProperties().set ("menuHoverLock", true);
    window->mouseMove (outside);
    button.setHoverTarget (0.0f);
    clock.advance (250);
    button.timerCallback();
    EXPECT_EQ (button.getHoverAmount(), 1.0f);

    button.resetHover();
    EXPECT_EQ (button.getHoverAmount(), 0.0f);
    EXPECT_FALSE (button.isTimerRunning());
}

TEST_F (ShownButton, AButtonThatStopsShowingStopsItsAnimationWhereItIs)
{
    // The animation is stepped without any mouse move. Hiding the button partway must freeze the
    // amount, neither finishing nor rewinding it.
    button.setHoverTarget (1.0f);
    clock.advance (100);
    button.timerCallback();
    const auto amount = button.getHoverAmount();

    button.setVisible (false);
    clock.advance (100);
    button.timerCallback();

    EXPECT_EQ (button.getHoverAmount(), amount);
    EXPECT_FALSE (button.isHoverAnimating());
    EXPECT_FALSE (button.isTimerRunning());
}

TEST_F (ShownButton, RightClickCallsItsFunctionAndNeverClicks)
{
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };
    // A call made without the right button down adds 100, so a total of exactly 1 means one call,
    // made with the right button.
    button.onRightClick = [&] (const juce::MouseEvent& e) { rightClicks += e.mods.isRightButtonDown() ? 1 : 100; };

    window->mouseMove (inside);
    // A right press with a small drag and release must call onRightClick once, never fire onClick
    // and not leave the button pressed.
    window->mouseDown (inside, juce::ModifierKeys::rightButtonModifier);
    window->mouseDrag (inside + juce::Point<float> (3.0f, 0.0f), juce::ModifierKeys::rightButtonModifier);
    window->mouseUp (inside);

    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.isDown());

    // Moving out first gives the left click a fresh enter.
    window->mouseMove (outside);
    window->click (inside);
    EXPECT_EQ (clicks, 1) << "a left click afterwards still works";
}

TEST_F (ShownButton, KeysNeverTriggerItAndReachTheParent)
{
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.grabKeyboardFocus();
    // Guards against a pass caused only by the keys never reaching the button.
    ASSERT_TRUE (button.hasKeyboardFocus (false));

    window->pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    // The dispatch loop runs briefly so anything queued by the key presses happens before
    // counting. The backdrop is expected to receive both keys.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (backdrop.keys.size(), 2);
}

//==============================================================================
struct CornerPaintCase
{
    const char* name;
    bool topLeft, topRight, bottomRight, bottomLeft;
    bool outlined;
};

class BarButtonShape : public ::testing::TestWithParam<CornerPaintCase>
{
};

TEST_P (BarButtonShape, RoundsFlaggedCornersAndOutlinesInsideTheEdge)
{
    const auto& c = GetParam();
    BarButton button ("b", plainFont());
    button.pillStyle = true;
    button.setColours (juce::Colour (0xffe6e7e8), juce::Colours::black);
    button.outlined = c.outlined;
    button.setCornerFlags (c.topLeft, c.topRight, c.bottomRight, c.bottomLeft);
    button.setSize (60, 30);

    // Each corner pixel is transparent exactly when that corner is rounded. Pixel (1, 15) on the
    // left edge is expected to show the outline colour when outlined, otherwise the fill, within
    // 4.
    const auto image = render (60, 30, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    const bool flags[] = { c.topLeft, c.topRight, c.bottomRight, c.bottomLeft };
    const juce::Point<int> corners[] = { { 0, 0 }, { 59, 0 }, { 59, 29 }, { 0, 29 } };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (image.getPixelAt (corners[i].x, corners[i].y).getAlpha() == 0, flags[i]) << "corner " << i;

    const auto edge = image.getPixelAt (1, 15);
    EXPECT_TRUE (coloursMatch (edge, c.outlined ? juce::Colour (0xff1c1c1c) : juce::Colour (0xffe6e7e8), 4)) << edge.toString();
}

INSTANTIATE_TEST_SUITE_P (BarButton, BarButtonShape,
                          ::testing::Values (CornerPaintCase { "all corners round", true, true, true, true, false },
                                             CornerPaintCase { "top corners round, outlined", true, true, false, false, true },
                                             CornerPaintCase { "bottom corners round", false, false, true, true, false },
                                             CornerPaintCase { "square, outlined", false, false, false, false, true }),
                          NameOfCase());

//==============================================================================
juce::Image solid (juce::Colour colour)
{
    // A 4×4 image of one colour. The paint test also checks corner pixel (0, 47) of the 48×48
    // button, which shows the image is stretched to fill it.
    juce::Image image (juce::Image::ARGB, 4, 4, false);
    image.clear (image.getBounds(), colour);
    return image;
}

struct ToggleImageCase
{
    const char* name;
    bool toggled, down, drawOnlyWhileDown, hasOn, hasOff, noImageFallback;
    juce::uint32 centre;  // 0: nothing drawn
};

class ToggleImagePaint : public ::testing::TestWithParam<ToggleImageCase>
{
};

TEST_P (ToggleImagePaint, DrawsThePictureForItsState)
{
    const auto& c = GetParam();
    ToggleImageButton button ("bypassOn");
    button.setSize (48, 48);
    button.setToggleState (c.toggled, juce::dontSendNotification);
    button.drawOnlyWhileDown = c.drawOnlyWhileDown;
    button.noImageFallback = c.noImageFallback;
    if (c.hasOn)
        button.onImage = solid (juce::Colours::red);
    if (c.hasOff)
        button.offImage = solid (juce::Colours::blue);

    // A centre of 0 means a fully transparent pixel, that is, nothing painted.
    const auto image = render (48, 48, [&] (juce::Graphics& g) { button.paintButton (g, false, c.down); });

    EXPECT_TRUE (coloursMatch (image.getPixelAt (24, 24), juce::Colour (c.centre), 1)) << c.name << ": " << image.getPixelAt (24, 24).toString();
    EXPECT_TRUE (coloursMatch (image.getPixelAt (0, 47), juce::Colour (c.centre), 1)) << c.name << ": stretched to fill";
}

// A state without its own picture draws the other one unless noImageFallback is set. With
// drawOnlyWhileDown, nothing is drawn while up, and the picture is drawn at alpha 0xd9 while down.
INSTANTIATE_TEST_SUITE_P (
    ToggleImageButton, ToggleImagePaint,
    ::testing::Values (ToggleImageCase { "off", false, false, false, true, true, false, 0xff0000ff },
                       ToggleImageCase { "on", true, false, false, true, true, false, 0xffff0000 },
                       ToggleImageCase { "on without its image falls back", true, false, false, false, true, false, 0xff0000ff },
                       ToggleImageCase { "off without its image falls back", false, false, false, true, false, false, 0xffff0000 },
                       ToggleImageCase { "no fallback wanted", true, false, false, false, true, true, 0 },
                       ToggleImageCase { "no images", false, false, false, false, false, false, 0 },
                       ToggleImageCase { "only while down, up", true, false, true, true, true, false, 0 },
                       ToggleImageCase { "only while down, down: dimmed", true, true, true, true, true, false, 0xd9ff0000 }),
    NameOfCase());

TEST (ToggleImageButtonTest, ClickingTogglesAndTakesNoFocus)
{
    VELK_REQUIRE_DISPLAY();
    ToggleImageButton button ("bypassOn");
    Backdrop backdrop (button, { 10, 10, 48, 48 });
    DesktopWindow window (backdrop, 80, 80);

    // The first click toggles on and the second toggles off; focus never moves to the button.
    window.click ({ 30.0f, 30.0f });
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (button.hasKeyboardFocus (false));

    window.click ({ 30.0f, 30.0f });
    EXPECT_FALSE (button.getToggleState());
}

TEST (ToggleImageButtonTest, DrawsItsCaptionOverThePicture)
{
    ToggleImageButton button ("b");
    button.setSize (48, 48);
    button.offImage = solid (juce::Colours::blue);
    const auto plain = render (48, 48, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });

    button.offCaption = "OFF";
    const auto captioned = render (48, 48, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    saveIfRequested (captioned, "toggle-image-caption");

    // More than 20 differing pixels shows the caption was drawn, while pixel (2, 2) keeping the
    // pure blue picture shows it stays away from the corner.
    EXPECT_GT (countDifferingPixels (plain, captioned), 20);
    EXPECT_EQ (argbAt (captioned, 2, 2), 0xff0000ffu) << "caption centred, corners untouched";
}

//==============================================================================
TEST (HitboxButton, HoverEasesOverAQuarterSecondWithTheOwnersTick)
{
    // The hitbox is stepped with absolute times through tick, not timerCallback, and it eases
    // rather than rising linearly. From entry at 100 ms, 50 ms of 250 gives smoothstep(0.2), 125
    // ms gives 0.5, and it holds at 1 from 250 ms on.
    VELK_REQUIRE_DISPLAY();
    ScopedClockOverride clock (100);
    ZarnokPanelToggleHitboxButton hitbox ("zarnokPanelToggleHitbox");
    Backdrop backdrop (hitbox, { 0, 0, 128, 64 });
    DesktopWindow window (backdrop, 200, 100);

    // Read through the HoverAmountSource interface, the value other code sees through it.
    const HoverAmountSource& source = hitbox;

    window.mouseMove ({ 60.0f, 30.0f });
    for (auto [ms, amount] : { std::pair { 0u, 0.0f }, { 50u, smoothstep (0.2f) }, { 125u, 0.5f }, { 250u, 1.0f }, { 400u, 1.0f } })
    {
        hitbox.tick (100 + ms);
        EXPECT_NEAR (source.getHoverAmount(), amount, 1.0e-6f) << ms << " ms";
    }
    EXPECT_FALSE (hitbox.isHoverAnimating());

    // Leaving at 1100 ms falls back the same way: halfway at 125 ms and exactly 0 at 250 ms.
    clock.advance (1000);
    window.mouseMove ({ 180.0f, 90.0f });
    hitbox.tick (1100 + 125);
    EXPECT_NEAR (hitbox.getHoverAmount(), 0.5f, 1.0e-6f);

    hitbox.tick (1100 + 250);
    EXPECT_EQ (hitbox.getHoverAmount(), 0.0f);
}

TEST (InfoPanelTest, PaintsTheDefaultShadowPanelWithRadius12)
{
    InfoPanel panel;
    panel.setSize (240, 288);
    // The paint must match drawShadowPanel with the default style and corner radius 12 pixel for
    // pixel. It must also differ from an empty image in more than 1000 pixels, so an empty paint
    // cannot pass.
    const auto painted = render (240, 288, [&] (juce::Graphics& g) { panel.paint (g); });

    auto style = defaultPanelStyle();
    style.cornerRadius = 12.0f;
    const auto expected = render (240, 288, [&] (juce::Graphics& g) { drawShadowPanel (g, { 0.0f, 0.0f, 240.0f, 288.0f }, style); });

    EXPECT_EQ (countDifferingPixels (painted, expected), 0);
    EXPECT_GT (countDifferingPixels (painted, juce::Image (juce::Image::ARGB, 240, 288, true)), 1000);
}
} // namespace
