/*
 * Shows a picture with its overlay, tinted mask and selected layer, and passes pointer input to
 * the current tool. Each source picture has a framework image as its cache; a setter refreshes
 * that cache, marks the matching area of the kept view picture (or all of it) as stale and asks
 * for a repaint. paint() composes checkerboard, background, picture, overlay and mask into the
 * view picture, copies it out and then draws layer and tool graphics directly on top. Zoom and
 * offsets live in the view model, which painting, coordinate conversion and the animation timer
 * share.
 */
#include "canvas/GenericAppDocument.h"

#include "canvas/AliasedArgbPixels.h"
#include "canvas/CanvasLayerDrawing.h"
#include "canvas/KwTool.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/ParallelRows.h"
#include "layers/LayerManager.h"
#include "platform/ThreadChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Alpha sits in the lowest byte and red in the next, so the value is 0xFF59. Red is larger
    // than alpha: the colour is not premultiplied.
    constexpr std::uint32_t maskTint = 89u | (255u << 8);   // alpha 89, red 255

    /** Below this many pixels a cache refresh copies on the calling thread. */
    constexpr std::int64_t cachePixelsForBands = 64 * 1024;

    /** copyRectToImage (source, cache, area) in row bands: the cache's memory is opened once
        here, and each band writes its rows through a framework image of its own over it.
    */
    void copyRectToCacheInBands (const KwImageRgbaBytes& source, juce::Image& cache, KwFloatRect area)
    {
        area.clipTo (source.getFullRect());
        const int top = (int) area.top;
        // The bottom edge is the last row itself, not one past it: rows 10 to 19 give 19 - 10 + 1
        // = 10. The cache's height is a second limit, so no band can run past its memory.
        const int rows = juce::jmin ((int) area.bottom, cache.getHeight() - 1) - top + 1;

        // 256 x 256 pixels reach the limit exactly and go to the bands; 256 x 255 are copied right
        // here.
        if ((std::int64_t) rows * (std::int64_t) (area.right - area.left + 1.0f) < cachePixelsForBands)
        {
            copyRectToImage (source, cache, area);
            return;
        }

        // Opened for reading as well as writing, because the area may be only a part of the cache
        // and the pixels around it must survive.
        const juce::Image::BitmapData bitmap (cache, juce::Image::BitmapData::readWrite);

        if (bitmap.pixelFormat != juce::Image::ARGB || bitmap.pixelStride != 4)
            return;

        // y1 is one past the band's last row while the rectangle includes its bottom row, hence
        // the - 1: with top 100, a band from 0 to 64 covers rows 100 to 163.
        ParallelRows::run (rows, [&] (int, int y0, int y1)
        {
            auto band = AliasedArgbPixels::makeImage (bitmap.data, cache.getWidth(), cache.getHeight(), bitmap.lineStride);
            KwFloatRect bandArea (area.left, (float) (top + y0), area.right, (float) (top + y1 - 1));
            copyRectToImage (source, band, bandArea);
        });
    }

    /** Rebuilds cache from source when the sizes differ, else copies region (or all) into it. */
    void refreshCache (const KwImageRgbaBytes& source, juce::Image& cache, const KwFloatRect* region)
    {
        if (! source.isValid())
        {
            cache = {};
            return;
        }

        KwFloatRect area = source.getFullRect();

        // A new image is not cleared, so after a rebuild the area stays the whole picture and
        // region is ignored; copying the region alone would leave undefined pixels around it.
        if (cache.getWidth() != source.getWidth() || cache.getHeight() != source.getHeight()
             || cache.getFormat() != juce::Image::ARGB)
            cache = juce::Image (juce::Image::ARGB, source.getWidth(), source.getHeight(), false);
        else if (region != nullptr && ! region->isEmpty())
            area = *region;

        if (! cache.isValid())
            return;

        copyRectToCacheInBands (source, cache, area);
    }

    /** Two by two squares of 8 pixels: grey 120 under grey 0.9 and grey 0.5, each at alpha 0.4,
        the lighter square first. Tiled from the picture's corner it is the backdrop's checkerboard
        (the framework's own checkerboard fill builds thousands of rectangles on every paint).
    */
    const juce::Image& getCheckerTile()
    {
        static const juce::Image tile = []
        {
            juce::Image image (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            // The opaque grey comes first, so the translucent squares over it leave every pixel
            // opaque. Copying the board without blending depends on that.
            g.fillAll (juce::Colour (120, 120, 120));
            g.setColour (juce::Colour::greyLevel (0.9f).withAlpha (0.4f));
            g.fillRect (0, 0, 8, 8);
            g.fillRect (8, 8, 8, 8);
            g.setColour (juce::Colour::greyLevel (0.5f).withAlpha (0.4f));
            g.fillRect (8, 0, 8, 8);
            g.fillRect (0, 8, 8, 8);
            return image;
        }();
        return tile;
    }

    /** The checkerboard of getCheckerTile() tiled from its corner over the visible part of a
        picture's rectangle r, kept in cache while the visible part's size stays: its size is the
        visible part's and one tile less a pixel more each way, so whatever the visible part's
        position inside r, a corner whose squares follow r's lies within a tile above and left of
        it. Only what the view shows is kept, however far the picture is zoomed. The tile is
        opaque, so drawing this picture at its corner gives the same pixels as the tiled fill
        from r's corner.

        @returns the board's corner in the component's coordinates
    */
    juce::Point<int> getCheckerboard (juce::Image& cache, juce::Rectangle<int> r, juce::Rectangle<int> visible)
    {
        constexpr int tile = 16;
        // A visible part 100 wide gives a board 115 wide. If it starts 20 pixels into r, the
        // board's corner lies 20 % 16 = 4 pixels to its left and 111 pixels remain to cover the
        // 100; the largest shift, 15, leaves exactly 100.
        const int width = visible.getWidth() + tile - 1;
        const int height = visible.getHeight() + tile - 1;

        // The size alone decides. The board's own pattern starts at a tile corner, so a pan that
        // keeps the visible size reuses it and only the returned corner moves.
        if (cache.getWidth() != width || cache.getHeight() != height)
        {
            cache = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
            juce::Graphics g (cache);
            g.setTiledImageFill (getCheckerTile(), 0, 0, 1.0f);
            g.fillRect (0, 0, width, height);
        }

        // visible lies inside r: the distances are never negative.
        return { visible.getX() - (visible.getX() - r.getX()) % tile, visible.getY() - (visible.getY() - r.getY()) % tile };
    }

    /** Copies source's pixels in sourceArea (clipped to source) to target at targetPosition.
        Both are framework ARGB pictures; the target's memory is opened by this thread only.
    */
    void copyPixels (const juce::Image& source, juce::Rectangle<int> sourceArea, juce::Image& target, juce::Point<int> targetPosition)
    {
        const auto clipped = sourceArea.getIntersection (source.getBounds());
        // The clipped source area is moved into target coordinates before the second clip, so a
        // part missing at either picture's edge is left out of both.
        const auto area = clipped.translated (targetPosition.x - sourceArea.getX(), targetPosition.y - sourceArea.getY())
                                 .getIntersection (target.getBounds());

        if (area.isEmpty())
            return;

        jassert (source.getFormat() == juce::Image::ARGB && target.getFormat() == juce::Image::ARGB);
        // The way back from the target to the source, after both clips: with sourceArea at x 4,
        // targetPosition at 20 and an area that begins at 24, reading starts at 24 - 20 + 4 = 8.
        const auto from = area.getPosition() - targetPosition + sourceArea.getPosition();
        const juce::Image::BitmapData s (source, from.x, from.y, area.getWidth(), area.getHeight());
        juce::Image::BitmapData d (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (d.getLinePointer (y), s.getLinePointer (y), (std::size_t) area.getWidth() * 4);
    }

    // The eight images around the picture, four corners and four edges. getShadowPieces() fills
    // them by position, so a changed member order would silently swap images.
    struct ShadowPieces
    {
        juce::Image topLeft, topRight, bottomLeft, bottomRight, top, bottom, left, right;
    };

    const ShadowPieces& getShadowPieces()
    {
        static const ShadowPieces pieces { getInterfaceImage ("doc_shadow-up-L"), getInterfaceImage ("doc_shadow-up-R"),
                                           getInterfaceImage ("doc_shadow-low-L"), getInterfaceImage ("doc_shadow-low-R"),
                                           getInterfaceImage ("doc_shadow-cntr-T"), getInterfaceImage ("doc_shadow-cntr-B"),
                                           getInterfaceImage ("doc_shadow-cntr-L"), getInterfaceImage ("doc_shadow-cntr-R") };
        return pieces;
    }
}

// Grows a to cover b as well. Starting from KwFloatRect::empty(), repeated calls collect the
// bounds of several rectangles: the first one copies b, since the empty value's own edges must not
// enter the minimum and maximum.
void unionFloatRect (KwFloatRect& a, const KwFloatRect& b) noexcept
{
    if (a == KwFloatRect::empty())
    {
        a = b;
        return;
    }

    a.left = std::min (a.left, b.left);
    a.top = std::min (a.top, b.top);
    a.right = std::max (a.right, b.right);
    a.bottom = std::max (a.bottom, b.bottom);
}

//==============================================================================
GenericAppDocument::GenericAppDocument()
{
    setName ("GenericAppDocument");

    placeholder = std::make_unique<juce::ImageComponent>();
    placeholder->setImage (getInterfaceImage ("drag-image-here"), juce::RectanglePlacement::stretchToFit);
    // Neither the hint nor its children take clicks, so the canvas beneath gets them.
    placeholder->setInterceptsMouseClicks (false, false);
    placeholder->setSize (273, 273);
    addAndMakeVisible (*placeholder);
}

GenericAppDocument::~GenericAppDocument()
{
    // Both timers end before the members that timerCallback() uses are destroyed.
    stopTimer (animationTimerId);
    stopTimer (repaintFlushTimerId);
}

//==============================================================================
void GenericAppDocument::setImage (KwRef<KwImageRgbaBytes> newPicture)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    replacement.reset();
    replacementCache = {};
    // Even a null picture removes the hint, which is why resized() tests the pointer.
    placeholder.reset();

    viewPicture.invalidate();

    if (newPicture == nullptr || ! newPicture->isValid())
    {
        picture.reset();
        pictureCache = {};
        viewPicture.release();
    }
    else
    {
        // The same object handed in again at the same size keeps its cache memory and has its
        // pixels copied once more, so a caller can show edits made in place. Another object or
        // size gets its image from toImage.
        if (newPicture != picture || pictureCache.getWidth() != newPicture->getWidth()
             || pictureCache.getHeight() != newPicture->getHeight())
        {
            picture = std::move (newPicture);
            toImage (*picture, pictureCache);
        }
        else
        {
            refreshCache (*picture, pictureCache, nullptr);
        }
    }

    // Taken from the cache and not from the picture, so that an empty cache reports 0 x 0, which
    // the model treats as no picture.
    view.setPictureSize (pictureCache.getWidth(), pictureCache.getHeight());
    repaint();
}

