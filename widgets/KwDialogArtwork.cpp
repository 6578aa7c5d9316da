/*
 * Paints the dialog pictures in code, except the icon, which is decoded from an embedded resource
 * when there is one. Each function keeps its picture in a static that is filled on the first call
 * and then handed out again. An image is a handle to shared pixels, so a caller that draws into a
 * returned picture changes it for every other user; take a copy first.
 */
#include "widgets/KwDialogArtwork.h"

#include "imaging/embedded/ImageResourceRegistry.h"

#include <functional>

namespace
{
    // The image starts fully transparent, so whatever draw leaves untouched, such as the corners
    // round a pill, lets the background through.
    juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        draw (g, image.getBounds().toFloat());
        return image;
    }

    // The inset of 2 leaves room for the outline, which is 2 wide and centred on the edge. At 194
    // x 62 the body is 190 x 58 with a corner radius of 29, so the ends are half circles.
    void pill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
    {
        const auto body = r.reduced (2.0f);
        g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
        g.fillRoundedRectangle (body, body.getHeight() / 2.0f);
        g.setColour (bottom.darker (0.3f));
        g.drawRoundedRectangle (body, body.getHeight() / 2.0f, 2.0f);
    }
}

namespace KwDialogArtwork
{
    juce::Image applicationIcon()
    {
        // The outcome of the first call is kept for good, whether decoded or drawn.
        static juce::Image icon = []
        {
            int byteCount = 0;
            // A missing, empty or undecodable resource falls through to the drawn icon. A decoded
            // picture keeps its own size; nothing here scales it to 1024.
            if (const void* data = lookupEmbeddedResource ("icon_png", byteCount); data != nullptr && byteCount > 0)
            {
                auto decoded = juce::ImageFileFormat::loadFrom (data, (size_t) byteCount);
                if (decoded.isValid())
                    return decoded;
            }
            return drawn (1024, 1024, [] (juce::Graphics& g, juce::Rectangle<float> r)
            {
                g.setColour (juce::Colour (79, 195, 212));
                g.fillRoundedRectangle (r.reduced (64.0f), 180.0f);
                g.setColour (juce::Colours::white.withAlpha (0.85f));
                g.fillEllipse (r.reduced (300.0f));
            });
        }();
        return icon;
    }

    juce::Image blueButton()
    {
        static juce::Image image = drawn (194, 62, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                          { pill (g, r, juce::Colour (96, 206, 222), juce::Colour (61, 176, 192)); });
        return image;
    }

    juce::Image blueButtonPressed()
    {
        // Same size and shape as the unpressed pill with darker colours, so swapping the two does
        // not shift the button's outline.
        static juce::Image image = drawn (194, 62, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                          { pill (g, r, juce::Colour (51, 150, 165), juce::Colour (40, 125, 138)); });
        return image;
    }

    juce::Image greyButton()
    {
        static juce::Image image = drawn (194, 62, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                          { pill (g, r, juce::Colour (92, 92, 92), juce::Colour (66, 66, 66)); });
        return image;
    }

    juce::Image popoverRowHighlight()
    {
        static juce::Image image = drawn (516, 72, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                          { g.setColour (juce::Colour (129, 129, 129)); g.fillRect (r); });
        return image;
    }

    juce::Image popoverSeparator()
    {
        // The rows are filled with fixed numbers, not the rectangle passed in, so a new picture
        // size has to be changed here as well.
        static juce::Image image = drawn (294, 2, [] (juce::Graphics& g, juce::Rectangle<float>)
        {
            g.setColour (juce::Colour (60, 59, 64));
            g.fillRect (0, 0, 294, 1);
            g.setColour (juce::Colour (96, 97, 100));
            g.fillRect (0, 1, 294, 1);
        });
        return image;
    }

    juce::Image darkBar()
    {
        static juce::Image image = drawn (386, 62, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                          { pill (g, r, juce::Colour (84, 84, 84), juce::Colour (58, 58, 58)); });
        return image;
    }

    juce::Image darkBarPressed()
    {
        static juce::Image image = drawn (386, 62, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                          { pill (g, r, juce::Colour (48, 48, 48), juce::Colour (36, 36, 36)); });
        return image;
    }
}
