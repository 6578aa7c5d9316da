/*
 * Checks colour dabs on RGBA pictures, first by calling the paint and erase functions directly and
 * then through the tool that stamps them along a pointer stroke. The direct tests compare pixels
 * with worked values and with an integer formula. The tool tests use ColourRig, where the fake
 * canvas delivers events, the owner lends the picture and the spacing, and the controller logs the
 * rectangles to render. A stamp needs an owner, its picture and a brush.
 */
#include "dormant/tools/ColourDabs.h"
#include "dormant/tools/KwColorBrushTool.h"

#include "imaging/pixels/PixelColour.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    using PixelColour::pack;

    KwRef<KwImageRgbaBytes> pictureOf (int w, int h, std::uint32_t colour)
    {
        auto picture = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (w, h));

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture->setPixel (colour, x, y);

        return picture;
    }

    /** A hard, fully opaque round brush of the given diameter. */
    std::unique_ptr<KwBrush> hardBrush (int size)
    {
        auto brush = std::make_unique<KwBrush> (size, 0.0f, 1.0f);
        // The dab has to be built before the direct tests stamp with it. Softness 0 and opacity 1
        // leave its inside at full strength, so the point's pressure alone sets the coverage.
        brush->buildDab();
        return brush;
    }

    struct PictureOwner : KwColorBrushToolCallback
    {
        KwImageRgbaBytes* getTargetPicture() override { return picture.get(); }
        // Negative means the base class default; 0 is passed on as it is, so that a test can see
        // how the tool copes with an unusable spacing.
        float getDabSpacing (float dabWidth) override { return spacing < 0.0f ? KwColorBrushToolCallback::getDabSpacing (dabWidth) : spacing; }

        KwRef<KwImageRgbaBytes> picture = pictureOf (100, 100, 0);
        float spacing = -1.0f;
    };

    struct ColourRig
    {
        explicit ColourRig (bool erase = false, int brushSize = 9)
            : brush (hardBrush (brushSize)), tool ("colourBrush", {}, {}, {}, erase)
        {
            tool.setCallback (&owner);
            tool.setBrush (brush.get());
            tool.setController (&controller);
            tool.setCanvas (&canvas);
        }

        std::uint32_t at (int x, int y) const { return owner.picture->getPixel (x, y); }

        FakeToolCanvas canvas;
        RecordingLayerCallback controller;
        PictureOwner owner;
        std::unique_ptr<KwBrush> brush;
        KwColorBrushTool tool;
    };
}

TEST (ColourDabs, BlendTheColourThroughTheDabAsTheTableSays)
{
    const auto red = pack (255, 200, 10, 20);
    // Pressure 0.502 is used because 0.502 x 255 is just over 128, which gives the b = 128 of the
    // worked values.
    const struct { const char* name; std::uint32_t pixel, colour; float pressure; bool erase; std::uint32_t expected; } cases[] = {
        { "a full dab replaces any pixel", pack (77, 1, 2, 3), red, 1.0f, false, red },
        { "colour alpha 0 changes nothing", pack (77, 1, 2, 3), pack (0, 200, 10, 20), 1.0f, false, pack (77, 1, 2, 3) },
        { "half over transparent keeps the colour's channels", 0, red, 0.502f, false, pack (128, 200, 10, 20) },
        // b = 128, c = round(127 x 200 / 255) = 100: alpha 228, red (100 x 100 + 128 x 200) / 228 = 156, green 6280 / 228 = 27
        { "half over a translucent pixel", pack (200, 100, 50, 0), red, 0.502f, false, pack (228, 156, 27, 11) },
        // b = 128 over opaque: c = 127, red (127 x 100 + 128 x 200) / 255 = 150
        { "half over an opaque pixel", pack (255, 100, 50, 0), red, 0.502f, false, pack (255, 150, 29, 10) },
        { "an erase below the dab value leaves 0 and the colour", pack (100, 1, 2, 3), 0, 1.0f, true, pack (0, 1, 2, 3) },
        { "an erase lowers the alpha by the dab value", pack (255, 1, 2, 3), 0, 0.1f, true, pack (0, 1, 2, 3) },
    };

    for (const auto& c : cases)
    {
        auto picture = pictureOf (9, 9, c.pixel);
        auto brush = hardBrush (9);
        // The point is the middle of pixel (4, 4). The centre of pixel (0, 0) is about 5.7 away,
        // beyond the radius of 4.5, though inside the dab's square.
        const KwStrokePoint centre (4.5f, 4.5f, c.pressure, 0, 0, 0);

        if (c.erase)
            eraseColourDab (*picture, centre, *brush);
        else
            paintColourDab (*picture, centre, c.colour, *brush);

        EXPECT_EQ (picture->getPixel (4, 4), c.expected) << c.name;
        EXPECT_EQ (picture->getPixel (0, 0), c.pixel) << c.name;   // outside the round dab
    }
}