void GenericAppDocument::updateImageRegion (KwFloatRect region)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (picture == nullptr)
        return;

    // While a replacement is shown the view picture holds its pixels everywhere, so going back to
    // the picture makes all of it stale, not just the region. This has to be tested before the
    // cache is emptied below.
    if (replacementCache.isValid())
        viewPicture.invalidate();

    replacement.reset();
    replacementCache = {};

    if (region.isEmpty())
        region = picture->getFullRect();

    // The cache copy needs edges inside the picture, but the repaint further down uses the region
    // as it was given and so also reaches view pixels past the picture's edge.
    const KwFloatRect unclipped = region;
    region.clipTo (picture->getFullRect());
    // refreshCache() may put a new image in place of the cache, and then the whole view picture is
    // stale. Comparing addresses shows it reliably, because the new image is allocated while the
    // old one still exists.
    const auto* before = pictureCache.getPixelData();
    // If clipping has left the region empty, refreshCache() copies the whole picture and
    // invalidateViewArea() drops the whole view picture, so the two still agree.
    refreshCache (*picture, pictureCache, &region);

    if (pictureCache.getPixelData() != before)
        viewPicture.invalidate();
    else
        invalidateViewArea (region, pictureCache);

    // The region's right and bottom edges are its last pixels, so 1 is added before scaling. At
    // zoom 2 and offset 10 a region from 5 to 9 gives x1 = 5 x 2 + 10 = 20 and x2 = (9 + 1) x 2 +
    // 10 = 30.
    const float zoom = view.getZoom();
    const int x1 = (int) (std::floor (unclipped.left) * zoom + view.getOffsetX());
    const int y1 = (int) (std::floor (unclipped.top) * zoom + view.getOffsetY());
    const int x2 = (int) std::ceil (std::ceil (unclipped.right + 1.0f) * zoom + view.getOffsetX());
    const int y2 = (int) std::ceil (std::ceil (unclipped.bottom + 1.0f) * zoom + view.getOffsetY());
    repaint (x1, y1, x2 - x1, y2 - y1);

    // Pending repaints are carried out inside this call, so paint() can run before the caller goes
    // on. Without a window there is no peer and the repaint just stays requested.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

