/*
 * Drives the new-project wizard through its fields, buttons and mouse handlers, then checks the
 * project record its owner receives and the settings its host stores. Each test opens the wizard
 * through one fixture, which holds the host, the owner and a safe pointer to the wizard. The
 * wizard deletes itself when it finishes or is dismissed, so that pointer turning null is how a
 * test sees the end, and the raw pointer must not be used after it. Button clicks take effect only
 * once messages are pumped, while handlers called directly act at once. Values meant to be
 * restored must be stored before the wizard is opened.
 */
#include "../DormantPanelTestSupport.h"

#include "dormant/panels/colour/KwColorButtons.h"
#include "dormant/panels/wizards/KwNewProjectItems.h"
#include "dormant/panels/wizards/KwNewProjectWizard.h"
#include "panels/GenericImageList.h"
#include "widgets/KwLabel.h"
#include "widgets/KwLabelSlider.h"
#include "widgets/SegmentController.h"

namespace
{
    // Takes ownership of every record handed over, so a test can still read it after the wizard
    // that made it has been deleted. The two counters show how often the wizard reported closing
    // or asked for an existing project.
    struct Owner : public KwNewProjectWizardCallback
    {
        void createNewProject (KwNewProjectSettings* settings) override { created.emplace_back (settings); }
        void newProjectWizardClosed (KwNewProjectWizard*) override { ++closed; }
        void openProjectRequested (KwNewProjectWizard*) override { ++openRequests; }
        std::vector<std::unique_ptr<KwNewProjectSettings>> created;
        int closed = 0;
        int openRequests = 0;
    };

    /** The picture row with a chooser that answers at once (an empty File: cancelled). */
    struct ScriptedPictureRow : public KwCustomImageComponent
    {
        ScriptedPictureRow() : KwCustomImageComponent ("customImageComponent", "") {}
        // The answer is delivered inside this call, before it returns, so a test can check the
        // outcome right after selecting the picture segment, without pumping messages.
        void runFileChooser (std::function<void (const juce::File&)> done) override { ++opened; done (answer); }
        juce::File answer;
        int opened = 0;
    };

    struct TestWizard : public KwNewProjectWizard
    {
        using KwNewProjectWizard::KwNewProjectWizard;
        // The caller gets ownership of the row, and the test keeps only a plain pointer to it.
        // That pointer is null until the wizard asks for its picture row, so an answer can be
        // scripted only after the wizard has been opened.
        std::unique_ptr<KwCustomImageComponent> createPictureComponent() override
        {
            auto row = std::make_unique<ScriptedPictureRow>();
            scripted = row.get();
            return row;
        }
        ScriptedPictureRow* scripted = nullptr;
    };

    struct Fixture
    {
        Fixture()
        {
            WidgetTest::ensureKitPictures();
        }

        // Opens the wizard with the given number of tips, each a flat picture with a matching
        // caption; 0 gives two empty lists. The bounds are set and the wizard joins the workspace
        // before its panel is built. Settings a test wants restored have to be in place before
        // this call.
        TestWizard* open (int tips = 3)
        {
            std::vector<juce::Image> pictures;
            juce::StringArray captions;
            for (int i = 0; i < tips; ++i)
            {
                pictures.push_back (DormantPanelTest::solidPicture (40, 30, juce::Colour::fromHSV ((float) i / 4.0f, 0.7f, 0.8f, 1.0f)));
                captions.add ("Tip " + juce::String (i));
            }
            wizard = new TestWizard (&owner, pictures, captions, "https://example.org/more");
            alive = wizard;
            wizard->setBounds (0, 0, 880, 520);
            host.workspace.addAndMakeVisible (wizard);
            wizard->buildPanel();
            return wizard;
        }

        ~Fixture()
        {
            // A wizard that finished has already cleared the safe pointer, and deleting null does
            // nothing, so there is no double delete. This body runs before the members are
            // destroyed, so a wizard still open goes while its host and owner exist.
            delete alive.getComponent();   // a wizard the test left open (the workspace does not own it)
        }

