#include "WorkspaceTestSupport.h"

class OpeningPicturesTest : public WorkspaceTest
{
protected:
    OpeningPicturesTest()
    {
        good = writePicture ("good.png", *TestPictures::makePhotoLike (80, 60, 4));
        other = writePicture ("other.png", *TestPictures::makePhotoLike (60, 80, 9));
        broken = home.getChildFile ("broken.jpg");
        broken.replaceWithText ("not a picture");
        notes = home.getChildFile ("notes.txt");
        notes.replaceWithText ("a note");
    }

    juce::File openedFile() { return controller->getDocument().getFile(); }

    juce::File good, other, broken, notes;
};

TEST_F (OpeningPicturesTest, TheWindowTitleNamesTheOpenedPicture)
{
    juce::DocumentWindow window ("Morvane", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setContentNonOwned (controller.get(), false);

    ASSERT_TRUE (controller->openImage (good, false));
    EXPECT_EQ (window.getName(), "good.png");

    waitForRender();
    EXPECT_FALSE (controller->openImage (broken, false));
    EXPECT_EQ (window.getName(), "good.png") << "a picture that cannot be read changes nothing";

    waitForRender();
    window.clearContentComponent();
}

TEST_F (OpeningPicturesTest, ADropOpensTheFirstOfItsFilesThatIsAPicture)
{
    struct Case { juce::StringArray paths; bool interested; juce::File opened; int alerts; };
    const Case cases[] = {
        { { notes.getFullPathName(), broken.getFullPathName(), good.getFullPathName(), other.getFullPathName() }, true, good, 0 },
        { { other.getFullPathName(), good.getFullPathName() }, true, other, 0 },
        { { broken.getFullPathName() }, true, other, 1 },                 // nothing opens: one alert, the document stays
        { { notes.getFullPathName(), "relative/good.png" }, true, other, 1 },
        { { notes.getFullPathName() }, false, other, 0 },                 // no picture ending: the drag is refused
    };

    int alertsSoFar = 0;

    for (const auto& c : cases)
    {
        waitForRender();
        EXPECT_EQ (controller->isInterestedInFileDrag (c.paths), c.interested) << c.paths.joinIntoString (", ");
        controller->filesDropped (c.paths, 10, 10);
        EXPECT_EQ (openedFile(), c.opened) << c.paths.joinIntoString (", ");
        alertsSoFar += c.alerts;
        EXPECT_EQ (controller->alerts.size(), alertsSoFar) << c.paths.joinIntoString (", ");
    }
}

TEST_F (OpeningPicturesTest, TheOpenDialogStartsWhereTheLastPictureWasAndOffersThePictureTypes)
{
    const auto pictures = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    ASSERT_TRUE (pictures.createDirectory());

    controller->chosenFiles.push_back (good);
    controller->getPhoto();
    EXPECT_EQ (openedFile(), good);
    waitForRender();

    controller->getPhoto();   // cancelled

    ASSERT_EQ (controller->chooserRequests.size(), 2u);
    const auto& first = controller->chooserRequests[0];
    EXPECT_EQ (first.title, "Image Selection");
    EXPECT_EQ (first.pattern, "*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    EXPECT_FALSE (first.saving);
    EXPECT_EQ (first.startingFile, pictures) << "nothing opened yet: the pictures folder";
    EXPECT_EQ (controller->chooserRequests[1].startingFile, good.getParentDirectory());

    // The dialog itself lists the types, "All" first and chosen.
    WorkspaceFileChooser dialog (first);
    auto& types = dialog.getTypeList();
    ASSERT_EQ (types.getNumItems(), 4);
    EXPECT_TRUE (types.getItemText (0).startsWith ("All (")) << types.getItemText (0);
    EXPECT_TRUE (types.getItemText (3).startsWith ("TIFF (")) << types.getItemText (3);
    EXPECT_EQ (types.getSelectedItemIndex(), 0);
}

TEST_F (OpeningPicturesTest, ASaveDialogGivesATypedNameTheEndingOfTheChosenType)
{
    FileChooserRequest request;
    request.title = "Save Image Location";
    request.pattern = "*.jpg;*.jpeg;*.png;*.tif";
    request.saving = true;
    request.startingFile = home.getChildFile ("photo.jpg");

    WorkspaceFileChooser dialog (request);
    EXPECT_EQ (dialog.getTypeList().getSelectedItemIndex(), 0) << "JPG, as the proposed name";
    dialog.getBrowser().setFileName ("painted");
    EXPECT_EQ (dialog.getChosenFile(), home.getChildFile ("painted.jpg"));

    dialog.selectType (2);
    EXPECT_EQ (dialog.getChosenFile(), home.getChildFile ("painted.tiff"));

    dialog.getBrowser().setFileName ("painted.png");
    EXPECT_EQ (dialog.getChosenFile(), home.getChildFile ("painted.png")) << "a typed ending stays";
}
