/*
 * Drives the canvas as a plain component with no window: each test gives it a size and usually a
 * picture, sets the view by a fit or by explicit numbers, then reads back its state, single pixels
 * or a snapshot it paints. Mouse input is made by hand and passed straight to the handlers, so the
 * path from event to tool to view offset runs without a real pointer. The picture is shared by
 * reference while the canvas paints from its own cache, which is why the tests that edit pixels
 * later also ask for a refresh. Tool clicks arrive by message, so those tests run the dispatch
 * loop before they look at the result.
 */
#include "CanvasTestSupport.h"

#include "canvas/GenericAppDocument.h"
#include "canvas/KwPanTool.h"
#include "layers/LayerCallback.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/PixelColour.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/ThreadRuleReports.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    KwRef<KwImageRgbaBytes> photo (int w, int h)
    {
        return TestPictures::makePhotoLike (w, h);
    }

    // Counts only presses and releases. A drag that reaches the intercept leaves no trace here, so
    // a test must judge drags by the view offset.
    class RecordingIntercept : public GenericAppDocumentMouseInterceptCallback
    {
    public:
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        void mouseUp (const juce::MouseEvent&) override { ++ups; }
        int downs = 0, ups = 0;
    };

    // The press point is separate from the current position because drags are measured from it.
    // The last argument tells the framework that the mouse was not dragged, even where the two
    // points differ, so nothing tested through this helper may depend on that flag.
    juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> press, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, press, now, clicks, false);
    }
}

TEST (GenericAppDocument, StartsEmptyWithPlaceholderAndSafeQueries)
{
    GenericAppDocument canvas;
    EXPECT_EQ (canvas.getName(), "GenericAppDocument");
    EXPECT_TRUE (canvas.hasPlaceholder());
    EXPECT_EQ (canvas.getPreviewScale(), 1.0f);
    EXPECT_EQ (canvas.getImageBounds(), KwFloatRect (0, 0, 0, 0));
    EXPECT_EQ (canvas.getImageViewBounds(), KwFloatRect (0, 0, 0, 0));
    EXPECT_EQ (canvas.getPixelAtViewPoint ({ 5.0f, 5.0f }), 0u);

    // With no size and no picture a fit has nothing to divide by, and the zoom must stay at 1
    // instead of becoming zero or infinite.
    canvas.setSize (0, 0);
    canvas.fitInWindow (false);
    EXPECT_EQ (canvas.getZoom(), 1.0f);
}

TEST (GenericAppDocument, HoldsThePictureALayerDrops)
{
    GenericAppDocument canvas;
    canvas.setSize (800, 600);

    auto layerOutput = photo (1501, 1000);
    auto* raw = layerOutput.get();
    canvas.setImage (layerOutput);
    EXPECT_FALSE (canvas.hasPlaceholder());
    // One reference is the local one and the other the canvas's, which shows that the canvas
    // shares the picture and does not copy it.
    EXPECT_EQ (raw->getReferenceCount(), 2);

    // Read while the local reference still exists, so that the value does not depend on what the
    // test is about to prove.
    const auto expected = raw->getPixel (700, 400);
    layerOutput.reset();   // the layer replaces its output

    // An assertion and not an expectation, because the next lines read through the raw pointer,
    // which only the canvas's reference now keeps alive.
    ASSERT_EQ (canvas.getImage(), raw);
    EXPECT_EQ (raw->getReferenceCount(), 1);
    // The scale is the picture's width over 1024, here about 1.466. It is 1 for a canvas without a
    // picture.
    EXPECT_FLOAT_EQ (canvas.getPreviewScale(), 1501.0f / 1024.0f);

    // At zoom 1 with no offset, view points and picture points coincide, so (700.5, 400.5) lies in
    // pixel (700, 400). A point left of the picture reads as 0.
    canvas.getViewModel().setView (1.0f, 0.0f, 0.0f);
    EXPECT_EQ (canvas.getPixelAtViewPoint ({ 700.5f, 400.5f }), expected);
    EXPECT_EQ (canvas.getPixelAtViewPoint ({ -3.0f, 4.0f }), 0u);

    // The canvas held the last reference, so the raw pointer must not be used from here on.
    canvas.setImage (nullptr);
    EXPECT_EQ (canvas.getImage(), nullptr);
    EXPECT_FALSE (canvas.getImageCache().isValid());
}

