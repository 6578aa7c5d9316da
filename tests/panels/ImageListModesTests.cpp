#include "WidgetTestSupport.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "imaging/assetpack/ImageDatabase.h"
#include "panels/GenericImageList.h"
#include "panels/ImageListButton.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

namespace
{
    struct RecordingOwner : public GenericImageListCallback
    {
        void imageListItemSelected (GenericImageList*, int index) override { picks.push_back (index); }
        std::vector<int> picks;
    };

    /** A workspace and an image database "Swatches.db" (table "Swatches": red, green, blue)
        under a HOME of its own. */
    struct ModesFixture : public testing::Test
    {
        ModesFixture() : oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
            WidgetTest::ensureKitPictures();
            controller.workspace.setSize (800, 600);
            effect.setComponentID ("effectControlComponent");
            controller.workspace.addAndMakeVisible (effect);
            effect.setBounds (544, 33, 256, 500);

            const auto file = getDatabasePath ("Swatches.db");
            file.getParentDirectory().createDirectory();
            sqlite3* db = nullptr;
            sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
            createKeyValueTable (db, "Swatches");
            const std::pair<const char*, juce::Colour> entries[] = { { "red", juce::Colours::red }, { "green", juce::Colours::green },
                                                                      { "blue", juce::Colours::blue } };
            for (const auto& [key, colour] : entries)
            {
                juce::Image image (juce::Image::RGB, 40, 40, false);
                image.clear (image.getBounds(), colour);
                juce::MemoryOutputStream out;
                juce::PNGImageFormat().writeImageToStream (image, out);
                juce::MemoryBlock bytes (out.getData(), out.getDataSize());
                unscrambleAssetBytes (bytes.getData(), bytes.getSize());
                sqlite3_stmt* statement = nullptr;
                sqlite3_prepare_v2 (db, "INSERT INTO \"Swatches\" (key, value) VALUES (?, ?)", -1, &statement, nullptr);
                sqlite3_bind_text (statement, 1, key, -1, SQLITE_TRANSIENT);
                sqlite3_bind_blob (statement, 2, bytes.getData(), (int) bytes.getSize(), SQLITE_TRANSIENT);
                sqlite3_step (statement);
                sqlite3_finalize (statement);
            }
            sqlite3_close (db);
        }

        ~ModesFixture() override
        {
            controller.workspace.removeAllChildren();
            ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        }

        /** A list of the three swatches, 3 columns, placed in the workspace. */
        std::unique_ptr<GenericImageList> makeList (bool inCallOut, bool opener, juce::Rectangle<int> bounds)
        {
            auto list = std::make_unique<GenericImageList> (inCallOut, "0, 0, left + 300, top + 400");
            list->hasOpener = opener;
            list->columns = 3;
            list->owner = &owner;
            list->title = "Swatches";
            list->setSource ("Swatches", "Swatches.db");
            controller.workspace.addAndMakeVisible (*list);
            list->setBounds (bounds);
            return list;
        }

        template <class Done>
        static bool pumpUntil (Done done, int maxMs = 3000)
        {
            for (int waited = 0; ! done() && waited < maxMs; waited += 10)
                WidgetTest::pumpMessages (10);
            return done();
        }

        TestFiles::ScratchFolder home;
        juce::String oldHome;
        WidgetTest::FakeController controller;
        juce::Component effect;
        RecordingOwner owner;
    };
}

TEST_F (ModesFixture, DatabaseEntriesAndNamesAreReadUnchanged)
{
    auto list = makeList (false, false, { 10, 10, 300, 300 });
    EXPECT_EQ (list->getEntryNames(), juce::StringArray ({ "red", "green", "blue" }));
    list->refresh();
    ASSERT_EQ (list->getThumbnails().size(), 3u);
    list->selectImageNamed ("GREEN");
    EXPECT_EQ (list->getSelectedIndex(), 1);
    list->selectImageNamed ("blue.png");     // no reduction to a base name with a database
    EXPECT_EQ (list->getSelectedIndex(), -1);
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
    EXPECT_EQ (list->getCallOutPanel()->getBounds().getWidth(), 300);
    EXPECT_EQ (list->getSlideComponent(), nullptr);

    list->clickOpener();
    auto* box = list->getCallOutBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &controller.workspace);
    EXPECT_TRUE (list->getCallOutPanel()->isParentOf (list->getThumbnails()[1]));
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
    EXPECT_EQ (owner.picks.size(), 1u);
}

TEST_F (ModesFixture, TileModeFramesItsThumbnailsAndHandsCloseToItsReceiver)
{
    auto list = makeList (false, false, { 10, 10, 256, 400 });
    list->tileMode = true;
    int closes = 0;
    list->tileCancelReceiver = [&closes] (juce::Button*) { ++closes; };
    list->refresh();

    ASSERT_EQ (list->getThumbnails().size(), 3u);
    ASSERT_NE (list->getCancelButton(), nullptr);
    EXPECT_EQ (list->getCancelButton()->getParentComponent(), list.get());
    EXPECT_EQ (list->getAutoCloseCheckbox()->getParentComponent(), list.get());
    EXPECT_EQ (list->getScroller()->getBounds(), juce::Rectangle<int> (0, 30, 254, 400 - 73 - 30));

    WidgetTest::writeSnapshot (list->createComponentSnapshot (list->getLocalBounds()), "image_list_tile_mode.png");

    list->getCancelButton()->triggerClick();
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
    EXPECT_EQ (slide->getParentComponent(), nullptr);
}

TEST_F (ModesFixture, HoverPreviewShowsThePictureLargeAndBuildOnOpenBuildsOnlyWhileOpen)
{
    auto list = makeList (false, false, { 10, 10, 300, 300 });
    list->hoverPreviews = true;
    list->refresh();
    auto* button = dynamic_cast<ImageListButton*> (list->getThumbnails()[1]);
    ASSERT_NE (button, nullptr);

    button->mouseEnter (WidgetTest::mouseEventAt (*button, 5, 5));
    auto* box = ImageListButton::getCurrentHoverBox();
    ASSERT_NE (box, nullptr);
    ASSERT_NE (button->getHoverComponent(), nullptr);
    EXPECT_EQ (button->getHoverComponent()->getBounds().getWidth(), 300);
    EXPECT_TRUE (box->isParentOf (button->getHoverComponent()));
    auto* other = dynamic_cast<ImageListButton*> (list->getThumbnails()[2]);
    other->mouseEnter (WidgetTest::mouseEventAt (*other, 5, 5));     // one preview at a time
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
    EXPECT_EQ (lazy->getThumbnails().size(), 3u);
    ASSERT_TRUE (pumpUntil ([&lazy] { return ! lazy->isTimerRunning (100) && lazy->getSlideComponent()->getX() == 800 - 256; }));
    WidgetTest::pumpMessages (100);     // the animator lets go of the panel
    lazy->getThumbnails()[0]->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return owner.picks.size() == 2; })) << owner.picks.size() << " " << lazy->isOpen();
    ASSERT_TRUE (pumpUntil ([&lazy] { return lazy->getThumbnails().empty(); }));
    EXPECT_EQ (owner.picks.back(), 0);
}
