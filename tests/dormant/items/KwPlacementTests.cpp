/*
 * Tests a rotated rectangle given by centre, size and angle, together with the corners and mapping
 * terms derived from them. Several tests share the box from (0, 30) to (100, 70), so its numbers
 * recur in their tables. Corners are stored, not computed on reading: after a write to a field,
 * updateCorners has to run before they are used. Other tests take a placement through a property
 * set and back, carry it between two frames, and feed it zero, NaN and huge sizes that must still
 * give finite terms.
 */
#include "dormant/items/KwPlacement.h"

#include "dormant/items/GeometryHelpers.h"
#include "support/StoredChildSets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Compares the position only; a point's extra values need their own check.
    void expectPoint (const KwStrokePoint& p, float x, float y, float tolerance = 1e-4f)
    {
        EXPECT_NEAR (p.x, x, tolerance);
        EXPECT_NEAR (p.y, y, tolerance);
    }

    // Looks at the seven derived mapping terms and not at the corners, so a test that cares about
    // finite corners has to check them separately.
    bool termsFinite (const KwTransform& t)
    {
        for (float v : { t.mapShear, t.mapPerspectiveU, t.mapPerspectiveV, t.mapInverseLength,
                         t.mapAxisX, t.mapAxisY, t.mapInverseHeight })
            if (! std::isfinite (v))
                return false;

        return true;
    }

    /** The placement of the worked examples: centre (50, 50), 100 x 40, unrotated. */
    KwPlacement box() { return { { 50, 50 }, { 100, 40 }, 0.0 }; }
}

TEST (KwPlacement, CornersFollowCentreSizeAndOrientation)
{
    // Half the size is (50, 20), so the corners lie at 50 -/+ 50 and 50 -/+ 20. The numbering runs
    // down the left side first: 0 top left, 1 bottom left, 2 top right, 3 bottom right, with y
    // growing downwards.
    KwPlacement p ({ 50, 50, 0.5f, 1, 2, 3 }, { 100, 40 }, 0.0);
    expectPoint (p.corner0, 0, 30);
    expectPoint (p.corner1, 0, 70);
    expectPoint (p.corner2, 100, 30);
    expectPoint (p.corner3, 100, 70);
    EXPECT_EQ (p.corner3.extra0, 0.5f);   // corners carry the centre's extra values
    EXPECT_EQ (p.corner3.extra3, 3.0f);

    // A quarter turn takes an offset (x, y) from the centre to (y, -x): corner 0 at (-50, -20)
    // goes to (-20, 50), which is the point (30, 100).
    p.orientation = pi / 2;
    p.updateCorners();
    expectPoint (p.corner0, 30, 100);
    expectPoint (p.corner3, 70, 0);

    // A default transform has a size of 100 x 100 but its corners are still default points, so
    // construction alone does not give a usable quad here.
    const KwTransform plain;
    EXPECT_EQ (plain.scale, KwStrokePoint (100, 100));
    EXPECT_EQ (plain.corner2, KwStrokePoint());
}

TEST (KwPlacement, QuadMapping)
{
    const auto p = box();

    struct Case { float x, y, u, v; };
    for (const Case c : { Case { 0, 30, 0, 0 }, Case { 100, 70, 1, 1 }, Case { 50, 50, 0.5f, 0.5f } })
    {
        // mapToUnitSquare works in place: u and v go in as picture coordinates and come out as
        // fractions of the quad.
        float u = c.x, v = c.y;
        p.mapToUnitSquare (u, v);
        EXPECT_NEAR (u, c.u, 1e-6);
        EXPECT_NEAR (v, c.v, 1e-6);
    }

    // Coverage fades across the edge instead of switching: the right edge is at x = 100, so half a
    // pixel outside gives 0.5 and two pixels outside give 0.
    EXPECT_EQ (p.quadCoverage (50, 50), 1.0f);
    EXPECT_NEAR (p.quadCoverage (100.5f, 50), 0.5f, 1e-4);
    EXPECT_EQ (p.quadCoverage (102, 50), 0.0f);
    EXPECT_TRUE (p.containsPoint ({ 99, 31 }));
    EXPECT_FALSE (p.containsPoint ({ 50, 80 }));

    // The opposite direction, also in place: fractions go in and picture coordinates come out, so
    // the middle (0.5, 0.5) becomes the centre.
    float x = 0.5f, y = 0.5f;
    p.quadPoint (x, y);
    EXPECT_NEAR (x, 50, 1e-5);
    EXPECT_NEAR (y, 50, 1e-5);

    EXPECT_EQ (p.cornerOf (3), p.corner3);
    // Edge 1 is the bottom edge, from corner 1 to corner 3. Its length is still 0 because the
    // segment is handed out without its geometry being updated; a caller that needs the length
    // must do that first.
    const auto edge = p.edgeSegment (1);
    EXPECT_EQ (edge.mPt1, p.corner1);
    EXPECT_EQ (edge.mPt2, p.corner3);
    EXPECT_EQ (edge.length, 0.0);
}

