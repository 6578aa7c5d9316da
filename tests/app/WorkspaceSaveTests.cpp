#include "canvas/GenericAppDocument.h"
#include "document/ExifResolution.h"
#include "document/PictureOpener.h"
#include "document/PictureSaver.h"
#include "imaging/formats/JpegMarkers.h"
#include "layers/StaticImageLayer.h"
#include "support/ExifFixtures.h"
#include "support/PictureFileWalkers.h"
#include "WorkspaceTestSupport.h"

#include <unistd.h>

/** The product's controller with its interface built (Ctrl+S reaches it through the key mappings),
    a 120 x 80 JPEG photo at 300 dpi with Exif, ICC, XMP and a comment, and the save dialog answered
    by the test.
*/
class WorkspaceSaveTest : public BuiltWorkspaceTest
{
protected:
    WorkspaceSaveTest()
    {
        photo = home.getChildFile ("photo.jpg");

        PictureSaver::Settings source;
        source.dpiX = source.dpiY = 300.0f;
        source.properties = ExifFixtures::jpegMarkers (ExifFixtures::exifPayload (1, 300, 300, false, 2));
        auto picture = TestPictures::makePhotoLike (120, 80, 7);
        EXPECT_TRUE (PictureSaver::save (*picture, photo, source).wasOk());
    }

    void openPhoto() { openAndWait (photo); }

    /** Ctrl+S, the dialog answering chosen (an empty File cancels). */
    void pressSave (const juce::File& chosen)
    {
        waitForRender();
        controller->chosenFiles.push_back (chosen);
        const juce::KeyPress ctrlS ('s', juce::ModifierKeys::commandModifier, 0);
        EXPECT_TRUE (controller->getCommandManager()->getKeyMappings()->keyPressed (ctrlS, controller.get()));
        waitForRender();
    }

    juce::File photo;
};

TEST_F (WorkspaceSaveTest, CtrlSWritesJpegPngAndTiffAtFullSizeWithTheResolutionAndTheMarkers)
{
    openPhoto();
    const auto* working = controller->getWorkingPicture();

    struct Case { const char* name; bool keepsMarkers; };
    for (const auto& c : { Case { "painted.jpg", true }, Case { "painted.png", false }, Case { "painted.tif", false } })
    {
        const auto target = home.getChildFile (c.name);
        pressSave (target);
        ASSERT_TRUE (target.existsAsFile()) << c.name << ": " << controller->alerts.joinIntoString ("\n");

        const auto saved = PictureOpener::open (target);
        ASSERT_NE (saved.fullSize, nullptr) << c.name;
        EXPECT_EQ (saved.fullSize->getWidth(), 120) << c.name;
        EXPECT_EQ (saved.fullSize->getHeight(), 80) << c.name;
        EXPECT_NEAR (saved.dpiX, 300.0f, 0.02f) << c.name;
        EXPECT_NEAR (saved.dpiY, 300.0f, 0.02f) << c.name;

        if (c.keepsMarkers)
        {
            EXPECT_DOUBLE_EQ (ExifResolution::readFromProperties (saved.properties).x, 300.0) << "the Exif block went along";
            EXPECT_EQ (JpegMarkers::getCount (saved.properties), 5) << "JFIF, Exif, ICC, XMP and the comment";
        }
    }

    // The dialog: its title and types, proposing the opened picture's name.
    ASSERT_EQ (controller->chooserRequests.size(), 3u);
    const auto& request = controller->chooserRequests.front();
    EXPECT_EQ (request.title, "Save Image Location");
    EXPECT_EQ (request.pattern, "*.jpg;*.jpeg;*.png;*.tif");
    EXPECT_EQ (request.startingFile, photo);
    EXPECT_TRUE (request.saving);
    EXPECT_TRUE (request.warnAboutOverwriting);

    // The render ran under "Saving..." and left the working picture in place, previewed again.
    EXPECT_TRUE (controller->statusTexts.contains ("Saving...")) << controller->statusTexts.joinIntoString ("|");
    EXPECT_EQ (controller->getLayerStack()->getImageLayer()->getPicture(), working);
    ASSERT_NE (controller->getCanvas()->getImage(), nullptr);
    EXPECT_EQ (controller->getCanvas()->getImage()->getWidth(), working->getWidth());
    EXPECT_FLOAT_EQ (controller->getPreviewScale(), 1501.0f / 1024.0f);
    EXPECT_TRUE (controller->alerts.isEmpty());
    EXPECT_EQ (imagePath(), photo.getFullPathName()) << "\"useImageLocation\" on: the opened picture stays";
}

