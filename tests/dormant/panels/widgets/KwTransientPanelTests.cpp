/*
 * Follows three panels that put themselves on screen, move or fade by timers and animations, and
 * delete themselves at the end. The tests create them with a bare new and watch them through a
 * SafePointer, which turns null at the moment of deletion. Most stages are stepped by calling
 * timerCallback by hand or by reading an animation's destination, which keeps long waits out; a
 * few run on the real message loop. A fake controller has to exist before a panel is shown,
 * because it supplies the parent and records when modal states begin and end.
 */
#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/KwAlertFadeMessage.h"
#include "dormant/panels/widgets/KwSlideInComponent.h"
#include "dormant/panels/widgets/KwTextEditSimpleDialog.h"

#include <gtest/gtest.h>

namespace
{
    // One shared list for both kinds of notice, so a panel that reports twice, or reports both
    // ways, fails the comparison.
    struct SlideListener : public KwSlideInComponentCallback
    {
        void slideInClosed (KwSlideInComponent*) override { events.add ("closed"); }
        void slideInCancelled (KwSlideInComponent*) override { events.add ("cancelled"); }
        juce::StringArray events;
    };

    struct TextListener : public KwTextEditSimpleDialogCallback
    {
        void textEntered (const juce::String& text, KwTextEditSimpleDialog* dialog) override
        {
            texts.add (text);
            // Asked during the call, because the dialog deletes itself later. It shows that the
            // text is delivered when the dialog has already begun to leave.
            stillMoving = dialog != nullptr && dialog->isLeaving();
        }
        juce::StringArray texts;
        bool stillMoving = false;
    };

    /** Runs the message loop until done() or about five seconds have passed. */
    bool waitFor (const std::function<bool()>& done)
    {
        return WidgetTest::pumpUntil (done);
    }
}

TEST (KwAlertFadeMessage, FadesInHoldsFadesOutAndGoes)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    // With nullptr as the last argument the message goes onto the controller's workspace and
    // covers it completely.
    juce::Component::SafePointer<KwAlertFadeMessage> message (new KwAlertFadeMessage ("savedMessage", "Saved", nullptr));
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->getParentComponent(), &controller.workspace);
    EXPECT_EQ (message->getBounds(), controller.workspace.getLocalBounds());
    EXPECT_EQ (message->getAlpha(), 0.0f);
    EXPECT_EQ (message->getMessageLabel()->getText(), "Saved");
    // At alpha 0 the picture would show no message, so it is made opaque for the snapshot and then
    // put back to its starting state.
    message->setAlpha (1.0f);
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (controller.workspace), "fade-message.png");
    message->setAlpha (0.0f);

    // The timers' intervals add up to the message's life: 1 + (800 + 1500) + 800 ms, about 3.1 s.
    int life = 0;
    EXPECT_TRUE (message->isTimerRunning (1));
    // Each interval is read while its timer is the one waiting, before the callback moves the
    // message on to the next stage. Calling the callbacks by hand runs the whole life without
    // spending the three seconds.
    life += message->getTimerInterval (1);
    message->timerCallback (1);
    EXPECT_TRUE (message->isVisible());
    ASSERT_TRUE (message->isTimerRunning (2));
    life += message->getTimerInterval (2);
    message->timerCallback (2);
    ASSERT_TRUE (message->isTimerRunning (3));
    life += message->getTimerInterval (3);
    EXPECT_EQ (life, 3101);
    // The last stage deletes the message from inside its own callback, so the pointer must not be
    // used after this line.
    message->timerCallback (3);
    EXPECT_EQ (message, nullptr);
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (controller.workspace.getNumChildComponents(), 0);
}

