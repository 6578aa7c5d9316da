/*
 * Checks what presses, drags and releases do to items, to the selection and to the owner's log.
 * PlacementRig feeds the pointer events to the tool, which edits the owner's items in place and
 * reports back to the owner. A press on an unselected item just selects it, so tests that move or
 * resize an item select it beforehand. Several tests clear the log after that setup, so that it
 * holds the reports of the gesture alone.
 */
#include "PlacementTestSupport.h"

#include <gtest/gtest.h>

TEST (KwPlacementToolPointer, AFirstPressSelectsWithoutMovingAndTheNextDragsAndCommitsOnce)
{
    PlacementRig rig;
    auto& item = rig.owner.add (200, 150, 100, 60);

    // The item is not selected yet, so the whole gesture goes into selecting it, although the
    // pointer travels 30 to the right.
    rig.drag ({ { 210, 150 }, { 240, 170 } });
    EXPECT_TRUE (item.isSelected);
    EXPECT_FLOAT_EQ (item.center.x, 200.0f);

    rig.owner.calls.clear();
    rig.controller.renders.clear();
    rig.drag ({ { 210, 150 }, { 225, 160 }, { 240, 170 } });
    EXPECT_FLOAT_EQ (item.center.x, 230.0f);   // keeps the grabbed spot under the pointer
    EXPECT_FLOAT_EQ (item.center.y, 170.0f);
    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "changed step,changed step,changed final");
    // The final report carries the placement from before the drag, x 200, and not the one after
    // the first move, x 215. An owner can thus take the whole drag as one change.
    EXPECT_FLOAT_EQ (rig.owner.previousReported.back().center.x, 200.0f);
    EXPECT_EQ (rig.tool->getDragMode(), dragNone);

    // The committing render is the item's box, not the whole picture.
    ASSERT_FALSE (rig.controller.renders.empty());
    EXPECT_EQ (rig.controller.renders.back(), item.boundingBox());
}

TEST (KwPlacementToolPointer, ACornerDraggedTwiceAsFarDoublesTheSizeAboutTheCentre)
{
    PlacementRig rig;
    auto& item = rig.owner.add (200, 150, 200, 100);
    rig.tool->selectItem (&item, false);

    // From corner 3 (111.8 from the centre) outwards along the diagonal to 223.6.
    rig.drag ({ { 300, 200 }, { 350, 225 }, { 400, 250 } });
    EXPECT_NEAR (item.scale.x, 400.0f, 1e-3);
    EXPECT_NEAR (item.scale.y, 200.0f, 1e-3);
    EXPECT_FLOAT_EQ (item.center.x, 200.0f);
    EXPECT_NEAR (item.orientation, 0.0, 1e-6);
}

TEST (KwPlacementToolPointer, CornerShrinkingStopsAtThreeTimesFifteenViewPixels)
{
    struct Case { float zoom; float smallest; };

    // The smallest width is 3 x 15 view pixels converted to image pixels: 90 at zoom 0.5 and 45 at
    // zoom 1. At zoom 2 it is 21, which is 3 x 7, and not 3 x 7.5 = 22.5; the range checked below
    // excludes 22.5.
    for (auto c : { Case { 0.5f, 90.0f }, Case { 1.0f, 45.0f }, Case { 2.0f, 21.0f } })
    {
        PlacementRig rig;
        rig.canvas.zoom = c.zoom;
        auto& item = rig.owner.add (200, 150, 200, 100);
        rig.tool->selectItem (&item, false);

        auto e = rig.at (300, 200);
        rig.canvas.down (*rig.tool, e);

        // Each step asks for a width 1 smaller (200 x 0.005), so the item comes within 1.5 of the
        // limit before it stops. The last steps ask for about 10, well below all three limits.
        for (float t = 0.995f; t > 0.05f; t -= 0.005f)
        {
            e = e.movedTo (rig.view (200 + 100 * t, 150 + 50 * t));
            rig.canvas.drag (*rig.tool, e);
        }

        rig.canvas.up (*rig.tool, e);
        EXPECT_GE (item.scale.x, c.smallest) << c.zoom;
        EXPECT_LT (item.scale.x, c.smallest + 1.5f) << c.zoom;
    }
}

TEST (KwPlacementToolPointer, AMarqueeReplacesTheSelectionAndWithCtrlAddsToIt)
{
    PlacementRig rig;
    auto& a = rig.owner.add (60, 60, 40, 40);
    auto& b = rig.owner.add (300, 200, 40, 40);
    rig.tool->selectItem (&a, false);

    // Starts on empty ground and encloses b, which spans 280 to 320 by 180 to 220, but not a.
    rig.drag ({ { 250, 150 }, { 350, 250 } });
    EXPECT_FALSE (a.isSelected);
    EXPECT_TRUE (b.isSelected);

    // The second argument holds ctrl down, so a joins the selection and b stays in it.
    rig.drag ({ { 10, 10 }, { 100, 100 } }, true);
    EXPECT_TRUE (a.isSelected);
    EXPECT_TRUE (b.isSelected);
}

TEST (KwPlacementToolPointer, EmptyClicksAlternateWhenToggleSelectionIsOn)
{
    PlacementRig rig;
    rig.tool->allowMarquee = false;
    rig.tool->toggleSelectionOnEmptyClick = true;
    rig.owner.add (60, 60, 40, 40);
    auto& b = rig.owner.add (300, 200, 40, 40);

    rig.click (300, 200);
    ASSERT_TRUE (b.isSelected);

    // The first empty click clears the selection and the next brings the same one back. The other
    // item has to stay unselected throughout, so the click does not simply select everything.
    for (bool expected : { false, true, false, true })
    {
        rig.click (150, 250);
        EXPECT_EQ (b.isSelected, expected);
        EXPECT_FALSE (rig.owner.items[0]->isSelected);
    }
}

