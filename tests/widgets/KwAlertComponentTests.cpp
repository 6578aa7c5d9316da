/*
 * Follows alerts through their whole life: they slide into the workspace, rest, are dismissed by a
 * click or a key, report to their receiver while sliding out, and delete themselves. The tests
 * create alerts with new or show and never delete them, and use safe pointers or the workspace's
 * child count to see them go. Slides run on real timers here, so the tests pump the message loop
 * until a condition holds; a press counts only once the slide-in has ended.
 */
#include "WidgetTestSupport.h"

#include "support/StandInScreen.h"
#include "widgets/KwAlertComponent.h"

#include <gtest/gtest.h>

namespace
{
    /** Records each report with whether the alert was still alive and in the workspace then,
        and whether it was dismissing (sliding out) then. */
    struct AlertReceiver : KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override
        {
            // The sender is read during the call and its state copied, because the alert deletes
            // itself afterwards and a kept pointer would dangle.
            names.push_back (sender->getName());
            stillInWorkspace.push_back (sender->getParentComponent() != nullptr);
            auto* alert = dynamic_cast<KwAlertComponent*> (sender);
            dismissing.push_back (alert != nullptr && alert->isDismissing());
        }
        std::vector<juce::String> names;
        std::vector<bool> stillInWorkspace, dismissing;
    };

    // Looks through direct children only and returns the first that has both the name and the
    // type, or null. A label inside the button is therefore searched for from the button, not from
    // the alert.
    template <typename T>
    T* findChild (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                if (auto* t = dynamic_cast<T*> (c))
                    return t;
        return nullptr;
    }
}

TEST (KwAlertComponent, ShowsItsTextsRestsCentredAndReportsOnceBeforeDeletingItself)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    AlertReceiver receiver;

    auto* alert = new KwAlertComponent ("ExceededLayers", "Too Many Layers",
                                        "Cannot add this as it will exceed the maximum number of layers.", &receiver);
    // The alert owns itself, so the raw pointer may dangle once it has been dismissed; this one
    // turns null when the alert is deleted.
    juce::Component::SafePointer<juce::Component> safe (alert);

    EXPECT_EQ (alert->getName(), "ExceededLayers");
    EXPECT_EQ (alert->getParentComponent(), &controller.workspace);
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (100, -201, 600, 200));
    EXPECT_EQ (controller.events, (std::vector<juce::String> { "begin:ExceededLayers" }));
    EXPECT_TRUE (controller.alertFlag);

    auto* title = findChild<juce::Label> (*alert, "KwAlertLabel");
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "Too Many Layers");
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (205, 35, 190, 23));
    auto* painter = findChild<KwAlertPaintComponent> (*alert, "");
    ASSERT_NE (painter, nullptr);
    EXPECT_EQ (painter->text, "Cannot add this as it will exceed the maximum number of layers.");
    EXPECT_EQ (painter->getBounds(), juce::Rectangle<int> (150, 55, 435, 90));
    auto* done = alert->getDoneButton();
    ASSERT_NE (done, nullptr);
    EXPECT_EQ (done->getName(), "kwAlertDoneButton");
    EXPECT_EQ (done->getBounds(), juce::Rectangle<int> (251, 149, 97, 31));
    auto* ok = findChild<juce::Label> (*done, "doneLabel");
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getText(), "OK");
    // Both flags start as true so that the false read below must come from the label. A label that
    // took clicks would keep them from the button under it.
    bool clicksOnLabel = true, clicksOnChildren = true;
    ok->getInterceptsMouseClicks (clicksOnLabel, clicksOnChildren);
    EXPECT_FALSE (clicksOnLabel);

    // A press during the slide-in does nothing.
    done->triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_FALSE (alert->isDismissing());

    // It rests at y -25, then stays centred when the workspace changes size.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return ! alert->getAnimator().isAnimating (alert); }));
    ASSERT_NE (safe.getComponent(), nullptr);
    EXPECT_EQ (alert->getY(), -25);
    // The alert keeps its height on the screen and is centred again: (1000 - 600) / 2 = 200.
    controller.workspace.setSize (1000, 600);
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return alert->getBounds() == juce::Rectangle<int> (200, -25, 600, 200); }))
        << alert->getBounds().toString();

    const auto snapshot = alert->createComponentSnapshot (alert->getLocalBounds());
    WidgetTest::writeSnapshot (snapshot, "KwAlertComponent.png");

    // The click starts the slide-out; the answer comes from the slide's own timer, with the
    // alert dismissing and still in the workspace, and only once.
    done->triggerClick();
    // The wait ends with the first report, before the alert is gone, so the end event must already
    // be noted by then. The count is checked again after the deletion to catch a second report.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return ! receiver.names.empty(); }));
    ASSERT_EQ (receiver.names, (std::vector<juce::String> { "ExceededLayers" }));
    EXPECT_TRUE (receiver.stillInWorkspace[0]);
    EXPECT_TRUE (receiver.dismissing[0]);
    EXPECT_EQ (controller.events.back(), "end:ExceededLayers");

    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return safe.getComponent() == nullptr; }));
    EXPECT_EQ (controller.workspace.getNumChildComponents(), 0);
    EXPECT_EQ (receiver.names.size(), 1u);
}