// Shows another picture in place of the current one: paintPictureLayers() prefers the
// replacement's cache while that is valid. The picture, its cache and the size known to the view
// model stay untouched, so the replacement is stretched into the same rectangle whatever its own
// size. setImage() and updateImageRegion() end it, as does a null picture here.
void GenericAppDocument::setReplacementImage (KwRef<KwImageRgbaBytes> newPicture)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (newPicture == nullptr || ! newPicture->isValid())
    {
        replacement.reset();
        replacementCache = {};
    }
    else
    {
        if (newPicture != replacement)
            replacementCache = {};

        replacement = std::move (newPicture);
        refreshCache (*replacement, replacementCache, nullptr);
    }

    viewPicture.invalidate();
    repaint();
}

void GenericAppDocument::setOverlayImage (KwRef<KwImageRgbaBytes> newPicture, const KwFloatRect* region)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (newPicture == nullptr || ! newPicture->isValid())
    {
        overlay.reset();
        overlayCache = {};
    }
    else if (newPicture == overlay && region != nullptr)
    {
        KwFloatRect area = *region;
        area.clipTo (overlay->getFullRect());
        const auto* before = overlayCache.getPixelData();
        refreshCache (*overlay, overlayCache, &area);

        // The cache kept its memory, so only the changed area is stale. After a rebuild control
        // falls through to the full invalidation at the end.
        if (overlayCache.getPixelData() == before)
        {
            invalidateViewArea (area, overlayCache);
            // The whole component is marked for painting, yet only the area marked above is stale
            // in the view picture.
            repaint();
            return;
        }
    }
    else
    {
        if (newPicture != overlay)
            overlayCache = {};

        overlay = std::move (newPicture);
        refreshCache (*overlay, overlayCache, nullptr);
    }

    viewPicture.invalidate();
    repaint();
}