TEST (KwPlacement, DegenerateQuadsGiveFiniteTerms)
{
    // No area, no width, no height, not a number, and a size whose square (1e60) is beyond the
    // range of float: each would spoil a plain division or product.
    const KwStrokePoint sizes[] = { { 0, 0 }, { 0, 40 }, { 100, 0 }, { NAN, 5 }, { 1e30f, 1e30f } };

    for (const auto& size : sizes)
    {
        const KwPlacement p ({ 10, 10 }, size, 0.3);
        EXPECT_TRUE (termsFinite (p)) << size.x << " x " << size.y;
        p.quadCoverage (10, 10);    // must not trap under the sanitizers
    }

    KwTransform bare;
    bare.computeQuadTerms ({ 0, 0 }, { 0, 10 }, { 10, 0 }, { 0, 0 });   // a collapsed far corner
    EXPECT_TRUE (termsFinite (bare));
}

TEST (KwPlacement, StorageInPixelsAndOnTheReferenceCanvas)
{
    // Mode 1 on 2000 x 1000: centre (1000, 500) stored as (500, 500), size (200, 100) as (100, 100).
    KwPlacement p ({ 1000, 500 }, { 200, 100 }, 0.1);
    p.isSelected = true;
    KwPropertySet parent;
    p.saveToSet (parent, "place", { 2000, 1000 }, 1);

    const auto child = StoredChildSets::childOf (parent, "place");
    // The comparison includes the order of the keys, so storing the same fields in another order
    // fails here.
    EXPECT_EQ (child.getAllKeys(), juce::StringArray ({ "origImageSize.x", "origImageSize.y", "transform.center.x",
                                                        "transform.center.y", "transform.scale.x", "transform.scale.y",
                                                        "transform.orientation", "isSelected" }));
    EXPECT_EQ (child.getDoubleValue ("transform.center.x"), 500.0);
    EXPECT_EQ (child.getDoubleValue ("transform.scale.y"), 100.0);
    EXPECT_EQ (child.getDoubleValue ("origImageSize.x"), 2000.0);
    // The angle is narrowed to float before it is written, so the stored text is that of the float
    // nearest to 0.1 and not of the double. The check after loading therefore allows a small
    // difference.
    EXPECT_EQ (child.getValue ("transform.orientation"), KwPropertySet::formatDouble (static_cast<float> (0.1)));

    KwPlacement back;
    // Loading on a canvas of half the size halves everything: x is 500 x 1000 / 1000 = 500, y is
    // 500 x 500 / 1000 = 250, and the height 100 becomes 50.
    back.loadFromSet (parent, "place", { 1000, 500 }, 1);
    expectPoint (back.center, 500, 250);
    expectPoint (back.scale, 100, 50);
    EXPECT_NEAR (back.orientation, 0.1, 1e-6);
    EXPECT_TRUE (back.isSelected);

    // Saved in pixels on 1000 x 1000, loaded on 2000 x 1000 (mode 0): fitted with s = 1, centred.
    KwPlacement pixels ({ 500, 500 }, { 80, 60 }, 0.0);
    KwPropertySet pixelParent;
    pixels.saveToSet (pixelParent, "p", { 1000, 1000 }, 0);
    back.loadFromSet (pixelParent, "p", { 2000, 1000 }, 0);
    // The spare width is split evenly: 500 x 1 + (2000 - 1000) / 2 = 1000. The size is multiplied
    // by s alone and stays 80 x 60.
    expectPoint (back.center, 1000, 500);
    expectPoint (back.scale, 80, 60);
}

