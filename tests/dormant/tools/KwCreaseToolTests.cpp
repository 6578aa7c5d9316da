/*
 * Drives KwCreaseTool, then KwSegmentTool, with synthetic presses, drags, releases and keys, and
 * checks the segment lists, the owner's notices and the painted overlay. FakeToolCanvas passes
 * pointer records to the tool, the tool edits the lists, and the callbacks log the index of each
 * notice. The crease tool works on two vectors that have to stay equally long, one of segments and
 * one of crease data, while the segment tool reaches its list through its callback. Many cases
 * build on the geometry or selection left by the step before, so their order matters.
 */
#include "OverlaySnapshot.h"

#include "dormant/tools/KwCreaseTool.h"
#include "dormant/tools/KwSegmentTool.h"
#include "dormant/tools/SegmentToolShared.h"
#include "widgets/KwLabelSlider.h"
#include "support/FakeToolCanvas.h"
#include "support/MessageLoop.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    /** A fake canvas whose view fills a main component of 800 x 600. */
    struct CanvasInWindow : public FakeToolCanvas
    {
        juce::Component main, view;

        CanvasInWindow() : FakeToolCanvas (800, 600)
        {
            viewWidth = 800;
            viewHeight = 600;
            main.setSize (800, 600);
            view.setBounds (0, 0, 800, 600);
            main.addAndMakeVisible (view);
        }

        juce::Component* getViewComponent() override { return &view; }
    };

    /** Segment ends equal to (x, y) within the nudge a segment's cache refresh may give them. */
    testing::AssertionResult at (const KwStrokePoint& p, float x, float y)
    {
        if (std::abs (p.x - x) <= 0.02f && std::abs (p.y - y) <= 0.02f)
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
    }

    // Supplies 0.7 as the depth of a new crease, a value the tests can recognise later in the
    // crease list and in the editor's slider. Both notices are logged by index, so a test can
    // check their order as well as their number.
    struct CreaseOwner : public KwCreaseToolCallback
    {
        std::vector<int> changed, selected;

        KwCreaseData newCreaseData() override
        {
            KwCreaseData c;
            c.mDepth = 0.7f;
            return c;
        }

        void segmentChanged (int index) override { changed.push_back (index); }
        void segmentSelected (int index) override { selected.push_back (index); }
    };

    // The vectors are declared before the tool because it is given their addresses: they are built
    // before it and destroyed after it. The owner and controller also come first, so they outlive
    // the tool that points at them.
    struct CreaseFixture : public testing::Test
    {
        CanvasInWindow canvas;
        RecordingLayerCallback controller;
        CreaseOwner owner;
        std::vector<KwSegment> segments;
        std::vector<KwCreaseData> creases;
        KwCreaseTool tool { "creaseTool", {}, {}, {}, &segments, &creases };

        CreaseFixture()
        {
            tool.callback = &owner;
            tool.setController (&controller);
            tool.setCanvas (&canvas);
        }

        // Sends a whole gesture with one intermediate drag, the release being at the same place as
        // that drag. What the tool does therefore depends on the distance between the two points,
        // not on the path.
        void dragFromTo (juce::Point<float> from, juce::Point<float> to)
        {
            const auto e = PointerRecord::at (from);
            canvas.down (tool, e);
            canvas.drag (tool, e.movedTo (to));
            canvas.up (tool, e.movedTo (to));
        }

        // The added segment becomes the selected one, which the button and editor tests rely on.
        // Its geometry is refreshed by hand, and the notices are cleared so that later checks
        // count just what the test itself causes.
        void addSelected (KwStrokePoint a, KwStrokePoint b)
        {
            tool.addSegment (a, b);
            segments.back().updateGeometry();
            owner.changed.clear();
        }
    };
}

