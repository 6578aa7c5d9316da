#include "canvas/GenericAppDocument.h"
#include "canvas/PreviewRenderControl.h"
#include "document/ExifResolution.h"
#include "document/PictureOpener.h"
#include "document/PictureSaver.h"
#include "imaging/formats/JpegMarkers.h"
#include "layers/StaticImageLayer.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "support/ExifFixtures.h"
#include "support/PictureFileWalkers.h"
#include "support/TestFiles.h"
#include "widgets/KwTransientNotice.h"
#include "WorkspaceTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>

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
    EXPECT_EQ (request.startingFile, home.getChildFile ("photo (1).jpg")) << "never the opened photo itself";
    EXPECT_TRUE (request.saving);
    EXPECT_TRUE (request.warnAboutOverwriting);

    // The render ran under "Saving..." and left the working picture in place, previewed again.
    EXPECT_TRUE (controller->statusTexts.contains ("Saving...")) << controller->statusTexts.joinIntoString ("|");
    EXPECT_EQ (controller->getLayerStack()->getImageLayer()->getPicture(), working);
    ASSERT_NE (controller->getCanvas()->getImage(), nullptr);
    EXPECT_EQ (controller->getCanvas()->getImage()->getWidth(), working->getWidth());
    EXPECT_FLOAT_EQ (controller->getPreviewScale(), (TestWorkingBox::side + 1.0f) / 1024.0f);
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

    // A folder as the target, a missing folder, and a read-only folder holding the old file,
    // written to as a user, whom its mode binds (root may write anywhere).
    const auto folderTarget = home.getChildFile ("folder.png");
    ASSERT_TRUE (folderTarget.createDirectory());
    TestFiles::UserFolder shared;
    const auto locked = shared.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    const auto old = locked.getChildFile ("old.jpg");
    ASSERT_TRUE (old.replaceWithText ("the old bytes"));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);

    for (const auto& target : { folderTarget, home.getChildFile ("missing/new.jpg"), old })
    {
        controller->alerts.clear();

        if (target == old)
        {
            const TestFiles::ActingAsUser user;
            pressSave (target);
        }
        else
        {
            pressSave (target);
        }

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

// A painting wider than a JPEG holds is refused with an alert that names the limit, and nothing
// is written.
TEST_F (WorkspaceSaveTest, ASizeTheChosenKindCannotHoldIsSaidWithItsLimit)
{
    openAndWait (writePicture ("long.png", *TestPictures::makePhotoLike (65501, 1, 5)));
    const auto target = home.getChildFile ("long.jpg");

    pressSave (target);
    ASSERT_EQ (controller->alerts.size(), 1);
    EXPECT_TRUE (controller->alerts[0].startsWith ("Save Image: The picture could not be saved.")) << controller->alerts[0];
    EXPECT_TRUE (controller->alerts[0].contains ("a JPEG holds at most 65,500 pixels a side, and the picture is 65,501 x 1"))
        << controller->alerts[0];
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (home.get().findChildFiles (juce::File::findFiles, false, ".morvane-*").size(), 0) << "no temporary left";
}

TEST_F (WorkspaceSaveTest, TheProposedNameFollowsImagePathAndTheOpenedPictureInAFolderThatExists)
{
    // The name is the stored "ImagePath"'s (".png" for an ending that is not a picture's), else
    // the opened picture's with its ending; the folder is the first of these that is a folder:
    // the stored path's, the opened picture's, the pictures folder, HOME.
    const auto pictures = AppFolders::getPicturesFolder();
    const auto gone = home.getChildFile ("gone");
    ASSERT_TRUE (home.getChildFile ("elsewhere").createDirectory());

    // The picture opened: none, the photo in HOME, or one in "album", a folder removed once the
    // picture is open.
    enum class Opened { none, thePhoto, inRemovedFolder };
    struct Case { const char* stored; Opened opened; bool picturesFolder; juce::File expected; };
    const Case cases[] = {
        { "work.mvd",            Opened::none,            false, home.getChildFile ("work.png") },
        { "scan.TIF",            Opened::none,            false, home.getChildFile ("scan.TIF") },
        { "",                    Opened::none,            false, home.getChildFile ("Untitled.png") },
        { "",                    Opened::none,            true,  pictures.getChildFile ("Untitled.png") },
        { "gone/old.jpg",        Opened::none,            false, home.getChildFile ("old.jpg") },
        { "gone/old.jpg",        Opened::none,            true,  pictures.getChildFile ("old.jpg") },
        { "elsewhere/other.png", Opened::thePhoto,        false, home.getChildFile ("elsewhere/other.jpg") },
        { "gone/other.png",      Opened::thePhoto,        true,  home.getChildFile ("other.jpg") },
        { "",                    Opened::thePhoto,        true,  home.getChildFile ("photo (1).jpg") },   // Get Photo cancelled
        { "",                    Opened::inRemovedFolder, true,  pictures.getChildFile ("shot.png") },
        { "",                    Opened::inRemovedFolder, false, home.getChildFile ("shot.png") },
    };

    const auto album = home.getChildFile ("album");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stored) + (c.opened == Opened::thePhoto ? ", opened" : "")
                      + (c.opened == Opened::inRemovedFolder ? ", opened in a removed folder" : "")
                      + (c.picturesFolder ? ", pictures folder" : ""));
        ASSERT_TRUE (c.picturesFolder ? pictures.createDirectory().wasOk() : pictures.deleteRecursively());

        if (c.opened == Opened::thePhoto && controller->getDocument().getFile() != photo)
            openPhoto();

        if (c.opened == Opened::inRemovedFolder && controller->getDocument().getFile() != album.getChildFile ("shot.png"))
        {
            ASSERT_TRUE (album.createDirectory());
            const auto shot = writePicture ("album/shot.png", *TestPictures::makePhotoLike (40, 30, 5));
            openAndWait (shot);
            ASSERT_TRUE (album.deleteRecursively());
        }

        settings().setValue (SettingsKeys::imagePath, juce::String (c.stored).isEmpty() ? juce::String()
                                                                                        : home.getChildFile (c.stored).getFullPathName());
        EXPECT_EQ (controller->getDefaultSaveTarget().getFullPathName(), c.expected.getFullPathName());
        EXPECT_FALSE (gone.exists());
        EXPECT_FALSE (album.exists());
    }

    // With "useImageLocation" off a save moves "ImagePath" to what was written.
    controller->setUseImageLocation (false);
    pressSave (home.getChildFile ("written.tiff"));
    EXPECT_EQ (imagePath(), home.getChildFile ("written.tiff").getFullPathName());
}

