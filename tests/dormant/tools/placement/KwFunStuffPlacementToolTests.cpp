/*
 * Drives the placement tool with simulated pointer events and checks what happens to the pictures
 * and what the owner is told. FunRig connects a canvas, a controller and a FunOwner to the tool;
 * the owner holds the pictures, and the tool works directly on that list. A test adds a picture,
 * selects it, usually clears the call log, then clicks or drags and reads the picture and the log.
 * Drags are given in image coordinates, button clicks in view coordinates.
 */
#include "dormant/tools/placement/KwFunStuffPlacementTool.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    /** A placed picture that counts the clicks it receives. */
    struct CountingItem : KwFunItem
    {
        int clicks = 0;
        void itemClicked (const PointerRecord&) override { ++clicks; }
        // Overridden so that an instance made from a CountingItem counts clicks too, instead of
        // being a plain KwFunItem.
        std::unique_ptr<KwFunItem> createInstance() const override { return std::make_unique<CountingItem>(); }
    };

    struct FunOwner : KwFunStuffPlacementToolCallback
    {
        std::vector<std::unique_ptr<KwFunItem>> items;
        // One list for all callbacks, so a test can compare their order as well as their number.
        // Selecting a picture logs as well, which is why tests clear it after their setup.
        juce::StringArray calls;
        std::vector<KwFloatRect> regions;

        CountingItem& add (float cx, float cy, float w, float h)
        {
            auto item = std::make_unique<CountingItem>();
            item->center = { cx, cy };
            item->scale = { w, h };
            // The corners are derived from centre and scale and have to be refreshed after those
            // are set directly.
            item->updateCorners();
            auto& ref = *item;
            items.push_back (std::move (item));
            // The reference outlives growth of the list, because the vector moves the owning
            // pointers and not the items. It ends when the item is deleted.
            return ref;
        }

        void placementChanged (KwFunStuffPlacementTool&, KwFunItem*, const KwPlacement&, const KwFloatRect& region, bool final) override
        {
            calls.add (final ? "changed final" : "changed step");
            regions.push_back (region);
        }

        // Handed out by reference: a clone appears in this very list, without a separate callback
        // for adding.
        std::vector<std::unique_ptr<KwFunItem>>& getItems (KwFunStuffPlacementTool&) override { return items; }

        void deleteItem (KwFunItem* item) override
        {
            calls.add ("delete");
            // Destroys the item while the tool is still inside its callback, so the pointer passed
            // in is dead as soon as this returns.
            items.erase (std::remove_if (items.begin(), items.end(), [item] (auto& i) { return i.get() == item; }), items.end());
        }

        void selectionChanged (KwFunStuffPlacementTool&, KwFunItem* item) override { calls.add (item != nullptr ? "selection" : "selection null"); }
        void resetItem (KwFunItem*) override { calls.add ("reset"); }
    };

    struct FunRig
    {
        // The tool is declared last and so destroyed first, while the canvas, controller and owner
        // it points to still exist.
        FakeToolCanvas canvas { 400, 300 };
        RecordingLayerCallback controller;
        FunOwner owner;
        KwFunStuffPlacementTool tool;

        FunRig()
        {
            tool.setCanvas (&canvas);
            tool.setController (&controller);
            tool.setFunCallback (&owner);
        }

        PointerRecord at (float x, float y, bool shift = false) const
        {
            auto e = PointerRecord::at (canvas.imageToView ({ x, y }));
            e.shiftDown = shift;
            return e;
        }

        // Presses at the first point, moves through the others and releases at the last one. A
        // single point is therefore a click without movement; an empty list is not allowed, as the
        // first point is read unconditionally.
        void drag (std::initializer_list<juce::Point<float>> points, bool shift = false)
        {
            auto it = points.begin();
            auto e = at (it->x, it->y, shift);
            canvas.down (tool, e);
            for (++it; it != points.end(); ++it)
                canvas.drag (tool, e = e.movedTo (canvas.imageToView (*it)));
            canvas.up (tool, e);
        }

        // Takes view coordinates as they are, which is what getFunButtonPosition returns;
        // converting them with at() would miss the button once the canvas is zoomed.
        void clickView (juce::Point<float> v) { canvas.click (tool, v); }
    };
}

TEST (KwFunStuffPlacementTool, TheCloneButtonAddsASelectedCopyOnTopThirtyPixelsAway)
{
    FunRig rig;
    auto& item = rig.owner.add (200, 150, 200, 100);
    item.cloneButtonEnabled = true;
    rig.tool.selectFunItem (&item);
    rig.owner.calls.clear();

    // Button 2 is the clone button. The copy's centre is expected 30 further on both axes: 200 +
    // 30 = 230 and 150 + 30 = 180.
    rig.clickView (rig.tool.getFunButtonPosition (item, 2));

    ASSERT_EQ (rig.owner.items.size(), 2u);
    auto& copy = *rig.owner.items.back();
    EXPECT_FLOAT_EQ (copy.center.x, 230.0f);
    EXPECT_FLOAT_EQ (copy.center.y, 180.0f);
    EXPECT_TRUE (copy.isSelected);
    EXPECT_FALSE (item.isSelected);
    EXPECT_NE (copy.getOptionPanel(), nullptr);
    EXPECT_EQ (rig.tool.getCurrentItem(), &copy);
    // The new selection is announced before the final change, and the whole clone takes a single
    // undo snapshot.
    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "selection,changed final");
    EXPECT_EQ (rig.controller.undoSnapshots, 1);
}