TEST_F (CreaseFixture, ADragInEmptySpaceCreatesACreaseAndAShortOneToggles)
{
    // A 30 pixel drag is long enough to create a segment from press to release. The same gesture
    // has to add one crease entry, send one notice with index 0 and leave the new segment
    // selected.
    dragFromTo ({ 50.0f, 50.0f }, { 80.0f, 50.0f });
    ASSERT_EQ (segments.size(), 1u);
    ASSERT_EQ (creases.size(), 1u);
    EXPECT_FLOAT_EQ (creases[0].mDepth, 0.7f) << "the owner's new crease";
    EXPECT_TRUE (at (segments[0].mPt1, 50.0f, 50.0f));
    EXPECT_TRUE (at (segments[0].mPt2, 80.0f, 50.0f));
    EXPECT_EQ (owner.changed, std::vector<int> { 0 });
    EXPECT_EQ (tool.getSelected(), 0);

    dragFromTo ({ 300.0f, 300.0f }, { 305.0f, 300.0f });
    EXPECT_EQ (segments.size(), 1u) << "5 pixels create nothing";
    EXPECT_TRUE (tool.isHidden());
    // The short drag has already hidden the overlay, so this click on the same empty spot has to
    // bring it back. Neither gesture adds a segment.
    canvas.click (tool, { 300.0f, 300.0f });
    EXPECT_FALSE (tool.isHidden());
}

TEST_F (CreaseFixture, TheButtonsDuplicateAndDelete)
{
    addSelected ({ 50.0f, 50.0f }, { 80.0f, 50.0f });    // midpoint (65, 50)

    // The button's position is derived from the segment's midpoint, here ((50 + 80) / 2, 50) =
    // (65, 50). The copy lies 50 pixels to the right and 50 down, so it runs from (100, 100) to
    // (130, 100) and its own midpoint is (115, 100).
    canvas.click (tool, KwCreaseTool::duplicateButtonCentre ({ 65.0f, 50.0f }));
    ASSERT_EQ (segments.size(), 2u);
    ASSERT_EQ (creases.size(), 2u);
    EXPECT_TRUE (at (segments[1].mPt1, 100.0f, 100.0f));
    EXPECT_TRUE (at (segments[1].mPt2, 130.0f, 100.0f));
    EXPECT_FLOAT_EQ (creases[1].mDepth, 0.7f);
    EXPECT_EQ (owner.changed, std::vector<int> { 1 });

    // The duplicate is selected after its creation, so its delete button is pressed first.
    // Deleting it selects the original, whose button is then the one at (65, 50).
    canvas.click (tool, tool.deleteButtonCentre ({ 115.0f, 100.0f }));
    canvas.click (tool, tool.deleteButtonCentre ({ 65.0f, 50.0f }));
    EXPECT_TRUE (segments.empty());
    EXPECT_TRUE (creases.empty());
    EXPECT_EQ (tool.getSelected(), -1);
    // A notice after a deletion carries the selection that remains, not the index removed: 1 for
    // the copy, 0 once the copy is gone, and -1 when the lists are empty.
    EXPECT_EQ (owner.changed, (std::vector<int> { 1, 0, -1 }));
}

TEST_F (CreaseFixture, EndsAndBodyReshapeAndMoveTheSelectedCrease)
{
    addSelected ({ 100.0f, 100.0f }, { 200.0f, 100.0f });

    struct Case { juce::Point<float> from, to; int mode; KwStrokePoint first, second; size_t notices; };
    // The rows run in order on one segment, each starting from the ends the previous row left. A
    // dragged end jumps to the pointer: a press at (105, 100) near the end (100, 100), released at
    // (105, 120), puts the end at (105, 120). A body drag adds the pointer's movement to both
    // ends: 10 right and 10 down turns (108, 120) into (118, 130) and (213, 90) into (223, 100).
    // The 3 pixel move still shifts the segment although it sends no notice.
    const Case cases[] = {
        { { 105, 100 }, { 105, 120 }, SegmentToolShared::firstEnd, { 105, 120 }, { 200, 100 }, 1 },
        { { 198, 102 }, { 210, 90 }, SegmentToolShared::secondEnd, { 105, 120 }, { 210, 90 }, 1 },
        { { 130, 110 }, { 133, 110 }, SegmentToolShared::moveSegment, { 108, 120 }, { 213, 90 }, 0 },   // < 5: no notice
        { { 133, 110 }, { 143, 120 }, SegmentToolShared::moveSegment, { 118, 130 }, { 223, 100 }, 1 },
    };

    for (auto& c : cases)
    {
        owner.changed.clear();
        const auto e = PointerRecord::at (c.from);
        canvas.down (tool, e);
        // The mode is read between press and drag because the press alone decides which part of
        // the segment is held.
        EXPECT_EQ (tool.getMode(), c.mode) << c.from.toString();
        canvas.drag (tool, e.movedTo (c.to));
        canvas.up (tool, e.movedTo (c.to));
        EXPECT_TRUE (at (segments[0].mPt1, c.first.x, c.first.y)) << c.from.toString();
        EXPECT_TRUE (at (segments[0].mPt2, c.second.x, c.second.y)) << c.from.toString();
        EXPECT_EQ (owner.changed.size(), c.notices) << c.from.toString();
    }
}