        juce::PropertySet& settings() { return host.settings; }

        DormantPanelTest::HostController host;
        Owner owner;
        TestWizard* wizard = nullptr;
        // Becomes null by itself when the component is deleted, whereas the plain pointer above
        // keeps its old address.
        juce::Component::SafePointer<juce::Component> alive;
    };

    // Sends press and release at the same point straight to the component, which makes a complete
    // click without the message loop.
    void releaseOn (juce::Component& c, float x, float y)
    {
        auto e = WidgetTest::mouseEventAt (c, x, y);
        c.mouseDown (e);
        c.mouseUp (e);
    }
}

TEST (KwNewProjectWizard, FreshSettingsGiveWideColourWhiteAndHandTheRecordOver)
{
    Fixture f;
    auto* w = f.open();
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*w), "new-project-wizard.png");

    EXPECT_EQ (w->backgroundMode, 1);
    EXPECT_EQ (w->backgroundControl->getSegmentController().getSelectedIndex(), 1);
    EXPECT_TRUE (w->colourPicker->isVisible());
    EXPECT_FALSE (w->imageList->isVisible());
    EXPECT_FALSE (w->pictureComponent->isVisible());
    EXPECT_TRUE (w->sizeTiles[2]->isSelected());
    EXPECT_FALSE (w->sizeTiles[3]->isSelected());
    EXPECT_FALSE (w->customSizePanel->isVisible());
    // This is the strip's position with the custom size panel hidden; the test with stored size
    // mode 7 expects the same figure.
    EXPECT_EQ (w->startStrip->getY(), 343);
    EXPECT_EQ (w->textureName, "sketch01");
    EXPECT_EQ (w->tipDots.size(), 3u);

    // The click is only queued here. The record and the deletion can be checked after the pump on
    // the next line.
    w->doneButton->triggerClick();
    WidgetTest::pumpMessages();
    ASSERT_EQ (f.owner.created.size(), 1u);
    // Refers to the record owned by the test's owner, so it stays valid although the wizard is
    // gone by now.
    const auto& s = *f.owner.created[0];
    EXPECT_EQ (s.width, 3360);
    EXPECT_EQ (s.height, 2376);
    EXPECT_EQ (s.backgroundMode, 1);
    EXPECT_EQ (s.backgroundColour, 0xffffffffu);
    EXPECT_EQ (s.textureName, "sketch01");
    EXPECT_EQ (s.imagePath, "");
    EXPECT_EQ (f.owner.closed, 1);
    EXPECT_EQ (f.alive, nullptr);
}

