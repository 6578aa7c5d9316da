/*
 * Drives the new-project wizard from the product's command to the project record it hands back.
 * The fixture builds a laid-out product for each test; a test performs the command, reaches the
 * wizard through the product's pointer and operates its controls directly. Choices are checked in
 * the settings first, then in createdProjects once the done button has closed the wizard. Button
 * clicks are posted, so the message loop has to run before their results are read.
 */
#include "product/TestProduct.h"

#include "app/Commands.h"
#include "app/SettingsFile.h"
#include "assets/EmbeddedImages.h"
#include "AppTestSupport.h"
#include "dormant/panels/wizards/KwNewProjectItems.h"
#include "widgets/KwLabelSlider.h"
#include "imaging/assetpack/AssetPack.h"
#include "panels/GenericImageList.h"

/** File > New Project in a product that switches it on opens the new-project wizard, which
    keeps its choices in the product's settings file.
*/
class NewProjectProductTest : public AppTest
{
protected:
    // The product gets a real size here because the first test compares the wizard's bounds with
    // the product's local bounds.
    NewProjectProductTest()
    {
        registerEmbeddedImages();
        product.startup();
        product.buildInterface();
        product.setBounds (0, 0, 1000, 700);
    }

    TestProduct product;
};

TEST_F (NewProjectProductTest, FileNewProjectOpensTheWizardAndItsChoiceReachesTheProduct)
{
    auto menu = product.getMenuForIndex (0, "File");
    bool listed = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        listed = listed || it.getItem().itemID == WorkspaceCommands::newProject;
    EXPECT_TRUE (listed) << "the File menu offers New Project";

    ASSERT_TRUE (product.perform (juce::ApplicationCommandTarget::InvocationInfo (WorkspaceCommands::newProject)));
    // This pointer turns null once the wizard is deleted, which is how the tests below notice that
    // it has closed. The raw pointer taken from it must not be used after that.
    auto* wizard = product.newProjectWizard.getComponent();
    ASSERT_NE (wizard, nullptr);
    EXPECT_EQ (wizard->getParentComponent(), &product);
    EXPECT_EQ (wizard->getBounds(), product.getLocalBounds());
    EXPECT_TRUE (wizard->isBuilt());

    // A tile choice lands in the product's settings file; New Project hands the record over.
    auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 0.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, wizard->sizeTiles[0], wizard->sizeTiles[0], juce::Time::getCurrentTime(),
                               { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
    // The handlers are called directly with a made-up event at (5, 5) inside the tile, so this
    // choice needs no real pointer and no run of the message loop.
    wizard->sizeTiles[0]->mouseDown (e);
    wizard->sizeTiles[0]->mouseUp (e);
    EXPECT_EQ (product.getSettings()->getIntValue ("newProjectWizardCurrentSelectedSizeMode"), 0);

    wizard->doneButton->triggerClick();
    ASSERT_TRUE (runLoopUntil ([this] { return product.newProjectWizard == nullptr; }));
    // Asserted rather than expected, since the lines below index the first record.
    ASSERT_EQ (product.createdProjects.size(), 1u);
    EXPECT_EQ (product.createdProjects[0]->width, 3000);
    EXPECT_EQ (product.createdProjects[0]->height, 3000);
    EXPECT_EQ (product.createdProjects[0]->backgroundMode, 1);
}

TEST_F (NewProjectProductTest, APaperPickedInTheBackgroundCallOutBecomesTheProjectsBackground)
{
    // Under CTest the environment names the pack; run by hand, take the build's.
    if (std::getenv ("MORVANE_ASSET_PACK") == nullptr)
        setAssetPackFile (TestFiles::binaryDir().getChildFile ("Morvane.bin"));

    ASSERT_TRUE (product.perform (juce::ApplicationCommandTarget::InvocationInfo (WorkspaceCommands::newProject)));
    auto* wizard = product.newProjectWizard.getComponent();
    ASSERT_NE (wizard, nullptr);
    auto* list = wizard->imageList;
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getEntryNames(), listAssetPackEntries ("Thumbnail_ScrapbookPapers", false));
    ASSERT_EQ (list->getEntryCount(), 8) << "the pack's new-project papers";

    // "Paper" shows the list's opener; a click opens the papers in a call-out over the wizard.
    wizard->backgroundControl->getSegmentController().getButton (2)->triggerClick();
    // The click on segment 2 is only posted, so the list becomes visible during this wait.
    ASSERT_TRUE (runLoopUntil ([list] { return list->isVisible(); }));
    EXPECT_EQ (wizard->backgroundMode, 2);
    // A juce::Image shares its pixels when copied, so a deep copy is needed to keep the opener's
    // old look for the comparison after the pick.
    const auto openerBefore = list->getOpener()->getNormalImage().createCopy();
    list->clickOpener();
    auto* box = list->getCallOutBox();
    ASSERT_NE (box, nullptr);
    // Passing false accepts the box as modal even if it is not the frontmost modal component.
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_EQ (list->getCallOutPanel()->getWidth(), 360);
    EXPECT_EQ (list->getCallOutPanel()->getHeight(), 350);
    // Guards the index 3 used for the pick below.
    ASSERT_EQ (list->getThumbnails().size(), 8u);

    const auto snapshot = product.createComponentSnapshot (product.getLocalBounds());
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_SNAPSHOT_DIR", {}); folder.isNotEmpty())
    {
        const auto file = juce::File (folder).getChildFile ("new-project-papers.png");
        // A FileOutputStream appends to an existing file, so an earlier snapshot has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (snapshot, out);
    }

    // The fourth paper: the call-out closes, the opener shows it, the wizard keeps it.
    list->getThumbnails()[3]->triggerClick();
    // Waits for both effects, the stored name and the closed call-out, before the opener's picture
    // is compared.
    ASSERT_TRUE (runLoopUntil ([&] { return wizard->textureName == "sketch03" && list->getCallOutBox() == nullptr; }));
    EXPECT_EQ (product.getSettings()->getValue ("newProjectWizardTextureImage"), "sketch03");
    EXPECT_FALSE (list->getOpener()->getNormalImage().getPixelAt (25, 25) == openerBefore.getPixelAt (25, 25));

    wizard->doneButton->triggerClick();
    ASSERT_TRUE (runLoopUntil ([this] { return product.newProjectWizard == nullptr; }));
    ASSERT_EQ (product.createdProjects.size(), 1u);
    EXPECT_EQ (product.createdProjects[0]->backgroundMode, 2);
    EXPECT_EQ (product.createdProjects[0]->textureName, "sketch03");
    setAssetPackFile ({});
}
