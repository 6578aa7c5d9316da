/*
 * Checks the looks by drawing into images and reading pixels back, and the alert bell by replacing
 * its ringer with a counter. The drawing methods are called directly, without a window, so the
 * numbers tested are theirs alone. The last test covers the shared instances, which live on from
 * one test to the next, and so it clears them before it counts. Two pictures, of a tooltip and of
 * both menus, are written for the eye.
 */
#include "WidgetTestSupport.h"

#include "widgets/AlertBell.h"
#include "widgets/KwMainLookAndFeel.h"
#include "widgets/KwMainWindowLookAndFeel.h"
#include "widgets/KwSharedLookAndFeels.h"

#include <gtest/gtest.h>

namespace
{
    // At namespace scope because the ringer lambda captures nothing and could reach no local
    // counter.
    int bellRings = 0;

    /** Counts the rings that would reach the display's bell while it is installed. */
    struct CountedBell
    {
        // setRinger hands back the ringer it replaces, which the destructor needs to put it back.
        CountedBell() { bellRings = 0; previous = AlertBell::setRinger ([] { ++bellRings; }); }
        ~CountedBell() { AlertBell::setRinger (previous); }
        AlertBell::Ringer previous;
    };

    /** The leftmost column holding a pixel brighter than the background, or -1. */
    int leftmostInk (const juce::Image& image, juce::Colour background)
    {
        // Columns are the outer loop, so the first hit is the leftmost. The margin of 0.2 skips
        // faint glyph edges: on a background of 64 (0.25) a pixel must be brighter than about
        // 0.45.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > background.getBrightness() + 0.2f)
                    return x;
        return -1;
    }
}

TEST (KwMainLookAndFeel, AlertSoundRingsTheBellOnlyWhileTheControllersAlertFlagIsSet)
{
    CountedBell bell;
    KwMainLookAndFeel lf;
    lf.playAlertSound();   // no controller registered
    EXPECT_EQ (bellRings, 0);

    WidgetTest::FakeController controller;
    // The look was made before the controller and still has to follow it, so controller and flag
    // are looked up at the time of the call.
    lf.playAlertSound();
    EXPECT_EQ (bellRings, 0);
    controller.alertFlag = true;
    lf.playAlertSound();
    EXPECT_EQ (bellRings, 1);
}

TEST (KwMainLookAndFeel, TooltipsWrapAtThreeHundredPixelsAndGrowByEight)
{
    const auto shortSize = KwMainLookAndFeel::getTooltipSize ("Undo");
    const auto shortLayout = KwMainLookAndFeel::layoutTooltipText ("Undo", juce::Colours::white);
    // The sum is cut to a whole number, not rounded: a layout 30.6 wide gives 38.
    EXPECT_EQ (shortSize.x, (int) (shortLayout.getWidth() + 8.0f));
    EXPECT_EQ (shortSize.y, (int) (shortLayout.getHeight() + 8.0f));
    EXPECT_EQ (shortLayout.getNumLines(), 1);

    const juce::String longText ("Click to go to the website! This tooltip is long enough to need more than one line of text.");
    const auto longLayout = KwMainLookAndFeel::layoutTooltipText (longText, juce::Colours::white);
    EXPECT_GE (longLayout.getNumLines(), 2);
    EXPECT_LE (longLayout.getWidth(), 300.0f);
    EXPECT_EQ (longLayout.getLine (1).getLineBoundsX().getStart(), 0.0f);   // left-aligned

    KwMainLookAndFeel lf;
    const auto bounds = lf.getTooltipBounds (longText, { 100, 100 }, { 0, 0, 1000, 800 });
    EXPECT_EQ (bounds.getWidth(), KwMainLookAndFeel::getTooltipSize (longText).x);

    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (image);
        lf.drawTooltip (g, longText, bounds.getWidth(), bounds.getHeight());
    }
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);
    // The last row but one is already fill, so at the bottom the frame is at most one pixel thick.
    EXPECT_EQ (image.getPixelAt (2, bounds.getHeight() - 2), juce::Colour (66, 66, 66));
    WidgetTest::writeSnapshot (image, "tooltip.png");
}