TEST (KwNewProjectWizard, CustomSizeIsTypedStoredAndSizesBelowOneAreRefused)
{
    Fixture f;
    auto* w = f.open();
    // Tile 3 is the custom size. Releasing on it stores the mode and shows the panel at once,
    // before any number is typed.
    releaseOn (*w->sizeTiles[3], 5.0f, 5.0f);
    EXPECT_EQ (f.settings().getIntValue ("newProjectWizardCurrentSelectedSizeMode"), 3);
    EXPECT_TRUE (w->customSizePanel->isVisible());
    // With no custom width stored, the field starts from 3360, the width that the wide tile gives.
    EXPECT_EQ (w->widthItem->getLabel()->getText(), "3360");

    // The editor's filter keeps at most four characters of digits and signs.
    w->widthItem->beginEditing();
        WidgetTest::pumpMessages();   // the editor settles before the user types
    auto* editor = w->widthItem->getEditor();
    struct Typed { const char* typed; const char* kept; };
    // Letters are dropped before the length is cut: "15x00" has five characters, and cutting first
    // would leave "150" instead of "1500". The order of the entries matters too, because the text
    // left by the last one is committed below.
    for (const auto& t : std::vector<Typed> { { "12345", "1234" }, { "a", "" }, { "-999", "-999" }, { "15x00", "1500" } })
    {
        // Selecting everything makes the insertion replace the previous entry; otherwise the old
        // characters would count towards the four allowed.
        editor->selectAll();
        editor->insertTextAtCaret (t.typed);
        EXPECT_EQ (editor->getText(), t.kept) << t.typed;
    }
    w->widthItem->textEditorReturnKeyPressed (*editor);
    EXPECT_EQ (w->projectWidth, 1500);
    EXPECT_EQ (f.settings().getIntValue ("newProjectWizardCustomWidth"), 1500);
    EXPECT_EQ (f.settings().getIntValue ("newProjectWizardCurrentSelectedSizeMode"), 3);
    EXPECT_TRUE (w->sizeTiles[3]->isSelected());

    // 0 and "-999" are refused: the wizard stays open and hands nothing over.
    for (auto typed : { "0", "-999" })
    {
        w->heightItem->beginEditing();
        WidgetTest::pumpMessages();   // the editor settles before the user types

        w->heightItem->getEditor()->setText (typed, true);
        w->heightItem->textEditorReturnKeyPressed (*w->heightItem->getEditor());
        w->doneButton->triggerClick();
        WidgetTest::pumpMessages();
        EXPECT_TRUE (f.owner.created.empty()) << typed;
        // Refusing the height leaves the width that was committed earlier untouched.
        EXPECT_EQ (w->widthItem->getLabel()->getText(), "1500") << typed;
        // The next round and the steps after the loop use the same wizard, so it has to survive
        // each refusal.
        EXPECT_NE (f.alive, nullptr) << typed;
    }

    w->heightItem->beginEditing();
        WidgetTest::pumpMessages();   // the editor settles before the user types
    // A leading plus sign is accepted and takes up one of the four characters; the text is read as
    // 900.
    w->heightItem->getEditor()->setText ("+900", true);
    w->heightItem->textEditorReturnKeyPressed (*w->heightItem->getEditor());
    ASSERT_EQ (w->projectHeight, 900) << w->heightItem->getLabel()->getText();
    ASSERT_EQ (w->projectWidth, 1500);
    w->doneButton->triggerClick();
    WidgetTest::pumpMessages();
    ASSERT_EQ (f.owner.created.size(), 1u);
    EXPECT_EQ (f.owner.created[0]->width, 1500);
    EXPECT_EQ (f.owner.created[0]->height, 900);
}

TEST (KwNewProjectWizard, ATilePressSetsTheIgnoreFlagSoTheEditEndsQuietly)
{
    // The flag works once: pressing a tile sets it, and the next focus loss clears it without
    // committing the typed text. Without it, the pending 1234 would be taken as a custom width and
    // pull the selection away from the tile just pressed.
    Fixture f;
    auto* w = f.open();
    releaseOn (*w->sizeTiles[3], 5.0f, 5.0f);
    w->widthItem->beginEditing();
        WidgetTest::pumpMessages();   // the editor settles before the user types
    w->widthItem->getEditor()->setText ("1234", true);

    // Square is pressed while the width is being edited: the focus loss that follows is ignored.
    releaseOn (*w->sizeTiles[0], 5.0f, 5.0f);
    EXPECT_TRUE (w->ignoreNextFocusLoss);
    // The focus loss is reported by hand, so the test does not depend on real keyboard focus.
    w->widthItem->textEditorFocusLost (*w->widthItem->getEditor());
    EXPECT_FALSE (w->ignoreNextFocusLoss);
    EXPECT_TRUE (w->sizeTiles[0]->isSelected());
    EXPECT_FALSE (w->sizeTiles[3]->isSelected()) << "the edit did not switch back to Custom";
    // 3000 is the width of the square tile, so the typed 1234 was dropped.
    EXPECT_EQ (w->projectWidth, 3000);

    // A press dragged off a tile and released outside selects nothing.
    auto* tall = w->sizeTiles[1];
    tall->mouseDown (WidgetTest::mouseEventAt (*tall, 5.0f, 5.0f));
    tall->mouseDrag (WidgetTest::mouseEventAt (*tall, 90.0f, 5.0f));
    // Leaving the tile already ends the press during the drag, so the release that follows finds
    // nothing to select.
    EXPECT_FALSE (tall->isPressed());
    tall->mouseUp (WidgetTest::mouseEventAt (*tall, 90.0f, 5.0f));
    EXPECT_FALSE (tall->isSelected());
    EXPECT_EQ (w->sizeMode, 0);

    // A selected tile ignores the mouse.
    releaseOn (*w->sizeTiles[0], 5.0f, 5.0f);
    EXPECT_FALSE (w->sizeTiles[0]->isPressed());
}

