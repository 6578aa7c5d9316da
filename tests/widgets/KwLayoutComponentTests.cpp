/*
 * Lays out small rows in a real column and checks the resulting positions, heights and order
 * against worked numbers. Rows are made with new and handed to the column, which keeps even
 * removed ones until it is destroyed. A column gets its size and rows first, then layoutRows, and
 * only then are the bounds read. Rows can log their updates and count their destructions, which
 * shows what the column has registered and what it deletes.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwLabelSlider.h"
#include "widgets/KwLayoutComponent.h"

#include <gtest/gtest.h>

namespace
{
    /** A row that counts its updates and destructions. */
    struct Row : public KwComponent
    {
        Row (const juce::String& name, int height, std::vector<juce::String>* log = nullptr) : KwComponent (name), updates (log)
        {
            setSize (100, height);
        }
        ~Row() override { ++destroyed; }
        void update() override { if (updates != nullptr) updates->push_back (getName()); }

        std::vector<juce::String>* updates;
        // Shared by all rows in these tests, so a test that counts must reset it first.
        static inline int destroyed = 0;
    };

    std::vector<juce::String> rowNames (const KwLayoutController& c)
    {
        std::vector<juce::String> names;
        for (auto* r : c.getRows())
            names.push_back (r->getName());
        return names;
    }
}

TEST (KwLayoutComponent, StackingAtTheWorkedSizes)
{
    KwLayoutComponent column (false, true);
    column.setSize (269, 400);
    // Gap 5 and top margin 3: a covers y 3 to 43, b starts at 48 and ends at 101. The inner
    // component is 5 higher, 106.
    column.rebuild (5, 3);
    auto* a = new Row ("a", 40);
    auto* b = new Row ("b", 53);
    auto* zero = new Row ("zero", 0);
    column.addControl (a, false);
    column.addControl (b, false);
    column.layoutRows();

    EXPECT_EQ (b->getY(), 48);
    EXPECT_EQ (column.getController().contentHeight, 101);
    EXPECT_EQ (column.getInner().getHeight(), 106);
    EXPECT_EQ (column.getInner().getWidth(), 261);
    EXPECT_EQ (column.getController().getBounds(), juce::Rectangle<int> (5, 0, 248, 106));
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, 3, 248, 40));   // spans the column

    column.addControl (zero, false);
    column.layoutRows();
    // A row that comes with no height is given 45.
    EXPECT_EQ (zero->getHeight(), 45);

    // A row of alpha 0 takes no space in layoutAll but still counts in measure.
    b->setAlpha (0.0f);
    // b is skipped together with its gap, so zero moves up to 3 + 40 + 5 = 48; measure afterwards
    // still totals 151.
    column.getController().layoutAll();
    EXPECT_EQ (zero->getY(), 48);
    column.getController().measure();
    EXPECT_EQ (column.getController().contentHeight, 3 + 40 + 5 + 53 + 5 + 45);
}

TEST (KwLayoutComponent, RemoveAndInsertKeepUpdatesAndMapsRight)
{
    std::vector<juce::String> log;
    Row::destroyed = 0;
    {
        KwLayoutComponent column (true, false);
        column.setSize (253, 300);
        // These pointers stay valid after removeControl and clearRows, because the column deletes
        // its rows only when it is destroyed itself.
        std::vector<Row*> rows;
        for (auto name : { "r0", "r1", "r2", "r3" })
        {
            rows.push_back (new Row (name, 30, &log));
            column.addControl (rows.back(), false);
        }
        // Gives r1 an entry of each kind, so that its removal has something to clear from the
        // maps.
        column.setSpaceBefore (rows[1], 7);
        column.setSpaceAfter (rows[1], 9);
        column.layoutRows();

        // The new row goes in at the anchor's index less one, 3 - 1 = 2, which leaves r2 between
        // it and its anchor; an anchor at 0 gives 0.
        auto* before = new Row ("before", 20, &log);
        column.insertRowBefore (before, rows[3], false);          // anchor at index 3: inserted at 2
        EXPECT_EQ (rowNames (column.getController()), (std::vector<juce::String> { "r0", "r1", "before", "r2", "r3" }));
        auto* top = new Row ("top", 20, &log);
        column.insertRowBefore (top, rows[0], false);             // anchor first: index 0
        auto* tail = new Row ("tail", 20, &log);
        column.insertRowBefore (tail, nullptr, false);            // not a row: appended
        EXPECT_EQ (rowNames (column.getController()).front(), "top");
        EXPECT_EQ (rowNames (column.getController()).back(), "tail");

        column.removeControl (rows[1]);
        EXPECT_EQ (column.getController().getSpaceBefore (rows[1]), 0);
        EXPECT_EQ (column.getController().getSpaceAfter (rows[1]), 0);
        EXPECT_EQ (column.getController().countMapEntries(), 0u);
        column.layoutRows();
        EXPECT_EQ (rows[1]->getParentComponent(), nullptr);

        log.clear();
        // Updates run in the order of registration, not of position: top is the first row in the
        // column, yet is told fifth.
        column.update();
        // Every inserted row is registered; the removed one is not, and nothing twice.
        EXPECT_EQ (log, (std::vector<juce::String> { "r0", "r2", "r3", "before", "top", "tail" }));

        column.setSpaceAfter (rows[2], 4);
        column.clearRows();
        EXPECT_EQ (column.getController().countMapEntries(), 0u);
        EXPECT_TRUE (column.getController().getRows().empty());
        EXPECT_FALSE (column.getScroller().isVerticalScrollBarShown());
        EXPECT_FALSE (column.getScroller().dragScrollEnabled);
    }
    EXPECT_EQ (Row::destroyed, 7);   // forgotten rows are deleted with the column, each once
}

