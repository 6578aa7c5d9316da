/*
 * Edits the owner's ellipses in place through a cycle of press, drag and release. The press
 * settles one mode, trying the selected ellipse's handles and inside before it looks for another
 * ellipse to select. The drag applies that mode to the last selected ellipse, and the release
 * compares the result with the copy taken at the press before it tells the owner. The list is
 * fetched from the callback at each use, so no pointer into it outlives a call.
 */
#include "dormant/tools/KwEllipseTool.h"

#include "dormant/tools/ToolHandles.h"
#include "dormant/tools/ToolPointers.h"

#include <cmath>

namespace
{
    constexpr float handleRadius = 30.0f;    // view pixels
    constexpr float minimumRadius = 20.0f;   // picture pixels; radii stay above it

    /** radius x factor when that stays above the minimum and the factor is a number; else radius. */
    float scaledRadius (float radius, float v, float r) noexcept
    {
        // Written as a negated test so that a NaN divisor is refused along with zero and negative
        // ones.
        if (! (r > 0.0f) || ! std::isfinite (r))
            return radius;

        // With radius 30, v 60 and r 40 the result is 45; with v 20 it would be 15, so 30 stays.
        const float scaled = radius * v / r;
        return scaled > minimumRadius && std::isfinite (scaled) ? scaled : radius;
    }
}

KwEllipseTool::KwEllipseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                              const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwEllipseTool::~KwEllipseTool()
{
    deleteAllChildren();
}

// Searches from the back, so the latest of several selected ellipses wins. The pointer goes into
// the owner's vector and is void once that vector grows or shrinks.
KwEllipse* KwEllipseTool::lastSelected() const
{
    auto* list = ellipses();

    if (list == nullptr)
        return nullptr;

    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (it->selected)
            return &*it;

    return nullptr;
}

void KwEllipseTool::addEllipse (const KwEllipse& ellipse)
{
    auto* list = ellipses();

    if (list == nullptr || (int) list->size() >= maximumEllipses)
        return;

    for (auto& e : *list)
        e.selected = false;

    list->push_back (ellipse);
    list->back().selected = true;
    // A list exists only when callback is set, so this call needs no test of its own.
    callback->ellipsesChanged();
}

// Clearing pressed makes the drag and release handlers skip their edits until a new press sets it
// again.
void KwEllipseTool::resetEditState() noexcept
{
    mode = noEdit;
    pressed = false;
}

void KwEllipseTool::removeSelectedEllipses()
{
    auto* list = ellipses();

    if (list == nullptr || list->empty())
        return;

    list->erase (std::remove_if (list->begin(), list->end(), [] (const KwEllipse& e) { return e.selected; }), list->end());

    // The rest keep their order: with A, B and C in the list and B selected, A becomes the
    // selected one.
    if (! list->empty())
        list->front().selected = true;

    callback->ellipsesChanged();
}

void KwEllipseTool::setActive (bool shouldBeActive)
{
    if (shouldBeActive != isActive())
        hidden = false;

    KwTool::setActive (shouldBeActive);
}

//==============================================================================
void KwEllipseTool::chooseModeAtPress (std::vector<KwEllipse>& list, const KwStrokePoint& pressView,
                                       const KwStrokePoint& pressPicture)
{
    auto& view = *getCanvas();

    for (auto& e : list)
    {
        if (! e.selected)
            continue;

        // The terms are refreshed before the handles and the inside test are used, and the copy is
        // the baseline for the comparison at the release.
        e.computeEllipseTerms();
        beforeCopy = e;

        const KwStrokePoint targets[] = { e.ellipseHandle (0), e.ellipseHandle (1), e.ellipseHandle (2),
                                          e.ellipseHandle (3), e.center };
        const int modes[] = { topHandle, rightHandle, bottomHandle, leftHandle, moveEllipse };
        float best = handleRadius;
        mode = noEdit;

        for (int i = 0; i < 5; ++i)
        {
            const auto v = ToolPointers::viewPoint (view, targets[i]);
            const float d = juce::Point<float> (pressView.x, pressView.y).getDistanceFrom (v);

            if (d < best)
            {
                best = d;
                mode = modes[i];
            }
        }

        if (mode == noEdit && e.isInsideEllipse (pressPicture))
            mode = moveEllipse;

        pressOrientation = (float) e.orientation;
        // Keeps the ellipse from jumping to the pointer: centre (100, 100) grabbed at (110, 95)
        // gives (-10, 5), and a pointer at (130, 95) later puts the centre at (120, 100).
        grabOffset = KwStrokePoint (e.center.x - pressPicture.x, e.center.y - pressPicture.y);

        if (mode != noEdit)
            return;
    }
}

void KwEllipseTool::canvasMouseDown (const PointerRecord& e)
{
    auto* view = ToolPointers::ownPress (*this, e, gesture);
    auto* list = ellipses();

    if (view == nullptr || list == nullptr)
        return;

    pressed = true;
    mode = noEdit;
    pressPoint = KwStrokePoint ((float) e.getPosition().x, (float) e.getPosition().y);
    const auto pressPicture = ToolPointers::picturePoint (*view, e);

    chooseModeAtPress (*list, pressPoint, pressPicture);

    // Reached only when the selected ellipse was not hit. The list is walked from the front, so
    // the earliest of overlapping ellipses is taken. The mode selectionChanged keeps this same
    // drag from moving it; that needs a second press.
    if (mode == noEdit && ! list->empty())
    {
        for (auto& candidate : *list)
        {
            candidate.computeEllipseTerms();

            if (candidate.isInsideEllipse (pressPicture))
            {
                for (auto& other : *list)
                    other.selected = false;

                candidate.selected = true;
                beforeCopy = candidate;
                mode = selectionChanged;
                break;
            }
        }
    }

    repaintCanvas();
}

void KwEllipseTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* view = ToolPointers::ownDrag (*this, e);

    if (view == nullptr)
        return;

    if (gesture || ! pressed)
        return;

    auto* ellipse = lastSelected();

    if (ellipse != nullptr && mode != noEdit && mode != selectionChanged)
    {
        const auto pointer = ToolPointers::picturePoint (*view, e);
        const auto centreView = ToolPointers::viewPoint (*view, ellipse->center);
        const double dx = (double) e.getPosition().x - centreView.x;
        const double dy = (double) e.getPosition().y - centreView.y;
        // With dx as the first argument the angle is 0 straight below the centre and pi/2 to its
        // right, so a right handle dragged straight right gives an orientation of 0.
        const double a = std::atan2 (dx, dy);
        const float v = juce::Point<float> (pointer.x, pointer.y).getDistanceFrom ({ ellipse->center.x, ellipse->center.y });

        if (mode == topHandle || mode == bottomHandle)
        {
            // The old radius is kept for the Shift ratio before it is overwritten: a change from
            // 50 to 60 turns the other radius from 30 into 36.
            const float r = ellipse->radii.y;

            // At 20 or less the radius keeps its last value, while the orientation goes on
            // following the pointer.
            if (v > minimumRadius)
                ellipse->radii.y = v;

            if (e.shiftDown)
                ellipse->radii.x = scaledRadius (ellipse->radii.x, v, r);

            ellipse->orientation = -a + (mode == bottomHandle ? juce::MathConstants<double>::pi : 0.0);
        }
        else if (mode == rightHandle || mode == leftHandle)
        {
            const float r = ellipse->radii.x;

            if (v > minimumRadius)
                ellipse->radii.x = v;

            if (e.shiftDown)
                ellipse->radii.y = scaledRadius (ellipse->radii.y, v, r);

            ellipse->orientation = juce::MathConstants<double>::halfPi - a
                                 + (mode == leftHandle ? juce::MathConstants<double>::pi : 0.0);
        }
        else if (mode == moveEllipse)
        {
            ellipse->center = KwStrokePoint (pointer.x + grabOffset.x, pointer.y + grabOffset.y);
            pressPoint = KwStrokePoint ((float) e.getPosition().x, (float) e.getPosition().y);
        }

        ellipse->computeEllipseTerms();
    }

    repaintCanvas();
}

void KwEllipseTool::canvasMouseUp (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    const int others = ToolPointers::othersDown (*view, e);

    if (others == 0 && ! gesture && pressed)
    {
        // An unmoved click on nothing flips the flag. Any other release here shows the ellipses,
        // even one that was edited while hidden, since presses do not look at the flag.
        hidden = (mode == noEdit && ! e.movedSincePress) ? ! hidden : false;
        repaintCanvas();

        // A mere selection is not reported; a handle drag or a move is, once centre, radii or
        // orientation differ from the copy.
        if (mode != noEdit && mode != selectionChanged)
        {
            if (auto* ellipse = lastSelected())
                if (ellipse->center.x != beforeCopy.center.x || ellipse->center.y != beforeCopy.center.y
                     || ellipse->radii.x != beforeCopy.radii.x || ellipse->radii.y != beforeCopy.radii.y
                     || ellipse->orientation != beforeCopy.orientation)
                    callback->ellipsesChanged();
        }

        pressPoint = KwStrokePoint();
        pressed = false;
    }

    ToolPointers::endRelease (*this, e, others, gesture);
}

//==============================================================================
void KwEllipseTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    auto* view = getCanvas();
    auto* list = ellipses();

    if (hidden || view == nullptr || list == nullptr)
        return;

    const float zoom = view->getZoom();

    for (auto& e : *list)
    {
        const auto c = ToolPointers::viewPoint (*view, e.center);
        const float rx = e.radii.x * zoom, ry = e.radii.y * zoom;
        juce::Path outline;
        outline.addEllipse (c.x - rx, c.y - ry, 2.0f * rx, 2.0f * ry);
        outline.applyTransform (juce::AffineTransform::rotation ((float) e.orientation, c.x, c.y));
        g.setColour (juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 150));
        g.strokePath (outline, juce::PathStrokeType (3.0f));
        g.setColour (juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 150));
        g.strokePath (outline, juce::PathStrokeType (2.0f));
    }

    // A second pass puts the handles on top of all outlines, and it works on a copy so that
    // painting leaves the owner's ellipses alone.
    for (auto& e : *list)
    {
        if (! e.selected)
            continue;

        auto copy = e;
        copy.computeEllipseTerms();
        const KwStrokePoint points[] = { copy.ellipseHandle (0), copy.ellipseHandle (1), copy.ellipseHandle (2),
                                         copy.ellipseHandle (3), copy.center };

        for (auto& p : points)
            ToolHandles::paintHandle (g, ToolPointers::viewPoint (*view, p), 7.0f);
    }
}
