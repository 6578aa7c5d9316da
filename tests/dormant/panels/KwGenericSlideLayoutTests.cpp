/*
 * Drives a sliding panel through opening, a pick that leaves it open and a pick that closes it.
 * The toggle and the pick button belong to the test, while the panel itself is handed to the slide
 * component and watched through a raw pointer. The order of the steps matters, since clicks during
 * a slide are treated differently from clicks after it.
 */
#include "dormant/panels/KwGenericSlideLayoutComponent.h"

#include "support/TestFiles.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Counts the time it asked to pump, not the time that passed, and evaluates the condition once
    // more at the end so that success on the last round still counts.
    template <class Done>
    bool pumpUntil (Done done, int maxMs = 5000)
    {
        for (int waited = 0; ! done() && waited < maxMs; waited += 10)
            WidgetTest::pumpMessages (10);
        return done();
    }
}

TEST (KwGenericSlideLayout, PickWithoutAutoCloseNotifiesAtOnceAndASlidingToggleIsIgnored)
{
    WidgetTest::FakeController workspace;
    workspace.workspace.setSize (1000, 700);
    juce::Component presets;
    presets.setComponentID ("presetControlComponent");
    workspace.workspace.addAndMakeVisible (presets);
    presets.setBounds (0, 600, 1000, 100);

    // The folder is declared before the settings file because the file may save itself when
    // destroyed, and its folder must still exist then.
    TestFiles::ScratchFolder folder;
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (folder.getChildFile ("settings.xml"), options);
    settings.setValue ("shouldCloseImageList", false);

    juce::TextButton toggle, pick ("pick");
    auto panel = std::make_unique<juce::Component>();
    panel->addAndMakeVisible (pick);
    auto* panelView = panel.get();
    KwGenericSlideLayoutComponent slide (std::move (panel), &toggle, &settings);
    pick.addListener (&slide);
    int picks = 0;
    slide.onPick = [&picks] { ++picks; };

    slide.buttonClicked (&toggle);
    EXPECT_TRUE (slide.isOpen());
    EXPECT_EQ (toggle.getName(), "ImageButtonOpened");
    slide.buttonClicked (&toggle);     // still sliding: ignored
    EXPECT_TRUE (slide.isOpen());
    EXPECT_EQ (panelView->getParentComponent(), &workspace.workspace);
    // Both the animation and the 100 timer have to end before a position is compared or the next
    // click is sent.
    ASSERT_TRUE (pumpUntil ([&] { return ! slide.getAnimator().isAnimating (panelView); }));
    ASSERT_TRUE (pumpUntil ([&] { return ! slide.isTimerRunning (100); }));
    EXPECT_EQ (panelView->getX(), 1000 - 256);
    EXPECT_EQ (panelView->getY(), 34);

    slide.buttonClicked (&pick);
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (picks, 1);
    EXPECT_TRUE (slide.isOpen());
    EXPECT_EQ (panelView->getParentComponent(), &workspace.workspace);

    // With auto-close the panel slides out and the owner hears of the pick after it.
    settings.setValue ("shouldCloseImageList", true);
    slide.buttonClicked (&pick);
    EXPECT_FALSE (slide.isOpen());
    // Delivering the posted messages alone must not raise the count, which separates a
    // notification after the slide from one that is merely posted.
    TestMessageLoop::deliverPosted();
    EXPECT_EQ (picks, 1);
    ASSERT_TRUE (pumpUntil ([&] { return picks == 2; }));
    ASSERT_TRUE (pumpUntil ([&] { return panelView->getParentComponent() == nullptr; }));
    EXPECT_EQ (toggle.getName(), "ImageButtonClosed");
    pick.removeListener (&slide);
    panelView->removeChildComponent (&pick);
}
