/*
 * Compares snapshots of the canvas, byte for byte, with a reference drawn by the helpers here. A
 * ReferenceScene holds framework copies of the picture, overlay and mask; referenceSnapshot paints
 * it whole and referenceRepaint paints a part over an earlier snapshot, both through
 * referencePaint, and countDifferences checks the result. Because the canvas keeps its drawn
 * pixels, a test has to change the canvas and the scene alike before it takes the next snapshot.
 * The last test works without a reference and checks single red values after new renders.
 */
#include "CanvasTestSupport.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/formats/JuceImageConversion.h"

#include <cmath>
#include <cstring>

// The canvas keeps what it paints inside the picture's rectangle as a view picture drawn in row
// bands. Its snapshots must hold the very bytes of the drawing it replaced, which is kept below
// as the reference: the shadow, the kept checkerboard, the background fill and the pictures
// drawn straight into the snapshot.
namespace
{
    // A red tint of about 35 percent: 89 is the alpha in the lowest byte and 255 the red in the
    // next, the byte order of the pictures here.
    constexpr std::uint32_t referenceMaskTint = 89u | (255u << 8);

    /** The framework copies the canvas draws, made the way the canvas makes them. */
    struct ReferenceScene
    {
        juce::Image shown, overlay, mask;
        // White with alpha 0, so the background fill leaves the checkerboard as it is until a test
        // sets another colour.
        juce::Colour background { (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 0 };
    };

    /** A picture copied whole into a fresh framework picture (a cache refreshed in place). */
    juce::Image refreshedCopy (const KwImageRgbaBytes& picture)
    {
        juce::Image image (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), false);
        auto all = picture.getFullRect();
        copyRectToImage (picture, image, all);
        return image;
    }

    /** A picture converted for showing (a picture the canvas has not shown before). */
    juce::Image shownCopy (const KwImageRgbaBytes& picture)
    {
        juce::Image image;
        toImage (picture, image);
        return image;
    }

    juce::Image tintedMaskCopy (const KwImageAlphaByte& mask)
    {
        auto tinted = KwImageRgbaBytes::create (mask.getWidth(), mask.getHeight());
        // The picture must start clear, as the tint is painted onto what is there already.
        tinted->clear();
        tinted->paintColourThroughMask (referenceMaskTint, mask);
        return refreshedCopy (*tinted);
    }

    // Works out the view rectangle with fractions cut off towards zero: offsets of -150.5 and
    // -90.25 become -150 and -90. KwFloatRect edges are the last pixel inside, hence the - 1
    // before and the + 1 after: 301 x 203 at zoom 1 and offset 40, 30 runs 0..300 by 0..202 and
    // ends as 40, 30 to 341, 233, again 301 x 203.
    juce::Rectangle<int> referencePictureRect (GenericAppDocument& canvas, const juce::Image& shown)
    {
        const float zoom = canvas.getZoom();
        KwFloatRect r (0, 0, (float) shown.getWidth() - 1.0f, (float) shown.getHeight() - 1.0f);
        r.fitAspectInto ({ 0, 0, (float) (int) ((float) shown.getWidth() * zoom) - 1.0f,
                           (float) (int) ((float) shown.getHeight() * zoom) - 1.0f });
        const int dx = (int) canvas.getOffsetX();
        const int dy = (int) canvas.getOffsetY();
        return juce::Rectangle<int>::leftTopRightBottom ((int) r.left + dx, (int) r.top + dy,
                                                         (int) r.right + dx + 1, (int) r.bottom + dy + 1);
    }