// With no pictures folder, Get Photo cancelled (which stores an empty path) left the save dialog
// proposing a name in that missing folder, and taking it failed to write.
TEST_F (WorkspaceSaveTest, AfterACancelledGetPhotoWithoutAPicturesFolderTheProposalSaves)
{
    ASSERT_FALSE (AppFolders::getPicturesFolder().exists());
    openPhoto();

    const juce::KeyPress ctrlO ('o', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE (controller->getCommandManager()->getKeyMappings()->keyPressed (ctrlO, controller.get()));
    ASSERT_EQ (controller->chooserRequests.size(), 1u);
    EXPECT_EQ (imagePath(), juce::String()) << "the cancelled dialog stored an empty path";

    controller->acceptProposedFile = true;
    pressSave ({});
    ASSERT_EQ (controller->chooserRequests.size(), 2u);
    EXPECT_TRUE (controller->chooserRequests[1].startingFile.getParentDirectory().isDirectory());
    EXPECT_TRUE (controller->alerts.isEmpty()) << controller->alerts.joinIntoString ("\n");
    EXPECT_NE (PictureOpener::open (home.getChildFile ("photo (1).jpg")).fullSize, nullptr);
    EXPECT_FALSE (AppFolders::getPicturesFolder().exists());
}

TEST_F (WorkspaceSaveTest, TheProposalIsAFreeNameBesideThePhotoAndSavingItLeavesThePhotoAsItWas)
{
    openPhoto();
    const auto photoBytes = [this] { juce::MemoryBlock bytes; photo.loadFileAsData (bytes); return bytes; }();

    // Whatever holds a name of the series is passed over: a file, a folder, a dangling link.
    ASSERT_TRUE (home.getChildFile ("photo (1).jpg").replaceWithText ("someone's file"));
    ASSERT_TRUE (home.getChildFile ("photo (2).jpg").createDirectory());
    ASSERT_EQ (::symlink ("nowhere", home.getChildFile ("photo (3).jpg").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (controller->getDefaultSaveTarget(), home.getChildFile ("photo (4).jpg"));

    setStrength (0.3f);
    ASSERT_TRUE (controller->hasUnsavedChanges());
    controller->acceptProposedFile = true;
    pressSave ({});

    const auto written = home.getChildFile ("photo (4).jpg");
    ASSERT_TRUE (written.existsAsFile()) << controller->alerts.joinIntoString ("\n");
    const auto saved = PictureOpener::open (written);
    ASSERT_NE (saved.fullSize, nullptr);
    EXPECT_EQ (saved.fullSize->getWidth(), 120);

    juce::MemoryBlock after;
    ASSERT_TRUE (photo.loadFileAsData (after));
    EXPECT_EQ (after, photoBytes) << "the opened photo is untouched";
    EXPECT_EQ (home.getChildFile ("photo (1).jpg").loadFileAsString(), "someone's file");
    EXPECT_FALSE (controller->hasUnsavedChanges());

    // The write ran under its own status line, and a notice says where the picture went.
    EXPECT_TRUE (controller->statusTexts.contains ("Saving \"photo (4).jpg\"...")) << controller->statusTexts.joinIntoString ("|");
    auto* notice = KwTransientNotice::find (*controller);
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getText(), "Saved as \"photo (4).jpg\"");
    EXPECT_FALSE (notice->getWantsKeyboardFocus());
    EXPECT_TRUE (runLoopUntil ([this] { return KwTransientNotice::find (*controller) == nullptr; }, 15000)) << "the notice goes by itself";

    // The next proposal moves on.
    EXPECT_EQ (controller->getDefaultSaveTarget(), home.getChildFile ("photo (5).jpg"));
}

// The save took the resolution and metadata of whatever was open once its dialog closed: a second
// launch under the dialog wrote the first photo's painting with the second photo's Exif. A name
// typed without an extension takes the painted photo's, not that of a picture opened meanwhile.
TEST_F (WorkspaceSaveTest, ASaveWritesTheResolutionAndMetadataOfThePictureItPainted)
{
    const auto second = home.getChildFile ("second.png");
    PictureSaver::Settings secondSource;
    secondSource.dpiX = secondSource.dpiY = 72.0f;
    secondSource.properties = ExifFixtures::jpegMarkers (ExifFixtures::exifPayload (1, 72, 72, false, 2));
    ASSERT_TRUE (PictureSaver::save (*TestPictures::makePhotoLike (90, 70, 3), second, secondSource).wasOk());

    struct Case { const char* what; std::function<void()> underTheDialog; bool secondOpensAfterTheSave; };
    const Case cases[] = {
        { "a second launch", [&] { controller->openHandedOver (second); }, true },
        { "the document replaced", [&] { ASSERT_TRUE (controller->openPicture (second, false)); }, false },
    };
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openPhoto();
        const auto typed = home.getChildFile ("painted " + juce::String (++n));
        controller->answerDialog = [&] (const FileChooserRequest&)
        {
            c.underTheDialog();
            return typed;
        };
        pressSave ({});
        controller->answerDialog = nullptr;

        EXPECT_FALSE (typed.withFileExtension (".png").exists()) << "the extension of the picture opened under the dialog";
        const auto saved = PictureOpener::open (typed.withFileExtension (".jpg"));
        ASSERT_NE (saved.fullSize, nullptr) << controller->alerts.joinIntoString ("\n");
        EXPECT_EQ (saved.fullSize->getWidth(), 120) << "the first photo's painting";
        EXPECT_NEAR (saved.dpiX, 300.0f, 0.02f);
        EXPECT_DOUBLE_EQ (ExifResolution::readFromProperties (saved.properties).x, 300.0) << "with the first photo's Exif";

        if (c.secondOpensAfterTheSave)
        {
            EXPECT_TRUE (runLoopUntil ([&] { return controller->getDocument().getFile() == second; }));
        }
    }
}

// The framework did not find a photo whose name is not UTF-8: the proposal was the photo's own
// name, and saving it wrote the painting over the photo.
TEST_F (WorkspaceSaveTest, APhotoWhoseNameIsNotUtf8IsFoundAndKeptAndItsPaintingGoesBesideIt)
{
    const std::string folder = NativePath::toBytes (home.get());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (photo.loadFileAsData (bytes));
    const std::string photoBytes (static_cast<const char*> (bytes.getData()), bytes.getSize());
    std::ofstream (folder + "/caf\xe9.jpg", std::ios::binary) << photoBytes;
    const auto latin1 = NativePath::resolve (NativePath::toText ("caf\xe9.jpg"), home.get());
    openAndWait (latin1);

    EXPECT_EQ (NativePath::toBytes (controller->getDefaultSaveTarget()), folder + "/caf\xe9 (1).jpg");
    controller->acceptProposedFile = true;
    pressSave ({});

    const auto readBack = [] (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        return std::string (std::istreambuf_iterator<char> (in), {});
    };
    EXPECT_EQ (readBack (folder + "/caf\xe9.jpg"), photoBytes) << "the photo is untouched";
    const auto painted = readBack (folder + "/caf\xe9 (1).jpg");
    ASSERT_GT (painted.size(), 3u) << controller->alerts.joinIntoString ("\n");
    EXPECT_EQ (painted.substr (0, 3), "\xff\xd8\xff");
    EXPECT_EQ (NativePath::toBytes (controller->getDefaultSaveTarget()), folder + "/caf\xe9 (2).jpg");

    // The status line, the notice and a failed save's alert name it readably, as the title does.
    const juce::String readable (juce::CharPointer_UTF8 ("caf\xc3\xa9 (1).jpg"));
    EXPECT_TRUE (controller->statusTexts.contains ("Saving \"" + readable + "\"...")) << controller->statusTexts.joinIntoString ("|");
    auto* notice = KwTransientNotice::find (*controller);
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getText(), "Saved as \"" + readable + "\"");

    controller->acceptProposedFile = false;
    controller->chosenFiles.clear();
    pressSave (NativePath::resolve (NativePath::toText ("\xe9t\xe9 2003/caf\xe9.jpg"), home.get()));
    ASSERT_EQ (controller->alerts.size(), 1);
    EXPECT_TRUE (controller->alerts[0].contains (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 2003"))) << controller->alerts[0];
    EXPECT_FALSE (NativePath::keepsBytes (controller->alerts[0])) << "no byte shows as a box";
}

// With "Last Saved Location" the proposal once grew a number per save: "Big24 (1) (1).jpg".
TEST_F (WorkspaceSaveTest, ProposalsAfterASaveCountOnFromItsNumber)
{
    const auto big = home.getChildFile ("Big24.jpg");
    ASSERT_TRUE (photo.copyFileTo (big));
    openAndWait (big);
    controller->setUseImageLocation (false);
    controller->acceptProposedFile = true;

    for (const auto* expected : { "Big24 (1).jpg", "Big24 (2).jpg", "Big24 (3).jpg" })
    {
        EXPECT_EQ (controller->getDefaultSaveTarget(), home.getChildFile (expected));
        pressSave ({});
        EXPECT_TRUE (home.getChildFile (expected).existsAsFile()) << expected;
        EXPECT_EQ (imagePath(), home.getChildFile (expected).getFullPathName());
    }

    EXPECT_EQ (controller->getDefaultSaveTarget(), home.getChildFile ("Big24 (4).jpg"));
}

// The type list of the real dialog once changed only the listing: a JPEG was written under the
// proposed ".jpg" name whatever was chosen.
TEST_F (WorkspaceSaveTest, TheTypeChosenInTheDialogIsTheKindWrittenAndTheNamesExtension)
{
    openPhoto();
    ASSERT_TRUE (home.getChildFile ("photo (1).png").replaceWithText ("someone's file"));

    struct Case { int type; const char* name; const char* signature; };
    for (const auto& c : { Case { 1, "photo (2).png", "\x89PNG" }, Case { 2, "photo (1).tiff", "II*" } })
    {
        controller->answerDialog = [&c] (const FileChooserRequest& request)
        {
            WorkspaceFileChooser dialog (request);
            dialog.getTypeList().setSelectedItemIndex (c.type, juce::sendNotificationSync);
            return dialog.getChosenFile();
        };
        pressSave ({});

        const auto written = home.getChildFile (c.name);
        ASSERT_TRUE (written.existsAsFile()) << c.name << ": " << controller->alerts.joinIntoString ("\n");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (written.loadFileAsData (bytes));
        const std::string signature (c.signature);
        ASSERT_GE (bytes.getSize(), signature.size());
        EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), signature.size()), signature) << c.name;
    }

    EXPECT_EQ (home.getChildFile ("photo (1).png").loadFileAsString(), "someone's file");
}

