/*
 * Draws brush cursors, either into software ARGB pictures or straight onto a graphics context.
 * Both rings stroke one ellipse twice, the wide dark line first, so that a dark rim stays visible
 * on each side of the white one.
 */
#include "dormant/tools/BrushCursor.h"

juce::Image BrushCursor::makeRingPicture (int side, float ringDiameter)
{
    juce::Image picture (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    const juce::Rectangle<float> ring (3.0f, 3.0f, ringDiameter - 6.0f, ringDiameter - 6.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 100));
    g.drawEllipse (ring, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawEllipse (ring, 2.0f);
    return picture;
}

juce::Image BrushCursor::makeDabPicture (const KwImageAlphaByte& dab, int greyBelowOrAt)
{
    const int w = dab.getWidth();
    const int h = dab.getHeight();
    juce::Image picture (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        const std::uint8_t* src = dab.getRowPointer (y);
        auto* row = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));

        for (int x = 0; x < w; ++x)
        {
            const std::uint8_t v = src[x];
            const std::uint8_t grey = v <= greyBelowOrAt ? 150 : 255;
            row[x].setARGB (v, grey, grey, grey);
            // JUCE's ARGB pixels hold premultiplied colour: grey 150 at alpha 100 is stored as
            // about 59.
            row[x].premultiply();
        }
    }

    return picture;
}

void BrushCursor::drawRing (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    const auto ring = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 100));
    g.drawEllipse (ring, 2.0f);
    g.setColour (juce::Colours::white);
    g.drawEllipse (ring, 1.0f);
}