void GenericAppDocument::setMaskOverlay (KwRef<KwImageAlphaByte> newMask, const KwFloatRect* region)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (newMask == nullptr || ! newMask->isValid())
    {
        mask.reset();
        tintedMask.reset();
        tintedMaskCache = {};
        viewPicture.invalidate();
        repaint();
        return;
    }

    if (newMask == mask && region != nullptr && tintedMask != nullptr)
    {
        KwFloatRect area = *region;
        area.clipTo (tintedMask->getFullRect());
        // The area starts from zero here, as the full path below starts from clear(), so the
        // result depends on the mask alone and not on the tint painted there before.
        tintedMask->fillRect (area, 0);
        tintedMask->paintColourThroughMask (maskTint, *mask, &area);
        const auto* before = tintedMaskCache.getPixelData();
        refreshCache (*tintedMask, tintedMaskCache, &area);

        if (tintedMaskCache.getPixelData() == before)
            invalidateViewArea (area, tintedMaskCache);
        else
            viewPicture.invalidate();

        repaint();
        return;
    }

    mask = std::move (newMask);
    viewPicture.invalidate();

    if (tintedMask == nullptr || tintedMask->getWidth() != mask->getWidth() || tintedMask->getHeight() != mask->getHeight())
    {
        tintedMask = KwImageRgbaBytes::create (mask->getWidth(), mask->getHeight());
        tintedMaskCache = {};
    }

    // Without memory for the tint the mask is kept but not shown. The null tintedMask also sends
    // the next call down this full path, even when it names a region.
    if (tintedMask == nullptr)
    {
        tintedMaskCache = {};
        repaint();
        return;
    }

    tintedMask->clear();
    tintedMask->paintColourThroughMask (maskTint, *mask);
    refreshCache (*tintedMask, tintedMaskCache, nullptr);
    repaint();
}

//==============================================================================
KwFloatRect GenericAppDocument::getImageBounds() const
{
    if (picture == nullptr)
        return { 0, 0, 0, 0 };

    return picture->getFullRect();
}

std::size_t GenericAppDocument::getKeptViewBytes() const noexcept
{
    return (std::size_t) checkerCache.getWidth() * (std::size_t) checkerCache.getHeight() * 4 + viewPicture.getKeptBytes();
}

KwFloatRect GenericAppDocument::getImageViewBounds() const
{
    if (picture == nullptr || ! pictureCache.isValid())
        return { 0, 0, 0, 0 };

    const float zoom = view.getZoom();
    // Edges include the last pixel. A width of 101 at zoom 0.5 is cut to 50 whole pixels, so the
    // box to fit into runs from 0 to 49. The offsets are added with their fractions, whereas
    // pictureViewRect() cuts them to whole pixels.
    KwFloatRect r (0, 0, (float) pictureCache.getWidth() - 1.0f, (float) pictureCache.getHeight() - 1.0f);
    r.fitAspectInto ({ 0, 0, (float) (int) ((float) pictureCache.getWidth() * zoom) - 1.0f,
                       (float) (int) ((float) pictureCache.getHeight() * zoom) - 1.0f });
    r.left += view.getOffsetX();
    r.right += view.getOffsetX();
    r.top += view.getOffsetY();
    r.bottom += view.getOffsetY();
    return r;
}

float GenericAppDocument::getPreviewScale() const
{
    if (picture == nullptr)
        return 1.0f;

    // The longer side measured against 1024 pixels: 4096 x 3000 gives 4, 512 x 512 gives 0.5.
    return (float) std::max (picture->getWidth(), picture->getHeight()) / 1024.0f;
}

CanvasImageSize GenericAppDocument::getImageSize() const
{
    CanvasImageSize size;

    if (picture != nullptr)
    {
        size.width = (float) picture->getWidth();
        size.height = (float) picture->getHeight();
    }

    return size;
}

