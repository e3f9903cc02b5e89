// Knobs, faders and meters, buttons, the delay box, overlays and panels, drawn as the editor places
// them on the pedal.

#include "Gallery.h"

#include "engine/EmbeddedResources.h"
#include "ui/Buttons.h"
#include "ui/DelayBox.h"
#include "ui/Fader.h"
#include "ui/Fonts.h"
#include "ui/InfoPanel.h"
#include "ui/Knobs.h"
#include "ui/LookAndFeels.h"
#include "ui/Meter.h"
#include "ui/Overlays.h"
#include "ui/UiClock.h"

namespace
{
using namespace velk::gallery;
using zarnok::ui::ScopedClockOverride;

// Time added to the clock in the tick that follows a mouseEnter, so each hovered control is drawn
// that many milliseconds into its hover.
constexpr juce::uint32 hoverSettledMs = 250;

// Gets the bytes from the embedded resource table, with size filled in by the lookup. An unknown
// name gives an invalid image, so callers test isValid() before drawing. ImageCache keeps the
// decoded image, so later calls with the same data reuse it.
juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const auto* data = findEmbeddedResource (name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

// The pedal's background, placed as in the 512 x 528 editor and seen through a window at origin.
void paintPedalBackground (juce::Graphics& g, juce::Rectangle<int> window, juce::Point<int> origin = {})
{
    // With the resource missing, nothing is drawn and the canvas keeps whatever is already on it.
    const auto background = embeddedImage ("PEDALS_BG_png");
    if (! background.isValid())
        return;

    // Restores the clip once the background is drawn, so the reduced clip never reaches the
    // controls painted after it.
    juce::Graphics::ScopedSaveState saved (g);
    // The window is moved to origin, so the clip is given in output coordinates and not in editor
    // coordinates.
    g.reduceClipRegion (window.withPosition (origin));
    // The full 512 x 528 image is shifted by origin minus the window's corner. For example, window
    // {0, 146, 400, 298} with origin {0, 0} shifts it up by 146, so editor row 146 lands on output
    // row 0 and the clip keeps 298 rows.
    g.drawImage (background, juce::Rectangle<int> (512, 528).toFloat() + (origin - window.getPosition()).toFloat(),
                 juce::RectanglePlacement::fillDestination);
}

// Builds a left-button event aimed at target, with position in target's local coordinates. The
// event time and the press time are both now, the click count is one and the event is not a drag,
// so mouseDown and mouseUp see a plain click.
juce::MouseEvent pointerEventFor (juce::Component& target, juce::Point<float> position = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false };
}

//==============================================================================
// Header buttons as the editor sets them up.
struct Header
{
    // All six buttons get a hover fill and a radius of 12. prev/slotA and next/slotB then take
    // mirrored corner flags, so each pair reads as one segmented control. display has both its
    // radius and its flags off, so it joins flat to its neighbours.
    Header()
    {
        for (auto* b : { &prev, &display, &next, &slotA, &slotB, &settings })
        {
            b->hoverFill = true;
            b->cornerRadius = 12.0f;
        }

        prev.brightText = next.brightText = display.brightText = true;
        prev.setCornerFlags (true, false, false, true);
        slotA.setCornerFlags (true, false, false, true);
        next.setCornerFlags (false, true, true, false);
        slotB.setCornerFlags (false, true, true, false);
        display.cornerRadius = 0.0f;
        display.setCornerFlags (false, false, false, false);
        display.setButtonText (" Factory Default * ");
        slotA.setSelected (true);

        // The bounds abut exactly: prev spans x 134 to 168, display spans 168 to 344 and next
        // starts at 344. slotA spans 386 to 420 and slotB starts at 420. settings stands 8 px
        // apart at 462.
        prev.setBounds (134, 15, 34, 34);
        display.setBounds (168, 15, 176, 34);
        next.setBounds (344, 15, 34, 34);
        slotA.setBounds (386, 15, 34, 34);
        slotB.setBounds (420, 15, 34, 34);
        settings.setBounds (462, 15, 34, 34);
    }

    // Header is not a Component, so the buttons are not children: each one is painted on its own,
    // in list order, at its own bounds.
    void paint (juce::Graphics& g)
    {
        for (auto* b : { &prev, &display, &next, &slotA, &slotB, &settings })
            paintComponent (g, *b);
    }