TEST (ColourDabs, EveryPixelAlphaAndCoverageBlendsExactlyAsTheFormula)
{
    // One row holds every pixel alpha; the channels vary with it. The formula in plain integers.
    auto reference = [] (std::uint32_t pixel, std::uint32_t colour, int a)
    {
        // b is the alpha the dab brings and c below is what remains of the pixel's own; the
        // result's alpha is their sum and the channels are averaged with the same weights. With
        // colour alpha 130, a = 255 and pixel alpha 100: b = 130, c = 49, alpha 179.
        const int b = PixelColour::div255 (PixelColour::alpha (colour) * a);

        // Besides leaving the pixel as it is, this return keeps mix from dividing by zero, as b +
        // c is 0 when the pixel is transparent too.
        if (b == 0)
            return pixel;
        if (b == 255)
            return colour;

        const int c = PixelColour::div255 ((255 - b) * PixelColour::alpha (pixel));
        auto mix = [&] (int p, int q) { return (c * p + b * q) / (b + c); };
        return pack (b + c, mix (PixelColour::red (pixel), PixelColour::red (colour)),
                     mix (PixelColour::green (pixel), PixelColour::green (colour)), mix (PixelColour::blue (pixel), PixelColour::blue (colour)));
    };

    // A hard 3-pixel brush covers the pixel under the point and the one to its right: every
    // second pixel is stamped and checked.
    auto brush = hardBrush (3);
    int mismatches = 0;

    for (const std::uint32_t colour : { pack (255, 200, 10, 20), pack (130, 255, 0, 77), pack (3, 1, 254, 128) })
    {
        for (int a = 1; a <= 255; a += 2)
        {
            auto row = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (512, 1));

            // Test pixels sit in the even columns, so a dab's right neighbour is never one still
            // to be checked; the last, d = 255, is at 510 and its neighbour at 511 still fits.
            for (int d = 0; d < 256; ++d)
                row->setPixel (pack (d, (d * 7) & 255, (d * 13 + 5) & 255, 255 - d), 2 * d, 0);

            for (int d = 0; d < 256; ++d)
            {
                const auto before = row->getPixel (2 * d, 0);
                // Without the added 0.0001, a / 255 x 255 could land just under a and be cut to a
                // - 1. It is worth only 0.0255 of a step, too little to reach a + 1.
                paintColourDab (*row, { (float) (2 * d) + 0.5f, 0.5f, (float) a / 255.0f + 0.0001f, 0, 0, 0 }, colour, *brush);
                mismatches += row->getPixel (2 * d, 0) != reference (before, colour, a) ? 1 : 0;
            }
        }
    }

    EXPECT_EQ (mismatches, 0);
}