juce::Point<float> GenericAppDocument::viewToImage (juce::Point<float> p) const noexcept
{
    const float zoom = view.getZoom();
    // The inverse of imageToView(), so the zoom must not be 0. At zoom 2 and offset 10 the view
    // position 30 gives 15 - 5 = 10, and imageToView() takes it back to 10 x 2 + 10 = 30.
    return { p.x / zoom - view.getOffsetX() / zoom, p.y / zoom - view.getOffsetY() / zoom };
}

juce::Point<float> GenericAppDocument::imageToView (juce::Point<float> p) const noexcept
{
    const float zoom = view.getZoom();
    return { p.x * zoom + view.getOffsetX(), p.y * zoom + view.getOffsetY() };
}

std::uint32_t GenericAppDocument::getPixelAtViewPoint (juce::Point<float> viewPoint) const
{
    if (picture == nullptr)
        return 0;

    const auto p = viewToImage (viewPoint);

    // Tested before the conversion to int, which would turn -0.5 into pixel 0. The negated form
    // also rejects NaN, for which each comparison is false.
    if (! (p.x >= 0.0f && p.y >= 0.0f))
        return 0;

    return picture->getPixel ((int) p.x, (int) p.y);
}

//==============================================================================
void GenericAppDocument::viewChanged()
{
    repaint();

    if (currentTool != nullptr)
        currentTool->viewChanged();
}

void GenericAppDocument::startAnimationTimer()
{
    // The model decides whether an animation really runs; if it started none, no timer is needed.
    if (view.isAnimating())
        startTimer (animationTimerId, 30);
}

void GenericAppDocument::zoomOut()
{
    view.zoomOut();
    viewChanged();
}

void GenericAppDocument::zoomIn()
{
    view.zoomIn();
    viewChanged();
}

void GenericAppDocument::setZoomAround (float z, bool animate)
{
    view.setZoomAround (z, animate);

    if (animate)
        startAnimationTimer();
    else
        viewChanged();
}

void GenericAppDocument::zoomTo (float z, float x, float y, bool animate)
{
    view.zoomTo (z, x, y, animate);

    if (animate)
        startAnimationTimer();
    else
        viewChanged();
}

void GenericAppDocument::fitInWindow (bool animate)
{
    // False means that there is no picture or no view area. The view has not changed then, so
    // neither a timer nor a repaint follows.
    if (! view.fitInWindow (animate))
        return;

    if (animate)
        startAnimationTimer();
    else
        viewChanged();
}

void GenericAppDocument::showActualSize()
{
    view.showActualSize();
    viewChanged();
}

void GenericAppDocument::panBy (float dx, float dy)
{
    view.panBy (dx, dy);
    repaint();
}

void GenericAppDocument::buttonClicked (juce::Button* button)
{
    if (button->getName() == "zoomOutButton")
        zoomOut();
    else if (button->getName() == "zoomInButton")
        zoomIn();
}

void GenericAppDocument::timerCallback (int timerID)
{
    // Each start gives a single callback. The animation starts its timer again only after its
    // step, so slow steps cannot pile up; progress follows the clock, so a late step moves further
    // and the animation does not get longer.
    stopTimer (timerID);

    if (timerID == animationTimerId)
    {
        const bool goesOn = view.tickAnimation();
        // Also needed after the last step, which places the view exactly on its target.
        viewChanged();

        if (goesOn)
            startTimer (animationTimerId, 30);
    }
    else if (timerID == repaintFlushTimerId && repaintFlushPending)
    {
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

        // Cleared only after the flush, so the flag still reads true while the peer paints.
        repaintFlushPending = false;
    }
}

void GenericAppDocument::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    // The colour is painted into the view picture, so a new one makes all of it stale.
    viewPicture.invalidate();
    repaint();
}

void GenericAppDocument::resized()
{
    view.setViewSize (getWidth(), getHeight());

    if (placeholder != nullptr)
        placeholder->setCentrePosition (getWidth() / 2, getHeight() / 2);
}

//==============================================================================
PointerRecord GenericAppDocument::recordOf (const juce::MouseEvent& e)
{
    return PointerRecord::fromMouseEvent (e);
}

void GenericAppDocument::repaintViewArea (juce::Rectangle<int> area)
{
    if (! area.isEmpty())
        repaint (area);
}

void GenericAppDocument::setViewCursor (const juce::MouseCursor& newCursor)
{
    setMouseCursor (newCursor);

    if (isShowing())
        updateMouseCursor();
}

// mouseSources holds a record for each pointer that is down: a press adds it, a drag replaces it
// by its sourceIndex and a release removes it. A drag with an unknown index changes nothing.
void GenericAppDocument::pointerPressed (const PointerRecord& record)
{
    mouseSources.push_back (record);
}

void GenericAppDocument::pointerDragged (const PointerRecord& record)
{
    for (auto& source : mouseSources)
        if (source.sourceIndex == record.sourceIndex)
            source = record;
}

