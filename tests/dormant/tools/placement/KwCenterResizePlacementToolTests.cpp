/*
 * Exercises the placement tool that scales and turns an item about its fixed centre, using pointer
 * drags, arrow keys and the delete key. The rig passes input to the tool, and the tests read the
 * result from the item, from the owner's log of calls and from the recorded renders. Items are
 * added before the tool is activated, because activation makes the first one current.
 */
#include "PlacementTestSupport.h"

#include "dormant/tools/placement/KwCenterResizePlacementTool.h"

#include <gtest/gtest.h>

namespace
{
    struct CenterResizeRig : PlacementRig
    {
        CenterResizeRig() : PlacementRig (std::make_unique<KwCenterResizePlacementTool>()) {}
        // The cast holds because the constructor above creates exactly this type.
        KwCenterResizePlacementTool& centre() { return static_cast<KwCenterResizePlacementTool&> (*tool); }
    };
}

TEST (KwCenterResizePlacementTool, ACornerScalesAboutTheCentreAndShiftKeepsTheAngle)
{
    for (bool shift : { false, true })
    {
        CenterResizeRig rig;
        auto& item = rig.owner.add (200, 150, 200, 100);
        rig.tool->setActive (true);   // the first item becomes current and selected
        ASSERT_EQ (rig.centre().getCurrentItem(), &item);
        rig.owner.calls.clear();

        // Corner 3 from 111.8 to 223.6 along a line turned a little from the diagonal.
        rig.drag ({ { 300, 200 }, { 340, 240 }, { 395, 260 } }, false, shift);
        // The centre is (200, 150), so the corner goes from (100, 50) to (195, 110) relative to
        // it. The lengths give a factor of about 2.0025 and a size near 400.5 x 200.25. The
        // direction turns by about 3 degrees, which only the drag without shift may pass on to the
        // orientation.
        const float grown = std::hypot (195.0f, 110.0f) / std::hypot (100.0f, 50.0f);
        EXPECT_NEAR (item.scale.x, 200.0f * grown, 1e-2);
        EXPECT_NEAR (item.scale.y, 100.0f * grown, 1e-2);
        EXPECT_FLOAT_EQ (item.center.x, 200.0f);
        EXPECT_FLOAT_EQ (item.center.y, 150.0f);
        EXPECT_EQ (item.orientation == 0.0, shift) << shift;

        // One commit and one render of the whole picture on release.
        EXPECT_EQ (rig.owner.calls.joinIntoString (","), "changed final");
        ASSERT_FALSE (rig.controller.renders.empty());
        EXPECT_EQ (rig.controller.renders.back(), KwFloatRect (0, 0, 399, 299));
    }
}

TEST (KwCenterResizePlacementTool, APressOnTheCentreOfASmallItemMovesIt)
{
    CenterResizeRig rig;
    auto& item = rig.owner.add (100, 100, 20, 20);   // every corner lies within reach of the centre
    rig.tool->setActive (true);

    // The press is at distance 0 from the centre, so taking it for a corner would mean scaling by
    // a division by zero.
    rig.drag ({ { 100, 100 }, { 110, 100 }, { 130, 120 } });
    EXPECT_FLOAT_EQ (item.center.x, 130.0f);
    EXPECT_FLOAT_EQ (item.center.y, 120.0f);
    EXPECT_FLOAT_EQ (item.scale.x, 20.0f);
    EXPECT_TRUE (std::isfinite (item.scale.y));
}

TEST (KwCenterResizePlacementTool, KeepInsideStopsTheCentreAtThePicturesEdge)
{
    CenterResizeRig rig;
    rig.centre().keepCentreInsidePicture = true;
    auto& item = rig.owner.add (380, 150, 40, 40);
    rig.tool->setActive (true);

    // A step that would take the centre outside is dropped whole, not clamped: x stays at 395 from
    // the last good step, and the 160 of the final step is not taken for y either.
    rig.drag ({ { 380, 150 }, { 395, 150 }, { 420, 150 }, { 450, 160 } });
    EXPECT_FLOAT_EQ (item.center.x, 395.0f);
    EXPECT_FLOAT_EQ (item.center.y, 150.0f);
}

TEST (KwCenterResizePlacementTool, ArrowsCommitFifteenHundredMillisecondsAfterTheKeyGoesUp)
{
    CenterResizeRig rig;
    auto& item = rig.owner.add (100, 100, 40, 40);
    rig.tool->setActive (true);
    rig.owner.calls.clear();

    for (int i = 0; i < 22; ++i)
        EXPECT_TRUE (rig.key (juce::KeyPress::leftKey));

    // The total of 30 fits twenty steps of 1 pixel followed by two of 5.
    EXPECT_FLOAT_EQ (item.center.x, 100.0f - 20.0f - 10.0f);
    EXPECT_TRUE (rig.tool->keyStateChanged (false));
    EXPECT_EQ (rig.tool->getTimerInterval (KwPlacementTool::nudgeTimerId), 1500);

    // Calls the timer directly instead of waiting. The whole run of presses is one commit, whose
    // previous state is the position before the first press.
    rig.tool->timerCallback (KwPlacementTool::nudgeTimerId);
    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "changed final");
    EXPECT_FLOAT_EQ (rig.owner.previousReported.back().center.x, 100.0f);
}

TEST (KwCenterResizePlacementTool, DeleteThenAnArrowTouchesNoFreedItem)
{
    CenterResizeRig rig;
    rig.owner.add (100, 100, 40, 40);
    rig.owner.add (300, 200, 40, 40);
    rig.tool->setActive (true);

    // Leaves a nudge waiting for its commit, so the timer call further down comes after its item
    // has been deleted.
    rig.key (juce::KeyPress::rightKey);
    EXPECT_FALSE (rig.key (juce::KeyPress::deleteKey));
    ASSERT_EQ (rig.owner.items.size(), 1u);
    EXPECT_EQ (rig.centre().getCurrentItem(), nullptr);
    EXPECT_FALSE (rig.key (juce::KeyPress::rightKey));
    rig.tool->timerCallback (KwPlacementTool::nudgeTimerId);
    EXPECT_FLOAT_EQ (rig.owner.items[0]->center.x, 300.0f);
}
