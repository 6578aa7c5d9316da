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