TEST (KwNewProjectWizard, ADropHandsOverTheFirstPictureAndDeletesTheWizard)
{
    Fixture f;
    auto* w = f.open();
    // The text file comes first on purpose: the drop has to skip it and take the first picture,
    // not the first file. One picture in the list is enough to make the wizard interested.
    const juce::StringArray files { "/tmp/notes.txt", "/tmp/a.jpg", "/tmp/b.png" };
    EXPECT_TRUE (w->isInterestedInFileDrag (files));
    EXPECT_FALSE (w->isInterestedInFileDrag ({ "/tmp/notes.txt" }));
    // The handover and the deletion both happen inside this call, which is why no messages are
    // pumped before the checks.
    w->filesDropped (files, 10, 10);
    ASSERT_EQ (f.owner.created.size(), 1u);
    EXPECT_EQ (f.owner.created[0]->backgroundMode, 0);
    EXPECT_EQ (f.owner.created[0]->imagePath, "/tmp/a.jpg");
    EXPECT_EQ (f.alive, nullptr);
    EXPECT_EQ (f.owner.closed, 1);
}

TEST (KwNewProjectWizard, StoredSizeModeSevenAndImageWithTheChooserCancelled)
{
    Fixture f;
    // These values are stored before opening, since the wizard reads them while it is set up. Mode
    // 7 matches no tile, so none is selected and the custom panel stays hidden, yet the stored
    // 1111 by 2222 still becomes the project size.
    f.settings().setValue ("newProjectWizardCurrentSelectedSizeMode", 7);
    f.settings().setValue ("newProjectWizardCustomWidth", 1111);
    f.settings().setValue ("newProjectWizardCustomHeight", 2222);
    auto* w = f.open();
    for (auto* tile : w->sizeTiles)
        EXPECT_FALSE (tile->isSelected());
    EXPECT_FALSE (w->customSizePanel->isVisible());
    EXPECT_EQ (w->startStrip->getY(), 343);
    EXPECT_EQ (w->projectWidth, 1111);
    EXPECT_EQ (w->projectHeight, 2222);

    // "Image" opens the chooser; cancelling it falls back to "Color" and stores mode 1.
    f.settings().setValue ("newProjectWizardBackgroundMode", 2);
    // Segment 0 asks for a picture. The scripted answer is still an empty file, which counts as
    // cancelled. The 2 stored just before differs from the expected 1, so the check below shows
    // that the cancel itself wrote the mode.
    w->backgroundControl->segmentSelected (0, nullptr);
    EXPECT_EQ (w->scripted->opened, 1);
    EXPECT_EQ (w->backgroundMode, 1);
    EXPECT_EQ (w->backgroundControl->getSegmentController().getSelectedIndex(), 1);
    EXPECT_TRUE (w->colourPicker->isVisible());
    EXPECT_EQ (f.settings().getIntValue ("newProjectWizardBackgroundMode"), 1);

    // "Paper" shows the image list and stores mode 2.
    w->backgroundControl->segmentSelected (2, nullptr);
    EXPECT_TRUE (w->imageList->isVisible());
    EXPECT_EQ (f.settings().getIntValue ("newProjectWizardBackgroundMode"), 2);
}