TEST (GenericAppDocument, UpdateImageRegionCopiesOnlyThatRegion)
{
    GenericAppDocument canvas;
    canvas.setSize (200, 200);
    // Alpha is the lowest byte of a packed pixel, so this value is opaque black and not
    // transparent blue.
    auto picture = TestPictures::makeSolid (20, 10, 0x000000FFu);
    canvas.setImage (picture);

    // This changes the shared picture at once, but the canvas's cache stays black until a region
    // is refreshed.
    picture->fill (0xFFFFFFFFu);   // opaque white
    // The rectangle is left, top, right, bottom with both ends included: columns 2 to 4 and rows 3
    // to 5. Pixel (3, 4) is therefore refreshed, while (5, 4) and (3, 6) lie one step outside and
    // stay black.
    canvas.updateImageRegion ({ 2, 3, 4, 5 });

    // The refresh premultiplies with rounding: opaque white is 254 there.
    const auto& cache = canvas.getImageCache();
    EXPECT_GE (cache.getPixelAt (3, 4).getRed(), 254);
    EXPECT_EQ (cache.getPixelAt (5, 4), juce::Colours::black);
    EXPECT_EQ (cache.getPixelAt (3, 6), juce::Colours::black);

    // An all-zero rectangle stands for the whole picture and not for the single pixel at the
    // origin, so even the far corner (19, 9) turns white.
    canvas.updateImageRegion (KwFloatRect (0, 0, 0, 0));
    EXPECT_GE (canvas.getImageCache().getPixelAt (19, 9).getRed(), 254);
}

TEST (GenericAppDocument, PaintsCheckerboardUnderTransparentPartsAndThePicture)
{
    GenericAppDocument canvas;
    canvas.setSize (400, 300);

    // Left half opaque photo, right half fully transparent.
    auto picture = photo (300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 150; x < 300; ++x)
            picture->setPixel (0, x, y);

    // Set only after the pixels are cleared, because later edits would not reach the cache by
    // themselves.
    canvas.setImage (picture);
    // Without animation the view is at its final place when the snapshot is taken.
    canvas.fitInWindow (false);
    const auto snapshot = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
    keepSnapshot (snapshot, "canvas-transparent.png");

    const auto r = canvas.getImageViewBounds();
    const int y = (int) ((r.top + r.bottom) / 2);

    // Two neighbouring squares of the checkerboard on the transparent half differ.
    const int xRight = (int) r.right - 20;
    // The two samples are 8 view pixels apart. That distance has to span an odd number of squares,
    // or both would have the same colour.
    const auto a = snapshot.getPixelAt (xRight - 8 * 0, y), b = snapshot.getPixelAt (xRight - 8, y);
    EXPECT_NE (a, b);
    // Red close to green means that the squares are neutral, with no tint from the picture.
    EXPECT_NEAR (a.getRed(), a.getGreen(), 1);

    // Outside the picture's rectangle the canvas paints nothing.
    EXPECT_EQ (snapshot.getPixelAt (2, 2).getAlpha(), 0);

    // The opaque half shows the picture.
    const auto p = canvas.viewToImage ({ r.left + 30.0f, (float) y });
    // Mapping the view point back to the picture gives the right pixel at whatever zoom the fit
    // chose.
    const auto expected = picture->getPixel ((int) p.x, (int) p.y);
    const auto shown = snapshot.getPixelAt ((int) r.left + 30, y);
    // Red is the byte just above alpha. The wide tolerance leaves room for the resampling of the
    // scaled picture.
    EXPECT_NEAR (shown.getRed(), (int) ((expected >> 8) & 0xFF), 12);
}

