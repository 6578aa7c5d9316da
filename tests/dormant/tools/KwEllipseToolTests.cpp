/*
 * Checks how KwEllipseTool adds, removes, resizes, turns, moves, selects, hides and paints
 * ellipses. The owner keeps the list and counts change notices, while the selection is a flag
 * stored in each ellipse, so the tests can set up a state by writing to the list directly. Pointer
 * gestures reach the tool through a fake canvas at 400 x 300, and the results are read from the
 * ellipses, the tool's mode and the painted pixels.
 */
#include "OverlaySnapshot.h"

#include "dormant/tools/KwEllipseTool.h"
#include "support/FakeToolCanvas.h"

#include <gtest/gtest.h>

namespace
{
    struct Owner : public KwEllipseToolCallback
    {
        std::vector<KwEllipse> ellipses;
        int changes = 0;

        void ellipsesChanged() override { ++changes; }
        std::vector<KwEllipse>& getEllipses() override { return ellipses; }
    };

    KwEllipse ellipseAt (float x, float y, float rx, float ry, bool selected = false)
    {
        KwEllipse e ({ x, y }, { rx, ry }, 0.0, 0.5);
        e.selected = selected;
        return e;
    }

    struct EllipseFixture : public testing::Test
    {
        FakeToolCanvas canvas { 400, 300 };
        Owner owner;
        KwEllipseTool tool { "ellipseTool", {}, {}, {} };

        EllipseFixture()
        {
            canvas.viewWidth = 400;
            canvas.viewHeight = 300;
            tool.callback = &owner;
            tool.setCanvas (&canvas);
        }

        void dragFromTo (juce::Point<float> from, juce::Point<float> to, bool shift = false)
        {
            auto e = PointerRecord::at (from);
            // Shift is set before the moved record is derived from this one, so the press carries
            // it from the start of the gesture.
            e.shiftDown = shift;
            canvas.down (tool, e);
            auto moved = e.movedTo (to);
            canvas.drag (tool, moved);
            canvas.up (tool, moved);
        }
    };
}

TEST_F (EllipseFixture, AddingStopsAtTheMaximumWithoutNoticeAndRemovingSelectsTheFirstLeft)
{
    // Four ellipses fit, and each one added takes the selection from the others. The fifth call
    // has to leave the list, the selection and the count of notices as they were.
    for (int i = 0; i < 5; ++i)
        tool.addEllipse (ellipseAt (50.0f + 40.0f * (float) i, 100.0f, 30.0f, 30.0f));

    ASSERT_EQ (owner.ellipses.size(), 4u);
    EXPECT_EQ (owner.changes, 4) << "the fifth is refused silently";
    EXPECT_TRUE (owner.ellipses.back().selected);
    EXPECT_FALSE (owner.ellipses.front().selected);

    tool.removeSelectedEllipses();
    ASSERT_EQ (owner.ellipses.size(), 3u);
    EXPECT_TRUE (owner.ellipses.front().selected);

    // The list is replaced without the tool, with a single selected ellipse, to reach the case
    // where a removal leaves nothing to select. That removal still counts as a change.
    owner.ellipses.assign (1, ellipseAt (100.0f, 100.0f, 30.0f, 30.0f, true));
    owner.changes = 0;
    tool.removeSelectedEllipses();
    EXPECT_TRUE (owner.ellipses.empty());
    EXPECT_EQ (owner.changes, 1);

    tool.removeSelectedEllipses();
    EXPECT_EQ (owner.changes, 1) << "nothing to remove, no notice";
}