void GenericAppDocument::pointerReleased (const PointerRecord& record)
{
    // With at most one record left, it goes whatever its index, so a release that reports another
    // index than its press leaves no pointer behind.
    if (mouseSources.size() < 2)
    {
        if (! mouseSources.empty())
            mouseSources.pop_back();
        return;
    }

    mouseSources.erase (std::remove_if (mouseSources.begin(), mouseSources.end(),
                                        [&] (const PointerRecord& r) { return r.sourceIndex == record.sourceIndex; }),
                        mouseSources.end());
}

bool GenericAppDocument::toolTakesInput() const
{
    // Asked anew for each event, because the tool, its active state or the picture may have
    // changed since the last one. toolDrawingSuspended plays no part: it stops the drawing in
    // paint(), not the input.
    return currentTool != nullptr && currentTool->isActive() && picture != nullptr;
}

void GenericAppDocument::handlePointerDown (const PointerRecord& record)
{
    // Recorded before the tool is called, so the tool already finds the new pointer counted;
    // handlePointerUp() keeps the reverse order.
    pointerPressed (record);

    if (toolTakesInput())
    {
        // The tool learns its canvas before each event and each paint, so it never acts on a
        // canvas set earlier.
        currentTool->setCanvas (this);
        currentTool->canvasMouseDown (record);
    }
}

void GenericAppDocument::handlePointerDrag (const PointerRecord& record)
{
    pointerDragged (record);

    if (toolTakesInput())
    {
        currentTool->setCanvas (this);
        currentTool->canvasMouseDrag (record);
    }
}

void GenericAppDocument::handlePointerUp (const PointerRecord& record)
{
    // The tool sees the released pointer still counted (a click is one pointer going up), then
    // the record goes.
    if (toolTakesInput())
    {
        currentTool->setCanvas (this);
        currentTool->canvasMouseUp (record);
    }

    pointerReleased (record);
}

void GenericAppDocument::handlePointerMove (const PointerRecord& record)
{
    if (toolTakesInput())
    {
        currentTool->setCanvas (this);
        currentTool->canvasMouseMove (record);
    }
}

void GenericAppDocument::handlePointerEnter (const PointerRecord& record)
{
    if (toolTakesInput())
    {
        currentTool->setCanvas (this);
        currentTool->canvasMouseEnter (record);
    }
}

void GenericAppDocument::handlePointerExit (const PointerRecord& record)
{
    if (toolTakesInput())
    {
        currentTool->setCanvas (this);
        currentTool->canvasMouseExit (record);
    }
}

void GenericAppDocument::mouseDown (const juce::MouseEvent& e)
{
    // While a callback is set it receives the raw events, and neither mouseSources nor the tool
    // hears of them. The other five mouse methods do the same.
    if (interceptCallback != nullptr)
        return interceptCallback->mouseDown (e);

    handlePointerDown (recordOf (e));
}

void GenericAppDocument::mouseDrag (const juce::MouseEvent& e)
{
    if (interceptCallback != nullptr)
        return interceptCallback->mouseDrag (e);

    handlePointerDrag (recordOf (e));
}

void GenericAppDocument::mouseUp (const juce::MouseEvent& e)
{
    if (interceptCallback != nullptr)
        return interceptCallback->mouseUp (e);

    handlePointerUp (recordOf (e));
}

void GenericAppDocument::mouseMove (const juce::MouseEvent& e)
{
    if (interceptCallback != nullptr)
        return interceptCallback->mouseMove (e);

    handlePointerMove (recordOf (e));
}

void GenericAppDocument::mouseEnter (const juce::MouseEvent& e)
{
    if (interceptCallback != nullptr)
        return interceptCallback->mouseEnter (e);

    handlePointerEnter (recordOf (e));
}

void GenericAppDocument::mouseExit (const juce::MouseEvent& e)
{
    if (interceptCallback != nullptr)
        return interceptCallback->mouseExit (e);

    handlePointerExit (recordOf (e));
}

//==============================================================================
juce::Rectangle<int> GenericAppDocument::pictureViewRect() const
{
    const float zoom = view.getZoom();
    KwFloatRect r (0, 0, (float) pictureCache.getWidth() - 1.0f, (float) pictureCache.getHeight() - 1.0f);
    r.fitAspectInto ({ 0, 0, (float) (int) ((float) pictureCache.getWidth() * zoom) - 1.0f,
                       (float) (int) ((float) pictureCache.getHeight() * zoom) - 1.0f });
    // Cut to whole pixels apart from the size, so a pan moves the rectangle without resizing it.
    // With r from 0 to 49 and an offset of 7.9 the result runs from 7 to 57, exclusive, and is 50
    // wide; the + 1 turns the last pixel into that exclusive edge.
    const int dx = (int) view.getOffsetX();
    const int dy = (int) view.getOffsetY();
    return juce::Rectangle<int>::leftTopRightBottom ((int) r.left + dx, (int) r.top + dy,
                                                     (int) r.right + dx + 1, (int) r.bottom + dy + 1);
}

