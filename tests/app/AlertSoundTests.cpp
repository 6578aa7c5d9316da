#include "app/QuorMainWindow.h"
#include "panels/PresetManager.h"
#include "support/StandInScreen.h"
#include "widgets/AlertBell.h"
#include "widgets/KwAlertComponent.h"
#include "WorkspaceTestSupport.h"

namespace
{
    int rings = 0;

    /** Stands in for the display's bell while it lives: counts the rings that reach it. */
    struct CountedBell
    {
        CountedBell() { rings = 0; previous = AlertBell::setRinger ([] { ++rings; }); }
        ~CountedBell() { AlertBell::setRinger (previous); }
        AlertBell::Ringer previous;
    };

    KwAlertComponent* findAlert (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* alert = dynamic_cast<KwAlertComponent*> (child))
                return alert;
        return nullptr;
    }
}

using AlertSoundTest = BuiltWorkspaceTest;

// A click beside a modal component reaches that component's inputAttemptWhenModal, whose framework
// version asks the component's look-and-feel for the alert sound.
TEST_F (AlertSoundTest, AClickBesideAnAlertRingsTheBellAndAQuietPopUpDoesNot)
{
    CountedBell bell;

    // The alert the program shows for a file it cannot open.
    controller->GenericAppComponent::showFileAlert ("Open Image", "The file \"broken.jpg\" could not be opened.");
    auto* alert = findAlert (*controller);
    ASSERT_NE (alert, nullptr);
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), alert);
    EXPECT_EQ (&alert->getLookAndFeel(), &controller->getLookAndFeel());

    alert->inputAttemptWhenModal();
    EXPECT_EQ (rings, 1);

    // A pop-up the controller holds without the alert flag (a strip with its badges shown) is quiet.
    juce::Component popup;
    controller->addChildComponent (popup);
    controller->beginModal (&popup, false);
    popup.inputAttemptWhenModal();
    EXPECT_EQ (rings, 1);
    controller->endModal (&popup);
    controller->removeChildComponent (&popup);

    // Once it has slid in, the alert's button closes it; the workspace is no longer held.
    ASSERT_TRUE (runLoopUntil ([&] { return ! alert->getAnimator().isAnimating (alert); }));
    alert->getDoneButton()->triggerClick();
    EXPECT_TRUE (runLoopUntil ([&] { return findAlert (*controller) == nullptr; }));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (rings, 1);
}

// The window's close (its button, Alt+F4) under a dialog drawn inside the window is refused with
// the bell, as a click beside the dialog is, and leaves the dialog up. The about box once made no
// sound, nor did the crop box and the share menu, pop-ups whose click beside is quiet. The preset
// strip's badges are no dialog: a close under them leaves them and rings nothing.
using WindowCloseTest = AppTest;

TEST_F (WindowCloseTest, UnderADialogItRingsAndKeepsTheDialogAndUnderTheBadgesItGoesOn)
{
    if (getImageResourceRegistry().size() == 0)
        registerEmbeddedImages();

    CountedBell bell;
    StandInScreen screen;   // the window sizes itself from the screen
    QuorMainWindow window (new WorkspaceController());
    auto& workspace = *dynamic_cast<WorkspaceController*> (window.getController());
    workspace.quitAnswer = WorkspaceController::SaveChangesAnswer::cancel;
    workspace.createShareController();

    // The crop box needs a picture.
    const auto photo = home.getChildFile ("photo.png");
    {
        juce::FileOutputStream out (photo);
        ASSERT_TRUE (PNGImageFormat::writePicture (*TestPictures::makePhotoLike (80, 60, 4), {}, out));
    }
    ASSERT_TRUE (workspace.openImage (photo, false));
    ASSERT_TRUE (runLoopUntil ([&] { return ! workspace.isRendering(); }, 60000));

    // A toolbar button, clicked as the mouse does.
    const auto click = [&] (const char* name)
    {
        auto* button = dynamic_cast<juce::Button*> (workspace.findControl (name));
        ASSERT_NE (button, nullptr) << name;
        ASSERT_TRUE (button->isEnabled()) << name;
        button->triggerClick();
        ASSERT_TRUE (runLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 30000)) << name;
    };

    struct Case { const char* what; std::function<void()> show; };
    const Case cases[] = {
        { "the about box", [&] { workspace.showAboutBox(); } },
        { "an alert", [&] { workspace.GenericAppComponent::showFileAlert ("Open Image", "The file \"x.jpg\" does not exist."); } },
        { "the preferences", [&] { workspace.showPreferences(); } },
        { "the crop box", [&] { click ("cropButton"); } },
        { "the share menu", [&] { click ("savePhotoButton"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rings = 0;
        c.show();
        auto* dialog = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (workspace.isWindowHeld());

        window.closeButtonPressed();
        EXPECT_EQ (rings, 1);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), dialog) << "the dialog stays";
        EXPECT_EQ (workspace.quitQuestions, 0);

        // Escape closes it (a press while it still slides in is ignored: pressed again).
        ASSERT_TRUE (runLoopUntil ([&]
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

            return ! workspace.isWindowHeld();
        }, 30000));
    }

    // With the badges up the close goes on: they go, and the question over the changed work is
    // asked (and here cancelled).
    auto* layer = dynamic_cast<Watercolor*> (workspace.getLayerStack()->getEffectLayer());
    ASSERT_NE (layer, nullptr);
    auto settings = layer->getSettings();
    settings.overallStrength = 0.3f;
    layer->setSettings (settings);
    layer->requestUndoSnapshot();
    ASSERT_TRUE (runLoopUntil ([&] { return ! workspace.isRendering() && workspace.hasUnsavedChanges(); }, 60000));

    auto* strip = workspace.getStyleBrowser()->getImageList();
    ASSERT_NE (strip, nullptr);
    rings = 0;

    for (const auto answer : { WorkspaceController::SaveChangesAnswer::cancel, WorkspaceController::SaveChangesAnswer::no })
    {
        strip->toggleBadges();   // as the browser's delete button does
        ASSERT_TRUE (strip->areBadgesShown());
        ASSERT_TRUE (strip->isCurrentlyModal (false));
        EXPECT_FALSE (workspace.isWindowHeld());

        workspace.quitAnswer = answer;
        const auto questions = workspace.quitQuestions;
        EXPECT_EQ (workspace.requestQuit(), answer == WorkspaceController::SaveChangesAnswer::no);
        EXPECT_FALSE (strip->areBadgesShown());
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_EQ (workspace.quitQuestions, questions + 1);
    }

    EXPECT_EQ (rings, 0);
}
