/*
 * Exercises project files from the workspace's side: saving, reopening, refusing damaged or
 * oversized ones, dropping them on the window and asking before work is lost. Tests queue file
 * choices in chosenFiles and set answers on the controller before a command, then read
 * chooserRequests, alerts and the question counters to see what was asked. Two generated pictures
 * of different size tell which one is loaded. Operations that must fail are bracketed by
 * snapshot() and expectUnchanged(). The last test looks at the file chooser alone, without a
 * workspace.
 */
#include "document/ProjectFile.h"
#include "dormant/panels/widgets/KwCustomImageComponent.h"
#include "support/QuestionBoxAnswer.h"
#include "support/StandInScreen.h"
#include "WorkspaceTestSupport.h"

// Keeps both pictures in memory beside their files, so what a project brings back can be compared
// with the original pixels.
class WorkspaceProjectsTest : public WorkspaceTest
{
protected:
    WorkspaceProjectsTest()
    {
        // Different sizes and seeds, so neither picture can be mistaken for the other.
        pictureA = TestPictures::makePhotoLike (120, 80, 11);
        pictureB = TestPictures::makePhotoLike (70, 90, 12);
        fileA = writePicture ("a.png", *pictureA);
        fileB = writePicture ("b.png", *pictureB);
    }

    void open (const juce::File& file)
    {
        // Lets a render still running from the previous step finish before the picture is
        // exchanged.
        waitForRender();
        ASSERT_TRUE (controller->openImage (file, false));
    }

    /** Saves a project through the controller's save command, the chooser answering chosen. */
    void saveProjectAs (const juce::File& chosen)
    {
        waitForRender();
        // The choice is queued first because the command asks for its file while it runs. An empty
        // File stands for a cancelled chooser.
        controller->chosenFiles.push_back (chosen);
        controller->saveProject (false);
        waitForTimer (303);
    }

    /** What must not change when an operation fails. */
    struct Snapshot
    {
        // Compared as an address and not owned: a picture loaded anew counts as a change even when
        // its pixels are equal.
        KwImageRgbaBytes* fullSize = nullptr;
        juce::String settingsText, imagePath, undoCount;
        bool fresh = true;
    };

    Snapshot snapshot() const
    {
        // The values go by position, so their order has to follow the declaration of the members
        // above.
        return { controller->getFullSizePicture(), effectSettingsText(), imagePath(),
                 settings().getValue (SettingsKeys::freshProjectUndoCount), freshProject() };
    }

    // Uses EXPECT throughout, so one failing operation reports every part it changed. The label
    // tells which table entry was running.
    void expectUnchanged (const Snapshot& before, const juce::String& what) const
    {
        const auto now = snapshot();
        EXPECT_EQ (now.fullSize, before.fullSize) << what;
        EXPECT_EQ (now.settingsText, before.settingsText) << what;
        EXPECT_EQ (now.imagePath, before.imagePath) << what;
        EXPECT_EQ (now.undoCount, before.undoCount) << what;
        EXPECT_EQ (now.fresh, before.fresh) << what;
    }

    KwRef<KwImageRgbaBytes> pictureA, pictureB;
    juce::File fileA, fileB;
};