TEST (ColourDabs, ADabOnTheCornerChangesOnlyTheQuarterInside)
{
    const auto grey = pack (255, 9, 9, 9);
    auto picture = pictureOf (20, 20, grey);
    auto brush = hardBrush (9);
    paintColourDab (*picture, { 0.0f, 0.0f }, pack (255, 200, 0, 0), *brush);

    EXPECT_EQ (picture->getPixel (0, 0), pack (255, 200, 0, 0));
    EXPECT_EQ (picture->getPixel (3, 0), pack (255, 200, 0, 0));
    EXPECT_EQ (picture->getPixel (5, 0), grey);
    EXPECT_EQ (picture->getPixel (0, 5), grey);

    // Far away or not finite: nothing, and no fault.
    for (const float x : { -1.0e6f, 3.0e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        // 3e9 does not fit a 32-bit int and NaN fails every ordered comparison, so such points
        // have to be turned away before they become pixel indices.
        paintColourDab (*picture, { x, 5.0f }, 0xffffffffu, *brush);
        eraseColourDab (*picture, { x, 5.0f }, *brush);
    }
    EXPECT_EQ (picture->getPixel (10, 5), grey);
}

TEST (KwColorBrushTool, AClickStampsTwiceAndADragEverySpacing)
{
    ColourRig rig;
    rig.tool.setPaintColour (pack (128, 255, 0, 0));
    rig.canvas.click (rig.tool, { 50, 50 });

    // 128 over transparent, then 128 over 128: c = round(127 x 128 / 255) = 64.
    EXPECT_EQ (PixelColour::alpha (rig.at (50, 50)), 192);
    EXPECT_EQ (PixelColour::red (rig.at (50, 50)), 255);
    // The half width is an integer division, 4 + 3 = 7, which gives 50 - 7 = 43 and 50 + 7 = 57.
    EXPECT_EQ (rig.controller.renderUnion(), KwFloatRect (43, 43, 57, 57));   // 9 / 2 + 3 around

    // A spacing of 0 gives way to the default (9 x 0.125): the line is covered end to end.
    ColourRig line;
    line.owner.spacing = 0.0f;
    line.tool.setPaintColour (pack (255, 0, 0, 255));
    line.canvas.stroke (line.tool, { 10, 20 }, { { 90, 20 } });
    for (int x = 10; x <= 90; x += 5)
        EXPECT_EQ (line.at (x, 20), pack (255, 0, 0, 255)) << x;
    EXPECT_EQ (line.at (50, 30), 0u);
    // The next dab would be at 91, past the release at 90, and the remaining 0.125 px gets no
    // closing dab, so the right edge is 89.875 + 7.
    EXPECT_EQ (line.tool.getStrokeBounds(), KwFloatRect (3, 13, 96.875f, 27));   // the last dab at 10 + 71 x 1.125

    // The eraser takes the painted line away again.
    line.tool.setCallback (nullptr);
    ColourRig eraser (true);
    // Both owners now refer to the same picture, so the eraser works on the pixels painted above.
    eraser.owner.picture = line.owner.picture;
    eraser.canvas.stroke (eraser.tool, { 10, 20 }, { { 90, 20 } });
    EXPECT_EQ (PixelColour::alpha (eraser.at (50, 20)), 0);
    // Erasing lowers only the alpha; the colour channels stay behind in the transparent pixel.
    EXPECT_EQ (PixelColour::blue (eraser.at (50, 20)), 255);
}

TEST (KwColorBrushTool, WithoutOwnerPictureOrBrushNothingIsStamped)
{
    ColourRig noPicture;
    noPicture.owner.picture = nullptr;
    noPicture.canvas.stroke (noPicture.tool, { 10, 10 }, { { 60, 10 } });
    EXPECT_TRUE (noPicture.controller.renders.empty());

    ColourRig noBrush;
    noBrush.tool.setBrush (nullptr);
    noBrush.tool.setActive (true);
    noBrush.canvas.stroke (noBrush.tool, { 10, 10 }, { { 60, 10 } });
    EXPECT_EQ (noBrush.at (10, 10), 0u);

    ColourRig noOwner;
    noOwner.tool.setCallback (nullptr);
    noOwner.canvas.click (noOwner.tool, { 10, 10 });
    EXPECT_TRUE (noOwner.controller.renders.empty());
}

TEST (KwColorBrushTool, TheCursorIsTheDabUpToTheSystemsLimitThenADrawnRing)
{
    ColourRig rig;
    // The zoom is in place before activation, when the cursor is chosen from brush size x zoom.
    rig.canvas.zoom = 4.0f;
    rig.tool.setActive (true);   // 9 x 4 = 36 pixels: a mouse cursor
    EXPECT_FALSE (rig.tool.drawsRingOverlay());
    EXPECT_NE (rig.canvas.cursor, juce::MouseCursor (juce::MouseCursor::NoCursor));
    EXPECT_NE (rig.canvas.cursor, juce::MouseCursor (juce::MouseCursor::NormalCursor));

    ColourRig large (false, 80);
    large.canvas.zoom = 2.0f;     // 160 pixels
    large.tool.setActive (true);
    EXPECT_TRUE (large.tool.drawsRingOverlay());
    EXPECT_EQ (large.canvas.cursor, juce::MouseCursor (juce::MouseCursor::NoCursor));

    // The ring is drawn around the pointer's position, so a move has to come before the overlay is
    // painted.
    large.canvas.move (large.tool, PointerRecord::at ({ 100, 100 }));
    juce::Image overlay (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    {
        juce::Graphics g (overlay);
        large.tool.paintOverlay (g, { 0, 0, 200, 200 });
    }
    EXPECT_GT (overlay.getPixelAt (180, 100).getBrightness(), 0.5f);   // radius 80
    EXPECT_TRUE (overlay.getPixelAt (100, 100).isTransparent());
}

TEST (KwColorBrushTool, ThePictureShowsOverTheCanvasWhilePressing)
{
    ColourRig rig;
    rig.tool.setPaintColour (pack (255, 0, 255, 0));
    auto e = PointerRecord::at ({ 50, 50 });
    rig.canvas.down (rig.tool, e);

    auto paint = [&rig]
    {
        // A fresh transparent image on each call keeps what is painted during the press from
        // showing up in the check after the release.
        juce::Image overlay (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
        juce::Graphics g (overlay);
        rig.tool.paintOverlay (g, { 0, 0, 100, 100 });
        return overlay.getPixelAt (50, 50);
    };

    EXPECT_EQ (paint(), juce::Colour (0, 255, 0));
    rig.canvas.up (rig.tool, e);
    EXPECT_TRUE (paint().isTransparent());
}
