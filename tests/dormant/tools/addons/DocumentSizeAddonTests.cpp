/*
 * Drives the size pop-over of a document size add-on from opening to closing, inside a small main
 * window built for the test. The gate decides whether the box may open and receives the size
 * chosen; the workspace controller starts and ends the box's modal state and logs both calls.
 * Tests type into the two editors through their input filter and click the apply button. Clicks
 * and the deletion of the box are carried out by the message loop, so the helpers run it before
 * results are read.
 */
#include "../OverlaySnapshot.h"

#include "dormant/tools/addons/DocumentSizeAddon.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

#include <gtest/gtest.h>

namespace
{
    /** A workspace controller whose main window is an 800 x 600 component holding the anchor. */
    struct MainWindowController : public KwWorkspaceController
    {
        juce::Component main, anchor;
        juce::StringArray calls;

        MainWindowController()
        {
            main.setBounds (0, 0, 800, 600);
            anchor.setBounds (100, 40, 120, 30);
            main.addAndMakeVisible (anchor);
            // Registers this object as the shared workspace controller. The destructor clears the
            // registration, so no pointer to a dead controller stays behind for the next test.
            setInstance (this);
        }

        ~MainWindowController() override { setInstance (nullptr); }

        juce::Component& getWorkspaceComponent() override { return main; }
        juce::Component* getMainWindowComponent() override { return &main; }
        bool isAlertFlagSet() const override { return false; }

        void beginModal (juce::Component* c, bool) override
        {
            calls.add ("begin");
            // A box that is already modal is not entered a second time, but the call is still
            // logged, so the log counts requests and not state changes.
            if (! c->isCurrentlyModal (false))
                c->enterModalState (false);
        }

        void endModal (juce::Component* c) override
        {
            calls.add ("end");
            c->exitModalState (0);
        }
    };

    // Stands in for the owner of the document: it allows or refuses the opening and keeps each
    // size it is told.
    struct RecordingGate : public DocumentSizeAddonGate
    {
        bool allow = true;
        std::vector<DocumentSizeRecord> reports;
        bool boxClosedBeforeReport = false;

        bool maySizePopOverOpen (DocumentSizeAddon&) override { return allow; }

        void documentSizeChosen (DocumentSizeAddon& addon, const DocumentSizeRecord& size) override
        {
            reports.push_back (size);
            // Looks at the box at the very moment of the report. It must still exist but be
            // hidden, because closing comes first and deletion follows later from the message
            // loop.
            boxClosedBeforeReport = addon.getCallOut() != nullptr && ! addon.getCallOut()->isVisible();
        }
    };

    struct DocumentSizeFixture : public testing::Test
    {
        // The add-on is declared last so that it is destroyed first, while the controller and the
        // gate it uses still exist.
        MainWindowController controller;
        RecordingGate gate;
        DocumentSizeAddon addon;

        DocumentSizeFixture()
        {
            addon.gate = &gate;
            addon.documentWidth = 1500.0f;
            addon.documentHeight = 1000.0f;
            addon.setAnchor (&controller.anchor, { 0, 0, 120, 30 });
        }

        void open()
        {
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE (addon.showSizePopOver());
            ASSERT_NE (addon.getCallOut(), nullptr);
        }

        /** Replaces an editor's text by typing it, through the editor's input filter. */
        static void type (juce::TextEditor& editor, const juce::String& text)
        {
            // Selecting everything first makes the insertion replace the old text; an empty string
            // then simply clears the editor.
            editor.selectAll();
            editor.insertTextAtCaret (text);
        }