// Follows one project through save, reopening over other work, a second save and another
// reopening, checking the file's layout on the way.
TEST_F (WorkspaceProjectsTest, AProjectBringsBackThePictureSettingsAndResolution)
{
    open (fileA);
    // Unequal values, so that an exchange of the two directions would show.
    controller->getDocument().setResolution (300.0f, 150.0f);
    setStrength (0.42f);
    auto s = watercolor()->getSettings();
    s.textureStyle = 3;
    s.bloomStrength = 0.9f;
    watercolor()->setSettings (s);
    const auto saved = effectSettingsText();
    EXPECT_FALSE (freshProject());

    saveProjectAs (home.getChildFile ("work.txt"));   // another ending becomes ".mvd"
    const auto project = home.getChildFile ("work.mvd");
    ASSERT_TRUE (project.existsAsFile()) << controller->alerts.joinIntoString ("\n");
    EXPECT_FALSE (home.getChildFile ("work.txt").exists());
    ASSERT_EQ (controller->chooserRequests.size(), 1u);
    EXPECT_EQ (controller->chooserRequests[0].title, "Save Project Location");
    EXPECT_EQ (controller->chooserRequests[0].pattern, "*.mvd;");
    EXPECT_TRUE (controller->chooserRequests[0].saving);
    EXPECT_TRUE (freshProject());
    EXPECT_EQ (settings().getIntValue (SettingsKeys::freshProjectUndoCount, 0), 0);
    // Saving a project does not make it the current path; that still names the picture. After
    // opening one, the path is the project's.
    EXPECT_EQ (imagePath(), fileA.getFullPathName());

    juce::MemoryBlock bytes;
    project.loadFileAsData (bytes);
    // The header read below is 12 bytes: a four-byte tag, then the picture's offset at 4 and its
    // length at 8, both little-endian.
    ASSERT_GT (bytes.getSize(), 12u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), "VER3");
    const auto offset = (size_t) juce::ByteOrder::littleEndianInt ((const char*) bytes.getData() + 4);
    const auto length = (size_t) juce::ByteOrder::littleEndianInt ((const char*) bytes.getData() + 8);
    // The picture is the last thing in the file, so where it starts plus its length must give the
    // file's size.
    EXPECT_EQ (offset + length, bytes.getSize());
    // 0xFF 0xD8 are the two bytes that open a JPEG stream, so the offset really points at the
    // picture.
    EXPECT_EQ ((unsigned char) bytes[offset], 0xFFu);
    EXPECT_EQ ((unsigned char) bytes[offset + 1], 0xD8u);

    open (fileB);
    setStrength (0.1f);
    // The second picture must not inherit the 300 by 150 set for the first, otherwise the check
    // after reopening would prove nothing.
    EXPECT_NEAR (controller->getDocument().getDpiX(), 72.0f, 0.1f);

    // Opened from the menu over the changed work: "Save changes?", answered "Don't Save".
    waitForRender();
    controller->chosenFiles.push_back (project);
    controller->openProject();
    EXPECT_EQ (controller->openQuestions, 1);
    EXPECT_EQ (controller->saveQuestions, 0) << "the layered mode's own question is not asked here";
    ASSERT_NE (controller->getFullSizePicture(), nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*controller->getFullSizePicture(), *pictureA));
    EXPECT_EQ (effectSettingsText(), saved);
    EXPECT_EQ (controller->getDocument().getDpiX(), 300.0f);
    EXPECT_EQ (controller->getDocument().getDpiY(), 150.0f);
    EXPECT_EQ (imagePath(), project.getFullPathName());
    EXPECT_TRUE (freshProject());
    // Position 0 means a single snapshot, that of the opening: the steps made on the previous
    // picture are gone.
    EXPECT_EQ (controller->getUndoStack().getPosition(), 0);
    EXPECT_TRUE (controller->alerts.isEmpty());

    // Saving again goes back into the opened project, without a chooser, through a temporary.
    setStrength (0.66f);
    const auto resaved = effectSettingsText();
    waitForRender();
    controller->saveProject (false);
    EXPECT_EQ (controller->chooserRequests.size(), 2u) << "the open dialog's and the first save's only";
    EXPECT_TRUE (freshProject());
    // No temporary is left in the folder once the project has been replaced.
    EXPECT_EQ (home.get().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);

    // Puts other work in between, so the second save is judged by what comes back from disk and
    // not by what was still loaded.
    open (fileB);
    waitForRender();
    ASSERT_TRUE (controller->openProjectFile (project));
    EXPECT_EQ (effectSettingsText(), resaved);
    EXPECT_TRUE (TestPictures::samePixels (*controller->getFullSizePicture(), *pictureA));
}

