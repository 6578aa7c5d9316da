#include "WorkspaceTestSupport.h"

#include "imaging/filters/UnsharpMask.h"
#include "imaging/stored/ImageCacheFile.h"
#include "platform/NativePath.h"
#include "document/PictureOpener.h"
#include "support/CutPictures.h"
#include "support/StandInScreen.h"
#include "widgets/KwQuestionBox.h"
#include "widgets/ApplicationLoop.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
    /** The product's controller with its picture hooks and the hooks that follow a fresh project
        set by the test; the defaults are the shipped product's, but for the working box's side
        (TestWorkingBox).
    */
    struct HookedController : public WorkspaceController
    {
        float box = TestWorkingBox::side;
        bool highQuality = false, sharpens = false, limits = false, savesFirst = false;
        int maxSide = 4096;
        int viewResets = 0, notificationChecks = 0;

        KwFloatRect getWorkingSizeBox() override { return { 0.0f, 0.0f, box, box }; }
        bool usesHighQualityScaling() override { return highQuality; }
        bool sharpensWorkingPicture() override { return sharpens; }
        bool limitsFullSizePicture() override { return limits; }
        int getMaxFullSizeSide() override { return maxSide; }
        bool hasSomethingToSave() override { return savesFirst; }
        void resetViewAfterLoad() override { ++viewResets; WorkspaceController::resetViewAfterLoad(); }
        void startNotificationCheck() override { ++notificationChecks; }

        /** Every picture a hand-over or the menus opened, in order. */
        std::vector<juce::File> imageOpenings;

        bool openImage (const juce::File& file, bool fitAfterOpening, PictureDocument::ReadPicture readFirst) override
        {
            imageOpenings.push_back (file);
            return WorkspaceController::openImage (file, fitAfterOpening, std::move (readFirst));
        }

        /** Run once, while the next opening's "Save changes?" is up. */
        std::function<void()> whileAsking;

        void askToSaveBeforeOpening (const juce::File& next, std::function<void (SaveChangesAnswer)> answered) override
        {
            if (auto run = std::exchange (whileAsking, nullptr))
                run();

            WorkspaceController::askToSaveBeforeOpening (next, std::move (answered));
        }
    };

    /** Runs action once, from the message loop, as soon as ready() holds (looked at every 10 ms):
        so a test acts inside a dialog's own loop, as a person at the window does.
    */
    struct WhenReady : private juce::Timer
    {
        WhenReady (std::function<bool()> isReady, std::function<void()> toDo)
            : ready (std::move (isReady)), action (std::move (toDo))
        {
            startTimer (10);
        }

        ~WhenReady() override { stopTimer(); }

        int runs = 0;

    private:
        void timerCallback() override
        {
            if (! ready())
                return;

            stopTimer();
            ++runs;
            action();
        }

        std::function<bool()> ready;
        std::function<void()> action;
    };

    /** A box that nothing answers fails the test instead of hanging it in the box's loop: one
        that stays open a long while (far longer than a loaded machine takes to answer it) is
        cancelled (Escape). A box that is answered is never touched, however long the test runs.
    */
    struct BoxWatchdog : private juce::Timer
    {
        BoxWatchdog() { startTimer (100); }
        ~BoxWatchdog() override { stopTimer(); }

    private:
        static constexpr juce::uint32 longWhileMs = 120000;
        juce::Component* seen = nullptr;
        juce::uint32 seenSince = 0;

        void timerCallback() override
        {
            auto* box = KwQuestionBox::getOpenBox();
            const auto now = juce::Time::getMillisecondCounter();

            if (box != seen)
            {
                seen = box;
                seenSince = now;
                return;
            }

            if (box == nullptr || now - seenSince < longWhileMs)
                return;

            ADD_FAILURE() << "a question box was left open";
            seen = nullptr;
            box->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        }
    };

    /** The "Save changes?" boxes on the screen. */
    int saveQuestionsShown()
    {
        int shown = 0;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                shown += box->isVisible() && box->getName() == "Save changes?" ? 1 : 0;

        return shown;
    }

    /** A component holding the workspace that takes dropped files. */
    struct DropTaker : public juce::Component, public juce::FileDragAndDropTarget
    {
        bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
        void filesDropped (const juce::StringArray& files, int x, int y) override { dropped = files; at = { x, y }; }

        juce::StringArray dropped;
        juce::Point<int> at;
    };

    /** The mean absolute difference between horizontal neighbours, over the colour bytes. */
    double grain (const KwImageRgbaBytes& picture)
    {
        double sum = 0.0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 1; x < picture.getWidth(); ++x)
            {
                const auto a = picture.getPixel (x - 1, y), b = picture.getPixel (x, y);
                sum += std::abs (PixelColour::red (a) - PixelColour::red (b)) + std::abs (PixelColour::green (a) - PixelColour::green (b))
                     + std::abs (PixelColour::blue (a) - PixelColour::blue (b));
            }

        return sum / ((double) picture.getWidth() * picture.getHeight());
    }
}

