/*
 * Checks what the placement tool paints over the picture and where its buttons sit. Most checks
 * paint the overlay into a cleared image and read single pixels or compare two whole images;
 * button positions are asked from the tool directly. The last test paints three states side by
 * side into one image, tests them, and can write that image to disk. The tool's state has to be
 * set up through selection, keys or pointer events before painting.
 */
#include "PlacementTestSupport.h"

#include "dormant/tools/OverlaySnapshot.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image paintOverlay (PlacementRig& rig)
    {
        // Starts fully transparent, so a pixel with an alpha above 0 was drawn by the overlay.
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (image);
        rig.tool->paintOverlay (g, { 0, 0, 400, 300 });
        return image;
    }

    // Walks over the size of the first image, so both have to be equally large. Alpha takes part
    // in the comparison.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
}

TEST (KwPlacementToolOverlay, ButtonsSitOutsideForOneFlagAndOnTheTopEdgeForMore)
{
    PlacementRig rig;
    auto& item = rig.owner.add (200, 150, 200, 100);   // top edge y 100, its middle (200, 100)

    struct Case { bool edit, close, clone; int index; juce::Point<float> expected; };
    // A lone button sits 24 above the top edge: 100 - 24 = 76. With three flags the buttons
    // surround the edge's middle at the same distance: right at 224, left at 176 and below at y
    // 124. An index without a button, such as 7, gives the middle itself.
    const Case cases[] = {
        { false, true, false, 0, { 200, 76 } },
        { true, true, true, 0, { 224, 100 } },
        { true, true, true, 1, { 176, 100 } },
        { true, true, true, 2, { 200, 124 } },
        { true, true, true, 7, { 200, 100 } },
    };

    for (auto& c : cases)
    {
        // The layout depends on the tool's flags and not on the item, so the flags are set before
        // the position is asked.
        rig.tool->showEditButton = c.edit;
        rig.tool->showCloseButton = c.close;
        rig.tool->showCloneButton = c.clone;
        const auto p = rig.tool->getItemButtonPosition (item, c.index);
        EXPECT_NEAR (p.x, c.expected.x, 1e-4) << c.index;
        EXPECT_NEAR (p.y, c.expected.y, 1e-4) << c.index;
    }
}

TEST (KwPlacementToolOverlay, TheHoverOutlineIsDrawnOnlyOnAnUnselectedItem)
{
    PlacementRig rig;
    auto& item = rig.owner.add (200, 150, 200, 100);
    const auto idle = paintOverlay (rig);

    rig.canvas.move (*rig.tool, rig.at (200, 150));
    const auto hovered = paintOverlay (rig);
    // The item spans x 100 to 300, so this pixel shows the outline when hovered and stays empty
    // when idle.
    EXPECT_GT (hovered.getPixelAt (100, 150).getAlpha(), 0);   // on the left edge
    EXPECT_EQ (idle.getPixelAt (100, 150).getAlpha(), 0);

    // The pointer still rests on the item here. Painting once more with the pointer far away has
    // to give the same image, which shows that hovering adds nothing to a selected item.
    rig.tool->selectItem (&item, false);
    const auto selectedHovered = paintOverlay (rig);
    rig.canvas.move (*rig.tool, rig.at (10, 10));
    EXPECT_TRUE (samePixels (selectedHovered, paintOverlay (rig)));
}

TEST (KwPlacementToolOverlay, WithoutItemsNothingIsDrawnNotEvenTheOwnersPart)
{
    PlacementRig rig;
    const auto image = paintOverlay (rig);
    // With an empty list the tool stops before it asks the owner to paint.
    EXPECT_EQ (rig.owner.overlayCalls, 0);
    EXPECT_TRUE (samePixels (image, juce::Image (juce::Image::ARGB, 400, 300, true)));

    // One item is enough for the owner to be called, even though it is neither selected nor
    // hovered.
    rig.owner.add (200, 150, 20, 20);
    paintOverlay (rig);
    EXPECT_EQ (rig.owner.overlayCalls, 1);
}