TEST_F (WorkspaceSaveTest, WritingA24MegapixelPictureKeepsTheMessageThreadAnswering)
{
    struct Ticks : juce::Timer
    {
        void timerCallback() override { ++count; }
        int count = 0;
    } ticks;

    // A 24-megapixel picture with some texture to compress (quick to make).
    auto big = KwImageRgbaBytes::create (6000, 4000);
    ASSERT_NE (big, nullptr);

    for (int y = 0; y < 4000; ++y)
    {
        auto* row = big->getRowPointer (y);

        for (int x = 0; x < 6000; ++x, row += 4)
        {
            row[0] = 255;
            row[1] = (std::uint8_t) (x * 7 ^ y * 3);
            row[2] = (std::uint8_t) ((x + y) >> 4);
            row[3] = (std::uint8_t) (x * y >> 9);
        }
    }

    const auto target = home.getChildFile ("big.png");
    ticks.startTimer (10);
    const auto result = controller->writePicture (big, target);
    const int ticksDuringTheWrite = ticks.count;
    ticks.stopTimer();

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_GT (ticksDuringTheWrite, 0) << "a timer on the message thread fired while the file was written";
    EXPECT_TRUE (controller->statusTexts.contains ("Saving \"big.png\"...")) << controller->statusTexts.joinIntoString ("|");

    juce::FileInputStream in (target);
    ASSERT_TRUE (in.openedOk());
    std::unique_ptr<juce::ImageFileFormat> png (new juce::PNGImageFormat());
    ASSERT_TRUE (png->canUnderstand (in));
    in.setPosition (16);
    EXPECT_EQ ((int) in.readIntBigEndian(), 6000);
    EXPECT_EQ ((int) in.readIntBigEndian(), 4000);

    // A write that cannot happen says why and leaves nothing.
    const auto missing = home.getChildFile ("missing/big.png");
    const auto failed = controller->writePicture (big, missing);
    EXPECT_TRUE (failed.failed());
    EXPECT_TRUE (failed.getErrorMessage().isNotEmpty());
    EXPECT_FALSE (home.getChildFile ("missing").exists());
}