class OpeningPicturesTest : public WorkspaceTest
{
protected:
    OpeningPicturesTest()
    {
        controller.reset();
        controller = std::make_unique<HookedController>();
        controller->startup();
        controller->setSize (1000, 700);

        good = writePicture ("good.png", *TestPictures::makePhotoLike (80, 60, 4));
        other = writePicture ("other.png", *TestPictures::makePhotoLike (60, 80, 9));
        broken = home.getChildFile ("broken.jpg");
        broken.replaceWithText ("not a picture");
        notes = home.getChildFile ("notes.txt");
        notes.replaceWithText ("a note");
    }

    juce::File openedFile() { return controller->getDocument().getFile(); }

    /** Opens good.png and changes its effect, each at rest; no opening is counted yet. */
    void openGoodAndChangeIt()
    {
        waitForRender();
        ASSERT_TRUE (controller->openImage (good, false));
        waitForRender();
        setStrength (0.3f);
        waitForRender();
        hooked().imageOpenings.clear();
    }

    /** Saves the open work as a project file through the project command. */
    juce::File saveProject (const juce::String& name)
    {
        waitForRender();
        const auto file = home.getChildFile (name);
        controller->chosenFiles.push_back (file);
        controller->saveProject (false);
        waitForTimer (GenericAppComponent::saveProjectId);
        EXPECT_TRUE (file.existsAsFile());
        return file;
    }

    /** The picture files in the scratch folder. */
    juce::Array<juce::File> pictureFiles() const
    {
        return home.get().findChildFiles (juce::File::findFiles, false, "*.png;*.jpg");
    }
    HookedController& hooked() { return static_cast<HookedController&> (*controller); }

    juce::File good, other, broken, notes;
};