    // These members are built before the constructor body runs, so the loops there can already set
    // them up. The "display" text is replaced in the constructor.
    BarButton prev { "<", montserratMediumFont (18.0f) };
    BarButton display { "display", montserratMediumFont (17.0f) };
    BarButton next { ">", montserratMediumFont (18.0f) };
    BarButton slotA { "A", montserratMediumFont (18.0f) };
    BarButton slotB { "B", montserratMediumFont (18.0f) };
    BarButton settings { "+", montserratMediumFont (23.0f) };
};

// A fader with its meter behind it, as the editor stacks them.
void paintFaderWithMeter (juce::Graphics& g, IOVerticalSlider& fader, float meterLevel)
{
    {
        // The origin is moved only inside this scope, so the fader below is painted at its own
        // position. The meter goes down first, 36 px right and 30 px down from the fader's corner,
        // so the fader is drawn over it.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (fader.getPosition() + juce::Point<int> (36, 30));
        SimpleVUMeter::paintLevel (g, 8, 176, meterLevel);
    }
    paintComponent (g, fader);
}

void setUpFader (IOVerticalSlider& fader, double value)
{
    // The range is -24 to +24 dB in 0.1 steps. The text function prints one decimal, so -6 shows
    // as "-6.0 dB".
    fader.setRange (-24.0, 24.0, 0.1);
    fader.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " dB"; };
    // The value is set without notification, so no listener runs while the gallery sets the fader
    // up.
    fader.setValue (value, juce::dontSendNotification);
}

void setUpMainKnob (InteractiveSlider& knob, juce::LookAndFeel& lnf, double proportion)
{
    // The knob keeps only a pointer to lnf, so lnf must stay alive while the knob is painted.
    // paintPedalFace clears the pointer at its end.
    knob.setLookAndFeel (&lnf);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.getProperties().set ("knob_type", "od");
    knob.setRange (0.0, 1.0);
    knob.setValue (proportion, juce::dontSendNotification);
}

void paintPedalFace (juce::Graphics& g)
{
    // The clock override is held for the whole function, so every component made below reads the
    // same overridden clock.
    ScopedClockOverride clock;
    paintPedalBackground (g, { 0, 0, 512, 528 });

    // The header is drawn after the background, so the buttons sit on top of it.
    Header header;
    header.paint (g);

    DromLookAndFeel drom;
    InteractiveSlider compression, output;
    setUpMainKnob (compression, drom, 0.35);
    setUpMainKnob (output, drom, 0.5);
    compression.setBounds (168, 152, 80, 80);
    output.setBounds (264, 152, 80, 80);
    paintComponent (g, compression);
    paintComponent (g, output);

    IOVerticalSlider in ("IN"), out ("OUT");
    setUpFader (in, 0.0);
    setUpFader (out, -6.0);
    in.setBounds (28, 146, 80, 298);
    out.setBounds (404, 146, 80, 298);
    paintFaderWithMeter (g, in, 0.55f);
    paintFaderWithMeter (g, out, 0.98f);

    compression.setLookAndFeel (nullptr);
    output.setLookAndFeel (nullptr);
}