TEST (KwPlacementToolOverlay, SnapshotOfAGroupAndAMarquee)
{
    // The picture a reviewer looks at, in three panels of 400 x 300 over a blue backdrop: a turned
    // single item with its handles and buttons, the group frame round both items, and a marquee
    // being dragged from an empty corner.
    PlacementRig rig;
    rig.tool->showCloseButton = rig.tool->showEditButton = rig.tool->showCloneButton = true;
    auto& a = rig.owner.add (120, 110, 120, 80, 0.4);
    rig.owner.add (290, 200, 90, 60);
    rig.tool->selectItem (&a, false);

    const juce::Colour backdrop (0xff3a5a7a);
    juce::Image image (juce::Image::ARGB, 1200, 300, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    // The saved state restores origin and clip when the lambda ends, so the offsets of the panels
    // do not add up. The origin is moved first, which lets the clip be given in the panel's own
    // coordinates.
    const auto paintPanel = [&] (int panel)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (400 * panel, 0);
        g.reduceClipRegion (0, 0, 400, 300);
        rig.tool->paintOverlay (g, { 0, 0, 400, 300 });
    };

    paintPanel (0);
    // Handles are recognised by being nearly white, whereas the buttons below need only differ
    // from the backdrop.
    const auto whiteAt = [&image] (int panel, juce::Point<float> p) { return image.getPixelAt (400 * panel + juce::roundToInt (p.x), juce::roundToInt (p.y)).getBrightness() > 0.9f; };
    const auto drawnAt = [&image, backdrop] (int panel, juce::Point<float> p) { return image.getPixelAt (400 * panel + juce::roundToInt (p.x), juce::roundToInt (p.y)) != backdrop; };

    // The loop takes pointers into the item, so the corners have to be current before they are
    // read.
    a.updateCorners();
    for (const auto* handle : { &a.corner0, &a.corner1, &a.corner2, &a.corner3, &a.center })
        EXPECT_TRUE (whiteAt (0, rig.view (handle->x, handle->y))) << "a handle at " << handle->x << ", " << handle->y;
    for (int button = 0; button < 3; ++button)
        EXPECT_TRUE (drawnAt (0, rig.tool->getItemButtonPosition (a, button))) << "button " << button;

    rig.key ('a', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ (rig.tool->getSelectedItems().size(), 2u);
    paintPanel (1);
    auto frame = rig.tool->getSelectionFrame();
    // The frame is a local copy; its corners are brought up to date here before they are compared
    // with the painted handles.
    frame.updateCorners();
    for (const auto* handle : { &frame.corner0, &frame.corner1, &frame.corner2, &frame.corner3 })
        EXPECT_TRUE (whiteAt (1, rig.view (handle->x, handle->y))) << "a group handle at " << handle->x << ", " << handle->y;

    // The marquee: its box spans the press and the pointer, one pixel more than their distance.
    const auto press = rig.at (20, 250);
    rig.canvas.down (*rig.tool, press);
    rig.canvas.drag (*rig.tool, press.movedTo (rig.view (380, 160)));
    // Stops the test if the press hit an item instead of empty ground, since the panel would then
    // show something else.
    ASSERT_EQ (rig.tool->getDragMode(), (int) dragMarquee);
    paintPanel (2);
    // The drag runs right and up, so the box starts at the smaller y: x 20, y 160, width 380 - 20
    // + 1 = 361, height 250 - 160 + 1 = 91. It is painted over a clear image, away from the
    // backdrop and the other panels.
    const auto problems = marqueeEdgeProblems (paintOverlayOverClear (*rig.tool, 400, 300), { 20, 160, 361, 91 });
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_GT (image.getPixelAt (800 + 200, 205).getBrightness(), backdrop.getBrightness() + 0.1f) << "the translucent fill";
    // Released after painting, because the marquee is a state of the running drag.
    rig.canvas.up (*rig.tool, press.movedTo (rig.view (380, 160)));

    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", {});
    // No image is written unless the variable names a folder; the pixel checks above run either
    // way.
    if (folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("placement-overlay.png"));
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
