// The size menu's widgets: the corner button, the rows, their container and the call-out box.
#include "ui/RescaleSurface.h"

#include "ui/Palette.h"
#include "ui/UiClock.h"

namespace zarRescale
{
namespace
{
constexpr int hoverTickMs = 16;
// At a 16 ms tick, a 250 ms ramp takes about 16 timer callbacks to arrive.
constexpr double hoverRampMs = 250.0;

const juce::Colour menuColour = palette::barGrey;
const juce::Colour rowHoverColour = palette::midGrey;
const juce::Colour currentBarColour (0xffd366ac);
const juce::Colour currentTextColour = palette::offWhite;
const juce::Colour otherTextColour (0xffa0a0a0);

// Shared by Menu::paint and the row highlight, so the first and last rows' highlights follow the
// menu's rounded corners.
constexpr float menuCornerRadius = 12.0f;

// Two diagonal arrows pointing out of opposite corners, in a 24 x 24 design space.
juce::Path makeResizeIcon()
{
    // All four subpaths are open polylines meant for stroking: two corner brackets, each with a
    // diagonal running inward.
    juce::Path p;
    p.startNewSubPath (4.0f, 10.0f);
    p.lineTo (4.0f, 4.0f);
    p.lineTo (10.0f, 4.0f);
    p.startNewSubPath (4.0f, 4.0f);
    p.lineTo (10.0f, 10.0f);
    p.startNewSubPath (20.0f, 14.0f);
    p.lineTo (20.0f, 20.0f);
    p.lineTo (14.0f, 20.0f);
    p.startNewSubPath (20.0f, 20.0f);
    p.lineTo (14.0f, 14.0f);
    return p;
}
} // namespace

//==============================================================================
Surface::ResizeButton::ResizeButton() : juce::Button ("Interface size"), iconPath (makeResizeIcon())
{
    setTooltip ("Interface size");
}

void Surface::ResizeButton::setMenuOpen (bool isOpen)
{
    // An open menu keeps the button fully lit even after the pointer has left it.
    menuOpen = isOpen;
    updateHoverTarget();
    repaint();
}

void Surface::ResizeButton::updateHoverTarget()
{
    // Returning early when the target is unchanged matters, because paintButton calls this on
    // every paint; restarting each time would keep resetting the ramp's start time.
    const auto target = (menuOpen || pointerInside || isDown()) ? 1.0f : 0.0f;
    if (target == hoverTarget)
        return;

    // The ramp restarts from the current value, so a reversal mid-ramp is smooth; for example,
    // hover at 0.4 heading back to 0 takes the full 250 ms from 0.4.
    hoverFrom = hover;
    hoverTarget = target;
    hoverStartMs = zarnok::ui::UiClock::nowMsHiRes();
    startTimer (hoverTickMs);
}

bool Surface::ResizeButton::advanceHover()
{
    // Linear in elapsed time. Going from 0 to 1, the value is 0.5 at 125 ms, and the clamp holds
    // it exactly at the target from 250 ms on.
    const auto e = juce::jlimit (0.0, 1.0, (zarnok::ui::UiClock::nowMsHiRes() - hoverStartMs) / hoverRampMs);
    hover = hoverFrom + (hoverTarget - hoverFrom) * (float) e;
    return e >= 1.0;
}

void Surface::ResizeButton::timerCallback()
{
    if (advanceHover())
        stopTimer();

    repaint();
}

void Surface::ResizeButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The target and ramp are refreshed here too, so a repaint caused by a press-state change
    // shows the right level without waiting for a timer tick.
    updateHoverTarget();
    advanceHover();

    // Grows the icon's bounds by half the 1.75 stroke width, so the stroked ends still fit inside
    // the target area after scaling.
    const auto iconArea = iconPath.getBounds().expanded (0.875f);
    const auto target = getLocalBounds().toFloat().reduced (6.0f);
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (iconArea, target);

    // Alpha runs from 0.72 at rest to 1.0 at full hover.
    g.setColour (juce::Colours::white.withAlpha (0.72f + 0.28f * hover));
    g.strokePath (iconPath, juce::PathStrokeType (1.75f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  placement);
}

void Surface::ResizeButton::mouseEnter (const juce::MouseEvent& e)
{
    pointerInside = true;
    juce::Button::mouseEnter (e);
    updateHoverTarget();
}

void Surface::ResizeButton::mouseExit (const juce::MouseEvent& e)
{
    pointerInside = false;
    juce::Button::mouseExit (e);
    updateHoverTarget();
}

void Surface::ResizeButton::mouseDown (const juce::MouseEvent& e)
{
    // Drags and releases reach the base Button only when the press began on this button.
    pressedInside = true;
    juce::Button::mouseDown (e);
}

void Surface::ResizeButton::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedInside)
        juce::Button::mouseDrag (e);
}