TEST (KwNewProjectWizard, TipsPageAndOtherButtonsAskTheOwnerOrTheHost)
{
    Fixture f;
    auto* w = f.open (3);
    const auto caption = [w] { return w->captionLabel->getText(); };
    // Setting the field directly does not update the arrows, so the call on the next line is
    // needed before their state is checked.
    w->currentTip = 0;                      // the first tip is drawn at random
    w->controlChanged (w->colourPicker);    // any other sender refreshes the arrows
    EXPECT_FALSE (w->leftButton->isEnabled());
    // Both clicks are queued and delivered by one pump, taking the tip from 0 through 1 to 2.
    w->rightButton->triggerClick();
    w->rightButton->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (w->currentTip, 2);
    EXPECT_EQ (caption(), "Tip 2");
    EXPECT_FALSE (w->rightButton->isEnabled());
    EXPECT_TRUE (w->leftButton->isEnabled());
    // The handler is called directly because a disabled button would swallow a click; this
    // exercises the limit inside the handler itself.
    w->controlChanged (w->rightButton);   // at the last tip: nothing
    EXPECT_EQ (w->currentTip, 2);

    w->urlButton->triggerClick();
    w->openProjectButton->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (f.host.count ("open:https://example.org/more"), 1);
    EXPECT_EQ (f.owner.openRequests, 1);

    // A release over the canvas closes the wizard without a project.
    f.host.canvas.mouseUp (WidgetTest::mouseEventAt (f.host.canvas, 10.0f, 10.0f));
    auto e = WidgetTest::mouseEventAt (f.host.canvas, 10.0f, 10.0f);
    // The event is built for the canvas but handed to the wizard. Calling the canvas's own handler
    // directly, as above, does not reach any mouse listeners.
    w->mouseUp (e);
    EXPECT_EQ (f.alive, nullptr);
    EXPECT_TRUE (f.owner.created.empty());
}

TEST (KwNewProjectWizard, WithoutTipsNothingReadsAMissingTip)
{
    Fixture f;
    auto* w = f.open (0);
    EXPECT_EQ (w->currentTip, 0);
    EXPECT_TRUE (w->tipDots.empty());
    // Both arrow handlers are called directly, and the index has to stay at 0 rather than move to
    // 1 or -1, as there is no picture or caption to look up.
    w->controlChanged (w->rightButton);
    w->controlChanged (w->leftButton);
    EXPECT_EQ (w->currentTip, 0);
    EXPECT_FALSE (w->leftButton->isEnabled());
    (void) DormantWidgetTest::snapshot (*w);   // paints the empty tip area

    w->doneButton->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (f.owner.created.size(), 1u);
}

#include "imaging/formats/ImageFormats.h"

TEST (KwNewProjectWizard, AChosenPictureHidesTheWizardAndFinishesItFromTheTimer)
{
    Fixture f;
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("photo.png");
    ASSERT_TRUE (writeImageToFile (DormantPanelTest::solidPicture (30, 20, juce::Colours::teal), file).wasOk());

    auto* w = f.open();
    // The answer is set after opening because the scripted row does not exist earlier.
    w->scripted->answer = file;
    w->backgroundControl->segmentSelected (0, nullptr);
    EXPECT_EQ (w->scripted->opened, 1);
    // No messages have run since the choice, so the wizard still exists here and may be asked
    // whether it is visible.
    EXPECT_FALSE (w->isVisible()) << "hidden at once, finished from the timer";
    // The deletion needs the message loop to run. A timeout stops the test here, before it reads a
    // record that was never handed over.
    ASSERT_TRUE (DormantPanelTest::pumpUntil ([&] { return f.alive == nullptr; }));
    ASSERT_EQ (f.owner.created.size(), 1u);
    EXPECT_EQ (f.owner.created[0]->backgroundMode, 0);
    EXPECT_EQ (f.owner.created[0]->imagePath, file.getFullPathName());
}
