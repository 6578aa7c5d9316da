#pragma once

#include "canvas/KwTool.h"
#include "canvas/ToolCanvas.h"

#include <algorithm>
#include <vector>

/** A canvas for tool tests without a window: a settable view (zoom, offsets, view size), an
    optional picture, the list of pointers that are down, and logs of every repaint, cursor,
    mask overlay and view change the tool asks for.

    The feed operations (down, drag, up, move, enter, exit) hand a record to a tool exactly as
    GenericAppDocument does: the pointer list is kept around the call (a released pointer still
    counted during its release) and the tool is given this canvas first.
*/
class FakeToolCanvas : public ToolCanvas
{
public:
    FakeToolCanvas() = default;

    /** A fake showing a new opaque-black picture of w x h (w or h 0: no picture). */
    FakeToolCanvas (int w, int h) { setPictureSize (w, h); }

    //==============================================================================
    float zoom = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int viewWidth = 800;
    int viewHeight = 600;
    KwRef<KwImageRgbaBytes> picture;

    /** Repaints of view rectangles, in order. */
    std::vector<juce::Rectangle<int>> repaints;
    /** How many whole-view repaints were asked for. */
    int wholeRepaints = 0;
    /** Every cursor set, in order. */
    std::vector<juce::MouseCursor> cursors;
    juce::MouseCursor cursor;
    /** The last mask overlay and how many times one was set. */
    KwRef<KwImageAlphaByte> maskOverlay;
    int maskOverlayCalls = 0;
    /** View changes: pans (dx, dy) and zooms asked for. */
    std::vector<juce::Point<float>> pans;
    std::vector<float> zooms;
    int fits = 0;
    KwTool* currentTool = nullptr;
    std::vector<PointerRecord> pointers;

    void setPictureSize (int w, int h)
    {
        picture = (w > 0 && h > 0) ? KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (w, h)) : nullptr;
    }

    /** Forgets the logged repaints and cursors. */
    void clearLogs()
    {
        repaints.clear();
        wholeRepaints = 0;
        cursors.clear();
    }

    /** The union of the logged repaint rectangles (empty when none). */
    juce::Rectangle<int> repaintUnion() const
    {
        juce::Rectangle<int> all;

        for (auto& r : repaints)
            all = all.isEmpty() ? r : all.getUnion (r);

        return all;
    }

    //==============================================================================
    // Feeding a tool as the canvas does.
    void down (KwTool& tool, const PointerRecord& e)
    {
        pointers.push_back (e);
        tool.setCanvas (this);
        tool.canvasMouseDown (e);
    }

    void drag (KwTool& tool, const PointerRecord& e)
    {
        for (auto& p : pointers)
            if (p.sourceIndex == e.sourceIndex)
                p = e;

        tool.setCanvas (this);
        tool.canvasMouseDrag (e);
    }

    void up (KwTool& tool, const PointerRecord& e)
    {
        tool.setCanvas (this);
        tool.canvasMouseUp (e);
        pointers.erase (std::remove_if (pointers.begin(), pointers.end(),
                                        [&] (const PointerRecord& p) { return p.sourceIndex == e.sourceIndex; }),
                        pointers.end());
    }

    void move (KwTool& tool, const PointerRecord& e) { tool.setCanvas (this); tool.canvasMouseMove (e); }
    void enter (KwTool& tool, const PointerRecord& e) { tool.setCanvas (this); tool.canvasMouseEnter (e); }
    void exit (KwTool& tool, const PointerRecord& e) { tool.setCanvas (this); tool.canvasMouseExit (e); }

    /** A press at from, drags through each of the points, a release at the last one. */
    void stroke (KwTool& tool, juce::Point<float> from, std::initializer_list<juce::Point<float>> through)
    {
        auto e = PointerRecord::at (from);
        down (tool, e);

        for (auto p : through)
        {
            e = e.movedTo (p);
            drag (tool, e);
        }

        up (tool, e);
    }

    /** A press and a release at p. */
    void click (KwTool& tool, juce::Point<float> p, float pressure = 1.0f)
    {
        auto e = PointerRecord::at (p);
        e.pressure = pressure;
        down (tool, e);
        up (tool, e);
    }

    //==============================================================================
    // PanGestureTarget
    float getZoom() const override { return zoom; }
    int getViewWidth() const override { return viewWidth; }
    int getViewHeight() const override { return viewHeight; }
    int getPictureWidth() const override { return picture != nullptr ? picture->getWidth() : 0; }
    int getPictureHeight() const override { return picture != nullptr ? picture->getHeight() : 0; }
    void panBy (float dx, float dy) override { pans.push_back ({ dx, dy }); offsetX += dx; offsetY += dy; }
    void setZoomAround (float z, bool) override { zooms.push_back (z); zoom = z; }
    void zoomTo (float z, float, float, bool) override { zooms.push_back (z); zoom = z; }
    void fitInWindow (bool) override { ++fits; }

    // ToolCanvas
    float getOffsetX() const override { return offsetX; }
    float getOffsetY() const override { return offsetY; }

    juce::Point<float> viewToImage (juce::Point<float> p) const override
    {
        return { p.x / zoom - offsetX / zoom, p.y / zoom - offsetY / zoom };
    }

    juce::Point<float> imageToView (juce::Point<float> p) const override
    {
        return { p.x * zoom + offsetX, p.y * zoom + offsetY };
    }

    KwImageRgbaBytes* getImage() const override { return picture.get(); }

    CanvasImageSize getImageSize() const override
    {
        return { (float) getPictureWidth(), (float) getPictureHeight(), 1.0f };
    }

    KwFloatRect getImageBounds() const override
    {
        if (picture == nullptr)
            return { 0, 0, 0, 0 };

        return picture->getFullRect();
    }

    KwFloatRect getImageViewBounds() const override
    {
        if (picture == nullptr)
            return { 0, 0, 0, 0 };

        return { offsetX, offsetY, offsetX + (float) (int) ((float) picture->getWidth() * zoom) - 1.0f,
                 offsetY + (float) (int) ((float) picture->getHeight() * zoom) - 1.0f };
    }

    float getPreviewScale() const override
    {
        return picture == nullptr ? 1.0f : (float) std::max (picture->getWidth(), picture->getHeight()) / 1024.0f;
    }

    std::uint32_t getPixelAtViewPoint (juce::Point<float> viewPoint) const override
    {
        const auto p = viewToImage (viewPoint);
        return picture != nullptr && p.x >= 0.0f && p.y >= 0.0f ? picture->getPixel ((int) p.x, (int) p.y) : 0u;
    }

    std::vector<PointerRecord> getMouseSources() const override { return pointers; }

    void repaintViewArea (juce::Rectangle<int> area) override
    {
        if (! area.isEmpty())
            repaints.push_back (area);
    }

    void repaintWholeView() override { ++wholeRepaints; }

    void setViewCursor (const juce::MouseCursor& newCursor) override
    {
        cursor = newCursor;
        cursors.push_back (newCursor);
    }

    juce::MouseCursor getViewCursor() override { return cursor; }

    void setMaskOverlay (KwRef<KwImageAlphaByte> mask, const KwFloatRect*) override
    {
        maskOverlay = std::move (mask);
        ++maskOverlayCalls;
    }

    KwTool* getCurrentTool() const override { return currentTool; }
    void setCurrentTool (KwTool* tool) override { currentTool = tool; }
};
