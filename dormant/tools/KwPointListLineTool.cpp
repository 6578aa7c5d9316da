/*
 * Collects the pointer's path from press to release as picture points and hands the owner a
 * resampled line, or the release point after a click. The press starts the list, a drag appends
 * evenly spaced points between the last accepted position and the new one, and the release adds
 * the final point. Meanwhile the feedback comes either from the controller, which renders the
 * touched region, or from paintOverlay, which draws the trail itself; renderWhileDrawing picks one
 * of the two.
 */
#include "dormant/tools/KwPointListLineTool.h"

#include "dormant/items/GeometryHelpers.h"
#include "dormant/tools/ToolPointers.h"
#include "layers/LayerCallback.h"

#include <cmath>

KwPointListLineTool::KwPointListLineTool (const juce::String& name, const juce::Image& normal,
                                          const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwPointListLineTool::~KwPointListLineTool() = default;

void KwPointListLineTool::setActive (bool shouldBeActive)
{
    KwTool::setActive (shouldBeActive);
    // viewChanged does nothing in this class; the call matters only to a subclass that overrides
    // it.
    viewChanged();
}

void KwPointListLineTool::showArea (const KwFloatRect& area)
{
    auto* view = getCanvas();

    if (renderWhileDrawing)
    {
        if (auto* owner = getController())
            owner->renderRegionNow (area, false);

        return;
    }

    const auto topLeft = view->imageToView ({ area.left, area.top });
    const auto bottomRight = view->imageToView ({ area.right, area.bottom });
    // The extra pixel gives the zero-size area of a tiny drag some extent, and the 10-pixel margin
    // takes in the end rings, which reach 6.5 pixels from their point.
    auto dirty = juce::Rectangle<float>::leftTopRightBottom (topLeft.x, topLeft.y, bottomRight.x + 1.0f, bottomRight.y + 1.0f)
                     .getSmallestIntegerContainer();

    if (! dirty.isEmpty())
        dirty = dirty.expanded (10);

    view->repaintViewArea (dirty);
}

void KwPointListLineTool::canvasMouseDown (const PointerRecord& e)
{
    auto* view = ToolPointers::ownPress (*this, e, gesture);

    if (view == nullptr)
        return;

    pressed = true;
    outerTrail.clear();
    innerTrail.clear();
    trailLength = 0;

    currentPoint = ToolPointers::picturePoint (*view, e);
    points.assign (1, currentPoint);
    bounds = KwFloatRect (currentPoint.x, currentPoint.y, currentPoint.x, currentPoint.y);

    if (renderWhileDrawing)
        showArea (bounds);
    else
        repaintCanvas();
}

void KwPointListLineTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* view = ToolPointers::ownDrag (*this, e);

    if (view == nullptr)
        return;

    if (gesture || ! pressed)
        return;

    const auto next = ToolPointers::picturePoint (*view, e);
    const float dx = next.x - currentPoint.x, dy = next.y - currentPoint.y;
    const float length = std::sqrt (dx * dx + dy * dy);
    const auto old = currentPoint;

    const KwFloatRect area ((float) std::min ((int) old.x, (int) next.x), (float) std::min ((int) old.y, (int) next.y),
                            (float) std::max ((int) old.x, (int) next.x), (float) std::max ((int) old.y, (int) next.y));

    // Below one pixel currentPoint stays put, so slow movements add up until they reach a whole
    // pixel. The test also keeps the division below away from zero.
    if (length >= 1.0f)
    {
        const int steps = (int) length;

        // From (0, 0) to (3, 4) the length is 5 and the points run from (0.6, 0.8) to (3, 4). A
        // length of 5.7 also gives five points, and the next drag starts from the pointer, not
        // from the fifth point.
        for (int i = 1; i <= steps; ++i)
        {
            auto p = old;
            p.x = old.x + dx / length * (float) i;
            p.y = old.y + dy / length * (float) i;
            points.push_back (p);
        }

        currentPoint = next;
        bounds.includePoint (area.left, area.top);
        bounds.includePoint (area.right, area.bottom);
    }

    showArea (area);
}

void KwPointListLineTool::canvasMouseUp (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    const int others = ToolPointers::othersDown (*view, e);

    if (others == 0 && ! gesture && pressed)
    {
        // Cleared before the repaint, so that paintOverlay no longer draws the trail.
        pressed = false;
        currentPoint = ToolPointers::picturePoint (*view, e);
        // The release point is added whatever its distance, so even a plain click leaves at least
        // two points in the list.
        points.push_back (currentPoint);
        bounds.includePoint (currentPoint.x, currentPoint.y);

        auto line = points;
        const auto resampled = resamplePolyline (line, 10.0f);

        if (! renderWhileDrawing)
            repaintCanvas();

        if (callback != nullptr)
        {
            if (e.movedSincePress)
                callback->lineDrawn (resampled, ownerFlag);
            else
                callback->pointClicked (currentPoint, ownerFlag);
        }
    }

    ToolPointers::endRelease (*this, e, others, gesture);
}

void KwPointListLineTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    auto* view = getCanvas();

    if (! pressed || renderWhileDrawing || gesture || view == nullptr || view->getImage() == nullptr || points.empty())
        return;

    const auto ring = [&] (const KwStrokePoint& p)
    {
        const auto v = ToolPointers::viewPoint (*view, p);
        const juce::Rectangle<float> box (v.x - 5.0f, v.y - 5.0f, 10.0f, 10.0f);
        g.setColour (juce::Colour (128, 128, 128));
        g.drawEllipse (box, 3.0f);
        g.setColour (juce::Colours::white);
        g.drawEllipse (box, 2.0f);
    };

    ring (points.front());
    ring (points.back());

    const int count = (int) points.size();

    // Only points added since the last paint are stroked and joined to the cached outlines. With 5
    // points cached and 8 present the new part starts at index 4, the last one already drawn, so
    // no gap opens between the parts.
    if (trailLength < count)
    {
        juce::Path part;
        const int first = std::max (0, trailLength - 1);
        part.startNewSubPath (ToolPointers::viewPoint (*view, points[(size_t) first]));

        for (int i = first + 1; i < count; ++i)
            part.lineTo (ToolPointers::viewPoint (*view, points[(size_t) i]));

        juce::Path outline;
        juce::PathStrokeType (3.0f).createStrokedPath (outline, part);
        outerTrail.addPath (outline);
        outline.clear();
        juce::PathStrokeType (2.0f).createStrokedPath (outline, part);
        innerTrail.addPath (outline);
        trailLength = count;
    }

    g.setColour (juce::Colour (128, 128, 128));
    g.fillPath (outerTrail);
    g.setColour (juce::Colours::white);
    g.fillPath (innerTrail);
}
