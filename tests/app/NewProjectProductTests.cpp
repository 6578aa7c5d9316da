#include "product/TestProduct.h"

#include "app/Commands.h"
#include "app/SettingsFile.h"
#include "assets/EmbeddedImages.h"
#include "AppTestSupport.h"
#include "dormant/panels/wizards/KwNewProjectItems.h"

/** File > New Project in a product that switches it on opens the new-project wizard, which
    keeps its choices in the product's settings file.
*/
class NewProjectProductTest : public AppTest
{
protected:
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
    auto* wizard = product.newProjectWizard.getComponent();
    ASSERT_NE (wizard, nullptr);
    EXPECT_EQ (wizard->getParentComponent(), &product);
    EXPECT_EQ (wizard->getBounds(), product.getLocalBounds());
    EXPECT_TRUE (wizard->isBuilt());

    // A tile choice lands in the product's settings file; New Project hands the record over.
    auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 0.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, wizard->sizeTiles[0], wizard->sizeTiles[0], juce::Time::getCurrentTime(),
                               { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
    wizard->sizeTiles[0]->mouseDown (e);
    wizard->sizeTiles[0]->mouseUp (e);
    EXPECT_EQ (product.getSettings()->getIntValue ("newProjectWizardCurrentSelectedSizeMode"), 0);

    wizard->doneButton->triggerClick();
    ASSERT_TRUE (runLoopUntil ([this] { return product.newProjectWizard == nullptr; }));
    ASSERT_EQ (product.createdProjects.size(), 1u);
    EXPECT_EQ (product.createdProjects[0]->width, 3000);
    EXPECT_EQ (product.createdProjects[0]->height, 3000);
    EXPECT_EQ (product.createdProjects[0]->backgroundMode, 1);
}