TEST (KwLayoutComponent, RelayoutGrowsAtOnceAndShrinksOverTime)
{
    KwLayoutComponent column (true, true);
    column.setSize (253, 300);
    auto* a = new Row ("a", 40);
    column.addControl (a, false);
    column.layoutRows();
    const int first = column.getInner().getHeight();

    a->setPositioner (nullptr);   // a row that changes its own height
    a->setSize (a->getWidth(), 100);
    column.relayout (200, false);
    EXPECT_EQ (column.getInner().getHeight(), first + 60);   // grows at once

    a->setPositioner (nullptr);
    a->setSize (a->getWidth(), 40);
    column.relayout (200, false);
    EXPECT_EQ (column.getInner().getHeight(), first + 60);   // shrinks over 600 ms
    // The result of the wait is not used; the check after it fails if the height never got back.
    WidgetTest::pumpUntil ([&] { return column.getInner().getHeight() == first; });
    EXPECT_EQ (column.getInner().getHeight(), first);
    EXPECT_EQ (a->getY(), 10);                               // animateRows false moved no row
}

TEST (KwLayoutController, FindersAndCombinedRows)
{
    KwLayoutComponent column (true, true);
    column.setSize (253, 300);
    auto* plain = new Row ("washRow", 30);
    auto* slider = new KwLabelSlider ("washStrengthSlider", nullptr, "Wash");
    column.addControl (plain, false);
    column.addControl (slider, false);
    column.addPair (new Row ("left", 20), new Row ("right", 30), false);
    column.layoutRows();

    auto& c = column.getController();
    // The search matches part of a name and minds case: Strength is in washStrengthSlider,
    // strength is not. A default-made name gives the first row, or the first slider past rows of
    // other kinds.
    EXPECT_EQ (c.findRowByName ({}), plain);
    EXPECT_EQ (c.findSliderByName ("strength"), nullptr);
    EXPECT_EQ (c.findSliderByName ("Strength"), slider);
    EXPECT_EQ (c.findSliderByName ({}), slider);
    EXPECT_EQ (c.findRowByName ("nothing"), nullptr);

    auto* combined = c.getRows().back();
    ASSERT_EQ (combined->getNumChildComponents(), 2);
    // The pair is as high as its taller half. Each half is (253 - 10) / 2 = 121.5 wide, so the
    // right one starts at 131.5, and the tolerance of 0.5 accepts 131 or 132.
    EXPECT_EQ (combined->getHeight(), 30);
    // Halves of 253 with a 10-pixel gap (the framework rounds the half pixels).
    EXPECT_EQ (combined->getChildComponent (0)->getBounds(), juce::Rectangle<int> (0, 0, 122, 20));
    EXPECT_EQ (combined->getChildComponent (1)->getRight(), 253);
    EXPECT_NEAR (combined->getChildComponent (1)->getX(), 131.5, 0.5);
    EXPECT_EQ (combined->getChildComponent (1)->getHeight(), 30);
}