TEST (KwAlertFadeMessage, AClickDuringTheFadeInRemovesItForGood)
{
    WidgetTest::FakeController controller;
    juce::Component::SafePointer<KwAlertFadeMessage> message (new KwAlertFadeMessage ("savedMessage", "Saved", nullptr));
    // Timers fire from the message loop, which has not run yet, so the short fade is in place
    // before the fade-in starts.
    message->fadeTime = 30;
    // Timer 1 runs: the fade-in starts (on a loaded machine it may take more than one pump).
    for (int i = 0; i < 250 && message != nullptr && ! message->isTimerRunning (2); ++i)
        WidgetTest::pumpMessages (20);
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (message->isTimerRunning (2));
    message->mouseDown (WidgetTest::mouseEventAt (*message, 10.0f, 10.0f));
    EXPECT_EQ (message, nullptr);
    // 150 ms is well beyond the 30 ms fade, so a fade still under way at the click would have had
    // time to reach the deleted message.
    WidgetTest::pumpMessages (150);   // no later timer reaches it (ASan would see one)
    EXPECT_EQ (controller.workspace.getNumChildComponents(), 0);
}

TEST (KwTextEditSimpleDialog, ReturnIsDoneCancelTellsNobody)
{
    WidgetTest::ensureKitPictures();
    {
        WidgetTest::FakeController controller;
        TextListener listener;
        juce::Component::SafePointer<KwTextEditSimpleDialog> dialog (new KwTextEditSimpleDialog ("renameDialog", "Rename", "old"));
        dialog->listener = &listener;
        dialog->show();
        EXPECT_EQ (controller.events, (std::vector<juce::String> { "begin:renameDialog" }));
        dialog->getTextEditor().setText ("Layer 2", false);
        WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*dialog), "text-dialog.png");

        // Return does the same as the Done button: the listener is told within this call, then the
        // dialog moves away and is deleted when it has gone.
        EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (listener.texts, juce::StringArray ({ "Layer 2" }));   // before the dialog has moved away
        EXPECT_TRUE (listener.stillMoving);
        EXPECT_TRUE (dialog->getAnimator().isAnimating (dialog.getComponent()));
        dialog->buttonClicked (&dialog->getDoneButton());                // ignored while it moves
        EXPECT_EQ (listener.texts.size(), 1);

        ASSERT_TRUE (waitFor ([&dialog] { return dialog == nullptr; }));
        EXPECT_EQ (controller.events.back(), "end:renameDialog");
    }
    {
        WidgetTest::FakeController controller;
        TextListener listener;
        juce::Component::SafePointer<KwTextEditSimpleDialog> dialog (new KwTextEditSimpleDialog ("renameDialog", "Rename", "old"));
        dialog->listener = &listener;
        dialog->show();
        // Taken before Escape, since the animation changes the bounds as soon as it runs.
        const auto startBounds = dialog->getBounds();
        // Returning false leaves an ordinary key to be handled elsewhere.
        EXPECT_FALSE (dialog->keyPressed (juce::KeyPress ('a')));
        EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_TRUE (dialog->getAnimator().isAnimating (dialog.getComponent()));
        const auto task = dialog->getAnimator().findTaskFor (dialog.getComponent());
        ASSERT_NE (task, nullptr);
        // The dialog leaves upwards by its own height plus 47 pixels. A dialog 150 high at y = 0
        // would end at y = -197.
        EXPECT_EQ (task->getDestination(), startBounds.withY (startBounds.getY() - startBounds.getHeight() - 47));
        ASSERT_TRUE (waitFor ([&dialog] { return dialog == nullptr; }));
        EXPECT_TRUE (listener.texts.isEmpty());
    }
}