        void apply()
        {
            auto* button = dynamic_cast<juce::Button*> (findApplyButton());
            ASSERT_NE (button, nullptr);
            // triggerClick only posts a message, so the button acts once the loop below has run.
            button->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        juce::Component* findApplyButton() const
        {
            // Needs an open pop-over, since the content is searched without a null check. The
            // button is found by its component name.
            for (auto* child : addon.getPopOverContent()->getChildren())
                if (child->getName() == "applyButton")
                    return child;
            return nullptr;
        }

        /** Runs the message loop until the pop-over's box is gone (deadline 2 s). */
        bool waitForBoxDeleted()
        {
            // The box is not deleted within the call that closes it, so this polls in steps of 5
            // ms. The deadline turns a box that never goes away into a failed check instead of a
            // hang.
            const auto deadline = juce::Time::getMillisecondCounter() + 2000;
            while (addon.getCallOut() != nullptr && juce::Time::getMillisecondCounter() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            return addon.getCallOut() == nullptr;
        }
    };
}

TEST_F (DocumentSizeFixture, ApplyClosesThenReportsTheTypedSize)
{
    open();
    auto* box = addon.getCallOut();
    // The box is a child of the main window, not a window of its own on the desktop.
    EXPECT_EQ (box->getParentComponent(), &controller.main);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_EQ (controller.calls, juce::StringArray ("begin"));

    type (*addon.getWidthEditor(), "1200");
    type (*addon.getHeightEditor(), "800");
    apply();

    ASSERT_EQ (gate.reports.size(), 1u);
    EXPECT_EQ (gate.reports[0].width, 1200);
    EXPECT_EQ (gate.reports[0].height, 800);
    EXPECT_EQ (gate.reports[0].scale, 1.0f);
    EXPECT_EQ (gate.reports[0].extra, 0);
    EXPECT_TRUE (gate.boxClosedBeforeReport);
    // One "end" for the one "begin": applying must leave the modal state exactly once.
    EXPECT_EQ (controller.calls, juce::StringArray ("begin", "end"));
    EXPECT_TRUE (waitForBoxDeleted());
}

TEST_F (DocumentSizeFixture, EditorsShowWholeNumbersAndRefuseLettersAndAFifthCharacter)
{
    addon.documentWidth = 1500.0f;
    // Not a whole number on purpose: it has to be rounded to 1000, where cutting off the fraction
    // would show 999.
    addon.documentHeight = 999.6f;
    open();
    auto& width = *addon.getWidthEditor();
    EXPECT_EQ (width.getText(), "1500");
    EXPECT_EQ (addon.getHeightEditor()->getText(), "1000");

    width.moveCaretToEnd();
    width.insertTextAtCaret ("a");
    EXPECT_EQ (width.getText(), "1500");

    type (width, "12");
    width.moveCaretToEnd();
    // The letter has to go before the length is limited: "3a45" becomes "345", and two places are
    // free after "12", which gives "1234". Limiting first would keep "3a" and end at "123".
    width.insertTextAtCaret ("3a45");
    EXPECT_EQ (width.getText(), "1234");

    // The selected text is being replaced, so its length does not count and four of the five
    // digits fit.
    type (*addon.getHeightEditor(), "98765");
    EXPECT_EQ (addon.getHeightEditor()->getText(), "9876");
}

TEST_F (DocumentSizeFixture, OnlySizesFromOneTo9999AreReported)
{
    // A reportedWidth of 0 marks a pair that must be refused; it can never be a real result, as
    // sizes start at 1.
    struct Case { const char* width; const char* height; int reportedWidth; };
    // Signs pass the editor's filter, so these texts reach the check made on apply. A sign alone,
    // a sign between digits and an empty text are refused, while "+12" reads as 12 and "0800" as
    // 800. Either side being out of range refuses the pair.
    const Case cases[] = {
        { "-800", "800", 0 }, { "0", "800", 0 }, { "--", "800", 0 }, { "+", "800", 0 }, { "", "800", 0 },
        { "12-3", "800", 0 }, { "800", "0", 0 }, { "800", "-1", 0 },
        { "1", "800", 1 }, { "9999", "800", 9999 }, { "+12", "800", 12 }, { "0800", "800", 800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + c.height);
        gate.reports.clear();
        // After a refused case the previous box is still open, so this call also replaces an open
        // box on most rounds.
        open();
        type (*addon.getWidthEditor(), c.width);
        type (*addon.getHeightEditor(), c.height);
        apply();

        if (c.reportedWidth == 0)
        {
            EXPECT_TRUE (gate.reports.empty());
            ASSERT_NE (addon.getCallOut(), nullptr);
            // Refusing leaves the box open and modal, so the user can correct the numbers.
            EXPECT_TRUE (addon.getCallOut()->isVisible());
            EXPECT_TRUE (addon.getCallOut()->isCurrentlyModal (false));
        }
        else
        {
            ASSERT_EQ (gate.reports.size(), 1u);
            EXPECT_EQ (gate.reports[0].width, c.reportedWidth);
            EXPECT_EQ (gate.reports[0].height, 800);
            EXPECT_TRUE (waitForBoxDeleted());
        }
    }
}

TEST_F (DocumentSizeFixture, ReopeningRebuildsOneSetOfControlsAndClosesTheOldBox)
{
    open();
    // A SafePointer becomes null when its component is deleted. A raw pointer would dangle, and
    // could even match the address of the new box.
    juce::Component::SafePointer<KwCallOutBox> first (addon.getCallOut());
    addon.documentWidth = 640.0f;
    open();

    EXPECT_EQ (first.getComponent(), nullptr);
    // Two would mean that the old box had gone without leaving the modal state.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    auto* content = addon.getPopOverContent();
    EXPECT_EQ (content->getName(), "DocumentSizeAddonPopOverComp");
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (20, 20, 230, 80));   // inside the box's border