TEST_F (WorkspaceSaveTest, ATransparentPixelIsWhiteInAJpegAndANameWithoutEndingTakesTheOpenedOnes)
{
    // A PNG with a transparent corner, under an effect that leaves the alpha as it is.
    auto picture = TestPictures::makePhotoLike (64, 48, 3);
    picture->setPixel (0x00000000u, 0, 0);
    const auto png = writePicture ("clear.png", *picture);
    waitForRender();
    ASSERT_TRUE (controller->openImage (png, false));

    pressSave (home.getChildFile ("flat.jpg"));
    pressSave (home.getChildFile ("kept"));   // no ending: the opened picture's (".png")

    const auto flat = PictureOpener::open (home.getChildFile ("flat.jpg"));
    const auto kept = PictureOpener::open (home.getChildFile ("kept.png"));
    ASSERT_NE (flat.fullSize, nullptr);
    ASSERT_NE (kept.fullSize, nullptr);
    EXPECT_EQ (flat.fullSize->getPixel (0, 0) & 0xff, 0xffu) << "opaque in the JPEG";
    EXPECT_GE ((flat.fullSize->getPixel (0, 0) >> 8) & 0xff, 0xf0u) << "and white";
    EXPECT_EQ (kept.fullSize->getPixel (0, 0) & 0xff, 0u) << "transparent in the PNG";
    EXPECT_FALSE (home.getChildFile ("kept").exists());
}

TEST_F (WorkspaceSaveTest, CancelWritesNothingAndAFailedWriteSaysWhyAndKeepsTheOldBytes)
{
    openPhoto();
    const auto filesBefore = home.get().findChildFiles (juce::File::findFilesAndDirectories, true).size();

    pressSave ({});
    EXPECT_EQ (home.get().findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
    EXPECT_TRUE (controller->alerts.isEmpty()) << "a cancelled dialog says nothing";
    EXPECT_EQ (controller->chooserRequests.size(), 1u);

    // A folder as the target, a missing folder, and (unless root, who may write anywhere) a
    // read-only folder holding the old file.
    const auto folderTarget = home.getChildFile ("folder.png");
    ASSERT_TRUE (folderTarget.createDirectory());
    const auto locked = home.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    const auto old = locked.getChildFile ("old.jpg");
    ASSERT_TRUE (old.replaceWithText ("the old bytes"));

    juce::Array<juce::File> targets { folderTarget, home.getChildFile ("missing/new.jpg") };

    if (::geteuid() != 0)
    {
        ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
        targets.add (old);
    }

    for (const auto& target : targets)
    {
        controller->alerts.clear();
        pressSave (target);
        ASSERT_EQ (controller->alerts.size(), 1) << target.getFullPathName();
        EXPECT_TRUE (controller->alerts[0].startsWith ("Save Image: The picture could not be saved.")) << controller->alerts[0];
        EXPECT_TRUE (controller->alerts[0].contains (target.getFileName())) << controller->alerts[0];
    }

    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (folderTarget.isDirectory());
    EXPECT_EQ (old.loadFileAsString(), "the old bytes");
    EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary left";
    EXPECT_FALSE (home.getChildFile ("missing").exists());
}

TEST_F (WorkspaceSaveTest, TheProposedNameFollowsImagePathAndTheOpenedPicture)
{
    // Nothing opened: the stored "ImagePath" with ".png" for an ending that is not a picture's,
    // else a name in the pictures folder.
    settings().setValue (SettingsKeys::imagePath, home.getChildFile ("work.mvd").getFullPathName());
    EXPECT_EQ (controller->getDefaultSaveTarget(), home.getChildFile ("work.png"));
    settings().setValue (SettingsKeys::imagePath, home.getChildFile ("scan.TIF").getFullPathName());
    EXPECT_EQ (controller->getDefaultSaveTarget(), home.getChildFile ("scan.TIF"));
    settings().setValue (SettingsKeys::imagePath, juce::String());
    EXPECT_EQ (controller->getDefaultSaveTarget(),
               juce::File::getSpecialLocation (juce::File::userPicturesDirectory).getChildFile ("Untitled.png"));

    // After an opening the opened picture's ending wins; with "useImageLocation" off a save
    // moves "ImagePath" to what was written.
    openPhoto();
    settings().setValue (SettingsKeys::imagePath, home.getChildFile ("elsewhere/other.png").getFullPathName());
    EXPECT_EQ (controller->getDefaultSaveTarget(), home.getChildFile ("elsewhere/other.jpg"));

    controller->setUseImageLocation (false);
    pressSave (home.getChildFile ("written.tiff"));
    EXPECT_EQ (imagePath(), home.getChildFile ("written.tiff").getFullPathName());
}