TEST (GenericAppDocument, CheckerboardStaysAlignedToThePictureAcrossPartialPaintsAndZooms)
{
    GenericAppDocument canvas;
    canvas.setSize (400, 300);

    // A wholly transparent picture: only the checkerboard shows.
    auto picture = KwImageRgbaBytes::create (301, 203);
    // The fit scales 301 x 203 by 380 / 301, about 1.262, which makes the height about 256.3, so
    // the picture's edges fall between view pixels.
    picture->fill (0u);

    canvas.setImage (picture);

    // The negative value is no zoom but a mark that selects the fit. The second pass then zooms
    // the same canvas to 0.5, starting from the fitted view.
    for (float zoom : { -1.0f, 0.5f })
    {
        if (zoom < 0.0f)
            canvas.fitInWindow (false);
        else
            canvas.setZoomAround (zoom, false);

        // A repaint of part of the canvas shows the same pixels as the whole paint there: the
        // squares follow the picture's corner, not the painted area.
        const auto whole = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
        // The corner (13, 7) is no multiple of 8 in either direction, so squares counted from the
        // painted area would be shifted against the whole paint and show up as differences.
        const juce::Rectangle<int> part (13, 7, 300, 250);
        const auto partial = canvas.createComponentSnapshot (part, false);

        const auto r = canvas.getImageViewBounds();
        // The view bounds include their last pixel while the framework's rectangle excludes its
        // end, hence the + 1. Only the overlap is compared, since the partial snapshot has no
        // pixels elsewhere.
        const auto inside = part.getIntersection (juce::Rectangle<int>::leftTopRightBottom ((int) r.left, (int) r.top, (int) r.right + 1, (int) r.bottom + 1));
        ASSERT_FALSE (inside.isEmpty());
        int differing = 0;

        // The partial snapshot starts at its own (0, 0), so the part's corner is subtracted to
        // reach the same canvas pixel in both images.
        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            for (int x = inside.getX(); x < inside.getRight(); ++x)
                if (partial.getPixelAt (x - part.getX(), y - part.getY()) != whole.getPixelAt (x, y))
                {
                    // Only the first five differences are reported, to keep a failing run
                    // readable, but counting goes on so that the total below is right.
                    if (differing++ < 5) ADD_FAILURE() << x << "," << y << " r " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
                }

        EXPECT_EQ (differing, 0) << "zoom " << zoom;

        // The squares cover the picture's whole rectangle.
        const auto corner = whole.getPixelAt ((int) r.left + 1, (int) r.top + 1);
        EXPECT_EQ (corner.getAlpha(), 255) << "zoom " << zoom;
        EXPECT_NEAR (corner.getRed(), corner.getGreen(), 1);
        keepSnapshot (whole, "canvas-checker-" + juce::String (zoom) + ".png");
    }
}

TEST (GenericAppDocument, SnapshotOfAFittedWorkingPicture)
{
    GenericAppDocument canvas;
    canvas.setSize (800, 600);
    canvas.setImage (photo (1501, 1001));
    canvas.fitInWindow (false);

    const auto snapshot = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
    keepSnapshot (snapshot, "canvas-fitted.png");

    const auto r = canvas.getImageViewBounds();
    // The width limits this fit: 760 / 1501 is about 0.506, less than 570 / 1001, about 0.569. The
    // + 1 is there because the right edge is the last pixel included.
    EXPECT_NEAR (r.right - r.left + 1.0f, 760.0f, 2.0f);
    EXPECT_EQ (snapshot.getPixelAt ((int) (r.left + r.right) / 2, (int) (r.top + r.bottom) / 2).getAlpha(), 255);
}

TEST (GenericAppDocument, PointerListFollowsPressesDragsAndReleases)
{
    // Neither a size nor a picture is set, because the pointer list is kept without them.
    GenericAppDocument canvas;

    canvas.pointerPressed ({ 0, { 10, 10 }, { 10, 10 }, 1 });
    canvas.pointerPressed ({ 1, { 50, 10 }, { 50, 10 }, 1 });
    canvas.pointerDragged ({ 1, { 60, 12 }, { 50, 10 }, 1 });
    ASSERT_EQ (canvas.getMouseSources().size(), 2u);
    // The drag updates the existing entry in place: there are still two pointers, in the order in
    // which they were pressed.
    EXPECT_EQ (canvas.getMouseSources()[1].getPosition(), juce::Point<int> (60, 12));

    canvas.pointerReleased ({ 0, { 10, 10 }, { 10, 10 }, 1 });
    ASSERT_EQ (canvas.getMouseSources().size(), 1u);
    // With pointer 0 gone, pointer 1 moves to the front. A position in the list is therefore not
    // the pointer's index.
    EXPECT_EQ (canvas.getMouseSources()[0].sourceIndex, 1);

    // Without a picture a release still removes its pointer.
    canvas.mouseUp (mouseEventAt (canvas, { 60, 12 }, { 50, 10 }));
    EXPECT_TRUE (canvas.getMouseSources().empty());
}

