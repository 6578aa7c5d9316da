#include "product/TestProduct.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "document/ProjectFile.h"
#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "dormant/panels/presets/PresetImageListCategory.h"
#include "dormant/panels/presets/PresetManagerCategory.h"
#include "imaging/formats/PngFormat.h"
#include "panels/PresetThumbnailButton.h"
#include "support/TestPictures.h"
#include "AppTestSupport.h"

/** A product with the category style browser and its "Projects" category switched on. */
class InterfaceCategoryTest : public AppTest
{
protected:
    InterfaceCategoryTest()
    {
        registerEmbeddedImages();
        product.categoryBrowser = true;
        product.projectsCategory = true;
        product.startup();
        product.buildInterface();
        browser = dynamic_cast<PresetManagerCategory*> (product.getStyleBrowser());
    }

    ~InterfaceCategoryTest() override
    {
        for (int i = 0; i < 3000 && product.isRendering(); ++i)
            runLoop (20);
    }

    juce::File projectsFolder() const { return appFolder().getChildFile ("EffectPresets/Projects"); }

    juce::StringArray shownNames() const
    {
        juce::StringArray names;
        for (auto* b : browser->getImageList()->getThumbnails())
            names.add (b->nameLabel->getText());
        return names;
    }

    TestProduct product;
    PresetManagerCategory* browser = nullptr;
};

TEST_F (InterfaceCategoryTest, TheBuilderPutsTheCategoryBrowserWhereThePlainOneGoes)
{
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (product.getWidth(), 1024);
    EXPECT_EQ (browser->getComponentID(), "presetControlComponent");
    EXPECT_EQ (browser->getParentComponent(), &product);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 768, 1024, 140));
    EXPECT_EQ (browser->getProjectsEnabled(), 1);

    // "Projects" first (made for the purpose), then the built-in presets' folders.
    EXPECT_TRUE (projectsFolder().isDirectory());
    const auto names = browser->getCategoryNames();
    ASSERT_GE (names.size(), 1);
    EXPECT_EQ (names[0], "Projects");
    auto* tabs = browser->getTabRow();
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getNumTiles(), names.size());
    EXPECT_EQ (tabs->getCaption (0)->getText(), "Projects");
    EXPECT_EQ (tabs->getSelectedIndex(), 0);

    auto* inside = browser->findChildWithID ("mainInsideComponent");
    ASSERT_NE (inside, nullptr);
    EXPECT_EQ (inside->getBounds(), juce::Rectangle<int> (0, 0, 1024, 140));
    auto* scrollerParent = inside->findChildWithID ("scrollerParent");
    ASSERT_NE (scrollerParent, nullptr);
    EXPECT_EQ (scrollerParent->getBounds(), juce::Rectangle<int> (60, 0, 1024 - 60 - 150, 28));
    const int rowWidth = tabs->getTileWidth() * names.size();
    EXPECT_EQ (browser->getTileScroller()->getBounds(), juce::Rectangle<int> ((814 - rowWidth) / 2, 0, rowWidth, 28));
    EXPECT_EQ (browser->getImageList()->getName(), "presetImageList");
    EXPECT_EQ (browser->getImageList()->getBounds(), juce::Rectangle<int> (0, 28, 1024, 113));
    EXPECT_EQ (browser->findButton ("presetArrowDownButton")->getBounds(), juce::Rectangle<int> (0, -1, 41, 30));
    EXPECT_EQ (browser->findButton ("randomizeEffectButton")->getBounds(), juce::Rectangle<int> (874, -8, 44, 44));
    EXPECT_EQ (browser->findButton ("addPresetButton")->getBounds(), juce::Rectangle<int> (921, -8, 44, 44));
    EXPECT_EQ (browser->findButton ("removePresetButton")->getBounds(), juce::Rectangle<int> (969, -8, 44, 44));
    auto* up = browser->getUpArrowButton();
    ASSERT_NE (up, nullptr);
    EXPECT_EQ (up->getParentComponent(), &product);
    EXPECT_EQ (up->getBounds(), juce::Rectangle<int> (0, 768 - 33, 41, 30));

    // Presets are saved into the category shown.
    EXPECT_EQ (product.getPresetFolder(), projectsFolder());
}

TEST_F (InterfaceCategoryTest, AProjectSavedIntoProjectsIsKeptOnCancelAndOpensFromItsThumbnail)
{
    ASSERT_NE (browser, nullptr);
    const auto picture = TestPictures::makePhotoLike (90, 60, 5);
    const auto pictureFile = home.getChildFile ("photo.png");
    {
        juce::FileOutputStream out (pictureFile);
        ASSERT_TRUE (PNGImageFormat::writePicture (*picture, {}, out));
    }
    ASSERT_TRUE (product.openPicture (pictureFile, false));
    ASSERT_TRUE (runLoopUntil ([this] { return ! product.isRendering(); }, 60000));

    // An edit: the work is unsaved.
    product.pushUndoSnapshot();
    ASSERT_FALSE (product.getSettings()->getBoolValue (SettingsKeys::freshProject, true));

    // Saved under "Trip" from the Projects tab: a project file the reader takes, and saved work.
    browser->nameEntered ("Trip", nullptr);
    ASSERT_TRUE (runLoopUntil ([this] { return ! browser->isTimerRunning (PresetManagerCategory::saveProjectTimer); }));
    EXPECT_TRUE (product.getSettings()->getBoolValue (SettingsKeys::freshProject, false));
    EXPECT_EQ (product.getSettings()->getIntValue (SettingsKeys::freshProjectUndoCount, -1), 0);
    const auto trip = projectsFolder().getChildFile ("Trip.mvd");
    ASSERT_TRUE (trip.existsAsFile());
    ProjectFile::Contents contents;
    ASSERT_TRUE (ProjectFile::read (trip, contents).wasOk());
    ASSERT_NE (contents.picture, nullptr);
    EXPECT_EQ (contents.picture->getWidth(), 90);
    EXPECT_EQ (contents.picture->getHeight(), 60);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Trip" }));

    // Again under the same name, answered Cancel: the file keeps its bytes.
    juce::MemoryBlock before;
    ASSERT_TRUE (trip.loadFileAsData (before));
    int asked = 0;
    {
        KwConfirmQuestion::ScopedAnswerer cancel ([&asked] (const juce::String& title, const juce::String&)
        {
            asked += title == "Replace Project?" ? 1 : 100;
            return false;
        });
        browser->nameEntered ("Trip", nullptr);
    }
    EXPECT_EQ (asked, 1);
    EXPECT_FALSE (browser->isTimerRunning (PresetManagerCategory::saveProjectTimer));
    runLoop (200);
    juce::MemoryBlock after;
    ASSERT_TRUE (trip.loadFileAsData (after));
    EXPECT_EQ (after, before);

    // Its thumbnail opens it as the project, and nothing stays modal afterwards.
    const auto& thumbs = browser->getImageList()->getThumbnails();
    ASSERT_EQ (thumbs.size(), 1u);
    browser->presetChosen (thumbs[0]->presetPath);
    ASSERT_TRUE (runLoopUntil ([this] { return ! browser->isTimerRunning (PresetManagerCategory::openProjectTimer); }));
    ASSERT_TRUE (runLoopUntil ([this] { return ! product.isRendering(); }, 60000));
    runLoop (50);
    EXPECT_EQ (product.getSettings()->getValue (SettingsKeys::imagePath), trip.getFullPathName());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
