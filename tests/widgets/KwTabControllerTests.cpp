/*
 * Checks the tab row, the page controller and the floating title working together. Row and
 * controller point at each other: choosing a page through the controller also moves the row's
 * selection, and clicking a row button changes the controller's page and floats a title over the
 * workspace. Pages are switched by their alpha, and a later change of index is written to a
 * variable the caller supplies. Pages stay owned by the test, while their tab buttons pass to the
 * row, so the order of clearing and destroying matters. Clicks and fades need the message loop to
 * run.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwTabSegmentController.h"
#include "widgets/KwTabTextAnimationComponent.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image plainImage (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::grey);
        return image;
    }

    struct PageListener : public KwMainTabComponentCallback
    {
        void pageShown (juce::Component* page) override { shown.add (page->getName()); }
        juce::StringArray shown;
    };

    /** The workspace, a tab row and a tab controller linked as the workspace links them. */
    struct TabFixture
    {
        // The members are all constructed before this body runs, so the addresses handed out here
        // are valid, including that of `remembered`, which is declared after `tabs`.
        TabFixture()
        {
            controller.workspace.addAndMakeVisible (row);
            controller.workspace.addAndMakeVisible (tabs);
            row.setBounds (0, 0, 400, 30);
            tabs.setBounds (0, 30, 400, 500);
            row.tabController = &tabs;
            tabs.tabBar = &row;
            tabs.rememberedTab = &remembered;
        }

        // Runs before the members are destroyed. `pages` is declared last and so goes first;
        // clearing the tabs beforehand keeps the controller from holding pointers to deleted
        // pages.
        ~TabFixture()
        {
            tabs.clearTabs();
            controller.workspace.removeAllChildren();
        }

        // The controller gets a plain pointer and the fixture keeps the page. Growing the vector
        // moves only the unique_ptrs, so the pointers already given to the controller stay valid.
        // The layout is done once, after the last page is in.
        void addPages (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                auto page = std::make_unique<KwMainTabComponent> (true);
                page->setName ("Page " + juce::String (i));
                if (count > 1)
                    page->setTabImages (plainImage (80, 40), plainImage (80, 40), plainImage (80, 40));
                page->pageListener = &listener;
                tabs.addTab (page.get());
                pages.push_back (std::move (page));
            }
            tabs.layoutTabs();
        }

        WidgetTest::FakeController controller;
        KwTabSegmentController row;
        KwMainTabController tabs;
        PageListener listener;
        int remembered = -1;
        std::vector<std::unique_ptr<KwMainTabComponent>> pages;   // the layer's pages
    };
}

TEST (KwTabControllers, OnePageHidesTheStrip)
{
    WidgetTest::ensureKitPictures();
    TabFixture f;
    f.addPages (1);
    EXPECT_FALSE (f.row.getStrip()->isVisible());
    EXPECT_TRUE (f.row.getHighlightArea().isEmpty());
    EXPECT_EQ (f.pages[0]->getAlpha(), 1.0f);
    EXPECT_EQ (f.tabs.getSelectedIndex(), 0);
    EXPECT_EQ (f.remembered, -1);   // the first selection is not remembered
    EXPECT_EQ (f.listener.shown, juce::StringArray ({ "Page 0" }));
}

TEST (KwTabControllers, ThreeTabsPositionsAndOutOfRange)
{
    TabFixture f;
    f.addPages (3);
    ASSERT_EQ (f.row.getNumTabs(), 3);
    // An 80 pixel picture makes a 40 pixel tab, and each tab has 14 pixels of spacing, half of it
    // on the left: 7, then 7 + 54 = 61, then 61 + 54 = 115. The strip is 3 * 54 = 162 wide.
    EXPECT_EQ (f.row.getTab (0)->getX(), 7);
    EXPECT_EQ (f.row.getTab (1)->getX(), 61);
    EXPECT_EQ (f.row.getTab (2)->getX(), 115);
    EXPECT_EQ (f.row.getStrip()->getWidth(), 3 * (14 + 80 / 2));
    EXPECT_TRUE (f.row.getStrip()->isVisible());
    EXPECT_EQ (f.row.getHighlightArea().getWidth(), 40 + 14);

    // An index outside the row is ignored, not clamped: 3 is one past the last tab and still
    // leaves tab 0 selected in both controllers.
    for (int bad : { -1, 3, 99 })
    {
        f.tabs.selectTab (bad, true);
        f.row.selectTab (bad, true, true);
        EXPECT_EQ (f.tabs.getSelectedIndex(), 0) << bad;
        EXPECT_EQ (f.row.getSelectedTab(), f.row.getTab (0)) << bad;
    }
    f.tabs.selectTab (0, true);   // the current index: nothing
    EXPECT_EQ (f.remembered, -1);

    // The first real change of page, so the index is now remembered. The alphas are already final
    // when the call returns, without pumping the loop.
    f.tabs.selectTabComponent (f.pages[2].get());
    EXPECT_EQ (f.tabs.getSelectedIndex(), 2);
    EXPECT_EQ (f.remembered, 2);
    EXPECT_EQ (f.pages[0]->getAlpha(), 0.0f);
    EXPECT_EQ (f.pages[2]->getAlpha(), 1.0f);
    EXPECT_EQ (f.row.getSelectedTab(), f.row.getTab (2));
}

