/*
 * Turns a picture description into encoded bytes. renderPicture allocates a software image, lets
 * the spec's painter draw into it and passes the result to encode, which writes PNG or JPEG into
 * memory. renderApplicationIcon follows the same route but draws its own fixed 512 x 512 scene,
 * back to front, with bloom supplying the paint blobs. entitlementsPlist stands apart and returns
 * a constant text as bytes. A failed or impossible rendering comes back as an empty block.
 */
#include "Faces.h"
#include "Glyphs.h"
#include "Pictures.h"
#include "Style.h"

using namespace UiStyle;

namespace
{
    /** A wet bloom: an irregular, smoothly closed blob around (cx, cy). */
    juce::Path bloom (juce::Random& rng, float cx, float cy, float radius)
    {
        constexpr int points = 14;
        juce::Point<float> rim[points];
        for (int i = 0; i < points; ++i)
        {
            const float a = (float) i * juce::MathConstants<float>::twoPi / (float) points;
            // The radius wobbles between 0.78 and 1.18 times the nominal one, which gives the
            // uneven outline. This takes 14 draws from the caller's generator for one blob.
            const float r = radius * (0.78f + 0.4f * rng.nextFloat());
            rim[i] = { cx + r * std::cos (a), cy + r * 0.82f * std::sin (a) };
        }
        juce::Path p;
        // The outline runs through the midpoints between neighbouring rim points and uses the rim
        // points themselves as curve controls, so adjoining curves share a tangent and no corner
        // shows. It starts between points 13 and 0, exactly where the last curve ends.
        p.startNewSubPath ((rim[points - 1] + rim[0]) * 0.5f);
        for (int i = 0; i < points; ++i)
            p.quadraticTo (rim[i], (rim[i] + rim[(i + 1) % points]) * 0.5f);
        p.closeSubPath();
        return p;
    }

    juce::MemoryBlock encode (const juce::Image& image, bool jpeg)
    {
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out (bytes, false);
        bool written = false;
        if (jpeg)
        {
            juce::JPEGImageFormat format;
            format.setQuality (0.86f);
            written = format.writeImageToStream (image, out);
        }
        else
        {
            juce::PNGImageFormat format;
            written = format.writeImageToStream (image, out);
        }
        // Flushing trims the block to the bytes really written. It has to come before bytes is
        // copied into the return value, because the stream is still alive at that point.
        out.flush();
        return written ? bytes : juce::MemoryBlock();
    }
}

juce::MemoryBlock renderPicture (const PictureSpec& picture, juce::Image* drawnOut)
{
    // A size of zero or less, or a spec without a painter, gives an empty block, and drawnOut is
    // left untouched.
    if (picture.width <= 0 || picture.height <= 0 || ! picture.paint)
        return {};

    // JPEG has no alpha channel, so it gets an RGB image. The software image type keeps the pixels
    // in ordinary memory.
    juce::Image image (picture.jpeg ? juce::Image::RGB : juce::Image::ARGB, picture.width, picture.height, true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        if (picture.jpeg)
            g.fillAll (panelFill);
        picture.paint (g, image.getBounds().toFloat());
    }
    // The assignment shares the pixel data rather than copying it. It comes before encoding, so
    // the caller gets the image even when encoding fails.
    if (drawnOut != nullptr)
        *drawnOut = image;
    return encode (image, picture.jpeg);
}

