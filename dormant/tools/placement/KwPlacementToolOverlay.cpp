// What KwPlacementTool draws over the canvas: frames, handles, buttons, hover outline, marquee.

#include "dormant/tools/placement/KwPlacementTool.h"

#include "dormant/tools/ToolHandles.h"
#include "dormant/tools/placement/PlacementToolHelpers.h"
#include "imaging/embedded/ImageResourceRegistry.h"

#include <cmath>

using namespace PlacementToolHelpers;

namespace
{
    // Corner 0 lies opposite corner 3, so the path visits 0, 2, 3, 1; joining the corners in
    // number order would make it cross itself.
    juce::Path outline (juce::Point<float> c0, juce::Point<float> c1, juce::Point<float> c2, juce::Point<float> c3)
    {
        juce::Path path;
        path.startNewSubPath (c0);
        path.lineTo (c2);
        path.lineTo (c3);
        path.lineTo (c1);
        path.closeSubPath();
        return path;
    }

    // A zero vector gives a zero vector instead of a division by zero, so a placement collapsed to
    // a point gets all its buttons at one spot.
    juce::Point<float> unit (juce::Point<float> v)
    {
        const float length = v.getDistanceFromOrigin();
        return length > 0.0f ? v / length : juce::Point<float>();
    }
}

// Works in view pixels, so the buttons keep their distance from the edge at any zoom: t runs along
// the top edge, n from it into the item. With view corners 0, 2 and 3 at (100,100), (300,100) and
// (300,200), the midpoint is (200,100); edit lands at (176,100), clone at (200,124), and close at
// (224,100), or at (200,76) outside the item when just one button flag is set. pressSingle and
// pressGroup hit-test these same points.
juce::Point<float> KwPlacementTool::getItemButtonPosition (KwPlacement& placement, int index)
{
    placement.updateCorners();
    const auto c0 = toView (placement.corner0), c2 = toView (placement.corner2), c3 = toView (placement.corner3);
    const auto m = (c0 + c2) * 0.5f;
    const auto t = unit (c2 - c0);
    const auto n = unit (c3 - c2);
    const int shown = (showEditButton ? 1 : 0) + (showCloseButton ? 1 : 0) + (showCloneButton ? 1 : 0);

    switch (index)
    {
        case 0:  return shown == 1 ? m - n * 24.0f : m + t * 24.0f;
        case 1:  return m - t * 24.0f;
        case 2:  return m + n * 24.0f;
        default: return m;
    }
}

void KwPlacementTool::drawItemFrame (juce::Graphics& g, juce::Rectangle<int>, KwPlacement& placement, bool withHandles, float alpha)
{
    // The group frame is drawn through here too, so its flag must be set first or nothing appears.
    if (! placement.isSelected)
        return;

    placement.updateCorners();
    const auto path = outline (toView (placement.corner0), toView (placement.corner1), toView (placement.corner2), toView (placement.corner3));
    // The byte cast picks the withAlpha overload that takes 0 to 255; an alpha of 0.65 gives white
    // 165. The wider dark stroke goes first and shows half a pixel on either side of the white
    // one.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (int) (alpha * 100.0f)));
    g.strokePath (path, juce::PathStrokeType (3.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (int) (alpha * 255.0f)));
    g.strokePath (path, juce::PathStrokeType (2.0f));

    if (withHandles)
    {
        for (auto* corner : { &placement.corner0, &placement.corner1, &placement.corner2, &placement.corner3, &placement.center })
            ToolHandles::paintHandle (g, toView (*corner), 5.0f);

        drawEdgeHandles (g, {}, placement);
    }
}

void KwPlacementTool::drawEdgeHandles (juce::Graphics& g, juce::Rectangle<int>, KwPlacement& placement)
{
    if (! showEdgeHandles)
        return;

    for (int edge = 0; edge < 4; ++edge)
    {
        const auto m = edgeMidpoint (placement, edge);
        ToolHandles::paintHandle (g, toView (KwStrokePoint (m.x, m.y)), 5.0f);
    }
}

void KwPlacementTool::drawRotationHandle (juce::Graphics& g, juce::Rectangle<int>, KwPlacement& placement)
{
    // The direction is (sin, cos) of the orientation, so an unturned item has its handle straight
    // below the centre. At zoom 2 a height of 100 puts it 100 / 2 * 2 + 25 = 125 view pixels away.
    placement.updateCorners();
    auto dir = juce::Point<float> ((float) std::sin (placement.orientation), (float) std::cos (placement.orientation));
    dir = unit (dir);
    const auto centre = toView (placement.center);
    const auto handle = centre + dir * (zoom() * placement.scale.y * 0.5f + 25.0f);
    g.setColour (juce::Colours::white);
    g.drawLine ({ centre, handle }, 2.0f);
    ToolHandles::paintHandle (g, handle, 5.0f);
}