//==============================================================================
void paintFaderStates (juce::Graphics& g)
{
    ScopedClockOverride clock;
    // Shows editor rows 146 to 444 (the faders' band) at y 0, so the five faders sit on the same
    // stretch of pedal as in the editor.
    paintPedalBackground (g, { 0, 146, 400, 298 }, { 0, 0 });

    struct Cell
    {
        const char* title;
        double value;
        float meter;
        bool hovered;
        // Any nonzero value means the fader is pressed and released, then ticked as described
        // below.
        juce::uint32 msAfterRelease;  // 0: never touched
    };

    // Five cells, each 80 px wide, fill the 400 px registered width.
    const Cell cells[] = {
        { "rest", -24.0, 0.0f, false, 0 },
        { "hovered", 0.0, 0.35f, true, 0 },
        { "after release", -0.04, 0.8f, true, 1 },
        { "fading back", 12.0, 1.0f, false, 1625 },
        { "caption back", 24.0, 0.002f, false, 1875 },
    };

    int x = 0;
    for (const auto& cell : cells)
    {
        IOVerticalSlider fader ("IN");
        setUpFader (fader, cell.value);
        fader.setBounds (x, 0, 80, 298);

        // now starts at the clock's time. The tick loop below moves it forward, and the hover step
        // reads it.
        auto now = clock.get();
        if (cell.msAfterRelease > 0)
        {
            // A click at (40, 100) in fader coordinates, released at once.
            fader.mouseDown (pointerEventFor (fader, { 40.0f, 100.0f }));
            fader.mouseUp (pointerEventFor (fader, { 40.0f, 100.0f }));
            // Ticks start 1500 ms after release and step 125 ms up to msAfterRelease. At 1625 they
            // run at 1500 and 1625; at 1875 they run at 1500, 1625, 1750 and 1875. At 1 the loop
            // body never runs, since 1500 > 1.
            for (juce::uint32 ms = 1500; ms <= cell.msAfterRelease; ms += 125)
                fader.tick (now = clock.get() + ms);
        }

        if (cell.hovered)
        {
            // Moves the overridden clock up to now, by zero when no tick ran, so mouseEnter and
            // the settling tick follow the last release tick in time.
            clock.advance (now - clock.get());
            fader.mouseEnter (pointerEventFor (fader));
            fader.tick (now + hoverSettledMs);
        }

        paintFaderWithMeter (g, fader, cell.meter);
        // The caption sits in the bottom 16 px of the 298 px fader cell.
        caption (g, cell.title, { x, 282, 80, 14 });
        x += 80;
    }
}

//==============================================================================
struct IndicatorLook
{
    const char* text;
    // These are ARGB values, turned into juce::Colour by pillIndicator.
    juce::uint32 fill, textColour;
};

// The same pill setup is used for the gallery grid and for the settings panel's indicators, so
// both show the same looks.
void pillIndicator (BarButton& b, const IndicatorLook& look)
{
    b.pillStyle = true;
    b.setAutoContrastText (true);
    b.setButtonText (look.text);
    b.setColours (juce::Colour (look.fill), juce::Colour (look.textColour));
}