// Without an owner there is nobody to ask for new crease data, yet each added segment still needs
// an entry at the same index. Adding directly, dragging, duplicating and deleting are each
// followed through, since any of them could let the two lists drift apart.
TEST_F (CreaseFixture, SegmentsAddedWithoutAnOwnerKeepBothListsEqual)
{
    tool.callback = nullptr;
    tool.addSegment ({ 10.0f, 10.0f }, { 60.0f, 10.0f });
    tool.addSegment ({ 10.0f, 300.0f }, { 60.0f, 300.0f });
    dragFromTo ({ 400.0f, 400.0f }, { 450.0f, 450.0f });
    EXPECT_EQ (segments.size(), 3u);
    EXPECT_EQ (creases.size(), segments.size());

    // The dragged segment runs from (400, 400) to (450, 450), so the button is placed from the
    // midpoint (425, 425).
    canvas.click (tool, KwCreaseTool::duplicateButtonCentre ({ 425.0f, 425.0f }));
    EXPECT_EQ (segments.size(), 4u);
    EXPECT_EQ (creases.size(), segments.size());
    tool.deleteSegment (0);
    EXPECT_EQ (creases.size(), segments.size());
}

TEST_F (CreaseFixture, TheEditorOpensBelowOrAboveAndIsModalThroughTheController)
{
    tool.threeButtonLayout = true;

    struct Case { KwStrokePoint a, b; bool below; };
    // In a window 600 high, a crease at y = 100 leaves room below for the box, while one at y =
    // 500 makes it open above. Both span x from 100 to 200, which is why the midpoint and the tip
    // are expected near 150.
    const Case cases[] = {
        { { 100.0f, 100.0f }, { 200.0f, 100.0f }, true },
        { { 100.0f, 500.0f }, { 200.0f, 500.0f }, false },
    };

    for (auto& c : cases)
    {
        addSelected (c.a, c.b);
        const auto mid = juce::Point<float> (150.0f, c.a.y);
        canvas.click (tool, KwCreaseTool::editButtonCentre (mid));
        auto* box = tool.getEditorBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "SegmentEditCalloutBox");
        EXPECT_EQ (box->getParentComponent(), &canvas.main);
        // The controller's list must hold this box and nothing else. It has to be empty again
        // before the second case, or the box opened there would not be alone in it.
        EXPECT_EQ (controller.modal, std::vector<juce::Component*> { box });

        const auto tip = box->getPlacement().tip;
        EXPECT_NEAR (tip.x, 150, 5);

        if (c.below)
            EXPECT_GT (tip.y, (int) mid.y + 15);
        else
            EXPECT_LT (tip.y, (int) mid.y - 10);

        // Closed by its owner, or by a click beside it (the framework's call for a click elsewhere).
        if (c.below)
            box->inputAttemptWhenModal();
        else
            box->requestClose();
        // The test runs the message loop until the tool has let go of the box, so closing may
        // finish after the call that asked for it. Checking straight away would depend on that
        // timing.
        EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return tool.getEditorBox() == nullptr; }));
        EXPECT_EQ (tool.getEditorBox(), nullptr);
        EXPECT_TRUE (controller.modal.empty());
    }

    EXPECT_TRUE (controller.calls.contains ("endModal"));
    EXPECT_EQ (controller.calls.indexOf ("beginModal"), controller.calls.indexOf ("beginModal", false));
}