TEST (KwMainLookAndFeel, MenuItemsUseAFiveQuarterHeightLeftBorderAndBothLooksDiffer)
{
    KwMainLookAndFeel main;
    KwMainWindowLookAndFeel window;
    const juce::Colour background (64, 64, 64);

    for (auto* lf : { static_cast<juce::LookAndFeel*> (&main), static_cast<juce::LookAndFeel*> (&window) })
    {
        juce::Image item (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (item);
        g.fillAll (background);
        const juce::Colour white (juce::Colours::white);
        lf->drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, false, false, false, "Open", {}, nullptr, &white);
        // The border is 20 * 5 / 4 = 25, and the 3 pixels above that allow for the blank at the
        // left of the first letter. With no ink at all, the -1 fails the first check.
        EXPECT_GE (leftmostInk (item, background), 25);
        EXPECT_LE (leftmostInk (item, background), 28);
    }

    juce::Image highlighted (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (highlighted);
        const juce::Colour black (juce::Colours::black);
        window.drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, true, false, false, "Open", {}, nullptr, &black);
    }
    // Opposite corners, both clear of the text, show that the highlight fills the whole item.
    EXPECT_EQ (highlighted.getPixelAt (0, 0), juce::Colour (94, 94, 94));
    EXPECT_EQ (highlighted.getPixelAt (199, 19), juce::Colour (94, 94, 94));

    juce::Image bar (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (bar);
        juce::MenuBarComponent menuBar;
        menuBar.setSize (400, 20);
        window.drawMenuBarBackground (g, 60, 20, false, menuBar);
        // Read before the item is drawn, because the item covers the same 60 by 20 pixels.
        EXPECT_EQ (bar.getPixelAt (30, 1), juce::Colour (40, 40, 40));
        window.drawMenuBarItem (g, 60, 20, 0, "File", true, false, true, menuBar);
    }
    EXPECT_EQ (bar.getPixelAt (1, 1), juce::Colour (64, 64, 64));

    // A menu of each look, for the eye: plain, highlighted, ticked, inactive, shortcut, separator, sub-menu.
    juce::Image menus (juce::Image::ARGB, 420, 6 * 22 + 4, true);
    {
        juce::Graphics g (menus);
        int column = 0;
        for (auto* lf : { static_cast<juce::LookAndFeel*> (&main), static_cast<juce::LookAndFeel*> (&window) })
        {
            // Five items of 22 and a separator of 10 run from y 2 to 122, within the image's 136;
            // the second column starts at 210 and ends at 410 of 420.
            const juce::Rectangle<int> area (column * 210, 0, 200, menus.getHeight());
            g.setColour (juce::Colour (64, 64, 64));
            g.fillRect (area);
            int y = 2;
            const auto item = [&] (const char* text, bool separator, bool active, bool isHighlighted, bool ticked,
                                   bool subMenu, const char* shortcut)
            {
                lf->drawPopupMenuItem (g, { area.getX(), y, 200, separator ? 10 : 22 }, separator, active, isHighlighted,
                                       ticked, subMenu, text, shortcut, nullptr, nullptr);
                y += separator ? 10 : 22;
            };
            item ("Open...", false, true, false, false, false, "Ctrl+O");
            item ("Save Photo...", false, true, true, false, false, "Ctrl+S");
            item ("", true, true, false, false, false, "");
            item ("Show Tooltips", false, true, false, true, false, "");
            item ("Undo", false, false, false, false, false, "Ctrl+Z");
            item ("Send To", false, true, false, false, true, "");
            ++column;
        }
    }
    WidgetTest::writeSnapshot (menus, "popup_menus.png");
}

TEST (KwSharedLookAndFeels, OneInstancePerClassDestroyedAtShutdownAndResetAsDefault)
{
    destroySharedLookAndFeels();   // start from none: earlier tests' sliders and scrollers made theirs
    auto& first = KwSharedLookAndFeels::get<KwMainLookAndFeel>();
    EXPECT_EQ (&first, &KwSharedLookAndFeels::get<KwMainLookAndFeel>());
    auto& window = KwSharedLookAndFeels::setAsDefault<KwMainWindowLookAndFeel>();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &window);
    // Three requests but two classes: the repeated get made no second instance.
    EXPECT_EQ (KwSharedLookAndFeels::count(), 2);

    destroySharedLookAndFeels();
    EXPECT_EQ (KwSharedLookAndFeels::count(), 0);
    // Destroying the default look must also reset the default, or the framework would go on
    // drawing with a deleted object. first and window dangle here and are not used again.
    EXPECT_EQ (dynamic_cast<KwMainWindowLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    destroySharedLookAndFeels();   // twice is harmless
}