TEST_F (OpeningPicturesTest, TheWindowTitleNamesTheOpenedPictureOrProjectReadably)
{
    juce::DocumentWindow window ("Morvane", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setContentNonOwned (controller.get(), false);

    ASSERT_TRUE (controller->openImage (good, false));
    const auto project = saveProject ("work.mvd");

    // A name holding a Latin-1 byte (0xe0), as a second launch hands it over.
    const auto latin = NativePath::child (home.get(), NativePath::toText ("voil\xe0.png"));
    ASSERT_EQ (std::rename (NativePath::toBytes (other).c_str(), NativePath::toBytes (latin).c_str()), 0);

    struct Case { const char* what; std::function<void()> open; juce::String title; };
    const Case cases[] = {
        { "a picture", [&] { controller->openImage (good, false); }, "good.png" },
        { "one that cannot be read", [&] { controller->openImage (broken, false); }, "good.png" },
        { "a handed-over project", [&] { controller->openHandedOver (project); }, "work.mvd" },
        { "a Latin-1 name", [&] { controller->openHandedOver (latin); }, juce::String (juce::CharPointer_UTF8 ("voil\xc3\xa0.png")) },
    };

    for (const auto& c : cases)
    {
        waitForRender();
        c.open();
        EXPECT_EQ (window.getName(), c.title) << c.what;
    }

    EXPECT_TRUE (controller->alerts.size() == 1 && controller->alerts[0].contains ("broken.jpg")) << controller->alerts.joinIntoString ("\n");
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

TEST_F (OpeningPicturesTest, OnlyAPictureNamedAtStartIsFittedAgainLater)
{
    // The later fit is for a picture named at start, once the panels have slid into place; after
    // a drop it would undo a zoom the user made meanwhile.
    controller->filesDropped ({ good.getFullPathName() }, 10, 10);
    ASSERT_EQ (openedFile(), good);
    EXPECT_FALSE (controller->isTimerRunning (GenericAppComponent::fitAfterOpeningId));

    waitForRender();
    ASSERT_TRUE (controller->openImage (other, true));
    EXPECT_TRUE (controller->isTimerRunning (GenericAppComponent::fitAfterOpeningId));
    controller->stopTimer (GenericAppComponent::fitAfterOpeningId);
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

TEST_F (OpeningPicturesTest, AProductsWorkingBoxScalingAndSharpeningMakeItsWorkingPicture)
{
    const auto large = writePicture ("large.png", *TestPictures::makePhotoLike (1900, 1400, 5));
    auto& product = hooked();
    product.box = 1300.0f;
    product.highQuality = true;
    product.sharpens = true;

    ASSERT_TRUE (controller->openImage (large, false));
    auto* full = controller->getFullSizePicture();
    auto* working = controller->getWorkingPicture();
    ASSERT_NE (working, nullptr);
    EXPECT_EQ (working->getWidth(), 1301);
    EXPECT_EQ (working->getHeight(), WorkingPicture::sizeFor (1900, 1400, { 0.0f, 0.0f, 1300.0f, 1300.0f }).y);

    // Area-averaged, then sharpened with radius 0.65 and amount 0.65.
    KwImageRgbaBytes expected (working->getWidth(), working->getHeight());
    resampleRect (expected, *full, full->getFullRect(), expected.getFullRect(), ResampleType::areaAverage);
    KwImageRgbaBytes averaged (expected);
    ASSERT_TRUE (applyUnsharpMask (expected, expected, 0.65, 0.65));
    EXPECT_TRUE (TestPictures::samePixels (*working, expected));
    EXPECT_GT (grain (*working), grain (averaged) * 1.05) << "the sharpening shows";

    // The same holds for a picture made again by a crop's fresh project; the shipped product's
    // hooks give its own box with plain bilinear scaling.
    waitForRender();
    ASSERT_TRUE (controller->startFreshProject (true));
    EXPECT_TRUE (TestPictures::samePixels (*controller->getWorkingPicture(), expected));

    waitForRender();
    product.box = 1500.0f;
    product.highQuality = product.sharpens = false;
    ASSERT_TRUE (controller->openImage (large, false));
    auto* plain = controller->getWorkingPicture();
    KwImageRgbaBytes bilinear (1501, plain->getHeight());
    resampleRect (bilinear, *controller->getFullSizePicture(), controller->getFullSizePicture()->getFullRect(),
                  bilinear.getFullRect(), ResampleType::bilinear);
    EXPECT_TRUE (TestPictures::samePixels (*plain, bilinear));
}

TEST_F (OpeningPicturesTest, AProductThatLimitsThePictureReducesItBeforeTheCacheFile)
{
    const auto wide = writePicture ("wide.png", *TestPictures::makePhotoLike (1200, 800, 6));
    auto& product = hooked();
    product.box = 1500.0f;
    product.limits = true;
    product.maxSide = 600;

    struct Case { juce::File file; int width, height; };
    const Case cases[] = { { wide, 600, 400 }, { good, 80, 60 } };   // a picture within the limit stays

    for (const auto& c : cases)
    {
        waitForRender();
        ASSERT_TRUE (controller->openImage (c.file, false));
        ASSERT_NE (controller->getFullSizePicture(), nullptr);
        EXPECT_EQ (controller->getFullSizePicture()->getWidth(), c.width);
        EXPECT_EQ (controller->getFullSizePicture()->getHeight(), c.height);

        KwImageRgbaBytes cached;
        ASSERT_TRUE (loadFromCacheFile (cached, PictureDocument::cacheFile()));
        EXPECT_TRUE (TestPictures::samePixels (cached, *controller->getFullSizePicture()));
        EXPECT_EQ (controller->getWorkingPicture()->getWidth(), 1501);
    }

    // Without the limit the same file keeps all its pixels.
    waitForRender();
    product.limits = false;
    ASSERT_TRUE (controller->openImage (wide, false));
    EXPECT_EQ (controller->getFullSizePicture()->getWidth(), 1200);
}

TEST_F (OpeningPicturesTest, OnlyTheFirstPictureResetsTheViewAndManySavesStartTheNotificationCheck)
{
    struct Case { int saveCount; int checks; };
    const Case cases[] = { { 0, 0 }, { 5, 0 }, { 6, 1 } };
    int expectedChecks = 0;

    for (const auto& c : cases)
    {
        waitForRender();
        settings().setValue (SettingsKeys::currentSaveCount, c.saveCount);
        ASSERT_TRUE (controller->openImage (good, false));
        expectedChecks += c.checks;
        EXPECT_EQ (hooked().notificationChecks, expectedChecks) << c.saveCount;
        EXPECT_EQ (hooked().viewResets, 1) << "the view is reset by the first picture of the run only";
        waitForRender();
        EXPECT_TRUE (controller->isInterfaceEnabled());
    }
}

TEST_F (OpeningPicturesTest, ADropDuringAToolInteractionReachesTheToolFirst)
{
    DropTaker tool;
    controller->addAndMakeVisible (tool);
    tool.setBounds (100, 50, 200, 200);
    controller->beginToolInteraction (&tool);

    const juce::StringArray files { good.getFullPathName(), other.getFullPathName() };
    controller->filesDropped (files, 130, 70);
    EXPECT_EQ (tool.dropped, files);
    EXPECT_EQ (tool.at, juce::Point<int> (30, 20));
    EXPECT_EQ (openedFile(), good) << "and then the picture opens as always";

    waitForRender();
    controller->endToolInteraction();
    tool.dropped.clear();
    controller->filesDropped ({ other.getFullPathName() }, 130, 70);
    EXPECT_TRUE (tool.dropped.isEmpty()) << "no interaction: the workspace alone";
    EXPECT_EQ (openedFile(), other);
    controller->removeChildComponent (&tool);
}

TEST_F (OpeningPicturesTest, APictureReplacingChangedWorkAsksToSaveItFirst)
{
    auto& product = hooked();
    const auto third = writePicture ("third.png", *TestPictures::makePhotoLike (70, 50, 11));
    const auto openAfterChange = [&] (const juce::File& file)
    {
        waitForRender();
        setStrength (0.3f);
        EXPECT_FALSE (freshProject());
        return controller->openImage (file, false);
    };

    ASSERT_TRUE (controller->openImage (good, false));

    // openImage itself asks only in a product with something to save ("Save Image?"), and not over
    // fresh work; a person's openings ask "Save changes?" before they get here (openOverWork).
    EXPECT_TRUE (openAfterChange (other));
    waitForRender();
    product.savesFirst = true;
    EXPECT_TRUE (controller->openImage (good, false));
    EXPECT_EQ (controller->saveQuestions, 0);

    struct Case { WorkspaceController::SaveChangesAnswer answer; bool opened; };
    const Case cases[] = { { WorkspaceController::SaveChangesAnswer::cancel, false },
                           { WorkspaceController::SaveChangesAnswer::no, true } };

    for (const auto& c : cases)
    {
        controller->saveAnswer = c.answer;
        const auto before = openedFile();
        EXPECT_EQ (openAfterChange (other), c.opened);
        EXPECT_EQ (openedFile(), c.opened ? other : before);
    }

    EXPECT_EQ (controller->saveQuestions, 2);

    // "Yes" on a picture: the project is saved where the user says, then the picture opens.
    controller->saveAnswer = WorkspaceController::SaveChangesAnswer::yes;
    controller->chosenFiles.push_back (home.getChildFile ("work.mvd"));
    EXPECT_FALSE (openAfterChange (third));
    EXPECT_EQ (settings().getValue (SettingsKeys::needsToLoadImagePath), third.getFullPathName());
    waitForTimer (GenericAppComponent::saveProjectId);
    EXPECT_TRUE (home.getChildFile ("work.mvd").existsAsFile());
    EXPECT_EQ (openedFile(), third);

    // "Yes" on an opened project: it is written in place at once, then the picture opens.
    waitForRender();
    ASSERT_TRUE (controller->openProjectFile (home.getChildFile ("work.mvd")));
    ASSERT_TRUE (home.getChildFile ("work.mvd").deleteFile());
    EXPECT_TRUE (openAfterChange (good));
    EXPECT_TRUE (home.getChildFile ("work.mvd").existsAsFile());
    EXPECT_EQ (openedFile(), good);
    EXPECT_EQ (controller->saveQuestions, 4);
}

TEST_F (OpeningPicturesTest, EveryOpeningOverChangedWorkAsksFirstAndOnlySaveOrDontSaveOpens)
{
    controller->dropsProjects = true;
    ASSERT_TRUE (controller->openImage (other, false));
    const auto project = saveProject ("work.mvd");
    controller->acceptProposedFile = true;   // "Save" writes under the proposed free name

    using Answer = WorkspaceController::SaveChangesAnswer;
    struct Path { const char* name; std::function<void (const juce::File&)> open; juce::File next; };
    const auto getPhoto = [this] (const juce::File& f) { controller->chosenFiles.push_back (f); controller->getPhoto(); };
    const auto drop = [this] (const juce::File& f) { controller->filesDropped ({ f.getFullPathName() }, 10, 10); };
    const auto handOver = [this] (const juce::File& f) { controller->openHandedOver (f); };
    const auto openProject = [this] (const juce::File& f) { controller->chosenFiles.push_back (f); controller->openProject(); };
    const Path paths[] = {
        { "Get Photo", getPhoto, other }, { "a drop", drop, other }, { "a hand-over", handOver, other },
        { "Open Project", openProject, project }, { "a dropped project", drop, project }, { "a handed-over project", handOver, project },
    };

    for (const auto& path : paths)
    {
        waitForRender();
        ASSERT_TRUE (controller->openImage (good, false));

        for (const auto answer : { Answer::cancel, Answer::no, Answer::yes })
        {
            SCOPED_TRACE (juce::String (path.name) + ", answer " + juce::String ((int) answer));
            waitForRender();
            setStrength (0.3f);
            waitForRender();
            const auto* pictureBefore = controller->getFullSizePicture();
            const auto pathBefore = imagePath();
            const auto filesBefore = pictureFiles();
            const auto questions = controller->openQuestions;

            controller->openAnswer = answer;
            path.open (path.next);
            waitForRender();

            EXPECT_EQ (controller->openQuestions, questions + 1);
            const bool opens = answer != Answer::cancel;
            EXPECT_EQ (controller->getFullSizePicture() != pictureBefore, opens);
            EXPECT_EQ (imagePath(), opens ? path.next.getFullPathName() : pathBefore);
            EXPECT_EQ (controller->hasUnsavedChanges(), ! opens);
            EXPECT_EQ (pictureFiles().size(), filesBefore.size() + (answer == Answer::yes ? 1 : 0)) << "only Save writes";
        }

        // Nothing changed since the opening: it opens at once.
        const auto questions = controller->openQuestions;
        const auto* pictureBefore = controller->getFullSizePicture();
        waitForRender();
        path.open (path.next);
        EXPECT_EQ (controller->openQuestions, questions);
        EXPECT_NE (controller->getFullSizePicture(), pictureBefore);
    }

    EXPECT_TRUE (controller->alerts.isEmpty()) << controller->alerts.joinIntoString ("\n");

    // Where the product asks its own "Save Image?" before a picture, that question alone is asked.
    hooked().savesFirst = true;
    controller->saveAnswer = Answer::no;
    waitForRender();
    setStrength (0.3f);
    const auto questions = controller->openQuestions;
    getPhoto (good);
    EXPECT_EQ (controller->openQuestions, questions);
    EXPECT_EQ (controller->saveQuestions, 1);
    EXPECT_EQ (imagePath(), good.getFullPathName());
}

TEST_F (OpeningPicturesTest, TheQuestionBoxOfADropOrAHandOverAnswersLaterWithoutALoopOfItsOwn)
{
    StandInScreen screen;
    controller->asksInItsBox = true;
    ASSERT_TRUE (controller->openImage (good, false));
    waitForRender();
    setStrength (0.3f);
    waitForRender();
    const auto* pictureBefore = controller->getFullSizePicture();

    // The drop returns with the question open and the work as it was: a message posted before
    // it runs only afterwards (inside a loop of the question's own it would run, and close it).
    bool dropping = true, ranInsideTheDrop = false;
    juce::MessageManager::callAsync ([&]
    {
        ranInsideTheDrop = dropping;

        if (auto* open = KwQuestionBox::getOpenBox(); open != nullptr && dropping)
            open->exitModalState (0);
    });
    controller->filesDropped ({ other.getFullPathName() }, 10, 10);
    dropping = false;
    EXPECT_FALSE (ranInsideTheDrop);

    // A hand-over meanwhile takes the drop's place, and "Don't Save" opens it.
    auto* box = KwQuestionBox::getOpenBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Save changes?");
    EXPECT_EQ (controller->getFullSizePicture(), pictureBefore);
    EXPECT_FALSE (controller->requestQuit()) << "no second question over the first";

    const auto third = writePicture ("third.png", *TestPictures::makePhotoLike (50, 40, 6));
    controller->openHandedOver (third);
    EXPECT_EQ (controller->openQuestions, 1);

    box->getPeer()->handleKeyPress (juce::KeyPress ('d', {}, 'd'));
    ASSERT_TRUE (runLoopUntil ([this] { return ! controller->isAskingBeforeOpening(); }));
    EXPECT_EQ (KwQuestionBox::getOpenBox(), nullptr);
    EXPECT_EQ (openedFile(), third);
}

// A second launch under the save's open dialog once switched the photo at once, and the save then
// wrote the first photo's painting with the second one's metadata.
TEST_F (OpeningPicturesTest, HandOversAndDropsWaitUntilWhatIsUnderWayHasEndedThenTheLastOneOpens)
{
    auto& product = hooked();
    const auto third = writePicture ("third.png", *TestPictures::makePhotoLike (50, 40, 6));
    int questionsBefore = 0;

    // What arrives meanwhile: a hand-over, a drop, and the hand-over that stands; nothing acts.
    const auto arrive = [&]
    {
        controller->openHandedOver (other);
        controller->filesDropped ({ other.getFullPathName() }, 10, 10);
        controller->openHandedOver (third);
        EXPECT_EQ (openedFile(), good);
        EXPECT_TRUE (product.imageOpenings.empty());
        EXPECT_EQ (controller->openQuestions, questionsBefore) << "no question over what is under way";
    };

    juce::Component dialog;
    struct Case { const char* what; std::function<void()> run; };
    const Case cases[] = {
        { "a modal component", [&] { dialog.enterModalState (false); arrive(); dialog.exitModalState (0); } },
        { "the save's dialog", [&]
            {
                controller->answerDialog = [&] (const FileChooserRequest&) { arrive(); return juce::File(); };
                controller->saveImage();
                controller->answerDialog = nullptr;
            } },
        { "a preview render", [&] { controller->renderNow(); ASSERT_TRUE (controller->isRendering()); arrive(); } },
        { "a modal loop whose dialog has just left it", [&]
            {
                // Its caller goes on only once the loop returns: what comes before that waits too.
                juce::MessageManager::callAsync ([&] { dialog.exitModalState (0); });
                juce::MessageManager::callAsync (arrive);
                ApplicationLoop::runModalLoop (dialog);
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openGoodAndChangeIt();
        questionsBefore = controller->openQuestions;

        c.run();

        // Then the usual opening, asking first over the changed work ("Don't Save").
        ASSERT_TRUE (runLoopUntil ([&] { return openedFile() == third; }));
        EXPECT_EQ (product.imageOpenings, std::vector<juce::File> { third });
        EXPECT_EQ (controller->openQuestions, questionsBefore + 1);
        EXPECT_FALSE (controller->isTimerRunning (GenericAppComponent::openWaitingId));
    }

    EXPECT_TRUE (controller->alerts.isEmpty()) << controller->alerts.joinIntoString ("\n");
}

// During the quit question a second launch stacked a second "Save changes?" over it; its "Don't
// Save" opened the other photo, and the quit question's Save, then Escape in the dialog, quit.
TEST_F (OpeningPicturesTest, AHandOverDuringTheQuitQuestionWaitsForItsAnswerAndOnlyItsAnswerQuits)
{
    StandInScreen screen;
    BoxWatchdog watchdog;
    auto& product = hooked();
    controller->asksInItsBox = true;
    controller->answerDialog = [] (const FileChooserRequest&) { return juce::File(); };   // Escape in the dialog
    const auto third = writePicture ("third.png", *TestPictures::makePhotoLike (50, 40, 6));

    const auto press = [] (const juce::KeyPress& key)
    {
        if (auto* box = KwQuestionBox::getOpenBox())
            box->getPeer()->handleKeyPress (key);
    };

    struct Case { const char* what; juce::KeyPress answer; bool quits; };
    const Case cases[] = {
        { "Cancel", juce::KeyPress (juce::KeyPress::escapeKey), false },
        { "Save, then Cancel in the dialog", juce::KeyPress (juce::KeyPress::returnKey), false },
        { "Don't Save", juce::KeyPress ('d', {}, 'd'), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openGoodAndChangeIt();
        const auto chooserRequests = controller->chooserRequests.size();

        int boxesShown = 0;
        WhenReady handOver ([] { return KwQuestionBox::getOpenBox() != nullptr; }, [&]
        {
            controller->openHandedOver (third);
            boxesShown = saveQuestionsShown();
            EXPECT_EQ (openedFile(), good);
            press (c.answer);
        });

        EXPECT_EQ (controller->requestQuit(), c.quits);
        EXPECT_EQ (handOver.runs, 1);
        EXPECT_EQ (boxesShown, 1) << "one question";
        EXPECT_EQ (controller->isShuttingDown(), c.quits);
        EXPECT_EQ (controller->chooserRequests.size(), chooserRequests + (c.answer.isKeyCode (juce::KeyPress::returnKey) ? 1u : 0u));
        EXPECT_TRUE (product.imageOpenings.empty());

        if (c.quits)
        {
            // The application ends: the hand-over is let go.
            ASSERT_TRUE (runLoopUntil ([this] { return ! controller->isTimerRunning (GenericAppComponent::openWaitingId); }));
            EXPECT_EQ (openedFile(), good);
            EXPECT_TRUE (product.imageOpenings.empty());
            continue;
        }

        // The window stays; the hand-over goes through the usual opening, with its own question.
        ASSERT_TRUE (runLoopUntil ([] { return KwQuestionBox::getOpenBox() != nullptr; }));
        EXPECT_EQ (saveQuestionsShown(), 1);
        press (juce::KeyPress ('d', {}, 'd'));
        ASSERT_TRUE (runLoopUntil ([&] { return openedFile() == third; }));
        EXPECT_EQ (product.imageOpenings, std::vector<juce::File> { third });
    }
}

// A hand-over that waited under the open dialog once opened last, over the picture the person
// then chose, or over a later hand-over that the question asked for the chosen one went to.
TEST_F (OpeningPicturesTest, AnOpeningMadeAfterAHandOverBeganToWaitSupersedesIt)
{
    StandInScreen screen;
    BoxWatchdog watchdog;
    auto& product = hooked();
    controller->asksInItsBox = true;
    const auto third = writePicture ("third.png", *TestPictures::makePhotoLike (50, 40, 6));
    const auto fourth = writePicture ("fourth.png", *TestPictures::makePhotoLike (40, 50, 8));

    // The open dialog runs its loop; the first hand-over arrives while it is up, then the person
    // chooses third.png.
    juce::Component dialog;
    controller->answerDialog = [&] (const FileChooserRequest&)
    {
        juce::MessageManager::callAsync ([&]
        {
            controller->openHandedOver (other);
            dialog.exitModalState (0);
        });
        ApplicationLoop::runModalLoop (dialog);
        return third;
    };

    struct Case { const char* what; bool changed; juce::File opens; };
    const Case cases[] = {
        { "no changes: the choice opens at once", false, third },
        { "changes: the choice asks, and a later hand-over takes the answer", true, fourth },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openGoodAndChangeIt();

        if (! c.changed)
        {
            ASSERT_TRUE (controller->openImage (good, false));
            waitForRender();
            hooked().imageOpenings.clear();
        }

        WhenReady answer ([] { return KwQuestionBox::getOpenBox() != nullptr; }, [&]
        {
            controller->openHandedOver (fourth);
            KwQuestionBox::getOpenBox()->getPeer()->handleKeyPress (juce::KeyPress ('d', {}, 'd'));
        });

        controller->getPhoto();
        ASSERT_TRUE (runLoopUntil ([&] { return openedFile() == c.opens && ! controller->isAskingBeforeOpening(); }));

        // A hand-over still waiting would open before its timer stops.
        ASSERT_TRUE (runLoopUntil ([&] { return ! controller->isTimerRunning (GenericAppComponent::openWaitingId); }));
        EXPECT_EQ (product.imageOpenings, std::vector<juce::File> { c.opens });
        EXPECT_EQ (openedFile(), c.opens);
    }
}

// A second launch naming a picture that could not be opened, over changed work, once asked "Save
// changes?" first, then said that the file could not be opened. The picture is read before the
// question: one that cannot be opened gets its alert alone, and the work stays as it was.
TEST_F (OpeningPicturesTest, APictureThatCannotBeOpenedGetsItsAlertAndNoQuestionOverChangedWork)
{
    auto& product = hooked();

    // Its header is whole and its pixels cut short: only reading it shows it cannot be opened.
    const auto truncated = home.getChildFile ("truncated.png");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (other.loadFileAsData (bytes));
        ASSERT_TRUE (truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }

    const auto getPhoto = [this] (const juce::File& f) { controller->chosenFiles.push_back (f); controller->getPhoto(); };
    const auto drop = [this] (const juce::File& f) { controller->filesDropped ({ f.getFullPathName() }, 10, 10); };
    const auto handOver = [this] (const juce::File& f) { controller->openHandedOver (f); };
    const auto handOverUnderADialog = [this] (const juce::File& f)
    {
        juce::Component dialog;
        dialog.enterModalState (false);
        controller->openHandedOver (f);
        dialog.exitModalState (0);
        EXPECT_TRUE (runLoopUntil ([this] { return ! controller->isTimerRunning (GenericAppComponent::openWaitingId); }));
    };

    struct Path { const char* name; std::function<void (const juce::File&)> open; bool productAsksFirst; };
    const Path paths[] = {
        { "Get Photo", getPhoto, false }, { "a drop", drop, false }, { "a hand-over", handOver, false },
        { "a hand-over that waited under a dialog", handOverUnderADialog, false },
        { "a hand-over where the product asks \"Save Image?\"", handOver, true },
    };

    openGoodAndChangeIt();
    const auto* pictureBefore = controller->getFullSizePicture();

    for (const auto& path : paths)
        for (const auto& file : { broken, truncated })
        {
            SCOPED_TRACE (path.name + juce::String (", ") + file.getFileName());
            product.savesFirst = path.productAsksFirst;
            const auto questions = controller->openQuestions + controller->saveQuestions;
            controller->alerts.clear();

            path.open (file);
            waitForRender();

            EXPECT_EQ (controller->openQuestions + controller->saveQuestions, questions);
            EXPECT_EQ (controller->alerts.joinIntoString ("\n"), "Open Image: The file \"" + file.getFileName() + "\" could not be opened as a picture.");
            EXPECT_EQ (controller->getFullSizePicture(), pictureBefore);
            EXPECT_EQ (openedFile(), good);
            EXPECT_TRUE (controller->hasUnsavedChanges());
        }

    // A drop whose first file cannot be opened asks before the one after it, which opens as it
    // was read before the question: replaced while the question is up, it opens as it was.
    product.savesFirst = false;
    controller->alerts.clear();
    product.whileAsking = [this] { writePicture ("other.png", *TestPictures::makePhotoLike (30, 20, 2)); };
    const auto questions = controller->openQuestions;
    controller->filesDropped ({ broken.getFullPathName(), other.getFullPathName() }, 10, 10);
    waitForRender();
    EXPECT_EQ (controller->openQuestions, questions + 1);
    EXPECT_EQ (openedFile(), other);
    ASSERT_NE (controller->getFullSizePicture(), nullptr);
    EXPECT_EQ (controller->getFullSizePicture()->getWidth(), 60);
    EXPECT_TRUE (controller->alerts.isEmpty()) << controller->alerts.joinIntoString ("\n");
}

// A second launch naming a file that is not there exited 0 and showed nothing.
TEST_F (OpeningPicturesTest, AHandedOverNameThatLeadsNowhereIsSaidNotToExist)
{
    ASSERT_TRUE (controller->openImage (good, false));
    waitForRender();
    ASSERT_TRUE (home.getChildFile ("folder.jpg").createDirectory());
    ASSERT_TRUE (home.getChildFile ("gone.jpg").createSymbolicLink (home.getChildFile ("nowhere.jpg"), true));

    struct Case { juce::File name; juce::String alert; };
    const Case cases[] = {
        { NativePath::child (home.get(), NativePath::toText ("voil\xe0.jpg")),
          juce::CharPointer_UTF8 ("Open Image: The file \"voil\xc3\xa0.jpg\" does not exist.") },
        { home.getChildFile ("work.mvd"), "Open Project: The file \"work.mvd\" does not exist." },
        { home.getChildFile ("gone.jpg"), "Open Image: The file \"gone.jpg\" does not exist." },
        { home.getChildFile ("folder.jpg"), {} },   // a folder opens nothing and says nothing
    };

    for (const auto& c : cases)
    {
        controller->alerts.clear();
        controller->openHandedOver (c.name);
        EXPECT_EQ (controller->alerts.joinIntoString ("\n"), c.alert) << c.name.getFileName();
        EXPECT_EQ (openedFile(), good);
    }
}

// The framework decodes a dropped URI list keeping a byte that is not UTF-8 as it is: such a name
// reached the workspace cut at that byte ("…/voil", its ending read as "pg") and did not open.
TEST_F (OpeningPicturesTest, ADroppedNameThatIsNotUtf8OpensUnderItsOwnBytes)
{
    const std::string folder = NativePath::toBytes (home.get());
    juce::MemoryBlock picture;
    ASSERT_TRUE (good.loadFileAsData (picture));

    struct Case { const char* escaped; std::string name; };
    const Case cases[] = {
        { "voil%E0.png", "voil\xe0.png" },            // Latin-1
        { "caf%C3%A9.png", "caf\xc3\xa9.png" },       // UTF-8 stays as it is
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::ofstream (folder + "/" + c.name, std::ios::binary).write (static_cast<const char*> (picture.getData()), (std::streamsize) picture.getSize());

        // The name as the framework hands over a line of a dropped URI list.
        const auto line = "file://" + juce::String (juce::CharPointer_UTF8 (folder.c_str())) + "/" + c.escaped;
        const juce::StringArray dropped { juce::URL::removeEscapeChars (line.fromFirstOccurrenceOf ("file://", false, false)) };

        waitForRender();
        ASSERT_TRUE (controller->openImage (other, false));
        waitForRender();
        EXPECT_TRUE (controller->isInterestedInFileDrag (dropped));
        controller->filesDropped (dropped, 10, 10);
        EXPECT_EQ (NativePath::toBytes (openedFile()), folder + "/" + c.name);
    }

    EXPECT_TRUE (controller->alerts.isEmpty()) << controller->alerts.joinIntoString ("\n");
}

// A picture cut short opened with its lower rows filled and no word of it. Opened from the menu
// or handed over, it opens and the alert after it says how far its data reached.
TEST_F (OpeningPicturesTest, APictureCutShortOpensAndItsAlertSaysHowFarItsDataReached)
{
    const auto cuts = CutPictures::write (home.get());
    const auto& cut = cuts[1];
    ASSERT_EQ (cut.file.getFileName(), "cut.jpg");
    const auto rows = PictureOpener::open (cut.file).rows;
    ASSERT_TRUE (rows.endsEarly());
    const auto alert = "Open Image: The file \"cut.jpg\" ends early: " + juce::String (rows.read) + " of "
                     + juce::String (cut.height) + " rows were read, the rest is filled.";

    const std::function<void()> routes[] = {
        [&] { EXPECT_TRUE (controller->openImage (cut.file, false)); },
        [&] { controller->openHandedOver (cut.file); },
    };

    for (const auto& open : routes)
    {
        ASSERT_TRUE (controller->openImage (good, false));
        waitForRender();
        controller->alerts.clear();

        open();
        EXPECT_EQ (openedFile(), cut.file);
        EXPECT_EQ (controller->alerts.joinIntoString ("\n"), alert);
        waitForRender();
    }
}