void GenericAppDocument::paintShadow (juce::Graphics& g, juce::Rectangle<int> r) const
{
    const auto& s = getShadowPieces();
    // The shadow's inner lines lie inside the picture, 5 pixels in at the left and top and 3
    // before the last pixel at the right and bottom. For r from 100 to 300 they are at 105 and
    // 296. The picture is painted afterwards and covers the inner part.
    const int L = r.getX() + 5;
    const int T = r.getY() + 5;
    const int E = r.getRight() - 1 - 3;
    const int B = r.getBottom() - 1 - 3;

    // Pieces are drawn at half their pixel size; the edge pieces are stretched along their side.
    auto half = [] (const juce::Image& image) { return juce::Point<int> (image.getWidth() / 2, image.getHeight() / 2); };
    auto draw = [&g] (const juce::Image& image, int x, int y, int w, int h)
    {
        // On a very small picture the inner lines cross: at a width of 8 the right one lies 1
        // pixel left of the left one, and the top and bottom edges are skipped.
        if (image.isValid() && w > 0 && h > 0)
            g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
    };

    g.setOpacity (0.7f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto tl = half (s.topLeft), tr = half (s.topRight), bl = half (s.bottomLeft), br = half (s.bottomRight);
    draw (s.topLeft, L - tl.x, T - tl.y, tl.x, tl.y);
    draw (s.topRight, E, T - tr.y, tr.x, tr.y);
    draw (s.bottomLeft, L - bl.x, B, bl.x, bl.y);
    draw (s.bottomRight, E, B, br.x, br.y);

    const auto top = half (s.top), bottom = half (s.bottom), left = half (s.left), right = half (s.right);
    draw (s.top, L, T - top.y, E - L, top.y);
    draw (s.bottom, L, B, E - L, bottom.y);
    draw (s.left, L - left.x, T, left.x, B - T);
    draw (s.right, E, T, right.x, B - T);

    // Back to full opacity, or what is drawn next with this context would be translucent too.
    g.setOpacity (1.0f);
}

void GenericAppDocument::paintSelectedLayer (juce::Graphics& g, juce::Rectangle<int> r)
{
    if (layerManager == nullptr)
        return;

    const auto selected = layerManager->getSelectedLayers();

    // Only a layer that is selected alone draws on the canvas; no selection or several draw
    // nothing.
    if (selected.size() != 1)
        return;

    CanvasLayerDrawing drawing (g, *this);
    // Both rectangles are passed with their last pixel as the edge: an r from 7 to 57 becomes 7 to
    // 56.
    selected.front()->drawOnCanvas (drawing,
                                    { (float) r.getX(), (float) r.getY(), (float) r.getRight() - 1.0f, (float) r.getBottom() - 1.0f },
                                    { 0.0f, 0.0f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f });
}

void GenericAppDocument::invalidateViewArea (const KwFloatRect& region, const juce::Image& source)
{
    const auto r = pictureViewRect();

    // The view picture was drawn for viewPictureRect. After a zoom or pan that has not been
    // painted yet, an area worked out from the new rectangle would mark the wrong pixels, so
    // everything is dropped.
    if (! source.isValid() || region.isEmpty() || r != viewPictureRect)
    {
        viewPicture.invalidate();
        return;
    }

    // A view pixel blends two by two neighbouring picture pixels: one picture pixel and one view
    // pixel more on each side cover every view pixel a changed picture pixel reaches.
    const double scaleX = (double) r.getWidth() / (double) source.getWidth();
    const double scaleY = (double) r.getHeight() / (double) source.getHeight();
    // Scaled by the source's own size, since an overlay or mask may differ from the picture. For a
    // source 100 wide shown 200 wide at x 10, a region from 20 to 29 covers the view pixels 50 to
    // 70; left becomes 10 + 19 x 2 - 1 = 47 and right 10 + 31 x 2 + 1 = 73.
    const double left = std::floor ((double) r.getX() + ((double) region.left - 1.0) * scaleX) - 1.0;
    const double top = std::floor ((double) r.getY() + ((double) region.top - 1.0) * scaleY) - 1.0;
    const double right = std::ceil ((double) r.getX() + ((double) region.right + 2.0) * scaleX) + 1.0;
    const double bottom = std::ceil ((double) r.getY() + ((double) region.bottom + 2.0) * scaleY) + 1.0;

    // NaN would pass through jlimit unchanged, and its conversion to int is undefined.
    if (! (std::isfinite (left) && std::isfinite (top) && std::isfinite (right) && std::isfinite (bottom)))
    {
        viewPicture.invalidate();
        return;
    }

    // Limited while still a double: at a high zoom an edge may lie beyond the range of int.
    auto limit = [] (double value, int low, int high) { return (int) juce::jlimit ((double) low, (double) high, value); };
    viewPicture.invalidateArea (juce::Rectangle<int>::leftTopRightBottom (limit (left, r.getX(), r.getRight()), limit (top, r.getY(), r.getBottom()),
                                                                          limit (right, r.getX(), r.getRight()), limit (bottom, r.getY(), r.getBottom())));
}

// Draws background, picture, overlay and mask, in that order, each stretched over r. The view
// picture's bands call it with the same whole r, so each band scales exactly as one single drawing
// would and the rows meet without a seam.
void GenericAppDocument::paintPictureLayers (juce::Graphics& g, juce::Rectangle<int> r) const
{
    g.setColour (backgroundColour);

    // A wholly transparent colour leaves every pixel as it is.
    if (! backgroundColour.isTransparent())
        g.fillRect (r);

    // Pictures are drawn at the context's opacity, which the fill colour above has set.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    const auto area = r.toFloat();
    // A valid replacement hides the picture; overlay and mask are still drawn over it.
    const auto& shown = replacementCache.isValid() ? replacementCache : pictureCache;
    g.drawImage (shown, area, juce::RectanglePlacement::stretchToFit);

    if (overlayCache.isValid())
        g.drawImage (overlayCache, area, juce::RectanglePlacement::stretchToFit);

    if (tintedMaskCache.isValid())
        g.drawImage (tintedMaskCache, area, juce::RectanglePlacement::stretchToFit);
}

void GenericAppDocument::paint (juce::Graphics& g)
{
    if (picture == nullptr || ! pictureCache.isValid())
        return;

    // Decided once for the whole paint, so beforeCanvasPaint() is always followed by
    // paintOverlay(), even if the tool changes its state in between.
    const bool toolDraws = currentTool != nullptr && currentTool->isActive() && ! toolDrawingSuspended;

    if (toolDraws)
    {
        currentTool->setCanvas (this);
        // Called before the picture's rectangle is worked out, so a change of zoom or offset made
        // here already counts in this paint.
        currentTool->beforeCanvasPaint (g);
    }

    const auto r = pictureViewRect();
    paintShadow (g, r);

    // On a context drawn at whole pixels (no scaling) the kept checkerboard is copied and the
    // visible part of the picture's rectangle comes from the view picture, drawn in row bands
    // with the same calls; on a scaled one everything is drawn here, the tile filled as before.
    const bool wholePixels = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && ! r.isEmpty();
    const auto visible = r.getIntersection (getLocalBounds());
    const bool boardKept = wholePixels && ! visible.isEmpty();
    const auto boardCorner = boardKept ? getCheckerboard (checkerCache, r, visible) : juce::Point<int>();

    // This paint will not read the board, so its memory is released.
    if (! boardKept)
        checkerCache = {};

    // A pan or zoom moves every pixel, so the view picture is drawn anew. The rectangle is stored
    // together with the invalidation, because invalidateViewArea() relies on it to describe the
    // kept pixels.
    if (r != viewPictureRect)
    {
        viewPictureRect = r;
        viewPicture.invalidate();
    }

    // clip and the band image both use component coordinates; taking off the board's corner turns
    // clip into the matching area of the board. The board goes in first, since the layers are
    // blended over it.
    const auto drawBand = [this, r, boardCorner] (juce::Graphics& band, juce::Image& bandImage, juce::Rectangle<int> clip)
    {
        // The checkerboard is opaque: drawing it at a whole-pixel position gives its own bytes,
        // which are copied (the framework's image drawing walks every row of the board).
        copyPixels (checkerCache, clip - boardCorner, bandImage, clip.getPosition());
        paintPictureLayers (band, r);
    };

    // When update() returns false nothing has reached g yet, and the other branch draws board and
    // layers directly.
    if (boardKept && viewPicture.update (visible, getWidth(), getHeight(), drawBand))
    {
        g.setOpacity (1.0f);
        viewPicture.drawTo (g);

        // The state the drawing leaves for the layer and tool drawing below.
        g.setColour (backgroundColour);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    }
    else
    {
        if (boardKept)
        {
            // The board reaches up to a tile past the visible part: only that part is drawn.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (visible);
            g.drawImageAt (checkerCache, boardCorner.x, boardCorner.y);
        }
        else
        {
            // The tiling starts at the picture's corner, so the squares move with the picture, as
            // they do on the kept board.
            g.setTiledImageFill (getCheckerTile(), r.getX(), r.getY(), 1.0f);
            g.fillRect (r);
        }

        paintPictureLayers (g, r);
    }

    // Layer and tool graphics go straight to g and never into the view picture, so they can change
    // from paint to paint without making it stale.
    paintSelectedLayer (g, r);

    if (toolDraws)
        currentTool->paintOverlay (g, r);
}
