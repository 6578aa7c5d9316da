/*
 * Holds the hit tests, drag step and drawing for segment editing, without keeping any state:
 * callers pass in the list, selection and mode, and dragStep() writes changes back to them. The
 * mode a press gets decides which part of the segment later drag steps move. Segments are in
 * picture pixels, so view-pixel radii are divided by zoom before comparing, and points are
 * converted to view pixels before drawing.
 */
#include "dormant/tools/SegmentToolShared.h"

#include "imaging/embedded/ImageResourceRegistry.h"

#include <cmath>

namespace SegmentToolShared
{
    juce::Rectangle<int> buttonSquare (juce::Point<float> centre) noexcept
    {
        // The casts drop the fraction before the offset: a centre of (50.7, 30.2) gives a square
        // starting at (39, 19).
        return { (int) centre.x - 11, (int) centre.y - 11, 22, 22 };
    }

    bool hitsButton (juce::Point<float> centre, juce::Point<int> viewPoint) noexcept
    {
        return buttonSquare (centre).expanded (3).contains (viewPoint);
    }

    juce::Point<float> midpointInView (const ToolCanvas& canvas, const KwSegment& segment)
    {
        return canvas.imageToView ({ (segment.mPt1.x + segment.mPt2.x) * 0.5f, (segment.mPt1.y + segment.mPt2.y) * 0.5f });
    }

    static float distance (const KwStrokePoint& a, const KwStrokePoint& b) noexcept
    {
        return std::hypot (a.x - b.x, a.y - b.y);
    }

    int chooseEndOrBody (const KwSegment& segment, const KwStrokePoint& press, float zoom, bool endsOnly, float bodyRadius)
    {
        // At zoom 2 the 25 view pixels become 12.5 picture pixels, so the target keeps its size on
        // screen. Zoom must not be zero.
        const float radius = hitRadius / zoom;
        const KwStrokePoint mid ((segment.mPt1.x + segment.mPt2.x) * 0.5f, (segment.mPt1.y + segment.mPt2.y) * 0.5f);

        // The order settles overlaps: on a short segment where both ends are in reach, the first
        // end wins, and the ends win over the midpoint.
        if (distance (press, segment.mPt1) < radius)
            return firstEnd;

        if (distance (press, segment.mPt2) < radius)
            return secondEnd;

        if (! endsOnly && distance (press, mid) < radius)
            return moveSegment;

        // Unlike radius, bodyRadius is compared as passed, so the caller supplies it in picture
        // pixels.
        return segment.distanceToPoint (press) < bodyRadius ? moveSegment : noEdit;
    }

    int findSegmentAt (std::vector<KwSegment>& segments, const KwStrokePoint& press, float zoom)
    {
        for (size_t i = 0; i < segments.size(); ++i)
        {
            // The cached geometry is refreshed before distanceToPoint() is asked, since the ends
            // may have been changed directly.
            segments[i].updateGeometry();

            // The lowest index in reach wins, even if a later segment is nearer.
            if (segments[i].distanceToPoint (press) < hitRadius / zoom)
                return (int) i;
        }

        return -1;
    }

    juce::Rectangle<int> areaAround (const ToolCanvas& canvas, const KwStrokePoint& a, const KwStrokePoint& b)
    {
        const auto p = canvas.imageToView ({ a.x, a.y });
        const auto q = canvas.imageToView ({ b.x, b.y });
        // The + 1 makes up for truncation at the right and bottom: corners (10.6, 5.0) and (40.9,
        // 20.2) give 10, 5 to 41, 21 before growing by 27.
        return juce::Rectangle<int>::leftTopRightBottom ((int) std::min (p.x, q.x), (int) std::min (p.y, q.y),
                                                         (int) std::max (p.x, q.x) + 1, (int) std::max (p.y, q.y) + 1)
                   .expanded (22 + 5);
    }

    bool dragStep (std::vector<KwSegment>& segments, int& selected, int& mode, const KwStrokePoint& press,
                   const KwStrokePoint& pointer, const KwStrokePoint& lastPoint)
    {
        if (mode == noEdit)
        {
            // A movement of exactly 10 still counts as no drag, and mode stays noEdit.
            if (distance (pointer, press) <= 10.0f)
                return false;

            segments.emplace_back (press, pointer);
            segments.back().updateGeometry();
            selected = (int) segments.size() - 1;
            // Later steps of the same drag now pull the new segment's second end instead of
            // appending again.
            mode = secondEnd;
            return true;
        }

        if (! juce::isPositiveAndBelow (selected, (int) segments.size()))
            return false;

        auto& s = segments[(size_t) selected];

        if (mode == firstEnd)
        {
            s.mPt1.x = pointer.x;
            s.mPt1.y = pointer.y;
        }
        else if (mode == secondEnd)
        {
            s.mPt2.x = pointer.x;
            s.mPt2.y = pointer.y;
        }
        else if (mode == moveSegment)
        {
            // Moves by the step since lastPoint, so the caller must update lastPoint after each
            // call; otherwise the same distance is added again.
            const float dx = pointer.x - lastPoint.x, dy = pointer.y - lastPoint.y;
            s.mPt1.x += dx;
            s.mPt1.y += dy;
            s.mPt2.x += dx;
            s.mPt2.y += dy;
        }
        else
        {
            return false;
        }

        // Coordinates were written directly, so the cache has to follow.
        s.updateGeometry();
        return false;
    }

    void paintSegments (juce::Graphics& g, const ToolCanvas& canvas, const std::vector<KwSegment>& segments, int selected)
    {
        const juce::Colour grey (40, 40, 40);

        for (auto& s : segments)
        {
            // The wide grey line goes first, leaving a grey edge on both sides of the thin white
            // one.
            const juce::Line<float> line (canvas.imageToView ({ s.mPt1.x, s.mPt1.y }), canvas.imageToView ({ s.mPt2.x, s.mPt2.y }));
            g.setColour (grey.withAlpha ((juce::uint8) 100));
            g.drawLine (line, 3.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 155));
            g.drawLine (line, 1.0f);
        }

        if (! juce::isPositiveAndBelow (selected, (int) segments.size()))
            return;

        const auto& s = segments[(size_t) selected];

        for (auto p : { midpointInView (canvas, s), canvas.imageToView ({ s.mPt1.x, s.mPt1.y }),
                        canvas.imageToView ({ s.mPt2.x, s.mPt2.y }) })
        {
            const juce::Rectangle<float> disc (p.x - 5.0f, p.y - 5.0f, 10.0f, 10.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
            g.fillEllipse (disc);
            g.setColour (grey.withAlpha ((juce::uint8) 75));
            g.drawEllipse (disc, 2.0f);
        }
    }

    void paintButton (juce::Graphics& g, const juce::String& pictureName, juce::Point<float> centre)
    {
        const auto picture = getInterfaceImage (pictureName);
        // JUCE draws images with the current opacity, which an earlier translucent setColour()
        // would have lowered.
        g.setOpacity (1.0f);
        g.drawImage (picture, buttonSquare (centre).toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}
