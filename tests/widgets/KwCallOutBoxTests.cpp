/*
 * Checks where a call-out box is placed beside its target, how it closes, and how a popover combo
 * box uses it to show a list. Placement is tested as a plain calculation on rectangles, while the
 * box tests go through key presses, outside clicks and hiding. The controller supplies the window
 * and canvas and records when modal states begin and end. Escape closes within the call, but an
 * outside click and a chosen row take effect through posted messages, so those tests run the
 * message loop before they look at the result.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwCallOutBox.h"
#include "widgets/KwPopoverComboBox.h"

#include <gtest/gtest.h>

namespace
{
    using Side = KwCallOutPlacement::Side;

    // Keeps the sender pointers only to compare them; they are not followed, so it does not matter
    // if a sender is deleted later.
    struct Receiver : KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { senders.push_back (sender); }
        std::vector<juce::Component*> senders;
    };

    /** A controller with a canvas and a main window, and a shutdown switch. */
    struct Controller : WidgetTest::FakeController
    {
        // The canvas is the window's only child at the start. Tests that add a button rely on this
        // when they expect exactly two children once the call-out box is gone.
        Controller()
        {
            window.setBounds (0, 0, 800, 600);
            canvas.setBounds (0, 0, 600, 600);
            window.addAndMakeVisible (canvas);
            canvasChild.setBounds (10, 10, 20, 20);
            canvas.addAndMakeVisible (canvasChild);
        }
        // Read again on each call, so a test can start the shutdown while a box is open.
        bool isShuttingDown() const override { return shuttingDown; }
        juce::Component* getCanvasComponent() override { return &canvas; }
        juce::Component* getMainWindowComponent() override { return &window; }

        // The last component, other, gets no parent, so it serves as one that lies outside the
        // canvas.
        juce::Component window, canvas, canvasChild, other;
        bool shuttingDown = false;
    };
}

TEST (KwCallOutPlacement, TriesBelowRightLeftAboveAndKeepsTheBoxInside)
{
    struct Case
    {
        juce::Rectangle<int> target;
        bool verticalOnly;
        Side side;
        juce::Rectangle<int> bounds;
        juce::Point<int> tip;
    };
    const juce::Point<int> box (200, 100);
    const juce::Rectangle<int> area (0, 0, 800, 600);
    // Worked example for the first row: the target's centre is x = 400, so a box 200 wide starts
    // at 300, directly under the target's bottom at 120. In the fourth row the box would end at
    // 560 + 100 = 660, past 600, so it goes right. In the seventh row below and above both stick
    // out by 100, and below wins as the earlier one. In the last row there would be room on the
    // right, but vertical only rules it out.
    const Case cases[] = {
        { { 390, 100, 20, 20 }, false, Side::below, { 300, 120, 200, 100 }, { 400, 120 } },   // room below
        { { 0, 100, 20, 20 }, false, Side::below, { 0, 120, 200, 100 }, { 10, 120 } },        // slid right, tip stays on target
        { { 780, 100, 20, 20 }, false, Side::below, { 600, 120, 200, 100 }, { 790, 120 } },   // slid left
        { { 100, 540, 20, 20 }, false, Side::right, { 120, 500, 200, 100 }, { 120, 550 } },   // no room below: right
        { { 700, 540, 20, 20 }, false, Side::left, { 500, 500, 200, 100 }, { 700, 550 } },    // nor right: left
        { { 100, 540, 20, 20 }, true, Side::above, { 10, 440, 200, 100 }, { 110, 540 } },     // vertical only: above
        { { 0, 0, 800, 600 }, false, Side::below, { 300, 600, 200, 100 }, { 400, 600 } },     // nothing fits: least outside, earliest
        { { 390, 250, 20, 300 }, true, Side::above, { 300, 150, 200, 100 }, { 400, 250 } },
    };
    for (const auto& c : cases)
    {
        const auto p = KwCallOutPlacement::place (box, c.target, area, c.verticalOnly);
        EXPECT_EQ (p.side, c.side) << c.target.toString();
        EXPECT_EQ (p.bounds, c.bounds) << c.target.toString();
        EXPECT_EQ (p.tip, c.tip) << c.target.toString();
    }
}