TEST_F (EllipseFixture, HandlesResizeAndTurnAndAReturnToTheStartIsNoChange)
{
    owner.ellipses.push_back (ellipseAt (200.0f, 150.0f, 40.0f, 30.0f, true));

    struct Case { juce::Point<float> press, release; int mode; float rx, ry; double orientation; int changes; };
    // The rows build on one another, starting from centre (200, 150) and radii 40 and 30. The new
    // radius is the distance from the centre to the pointer: releasing at (200, 100) gives 150 -
    // 100 = 50, and releasing at (260, 150) gives 260 - 200 = 60. The last two rows take hold of
    // the right handle where the previous drag left it.
    const Case cases[] = {
        { { 200, 120 }, { 200, 100 }, KwEllipseTool::topHandle, 40, 50, juce::MathConstants<double>::pi, 1 },
        // Turned by pi, the handle under the pointer is the bottom one.
        { { 200, 100 }, { 200, 120 }, KwEllipseTool::bottomHandle, 40, 30, 0.0, 1 },
        { { 240, 150 }, { 260, 150 }, KwEllipseTool::rightHandle, 60, 30, 0.0, 1 },
        { { 260, 150 }, { 240, 150 }, KwEllipseTool::rightHandle, 40, 30, 0.0, 1 },
    };

    for (auto& c : cases)
    {
        owner.changes = 0;
        dragFromTo (c.press, c.release);
        EXPECT_EQ (tool.getMode(), c.mode);
        const auto& e = owner.ellipses[0];
        EXPECT_FLOAT_EQ (e.radii.x, c.rx) << c.press.toString();
        EXPECT_FLOAT_EQ (e.radii.y, c.ry) << c.press.toString();
        // Angles that differ by a full turn mean the same orientation, so the difference is
        // reduced by multiples of 2 pi before it is compared. Pi and -pi therefore count as equal.
        EXPECT_NEAR (std::remainder (e.orientation - c.orientation, 2.0 * juce::MathConstants<double>::pi), 0.0, 1e-6);
        EXPECT_EQ (owner.changes, c.changes);
    }

    // A handle dragged away and back within one press changes nothing: no notice.
    owner.changes = 0;
    auto e = PointerRecord::at ({ 240.0f, 150.0f });
    canvas.down (tool, e);
    // The horizontal radius goes from 40 to 70 and back to 40 before the release. The notice thus
    // depends on the final shape compared with that at the press, not on whether a drag took
    // place.
    canvas.drag (tool, e.movedTo ({ 270.0f, 150.0f }));
    canvas.drag (tool, e.movedTo ({ 240.0f, 150.0f }));
    canvas.up (tool, e.movedTo ({ 240.0f, 150.0f }));
    EXPECT_EQ (owner.changes, 0);
    EXPECT_FALSE (tool.isHidden()) << "an edit shows the ellipses";
}

TEST_F (EllipseFixture, AShiftDragOntoTheCentreKeepsBothRadiiAboveTwenty)
{
    owner.ellipses.push_back (ellipseAt (200.0f, 150.0f, 40.0f, 30.0f, true));
    // At the centre the pointer's distance is 0, which as a radius would collapse the ellipse and
    // leave no usable ratio for scaling the other one. The gesture is repeated to show that the
    // limit also holds for an ellipse that has already been shrunk.
    dragFromTo ({ 200.0f, 120.0f }, { 200.0f, 150.0f }, true);
    dragFromTo ({ 200.0f, 120.0f }, { 200.0f, 150.0f }, true);

    const auto& e = owner.ellipses[0];
    EXPECT_GT (e.radii.x, 20.0f);
    EXPECT_GT (e.radii.y, 20.0f);
    // An infinite radius would pass the two comparisons above, so finiteness is checked
    // separately.
    EXPECT_TRUE (std::isfinite (e.radii.x) && std::isfinite (e.radii.y));

    // A Shift drag that stays above the minimum scales the other radius with it.
    owner.ellipses[0] = ellipseAt (200.0f, 150.0f, 40.0f, 30.0f, true);
    // The pointer ends 60 above the centre, twice the old radius of 30, so the other radius
    // doubles as well, from 40 to 80.
    dragFromTo ({ 200.0f, 120.0f }, { 200.0f, 90.0f }, true);
    EXPECT_FLOAT_EQ (owner.ellipses[0].radii.y, 60.0f);
    EXPECT_FLOAT_EQ (owner.ellipses[0].radii.x, 80.0f);
}