juce::MemoryBlock renderApplicationIcon (juce::Image* drawnOut)
{
    // A rounded dark tile with a watercolour wash in the set's turquoise, laid in soft
    // overlapping blooms, and a brush whose wet tip touches the wash.
    juce::Image image (juce::Image::ARGB, 512, 512, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        const juce::Rectangle<float> tile (28, 24, 456, 456);
        // The soft shadow is twelve faint layers, widest first. Twelve overlap near the tile and
        // reach about 0.35 opacity, while at the outer rim there is one layer of 0.035.
        for (int i = 12; i >= 1; --i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.035f));
            g.fillRoundedRectangle (tile.translated (0.0f, 6.0f).expanded ((float) i * 0.9f), 96.0f + (float) i);
        }
        g.setGradientFill (juce::ColourGradient (panelLight, 0, tile.getY(), panelDeep, 0, tile.getBottom(), false));
        g.fillRoundedRectangle (tile, 96.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRoundedRectangle (tile.reduced (2.0f), 94.0f, 3.0f);

        // The paper: a warm off-white sheet, slightly turned.
        juce::Path paper;
        // The sheet is built around the origin so that the rotation turns it about its own centre
        // before it is moved into place.
        paper.addRoundedRectangle (-150.0f, -120.0f, 300.0f, 240.0f, 10.0f);
        paper.applyTransform (juce::AffineTransform::rotation (-0.08f).translated (248.0f, 272.0f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (paper, juce::AffineTransform::translation (0.0f, 8.0f));
        g.setColour (juce::Colour (244, 240, 230));
        g.fillPath (paper);

        // The wash: blooms of thinned pigment, darker at their edges as watercolour dries.
        g.saveState();
        g.reduceClipRegion (paper);
        // A fixed seed makes the wash come out the same on each run. The order of the draws
        // matters: adding or moving one changes the blooms that follow.
        juce::Random rng (1987);
        const juce::Colour pigments[] = { turquoise, juce::Colour (52, 140, 170), juce::Colour (120, 205, 200), gold };
        for (int i = 0; i < 22; ++i)
        {
            const float cx = 120.0f + rng.nextFloat() * 250.0f;
            // The last term tilts the wash: at cx = 120 the centre lies between 215 and 355, at cx
            // = 370 it lies 55 higher.
            const float cy = 215.0f + rng.nextFloat() * 140.0f - (cx - 120.0f) * 0.22f;
            const float radius = 28.0f + rng.nextFloat() * 50.0f;
            // Blooms 6, 13 and 20 are gold; the others cycle through the three blue-green
            // pigments.
            const auto pigment = pigments[i % 7 == 6 ? 3 : i % 3];
            const auto blob = bloom (rng, cx, cy, radius);
            g.setGradientFill (juce::ColourGradient (pigment.withAlpha (0.10f), cx, cy, pigment.withAlpha (0.30f), cx + radius, cy, true));
            g.fillPath (blob);
            g.setColour (pigment.withAlpha (0.35f));   // pigment gathers at the drying edge
            g.strokePath (blob, juce::PathStrokeType (2.5f));
        }
        g.restoreState();

        // The brush: a wooden handle, a metal ferrule and a wet turquoise tip.
        const auto place = juce::AffineTransform::rotation (0.72f).translated (330.0f, 150.0f);
        juce::Path handle;
        handle.addRoundedRectangle (-13.0f, -170.0f, 26.0f, 150.0f, 13.0f);
        juce::Path ferrule;
        ferrule.addRoundedRectangle (-15.0f, -24.0f, 30.0f, 46.0f, 4.0f);
        juce::Path tip;
        tip.startNewSubPath (-15.0f, 22.0f);
        tip.cubicTo (-22.0f, 60.0f, -6.0f, 92.0f, 0.0f, 112.0f);
        tip.cubicTo (6.0f, 92.0f, 22.0f, 60.0f, 15.0f, 22.0f);
        tip.closeSubPath();
        // The three parts share one local origin, so the same transform keeps them joined. The
        // tip's end at (0, 112) lands near (256, 234), on the paper.
        for (auto* path : { &handle, &ferrule, &tip })
            path->applyTransform (place);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (handle, juce::AffineTransform::translation (6.0f, 10.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (70, 48, 36), 290, 60, juce::Colour (150, 98, 64), 350, 120, false));
        g.fillPath (handle);
        g.setGradientFill (juce::ColourGradient (juce::Colour (230, 230, 230), 300, 160, juce::Colour (130, 130, 130), 330, 190, false));
        g.fillPath (ferrule);
        g.setGradientFill (juce::ColourGradient (juce::Colour (40, 40, 40), 300, 200, turquoise, 240, 260, false));
        g.fillPath (tip);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (tip, juce::PathStrokeType (2.0f));
    }
    if (drawnOut != nullptr)
        *drawnOut = image;
    return encode (image, false);
}

juce::MemoryBlock entitlementsPlist()
{
    const char* plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>com.apple.security.app-sandbox</key>\n"
        "\t<true/>\n"
        "\t<key>com.apple.security.files.user-selected.read-write</key>\n"
        "\t<true/>\n"
        "\t<key>com.apple.security.network.client</key>\n"
        "\t<true/>\n"
        "</dict>\n"
        "</plist>\n";
    // strlen leaves out the terminating zero, so the block holds the text alone.
    return juce::MemoryBlock (plist, std::strlen (plist));
}
