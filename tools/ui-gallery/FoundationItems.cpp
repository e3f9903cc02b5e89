// Fonts, knob look-and-feels, the hit-box shade and shadow panels.

#include "Gallery.h"

#include "engine/EmbeddedResources.h"
#include "ui/Fonts.h"
#include "ui/HoverAmount.h"
#include "ui/LookAndFeels.h"
#include "ui/ShadowPanel.h"

namespace
{
using namespace velk::gallery;

// Pi * 1.2 to pi * 2.8 is a sweep of 1.6 pi, or 288 degrees, shared by both knob sheets.
constexpr float defaultStartAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float defaultEndAngle = juce::MathConstants<float>::pi * 2.8f;
// The five knob positions drawn in each row, from the start angle to the end angle.
constexpr float positions[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

// Returns an invalid image when the resource is missing, so the caller draws no background.
juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const auto* data = findEmbeddedResource (name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

void paintFontSamples (juce::Graphics& g)
{
    // Each row takes 40 px: an 11 pt title at y, then the 16 pt sample 14 px below it. The six
    // rows leave y at 248.
    const struct
    {
        const char* title;
        juce::Font font;
    } rows[] = {
        { "montserratBoldFont", montserratBoldFont (16.0f) },
        { "montserratMediumFont", montserratMediumFont (16.0f) },
        { "montserratMediumFontWithFallback", montserratMediumFontWithFallback (16.0f) },
        { "jostFont", jostFont (16.0f) },
        { "Font (\"Montserrat Light\")", juce::Font ("Montserrat Light", 16.0f, juce::Font::plain) },
        { "Font () (default sans-serif)", juce::Font (16.0f) },
    };

    int y = 8;
    for (const auto& row : rows)
    {
        g.setColour (juce::Colour (0xffd368ac));
        g.setFont (montserratMediumFont (11.0f));
        g.drawText (row.title, 10, y, 500, 14, juce::Justification::left);

        g.setColour (juce::Colours::white);
        g.setFont (row.font);
        g.drawText ("VELK Compression 0123456789 -12.5 dB", 10, y + 14, 500, 22, juce::Justification::left);
        y += 40;
    }

    // Armenian and Hebrew are not in Montserrat: the box, or the system face where fallback is on.
    const auto foreign = juce::String ("Preset ") + juce::String (juce::CharPointer_UTF8 ("\xd4\xb1\xd5\xa2\xd5\xa3 \xd7\x90\xd7\x91 \xd0\x96\xc3\xa9"));
    // The same text is drawn with and without fallback, 26 px apart, so the two renderings can be
    // compared.
    for (const auto& [title, font] : { std::pair { "no fallback", montserratMediumFont (16.0f) },
                                       std::pair { "with fallback", montserratMediumFontWithFallback (16.0f) } })
    {
        g.setColour (juce::Colour (0xffd368ac));
        g.setFont (montserratMediumFont (11.0f));
        g.drawText (title, 10, y, 100, 22, juce::Justification::left);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (foreign, 110, y, 400, 22, juce::Justification::left);
        y += 26;
    }
    y += 6;

    g.setColour (juce::Colour (0xffe6e7e8));
    // Each size gets a box height + 6 tall and moves y by height + 8. For example, 36 gives a 42
    // px box and a 44 px step.
    for (const auto height : { 9.0f, 12.0f, 24.0f, 36.0f })
    {
        g.setFont (montserratMediumFont (height));
        // One String argument of 0 prints no decimals, so 9.0 shows as "Aa 9".
        g.drawText ("Aa " + juce::String (height, 0), 10, y, 500, (int) height + 6, juce::Justification::left);
        y += (int) height + 8;
    }
}

void paintImageKnobs (juce::Graphics& g)
{
    DromLookAndFeel lnf;

    for (int row = 0; row < 2; ++row)
    {
        juce::Slider slider;
        // Row 1 sets the knob_image property, so it draws the white knob. Row 0 draws with no
        // property, under the "od" caption.
        if (row == 1)
            slider.getProperties().set ("knob_image", "pedals_white");

        for (int i = 0; i < 5; ++i)
        {
            const juce::Rectangle<int> cell (i * 90, row * 100, 90, 100);
            // The look-and-feel is called directly, with the slider only as a source of
            // properties, so the slider is never sized or shown. 13 + 64 + 13 centres the knob in
            // the 90 px cell.
            lnf.drawRotarySlider (g, cell.getX() + 13, cell.getY() + 8, 64, 64, positions[i], defaultStartAngle, defaultEndAngle, slider);
            caption (g, (row == 0 ? "od " : "white ") + juce::String (positions[i], 2), cell.withTrimmedTop (76).withHeight (16));
        }
    }
}

void paintVectorKnobs (juce::Graphics& g)
{
    juce::Slider slider;
    auto& lnf = zarnokWhiteSmallKnobVectorLNF();

    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<int> cell (i * 90, 0, 90, 130);
        // Each column holds two sizes: 32 px at x + 29 and 56 px at x + 17, both centred in the 90
        // px cell.
        lnf.drawRotarySlider (g, cell.getX() + 29, 8, 32, 32, positions[i], defaultStartAngle, defaultEndAngle, slider);
        lnf.drawRotarySlider (g, cell.getX() + 17, 50, 56, 56, positions[i], defaultStartAngle, defaultEndAngle, slider);
        caption (g, juce::String (positions[i], 2), cell.withTrimmedTop (110).withHeight (16));
    }
}

// Gives drawButtonBackground and drawButtonText a fixed hover amount, with no mouse involved.
struct HoverShadeButton : public juce::TextButton, public HoverAmountSource
{
    float amount = 0.0f;
    float getHoverAmount() const override { return amount; }
};

void paintHitboxShade (juce::Graphics& g)
{
    auto lnf = makeHitboxLookAndFeel();
    // 0.001 checks a hover just above zero next to exactly zero.
    const float amounts[] = { 0.0f, 0.001f, 0.3f, 0.6f, 1.0f };

    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<int> cell (i * 130, 0, 130, 90);
        juce::Graphics::ScopedSaveState saved (g);
        // setOrigin adds to the current origin. The button is drawn 5 px into its cell, and the
        // later setOrigin (-5, -5) moves back to the cell corner for the caption. The saved state
        // undoes both before the next cell.
        g.setOrigin (cell.getPosition() + juce::Point<int> (5, 5));

        g.setColour (juce::Colours::white);
        g.setFont (montserratBoldFont (28.0f));
        g.drawText ("VELK", 0, 0, 120, 60, juce::Justification::centred);

        HoverShadeButton button;
        button.setSize (120, 60);
        button.amount = amounts[i];
        // Not highlighted and not down, so the shade comes only from the hover amount.
        lnf->drawButtonBackground (g, button, {}, false, false);
        lnf->drawButtonText (g, button, false, false);

        g.setOrigin (-5, -5);
        caption (g, "hover " + juce::String (amounts[i], 3), { 0, 68, 130, 16 });
    }
}

void paintShadowPanels (juce::Graphics& g)
{
    // The background is stretched to fill the whole 700 x 300 canvas.
    const auto background = embeddedImage ("PEDALS_BG_png");
    if (background.isValid())
        g.drawImage (background, { 0.0f, 0.0f, 700.0f, 300.0f }, juce::RectanglePlacement::fillDestination);

    // A copy of the default style, with only the radius changed.
    auto radius12 = defaultPanelStyle();
    radius12.cornerRadius = 12.0f;

    g.setColour (juce::Colours::black);
    drawShadowPanel (g, { 20.0f, 20.0f, 80.0f, 50.0f }, defaultPanelStyle());
    // A 2 px wide panel, to show how the style copes with a very narrow shape.
    drawShadowPanel (g, { 20.0f, 100.0f, 2.0f, 60.0f }, defaultPanelStyle());
    drawShadowPanel (g, { 130.0f, 20.0f, 200.0f, 120.0f }, radius12);
    drawShadowPanel (g, { 360.0f, 20.0f, 320.0f, 260.0f }, defaultPanelStyle());

    g.setColour (juce::Colours::white);
    g.setFont (montserratMediumFont (14.0f));
    g.drawText ("radius 12", 130, 20, 200, 120, juce::Justification::centred);
    g.drawText ("default style", 360, 20, 320, 260, juce::Justification::centred);
}

// The hover-shade item passes a background colour as a fourth field. The others leave it out.
const GalleryRegistration foundation {
    { "fonts/samples", { 520, 420 }, paintFontSamples },
    { "knobs/image-knobs", { 450, 200 }, paintImageKnobs },
    { "knobs/white-vector-knobs", { 450, 130 }, paintVectorKnobs },
    { "hitbox/hover-shade", { 650, 90 }, paintHitboxShade, juce::Colour (0xff5a5d63) },
    { "panels/shadow-panels", { 700, 300 }, paintShadowPanels },
};
} // namespace