TEST (KwCallOutBox, EscapeClosesOnceEndsTheModalStateAndLeavesDeletionToTheCreator)
{
    Controller controller;
    // Declared before the box because the box only borrows it: the content has to outlive the box.
    juce::Component content;
    content.setSize (100, 60);
    Receiver receiver;

    auto box = std::make_unique<KwCallOutBox> (content, juce::Rectangle<int> (390, 100, 20, 20), &controller.window, false);
    // The controller's events are checked by component name, so the name has to be set before the
    // modal state ends.
    box->setName ("box");
    box->receiver = &receiver;
    EXPECT_EQ (box->getParentComponent(), &controller.window);
    // The content gets a margin of 20 on each side, so 100x60 becomes 140x100. Centred under the
    // target that gives x = 400 - 70 = 330 and y = 120.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (330, 120, 140, 100));
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (20, 20, 100, 60));
    controller.beginModal (box.get(), false);
    EXPECT_TRUE (box->isCurrentlyModal (false));

    box->inputAttemptWhenModal();                    // a click outside changes nothing
    EXPECT_TRUE (box->isVisible());
    EXPECT_TRUE (receiver.senders.empty());
    // An unused key must return false, so that it is not reported as handled.
    EXPECT_FALSE (box->keyPressed (juce::KeyPress ('x')));

    // Escape works with a modifier held too. Everything checked below has already happened when
    // the call returns, with no message loop run in between.
    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (box->isCurrentlyModal (false));
    EXPECT_FALSE (box->isVisible());
    EXPECT_EQ (receiver.senders, (std::vector<juce::Component*> { box.get() }));
    EXPECT_EQ (controller.events.back(), "end:box");

    box->requestClose();                             // the receiver is told at most once
    // Hiding a box normally counts as closing it, so showing and hiding it again tests that a
    // finished close is not reported a second time.
    box->setVisible (true);
    box->setVisible (false);
    EXPECT_EQ (receiver.senders.size(), 1u);

    box.reset();
    EXPECT_EQ (content.getParentComponent(), nullptr);   // borrowed, not deleted
}

TEST (KwCallOutBox, AnEditorsBoxClosesOnceOnAClickOutside)
{
    Controller controller;
    juce::Component content;
    content.setSize (100, 60);
    Receiver receiver;

    KwCallOutBox box (content, juce::Rectangle<int> (390, 100, 20, 20), &controller.window, false);
    box.setName ("editor");
    box.receiver = &receiver;
    // Off by default: the previous test shows the same outside click changing nothing.
    box.closesOnClickOutside = true;
    controller.beginModal (&box, false);

    // What the framework calls for a click on the window beside the box: the box closes once the
    // click's handling has returned (the click is not delivered), and a second click adds nothing.
    box.inputAttemptWhenModal();
    box.inputAttemptWhenModal();
    // Still modal right after both clicks, because the close is posted and not carried out inside
    // the call.
    EXPECT_TRUE (box.isCurrentlyModal (false));
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return ! box.isCurrentlyModal (false); }));
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (controller.events.back(), "end:editor");
    // Delivers whatever is still waiting, so a second close caused by the second click would show
    // up in the check below.
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (receiver.senders, (std::vector<juce::Component*> { &box }));
}

TEST (KwCallOutBox, HidingClosesAndShutdownTellsNobody)
{
    Controller controller;
    juce::Component content;
    content.setSize (100, 60);
    Receiver receiver;

    KwCallOutBox hidden (content, { 10, 10, 10, 10 }, &controller.window, true);
    hidden.receiver = &receiver;
    // Hidden directly, without requestClose and without a modal state having been started; the
    // receiver must still be told.
    hidden.setVisible (false);
    EXPECT_TRUE (hidden.isCloseRequested());
    EXPECT_EQ (receiver.senders.size(), 1u);

    // Each box gets its own content, because a box makes its content a child of itself.
    juce::Component content2;
    content2.setSize (50, 50);
    KwCallOutBox late (content2, { 10, 10, 10, 10 }, &controller.window, true);
    // The same receiver as above, so its count is already 1 and must stay there.
    late.receiver = &receiver;
    controller.shuttingDown = true;
    // Counted just before the close, so an end of modal state sent during shutdown would be
    // noticed.
    const auto eventsBefore = controller.events.size();
    late.requestClose();
    EXPECT_EQ (receiver.senders.size(), 1u);
    EXPECT_EQ (controller.events.size(), eventsBefore);
}

TEST (KwCallOutBox, OnlyCanvasEventsPassAndOnlyWhenAllowed)
{
    Controller controller;
    juce::Component content;
    content.setSize (100, 60);
    KwCallOutBox box (content, { 10, 10, 10, 10 }, &controller.window, false);

    EXPECT_FALSE (box.canModalEventBeSentToComponent (&controller.canvas));
    box.allowCanvasEvents = true;
    EXPECT_TRUE (box.canModalEventBeSentToComponent (&controller.canvas));
    // Descendants of the canvas count as well, not just the canvas itself.
    EXPECT_TRUE (box.canModalEventBeSentToComponent (&controller.canvasChild));
    EXPECT_FALSE (box.canModalEventBeSentToComponent (&controller.other));
    // A null target is answered with false, even while canvas events are allowed.
    EXPECT_FALSE (box.canModalEventBeSentToComponent (nullptr));
}