void paintButtonStates (juce::Graphics& g)
{
    const IndicatorLook indicators[] = {
        { "STEREO", 0xff2d2d2d, 0xffffffff },      { "DUAL MONO", 0xffe6e7e8, 0xff000000 },
        { "FILTERS: POST", 0xffe6e7e8, 0xffffffff }, { "FILTERS: PRE", 0xff2d2d2d, 0xffffffff },
        { "PH 180", 0xffe6e7e8, 0xffffffff },      { "PH 0", 0xff2d2d2d, 0xffffffff },
        { "OFF", 0xff2d2d2d, 0xffffffff },         { "SAFE", 0xffe6e7e8, 0xffffffff },
        { "AGGRO", 0xffe6e7e8, 0xff2d2d2d },
    };

    // Three columns 144 apart and rows 44 apart. For example, i = 4 is column 1, row 1, at (160,
    // 60). The last row sits at y 104 and ends at 136, above the MONO pill at 148.
    for (int i = 0; i < (int) std::size (indicators); ++i)
    {
        BarButton b ("b", montserratMediumFont (15.0f));
        pillIndicator (b, indicators[i]);
        b.setBounds (16 + (i % 3) * 144, 16 + (i / 3) * 44, 128, 32);
        paintComponent (g, b);
    }

    // MONO: not clickable, no automatic contrast, the dark fill at alpha 140.
    BarButton mono ("MONO", montserratMediumFont (15.0f));
    // No setAutoContrastText here, unlike pillIndicator, so the given grey text colour is the one
    // asked for.
    mono.pillStyle = true;
    mono.setColours (juce::Colour (0x8c2d2d2d), juce::Colour (0xff8e8e8e));
    mono.setBounds (16, 148, 128, 32);
    paintComponent (g, mono);

    int y = 192;
    // The same label is drawn twice on one row: the pink fill when on at x 16, the dark fill when
    // off at x 160.
    for (const auto& [text, on] : { std::pair { "SHORTCUTS", true }, std::pair { "SHORTCUTS", false } })
    {
        BarButton b (text, montserratMediumFont (15.0f));
        b.pillStyle = b.roleColouring = true;
        b.setAutoContrastText (true);
        // The role property, together with roleColouring, is what marks these pills as shortcut
        // buttons.
        b.getProperties().set ("role", "shortcut");
        b.setColours (juce::Colour (on ? 0xffd368ac : 0xff2d2d2d), juce::Colours::white);
        b.setBounds (on ? 16 : 160, y, 128, 32);
        paintComponent (g, b);
    }
    caption (g, "shortcuts on / off", { 304, y + 8, 160, 16 });

    // Dialog buttons: fill blends to the accent on hover, text always white.
    y = 240;
    for (const auto& [text, x] : { std::pair { "OK", 16 }, std::pair { "CANCEL", 160 } })
    {
        BarButton b (text, montserratMediumFont (15.0f));
        // No setColours call, so the fill and text come from role colouring and brightText alone.
        b.pillStyle = b.roleColouring = b.brightText = true;
        b.setBounds (x, y, 128, 32);
        paintComponent (g, b);
    }

    // State-menu rows: bar style, left-aligned with an inset, one disabled, first and last rounded.
    y = 288;
    // The third label is longer than the 160 px row, to show how overflow is drawn.
    const char* rows[] = { "Copy to B", "Copy state", "Paste state (a long name that does not fit)", "Reset" };
    for (int i = 0; i < 4; ++i)
    {
        BarButton row (rows[i], montserratMediumFont (18.0f));
        row.hoverFill = row.brightText = true;
        row.textJustification = juce::Justification::centredLeft;
        row.textInset = 16;
        // The first row sets the first two flags and the last row the last two, so only the top
        // and bottom of the stack are rounded. The middle rows are square.
        row.setCornerFlags (i == 0, i == 0, i == 3, i == 3);
        // Row 2 is disabled, so it shows the disabled look next to the enabled rows.
        row.setEnabled (i != 2);
        row.setBounds (16, y + i * 32, 160, 32);
        paintComponent (g, row);
    }

    // Outlined bar buttons, bar text dark at rest and cream when selected.
    for (const auto& [text, selected] : { std::pair { "outlined", false }, std::pair { "selected", true } })
    {
        BarButton b (text, montserratMediumFont (15.0f));
        b.outlined = true;
        b.setSelected (selected);
        // The selected button sits at x 340 and the unselected one at x 200, both on the row of
        // the state-menu stack.
        b.setBounds (selected ? 340 : 200, 288, 128, 32);
        paintComponent (g, b);
    }

    // The header is drawn shifted by (-120, 420). For example, prev at x 134, y 15 lands at (14,
    // 435), and settings ends at 496 - 120 = 376, inside the 480 px canvas.
    Header header;
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (-120, 420);
    header.paint (g);
}

//==============================================================================
void paintDelayBoxes (juce::Graphics& g)
{
    ScopedClockOverride clock;

    struct Cell
    {
        const char* title;
        float ms;
        bool hovered, dragging;
    };

    // Six boxes, 84 apart from x 16. The last one spans 436 to 496, inside the 520 px canvas.
    const Cell cells[] = {
        { "0.00", 0.0f, false, false }, { "0.60", 0.6f, false, false }, { "6.00", 6.0f, false, false },
        { "zero hovered", 0.0f, true, false }, { "hovered", 2.35f, true, false }, { "dragging", 2.35f, false, true },
    };

    int x = 16;
    for (const auto& cell : cells)
    {
        MsDelayForPhaseControl box;
        box.setBounds (x, 12, 60, 32);
        box.setDisplayValue (cell.ms);

        if (cell.hovered)
            box.mouseEnter (pointerEventFor (box));
        // mouseDown at the centre (30, 16) of the 60 x 32 box, with no mouseUp, so the box is
        // painted while still held.
        if (cell.dragging)
            box.mouseDown (pointerEventFor (box, { 30.0f, 16.0f }));

        // Every box is ticked 250 ms past the clock, whether hovered or not, so all cells are
        // drawn at the same moment.
        box.tick (clock.get() + hoverSettledMs);
        paintComponent (g, box);
        // The caption is 80 px wide and starts 10 px left of the box, which centres it under the
        // 60 px box.
        caption (g, cell.title, { x - 10, 50, 80, 14 });
        x += 84;
    }
}

