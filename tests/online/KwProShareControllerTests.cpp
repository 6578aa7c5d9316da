/*
 * Builds the share menu panel as its owner would and checks row positions, reported ids, the
 * Escape key and clearing. Sections and items are stacked downwards in the order they are added,
 * and choices reach the panel's owner through KwProShareDialogCallback, played here by Receiver.
 */
#include "online/KwProShareController.h"

#include <gtest/gtest.h>

namespace
{
    struct Receiver : KwProShareDialogCallback
    {
        void itemChosen (int id) override { chosen.add (id); }
        void closeShareMenu() override { ++closes; }
        juce::Array<int> chosen;
        int closes = 0;
    };

    void buildStandardMenu (KwProShareController& panel, int sendToApps)
    {
        panel.setSize (KwProShareController::panelWidth, 1640);
        panel.buildPanel (nullptr);
        panel.addSection ("Save");
        panel.addItem ("Save", {}, 0);
        panel.addItem ("Save Preset", {}, 2);
        panel.addSection ("Social");
        panel.addItem ("Follow Us", {}, 8);
        panel.addItem ("Newsletter Signup", {}, 9);
        panel.addItem ("Email Support", {}, 10);
        // A heading takes up height of its own, so it is added only when apps follow.
        if (sendToApps > 0)
            panel.addSection ("Send To...");
        for (int i = 0; i < sendToApps; ++i)
            panel.addItem ("App " + juce::String (i), {}, 100 + i);
    }
}

TEST (KwProShareController, RowsSitWhereTheMenuPutsThem)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Receiver receiver;
    KwProShareController panel (&receiver);
    buildStandardMenu (panel, 0);

    juce::Array<int> ys;
    // Rows are 45 apart. The first heading adds 15 to the starting 8, giving 23, and a later one
    // adds 30: 68 + 45 + 30 = 143.
    for (int id : { 0, 2, 8, 9, 10 })
        ys.add (panel.findItemButton (id)->getY());
    EXPECT_EQ (ys, juce::Array<int> ({ 23, 68, 143, 188, 233 }));
    EXPECT_EQ (panel.getNextY(), 278);
    EXPECT_EQ (panel.getContent()->getHeight(), 283);
    EXPECT_EQ (juce::jmin (panel.getNextY(), KwProShareController::maxHeight), 278);

    KwProShareController withApp (&receiver);
    buildStandardMenu (withApp, 1);
    EXPECT_EQ (withApp.findItemButton (100)->getY(), 308);
    EXPECT_EQ (withApp.getNextY(), 353);

    KwProShareController many (&receiver);
    buildStandardMenu (many, 9);
    // Nine apps end at 278 + 30 + 9 * 45 = 713.
    EXPECT_GT (many.getNextY(), KwProShareController::maxHeight) << "taller lists scroll inside 450";
}

TEST (KwProShareController, ClicksReportIdsEscapeClosesAndClearDeletesEverything)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Receiver receiver;
    KwProShareController panel (&receiver);
    buildStandardMenu (panel, 2);
    panel.addItem ("Recommended", {}, 15050);

    panel.findItemButton (101)->triggerClick();
    panel.findItemButton (15050)->triggerClick();
    // triggerClick only posts the click, so the message loop must run before the ids arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (receiver.chosen, juce::Array<int> ({ 101, 15050 }));

    // Escape counts only without modifiers.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (receiver.closes, 0);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (receiver.closes, 1);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));

    // Five standard items, two apps and the recommended one; headings are not counted.
    EXPECT_EQ (panel.getNumItems(), 8);
    panel.clearItems();
    EXPECT_FALSE (panel.isBuilt());
    EXPECT_EQ (panel.getNumItems(), 0);
    EXPECT_EQ (panel.getScroller(), nullptr);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
    // Back at the top margin, so a rebuilt menu gets the same positions.
    EXPECT_EQ (panel.getNextY(), 8);

    // rebuilt after a choice: no duplicates
    buildStandardMenu (panel, 0);
    EXPECT_EQ (panel.getNumItems(), 5);
}