    // The first fill is opaque, so the tile hides what lies under it. The two greys at 40 percent
    // over 120 come out at about 164 and 123, in squares of 8 pixels.
    juce::Image referenceCheckerTile()
    {
        juce::Image tile (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
        juce::Graphics g (tile);
        g.fillAll (juce::Colour (120, 120, 120));
        g.setColour (juce::Colour::greyLevel (0.9f).withAlpha (0.4f));
        g.fillRect (0, 0, 8, 8);
        g.fillRect (8, 8, 8, 8);
        g.setColour (juce::Colour::greyLevel (0.5f).withAlpha (0.4f));
        g.fillRect (8, 0, 8, 8);
        g.fillRect (0, 8, 8, 8);
        return tile;
    }

    juce::Image referenceCheckerboard (int width, int height)
    {
        juce::Image board (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        juce::Graphics g (board);
        g.setTiledImageFill (referenceCheckerTile(), 0, 0, 1.0f);
        g.fillRect (0, 0, width, height);
        return board;
    }

    // The corner pieces are drawn at half their pixel size around an inset frame: a picture
    // rectangle of 40, 30 to 341, 233 gives L = 45, T = 35, E = 337 and B = 229, so the top strip
    // is 292 wide. The pieces reach a few pixels under the picture, which is painted over them
    // later.
    void referenceShadow (juce::Graphics& g, juce::Rectangle<int> r)
    {
        const juce::Image topLeft = getInterfaceImage ("doc_shadow-up-L"), topRight = getInterfaceImage ("doc_shadow-up-R"),
                          bottomLeft = getInterfaceImage ("doc_shadow-low-L"), bottomRight = getInterfaceImage ("doc_shadow-low-R"),
                          top = getInterfaceImage ("doc_shadow-cntr-T"), bottom = getInterfaceImage ("doc_shadow-cntr-B"),
                          left = getInterfaceImage ("doc_shadow-cntr-L"), right = getInterfaceImage ("doc_shadow-cntr-R");
        const int L = r.getX() + 5, T = r.getY() + 5, E = r.getRight() - 1 - 3, B = r.getBottom() - 1 - 3;

        auto half = [] (const juce::Image& image) { return juce::Point<int> (image.getWidth() / 2, image.getHeight() / 2); };
        auto draw = [&g] (const juce::Image& image, int x, int y, int w, int h)
        {
            // A missing image has no size, and a very small picture makes E - L or B - T negative;
            // either way the piece is skipped.
            if (image.isValid() && w > 0 && h > 0)
                g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
        };

        g.setOpacity (0.7f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        draw (topLeft, L - half (topLeft).x, T - half (topLeft).y, half (topLeft).x, half (topLeft).y);
        draw (topRight, E, T - half (topRight).y, half (topRight).x, half (topRight).y);
        draw (bottomLeft, L - half (bottomLeft).x, B, half (bottomLeft).x, half (bottomLeft).y);
        draw (bottomRight, E, B, half (bottomRight).x, half (bottomRight).y);
        draw (top, L, T - half (top).y, E - L, half (top).y);
        draw (bottom, L, B, E - L, half (bottom).y);
        draw (left, L - half (left).x, T, half (left).x, B - T);
        draw (right, E, T, half (right).x, B - T);
        g.setOpacity (1.0f);
    }

    /** The canvas's direct drawing (the kept checkerboard at scale 1, else the tile). */
    void referencePaint (juce::Graphics& g, GenericAppDocument& canvas, const ReferenceScene& scene, float scale)
    {
        const auto r = referencePictureRect (canvas, scene.shown);
        referenceShadow (g, r);

        // Board and tile both start their pattern at the rectangle's corner, so the squares move
        // with the picture. An empty rectangle cannot give the board a size and goes the other
        // way.
        if (scale == 1.0f && ! r.isEmpty())
        {
            g.drawImageAt (referenceCheckerboard (r.getWidth(), r.getHeight()), r.getX(), r.getY());
        }
        else
        {
            g.setTiledImageFill (referenceCheckerTile(), r.getX(), r.getY(), 1.0f);
            g.fillRect (r);
        }

        g.setColour (scene.background);
        g.fillRect (r);
        // Images are drawn with the alpha of the current colour. Without this reset the default
        // background, alpha 0, would make the picture, overlay and mask vanish.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (scene.shown, r.toFloat(), juce::RectanglePlacement::stretchToFit);

        if (scene.overlay.isValid())
            g.drawImage (scene.overlay, r.toFloat(), juce::RectanglePlacement::stretchToFit);

        if (scene.mask.isValid())
            g.drawImage (scene.mask, r.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    /** The canvas's snapshot of area at scale as its direct drawing made it. */
    juce::Image referenceSnapshot (GenericAppDocument& canvas, const ReferenceScene& scene, juce::Rectangle<int> area, float scale = 1.0f)
    {
        const int w = juce::roundToInt (scale * (float) area.getWidth()), h = juce::roundToInt (scale * (float) area.getHeight());
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);

        // The factor uses the rounded size: 400 x 300 at 1.5 gives 600 x 450. For a part at scale
        // 1 it is 300 / 300 = 1 and changes nothing.
        if (w != canvas.getWidth() || h != canvas.getHeight())
            g.addTransform (juce::AffineTransform::scale ((float) w / (float) area.getWidth(), (float) h / (float) area.getHeight()));

        // Set after the scale, so it counts in canvas units: for a part at 13, 7 that canvas pixel
        // lands at 0, 0 of the image.
        g.setOrigin (-area.getPosition());
        referencePaint (g, canvas, scene, scale);
        return image;
    }

    /** A whole snapshot after the direct drawing repainted part of it (what the screen showed). */
    void referenceRepaint (juce::Image& snapshot, GenericAppDocument& canvas, const ReferenceScene& scene, juce::Rectangle<int> part)
    {
        // Nothing is cleared first. Inside the picture's rectangle the opaque checkerboard
        // replaces the old pixels; the translucent shadow outside would darken with each pass, so
        // the part has to lie within the picture. An empty part leaves the snapshot as it was.
        juce::Graphics g (snapshot);
        g.reduceClipRegion (part);
        referencePaint (g, canvas, scene, 1.0f);
    }

    /** The number of pixels where two snapshots of one size differ (the first few reported). */
    int countDifferences (const juce::Image& actual, const juce::Image& expected, const juce::String& what)
    {
        EXPECT_EQ (actual.getBounds(), expected.getBounds()) << what;

        // A size mismatch returns -1, which fails the callers' comparison with 0 and keeps the
        // loop from reading past the smaller image.
        if (actual.getBounds() != expected.getBounds())
            return -1;

        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
        int differing = 0;

        // The count goes up for every differing pixel, as differing++ runs before its old value is
        // compared with 3; just the report stops after three.
        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
                if (std::memcmp (a.getPixelPointer (x, y), e.getPixelPointer (x, y), 4) != 0 && differing++ < 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << a.getPixelColour (x, y).toDisplayString (true)
                                  << ", the direct drawing " << e.getPixelColour (x, y).toDisplayString (true);

        return differing;
    }

    /** A photo whose alpha runs from 0 to 255 across it. */
    KwRef<KwImageRgbaBytes> translucentPhoto (int width, int height)
    {
        auto picture = TestPictures::makePhotoLike (width, height, 5);

        // Alpha is byte 0. At width 301 column 0 gets 0, column 150 gets 38250 / 300 = 127 and
        // column 300 gets 255. The width has to be at least 2, as width - 1 divides.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture->getRowPointer (y)[x * 4] = (std::uint8_t) ((x * 255) / (width - 1));

        return picture;
    }

    /** The view each case shows: zoom < 0 fits the picture in the canvas. */
    struct ViewCase
    {
        const char* name;
        float zoom, offsetX, offsetY;
    };

    // At zoom 2 the 301 x 203 picture is about 602 x 406 and starts at -150, -90, so it overhangs
    // the 400 x 300 canvas on all sides. At 3.7 it starts at 200, 150 and just its top left part
    // shows.
    const ViewCase viewCases[] = {
        { "fitted", -1.0f, 0.0f, 0.0f },
        { "actual size", 1.0f, 40.0f, 30.0f },
        { "zoomed out, fractional offsets", 0.5f, 12.7f, 33.2f },
        { "zoomed in, off the top left", 2.0f, -150.5f, -90.25f },
        { "zoomed in, off the bottom right", 3.7f, 200.0f, 150.6f },
    };

    void showCase (GenericAppDocument& canvas, const ViewCase& c)
    {
        if (c.zoom < 0.0f)
            canvas.fitInWindow (false);
        else
            canvas.getViewModel().setView (c.zoom, c.offsetX, c.offsetY);
    }
}

TEST (ViewPicture, SnapshotsHoldTheBytesOfTheDirectDrawingForEveryBandCount)
{
    GenericAppDocument canvas;
    canvas.setSize (400, 300);

    // Opaque pictures, then a translucent one with an overlay, a mask and a background colour.
    for (const bool layered : { false, true })
    {
        auto picture = layered ? translucentPhoto (301, 203) : TestPictures::makePhotoLike (301, 203, 2);
        ReferenceScene scene;
        // The same canvas serves both passes, and the overlay, mask and colour of the second are
        // not removed, so the opaque pass has to come first.
        canvas.setImage (picture);
        scene.shown = shownCopy (*picture);

        if (layered)
        {
            auto replacement = translucentPhoto (301, 203);
            canvas.setReplacementImage (replacement);
            scene.shown = refreshedCopy (*replacement);

            auto overlay = TestPictures::makeSolid (150, 100, 0x60A03010u);
            canvas.setOverlayImage (overlay);
            scene.overlay = refreshedCopy (*overlay);

            // The values jump by 37 from column to column and wrap at 256, so x = 7 in row 0 is
            // 259 - 256 = 3. Such uneven neighbours make a shifted sample show up in the bytes.
            auto mask = KwImageAlphaByte::create (30, 20);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x)
                    mask->getRowPointer (y)[x] = (std::uint8_t) ((x * 37 + y * 11) & 0xFF);
            canvas.setMaskOverlay (mask);
            scene.mask = tintedMaskCopy (*mask);

            scene.background = juce::Colour ((juce::uint8) 40, (juce::uint8) 90, (juce::uint8) 200, (juce::uint8) 128);
            canvas.setBackgroundColour (scene.background);
        }

        for (const auto& c : viewCases)
        {
            showCase (canvas, c);
            const auto expectedWhole = referenceSnapshot (canvas, scene, canvas.getLocalBounds());

            // A paint of part of the canvas shows the kept pixels of the whole drawing inside the
            // picture's rectangle (the direct drawing of a part stepped its samples from the
            // part's edge) and the part's own drawing of the shadow around it.
            const juce::Rectangle<int> part (13, 7, 300, 250);
            auto expectedPart = referenceSnapshot (canvas, scene, part);
            const auto inside = referencePictureRect (canvas, scene.shown).getIntersection (part);

            // Actual size as an example: the picture at 40, 30 to 341, 233 meets the part at 13, 7
            // to 313, 257 in a block of 273 x 203, which is pasted at 27, 23.
            if (! inside.isEmpty())
                juce::Graphics (expectedPart).drawImageAt (expectedWhole.getClippedImage (inside), inside.getX() - part.getX(), inside.getY() - part.getY());

            for (int bands : { 1, 3, 7, 0 })
            {
                canvas.getViewPicture().setBandCount (bands);
                // Drops the kept pixels; otherwise a new band count could be answered with the
                // drawing of the one before.
                canvas.getViewPicture().invalidate();
                const juce::String what = juce::String (c.name) + (layered ? ", layered" : ", opaque") + ", " + juce::String (bands) + " bands";

                const auto whole = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
                EXPECT_EQ (countDifferences (whole, expectedWhole, what), 0) << what;
                EXPECT_EQ (countDifferences (canvas.createComponentSnapshot (part, false), expectedPart, what + ", part"), 0) << what;

                if (bands == 0 && c.zoom < 0.0f)
                    keepSnapshot (whole, layered ? "view-picture-layered.png" : "view-picture-opaque.png");
            }

            // A scaled paint draws everything itself, as before.
            const juce::String what = juce::String (c.name) + (layered ? ", layered" : ", opaque") + ", scaled";
            EXPECT_EQ (countDifferences (canvas.createComponentSnapshot (canvas.getLocalBounds(), false, 1.5f),
                                         referenceSnapshot (canvas, scene, canvas.getLocalBounds(), 1.5f), what), 0) << what;
        }
    }

    canvas.getViewPicture().setBandCount (0);
}

TEST (ViewPicture, ARegionUpdateRedrawsOnlyTheRectangleItReachesAsARepaintOfItWould)
{
    GenericAppDocument canvas;
    canvas.setSize (400, 300);
    auto picture = TestPictures::makePhotoLike (301, 203, 3);
    canvas.setImage (picture);
    ReferenceScene scene;
    auto cache = shownCopy (*picture);
    // juce::Image copies share their pixels, so the later copies into cache change scene.shown as
    // well.
    scene.shown = cache;

    // A single pixel (its blend reaches the view pixels around it) and a brush-sized block.
    const KwFloatRect regions[] = { { 120, 77, 120, 77 }, { 40, 150, 90, 180 } };

    for (const auto& c : viewCases)
    {
        showCase (canvas, c);
        auto expected = referenceSnapshot (canvas, scene, canvas.getLocalBounds());
        // The result is not needed. The snapshot brings the kept drawing up to date with this
        // view, so that the update below has just the region left to draw.
        canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
        juce::RectangleList<int> repainted;

        for (auto region : regions)
        {
            for (int y = (int) region.top; y <= (int) region.bottom; ++y)
                for (int x = (int) region.left; x <= (int) region.right; ++x)
                    picture->setPixel (0xFF10E0F0u ^ (std::uint32_t) (x * 7 + y), x, y);

            canvas.getViewPicture().setBandCount (region.right > region.left ? 3 : 0);
            canvas.updateImageRegion (region);
            copyRectToImage (*picture, cache, region);

            const auto whole = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
            const auto drawn = canvas.getViewPicture().getAreaDrawnLastUpdate();
            // expected is carried on from region to region, not drawn anew, because a partial
            // repaint can give other bytes than a whole drawing does.
            referenceRepaint (expected, canvas, scene, drawn);
            const juce::String what = juce::String (c.name) + ", region at " + juce::String (region.left) + "," + juce::String (region.top);
            EXPECT_EQ (countDifferences (whole, expected, what), 0) << what;

            // Every pixel the change reaches was drawn again: outside the repainted parts the
            // snapshot is a fresh drawing's.
            repainted.add (drawn);
            const auto fresh = referenceSnapshot (canvas, scene, canvas.getLocalBounds());
            int staleOutside = 0;

            for (int y = 0; y < fresh.getHeight(); ++y)
                for (int x = 0; x < fresh.getWidth(); ++x)
                    if (! repainted.containsPoint ({ x, y }) && whole.getPixelAt (x, y) != fresh.getPixelAt (x, y))
                        ++staleOutside;

            EXPECT_EQ (staleOutside, 0) << what;

            // Only the part the region reaches was drawn again (nothing when it is off screen).
            const auto visible = referencePictureRect (canvas, cache).getIntersection (canvas.getLocalBounds());
            const auto reached = juce::Rectangle<float>::leftTopRightBottom (canvas.imageToView ({ region.left, region.top }).x,
                                                                             canvas.imageToView ({ region.left, region.top }).y,
                                                                             canvas.imageToView ({ region.right + 1.0f, region.bottom + 1.0f }).x,
                                                                             canvas.imageToView ({ region.right + 1.0f, region.bottom + 1.0f }).y);
            // Room for the blend with neighbouring pixels, which spreads with the zoom: 4 view
            // pixels up to zoom 1, 6 at zoom 2 and 9.4 at 3.7.
            const float margin = 2.0f * juce::jmax (1.0f, canvas.getZoom()) + 2.0f;
            const auto allowed = reached.expanded (margin).getSmallestIntegerContainer().getIntersection (visible);
            // Equal to its own intersection means drawn lies within allowed. Nothing drawn would
            // pass this too, so the next check asks that both are empty or neither. In the last
            // view both regions start beyond the canvas edge, 120 * 3.7 + 200 = 644 across and 150
            // * 3.7 + 150 = 705 down, so nothing may be drawn.
            EXPECT_EQ (drawn, drawn.getIntersection (allowed)) << what;
            EXPECT_EQ (drawn.isEmpty(), allowed.isEmpty()) << what;
        }
    }

    // The overlay's and the mask's own region updates redraw their parts the same way.
    canvas.getViewPicture().setBandCount (0);
    canvas.fitInWindow (false);
    auto overlay = TestPictures::makeSolid (301, 203, 0x00000000u);
    canvas.setOverlayImage (overlay);
    auto mask = KwImageAlphaByte::create (301, 203);
    mask->fill (0);
    canvas.setMaskOverlay (mask);
    scene.overlay = refreshedCopy (*overlay);
    scene.mask = tintedMaskCopy (*mask);
    auto expected = referenceSnapshot (canvas, scene, canvas.getLocalBounds());
    canvas.createComponentSnapshot (canvas.getLocalBounds(), false);

    KwFloatRect overlayRegion { 200, 20, 230, 40 };
    overlay->fillRect (overlayRegion, 0xC020F020u);
    // Two updates are made before one snapshot, so the single drawn rectangle has to span both:
    // columns 190 to 240 and rows 20 to 61.
    canvas.setOverlayImage (overlay, &overlayRegion);
    KwFloatRect maskRegion { 190, 60, 240, 61 };
    mask->fillRect (maskRegion, 200);
    canvas.setMaskOverlay (mask, &maskRegion);

    scene.overlay = refreshedCopy (*overlay);
    scene.mask = tintedMaskCopy (*mask);
    const auto whole = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
    const auto drawn = canvas.getViewPicture().getAreaDrawnLastUpdate();
    referenceRepaint (expected, canvas, scene, drawn);
    EXPECT_EQ (countDifferences (whole, expected, "overlay and mask regions"), 0);
    // 8000 pixels against the canvas's 120000 shows the whole was not drawn again.
    EXPECT_LT (drawn.getWidth() * drawn.getHeight(), 100 * 80);
    keepSnapshot (whole, "view-picture-regions.png");
}

TEST (ViewPicture, AReshownPictureIsCopiedInBandsAsOneCopyWould)
{
    // Large enough for the copy into the canvas's cache to run in row bands.
    GenericAppDocument canvas;
    canvas.setSize (400, 300);
    auto picture = translucentPhoto (503, 301);
    canvas.setImage (picture);

    // Changes every third column in the same picture object, so setting it again has to refresh a
    // cache that already exists with the old pixels.
    for (int y = 0; y < picture->getHeight(); ++y)
        for (int x = 0; x < picture->getWidth(); x += 3)
            picture->setPixel (0x80FF4020u ^ (std::uint32_t) (x * 131 + y * 7), x, y);

    canvas.setImage (picture);
    EXPECT_EQ (countDifferences (canvas.getImageCache(), refreshedCopy (*picture), "reshown picture"), 0);

    canvas.fitInWindow (false);
    ReferenceScene scene;
    scene.shown = refreshedCopy (*picture);
    EXPECT_EQ (countDifferences (canvas.createComponentSnapshot (canvas.getLocalBounds(), false),
                                 referenceSnapshot (canvas, scene, canvas.getLocalBounds()), "reshown picture, snapshot"), 0);
}

TEST (ViewPicture, TheCanvasShowsEachNewPreviewNotAKeptOne)
{
    TestWorkspace workspace;

    auto redAtCentre = [&workspace]
    {
        const auto snapshot = workspace.canvas.createComponentSnapshot (workspace.canvas.getLocalBounds(), false);
        return (int) snapshot.getPixelAt (200, 150).getRed();
    };

    ASSERT_TRUE (workspace.control->renderNow());
    ASSERT_TRUE (workspace.waitForHandBack());
    workspace.canvas.fitInWindow (false);
    EXPECT_EQ (redAtCentre(), 0x20 + 10);

    // The layer's output is rendered again (the same picture, new pixels) and handed back.
    workspace.layer->step = 50;
    workspace.layer->invalidate();
    ASSERT_TRUE (workspace.waitForHandBack());
    // Checks the handed-back picture first (0x20 + 50 = 82), so if the next line fails, the stale
    // pixel is in the canvas's kept drawing.
    ASSERT_EQ (workspace.shownRed(), 0x20 + 50);
    EXPECT_EQ (redAtCentre(), 0x20 + 50);

    // A region rendered at once on the message thread shows as well.
    workspace.layer->step = 90;
    workspace.layer->markDirty();
    const KwFloatRect region { 20, 14, 40, 30 };
    ASSERT_TRUE (workspace.control->renderRegionNow (region, false));
    const auto at = workspace.canvas.imageToView ({ 30.0f, 22.0f });
    const auto snapshot = workspace.canvas.createComponentSnapshot (workspace.canvas.getLocalBounds(), false);
    EXPECT_EQ ((int) snapshot.getPixelAt ((int) at.x, (int) at.y).getRed(),
               (int) workspace.canvas.getImage()->getRowPointer (22)[30 * 4 + 1]);
    // The comparison above would also hold if picture and view both kept the old red, so the value
    // must differ from 82 as well.
    EXPECT_NE ((int) snapshot.getPixelAt ((int) at.x, (int) at.y).getRed(), 0x20 + 50);
}