    int labels = 0, editors = 0, buttons = 0;
    for (auto* child : content->getChildren())
    {
        // Each comparison adds 1 when the child has that type and 0 otherwise.
        labels += dynamic_cast<KwLabel*> (child) != nullptr;
        editors += dynamic_cast<juce::TextEditor*> (child) != nullptr;
        buttons += dynamic_cast<KwThreeImageButton*> (child) != nullptr;
    }
    // Two labels, two editors and one button make five; controls left over from the first opening
    // would raise this.
    EXPECT_EQ (content->getNumChildComponents(), 5);
    EXPECT_EQ (labels, 2);
    EXPECT_EQ (editors, 2);
    EXPECT_EQ (buttons, 1);
    // The width changed between the two openings, so the editors must be filled anew each time the
    // pop-over opens.
    EXPECT_EQ (addon.getWidthEditor()->getText(), "640");
    EXPECT_EQ (findApplyButton()->getBounds(), juce::Rectangle<int> (128, 47, 92, 23));
}

TEST_F (DocumentSizeFixture, ARefusingGateOrEscapeReportsNothing)
{
    gate.allow = false;
    EXPECT_FALSE (addon.showSizePopOver());
    EXPECT_EQ (addon.getCallOut(), nullptr);
    // The refusal comes before anything modal begins, so not even a "begin" is logged.
    EXPECT_TRUE (controller.calls.isEmpty());

    gate.allow = true;
    open();
    // The key goes straight to the box. Closing this way ends the modal state like apply does, but
    // gives the gate no size.
    EXPECT_TRUE (addon.getCallOut()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (waitForBoxDeleted());
    EXPECT_TRUE (gate.reports.empty());
    EXPECT_EQ (controller.calls, juce::StringArray ("begin", "end"));
}

TEST_F (DocumentSizeFixture, AnAddonDeletedWhileOpenEndsTheModalState)
{
    // Uses an add-on of its own on the heap, because the fixture's member cannot be deleted in the
    // middle of a test.
    auto owned = std::make_unique<DocumentSizeAddon>();
    owned->gate = &gate;
    owned->setAnchor (&controller.anchor, { 0, 0, 120, 30 });
    ASSERT_TRUE (owned->showSizePopOver());
    owned.reset();

    // Gives the loop time to finish any closing work still queued when the add-on was destroyed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (controller.main.getNumChildComponents(), 1);   // only the anchor
}

TEST_F (DocumentSizeFixture, SnapshotShowsTheBubbleWithBothSizes)
{
    open();
    auto* box = addon.getCallOut();
    const auto snapshot = box->createComponentSnapshot (box->getLocalBounds());
    keepSnapshot (snapshot, "DocumentSizePopOver");

    // The bubble's grey around the content, and the width's digits drawn in its editor.
    const auto content = addon.getPopOverContent()->getBounds();
    EXPECT_EQ (snapshot.getPixelAt (content.getX() + 2, content.getBottom() - 2).getRed(), 59);

    // The editor's bounds are relative to the content and the snapshot's to the box, so the
    // content's position is added.
    const auto editor = addon.getWidthEditor()->getBounds() + content.getPosition();
    int textPixels = 0;
    // Stays 3 pixels inside the editor so that its border does not count as text. Pixels brighter
    // than 200 are taken as digits.
    for (int y = editor.getY() + 3; y < editor.getBottom() - 3; ++y)
        for (int x = editor.getX() + 3; x < editor.getRight() - 3; ++x)
            textPixels += brightnessAt (snapshot, x, y) > 200;
    EXPECT_GT (textPixels, 20);
}