// Takes each way a save can come to nothing and checks that neither the save itself nor opening
// another project over unsaved work loses anything.
TEST_F (WorkspaceProjectsTest, UnsavedWorkSurvivesACancelledOrFailedSave)
{
    open (fileA);
    setStrength (0.3f);
    const auto project = home.getChildFile ("other.mvd");
    {
        // The project is made from the second picture, so its pixels later tell that it opened.
        // The first picture then returns with an unsaved change.
        open (fileB);
        saveProjectAs (project);
        ASSERT_TRUE (project.existsAsFile());
        open (fileA);
        setStrength (0.3f);
    }

    // A plain file used as a folder, so a project below it cannot be created. This gives a real
    // write failure next to the cancelled one.
    const auto blocker = home.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    struct Case { const char* what; juce::File chosen; int alerts; };
    const Case cases[] = {
        { "cancelled chooser", juce::File(), 0 },
        { "folder is a file", blocker.getChildFile ("work.mvd"), 1 },
    };

    for (const auto& c : cases)
    {
        controller->alerts.clear();
        waitForRender();
        const auto before = snapshot();
        // If the work counted as saved, no question would be asked and the rest of the case would
        // test nothing.
        ASSERT_FALSE (before.fresh);

        saveProjectAs (c.chosen);
        expectUnchanged (before, c.what);
        EXPECT_EQ (controller->alerts.size(), c.alerts) << c.what;

        // Opening a project from the menu, "Save" at the question: the picture's save is
        // cancelled or fails in the same way, so nothing opens.
        controller->openAnswer = WorkspaceController::SaveChangesAnswer::yes;
        // The queue is used in the order of the choosers: first the project to open, then the
        // target for saving the current picture.
        controller->chosenFiles.push_back (project);
        controller->chosenFiles.push_back (c.chosen);
        controller->openProject();
        expectUnchanged (before, c.what);
        // The alerts add up over the direct save and the save from the question: 2 * 0 for the
        // cancelled chooser, 2 * 1 for the failed write.
        EXPECT_EQ (controller->alerts.size(), 2 * c.alerts) << c.what;

        // Cancel at the question opens nothing either.
        controller->openAnswer = WorkspaceController::SaveChangesAnswer::cancel;
        controller->chosenFiles.push_back (project);
        controller->openProject();
        expectUnchanged (before, c.what);
    }

    // "Save" with a good target: the picture is saved, then the project opens.
    waitForRender();
    controller->openAnswer = WorkspaceController::SaveChangesAnswer::yes;
    controller->chosenFiles.push_back (project);
    // The "Save" of this question writes the picture, not a project, hence the ".png" target.
    controller->chosenFiles.push_back (home.getChildFile ("saved first.png"));
    controller->openProject();
    EXPECT_TRUE (home.getChildFile ("saved first.png").existsAsFile());
    EXPECT_EQ (imagePath(), project.getFullPathName());
    EXPECT_TRUE (TestPictures::samePixels (*controller->getFullSizePicture(), *pictureB));
    // Two questions in each of the two cases, answered "Save" and cancel, and one for the final
    // opening: 2 * 2 + 1 = 5.
    EXPECT_EQ (controller->openQuestions, 5);
}

// Each damaged file must be refused with a single alert, leaving the picture, its settings, its
// path and the saved state as they were.
TEST_F (WorkspaceProjectsTest, DamagedProjectsLeaveTheWorkAsItWas)
{
    open (fileA);
    // A real project supplies the bytes for the cut cases, so these begin with a correct header.
    saveProjectAs (home.getChildFile ("good.mvd"));
    juce::MemoryBlock good;
    ASSERT_TRUE (home.getChildFile ("good.mvd").loadFileAsData (good));

    open (fileB);
    setStrength (0.2f);
    controller->saveAnswer = WorkspaceController::SaveChangesAnswer::no;

    juce::Random random (3);
    juce::MemoryBlock noise (10000);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // Well-formed settings under the "VER2" tag with no picture among them, so the refusal has to
    // come from the missing picture and not from unreadable data.
    KwPropertySet noPicture;
    noPicture.setValue ("LayerCount", "1");
    juce::MemoryOutputStream ver2;
    ver2.write ("VER2", 4);
    noPicture.writeBinaryPairs (ver2);

    // Four bytes stand where the tag would be, followed by XML with nested entities, where b is
    // four times eight letters, or 32, and elements that are never closed.
    const juce::String hostile = juce::String ("abcd")
        + "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><plist><dict><key>&b;</key>";

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "empty", {} },
        { "tag only", juce::MemoryBlock ("VER3", 4) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "header only", juce::MemoryBlock (good.getData(), 12) },
        { "noise", noise },
        { "no picture", ver2.getMemoryBlock() },
        { "hostile xml", juce::MemoryBlock (hostile.toRawUTF8(), hostile.getNumBytesAsUTF8()) },
    };

    for (const auto& c : cases)
    {
        const auto file = home.getChildFile ("damaged.mvd");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        controller->alerts.clear();
        waitForRender();
        // Taken anew for each file, so a change is reported under the case that caused it.
        const auto before = snapshot();

        EXPECT_FALSE (controller->openProjectFile (file)) << c.what;
        expectUnchanged (before, c.what);
        EXPECT_EQ (controller->alerts.size(), 1) << c.what;
    }

    EXPECT_FALSE (controller->openProjectFile (home.getChildFile ("missing.mvd")));

    // Without a test answering it, the failure is shown in the workspace's own alert box.
    controller->GenericAppComponent::showFileAlert ("Open Project", "damaged");
    bool shown = false;

    for (auto* child : controller->getChildren())
        shown = shown || child->getName() == "fileErrorAlert";

    EXPECT_TRUE (shown);
}

