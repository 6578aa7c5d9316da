#include "PlacementTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image paintOverlay (PlacementRig& rig)
    {
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (image);
        rig.tool->paintOverlay (g, { 0, 0, 400, 300 });
        return image;
    }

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
    const Case cases[] = {
        { false, true, false, 0, { 200, 76 } },
        { true, true, true, 0, { 224, 100 } },
        { true, true, true, 1, { 176, 100 } },
        { true, true, true, 2, { 200, 124 } },
        { true, true, true, 7, { 200, 100 } },
    };

    for (auto& c : cases)
    {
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
    EXPECT_GT (hovered.getPixelAt (100, 150).getAlpha(), 0);   // on the left edge
    EXPECT_EQ (idle.getPixelAt (100, 150).getAlpha(), 0);

    rig.tool->selectItem (&item, false);
    const auto selectedHovered = paintOverlay (rig);
    rig.canvas.move (*rig.tool, rig.at (10, 10));
    EXPECT_TRUE (samePixels (selectedHovered, paintOverlay (rig)));
}

TEST (KwPlacementToolOverlay, WithoutItemsNothingIsDrawnNotEvenTheOwnersPart)
{
    PlacementRig rig;
    const auto image = paintOverlay (rig);
    EXPECT_EQ (rig.owner.overlayCalls, 0);
    EXPECT_TRUE (samePixels (image, juce::Image (juce::Image::ARGB, 400, 300, true)));

    rig.owner.add (200, 150, 20, 20);
    paintOverlay (rig);
    EXPECT_EQ (rig.owner.overlayCalls, 1);
}

TEST (KwPlacementToolOverlay, SnapshotOfAGroupAndAMarquee)
{
    // The picture a reviewer looks at: a turned single item with its buttons, then a group frame.
    PlacementRig rig;
    rig.tool->showCloseButton = rig.tool->showEditButton = rig.tool->showCloneButton = true;
    auto& a = rig.owner.add (120, 110, 120, 80, 0.4);
    rig.owner.add (290, 200, 90, 60);
    rig.tool->selectItem (&a, false);

    juce::Image image (juce::Image::ARGB, 800, 300, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff3a5a7a));
        rig.tool->paintOverlay (g, { 0, 0, 400, 300 });
        rig.key ('a', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        g.setOrigin (400, 0);
        rig.tool->paintOverlay (g, { 0, 0, 400, 300 });
    }

    EXPECT_GT (image.getPixelAt (120, 110).getBrightness(), 0.9f);   // the white centre handle

    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", {});
    if (folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("placement-overlay.png"));
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
