/*
 * Drives an alert with Apply, Quit and Cancel buttons through its slide-in, its answer and its
 * slide-out, on a fake controller's workspace. The alert reports its answer to a receiver, while
 * the controller logs when the modal state begins and ends, and the tests compare both records.
 * Presses and animations advance only while messages are delivered, so each step pumps the message
 * loop before it checks a result. A test has to wait for the slide-in to finish before a button
 * press counts.
 */
#include "WidgetTestSupport.h"

#include "support/StandInScreen.h"
#include "widgets/KwPluginAlertComponent.h"

#include <gtest/gtest.h>

namespace
{
    /** Records each report with the time it arrived and whether its sender was still alive. */
    struct Receiver : KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override
        {
            // The name is stored rather than the pointer, because the sender may be deleted after
            // this call, as the alert is after Cancel.
            names.push_back (sender->getName());
            times.push_back (juce::Time::getMillisecondCounter());
        }
        std::vector<juce::String> names;
        std::vector<juce::uint32> times;
    };

    // Looks at direct children only and needs both name and type to match. A child with the right
    // name but another type is passed over and the search goes on; null means there was no match.
    template <typename T>
    T* findChild (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                if (auto* t = dynamic_cast<T*> (c))
                    return t;
        return nullptr;
    }

    // Pumps messages in short turns until the condition holds or the time is up, since blocking
    // the thread would also stop the animation being waited for. The condition is called many
    // times, so it must not change anything.
    bool waitFor (const std::function<bool()>& done, int maxMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            WidgetTest::pumpMessages (2);
        // Asked once more after the loop, so a condition that came true in the last turn still
        // counts.
        return done();
    }

    // The new alert puts itself into the workspace of the current controller, so a FakeController
    // must exist before this call. The caller decides on ownership: a unique_ptr where the alert
    // stays, a SafePointer where Cancel makes it delete itself.
    KwPluginAlertComponent* makeQuestion (Receiver& receiver)
    {
        return new KwPluginAlertComponent ("pluginQuitAlert", "Quit or Apply?",
                                           "Plugin is active, would you like to Quit or Apply?", &receiver);
    }

    // A timeout records a fatal failure but returns only from this helper, so the calling test
    // still runs on.
    void waitUntilResting (KwPluginAlertComponent& alert)
    {
        ASSERT_TRUE (waitFor ([&alert] { return ! alert.getAnimator().isAnimating (&alert); }));
    }
}

TEST (KwPluginAlertComponent, LaysOutItsTextsAndThreeButtonsAndRestsCentred)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    controller.workspace.setSize (800, 600);
    Receiver receiver;
    std::unique_ptr<KwPluginAlertComponent> alert (makeQuestion (receiver));

    EXPECT_EQ (alert->getParentComponent(), &controller.workspace);
    // The alert starts centred across, (800 - 600) / 2 = 100, and wholly above the workspace: its
    // bottom edge is at -201 + 200 = -1.
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (100, -201, 600, 200));
    EXPECT_EQ (controller.events, (std::vector<juce::String> { "begin:pluginQuitAlert" }));
    EXPECT_TRUE (controller.alertFlag);

    // Collected in child order, so the title must have been added before the message.
    std::vector<juce::Label*> labels;
    for (auto* child : alert->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "KwAlertLabel")
            labels.push_back (label);
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_EQ (labels[0]->getText(), "Quit or Apply?");
    EXPECT_EQ (labels[0]->getBounds(), juce::Rectangle<int> (220, 35, 190, 23));
    EXPECT_EQ (labels[1]->getText(), "Plugin is active, would you like to Quit or Apply?");
    EXPECT_EQ (labels[1]->getBounds(), juce::Rectangle<int> (220, 55, 380, 70));
    for (auto* label : labels)
    {
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::left));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (250, 250, 250));
    }

    // Each button half its picture's size (97 x 31), on one line 10 pixels below the message.
    struct Expected { juce::Button* button; const char* name; const char* label; const char* caption; int x; };
    // Counted from the right edge of the 600 pixel alert: Apply starts at 473 and Quit at 366.
    // Quit therefore ends at 463, 10 pixels before Apply, while Cancel stands apart, ending at
    // 291.
    for (const auto& e : { Expected { alert->getApplyButton(), "pluginQuitAlertApplyButton", "doneLabel", "Apply", 600 - 97 - 30 },
                           Expected { alert->getQuitButton(), "pluginQuitAlertQuitButton", "quitLabel", "Quit", 600 - 194 - 40 },
                           Expected { alert->getCancelButton(), "pluginQuitAlertCancelButton", "cancelLabel", "Cancel", 194 } })
    {
        SCOPED_TRACE (e.name);
        ASSERT_NE (e.button, nullptr);
        EXPECT_EQ (e.button->getName(), e.name);
        EXPECT_EQ (e.button->getParentComponent(), alert.get());
        EXPECT_EQ (e.button->getBounds(), juce::Rectangle<int> (e.x, 135, 97, 31));
        auto* caption = findChild<juce::Label> (*e.button, e.label);
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getText(), e.caption);
        bool self = true, children = true;
        caption->getInterceptsMouseClicks (self, children);
        // A caption lies on top of its button, so it must let clicks through or a press on the
        // text would never reach the button.
        EXPECT_FALSE (self);
    }

    waitUntilResting (*alert);
    // The workspace may only be resized once the positioner is in place. After that the alert has
    // to recentre itself, (1000 - 600) / 2 = 200, and keep its resting height of -25.
    ASSERT_TRUE (waitFor ([&alert] { return alert->getY() == -25 && alert->getPositioner() != nullptr; }));
    controller.workspace.setSize (1000, 600);
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (200, -25, 600, 200));

    WidgetTest::writeSnapshot (alert->createComponentSnapshot (alert->getLocalBounds()), "KwPluginAlertComponent.png");
    EXPECT_TRUE (receiver.names.empty());
}