void KwPlacementTool::drawItemButtons (juce::Graphics& g, juce::Rectangle<int>, KwPlacement& placement)
{
    // Decoded once by the interface-picture cache and kept.
    const auto draw = [&] (const char* name, int index)
    {
        const auto p = getItemButtonPosition (placement, index);
        // Truncating to whole pixels keeps the 23 pixel picture from being smeared across pixel
        // borders; x = 200.6 gives a left edge of 189.
        g.drawImage (getInterfaceImage (name), juce::Rectangle<float> ((float) (int) (p.x - 11.0f), (float) (int) (p.y - 11.0f), 23.0f, 23.0f));
    };

    // For a group only the close button is drawn, though its position still depends on all three
    // flags.
    const bool single = getSelectedItems().size() == 1;

    if (showCloseButton)
        draw ("butn_close", 0);

    if (showEditButton && single)
        draw ("butn_edit", 1);

    if (showCloneButton && single)
        draw ("butn_clone", 2);
}

void KwPlacementTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect)
{
    if (callback == nullptr)
        return;

    const auto items = callback->getItems (*this);

    if (items.empty())
        return;

    const auto selected = getSelectedItems();

    if (selected.size() >= 2)
    {
        if (outlineGroupMembers)
            for (auto* item : selected)
                drawItemFrame (g, pictureViewRect, *item, false, 0.65f);

        auto& f = selectionFrame;
        f.updateCorners();

        if (showFrameHandles)
        {
            // drawItemFrame skips a placement that is not selected. The frame is the tool's own
            // object, so this selects no item of the owner.
            f.isSelected = true;
            drawItemFrame (g, pictureViewRect, f, true, 1.0f);
        }
        else
        {
            // Without frame handles the group still shows its corners and centre, but no edge
            // handles; pressGroup likewise starts no edge drag then.
            const auto path = outline (toView (f.corner0), toView (f.corner1), toView (f.corner2), toView (f.corner3));
            g.setColour (juce::Colour (0x64282828));
            g.strokePath (path, juce::PathStrokeType (3.0f));
            g.setColour (juce::Colour (0xe1ffffff));
            g.strokePath (path, juce::PathStrokeType (1.0f));

            for (auto* corner : { &f.corner0, &f.corner1, &f.corner2, &f.corner3, &f.center })
                ToolHandles::paintHandle (g, toView (*corner), 5.0f);
        }

        drawItemButtons (g, pictureViewRect, f);
    }
    else
    {
        for (auto* item : selected)
        {
            drawItemFrame (g, pictureViewRect, *item, true, 1.0f);
            drawItemButtons (g, pictureViewRect, *item);
        }
    }

    if (showHoverOutline)
    {
        for (auto* item : items)
        {
            item->updateCorners();

            // The remembered pointer is only compared here; the drawing goes through the owner's
            // current list.
            if (item == hoveredItem && ! item->isSelected)
            {
                g.setColour (juce::Colour (0x96ffffff));
                g.strokePath (outline (toView (item->corner0), toView (item->corner1), toView (item->corner2), toView (item->corner3)),
                              juce::PathStrokeType (1.1f));
            }
        }
    }

    if (dragMode == dragMarquee)
        drawMarquee (g);

    if (auto* c = getCanvas())
        callback->paintOverlay (*this, g, *c);
}

void KwPlacementTool::drawMarquee (juce::Graphics& g) const
{
    // The two points are put in order first, so the marquee may be dragged in any direction.
    const auto r = spanned (marqueeStart, marqueeEnd);
    const auto a = toView (KwStrokePoint (r.left, r.top));
    const auto b = toView (KwStrokePoint (r.right, r.bottom));
    juce::Rectangle<float> box (a.x, a.y, (float) (int) (b.x - a.x + 1.0f), (float) (int) (b.y - a.y + 1.0f));
    g.setColour (juce::Colour (0x55ffffff));
    g.fillRect (box);
    g.setColour (juce::Colour (0x37000000));
    g.drawRect (box, 1.0f);

    if (box.isEmpty())
        return;

    // drawRect keeps its line inside the rectangle, so each expansion by one pixel places the next
    // ring just outside the last.
    box = box.expanded (1.0f);
    g.setColour (juce::Colours::white);
    g.drawRect (box, 1.0f);
    box = box.expanded (1.0f);
    g.setColour (juce::Colour (0x37000000));
    g.drawRect (box, 1.0f);
}
