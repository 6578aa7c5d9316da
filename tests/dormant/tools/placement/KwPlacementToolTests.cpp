/*
 * Drives a placement tool through a rig that wires it to a fake canvas, a recording controller and
 * an owner that logs its callbacks as text. Keys, pointer records and timer ticks are passed in
 * directly, so a test decides when each event happens, then reads item positions, selection flags
 * and the log. Tests that check the order of the log clear it after their setup selection, so it
 * holds just what the keys caused.
 */
#include "PlacementTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    using juce::KeyPress;
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
}

//==============================================================================
TEST (KwPlacementToolKeys, HeldArrowMovesOnePixelTwentyTimesThenFiveAndCommitsAfterTheTimer)
{
    PlacementRig rig;
    auto& item = rig.owner.add (100, 100, 50, 50);
    rig.tool->selectItem (&item, false);
    rig.owner.calls.clear();

    // Presses 1 to 20 move one pixel each and presses 21 to 25 move five each: 20 + 25 = 45
    // pixels, from 100 to 145.
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE (rig.key (KeyPress::rightKey));

    EXPECT_FLOAT_EQ (item.center.x, 100.0f + 20 * 1 + 5 * 5);
    EXPECT_EQ (rig.owner.count ("changed step"), 25);
    EXPECT_EQ (rig.owner.count ("changed final"), 0);
    EXPECT_FALSE (rig.tool->isTimerRunning (KwPlacementTool::nudgeTimerId));

    // Letting the key go starts the one-second wait and is consumed because a nudge is open. The
    // same call further down returns false, since the nudge has been committed by then.
    EXPECT_TRUE (rig.tool->keyStateChanged (false));
    EXPECT_TRUE (rig.tool->isTimerRunning (KwPlacementTool::nudgeTimerId));
    EXPECT_EQ (rig.tool->getTimerInterval (KwPlacementTool::nudgeTimerId), 1000);

    // Called by hand so the test need not wait out the second. The whole run of presses becomes
    // one final change.
    rig.tool->timerCallback (KwPlacementTool::nudgeTimerId);
    EXPECT_EQ (rig.owner.count ("changed final"), 1);
    EXPECT_FLOAT_EQ (rig.owner.previousReported.back().center.x, 100.0f);   // the state before the first press
    EXPECT_FALSE (rig.tool->isNudging());
    EXPECT_FALSE (rig.tool->keyStateChanged (false));

    // After the key went up the count starts again at one-pixel steps.
    rig.key (KeyPress::downKey);
    EXPECT_FLOAT_EQ (item.center.y, 101.0f);
}

TEST (KwPlacementToolKeys, OnlyTheArrowsAreConsumedEvenWithNothingSelected)
{
    PlacementRig rig;
    rig.owner.add (100, 100, 50, 50);

    struct Case { int code; juce::ModifierKeys mods; bool consumed; };
    const Case cases[] = {
        { KeyPress::deleteKey, {}, false }, { KeyPress::backspaceKey, {}, false },
        { 'a', ctrl, false }, { 'A', ctrl, false },
        { KeyPress::leftKey, {}, true }, { KeyPress::rightKey, {}, true },
        { KeyPress::upKey, {}, true }, { KeyPress::downKey, {}, true },
        { KeyPress::leftKey, ctrl, false },
    };

    for (auto& c : cases)
    {
        // Ctrl+A selects the items although it is reported as not consumed, so the selection is
        // cleared before each case. Otherwise the arrows after it would move items and log steps.
        for (auto& item : rig.owner.items)
            item->isSelected = false;

        EXPECT_EQ (rig.key (c.code, c.mods), c.consumed) << c.code;
    }

    EXPECT_EQ (rig.owner.count ("changed step"), 0);   // plain arrows with nothing selected move nothing
}

TEST (KwPlacementToolKeys, CtrlASelectsAllWithTheFrameHalfAPixelUpLeftOfAMarquee)
{
    PlacementRig rig;
    rig.owner.add (100, 100, 50, 50);
    rig.owner.add (250, 180, 60, 40);

    EXPECT_FALSE (rig.key ('a', ctrl));
    EXPECT_TRUE (rig.owner.items[0]->isSelected && rig.owner.items[1]->isSelected);
    // Two items give one callback, and it carries null instead of either item.
    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "selection null");
    EXPECT_EQ (rig.canvas.wholeRepaints, 1);
    const auto afterCtrlA = rig.tool->getSelectionFrame().center;

    rig.tool->selectItem (nullptr, false);
    // The items span 75 to 280 across and 75 to 200 down, so this rectangle encloses both.
    rig.drag ({ { 5, 5 }, { 395, 295 } });   // a marquee over both
    ASSERT_TRUE (rig.owner.items[0]->isSelected && rig.owner.items[1]->isSelected);
    const auto afterMarquee = rig.tool->getSelectionFrame().center;

    EXPECT_FLOAT_EQ (afterCtrlA.x, afterMarquee.x - 0.5f);
    EXPECT_FLOAT_EQ (afterCtrlA.y, afterMarquee.y - 0.5f);
}