TEST (KwTabControllers, ClickFloatsTheTitleAndLeavesNothingBehind)
{
    TabFixture f;
    f.addPages (2);
    f.pages[1]->getTabButton();   // handed to the row already
    // Counted after the set-up, so the floating title is the only thing that can raise the number.
    const int before = f.controller.workspace.getNumChildComponents();

    // triggerClick() only posts the click; nothing has happened until deliverPosted() runs it.
    f.row.getTab (0)->triggerClick();   // the selected tab: nothing
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (f.controller.workspace.getNumChildComponents(), before);

    f.row.getTab (1)->triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (f.tabs.getSelectedIndex(), 1);
    EXPECT_EQ (f.remembered, 1);
    EXPECT_EQ (f.controller.workspace.getNumChildComponents(), before + 1);

    // 300 in, 1000 held, 300 out, gone 50 ms later
    WidgetTest::pumpUntil ([&] { return f.controller.workspace.getNumChildComponents() == before; });
    EXPECT_EQ (f.controller.workspace.getNumChildComponents(), before);
}

TEST (KwTabControllers, FloatingTitleStaysInsideTheWorkspace)
{
    WidgetTest::FakeController controller;
    juce::Component button;
    controller.workspace.addAndMakeVisible (button);
    // Reaches from 780 to 820, past the workspace's right edge at 800, so the title has to be
    // pushed back inside.
    button.setBounds (780, 100, 40, 20);

    auto* floating = new KwTabTextAnimationComponent();
    floating->setText ("Adjust");
    floating->placeAbove (button, -5);
    auto* bg = floating->getBackground();
    ASSERT_NE (bg, nullptr);
    EXPECT_EQ (bg->getRight(), 800);
    // Measured from the button's top at 100: the offset of -5 and 24 pixels more put the title's
    // top edge at 71.
    EXPECT_EQ (bg->getY(), 100 - 5 - 20 - 4);

    // Now the button lies wholly left of the workspace, from -30 to -10, and the same background
    // is moved and held at x 0.
    button.setBounds (-30, 100, 20, 20);
    floating->placeAbove (button, -5);
    EXPECT_EQ (bg->getX(), 0);

    floating->show (10);
    WidgetTest::pumpUntil ([bg] { return bg->getAlpha() >= 1.0f; });
    // Set before the second show(), which picks up the new hold time, so the title leaves soon
    // after.
    floating->holdTime = 50;
    floating->show (10);   // already shown: only the hold time is renewed
    // The title takes itself out of the workspace, so the end is judged by the workspace's child
    // count and not through `floating` or `bg`.
    WidgetTest::pumpUntil ([&] { return controller.workspace.getNumChildComponents() == 1; });
    EXPECT_EQ (controller.workspace.getNumChildComponents(), 1);   // only the button is left
    controller.workspace.removeAllChildren();
}

TEST (KwTabControllers, PageKeepsItsButtonUntilHandedOver)
{
    auto page = std::make_unique<KwMainTabComponent> (false);
    page->setName ("Adjust");
    // getTabButton() only lends the button; the page still owns it until releaseTabButton() is
    // called.
    EXPECT_EQ (page->getTabButton()->title, "Adjust");
    EXPECT_EQ (page->getTabButton()->getName(), "KwHomeTabButton");
    page.reset();   // the button that never reached a row is deleted with its page

    KwTabSegmentController row;
    auto other = std::make_unique<KwMainTabComponent> (false);
    row.addTab (other->releaseTabButton());
    // A second release gives null, so the button cannot end up with two owners.
    EXPECT_EQ (other->releaseTabButton(), nullptr);
    // Joining a row renames the button to its index, replacing "KwHomeTabButton".
    EXPECT_EQ (row.getTab (0)->getName(), "0");
}
