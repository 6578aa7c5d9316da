/*
 * Checks three kinds of segment row: the plain one, the scrolling one and the one with a caption
 * and a bound index. Each is filled with titles first and gets its buttons from buildButtons(),
 * which can be called again to replace them. A click travels through the message loop to the
 * button, changes the selection and then reaches the callback, while a selection made by code
 * reports nothing. The rows differ in how they treat an index that is too high and a click on the
 * segment already selected, so the expectations of one do not carry over to another.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwLabelSlider.h"
#include "widgets/SegmentController.h"

#include <gtest/gtest.h>

namespace
{
    // Keeps the reported indices in order, so repeated and missing reports both show up.
    struct RecordingCallback : public SegmentControllerCallback
    {
        void segmentSelected (int index, juce::Component*) override { picks.push_back (index); }
        std::vector<int> picks;
    };

    // Reads the bound index at the moment of the call, so each entry shows whether the index had
    // been written before the report. -99 means that no index was bound.
    struct OrderReceiver : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { seen.push_back ({ sender->getName(), bound != nullptr ? *bound : -99 }); }
        int* bound = nullptr;
        std::vector<std::pair<juce::String, int>> seen;
    };
}

TEST (SegmentController, EvenSplitLastSegmentTakesTheRest)
{
    SegmentController row;
    row.setSize (300, 27);
    // An empty title stands for numbering: the seven segments are called "1" to "7".
    row.addSegments ({}, 7);
    row.buildButtons();

    ASSERT_EQ (row.getNumSegments(), 7);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (row.getButton (i)->getBounds(), juce::Rectangle<int> (i * 42, 0, 42, 27)) << i;
    // 300 / 7 gives 42 with 6 left over. Six segments take 252 pixels and the last gets the
    // remaining 48, so the row has no gap at its right end.
    EXPECT_EQ (row.getButton (6)->getBounds(), juce::Rectangle<int> (252, 0, 48, 27));
    EXPECT_EQ (row.getButton (0)->getTitleLabel().getText(), "1");
    EXPECT_EQ (row.getButton (6)->getTitleLabel().getText(), "7");
    EXPECT_EQ (row.getSelectedIndex(), 0);

    // Tall rows draw the tall slices, rows below 27 the small ones.
    EXPECT_EQ (row.getButton (3)->sliceNames (false)[0], "seg_phone_C_left");
    // Only the button is resized, not the row: the slices follow the button's own height, and one
    // pixel below 27 is enough to switch them.
    row.getButton (3)->setSize (42, 26);
    EXPECT_EQ (row.getButton (3)->sliceNames (true)[0], "seg_small_C_left_active");
}

TEST (SegmentController, SelectionEdgeCases)
{
    SegmentController empty;
    empty.setSize (100, 27);
    empty.buildButtons();          // no titles: nothing built, no division by zero
    empty.selectSegment (0);       // nothing to select
    EXPECT_EQ (empty.getNumSegments(), 0);
    EXPECT_EQ (empty.getSelectedIndex(), -1);

    SegmentController row;
    row.setSize (90, 27);
    row.addSegments ("A", 2);
    // Numbering goes by the place in the whole row, not within this call, so the third segment is
    // called "3". A given title is repeated for its count, hence two times "A".
    row.addSegments ({}, 1);
    EXPECT_EQ (row.getTitles(), juce::StringArray ({ "A", "A", "3" }));
    row.buildButtons();
    RecordingCallback callback;
    row.callback = &callback;

    // Too high an index selects the last segment, 2, while a negative one is ignored and leaves it
    // there. Neither reaches the callback.
    row.selectSegment (99);
    EXPECT_EQ (row.getSelectedIndex(), 2);
    row.selectSegment (-4);
    EXPECT_EQ (row.getSelectedIndex(), 2);
    EXPECT_TRUE (callback.picks.empty());

    row.getButton (2)->triggerClick();     // the selected segment reports nothing
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_TRUE (callback.picks.empty());
    row.getButton (1)->triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (callback.picks, std::vector<int> ({ 1 }));
    EXPECT_TRUE (row.getButton (1)->selected);
    EXPECT_FALSE (row.getButton (2)->selected);

    row.setEnabled (false);                // gates clicks only
    row.getButton (0)->triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (callback.picks.size(), 1u);
    // The component itself stays enabled, so isEnabled() does not tell whether the row takes
    // clicks.
    EXPECT_TRUE (row.isEnabled());

    // The titles survive the rebuild, so three segments come back without adding them again, but
    // the selection falls from 1 to 0. Button pointers fetched earlier must not be used after
    // this.
    row.buildButtons();                    // a rebuild replaces the buttons and selects 0
    EXPECT_EQ (row.getNumSegments(), 3);
    EXPECT_EQ (row.getSelectedIndex(), 0);
}

TEST (KwScrollingSegmentController, RebuildArrowsAndSelection)
{
    WidgetTest::ensureKitPictures();
    KwScrollingSegmentController row;
    row.setSize (400, 30);
    row.segmentWidth = 100;
    row.titles = { "Free", "1:1" };
    row.buildButtons();
    row.buildButtons();   // the second build must not keep the first build's buttons
    RecordingCallback callback;
    row.callback = &callback;

    ASSERT_EQ (row.getNumSegments(), 2);
    EXPECT_FALSE (row.getLeftArrow()->isVisible());
    EXPECT_FALSE (row.getRightArrow()->isVisible());
    // Two segments of 100 fit into 400, so no arrows are needed and the scroller is centred: (400
    // - 200) / 2 = 100.
    EXPECT_EQ (row.getScroller()->getBounds(), juce::Rectangle<int> (100, 0, 200, 30));

    // Unlike the plain row, this one ignores an index that is too high and does not move to the
    // last segment.
    row.selectSegment (99);
    EXPECT_EQ (row.getSelectedIndex(), 0);

    row.getButton (0)->triggerClick();    // the selected segment reports again
    // Both clicks are posted before the loop runs, and a single delivery brings them in order.
    row.getButton (1)->triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (callback.picks, std::vector<int> ({ 0, 1 }));

    // Arrows scroll; they never read as segment 0.
    KwScrollingSegmentController wide;
    wide.setSize (300, 30);
    wide.titles = { "a", "b", "c", "d", "e", "f", "g", "h" };
    wide.buildButtons();
    // The same callback as above, already holding two picks: an arrow click mistaken for a segment
    // would make it three.
    wide.callback = &callback;
    EXPECT_TRUE (wide.getRightArrow()->isVisible());
    EXPECT_FALSE (wide.getLeftArrow()->isVisible());
    wide.getRightArrow()->triggerClick();
    // The scrolling takes time and the left arrow appears only once the view has moved, so the
    // loop is pumped until both have happened.
    WidgetTest::pumpUntil ([&] { return wide.getScroller()->getViewPositionX() > 0 && wide.getLeftArrow()->isVisible(); });
    EXPECT_EQ (callback.picks.size(), 2u);
    EXPECT_GT (wide.getScroller()->getViewPositionX(), 0);
    EXPECT_TRUE (wide.getLeftArrow()->isVisible());
    EXPECT_EQ (wide.getSelectedIndex(), 0);
}

TEST (KwLabelSegmentController, BoundIndexWrittenBeforeReportAndUpdateClamps)
{
    int bound = 0;
    OrderReceiver receiver;
    receiver.bound = &bound;
    KwLabelSegmentController row ("paperTextureSegmentController", "Paper Style", &bound, false);
    juce::Component panel;
    panel.setSize (253, 100);
    panel.addAndMakeVisible (row);
    row.setBounds (0, 0, 253, 53);
    row.changeReceiver = &receiver;
    row.addSegments ({}, 7);
    row.buildButtons();

    // The segments start at x 8 and run to the right edge: 253 - 8 = 245.
    EXPECT_EQ (row.getSegmentController().getBounds(), juce::Rectangle<int> (8, 20, 245, 27));
    row.getSegmentController().getButton (4)->triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    ASSERT_EQ (receiver.seen.size(), 1u);
    // The 4 was read from the bound variable inside the callback; a report sent before the write
    // would have recorded 0.
    EXPECT_EQ (receiver.seen[0], std::make_pair (juce::String ("paperTextureSegmentController"), 4));

    // 9 is past the last index, 6. The row selects 6 but getLastIndex() keeps the 9 it read, and
    // update() sends no report, so the receiver still has one entry.
    bound = 9;
    row.update();
    EXPECT_EQ (row.getSegmentController().getSelectedIndex(), 6);
    EXPECT_EQ (row.getLastIndex(), 9);
    EXPECT_EQ (receiver.seen.size(), 1u);
    panel.removeChildComponent (&row);
}