TEST (KwPlacement, ZeroSizesNeverDivideByZero)
{
    // Nothing stored: at least 1 x 1, finite terms.
    KwPlacement empty;
    empty.loadFromSet (KwPropertySet(), "none", { 800, 600 }, 0);
    EXPECT_EQ (empty.scale, KwStrokePoint (1, 1));
    EXPECT_TRUE (termsFinite (empty));
    EXPECT_TRUE (std::isfinite (empty.corner3.x));

    // Saving and loading against a picture of size 0, and hostile stored numbers.
    KwPlacement p ({ 10, 20 }, { 30, 40 }, 0.0);
    KwPropertySet parent;
    // With a picture size of 0 there is no ratio to apply, so the centre is stored unscaled as 10.
    p.saveToSet (parent, "p", { 0, 0 }, 1);
    EXPECT_EQ (StoredChildSets::childOf (parent, "p").getDoubleValue ("transform.center.x"), 10.0);

    for (const KwStrokePoint size : { KwStrokePoint (0, 0), KwStrokePoint (NAN, 5) })
        for (int mode : { 0, 1, 4 })
        {
            // A new placement for each combination, so a value left from an earlier load cannot
            // hide a failed one.
            KwPlacement back;
            back.loadFromSet (parent, "p", size, mode);
            EXPECT_TRUE (std::isfinite (back.center.x) && std::isfinite (back.center.y));
            EXPECT_GE (back.scale.x, 1.0f);
            EXPECT_TRUE (termsFinite (back));
        }

    KwPropertySet hostile;
    hostile.setStringValue ("transform.center.x", "nan");
    // 1e400 is too large for a double. Like the NaN centre it must not get through: the centre
    // falls back to 0 and the size to the minimum of 1.
    hostile.setStringValue ("transform.scale.x", "1e400");
    hostile.setStringValue ("origImageSize.x", "-inf");
    KwPlacement back;
    back.loadFromSet (StoredChildSets::parentWith ("h", hostile), "h", { 100, 100 }, 0);
    EXPECT_EQ (back.center.x, 0.0f);
    EXPECT_EQ (back.scale.x, 1.0f);
    EXPECT_TRUE (termsFinite (back));

    // remapBetween with a source of size 0 keeps the size; rescale from 0 changes nothing.
    KwPlacement moved ({ 10, 10 }, { 20, 20 }, 0.0);
    KwTransform zero;
    zero.scale = { 0, 0 };
    zero.updateCorners();
    // The first argument is the frame to go to and the second the frame to come from, so the
    // collapsed quad is the source here.
    moved.remapBetween (box(), zero);
    EXPECT_EQ (moved.scale, KwStrokePoint (20, 20));
    EXPECT_TRUE (termsFinite (moved));

    moved.rescale ({ 100, 100 }, { 0, 0 }, 1);
    EXPECT_EQ (moved.scale, KwStrokePoint (20, 20));
}

TEST (KwPlacement, ResizeFromHandle)
{
    const KwStrokePoint minimum (10, 10);

    // Handles 0 to 3 are the corners, 4 to 7 the top, bottom, left and right edges. For a corner,
    // keep holds the ratio of width to height; for an edge it holds the centre, and the other
    // dimension stays as it was.
    struct Case { int handle; KwStrokePoint point; bool keep; float w, h, cx, cy; };
    // With the ratio 2.5, dragging corner 3 to (200, 90) asks for 200 x 60; the width calls for a
    // height of 200 / 2.5 = 80, which is larger and wins. Dragging the left edge to -10 about the
    // centre gives 2 x (50 + 10) = 120.
    const Case cases[] = {
        { 3, { 120, 90 }, false, 120, 60, 60, 60 },     // corner0 (0, 30) stays
        { 3, { -50, -50 }, false, 10, 10, 5, 35 },      // across the anchor: the minimum
        { 0, { -20, 20 }, false, 120, 50, 40, 45 },     // corner3 (100, 70) stays
        { 3, { 200, 90 }, true, 200, 80, 100, 70 },     // the width wins, the ratio 2.5 is kept
        { 3, { 110, 150 }, true, 300, 120, 150, 90 },   // the height wins
        { 4, { 50, 20 }, false, 100, 50, 50, 45 },      // top edge, bottom stays
        { 5, { 10, 100 }, false, 100, 70, 50, 65 },
        { 7, { 130, 0 }, false, 130, 40, 65, 50 },
        { 6, { -10, 50 }, true, 120, 40, 50, 50 },      // left edge about the centre
        { 4, { 50, 25 }, true, 100, 50, 50, 50 },
        { 8, { 0, 0 }, false, 100, 40, 50, 50 },        // no such handle
        { -1, { 0, 0 }, true, 100, 40, 50, 50 },
    };

    for (const auto& c : cases)
    {
        auto p = box();
        p.resizeFromHandle (c.handle, c.point, c.keep, minimum);
        EXPECT_NEAR (p.scale.x, c.w, 1e-4) << "handle " << c.handle;
        EXPECT_NEAR (p.scale.y, c.h, 1e-4) << "handle " << c.handle;
        EXPECT_NEAR (p.center.x, c.cx, 1e-4) << "handle " << c.handle;
        EXPECT_NEAR (p.center.y, c.cy, 1e-4) << "handle " << c.handle;
    }

    // Rotated: the anchor corner stays put.
    KwPlacement r ({ 50, 50 }, { 100, 40 }, 0.7);
    // Copied before the resize, since the call changes the placement this corner belongs to.
    const auto anchor = r.corner0;
    r.resizeFromHandle (3, { 160, 40 }, false, minimum);
    r.updateCorners();
    expectPoint (r.corner0, anchor.x, anchor.y, 1e-3f);

    // A zero height gives no ratio to keep, and no division by zero.
    KwPlacement flat ({ 50, 50 }, { 100, 0 }, 0.0);
    flat.resizeFromHandle (3, { 150, 80 }, true, minimum);
    EXPECT_TRUE (std::isfinite (flat.scale.x) && std::isfinite (flat.scale.y));
}