TEST (GenericAppDocument, HandToolDragsThroughTheCanvasUnlessInputIsTaken)
{
    GenericAppDocument canvas;
    canvas.setSize (800, 600);
    canvas.setImage (photo (400, 300));
    // At this offset the 400 x 300 picture covers 100 to 500 across and 100 to 400 down, so the
    // press at (200, 200) lands on it.
    canvas.getViewModel().setView (1.0f, 100.0f, 100.0f);

    KwPanTool tool ("panTool", {}, {}, {});
    // The link is needed in both directions: the tool moves the view through this pointer, and the
    // canvas passes events to the tool set as current below.
    tool.setCanvas (&canvas);
    tool.setActive (true);
    canvas.setCurrentTool (&tool);

    RecordingIntercept intercept;
    canvas.setMouseInterceptCallback (&intercept);
    canvas.mouseDown (mouseEventAt (canvas, { 200, 200 }, { 200, 200 }));
    canvas.mouseDrag (mouseEventAt (canvas, { 250, 200 }, { 200, 200 }));
    canvas.mouseUp (mouseEventAt (canvas, { 250, 200 }, { 200, 200 }));
    EXPECT_EQ (intercept.downs, 1);
    EXPECT_EQ (intercept.ups, 1);
    // While an intercept is set it takes the input, so the tool sees nothing and the picture stays
    // where it was.
    EXPECT_EQ (canvas.getViewModel().getOffsetX(), 100.0f);

    canvas.setMouseInterceptCallback (nullptr);
    canvas.mouseDown (mouseEventAt (canvas, { 200, 200 }, { 200, 200 }));
    canvas.mouseDrag (mouseEventAt (canvas, { 250, 200 }, { 200, 200 }));
    canvas.mouseUp (mouseEventAt (canvas, { 250, 200 }, { 200, 200 }));
    // The same movement now reaches the tool: 50 pixels are well past its drag threshold, and the
    // offset goes from 100 to 150.
    EXPECT_EQ (canvas.getViewModel().getOffsetX(), 150.0f);
    EXPECT_TRUE (canvas.getMouseSources().empty());

    // Deactivating the tool makes the canvas forget it.
    tool.setActive (false);
    EXPECT_EQ (canvas.getCurrentTool(), nullptr);
}

TEST (GenericAppDocument, ZoomButtonsStepTheZoom)
{
    GenericAppDocument canvas;
    canvas.setSize (800, 600);
    canvas.setImage (photo (100, 100));

    juce::TextButton in ("+"), out ("-");
    // These buttons belong to the test, so the canvas cannot know them by address. The names set
    // here tell it which way to step.
    in.setName ("zoomInButton");
    out.setName ("zoomOutButton");
    canvas.buttonClicked (&in);
    EXPECT_EQ (canvas.getZoom(), 2.0f);
    canvas.buttonClicked (&out);
    canvas.buttonClicked (&out);
    // Two steps down from 2 end at 0.75 and not at 0.5, so a step is not a plain halving.
    EXPECT_EQ (canvas.getZoom(), 0.75f);
}

TEST (GenericAppDocument, MaskOverlayIsRedAtAlpha89)
{
    // A grey picture under a mask whose left half is set: that half shows red at alpha 89 over
    // the grey, the other half the grey alone.
    GenericAppDocument canvas;
    canvas.setSize (200, 200);
    auto grey = KwImageRgbaBytes::create (40, 40);
    grey->fill (PixelColour::pack (255, 100, 100, 100));
    canvas.setImage (grey);
    canvas.fitInWindow (false);

    auto mask = KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (40, 40));
    // The corners are included, so columns 0 to 19 are 20 of the 40.
    mask->fillRect ({ 0, 0, 19, 39 }, 255);

    // Takes picture coordinates and paints a new snapshot on each call, so every check sees the
    // overlay as it is at that moment.
    const auto shownAt = [&canvas] (float x, float y)
    {
        const auto snapshot = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
        const auto view = canvas.imageToView ({ x, y });
        return snapshot.getPixelAt ((int) view.x, (int) view.y);
    };
    const auto expectShown = [] (juce::Colour shown, int red, int green, int blue, const char* where)
    {
        EXPECT_NEAR (shown.getRed(), red, 2) << where;
        EXPECT_NEAR (shown.getGreen(), green, 2) << where;
        EXPECT_NEAR (shown.getBlue(), blue, 2) << where;
    };
    // 100 + (255 - 100) x 89 / 255 = 154; 100 x (255 - 89) / 255 = 65.
    canvas.setMaskOverlay (mask);
    keepSnapshot (canvas.createComponentSnapshot (canvas.getLocalBounds(), false), "canvas-mask-overlay.png");
    expectShown (shownAt (8.5f, 20.5f), 154, 65, 65, "masked");
    expectShown (shownAt (30.5f, 20.5f), 100, 100, 100, "unmasked");

    // A change to part of the same mask is tinted in that part only.
    mask->fillRect ({ 20, 0, 39, 39 }, 255);
    const KwFloatRect topRight (20, 0, 39, 19);
    // The whole mask is set by now, but only the given region is tinted again. A caller must pass
    // a region that covers everything it changed, or the rest keeps its old look, as the lower
    // right does here.
    canvas.setMaskOverlay (mask, &topRight);
    expectShown (shownAt (30.5f, 8.5f), 154, 65, 65, "region retinted");
    expectShown (shownAt (30.5f, 30.5f), 100, 100, 100, "outside the region");

    canvas.setMaskOverlay (nullptr);
    expectShown (shownAt (8.5f, 20.5f), 100, 100, 100, "overlay removed");
}