TEST_F (CreaseFixture, TheEditorControlsWriteTheCreaseAndNotify)
{
    tool.threeButtonLayout = true;
    addSelected ({ 100.0f, 100.0f }, { 200.0f, 100.0f });
    tool.openSegmentEditor (0);
    ASSERT_NE (tool.getEditorContent(), nullptr);

    juce::StringArray names;
    for (auto* control : tool.getEditorControls())
        names.add (control->getName());
    EXPECT_EQ (names, juce::StringArray ({ "bulbStyleSegment", "foldDirection", "depthSlider", "crinkleSlider", "widthSlider" }));

    // The index relies on the order of names checked just above, where the depth slider is third.
    // The cast and the null check stop the test if another control type takes that place.
    auto* depth = dynamic_cast<KwSlider*> (tool.getEditorControls()[2]);
    ASSERT_NE (depth, nullptr);
    // The crease was given 0.7f, which widens to about 0.69999999 as a double. This comparison is
    // too strict for that difference, so it passes only if the value is rounded on its way to the
    // slider's reading.
    EXPECT_DOUBLE_EQ (depth->getSlider().getValue(), 0.7) << "the editor shows the crease";
    // The synchronous notification makes the slider's listeners run before setValue returns, so
    // the crease and the notice can be checked on the next lines without running the message loop.
    depth->getSlider().setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (creases[0].mDepth, 0.25f);
    EXPECT_EQ (owner.changed, std::vector<int> { 0 });

    auto* style = dynamic_cast<KwLabelSegmentController*> (tool.getEditorControls()[0]);
    ASSERT_NE (style, nullptr);
    // Calls the handler directly in place of a click on the second segment. The choice has to
    // reach the crease type and send one more notice for crease 0.
    style->segmentSelected (1, style);
    EXPECT_EQ (creases[0].mCreaseType, 1);
    EXPECT_EQ (owner.changed, (std::vector<int> { 0, 0 }));

    // A smaller content lays the controls out in two rows.
    auto small = std::make_unique<KwLayoutComponent> (false, false);
    small->setSize (250, 120);
    // The new content replaces the one the editor was opened with, and the controls are then built
    // again for crease 0. Three controls are left instead of five, with strength and width sharing
    // the last one.
    tool.setEditorContent (std::move (small));
    tool.buildEditorControls (0);
    ASSERT_EQ (tool.getEditorControls().size(), 3u);
    EXPECT_EQ (tool.getEditorControls()[2]->getName(), "outlineSmoothingStrengthAndWidthSlider");
}

TEST_F (CreaseFixture, TheOverlayDrawsTheCreasesAndTheSelectedOnesButtons)
{
    addSelected ({ 100.0f, 100.0f }, { 300.0f, 100.0f });
    tool.addSegment ({ 100.0f, 250.0f }, { 300.0f, 250.0f });
    // Adding the second crease selected it, so the selection is put back on the first. The
    // midpoint disc and the buttons are then expected around (200, 100), and the crease at y = 250
    // is drawn without them.
    tool.selectSegment (0);
    const auto image = paintOverlaySnapshot (tool);
    keepSnapshot (image, "creaseOverlay");

    EXPECT_GT (brightnessAt (image, 150, 250), 50) << "the unselected crease";
    EXPECT_GT (brightnessAt (image, 200, 100), 220) << "the midpoint disc";
    EXPECT_EQ (brightnessAt (image, 200, 200), 0);
   #if MORVANE_HAS_UI_PICTURES
    // The two samples lie 25 pixels left and right of the midpoint (200, 100) and 12 above it.
    // They are checked just in builds that have the button pictures.
    EXPECT_GT (brightnessAt (image, 175, 88), 0) << "the delete button";
    EXPECT_GT (brightnessAt (image, 225, 88), 0) << "the duplicate button";
   #endif

    controller.renderRunning = true;
    EXPECT_EQ (brightnessAt (paintOverlaySnapshot (tool), 150, 250), 0) << "nothing while a render runs";
}

//==============================================================================
namespace
{
    // Owns the list itself and hands it out by reference, so the tool edits the same vector that
    // the tests inspect.
    struct SegmentOwner : public KwSegmentToolCallback
    {
        std::vector<KwSegment> segments;
        std::vector<int> changed, selected;

        std::vector<KwSegment>& getSegments() override { return segments; }
        void segmentChanged (int index) override { changed.push_back (index); }
        void segmentSelected (int index) override { selected.push_back (index); }
    };
}