TEST (KwPlacementToolKeys, DeleteDuringANudgeCommitsItFirstAndTheTimerFindsNothingFreed)
{
    PlacementRig rig;
    auto& item = rig.owner.add (100, 100, 50, 50);
    rig.owner.add (300, 200, 50, 50);
    rig.tool->selectItem (&item, false);
    rig.owner.calls.clear();

    rig.key (KeyPress::rightKey);
    rig.tool->keyStateChanged (false);
    // The commit passes the item to the owner, so it must come while the item still exists. From
    // here on item refers to a destroyed object, and the checks use only the log and the list.
    EXPECT_FALSE (rig.key (KeyPress::deleteKey));   // the owner deletes the nudged item
    ASSERT_EQ (rig.owner.items.size(), 1u);
    rig.tool->timerCallback (KwPlacementTool::nudgeTimerId);

    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "changed step,changed final,delete");
    EXPECT_FALSE (rig.tool->isTimerRunning (KwPlacementTool::nudgeTimerId));
}

TEST (KwPlacementToolHover, ADeletedHoveredItemIsForgotten)
{
    PlacementRig rig;
    rig.owner.add (100, 100, 50, 50);
    rig.owner.add (300, 200, 50, 50);
    rig.canvas.move (*rig.tool, rig.at (100, 100));
    EXPECT_EQ (rig.tool->getHoveredItem(), rig.owner.items[0].get());
    EXPECT_FALSE (rig.canvas.repaints.empty());

    // The owner drops the item without telling the tool, which has to notice by itself.
    rig.owner.items.erase (rig.owner.items.begin());
    EXPECT_EQ (rig.tool->getHoveredItem(), nullptr);

    juce::Image image (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (image);
    // Nothing is asserted from here on: painting and moving away are the steps that would still
    // touch a kept pointer to the destroyed item.
    rig.tool->paintOverlay (g, { 0, 0, 400, 300 });
    rig.canvas.move (*rig.tool, rig.at (10, 10));
}

//==============================================================================
TEST (KwPlacementToolButton, TheToolIsAButtonWhoseListenersHearItsClick)
{
    // The framework's own listener list, reached through the tool's type, next to the tool's own
    // handling of its click (it asks the controller to activate it).
    struct Heard : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override { clicked.push_back (button); }
        std::vector<juce::Button*> clicked;
    } heard;

    PlacementRig rig;
    rig.tool->addListener (&heard);
    rig.tool->triggerClick();
    // triggerClick only posts a message, so the click arrives once the message loop runs.
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return ! heard.clicked.empty(); }));
    EXPECT_EQ (heard.clicked, std::vector<juce::Button*> { rig.tool.get() });
    EXPECT_EQ (rig.controller.activated, std::vector<LayerTool*> { rig.tool.get() });
    rig.tool->removeListener (&heard);
}

TEST (KwPlacementToolSelection, SelectItemTogglesOrSelectsExclusively)
{
    PlacementRig rig;
    auto& a = rig.owner.add (100, 100, 50, 50);
    auto& b = rig.owner.add (300, 200, 50, 50);

    rig.tool->selectItem (&a, false);
    rig.tool->selectItem (&b, false);
    EXPECT_FALSE (a.isSelected);
    EXPECT_TRUE (b.isSelected);
    // The index is the position in the owner's list, where b is second.
    EXPECT_EQ (rig.tool->getActiveIndex(), 1);

    rig.tool->selectItem (&b, true);
    EXPECT_TRUE (rig.tool->getSelectedItems().empty());
}

TEST (KwPlacementToolSelection, HitTestCoversEveryItemAndTheSelectedItemsHandles)
{
    PlacementRig rig;
    auto& a = rig.owner.add (100, 100, 50, 50);
    rig.owner.add (300, 200, 50, 50);

    EXPECT_TRUE (rig.tool->hitTestItems ({ 300, 200 }));   // unselected, on the item
    EXPECT_FALSE (rig.tool->hitTestItems ({ 200, 50 }));

    rig.tool->selectItem (&a, false);
    // The item's corner is at (125, 125), 5 pixels away on each axis, so about 7.07 in all at zoom
    // 1.
    rig.canvas.down (*rig.tool, rig.at (130, 130));   // outside the item, 7 view pixels from a corner
    EXPECT_TRUE (rig.tool->hitTestItems ({ 130, 130 }));
    EXPECT_EQ (rig.tool->getDragMode(), dragCorner3);   // a handle grab, not a marquee
    rig.canvas.up (*rig.tool, rig.at (130, 130));
    EXPECT_TRUE (a.isSelected);
}