// The full-size render's timing line measured from the last preview's start: a save long after
// the picture opened logged the whole wait.
TEST_F (WorkspaceSaveTest, AFullSizeRendersTimingLineMeasuresFromItsOwnStart)
{
    openPhoto();

    /** The log's lines while it lives. */
    struct Lines : juce::Logger
    {
        Lines() { juce::Logger::setCurrentLogger (this); }
        ~Lines() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::Logger* const previous = juce::Logger::getCurrentLogger();
        juce::StringArray lines;
    } log;

    const auto previewStart = PreviewRenderControl::getRenderStartTime();
    ASSERT_TRUE (runLoopUntil ([&] { return juce::Time::currentTimeMillis() > previewStart; }));

    const auto saveStart = juce::Time::currentTimeMillis();
    pressSave (home.getChildFile ("timed.jpg"));
    const auto saveEnd = juce::Time::currentTimeMillis();

    EXPECT_GE (PreviewRenderControl::getRenderStartTime(), saveStart);
    ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("|");
    EXPECT_TRUE (log.lines[0].startsWith ("Render CompleteTotal : ")) << log.lines[0];
    EXPECT_LE (log.lines[0].fromFirstOccurrenceOf (": ", false, false).getDoubleValue(), (double) (saveEnd - saveStart) / 1000.0)
        << log.lines[0];
}