// A width of 32768 is one more than the 32767 named in the alert, so this is the smallest width to
// be refused.
TEST_F (WorkspaceProjectsTest, PicturesTooLargeForAProjectAreRefused)
{
    open (fileA);
    // Set directly in the document, so the size is tested by the project's save and not by opening
    // a picture file.
    ASSERT_TRUE (controller->getDocument().setPicture (TestPictures::makeSolid (32768, 64, 0xFF0000FFu)));
    controller->getSettings()->setValue (SettingsKeys::freshProject, juce::String());
    const auto before = snapshot();

    saveProjectAs (home.getChildFile ("huge.mvd"));
    EXPECT_FALSE (home.getChildFile ("huge.mvd").exists());
    ASSERT_EQ (controller->alerts.size(), 1);
    EXPECT_TRUE (controller->alerts[0].contains ("32767"));
    expectUnchanged (before, "too large");
}

// Saves a TwoTone project and opens it while a Watercolor layer is in place, so the kind of effect
// has to change along with its settings.
TEST_F (WorkspaceProjectsTest, TheOpenCommandAsksForAProjectFile)
{
    open (fileA);
    waitForRender();
    controller->effectTypeChosen (1);
    waitForRender();
    // Random settings differ from the defaults, so a layer that was merely created anew would not
    // match.
    controller->randomizeCurrentEffect();
    const auto twoTone = effectSettingsText();
    saveProjectAs (home.getChildFile ("menu.mvd"));
    open (fileB);
    waitForRender();

    controller->chosenFiles.push_back ({});
    controller->openProject();   // cancelled
    EXPECT_EQ (imagePath(), fileB.getFullPathName());
    // The first request came from saving the project, so the open command's own is at index 1.
    ASSERT_EQ (controller->chooserRequests.size(), 2u);
    EXPECT_EQ (controller->chooserRequests[1].title, "Image Selection");
    EXPECT_EQ (controller->chooserRequests[1].pattern, "*mvd;");
    EXPECT_FALSE (controller->chooserRequests[1].saving);

    // Returns to the other effect type first; otherwise a project that restores only the numbers
    // could pass.
    controller->effectTypeChosen (0);
    waitForRender();
    ASSERT_EQ (controller->getLayerStack()->getEffectLayer()->getClassName(), "Watercolor");
    controller->saveAnswer = WorkspaceController::SaveChangesAnswer::no;
    controller->chosenFiles.push_back (home.getChildFile ("menu.mvd"));
    controller->openProject();
    EXPECT_EQ (imagePath(), home.getChildFile ("menu.mvd").getFullPathName());
    EXPECT_EQ (effectSettingsText(), twoTone);
    EXPECT_EQ (controller->getLayerStack()->getNumLayers(), 2);
    EXPECT_TRUE (TestPictures::samePixels (*controller->getFullSizePicture(), *pictureA));
}

// The same drop is made twice with only dropsProjects changed, so the difference in outcome comes
// from that switch.
TEST_F (WorkspaceProjectsTest, ADroppedProjectOpensAsAProjectOnlyWhereProjectsAreAccepted)
{
    open (fileA);
    saveProjectAs (home.getChildFile ("dropped.mvd"));
    open (fileB);
    waitForRender();
    const juce::StringArray drop (home.getChildFile ("dropped.mvd").getFullPathName());

    controller->filesDropped (drop, 10, 10);   // this product: the picture opener, which refuses it
    EXPECT_EQ (imagePath(), fileB.getFullPathName());

    controller->dropsProjects = true;
    controller->filesDropped (drop, 10, 10);
    EXPECT_EQ (imagePath(), home.getChildFile ("dropped.mvd").getFullPathName());
    EXPECT_TRUE (TestPictures::samePixels (*controller->getFullSizePicture(), *pictureA));
}