TEST_F (EllipseFixture, MovesSelectsAndTogglesHiding)
{
    owner.ellipses.push_back (ellipseAt (100.0f, 100.0f, 40.0f, 40.0f, true));
    owner.ellipses.push_back (ellipseAt (300.0f, 200.0f, 40.0f, 40.0f));

    // The press is off the centre by (-10, 10), and the ellipse moves by the pointer's travel of
    // (20, 10) to (120, 110). It does not jump so that its centre lies under the pointer.
    dragFromTo ({ 90.0f, 110.0f }, { 110.0f, 120.0f });
    EXPECT_EQ (tool.getMode(), KwEllipseTool::moveEllipse);
    EXPECT_EQ (owner.ellipses[0].center, KwStrokePoint (120.0f, 110.0f));
    EXPECT_EQ (owner.changes, 1);

    // A press inside the other ellipse selects it; the drag moves nothing, the release keeps them shown.
    dragFromTo ({ 310.0f, 190.0f }, { 350.0f, 250.0f });
    EXPECT_EQ (tool.getMode(), KwEllipseTool::selectionChanged);
    EXPECT_TRUE (owner.ellipses[1].selected);
    EXPECT_FALSE (owner.ellipses[0].selected);
    EXPECT_EQ (owner.ellipses[1].center, KwStrokePoint (300.0f, 200.0f));
    EXPECT_FALSE (tool.isHidden());
    // The count is still 1 from the earlier move: changing the selection sends no change notice.
    EXPECT_EQ (owner.changes, 1);

    canvas.click (tool, { 20.0f, 280.0f });
    EXPECT_TRUE (tool.isHidden()) << "a click in empty space hides";
    // The sample is the top of the second ellipse's outline, at 200 - 40 = 160, which would be lit
    // if the ellipses were shown.
    EXPECT_TRUE (paintOverlaySnapshot (tool).getPixelAt (300, 160).getBrightness() == 0.0f);
    canvas.click (tool, { 20.0f, 280.0f });
    EXPECT_FALSE (tool.isHidden()) << "a second one shows";

    canvas.click (tool, { 20.0f, 280.0f });
    dragFromTo ({ 20.0f, 280.0f }, { 30.0f, 250.0f });
    EXPECT_FALSE (tool.isHidden()) << "a moved press in empty space shows again";
}

TEST_F (EllipseFixture, TheOverlayDrawsTheOutlinesAndTheSelectedHandles)
{
    owner.ellipses.push_back (ellipseAt (100.0f, 100.0f, 50.0f, 30.0f, true));
    owner.ellipses.push_back (ellipseAt (300.0f, 200.0f, 40.0f, 40.0f));
    const auto image = paintOverlaySnapshot (tool);
    keepSnapshot (image, "ellipseOverlay");

    // The top handle lies one vertical radius above the centre, at 100 - 30 = 70. The samples on
    // the second ellipse use the same rule: its outline passes through (300, 160), and its centre
    // must stay dark because it is not selected.
    EXPECT_EQ (brightnessAt (image, 100, 70), 255) << "the top handle's white disc";
    EXPECT_EQ (brightnessAt (image, 100, 100), 255) << "the centre handle";
    EXPECT_GT (brightnessAt (image, 300, 160), 100) << "the unselected outline";
    EXPECT_EQ (brightnessAt (image, 300, 200), 0) << "no handles on the unselected one";
    EXPECT_EQ (brightnessAt (image, 200, 50), 0);
}

TEST_F (EllipseFixture, TwoPointersPinchAndEditNothing)
{
    owner.ellipses.push_back (ellipseAt (200.0f, 150.0f, 40.0f, 30.0f, true));
    tool.setTwoFingerGestures (true);
    auto a = PointerRecord::at ({ 200.0f, 150.0f }, 0);
    auto b = PointerRecord::at ({ 300.0f, 250.0f }, 1);
    // The first press lands on the centre of the selected ellipse, where a single pointer would
    // begin a move. The second press has to turn the gesture into a pinch, so that neither the
    // following drag by (-50, -50) nor the two releases alter the ellipse.
    canvas.down (tool, a);
    canvas.down (tool, b);
    canvas.drag (tool, a.movedTo ({ 150.0f, 100.0f }));
    canvas.up (tool, b);
    canvas.up (tool, a.movedTo ({ 150.0f, 100.0f }));
    EXPECT_EQ (owner.ellipses[0].center, KwStrokePoint (200.0f, 150.0f));
    EXPECT_EQ (owner.changes, 0);
    EXPECT_FALSE (canvas.zooms.empty()) << "the pinch zoomed";
}
