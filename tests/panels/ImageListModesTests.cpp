/*
 * Runs the list on the fixture's three-swatch database through its ways of showing thumbnails: in
 * place, in a call-out box, as tiles, in a full-window panel, with hover previews, and built only
 * on opening. The mode flags are set between makeList() and refresh(), since refresh() builds the
 * parts that the mode needs. Picks are posted clicks, so the tests wait for the owner's record and
 * then pump a little longer to catch a double report.
 */
#include "ImageListTestSupport.h"

#include "panels/ImageListButton.h"

using ModesFixture = ImageListTest::DatabaseFixture;

TEST_F (ModesFixture, DatabaseEntriesAndNamesAreReadUnchanged)
{
    auto list = makeList (false, false, { 10, 10, 300, 300 });
    // The names keep the order of insertion and are not sorted; they can be read before refresh()
    // has built thumbnails.
    EXPECT_EQ (list->getEntryNames(), juce::StringArray ({ "red", "green", "blue" }));
    list->refresh();
    ASSERT_EQ (list->getThumbnails().size(), 3u);
    list->selectImageNamed ("GREEN");
    EXPECT_EQ (list->getSelectedIndex(), 1);
    list->selectImageNamed ("blue.png");     // no reduction to a base name with a database
    // A miss gives -1 here, whereas the asset pack list falls back to 0.
    EXPECT_EQ (list->getSelectedIndex(), -1);
    // With nothing selected the border is parked outside the visible area.
    EXPECT_EQ (list->getSelectionBorder()->getPosition(), juce::Point<int> (-200, -200));

    list->getThumbnails()[2]->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! owner.picks.empty(); }));
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (owner.picks, std::vector<int> ({ 2 }));
}

TEST_F (ModesFixture, CallOutModeOpensInACallOutAndAPickClosesIt)
{
    auto list = makeList (true, true, { 400, 10, 50, 50 });
    list->refresh();
    ASSERT_NE (list->getCallOutPanel(), nullptr);
    // The width comes from "left + 300" in the bounds expression that makeList() passes, not from
    // the 50 x 50 list.
    EXPECT_EQ (list->getCallOutPanel()->getBounds().getWidth(), 300);
    EXPECT_EQ (list->getSlideComponent(), nullptr);

    list->clickOpener();
    auto* box = list->getCallOutBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &controller.workspace);
    EXPECT_TRUE (list->getCallOutPanel()->isParentOf (list->getThumbnails()[1]));
    // The controller is told of the box under the box's own name, so the name is compared, not a
    // fixed text.
    EXPECT_EQ (controller.events.back(), "begin:" + box->getName());

    list->getThumbnails()[1]->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! owner.picks.empty(); }));
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (owner.picks, std::vector<int> ({ 1 }));
    EXPECT_EQ (list->getCallOutBox(), nullptr);
    EXPECT_FALSE (list->isOpen());

    // A box closed by itself (Escape) goes too, without a pick.
    list->clickOpener();
    ASSERT_NE (list->getCallOutBox(), nullptr);
    list->getCallOutBox()->requestClose();
    ASSERT_TRUE (pumpUntil ([&list] { return list->getCallOutBox() == nullptr; }));
    // Still the one pick from the first opening.
    EXPECT_EQ (owner.picks.size(), 1u);
}

TEST_F (ModesFixture, TileModeFramesItsThumbnailsAndHandsCloseToItsReceiver)
{
    auto list = makeList (false, false, { 10, 10, 256, 400 });
    list->tileMode = true;
    int closes = 0;
    // Counts the clicks on the cancel button, which the list passes on instead of acting on them
    // itself.
    list->tileCancelReceiver = [&closes] (juce::Button*) { ++closes; };
    list->refresh();

    ASSERT_EQ (list->getThumbnails().size(), 3u);
    ASSERT_NE (list->getCancelButton(), nullptr);
    EXPECT_EQ (list->getCancelButton()->getParentComponent(), list.get());
    EXPECT_EQ (list->getAutoCloseCheckbox()->getParentComponent(), list.get());
    // 2 pixels narrower than the list; 30 are kept free above and 73 below, which leaves 400 - 73
    // - 30 = 297.
    EXPECT_EQ (list->getScroller()->getBounds(), juce::Rectangle<int> (0, 30, 254, 400 - 73 - 30));

    WidgetTest::writeSnapshot (list->createComponentSnapshot (list->getLocalBounds()), "image_list_tile_mode.png");

    list->getCancelButton()->triggerClick();
    // Clicked right after cancel: the pick still arrives, so cancel alone does not shut the list
    // down.
    list->getThumbnails()[0]->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! owner.picks.empty(); }));
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (owner.picks, std::vector<int> ({ 0 }));
}

