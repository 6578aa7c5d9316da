/*
 * Runs three variants of the image list against a shared fixture that supplies the workspace and
 * an owner recording its picks. Each test refreshes a list, opens it, acts on it and then looks at
 * both the list and the recorded picks. Notifications arrive through the message loop, so the
 * tests wait for the expected pick and then pump a little longer to catch a repeated one.
 */
#include "dormant/panels/ImageListVariants.h"

#include "panels/ImageListTestSupport.h"

using VariantsFixture = ImageListTest::DatabaseFixture;

TEST_F (VariantsFixture, MultiSelectionTogglesNamesAndNeverCloses)
{
    auto list = makeList<MultiSelectionImageList> (false, true, { 400, 10, 50, 50 });
    list->refresh();
    list->clickOpener();
    EXPECT_EQ (list->getAutoCloseCheckbox(), nullptr);
    EXPECT_EQ (list->getSlideComponent()->findChildWithID ("shouldCloseImageListCheckbox"), nullptr);
    ASSERT_TRUE (pumpUntil ([&list] { return ! list->isTimerRunning (100); }));

    const auto& thumbs = list->getThumbnails();
    // A second click on the same thumbnail takes its name out again: 0 and 2 are each clicked
    // twice and cancel out, leaving the name of thumbnail 1.
    for (int i : { 0, 1, 0, 2, 2 })
        list->buttonClicked (thumbs[(size_t) i]);
    EXPECT_EQ (list->getSelectedNames(), juce::StringArray ({ "green" }));
    list->buttonClicked (thumbs[0]);
    // Names keep the order in which they were selected, not that of the thumbnails, so "red" comes
    // after "green".
    EXPECT_EQ (list->getSelectedNames(), juce::StringArray ({ "green", "red" }));

    // Half a second gives a delayed close or pick time to happen before both are ruled out.
    WidgetTest::pumpMessages (500);
    EXPECT_TRUE (list->isOpen());
    EXPECT_TRUE (owner.picks.empty());
}

TEST_F (VariantsFixture, ColourPickerListInACallOutTellsItsOwnerOnceWhenDismissed)
{
    std::uint8_t colour[4] = { 255, 10, 20, 30 };
    auto list = makeList<KwColorPickerImageList> (true, true, { 400, 10, 50, 50 }, colour, juce::String ("Tint"));
    list->refresh();
    list->clickOpener();
    ASSERT_NE (list->getCallOutBox(), nullptr);
    ASSERT_NE (list->getPickerRow(), nullptr);
    EXPECT_EQ (list->getPickerRow()->getName(), "colorPicker");
    EXPECT_TRUE (list->getCallOutPanel()->isParentOf (list->getPickerRow()));

    list->getCallOutBox()->requestClose();     // a dismissal of the box
    ASSERT_TRUE (pumpUntil ([this] { return ! owner.picks.empty(); }));
    // The wait above ends at the first pick, so this extra time is what lets a second notification
    // show up in the comparison.
    WidgetTest::pumpMessages (100);
    EXPECT_EQ (owner.picks, std::vector<int> ({ 0 }));
    EXPECT_EQ (list->getCallOutBox(), nullptr);

    // The slide form: "Close" notifies once too, and the row is rebuilt after closePanel.
    auto slide = makeList<KwColorPickerImageList> (false, true, { 400, 70, 50, 50 }, colour, juce::String ("Tint"));
    slide->refresh();
    slide->clickOpener();
    ASSERT_NE (slide->getPickerRow(), nullptr);
    EXPECT_EQ (slide->getPickerRow()->getParentComponent(), slide->getSlideComponent());
    // The slide has arrived when its left edge is 256 pixels from the right of the 800 wide
    // workspace, at 544. The close button is pressed only after the movement has ended.
    ASSERT_TRUE (pumpUntil ([&slide] { return ! slide->isTimerRunning (100) && slide->getSlideComponent()->getX() == 800 - 256; }));
    pumpUntil ([&slide] { return ! slide->isSliding(); });
    slide->buttonClicked (slide->getCancelButton());
    // The picks of the first list are still in the record, so one more notification makes two.
    ASSERT_TRUE (pumpUntil ([this] { return owner.picks.size() == 2; }));
    WidgetTest::pumpMessages (100);
    EXPECT_EQ (owner.picks.size(), 2u);
    slide->closePanel();
    EXPECT_EQ (slide->getPickerRow(), nullptr);
}

TEST_F (VariantsFixture, HorizontalStripSitsAlongTheBottomAndEveryThumbnailIsReachable)
{
    auto list = makeList<KwHorizontalMobileImageList> (false, true, { 400, 10, 50, 50 });
    // The number of rows has to be set before refresh, which builds the strip from it.
    list->rows = 1;
    list->refresh();         // builds the strip, detached
    EXPECT_EQ (list->getSlideComponent()->getParentComponent(), nullptr);
    list->clickOpener();     // shows it
    auto* strip = list->getSlideComponent();
    ASSERT_NE (strip, nullptr);
    ASSERT_EQ (strip->getParentComponent(), &controller.workspace);
    // The strip takes the full width and ends 10 pixels above the bottom of the 600 high
    // workspace, so its top is at 470.
    EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (0, 600 - 120 - 10, 800, 120));
    EXPECT_TRUE (list->isOpen());

    const int s = list->thumbnailSize;
    const auto& thumbs = list->getThumbnails();
    ASSERT_EQ (thumbs.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (thumbs[(size_t) i]->getPosition(), juce::Point<int> (15 + i * (s + 15), 5));
    WidgetTest::writeSnapshot (controller.workspace.createComponentSnapshot (controller.workspace.getLocalBounds()),
                               "image_list_horizontal_strip.png");

    list->buttonClicked (thumbs[1]);
    // The strip leaves the workspace during the click itself, while the owner hears of the pick
    // only once messages are pumped.
    EXPECT_EQ (strip->getParentComponent(), nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return ! owner.picks.empty(); }));
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (owner.picks, std::vector<int> ({ 1 }));
    // The border starts 3 pixels left of and above the picked thumbnail, so it has to follow the
    // selection to index 1.
    EXPECT_EQ (list->getSelectionBorder()->getPosition(), thumbs[1]->getPosition() - juce::Point<int> (3, 3));
}
