/*
 * Look-and-feels that send every font to an embedded typeface and draw the pedal knob from an
 * embedded picture turned to the slider position. They also draw a small vector knob as a disc
 * with a dot, and give hitbox buttons a dark rounded fill that scales with hover. One callout
 * look-and-feel is shared for as long as any caller holds it.
 */
#include "ui/LookAndFeels.h"

#include "engine/EmbeddedResources.h"
#include "ui/Fonts.h"
#include "ui/HoverAmount.h"
#include "ui/Palette.h"

namespace
{
juce::Image decodeEmbeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = findEmbeddedResource (resourceName, size);
    // A resource that is not found gives an invalid image, which the knob drawing treats as having
    // no picture.
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

// The framework's own answer only if even Montserrat Medium could not be made: JUCE must get a typeface.
juce::Typeface::Ptr embeddedTypefaceOrMedium (juce::LookAndFeel& lnf, const juce::Font& font)
{
    // Try the typeface picked by name first, then Montserrat Medium, and only then the framework's
    // own lookup.
    if (auto face = embeddedTypefaceForName (font))
        return face;

    if (auto medium = embeddedTypeface (EmbeddedTypeface::montserratMedium))
        return medium;

    return lnf.juce::LookAndFeel::getTypefaceForFont (font);
}
} // namespace

//==============================================================================
juce::Typeface::Ptr ZarGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    return embeddedTypefaceOrMedium (*this, font);
}

//==============================================================================
DromLookAndFeel::DromLookAndFeel()
{
    ensureEmbeddedTypefaces();
    knobImage = decodeEmbeddedImage ("RUV_PEDALS_OD_KNOB_png");
    whiteKnobImage = decodeEmbeddedImage ("PEDALS_WHITE_KNOB_png");
}

juce::Typeface::Ptr DromLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // After the first call this does nothing, because the typefaces already exist as a
    // function-local static.
    ensureEmbeddedTypefaces();
    return embeddedTypefaceOrMedium (*this, font);
}

void DromLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The knob_image property "pedals_white" selects the white picture only if it decoded;
    // anything else uses the standard knob.
    const auto wantsWhite = slider.getProperties()["knob_image"].toString() == "pedals_white";
    const auto& image = (wantsWhite && whiteKnobImage.isValid()) ? whiteKnobImage : knobImage;

    // Without a usable picture, the framework's default knob is drawn instead.
    if (! image.isValid() || image.getWidth() == 0 || image.getHeight() == 0)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    // One picture turned as a whole about its centre, scaled to fit and centred in the bounds.
    const auto iw = (float) image.getWidth(), ih = (float) image.getHeight();
    // For example, a sliderPos of 0.5 gives the angle halfway between the start and end angles.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // For example, a 100×100 picture in 60×40 bounds gives s = min(0.4, 0.6) = 0.4. The picture
    // becomes 40×40, offset (60 − 40) / 2 = 10 pixels across and 0 down.
    const auto s = juce::jmin ((float) height / ih, (float) width / iw);

    // Rotating about the picture's own centre before scaling and translating keeps the knob in
    // place while it turns.
    const auto transform = juce::AffineTransform::rotation (angle, iw / 2.0f, ih / 2.0f)
                               .scaled (s)
                               .translated ((float) x + ((float) width - s * iw) / 2.0f,
                                            (float) y + ((float) height - s * ih) / 2.0f);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform, false);
}

//==============================================================================
ZarnokWhiteSmallKnobVectorLNF& zarnokWhiteSmallKnobVectorLNF()
{
    // Built on the first call and kept until the program exits.
    static ZarnokWhiteSmallKnobVectorLNF instance;
    return instance;
}

void ZarnokWhiteSmallKnobVectorLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                      juce::Slider&)
{
    // The disc's diameter is the smaller side of the bounds, centred in them.
    const auto d = (float) juce::jmin (width, height);
    const auto cx = (float) x + (float) width / 2.0f, cy = (float) y + (float) height / 2.0f;
    const auto r = d / 2.0f;

    g.setColour (juce::Colour (0xffe6e7e8));
    g.fillEllipse (cx - r, cy - r, d, d);

    // Measured from the middle of the rotary range, so that the middle points straight up.
    const auto a = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle)
                   - (rotaryStartAngle + rotaryEndAngle) / 2.0f - juce::MathConstants<float>::halfPi;
    // For example, r = 20 gives a 5-pixel dot whose centre is 12.5 pixels from the disc's centre.
    const auto dot = r / 4.0f;
    const auto dx = cx + std::cos (a) * 0.625f * r, dy = cy + std::sin (a) * 0.625f * r;

    g.setColour (palette::darkGrey);
    g.fillEllipse (dx - dot / 2.0f, dy - dot / 2.0f, dot, dot);
}

//==============================================================================
void ZarnokHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool isHighlighted, bool isDown)
{
    float hover = 0.0f;

    // Buttons that expose HoverAmountSource use their animated amount and ignore the framework's
    // highlight flags. Other buttons get a full fill while highlighted or pressed.
    if (const auto* source = dynamic_cast<const HoverAmountSource*> (&button))
    {
        hover = source->getHoverAmount();
        // Written as a negation so that NaN also counts as no hover and draws nothing.
        if (! (hover > 0.001f))
            return;
    }
    else if (isHighlighted || isDown)
    {
        hover = 1.0f;
    }
    else
    {
        return;
    }

    // For example, a hover of 0.5 gives the fill an alpha of 0.4.
    g.setColour (palette::nearBlack.withAlpha (0.8f * juce::jmin (hover, 1.0f)));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 12.0f);
}

std::unique_ptr<ZarnokHitboxLNF> makeHitboxLookAndFeel() { return std::make_unique<ZarnokHitboxLNF>(); }

//==============================================================================
std::shared_ptr<TransparentCalloutLookAndFeel> SharedCalloutLookAndFeel()
{
    struct Holder
    {
        juce::SpinLock lock;
        // A weak pointer keeps the look-and-feel alive only while some caller holds it. After the
        // last holder lets go, the next call makes a fresh one.
        std::weak_ptr<TransparentCalloutLookAndFeel> instance;
    };

    static Holder holder;

    // juce::SpinLock spins 20 times, then yields between attempts.
    const juce::SpinLock::ScopedLockType sl (holder.lock);

    // The lock makes the check and the creation a single step, so two threads cannot each create
    // their own instance.
    if (auto existing = holder.instance.lock())
        return existing;

    auto created = std::make_shared<TransparentCalloutLookAndFeel>();
    holder.instance = created;
    return created;
}
