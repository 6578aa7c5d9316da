#include "ToolPanelTestSupport.h"

#include "dormant/panels/tools/KwTabController.h"
#include "widgets/KwBoundsExpression.h"

#include <gtest/gtest.h>

namespace
{
    /** Counts the times a component was made visible. */
    struct ShowCounter : public juce::ComponentListener
    {
        void componentVisibilityChanged (juce::Component& c) override { shows += c.isVisible() ? 1 : 0; }
        int shows = 0;
    };

    class TabStripTest : public ::testing::Test
    {
    protected:
        TabStripTest()
        {
            WidgetTest::ensureKitPictures();
            parent.setBounds (0, 0, 400, 300);
            strip = new KwTabController (0, "toolEffectTabController");
            parent.addAndMakeVisible (strip);
            setBoundsExpression (*strip, "0, 0, left + 230, top + 200");
            strip->selectionSource = &selection;
            strip->createTabs (3, 0, 0);
        }

        ~TabStripTest() override { delete strip; }

        /** Fills page index with rows of the given heights and stacks them. */
        void fillPage (int index, std::initializer_list<int> heights)
        {
            auto* page = strip->tabPages[(size_t) index];
            for (int h : heights)
            {
                auto* row = new juce::Component();
                row->setSize (200, h);
                page->addControl (row, false);
            }
            page->layoutRows();
        }

        juce::Component parent;
        KwTabController* strip = nullptr;
        int selection = -1;
    };
}

TEST_F (TabStripTest, PagesCoverTheStripAndStartTransparent)
{
    ASSERT_EQ (strip->tabPages.size(), 3u);
    EXPECT_EQ (strip->getName(), "toolEffectTabController");
    for (auto* page : strip->tabPages)
    {
        EXPECT_EQ (page->getParentComponent(), strip);
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 230, 200));
        EXPECT_EQ (page->getAlpha(), 0.0f);
    }

    // Pages made earlier stay children (the strip deletes them); the list holds only the new ones.
    strip->createTabs (2, 0, 0);
    EXPECT_EQ (strip->tabPages.size(), 2u);
    EXPECT_EQ (strip->getNumChildComponents(), 5);
    strip->createTabs (0, 0, 0);
    EXPECT_TRUE (strip->tabPages.empty());
}

TEST_F (TabStripTest, HeightFitRewritesTheExpressionToTheSelectedPagesContent)
{
    fillPage (1, { 100, 84 });   // stacked without spacing (the pages are built with 0, 0)
    selection = 1;
    strip->update();

    const int content = strip->tabPages[1]->getController().contentHeight;
    ASSERT_EQ (content, 184);
    EXPECT_EQ (getBoundsExpression (*strip), "0, 0, left+230, top + 184");
    EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (0, 0, 230, 184));

    // Without an expression only the height changes.
    KwTabController plain (0, "plain");
    plain.selectionSource = &selection;
    plain.setBounds (5, 6, 120, 50);
    plain.createTabs (2, 0, 0);
    auto* row = new juce::Component();
    row->setSize (100, 33);
    plain.tabPages[1]->addControl (row, false);
    plain.tabPages[1]->layoutRows();
    plain.update();
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (5, 6, 120, 33));
    EXPECT_TRUE (getBoundsExpression (plain).isEmpty());
}

TEST_F (TabStripTest, NoPageOrAPageBeyondTheLastLeavesTheHeight)
{
    for (int bad : { -1, 3, 99 })
    {
        selection = bad;
        strip->update();
        EXPECT_EQ (strip->getHeight(), 200) << bad;
        EXPECT_EQ (getBoundsExpression (*strip), "0, 0, left + 230, top + 200") << bad;
    }

    // The timer for a page past the last shows nothing and remembers the index.
    selection = 5;
    strip->showSelectedTab();
    ASSERT_TRUE (ToolPanelTest::waitFor ([this] { return strip->previousIndex == 5; }));
    for (auto* page : strip->tabPages)
        EXPECT_EQ (page->getAlpha(), 0.0f);
}

TEST_F (TabStripTest, PageChangesFadeTheNewPageInAfterTheOldOneLeaves)
{
    selection = 0;
    strip->showSelectedTab();
    EXPECT_EQ (strip->previousIndex, -1);   // changes only when the timer fires
    ASSERT_TRUE (ToolPanelTest::waitFor ([this] { return strip->tabPages[0]->getAlpha() == 1.0f; }));
    EXPECT_EQ (strip->previousIndex, 0);
    EXPECT_TRUE (strip->tabPages[0]->isVisible());

    // The page already shown: no fade, no timer.
    strip->showSelectedTab();
    EXPECT_FALSE (strip->isTimerRunning (KwTabController::pageChangeTimerId));

    // Two changes within 210 ms: the page chosen in between never shows.
    ShowCounter middle;
    strip->tabPages[1]->addComponentListener (&middle);
    selection = 1;
    strip->showSelectedTab();
    EXPECT_FALSE (strip->tabPages[0]->isVisible());
    selection = 2;
    strip->showSelectedTab();
    ASSERT_TRUE (ToolPanelTest::waitFor ([this] { return strip->previousIndex == 2 && strip->tabPages[2]->getAlpha() == 1.0f; }));
    EXPECT_TRUE (strip->tabPages[2]->isVisible());
    EXPECT_EQ (middle.shows, 0);
    EXPECT_EQ (strip->tabPages[1]->getAlpha(), 0.0f);
    strip->tabPages[1]->removeComponentListener (&middle);

    // -1 fades the shown page out and starts no timer; choosing that page again shows it.
    selection = -1;
    strip->showSelectedTab();
    EXPECT_FALSE (strip->tabPages[2]->isVisible());
    EXPECT_FALSE (strip->isTimerRunning (KwTabController::pageChangeTimerId));
    selection = 2;
    strip->showSelectedTab();
    ASSERT_TRUE (ToolPanelTest::waitFor ([this] { return strip->tabPages[2]->isVisible() && strip->tabPages[2]->getAlpha() == 1.0f; }));
}