TEST (KwFunStuffPlacementTool, AClickGoesToThePictureAndADragReportsItsRectangle)
{
    FunRig rig;
    auto& item = rig.owner.add (200, 150, 100, 60);
    rig.tool.selectFunItem (&item);
    rig.owner.calls.clear();

    rig.drag ({ { 210, 150 } });
    EXPECT_EQ (item.clicks, 1);
    EXPECT_TRUE (rig.owner.calls.isEmpty());

    // The centre moves by the pointer's travel, 222 - 210 = 12, from 200 to 212. The two moves
    // give a step report each and the release gives the final one, without counting as a click.
    rig.drag ({ { 210, 150 }, { 216, 150 }, { 222, 150 } });
    EXPECT_FLOAT_EQ (item.center.x, 212.0f);
    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "changed step,changed step,changed final");
    EXPECT_EQ (rig.owner.regions.back(), item.boundingBox());
    EXPECT_EQ (item.clicks, 1);
}

TEST (KwFunStuffPlacementTool, AShiftCornerDragKeepsTheRatioAndNeverGoesBelowFifteen)
{
    FunRig rig;
    auto& item = rig.owner.add (200, 150, 120, 60);
    rig.tool.selectFunItem (&item);
    // Copied by value, since the drag rewrites the item's corners.
    const auto anchor = item.corner0;

    // The points leave the 2:1 diagonal on purpose, so the ratio holds only if the tool enforces
    // it under shift.
    rig.drag ({ { 260, 180 }, { 300, 190 }, { 330, 230 } }, true);
    EXPECT_NEAR (item.scale.x / item.scale.y, 2.0f, 1e-4);
    EXPECT_NEAR (item.corner0.x, anchor.x, 1e-3);   // the opposite corner stays
    EXPECT_NEAR (item.corner0.y, anchor.y, 1e-3);

    // Without shift, corner 3 is pulled up and left past the opposite corner near (140, 120).
    // Neither side may collapse or flip; both stop at 15 or more.
    rig.drag ({ { item.corner3.x, item.corner3.y }, { 100, 100 }, { 0, 0 } });
    EXPECT_GE (item.scale.x, 15.0f);
    EXPECT_GE (item.scale.y, 15.0f);
}

TEST (KwFunStuffPlacementTool, ShortPicturesOfferOnlyCloseAndReset)
{
    FunRig rig;
    auto& item = rig.owner.add (200, 150, 100, 60);
    item.cloneButtonEnabled = true;
    item.editButtonEnabled = true;
    rig.tool.selectFunItem (&item);

    EXPECT_FALSE (rig.tool.isLongEnough (item));
    rig.clickView (rig.tool.getFunButtonPosition (item, 2));
    EXPECT_EQ (rig.owner.items.size(), 1u);   // no duplicate from a short picture

    // Zoom alone changes the answer: 100 image pixels are 100 view pixels at zoom 1, which is too
    // short, and 110 at zoom 1.1, which is enough. The button position is asked for again because
    // it depends on the zoom.
    rig.canvas.zoom = 1.1f;
    EXPECT_TRUE (rig.tool.isLongEnough (item));
    rig.clickView (rig.tool.getFunButtonPosition (item, 2));
    EXPECT_EQ (rig.owner.items.size(), 2u);
}

TEST (KwFunStuffPlacementTool, ThePictureDeletedByItsCloseButtonIsNeverReadAgain)
{
    FunRig rig;
    auto& item = rig.owner.add (200, 150, 200, 100);
    rig.tool.selectFunItem (&item);
    // Makes the picture the hovered one as well as the current one, so that the tool has two
    // pointers to drop.
    rig.canvas.move (rig.tool, rig.at (200, 150));
    ASSERT_EQ (rig.tool.getHoveredFunItem(), &item);

    rig.clickView (rig.tool.getFunButtonPosition (item, 0));
    EXPECT_TRUE (rig.owner.items.empty());
    EXPECT_EQ (rig.tool.getHoveredFunItem(), nullptr);
    EXPECT_EQ (rig.tool.getCurrentItem(), nullptr);

    // These steps have no expectations of their own. They run hovering and dragging after the
    // deletion, where a kept pointer would be read; the new picture may even occupy the freed
    // memory.
    rig.canvas.move (rig.tool, rig.at (20, 20));
    rig.owner.add (50, 50, 40, 40);
    rig.canvas.move (rig.tool, rig.at (50, 50));
    rig.drag ({ { 300, 250 }, { 310, 260 } });
}

TEST (KwFunStuffPlacementTool, ALockedPictureIsSelectedButNotMoved)
{
    FunRig rig;
    auto& item = rig.owner.add (200, 150, 100, 60);
    item.locked = true;
    rig.tool.selectFunItem (&item);

    // Unlocked, this drag would take the centre from 200 to 230.
    rig.drag ({ { 210, 150 }, { 240, 170 } });
    EXPECT_TRUE (item.isSelected);
    EXPECT_FLOAT_EQ (item.center.x, 200.0f);
}

TEST (KwFunStuffPlacementTool, TheRotationHandleTurnsThePicture)
{
    FunRig rig;
    auto& item = rig.owner.add (200, 150, 100, 60);
    rig.tool.selectFunItem (&item);

    // The handle sits 25 view pixels below the bottom edge (y 205); swing it to the right side.
    rig.drag ({ { 200, 205 }, { 240, 195 }, { 255, 150 } });
    // The handle goes from straight below the centre to straight right of it, a positive quarter
    // turn. The middle point is about 60 from the centre instead of 55, yet the width stays 100:
    // the distance does not resize.
    EXPECT_NEAR (item.orientation, juce::MathConstants<double>::halfPi, 1e-3);
    EXPECT_FLOAT_EQ (item.scale.x, 100.0f);
}