//==============================================================================
// The info and settings panels with their controls, where the editor puts them.
void paintPanels (juce::Graphics& g)
{
    ScopedClockOverride clock;
    // Shows editor rows 64 to 424 at y 0. The origin shift below lets the panels keep their editor
    // coordinates: info at y 72 lands at y 8.
    paintPedalBackground (g, { 0, 64, 512, 360 }, { 0, 0 });
    g.setOrigin (0, -64);

    InfoPanel info, settings;
    info.setBounds (8, 72, 240, 288);
    settings.setBounds (256, 72, 240, 344);

    BarButton manual ("MANUAL", montserratMediumFont (15.0f)), website ("WEBSITE", montserratMediumFont (15.0f)),
        shortcuts ("SHORTCUTS", montserratMediumFont (15.0f));
    int y = 152;
    // Child bounds are relative to info. The three pills stack 40 apart, at y 152, 192 and 232.
    for (auto* b : { &manual, &website, &shortcuts })
    {
        b->pillStyle = b->roleColouring = true;
        b->setAutoContrastText (true);
        b->setBounds (56, y, 128, 32);
        info.addAndMakeVisible (*b);
        y += 40;
    }
    // Only the shortcuts pill gets the shortcut role and the pink fill.
    shortcuts.getProperties().set ("role", "shortcut");
    shortcuts.setColours (juce::Colour (0xffd368ac), juce::Colours::white);

    BarButton channel ("c", montserratMediumFont (15.0f)), limiter ("l", montserratMediumFont (15.0f)),
        polarity ("p", montserratMediumFont (15.0f)), filters ("f", montserratMediumFont (15.0f));
    // pillIndicator replaces the one-letter texts given to the constructors.
    pillIndicator (channel, { "STEREO", 0xff2d2d2d, 0xffffffff });
    pillIndicator (limiter, { "SAFE", 0xffe6e7e8, 0xffffffff });
    pillIndicator (polarity, { "PH 0", 0xff2d2d2d, 0xffffffff });
    pillIndicator (filters, { "FILTERS: POST", 0xffe6e7e8, 0xffffffff });
    channel.setBounds (56, 24, 128, 32);
    limiter.setBounds (56, 64, 128, 32);
    // polarity is narrowed to 60 px (x 56 to 116), so the delay box fits beside it at x 124 to 184
    // on the same row.
    polarity.setBounds (56, 104, 60, 32);
    filters.setBounds (56, 144, 128, 32);

    MsDelayForPhaseControl delay;
    delay.setBounds (124, 104, 60, 32);
    delay.setDisplayValue (0.35f);

    // The list is typed as Component* because it mixes BarButton and MsDelayForPhaseControl, and a
    // braced list cannot deduce one element type from them.
    for (auto* c : std::initializer_list<juce::Component*> { &channel, &limiter, &polarity, &filters, &delay })
        settings.addAndMakeVisible (c);

    InteractiveSlider hpf, mix, lpf;
    SmallKnobTextOverlay hpfText, mixText, lpfText;
    // The table binds references to the knobs and overlays declared above, which live until the
    // end of the function.
    const struct
    {
        InteractiveSlider& knob;
        SmallKnobTextOverlay& text;
        const char* caption;
        int mode, x;
        double value;
        bool touched;
    } smallKnobs[] = {
        { hpf, hpfText, "hpf", SmallKnobTextOverlay::frequencyText, 16, 20.0, false },
        { mix, mixText, "mix", SmallKnobTextOverlay::percentText, 88, 74.6, true },
        { lpf, lpfText, "lpf", SmallKnobTextOverlay::frequencyText, 160, 20000.0, false },
    };

    for (const auto& k : smallKnobs)
    {
        k.knob.setLookAndFeel (&zarnokWhiteSmallKnobVectorLNF());
        k.knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.knob.getProperties().set ("knob_type", "white");
        // Percent mode gives 0 to 100, and any other mode gives 20 to 20000. So mix at 74.6 sits
        // inside its range, while hpf at 20 and lpf at 20000 sit at the two ends.
        k.knob.setRange (k.mode == SmallKnobTextOverlay::percentText ? 0.0 : 20.0,
                         k.mode == SmallKnobTextOverlay::percentText ? 100.0 : 20000.0);
        k.knob.setValue (k.value, juce::dontSendNotification);
        // The knobs stand 72 apart along x. Each text strip sits 8 px below its 64 px knob, at y
        // 272.
        k.knob.setBounds (k.x, 200, 64, 64);
        settings.addAndMakeVisible (k.knob);

        k.text.caption = k.caption;
        k.text.mode = k.mode;
        // The overlay holds a raw pointer to the knob. The texts are declared after the knobs, so
        // they are destroyed first and never outlive what they point to.
        k.text.knob = &k.knob;
        k.text.setBounds (k.x, 272, 64, 16);
        settings.addAndMakeVisible (k.text);

        // Only the mix overlay is started with beginTouch, so it shows the touched state next to
        // two untouched ones.
        if (k.touched)
            k.text.beginTouch();
    }

    // Each panel is painted together with the children added to it above.
    paintComponent (g, info);
    paintComponent (g, settings);

    // Clears each knob's pointer to the shared look-and-feel returned by
    // zarnokWhiteSmallKnobVectorLNF.
    for (const auto& k : smallKnobs)
        k.knob.setLookAndFeel (nullptr);
}