TEST (KwSlideInComponent, ClosesOnceEitherWayAndGoesASecondLater)
{
    WidgetTest::ensureKitPictures();
    DormantWidgetTest::CanvasController controller;
    // First round: a click outside, reported as cancelled. Second round: the close button,
    // reported as closed. Both use the same controller, so each round has to leave it as it found
    // it.
    for (const bool byButton : { false, true })
    {
        SlideListener listener;
        juce::Component::SafePointer<KwSlideInComponent> panel (new KwSlideInComponent ("toolPanel"));
        panel->listener = &listener;
        auto content = std::make_unique<juce::Label> ("content", "Options");
        // show() takes over the content, so a plain pointer is kept for the parent check.
        auto* contentPtr = content.get();
        panel->show ("Brush", std::move (content), "Close");

        EXPECT_EQ (panel->getParentComponent(), &controller.effectControl);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (300, 0, 300, 600));   // just right of the container
        EXPECT_EQ (contentPtr->getParentComponent(), panel->getInsideComponent());
        // The content lies between the title strip, 33 pixels high, and y = 567, so it is 534
        // high. The button below it is centred: (300 - 100) / 2 = 100.
        EXPECT_EQ (panel->getInsideComponent()->getBounds(), juce::Rectangle<int> (0, 33, 300, 567 - 33));
        EXPECT_EQ (panel->getCloseButton()->getBounds(), juce::Rectangle<int> (100, 570, 100, 23));
        EXPECT_EQ (panel->getPanel()->getTitle(), "Brush");
        EXPECT_EQ (controller.events.back(), "begin:toolPanel");
        EXPECT_EQ (panel->getTimerInterval (KwSlideInComponent::slideInTimerId), 100);

        panel->timerCallback (KwSlideInComponent::slideInTimerId);   // slides in over the container
        const auto* task = panel->getAnimator().findTaskFor (panel.getComponent());
        ASSERT_NE (task, nullptr);
        EXPECT_EQ (task->getDestination(), juce::Rectangle<int> (0, 0, 300, 600));
        // Ends the slide without waiting for it. The anchor timer's callback then ties the panel
        // to its container, which the resize below checks.
        panel->getAnimator().cancelAllAnimations();
        panel->timerCallback (KwSlideInComponent::anchorTimerId);
        if (! byButton)
            WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*panel), "slide-in-panel.png");
        controller.effectControl.setSize (300, 500);               // anchored: follows the container
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 300, 500));
        // Back to the full height, because the second round expects a panel 600 high again.
        controller.effectControl.setSize (300, 600);

        if (byButton)
            panel->getCloseButton()->triggerClick();
        else
            panel->inputAttemptWhenModal();
        // triggerClick() only posts the click, so the close button has no effect until the loop
        // has run.
        WidgetTest::pumpMessages();
        if (! byButton)
            panel->inputAttemptWhenModal();   // a second click outside changes nothing
        EXPECT_EQ (listener.events, juce::StringArray ({ byButton ? "closed" : "cancelled" }));
        EXPECT_TRUE (panel->isClosing());
        // The modal state ends when closing begins, while the panel itself lives on for another
        // second.
        EXPECT_EQ (controller.events.back(), "end:toolPanel");
        EXPECT_EQ (panel->getTimerInterval (KwSlideInComponent::deleteTimerId), 1000);
        panel->timerCallback (KwSlideInComponent::deleteTimerId);   // a second after the close began
        EXPECT_EQ (panel, nullptr);
        EXPECT_EQ (controller.effectControl.getNumChildComponents(), 0);
    }
}

TEST (KwSlideInComponent, OnlyTheDocumentActiveVariantLetsCanvasEventsThrough)
{
    DormantWidgetTest::CanvasController controller;
    juce::Component insideCanvas;
    controller.canvas.addAndMakeVisible (insideCanvas);

    // Neither panel is shown. JUCE puts this question to a modal component when an event is meant
    // for a component outside it, and the answer here needs no running modal state.
    KwSlideInComponent plain ("toolPanel");
    KwSlideInComponentDocumentActive active ("toolPanel");
    EXPECT_FALSE (plain.canModalEventBeSentToComponent (&controller.canvas));
    EXPECT_TRUE (active.canModalEventBeSentToComponent (&controller.canvas));
    // Components inside the canvas are let through as well as the canvas itself; the container and
    // a null pointer are not.
    EXPECT_TRUE (active.canModalEventBeSentToComponent (&insideCanvas));
    EXPECT_FALSE (active.canModalEventBeSentToComponent (&controller.effectControl));
    EXPECT_FALSE (active.canModalEventBeSentToComponent (nullptr));
    controller.canvas.removeChildComponent (&insideCanvas);
}