// "Save Image?" is the program's question box, in its own modal loop: Return saves, Escape
// cancels, and "No" goes on without saving.
TEST_F (WorkspaceProjectsTest, SaveImageIsAskedInTheProgramsQuestionBox)
{
    StandInScreen screen;

    using Answer = GenericAppComponent::SaveChangesAnswer;
    // The answer is kept as a function so that it is arranged just before its own question.
    // Building the table must not yet press or click anything.
    struct Case { std::function<std::shared_ptr<QuestionBoxAnswer::Seen>()> answer; Answer expected; };
    const Case cases[] = {
        { [] { return QuestionBoxAnswer::pressKey (juce::KeyPress (juce::KeyPress::returnKey)); }, Answer::yes },
        { [] { return QuestionBoxAnswer::pressKey (juce::KeyPress (juce::KeyPress::escapeKey)); }, Answer::cancel },
        { [] { return QuestionBoxAnswer::clickButton ("No"); }, Answer::no },
    };

    for (const auto& c : cases)
    {
        const auto seen = c.answer();
        // Named by its class to reach the program's own question, in place of the answer the test
        // controller would give.
        EXPECT_EQ (controller->MorvaneAppComponent::askToSaveChanges(), c.expected);
        EXPECT_TRUE (seen->answered);
        EXPECT_EQ (seen->title, "Save Image?");
        EXPECT_EQ (seen->returnButton, "Yes");
        // Each case has to close its box, or the next answer could go to the wrong one.
        EXPECT_EQ (KwQuestionBox::getOpenBox(), nullptr);
    }
}

// A panel's picture row asks for its picture in the program's own file dialog (above the main
// window, names read as the system's bytes), never in the framework's.
TEST_F (WorkspaceProjectsTest, APictureRowAsksInTheProgramsFileDialog)
{
    // Records which of the two callbacks came and with what, so a choice and a cancelled chooser
    // can be told apart. It is declared before the row and therefore outlives it.
    struct Listener : public KwCustomImageComponentCallback
    {
        void pictureChanged (const KwRef<KwImageRgbaBytes>& picture, const juce::String& path) override
        {
            received = picture != nullptr;
            from = path;
        }

        void chooserCancelled() override { ++cancelled; }

        bool received = false;
        juce::String from;
        int cancelled = 0;
    } listener;

    KwCustomImageComponent row ("customImageComponent", "Picture");
    row.addListener (&listener);
    controller->chosenFiles.push_back (fileA);
    row.chooseFile();

    // The row was never handed the controller, yet its request arrives there, which shows that it
    // goes through the program's dialog.
    ASSERT_EQ (controller->chooserRequests.size(), 1u);
    EXPECT_EQ (controller->chooserRequests[0].title, "Image Selection");
    EXPECT_EQ (controller->chooserRequests[0].pattern, "*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    EXPECT_FALSE (controller->chooserRequests[0].saving);
    EXPECT_TRUE (listener.received);
    EXPECT_EQ (listener.from, fileA.getFullPathName());
    EXPECT_TRUE (row.holdsPicture());

    // The queue was emptied by the first choice, so this chooser gets no file and the listener is
    // told of a cancellation.
    row.chooseFile();   // cancelled
    EXPECT_EQ (controller->chooserRequests.size(), 2u);
    EXPECT_EQ (listener.cancelled, 1);
}

// Builds the chooser directly from a request, so it has no fixture to rely on for its setup.
TEST (WorkspaceFileChooser, OffersTheTableOfTheRequest)
{
    // Starts JUCE for this test. Being declared first it is destroyed last, after both choosers,
    // which need it as components.
    juce::ScopedJuceInitialiser_GUI gui;
    TestFiles::ScratchFolder folder;

    FileChooserRequest request;
    request.title = "Save Project Location";
    request.pattern = "*.mvd;";
    request.saving = true;
    request.startingFile = folder.getChildFile ("project.mvd");

    WorkspaceFileChooser chooser (request);
    // The semicolon at the end of the pattern must not add an empty entry to the list.
    ASSERT_EQ (chooser.getTypeList().getNumItems(), 1);
    EXPECT_TRUE (chooser.getTypeList().getItemText (0).startsWith ("Project"));
    // When saving, the starting file is already the proposed choice.
    EXPECT_EQ (chooser.getChosenFile(), folder.getChildFile ("project.mvd"));

    FileChooserRequest open;
    open.pattern = "*.jpg;*.jpeg;*.png;*.tiff;*.tif";
    // A folder and no file, so there is nothing to propose, and picking another type does not make
    // a choice either.
    open.startingFile = folder.get();
    WorkspaceFileChooser pictures (open);
    // The five endings are offered as four entries, so the list does not follow the pattern one to
    // one.
    EXPECT_EQ (pictures.getTypeList().getNumItems(), 4);
    EXPECT_EQ (pictures.getTypeList().getSelectedItemIndex(), 0);
    pictures.selectType (2);
    EXPECT_EQ (pictures.getTypeList().getSelectedItemIndex(), 2);
    EXPECT_EQ (pictures.getChosenFile(), juce::File());   // nothing chosen yet
}