//==============================================================================
void paintOverlays (juce::Graphics& g)
{
    ScopedClockOverride clock;
    // Shows only the top 120 rows of the pedal, which hold the header and the top of the body.
    paintPedalBackground (g, { 0, 0, 512, 120 }, { 0, 0 });

    Header header;
    header.paint (g);

    // The preset-load flash at its peak over the display, and the click flash over "B".
    EphemeralOverlay presetFlash, clickFlash, dim;
    presetFlash.setFillColour (juce::Colours::white);
    presetFlash.setCornerRadius (0.0f);
    presetFlash.setRoundedCorners (false, false, false, false);
    // The preset flash covers the display button exactly. Its corner radius and rounding are off,
    // to match the display's square ends.
    presetFlash.setBounds (header.display.getBounds());
    presetFlash.flash (50, 300, 0.4f, 1);
    // Each flash is ticked at the clock plus its first flash argument: 50 ms here and 60 ms for
    // the click flash.
    presetFlash.tick (clock.get() + 50);

    clickFlash.setFillColour (juce::Colours::white);
    // These flags repeat slotB's own setCornerFlags (false, true, true, false), so the flash takes
    // the button's outline.
    clickFlash.setRoundedCorners (false, true, true, false);
    clickFlash.setBounds (header.slotB.getBounds());
    clickFlash.flash (60, 260, 0.4f, 1);
    clickFlash.tick (clock.get() + 60);

    // The bypass veil over the pedal below the header, fully faded in.
    dim.setFillColour (juce::Colours::black);
    dim.setCornerRadius (0.0f);
    // Covers y 64 to 120, the part of the image below the header, whose buttons end at y 49.
    dim.setBounds (0, 64, 512, 56);
    dim.fadeInTo (0.72f);
    dim.tick (clock.get() + 250);

    // The bypass switch while it is held down, under the veil as in the editor.
    ToggleImageButton bypass ("bypassOn");
    // The same image is set for both states. drawOnlyWhileDown limits drawing to the pressed
    // state.
    bypass.onImage = bypass.offImage = embeddedImage ("RUV_PEDALS_CMP_TOGGLE_png");
    bypass.drawOnlyWhileDown = true;
    bypass.setBounds (232, 68, 48, 48);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (bypass.getPosition());
        // Arguments are (not highlighted, down), so the pressed look is drawn. The origin is moved
        // first because paintButton draws in the button's own coordinates.
        bypass.paintButton (g, false, true);
    }

    // The overlays are painted after the bypass switch, so the dim veil lies over it.
    for (auto* overlay : { &presetFlash, &clickFlash, &dim })
        paintComponent (g, *overlay);
}

// Each entry gives an item name, a canvas size and the painter. Each size matches the coordinates
// its painter uses.
const GalleryRegistration controls {
    { "controls/pedal-face", { 512, 528 }, paintPedalFace },
    { "controls/fader-states", { 400, 298 }, paintFaderStates },
    { "controls/button-states", { 480, 480 }, paintButtonStates },
    { "controls/delay-box", { 520, 70 }, paintDelayBoxes },
    { "controls/panels", { 512, 360 }, paintPanels },
    { "controls/overlays", { 512, 120 }, paintOverlays },
};
} // namespace