TEST (KwPlacement, BoundingBox)
{
    const KwPlacement p ({ 60, 45 }, { 100, 50 }, 0.0);
    // The quad spans 10 to 110 and 20 to 70, while the box names the last pixel inside: 109 and
    // 69. Code that takes a width from it has to add 1.
    EXPECT_EQ (p.boundingBox(), KwFloatRect (10, 20, 109, 69));

    const KwPlacement far ({ NAN, 1e30f }, { 10, 10 }, 0.0);
    far.boundingBox();   // defined for any stored numbers
}

TEST (KwPlacement, OverlapsRect)
{
    // The square with corners (5, -1), (11, 5), (5, 11), (-1, 5): a 45 degree diamond.
    const KwPlacement diamond ({ 5, 5 }, { std::sqrt (72.0f), std::sqrt (72.0f) }, pi / 4);
    const auto p = box();

    // The placement is held by reference, so the diamond and the box must outlive the table.
    struct Case { const KwPlacement& placement; KwFloatRect rect; bool overlaps; };
    // The thin rectangle has no corner inside the quad and holds none of the quad's corners, so a
    // test of corners alone would miss it; the edges have to be intersected too.
    const Case cases[] = {
        { diamond, { 0, 0, 10, 10 }, true },        // eight crossings, no corner inside either
        { p, { 40, 40, 60, 60 }, true },            // rectangle inside the quad
        { p, { -10, -10, 200, 200 }, true },        // quad inside the rectangle
        { p, { 48, 0, 52, 200 }, true },            // a thin rectangle crossing it
        { p, { 300, 300, 400, 400 }, false },
        { p, { 0, 0, 0, 0 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.placement.overlapsRect (c.rect), c.overlaps) << c.rect.left << "," << c.rect.top;
}

TEST (KwPlacement, CarryingBetweenQuads)
{
    const KwPlacement frame ({ 200, 150 }, { 400, 300 }, 0.0);
    const KwPlacement bigger ({ 400, 300 }, { 800, 600 }, 0.0);

    for (const double theta : { 0.0, 0.4 })
    {
        KwPlacement p ({ 100, 80 }, { 60, 30 }, theta);
        const auto before = p;

        // Going from a frame to the same frame must change nothing beyond rounding, turned or not.
        p.refitBetween (frame, frame);
        expectPoint (p.center, before.center.x, before.center.y, 1e-2f);
        expectPoint (p.scale, before.scale.x, before.scale.y, 1e-2f);
        EXPECT_NEAR (p.orientation, theta, 1e-3);

        // Taken after the refit, which may move the angle slightly; remapBetween must then keep
        // exactly this value.
        const double turned = p.orientation;
        p.remapBetween (bigger, frame);
        // The larger frame is twice the size and both start at (0, 0), so the centre (100, 80) and
        // the size 60 x 30 simply double.
        expectPoint (p.center, 200, 160, 1e-2f);
        expectPoint (p.scale, 120, 60, 1e-2f);
        EXPECT_EQ (p.orientation, turned);
    }
}