TEST_F (ModesFixture, FullWindowPanelCoversTheWorkspaceAtOnce)
{
    auto list = makeList (false, true, { 400, 10, 50, 50 });
    list->fullWindow = true;
    list->refresh();
    EXPECT_EQ (list->getAutoCloseCheckbox(), nullptr);

    list->clickOpener();
    auto* slide = list->getSlideComponent();
    ASSERT_EQ (slide->getParentComponent(), &controller.workspace);
    // x is 0 straight after the click, so the panel does not come in from the right like the
    // column-wide one.
    EXPECT_EQ (slide->getX(), 0);
    EXPECT_TRUE (controller.events.empty() || controller.events.back().startsWith ("end"));   // not modal
    ASSERT_TRUE (pumpUntil ([slide] { return slide->getBounds() == juce::Rectangle<int> (0, 0, 800, 600); }));
    EXPECT_TRUE (slide->isParentOf (list->getScroller()));
    WidgetTest::writeSnapshot (controller.workspace.createComponentSnapshot (controller.workspace.getLocalBounds()),
                               "image_list_full_window.png");

    list->getThumbnails()[2]->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! owner.picks.empty(); }));
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (owner.picks, std::vector<int> ({ 2 }));
    // The panel is only detached, not deleted, so the pointer taken earlier can still be asked for
    // its parent.
    EXPECT_EQ (slide->getParentComponent(), nullptr);
}

TEST_F (ModesFixture, HoverPreviewShowsThePictureLargeAndBuildOnOpenBuildsOnlyWhileOpen)
{
    auto list = makeList (false, false, { 10, 10, 300, 300 });
    list->hoverPreviews = true;
    list->refresh();
    // The thumbnails are handed out as a more general type; the hover functions belong to
    // ImageListButton.
    auto* button = dynamic_cast<ImageListButton*> (list->getThumbnails()[1]);
    ASSERT_NE (button, nullptr);

    // The handler is called directly with a made-up event, so the test does not depend on a real
    // mouse.
    button->mouseEnter (WidgetTest::mouseEventAt (*button, 5, 5));
    auto* box = ImageListButton::getCurrentHoverBox();
    ASSERT_NE (box, nullptr);
    ASSERT_NE (button->getHoverComponent(), nullptr);
    // Enlarged: the stored pictures are only 40 x 40.
    EXPECT_EQ (button->getHoverComponent()->getBounds().getWidth(), 300);
    EXPECT_TRUE (box->isParentOf (button->getHoverComponent()));
    auto* other = dynamic_cast<ImageListButton*> (list->getThumbnails()[2]);
    other->mouseEnter (WidgetTest::mouseEventAt (*other, 5, 5));     // one preview at a time
    // Entering the other button has taken this one's preview away, though it never got a
    // mouseExit.
    EXPECT_EQ (button->getHoverComponent(), nullptr);
    other->mouseExit (WidgetTest::mouseEventAt (*other, 5, 5));
    EXPECT_EQ (ImageListButton::getCurrentHoverBox(), nullptr);

    button->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! owner.picks.empty(); }));
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (owner.picks, std::vector<int> ({ 1 }));

    // Built only while open.
    auto lazy = makeList (false, true, { 400, 10, 50, 50 });
    lazy->buildOnOpen = true;
    lazy->refresh();
    EXPECT_TRUE (lazy->getThumbnails().empty());
    lazy->clickOpener();
    // Built within the click itself, so they are there while the panel is still on its way.
    EXPECT_EQ (lazy->getThumbnails().size(), 3u);
    ASSERT_TRUE (pumpUntil ([&lazy] { return ! lazy->isTimerRunning (100) && lazy->getSlideComponent()->getX() == 800 - 256; }));
    ASSERT_TRUE (pumpUntil ([&lazy] { return ! lazy->isSliding(); }));   // the animator lets go of the panel
    lazy->getThumbnails()[0]->triggerClick();
    // Both lists report to the fixture's owner, so the lazy list's pick is the second entry.
    ASSERT_TRUE (pumpUntil ([this] { return owner.picks.size() == 2; })) << owner.picks.size() << " " << lazy->isOpen();
    // The thumbnails outlive the pick until the panel has slid out, hence a wait longer than the
    // default 5000 ms.
    ASSERT_TRUE (pumpUntil ([&lazy] { return lazy->getThumbnails().empty(); }, 10000));   // after the slide-out
    EXPECT_EQ (owner.picks.back(), 0);
}