TEST (KwPluginAlertComponent, ApplyIsReportedAtOnceQuitAfterTheSlideAndCancelEndsTheAlert)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    controller.workspace.setSize (800, 600);

    // Apply: not modal and reported at once, with the Apply button; the alert stays.
    {
        Receiver receiver;
        std::unique_ptr<KwPluginAlertComponent> alert (makeQuestion (receiver));

        // A press during the slide-in does nothing.
        alert->getQuitButton()->triggerClick();
        // triggerClick only posts the press. Without this delivery the check below would pass
        // before the press had been handled at all.
        ASSERT_TRUE (TestMessageLoop::deliverPosted());
        EXPECT_FALSE (alert->isDismissing());

        waitUntilResting (*alert);
        alert->getApplyButton()->triggerClick();
        ASSERT_TRUE (waitFor ([&] { return alert->isDismissing(); }));
        EXPECT_EQ (receiver.names, (std::vector<juce::String> { "pluginQuitAlertApplyButton" }));
        EXPECT_EQ (controller.events.back(), "end:pluginQuitAlert");
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

        alert->getQuitButton()->triggerClick();   // one answer only
        WidgetTest::pumpMessages (500);             // a Quit taken would be reported 300 ms later
        waitUntilResting (*alert);
        EXPECT_EQ (receiver.names.size(), 1u);
        // The alert remains a child of the workspace after Apply, merely out of view, and the
        // unique_ptr deletes it at the end of the block.
        EXPECT_EQ (alert->getParentComponent(), &controller.workspace);
        EXPECT_LT (alert->getBottom(), 0) << "slid out of sight";
    }

    // Quit: not modal at once, reported with the Quit button once the slide-out is over.
    {
        controller.events.clear();
        Receiver receiver;
        std::unique_ptr<KwPluginAlertComponent> alert (makeQuestion (receiver));
        waitUntilResting (*alert);
        const auto pressed = juce::Time::getMillisecondCounter();   // the press arrives later, never earlier
        alert->getQuitButton()->triggerClick();
        ASSERT_TRUE (TestMessageLoop::deliverPosted());
        ASSERT_TRUE (alert->isDismissing());
        // Dismissal has begun and the modal state has ended, but the receiver must hear nothing
        // until the slide-out is over.
        EXPECT_TRUE (receiver.names.empty());
        EXPECT_EQ (controller.events.back(), "end:pluginQuitAlert");
        ASSERT_TRUE (waitFor ([&] { return ! receiver.names.empty(); }));
        EXPECT_EQ (receiver.names, (std::vector<juce::String> { "pluginQuitAlertQuitButton" }));
        // The unsigned difference stays right even if the millisecond counter wraps around between
        // the two readings.
        EXPECT_GE (receiver.times[0] - pressed, 250u);
    }

    // Cancel: the alert itself is reported, without a second end of the modal state, and goes.
    {
        controller.events.clear();
        Receiver receiver;
        // Cancel deletes the alert, so a unique_ptr would delete it a second time. The SafePointer
        // turns null when the alert goes, which is what the wait further down looks for.
        juce::Component::SafePointer<juce::Component> alert (makeQuestion (receiver));
        auto* question = dynamic_cast<KwPluginAlertComponent*> (alert.getComponent());
        waitUntilResting (*question);
        question->getCancelButton()->triggerClick();
        ASSERT_TRUE (waitFor ([&] { return ! receiver.names.empty(); }));
        EXPECT_EQ (receiver.names, (std::vector<juce::String> { "pluginQuitAlert" }));
        EXPECT_NE (alert.getComponent(), nullptr) << "alive while its receiver hears of it";
        ASSERT_TRUE (waitFor ([&] { return alert == nullptr; }));
        EXPECT_EQ (controller.events, (std::vector<juce::String> { "begin:pluginQuitAlert", "end:pluginQuitAlert" }));
        EXPECT_EQ (controller.workspace.getNumChildComponents(), 0);
    }
}

// No button is the default: Return and Space press only a button that holds the keyboard (none
// here, where the keys come through the workspace's window), and Escape presses Cancel.
TEST (KwPluginAlertComponent, EscapeCancelsAndReturnPressesNoButtonWhileNoneHoldsTheKeyboard)
{
    WidgetTest::ensureKitPictures();
    StandInScreen screen;
    WidgetTest::FakeController controller;
    controller.workspace.setSize (800, 600);
    controller.workspace.setVisible (true);
    // Key presses are handed to a window, and the workspace has one only once it is on the
    // desktop.
    controller.workspace.addToDesktop (0);
    auto* window = controller.workspace.getPeer();
    ASSERT_NE (window, nullptr);

    Receiver receiver;
    juce::Component::SafePointer<juce::Component> alert (makeQuestion (receiver));
    auto* question = dynamic_cast<KwPluginAlertComponent*> (alert.getComponent());
    waitUntilResting (*question);

    // handleKeyPress tells whether anything used the key. False for all three means that no button
    // or alert took them; the letter x is an ordinary key for comparison.
    for (const auto key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('x', {}, 'x') })
        EXPECT_FALSE (window->handleKeyPress (key)) << key.getTextDescription();

    EXPECT_TRUE (window->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (waitFor ([&] { return alert == nullptr; }));
    // The single entry shows two things: Escape reports the alert itself just as Cancel does, and
    // the earlier keys reported nothing.
    EXPECT_EQ (receiver.names, (std::vector<juce::String> { "pluginQuitAlert" }));
    controller.workspace.removeFromDesktop();
}