namespace
{
    /** An owner that deletes its combo box in whichever callback it hears. */
    struct Owner : KwPopoverComboBoxCallback
    {
        // The pointer and the owned combo box are the same object, so the call-out box has to be
        // queried before the reset deletes it. It also means the combo box must not touch its own
        // members once this callback returns.
        void popoverItemChosen (KwPopoverComboBox* c, int index) override
        {
            chosen.push_back (index);
            boxGoneAtChoice = c->getCallOutBox() == nullptr;
            combo.reset();
        }
        // Deletes the combo box in the middle of its own dismissal, the same strain as in
        // popoverItemChosen.
        void popoverDismissed (KwPopoverComboBox*) override
        {
            ++dismissed;
            combo.reset();
        }
        std::unique_ptr<KwPopoverComboBox> combo;
        std::vector<int> chosen;
        int dismissed = 0;
        // Recorded during the callback, since afterwards there is no combo box left to ask.
        bool boxGoneAtChoice = false;
    };
}

TEST (KwPopoverComboBox, ListSizesRowsAndAChoiceThatDeletesTheComboBox)
{
    Controller controller;
    juce::Component button;
    controller.window.addAndMakeVisible (button);
    button.setBounds (300, 20, 80, 30);

    Owner owner;
    // The list is 125 wide and at most 150 high.
    owner.combo = std::make_unique<KwPopoverComboBox> ("popoverBox", 125, 150, true);
    owner.combo->callback = &owner;
    for (int i = 0; i < 10; ++i)
        owner.combo->addItem ("Item " + juce::String (i));

    owner.combo->showPopover (&button);
    // Valid only until the chosen row's message is delivered below; after that the owner has
    // deleted the combo box.
    auto* combo = owner.combo.get();
    ASSERT_NE (combo->getCallOutBox(), nullptr);
    // Ten rows of 35 make a content height of 350, more than the limit, so the scroller stops at
    // 150 and the rest is reached by scrolling.
    EXPECT_EQ (combo->getScroller()->getHeight(), 150);
    EXPECT_EQ (combo->getContent()->getHeight(), 350);
    EXPECT_EQ (combo->getRowButton (2)->getName(), "2");
    // Row 2 starts at 2 * 35 = 70 and is 32 high, which leaves 3 pixels before the next row. Its
    // name is its index as text.
    EXPECT_EQ (combo->getRowButton (2)->getBounds(), juce::Rectangle<int> (0, 70, 125, 32));
    EXPECT_EQ (combo->getCallOutBox()->getPlacement().side, Side::below);
    // Nothing follows the colon because the call-out box has no name.
    EXPECT_EQ (controller.events.back(), "begin:");
    EXPECT_TRUE (combo->getCallOutBox()->isCurrentlyModal (false));

    WidgetTest::writeSnapshot (combo->getCallOutBox()->createComponentSnapshot (combo->getCallOutBox()->getLocalBounds()),
                               "KwPopoverComboBox.png");

    // triggerClick only posts the click, so nothing has been chosen until the messages are
    // delivered.
    combo->getRowButton (2)->triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (owner.chosen, (std::vector<int> { 2 }));
    // The list is already closed when the choice is reported, so an owner may open something else
    // or delete the combo box there.
    EXPECT_TRUE (owner.boxGoneAtChoice);
    EXPECT_EQ (owner.combo, nullptr);
    EXPECT_EQ (controller.window.getNumChildComponents(), 2);   // canvas and button: the box is gone
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (KwPopoverComboBox, EscapeDismissesAndItemsAreEnabledByText)
{
    Controller controller;
    juce::Component button;
    controller.window.addAndMakeVisible (button);
    button.setBounds (300, 20, 80, 30);

    Owner owner;
    owner.combo = std::make_unique<KwPopoverComboBox> ("popoverBox", 125, 200, true);
    owner.combo->callback = &owner;
    owner.combo->addItem ("Load Palette");
    owner.combo->addItem ("Save Palette");
    owner.combo->addItem ("Save Palette");

    // A text that matches no item changes nothing.
    owner.combo->setItemEnabled ("Nothing", false);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (owner.combo->getRowButton (i)->isEnabled());
    // Items are found by text and not by index, so both rows with this text are disabled.
    owner.combo->setItemEnabled ("Save Palette", false);
    EXPECT_TRUE (owner.combo->getRowButton (0)->isEnabled());
    EXPECT_FALSE (owner.combo->getRowButton (1)->isEnabled());
    EXPECT_FALSE (owner.combo->getRowButton (2)->isEnabled());

    owner.combo->showPopover (&button);
    // Three rows of 35 need 105, less than the limit of 200, so the scroller shrinks to fit.
    EXPECT_EQ (owner.combo->getScroller()->getHeight(), 105);
    // The owner deletes the combo box, and with it the open list, before this call returns; no
    // message has to be delivered first.
    owner.combo->getCallOutBox()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (owner.dismissed, 1);
    EXPECT_EQ (owner.combo, nullptr);
    EXPECT_TRUE (owner.chosen.empty());

    // A combo box destroyed while its list is open takes the box with it.
    auto combo = std::make_unique<KwPopoverComboBox> ("other", 100, 100, false);
    combo->addItem ("A");
    combo->showPopover (&button);
    combo.reset();
    // Covers both lists opened in this test: only the canvas and the button remain in the window.
    EXPECT_EQ (controller.window.getNumChildComponents(), 2);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