TEST (KwAlertComponent, TwoAlertsEachHoldTheirModalStateAndANullReceiverIsAllowed)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;

    // The second alert opens while the first is still there. Both are children of the workspace,
    // in the order they were shown.
    KwAlertComponent::show ("first", "One", "First message", nullptr);
    KwAlertComponent::show ("second", "Two", "Second message", nullptr);
    ASSERT_EQ (controller.workspace.getNumChildComponents(), 2);

    auto* first = dynamic_cast<KwAlertComponent*> (controller.workspace.getChildComponent (0));
    auto* second = dynamic_cast<KwAlertComponent*> (controller.workspace.getChildComponent (1));
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // Both slides have to end first, since a click on an alert that is still sliding in is
    // ignored.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return ! first->getAnimator().isAnimating (first)
                                                     && ! second->getAnimator().isAnimating (second); }));
    EXPECT_EQ (first->getBounds(), second->getBounds());

    // The newer alert is closed first. Its pointer must not be used after this wait, while the
    // first stays valid until its own button is clicked.
    second->getDoneButton()->triggerClick();
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return controller.workspace.getNumChildComponents() == 1; }));
    EXPECT_FALSE (controller.alertFlag);      // the first alert is still modal

    first->getDoneButton()->triggerClick();
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return controller.workspace.getNumChildComponents() == 0; }));
    EXPECT_TRUE (controller.alertFlag);
}

TEST (KwAlertComponent, WithoutAControllerTheAlertStillEndsAndDeletesItself)
{
    WidgetTest::ensureKitPictures();
    AlertReceiver receiver;
    // No controller exists in this test, so the slide, the report and the deletion have to work
    // without a workspace to hold the alert.
    auto* alert = new KwAlertComponent ("lonely", "Title", "Message", &receiver);
    juce::Component::SafePointer<juce::Component> safe (alert);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return ! alert->getAnimator().isAnimating (alert); }));
    alert->getDoneButton()->triggerClick();
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return safe.getComponent() == nullptr; }));
    EXPECT_EQ (receiver.names, (std::vector<juce::String> { "lonely" }));
}

TEST (KwAlertComponent, ReturnAndEscapePressItsButtonWhereverTheKeyboardIsAndTheButtonIsMarkedAsTheDefault)
{
    WidgetTest::ensureKitPictures();
    StandInScreen screen;
    WidgetTest::FakeController controller;
    controller.workspace.setVisible (true);
    controller.workspace.addToDesktop (0);   // keys come in through the workspace's window
    auto* window = controller.workspace.getPeer();
    ASSERT_NE (window, nullptr);

    // Each key gets an alert and a receiver of its own, since a dismissed alert cannot be used
    // again.
    for (const auto key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) })
    {
        SCOPED_TRACE (key.getTextDescription());
        AlertReceiver receiver;
        auto* alert = new KwAlertComponent ("fileErrorAlert", "Save Image", "The picture could not be saved. Read-only file system",
                                            &receiver);
        juce::Component::SafePointer<juce::Component> safe (alert);

        // During the slide-in the key is taken and does nothing, as a click is.
        EXPECT_TRUE (window->handleKeyPress (key));
        ASSERT_TRUE (TestMessageLoop::deliverPosted());
        EXPECT_FALSE (alert->isDismissing());
        ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return ! alert->getAnimator().isAnimating (alert); }));

        // Other keys pass on; so does Space while the button does not hold the keyboard (on a
        // display the window's keyboard goes to it: here it is elsewhere).
        juce::Component::unfocusAllComponents();
        EXPECT_FALSE (window->handleKeyPress (juce::KeyPress ('x', {}, 'x')));
        EXPECT_FALSE (window->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));

        // The default mark: a light ring just outside the button, over the dark panel.
        const auto snapshot = alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f);
        WidgetTest::writeSnapshot (snapshot, "KwAlertComponent-keys.png");
        const auto button = alert->getDoneButton()->getBounds();

        // Both points lie in the second pixel outside the button, as getBottom is already the
        // first row below it. With the button at (251, 149) and 97 by 31 in size they are (249,
        // 164) and (299, 181).
        for (const auto& p : { juce::Point<int> (button.getX() - 2, button.getCentreY()), juce::Point<int> (button.getCentreX(), button.getBottom() + 1) })
            EXPECT_GT (snapshot.getPixelAt (p.x, p.y).getBrightness(), 0.8f) << p.toString();

        EXPECT_TRUE (window->handleKeyPress (key));
        // The pass may end only when the alert is gone: it holds a pointer to this pass's
        // receiver.
        ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return safe == nullptr; }));
        EXPECT_EQ (receiver.names, (std::vector<juce::String> { "fileErrorAlert" }));
    }

    // This also deletes the window that the keys were sent through, so it comes after the last
    // key.
    controller.workspace.removeFromDesktop();
}