TEST_F (WorkspaceSaveTest, QuittingWithoutChangesAsksNothing)
{
    openPhoto();
    EXPECT_FALSE (controller->hasUnsavedChanges());
    EXPECT_TRUE (controller->requestQuit());
    EXPECT_EQ (controller->quitQuestions, 0);
}

TEST_F (WorkspaceSaveTest, QuittingWithChangesAsksAndQuitsOnlyOnceTheWorkIsSavedOrLetGo)
{
    openPhoto();
    setStrength (0.25f);
    waitForRender();
    ASSERT_TRUE (controller->hasUnsavedChanges());

    // Cancel keeps the work open.
    controller->quitAnswer = WorkspaceController::SaveChangesAnswer::cancel;
    EXPECT_FALSE (controller->requestQuit());
    EXPECT_EQ (controller->quitQuestions, 1);
    EXPECT_FALSE (controller->isShuttingDown());
    EXPECT_EQ (strength(), 0.25f);

    // Save, with the dialog cancelled: nothing written, no quitting.
    controller->quitAnswer = WorkspaceController::SaveChangesAnswer::yes;
    const auto filesBefore = home.get().getNumberOfChildFiles (juce::File::findFiles);
    EXPECT_FALSE (controller->requestQuit());
    EXPECT_EQ (controller->quitQuestions, 2);
    EXPECT_EQ (home.get().getNumberOfChildFiles (juce::File::findFiles), filesBefore);
    EXPECT_TRUE (controller->hasUnsavedChanges());

    // Save, with a write that fails: the alert says why, no quitting.
    controller->chosenFiles.push_back (home.getChildFile ("missing/out.jpg"));
    EXPECT_FALSE (controller->requestQuit());
    EXPECT_EQ (controller->alerts.size(), 1);
    EXPECT_TRUE (controller->hasUnsavedChanges());

    // Saved work asks nothing; a change after the save asks again, and Don't Save quits.
    pressSave (home.getChildFile ("kept.jpg"));
    EXPECT_FALSE (controller->hasUnsavedChanges());
    controller->undo();
    waitForRender();
    EXPECT_TRUE (controller->hasUnsavedChanges()) << "an undo after the save changes the picture again";
    controller->quitAnswer = WorkspaceController::SaveChangesAnswer::no;
    EXPECT_TRUE (controller->requestQuit());
    EXPECT_EQ (controller->quitQuestions, 4);
    EXPECT_TRUE (controller->isShuttingDown());
}

TEST_F (WorkspaceSaveTest, SaveAtQuitWritesThePictureThenQuits)
{
    openPhoto();
    setStrength (0.4f);
    waitForRender();

    controller->quitAnswer = WorkspaceController::SaveChangesAnswer::yes;
    controller->acceptProposedFile = true;
    EXPECT_TRUE (controller->requestQuit());
    EXPECT_EQ (controller->quitQuestions, 1);
    EXPECT_TRUE (home.getChildFile ("photo (1).jpg").existsAsFile());
    EXPECT_FALSE (GenericAppComponent::getPictureCacheFile().exists());
}