void Surface::ResizeButton::mouseUp (const juce::MouseEvent& e)
{
    const auto startedHere = std::exchange (pressedInside, false);
    if (startedHere)
        juce::Button::mouseUp (e);

    // The press has ended, so isDown may have changed the hover target.
    updateHoverTarget();
}

//==============================================================================
Surface::Row::Row (int percentToOffer, bool current, bool first, bool last, juce::Font fontToUse)
    : juce::Button (juce::String (percentToOffer) + "%"),
      percent (percentToOffer),
      isCurrent (current),
      isFirst (first),
      isLast (last),
      font (std::move (fontToUse))
{
    // Rows never take focus, leaving it with the MenuBox, whose keyPressed handles Escape.
    setWantsKeyboardFocus (false);
}

void Surface::Row::setCurrent (bool current)
{
    if (isCurrent != current)
    {
        isCurrent = current;
        repaint();
    }
}

void Surface::Row::rampHoverTo (float target)
{
    // The timer keeps stepping the animation until it reports that it is no longer animating.
    hover.setTarget (target, zarnok::ui::UiClock::nowMs());
    startTimer (hoverTickMs);
}

void Surface::Row::timerCallback()
{
    hover.step (zarnok::ui::UiClock::nowMs());
    if (! hover.animating)
        stopTimer();

    repaint();
}

void Surface::Row::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    rampHoverTo (1.0f);
}

void Surface::Row::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    rampHoverTo (0.0f);
}

void Surface::Row::paintButton (juce::Graphics& g, bool, bool)
{
    // Stepping here as well keeps the drawn amount current for repaints that do not come from the
    // row's timer.
    hover.step (zarnok::ui::UiClock::nowMs());
    const auto area = getLocalBounds().toFloat();

    if (hover.amount > 0.0f)
    {
        juce::Path shape;
        // Only the first row rounds its top corners and only the last rounds its bottom ones; a
        // row that is both rounds all four.
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), menuCornerRadius,
                                   menuCornerRadius, isFirst, isFirst, isLast, isLast);
        // The hover amount becomes an alpha byte, so 0.5 gives roundToInt(127.5) = 128.
        g.setColour (rowHoverColour.withAlpha ((juce::uint8) juce::roundToInt (hover.amount * 255.0f)));
        g.fillPath (shape);
    }

    if (isCurrent)
    {
        g.setColour (currentBarColour);
        // A 2 x 16 bar at x = 10, centred vertically; in a 40-pixel row it starts at y = 12.
        g.fillRoundedRectangle (10.0f, (float) (getHeight() - 16) / 2.0f, 2.0f, 16.0f, 1.0f);
    }

    g.setFont (font);
    g.setColour (isCurrent ? currentTextColour : otherTextColour);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
void Surface::Menu::addRow (std::unique_ptr<Row> row)
{
    // The row is added as a child before it is moved into the vector, because the unique_ptr is
    // empty after the move.
    addAndMakeVisible (*row);
    rows.push_back (std::move (row));
}

void Surface::Menu::paint (juce::Graphics& g)
{
    g.setColour (menuColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), menuCornerRadius);
}

//==============================================================================
Surface::MenuBox::MenuBox (Surface& owner, Menu& menu, juce::Rectangle<int> areaToPointTo, juce::Component* parent)
    : juce::CallOutBox (menu, areaToPointTo, parent), surface (owner)
{
    setWantsKeyboardFocus (true);
    setLookAndFeel (&owner.menuLook);
    // Removing the arrow and the border leaves the box the same size as the menu.
    setArrowSize (0.0f);

    // The base placed itself with the default look's border; measure again without one.
    if (parent != nullptr)
        updatePosition (areaToPointTo, parent->getLocalBounds());
}

bool Surface::MenuBox::keyPressed (const juce::KeyPress& key)
{
    // Keys other than Escape return false so they carry on to other handlers.
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    surface.closeSizeMenu();
    return true;
}

void Surface::MenuBox::inputAttemptWhenModal()
{
    // A click outside the modal box closes it through the Surface, the same path the Escape key
    // takes.
    surface.closeSizeMenu();
}
} // namespace zarRescale