// The second segment is selected because it was added last. Backspace with Ctrl and Delete with
// Shift leave both segments alone, while the plain keys remove one each. The return value is false
// even when a segment is deleted, so the key stays available to other handlers.
TEST (KwSegmentTool, KeysDeleteOnlyWithoutModifiersAndNeverConsume)
{
    SegmentOwner owner;
    KwSegmentTool tool ("segmentTool", {}, {}, {}, &owner);
    tool.addSegment ({ 10.0f, 10.0f }, { 50.0f, 10.0f });
    tool.addSegment ({ 10.0f, 60.0f }, { 50.0f, 60.0f });
    owner.changed.clear();

    struct Case { juce::KeyPress key; size_t left; };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::ctrlModifier, 0), 2 },
        { juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0), 2 },
        { juce::KeyPress ('x'), 2 },
        { juce::KeyPress (juce::KeyPress::backspaceKey), 1 },
        { juce::KeyPress (juce::KeyPress::deleteKey), 0 },
        { juce::KeyPress (juce::KeyPress::deleteKey), 0 },     // no selection: nothing
    };

    for (auto& c : cases)
    {
        EXPECT_FALSE (tool.keyPressed (c.key));
        EXPECT_EQ (owner.segments.size(), c.left) << c.key.getTextDescription();
    }

    // One notice per deletion: the first leaves segment 0 selected and the second leaves nothing,
    // hence -1. The last key press finds no selection and adds no entry.
    EXPECT_EQ (owner.changed, (std::vector<int> { 0, -1 }));
}

TEST (KwSegmentTool, ABodyClickSelectsThenTheNextPressMovesAndTheButtonDeletes)
{
    FakeToolCanvas canvas (400, 300);
    SegmentOwner owner;
    owner.segments.emplace_back (KwStrokePoint (100.0f, 100.0f), KwStrokePoint (200.0f, 100.0f));
    owner.segments.emplace_back (KwStrokePoint (100.0f, 200.0f), KwStrokePoint (200.0f, 200.0f));
    // These segments are put into the list without going through the tool, so their geometry is
    // refreshed by hand before a press is tested against it.
    for (auto& s : owner.segments)
        s.updateGeometry();

    KwSegmentTool tool ("segmentTool", {}, {}, {}, &owner);
    tool.setCanvas (&canvas);
    tool.setActive (true);
    EXPECT_EQ (tool.getSelected(), 1) << "activation selects the last";

    auto e = PointerRecord::at ({ 130.0f, 105.0f });
    canvas.down (tool, e);
    EXPECT_EQ (tool.getMode(), SegmentToolShared::selectionChanged);
    canvas.drag (tool, e.movedTo ({ 150.0f, 150.0f }));
    canvas.up (tool, e.movedTo ({ 150.0f, 150.0f }));
    EXPECT_EQ (tool.getSelected(), 0);
    EXPECT_TRUE (at (owner.segments[0].mPt1, 100.0f, 100.0f)) << "the selecting press moves nothing";

    // The same press record is used again, but segment 0 is now selected, so the press picks it up
    // instead of selecting it. The drag of (10, 10) takes its first end from (100, 100) to (110,
    // 110).
    canvas.down (tool, e);
    EXPECT_EQ (tool.getMode(), SegmentToolShared::moveSegment);
    canvas.drag (tool, e.movedTo ({ 140.0f, 115.0f }));
    canvas.up (tool, e.movedTo ({ 140.0f, 115.0f }));
    EXPECT_TRUE (at (owner.segments[0].mPt1, 110.0f, 110.0f));
    EXPECT_EQ (owner.changed, std::vector<int> { 0 });

    // After the move the segment spans x from 110 to 210 at y = 110, so its midpoint is (160,
    // 110). Selecting sent no change notice, so the list holds one entry for the move and one for
    // this deletion, which leaves index 0 selected.
    canvas.click (tool, KwSegmentTool::deleteButtonCentre ({ 160.0f, 110.0f }));
    ASSERT_EQ (owner.segments.size(), 1u);
    EXPECT_EQ (owner.changed, (std::vector<int> { 0, 0 }));

    tool.hideEnabled = true;
    canvas.click (tool, { 350.0f, 20.0f });
    EXPECT_TRUE (tool.isHidden());
    // The sample is the middle of the remaining segment, which runs from (100, 200) to (200, 200).
    // The same pixel is read again after the flag is cleared, without another click.
    EXPECT_EQ (brightnessAt (paintOverlaySnapshot (tool), 150, 200), 0);
    tool.hideEnabled = false;
    EXPECT_GT (brightnessAt (paintOverlaySnapshot (tool), 150, 200), 50) << "hidden draws only with hideEnabled";
}