TEST (KwPlacementToolPointer, AReleaseWithoutChangeReportsNothing)
{
    PlacementRig rig;
    auto& item = rig.owner.add (200, 150, 100, 60);
    rig.tool->selectItem (&item, false);
    rig.owner.calls.clear();

    // A press and release on the selected item without movement leaves the placement as it was, so
    // there is nothing to commit.
    rig.click (210, 150);
    EXPECT_EQ (rig.owner.count ("changed final"), 0);
}

TEST (KwPlacementToolPointer, AButtonReleasedAfterTheSelectionWentAwayCallsNothing)
{
    PlacementRig rig;
    rig.tool->showCloseButton = true;
    auto& item = rig.owner.add (200, 150, 200, 100);
    rig.tool->selectItem (&item, false);
    // Kept as a plain point, because the item it was computed from is deleted in the last round
    // below.
    const auto closeAt = rig.tool->getItemButtonPosition (item, 0);

    // Pressed and released on the button: the owner hears it.
    rig.canvas.click (*rig.tool, closeAt);
    EXPECT_EQ (rig.owner.count ("close"), 1);

    // The deleting round has to come last, since the other one still uses the item.
    for (bool deleteIt : { false, true })
    {
        rig.tool->selectItem (&item, false);
        rig.canvas.down (*rig.tool, PointerRecord::at (closeAt));
        // Makes sure the press was taken by the button; otherwise the release would prove nothing.
        ASSERT_EQ (rig.tool->getDragMode(), dragCloseButton);

        // The selection goes away between press and release. The release must look the item up
        // anew, not rely on the one that was pressed.
        if (deleteIt)
            rig.owner.items.clear();
        else
            item.isSelected = false;

        rig.canvas.up (*rig.tool, PointerRecord::at (closeAt));
        EXPECT_EQ (rig.owner.count ("close"), 1);
    }
}

TEST (KwPlacementToolPointer, AGroupMovesTogetherAndReportsTheFrameOnceOnRelease)
{
    PlacementRig rig;
    auto& a = rig.owner.add (100, 100, 40, 40);
    auto& b = rig.owner.add (200, 160, 40, 40);
    rig.key ('a', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    rig.owner.calls.clear();

    rig.drag ({ { 100, 100 }, { 105, 103 }, { 110, 105 } });
    EXPECT_FLOAT_EQ (a.center.x, 110.0f);
    EXPECT_FLOAT_EQ (b.center.y, 165.0f);
    // Unlike a single item, a group sends no report for its steps. Both items still move by the
    // full 10 and 5.
    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "changed final");
}

TEST (KwPlacementToolPointer, AGroupTurnedByACornerKeepsEachItemInPlaceInTheFrame)
{
    PlacementRig rig;
    rig.owner.add (120, 100, 40, 40);
    rig.owner.add (220, 170, 40, 40);
    // A marquee across nearly the whole picture selects both items and so creates the frame.
    rig.drag ({ { 5, 5 }, { 395, 295 } });
    auto frame = rig.tool->getSelectionFrame();

    std::vector<juce::Point<float>> before;
    for (auto& item : rig.owner.items)
    {
        float u = item->center.x, v = item->center.y;
        // Replaces u and v with the position inside the frame, which stays comparable however the
        // frame is turned or moved.
        frame.mapToUnitSquare (u, v);
        before.push_back ({ u, v });
    }

    // Corner 3 swung a quarter turn about the frame's centre.
    const float cx = frame.center.x, cy = frame.center.y;
    const float dx = frame.corner3.x - cx, dy = frame.corner3.y - cy;
    std::vector<juce::Point<float>> path;
    for (int i = 1; i <= 9; ++i)
    {
        const float a = juce::MathConstants<float>::halfPi * (float) i / 9.0f;
        // Rotates the corner's offset in steps of 10 degrees; after the ninth, (dx, dy) has become
        // (dy, -dx). The distance to the centre stays the same, so the drag turns the group
        // without asking for another size.
        path.push_back ({ cx + dx * std::cos (a) + dy * std::sin (a), cy - dx * std::sin (a) + dy * std::cos (a) });
    }

    auto e = rig.at (frame.corner3.x, frame.corner3.y);
    rig.canvas.down (*rig.tool, e);
    for (auto p : path)
        rig.canvas.drag (*rig.tool, e = e.movedTo (rig.view (p.x, p.y)));
    rig.canvas.up (*rig.tool, e);

    // Fetched again, because the frame held so far is a copy from before the turn.
    frame = rig.tool->getSelectionFrame();
    // The sign is left open here; the comparison of positions below covers the items' part of the
    // turn.
    EXPECT_NEAR (std::abs (frame.orientation), juce::MathConstants<double>::halfPi, 1e-3);

    for (size_t i = 0; i < rig.owner.items.size(); ++i)
    {
        float u = rig.owner.items[i]->center.x, v = rig.owner.items[i]->center.y;
        frame.mapToUnitSquare (u, v);
        EXPECT_NEAR (u, before[i].x, 1e-3);
        EXPECT_NEAR (v, before[i].y, 1e-3);
    }
}
