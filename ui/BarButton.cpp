/*
 * Draws and animates a custom button in two styles: a pill whose fill blends toward a hover
 * colour, and a bar that shades grey or strokes an outline on hover. A timer steps the hover
 * animation against UiClock. currentLook combines that progress with the style, colour and role
 * flags into one fill and text colour for paintButton. Right clicks go to onRightClick without
 * pressing the button, and the menuHoverLock property holds the hover at full strength.
 */
#include "ui/Buttons.h"

#include "ui/CornerShape.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/UiClock.h"

#include <cmath>

namespace
{
// Hover colour for shortcut-role pills sitting on the accent fill; the other constants map palette
// entries to their uses here.
const juce::Colour lightAccentPink { 0xffdc91c2 };
const juce::Colour hoverGrey = palette::midGrey;
const juce::Colour barRestGrey = palette::barGrey;
const juce::Colour inactiveText = palette::nearBlack;
const juce::Colour activeText = palette::offWhite;
const juce::Colour outlineColour = palette::nearBlack;
} // namespace

BarButton::BarButton (const juce::String& name, const juce::Font& textFont) : juce::Button (name), font (textFont)
{
}

BarButton::~BarButton()
{
    stopTimer();
}

float BarButton::brightness (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    // The weights sum to 1, so white gives 1 and black gives 0. Green weighs most: pure green
    // gives about 0.83 and pure blue about 0.26.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

void BarButton::setCornerFlags (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomRight = bottomRight;
    roundBottomLeft = bottomLeft;
    repaint();
}

void BarButton::disableHoverOutline()
{
    hoverOutline = false;
    repaint();
}

void BarButton::setAutoContrastText (bool shouldContrast)
{
    autoContrastText = shouldContrast;
    repaint();
}

void BarButton::setColours (juce::Colour newFill, juce::Colour newText)
{
    fillColour = newFill;
    textColour = newText;
    customColours = true;
    repaint();
}

void BarButton::setAccent (bool isAccent)
{
    accent = isAccent;
    repaint();
}

void BarButton::setSelected (bool isSelected)
{
    // Skips the repaint when nothing changes, so callers can set it on every update.
    if (selected == isSelected)
        return;

    selected = isSelected;
    repaint();
}

//==============================================================================
bool BarButton::isHoverLocked() const
{
    return (bool) getProperties().getWithDefault ("menuHoverLock", false);
}

void BarButton::setHoverTarget (float target)
{
    // While locked the target is forced to 1, so a locked button stays fully highlighted whatever
    // the mouse does.
    hover.setTarget (isHoverLocked() ? 1.0f : target, zarnok::ui::UiClock::nowMs());
    // The timer keeps calling timerCallback, which steps the animation until it ends.
    startTimer (hoverTimerMs);
}

void BarButton::resetHover()
{
    stopTimer();
    hover.reset();
    repaint();
}

void BarButton::timerCallback()
{
    // A hidden button freezes its animation where it stands instead of running the timer
    // off-screen.
    if (! isShowing())
    {
        stopTimer();
        hover.animating = false;
        return;
    }

    hover.step (zarnok::ui::UiClock::nowMs());

    // The timer stops once step reports the target reached; the repaint below still draws the
    // final state.
    if (! hover.animating)
        stopTimer();

    repaint();
}

//==============================================================================
void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    setHoverTarget (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    // A locked button ignores the exit and keeps its highlight.
    if (! isHoverLocked())
        setHoverTarget (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    // Any press, left or right, drives the hover to full.
    setHoverTarget (1.0f);

    if (e.mods.isRightButtonDown())
    {
        // Button::mouseDown is skipped, so a right click never presses or toggles the button; the
        // flag lets mouseDrag and mouseUp swallow the rest of that gesture.
        rightClickPending = true;

        if (onRightClick != nullptr)
            onRightClick (e);

        return;
    }

    rightClickPending = false;
    juce::Button::mouseDown (e);
}

// A right-button drag would otherwise leave the button drawn as pressed.
void BarButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightClickPending)
        juce::Button::mouseDrag (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    // The release of a right click is swallowed, and the flag is cleared for the next press.
    if (rightClickPending)
    {
        rightClickPending = false;
        return;
    }

    juce::Button::mouseUp (e);
}

// Keys belong to the editor's shortcuts, so they pass on to the parents.
bool BarButton::keyPressed (const juce::KeyPress&)
{
    return false;
}

//==============================================================================
BarButton::Look BarButton::currentLook() const
{
    Look look;

    // The pill style returns from this branch; the bar rules below never apply to it.
    if (pillStyle)
    {
        const auto baseFill = customColours ? fillColour : palette::darkGrey;
        const auto baseText = customColours ? textColour : juce::Colours::white;

        const auto role = getProperties().getWithDefault ("role", {}).toString();
        // The lighter pink applies only with role colouring on, a role of shortcut in any letter
        // case, and a fill exactly equal to the accent pink.
        const auto lightAccent = roleColouring && role.equalsIgnoreCase ("shortcut") && baseFill == palette::accentPink;

        // The first match wins: light pink, then accent pink for other role-coloured pills, then
        // white over a bright fill, otherwise grey.
        look.hoverTarget = lightAccent     ? lightAccentPink
                         : roleColouring   ? palette::accentPink
                         : isBright (baseFill) ? juce::Colours::white
                                           : hoverGrey;

        // With hover.amount at 0.5, the fill lies halfway between the base and the hover colour;
        // the amount is clamped to 0..1 first.
        look.fill = baseFill.interpolatedWith (look.hoverTarget, juce::jlimit (0.0f, 1.0f, hover.amount));

        look.text = brightText ? juce::Colours::white : baseText;

        // Auto-contrast picks black or white against the blended fill, so the text can flip as the
        // hover changes it; brightText and the light pink keep their own text colour.
        if (autoContrastText && ! brightText && ! lightAccent)
            look.text = isBright (look.fill) ? juce::Colours::black : juce::Colours::white;

        return look;
    }

    const auto enabled = isEnabled();
    // A disabled bar shows no hover shading at all.
    const auto amount = enabled ? juce::jlimit (0.0f, 1.0f, hover.amount) : 0.0f;

    // Without hoverFill the bar is the hover grey even at rest, and hover shows only as the
    // outline drawn in paintButton.
    look.fill = hoverFill ? barRestGrey.interpolatedWith (hoverGrey, amount) : hoverGrey;
    // Text brightens only when the button is enabled and is brightText, toggled on or selected.
    look.text = enabled && (brightText || getToggleState() || selected) ? activeText : inactiveText;
    return look;
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const CornerFlags corners { roundTopLeft, roundTopRight, roundBottomRight, roundBottomLeft };
    const auto look = currentLook();

    g.setColour (look.fill);
    fillCornerShape (g, { 0.0f, 0.0f, (float) w, (float) h }, cornerRadius, corners);

    g.setColour (look.text);
    g.setFont (font);
    // The inset comes off both sides: a width of 100 with an inset of 8 gives 84 starting at x 8,
    // and a width of 10 gives 0 instead of a negative width.
    const auto textWidth = juce::jmax (juce::jmax (w - textInset, 0) - textInset, 0);
    g.drawText (getButtonText(), juce::Rectangle<int> (textInset, 0, textWidth, h), juce::Justification (textJustification), true);

    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (outlined)
    {
        // The 2-pixel stroke is centred on a rectangle inset by 1, which keeps it inside the
        // bounds; the radius shrinks by 1 to follow the fill's corners.
        const juce::Rectangle<float> inset (1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0));
        g.setColour (outlineColour);
        g.strokePath (cornerShape (inset, juce::jmax (cornerRadius - 1.0f, 0.0f), corners),
                      juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The hover outline appears only on bars without hoverFill and with hoverOutline on; amounts
    // near zero draw nothing.
    if (! pillStyle && ! hoverFill && hoverOutline && hover.amount > 0.001f)
    {
        const auto colour = autoContrastText && isBright (look.fill) ? juce::Colours::black : juce::Colours::white;
        // The half-pixel offset centres the 1-pixel stroke on pixel rows, and its alpha fades with
        // the hover amount.
        const juce::Rectangle<float> edge (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, hover.amount)));
        g.strokePath (cornerShape (edge, juce::jmax (cornerRadius - 0.5f, 0.0f), corners), stroke);
    }
}