TEST (UnionFloatRect, EmptyBecomesTheOtherElseGrows)
{
    KwFloatRect a;
    // A default rectangle is empty, so the result is the other one exactly. Treating it as a point
    // at the origin would give (0, 0, 3, 4).
    unionFloatRect (a, { 1, 2, 3, 4 });
    EXPECT_EQ (a, KwFloatRect (1, 2, 3, 4));
    unionFloatRect (a, { 0, 3, 5, 4 });
    // Each edge moves outwards only: left min (1, 0) = 0, top min (2, 3) = 2, right max (3, 5) =
    // 5, bottom 4.
    EXPECT_EQ (a, KwFloatRect (0, 2, 5, 4));
}

namespace
{
    // Records what was asked for, null included, and activates nothing, so the tool's state
    // changes only where the test calls setActive itself.
    class RecordingToolOwner : public LayerCallback
    {
    public:
        void activateTool (LayerTool* tool) override { requests.push_back (tool); }
        std::vector<LayerTool*> requests;
    };

    class RecordingToolListener : public KwToolCallback
    {
    public:
        void activationChanged (KwTool* tool, bool active) override { events.add (tool->getName() + (active ? "+" : "-")); }
        juce::StringArray events;
    };

    // A single colour lets one pixel tell which of the tool's pictures is in use.
    juce::Image solidImage (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        image.clear (image.getBounds(), colour);
        return image;
    }
}

TEST (KwTool, ClicksAskTheOwnerAndActivationSwitchesPicturesAndListeners)
{
    const auto normal = solidImage (juce::Colours::red), over = solidImage (juce::Colours::green), active = solidImage (juce::Colours::blue);
    KwPanTool tool ("panTool", normal, over, active);
    EXPECT_EQ (tool.getName(), "panTool");
    // Both start as true, so the check passes only if the tool reports false for each.
    bool clicks = true, childClicks = true;
    tool.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    EXPECT_EQ (tool.getOptionPanel().getName(), "toolUIComponent");

    RecordingToolOwner owner;
    tool.setController (&owner);
    tool.triggerClick();
    // A triggered click is delivered by message, so the request arrives only once the loop has
    // run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    ASSERT_EQ (owner.requests.size(), 1u);
    EXPECT_EQ (owner.requests[0], &tool);

    RecordingToolListener first, second;
    tool.setFirstListener (&first);
    tool.setSecondListener (&second);
    tool.setActive (true);
    EXPECT_TRUE (tool.isActive());
    EXPECT_EQ (tool.getNormalImage().getPixelAt (0, 0), juce::Colours::blue);

    tool.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    ASSERT_EQ (owner.requests.size(), 2u);
    // A click on the tool that is already active asks the owner for no tool at all, which is how a
    // tool is put down.
    EXPECT_EQ (owner.requests[1], nullptr);

    tool.setActive (false);
    EXPECT_EQ (tool.getNormalImage().getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (first.events, juce::StringArray ({ "panTool+", "panTool-" }));
    // Both listener slots are told of every switch, in the same order.
    EXPECT_EQ (second.events, first.events);
}

TEST (GenericAppDocument, ThePictureSettersBelongToTheMessageThread)
{
    GenericAppDocument canvas;
    auto picture = TestPictures::makePhotoLike (8, 6);
    // Has to exist before the first call so that a report from it would be counted.
    ThreadRuleReports reports;

    canvas.setImage (picture);
    EXPECT_EQ (reports.get(), 0);

    // A worker hands its pictures back by message; calling in is a broken rule, reported.
    std::thread worker ([&] { canvas.setReplacementImage (nullptr); });
    // Joined before the count is read, so that the report is complete and the worker no longer
    // uses the canvas.
    worker.join();
    EXPECT_EQ (reports.get(), 1);
}
