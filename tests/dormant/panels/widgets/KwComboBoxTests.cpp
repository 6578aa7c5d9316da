#include "DormantWidgetTestSupport.h"

#include "dormant/tools/widgets/InstalledFonts.h"
#include "dormant/tools/widgets/KwBubbleLookAndFeel.h"
#include "dormant/tools/widgets/KwComboBox.h"

#include <gtest/gtest.h>

namespace
{
    struct ChangeCounter : public juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++changes; }
        int changes = 0;
    };

    /** An installed family other than the default sans-serif one, or empty. */
    juce::String anotherFamily()
    {
        const auto defaultName = juce::Font (14.0f).getTypefaceName();
        for (const auto& name : InstalledFonts::getTypefaceNames())
            if (! name.equalsIgnoreCase (defaultName) && ! name.equalsIgnoreCase (juce::Font::getDefaultSansSerifFontName()))
                return name;
        return {};
    }

    juce::Image drawItem (juce::LookAndFeel& lf, const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (65, 65, 65));   // a menu's background, so the snapshots can be read
        const juce::Colour white (juce::Colours::white);
        lf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, false, text, {}, nullptr, &white);
        return image;
    }
}

TEST (KwComboBox, SelectingIds)
{
    // Callers hold the box as the framework's box: its own (non-virtual) selection is the one
    // that runs, and it still shows the name in its font and keeps the first selection silent.
    KwComboBox box ("textFontComboBox");
    juce::ComboBox& framework = box;
    box.setSize (240, 26);
    box.addItem ("Alpha", 1);
    box.addItem ("Beta", 2);
    ChangeCounter counter;
    box.addListener (&counter);
    auto* label = box.getTextLabel();
    ASSERT_NE (label, nullptr);

    framework.setSelectedId (1, juce::sendNotificationSync);   // the first selection is never announced
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (label->getText(), "Alpha");
    EXPECT_EQ (label->getFont().getTypefaceName(), "Alpha");
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 17.0f);
    EXPECT_EQ (counter.changes, 0);

    framework.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (label->getText(), "Beta");
    EXPECT_EQ (label->getFont().getTypefaceName(), "Beta");
    EXPECT_EQ (counter.changes, 1);

    framework.setSelectedId (2, juce::sendNotificationSync);   // current and shown: nothing
    EXPECT_EQ (counter.changes, 1);

    framework.setSelectedId (9, juce::sendNotificationSync);   // no such item: empty text in the default family
    EXPECT_EQ (box.getSelectedIdAsValue().getValue(), juce::var (9));
    EXPECT_EQ (label->getText(), "");
    EXPECT_EQ (label->getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (counter.changes, 2);

    box.setSize (260, 26);   // a resize gives the label the 13-point box font back
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.0f);

    // Announced later as well: the first of a new box stays silent, a silent first selection
    // still counts as one, and the keys choose through the same selection.
    KwComboBox later ("textFontComboBox");
    later.setSize (240, 26);
    later.addItem ("Alpha", 1);
    later.addItem ("Beta", 2);
    ChangeCounter laterCounter;
    later.addListener (&laterCounter);
    static_cast<juce::ComboBox&> (later).setSelectedId (1);
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (laterCounter.changes, 0);
    EXPECT_TRUE (later.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (later.getSelectedId(), 2);
    EXPECT_EQ (later.getTextLabel()->getFont().getTypefaceName(), "Beta");
    EXPECT_EQ (laterCounter.changes, 1);

    KwComboBox quiet ("textFontComboBox");
    quiet.addItem ("Alpha", 1);
    quiet.addItem ("Beta", 2);
    ChangeCounter quietCounter;
    quiet.addListener (&quietCounter);
    quiet.setSelectedItemIndex (0, juce::dontSendNotification);
    quiet.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (quietCounter.changes, 1);
    EXPECT_EQ (quiet.getTextLabel()->getFont().getTypefaceName(), "Beta");

    quiet.removeListener (&quietCounter);
    later.removeListener (&laterCounter);
    box.removeListener (&counter);
}

TEST (KwComboBox, OwnsItsLookAndFeelAndDrawsFlat)
{
    WidgetTest::ensureKitPictures();
    auto box = std::make_unique<KwComboBox> ("textFontComboBox");
    EXPECT_EQ (&box->getLookAndFeel(), &box->getComboLookAndFeel());
    EXPECT_TRUE (box->getComboLookAndFeel().fontPreviewMode);
    box->setSize (240, 26);
    box->addItem ("Alpha", 1);
    box->setSelectedId (1, juce::dontSendNotification);

    const auto enabled = DormantWidgetTest::snapshot (*box);
    box->setEnabled (false);
    const auto disabled = DormantWidgetTest::snapshot (*box);
    WidgetTest::writeSnapshot (enabled, "combo-box-enabled.png");
    WidgetTest::writeSnapshot (disabled, "combo-box-disabled.png");

    const juce::Colour arrow (180, 180, 180), background (65, 65, 65);
    int arrowPixels = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 214; x < 240; ++x)
        {
            arrowPixels += enabled.getPixelAt (x, y) == arrow ? 1 : 0;
            EXPECT_EQ (disabled.getPixelAt (x, y), background) << x << ", " << y;   // no arrows
        }
    EXPECT_GT (arrowPixels, 20);
    EXPECT_EQ (enabled.getPixelAt (0, 0), background);   // no outline

    box.reset();   // the box lets go of its look-and-feel before deleting it (LSan, no dangling use)
}

TEST (KwComboBoxLookAndFeel, MenuItemsInTheirOwnFontAndItemSizes)
{
    KwComboBoxLookAndFeel lf;
    int w = 0, h = 0;
    lf.getIdealPopupMenuItemSize ("Alpha", true, 20, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 10);
    lf.getIdealPopupMenuItemSize ("Alpha", true, 0, w, h);
    EXPECT_EQ (h, 10);
    lf.getIdealPopupMenuItemSize ("Alpha", false, 0, w, h);
    EXPECT_EQ (h, juce::roundToInt (13.0f * 1.3f));
    EXPECT_EQ (w, juce::Font (13.0f).getStringWidth ("Alpha") + 2 * h);
    lf.getIdealPopupMenuItemSize ("Alpha", false, 12, w, h);
    EXPECT_EQ (h, 12);

    const auto family = anotherFamily();
    if (family.isEmpty())
        GTEST_SKIP() << "only one font family is installed";

    // Without the preview every item uses the menu font; with it, an installed family's name is
    // drawn in that family, and a name no family has in the default font.
    const auto plain = drawItem (lf, family);
    lf.fontPreviewMode = true;
    const auto previewed = drawItem (lf, family);
    WidgetTest::writeSnapshot (previewed, "combo-menu-item.png");
    EXPECT_GT (DormantWidgetTest::countDifferentPixels (plain, previewed), 0);
    EXPECT_EQ (InstalledFonts::findByName (family.toUpperCase(), 15.0f).getTypefaceName(), family);
    EXPECT_EQ (InstalledFonts::findByName ("No Such Font Family", 15.0f).getTypefaceName(), juce::Font (15.0f).getTypefaceName());
}

TEST (KwBubbleLookAndFeel, BackgroundAndArrowsAreTheFrameworksItemsUseTheirFont)
{
    KwBubbleLookAndFeel bubble;
    juce::LookAndFeel_V2 plain;
    juce::Image ours (juce::Image::ARGB, 120, 90, true), theirs (juce::Image::ARGB, 120, 90, true);
    {
        juce::Graphics g (ours);
        bubble.drawPopupMenuBackground (g, 120, 60);
        g.setOrigin (0, 60);
        bubble.drawPopupMenuUpDownArrow (g, 120, 30, true);
    }
    {
        juce::Graphics g (theirs);
        plain.drawPopupMenuBackground (g, 120, 60);
        g.setOrigin (0, 60);
        plain.drawPopupMenuUpDownArrow (g, 120, 30, true);
    }
    WidgetTest::writeSnapshot (ours, "bubble-menu-background.png");
    EXPECT_EQ (DormantWidgetTest::countDifferentPixels (ours, theirs), 0);

    const auto family = anotherFamily();
    if (family.isEmpty())
        GTEST_SKIP() << "only one font family is installed";
    const auto item = drawItem (bubble, family);
    WidgetTest::writeSnapshot (item, "bubble-menu-item.png");
    EXPECT_GT (DormantWidgetTest::countDifferentPixels (item, drawItem (plain, family)), 0);
    EXPECT_EQ (KwBubbleLookAndFeel::itemFont (family).getTypefaceName(), family);
    EXPECT_FLOAT_EQ (KwBubbleLookAndFeel::itemFont (family).getHeight(), 15.0f);
    EXPECT_EQ (KwBubbleLookAndFeel::itemFont ("No Such Font Family").getTypefaceName(), juce::Font (15.0f).getTypefaceName());
    EXPECT_FLOAT_EQ (bubble.getPopupMenuFont().getHeight(), plain.getPopupMenuFont().getHeight());   // only while an item is drawn
}

TEST (KwComboBox, PopupIsAtMostTheLimitHigh)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "pop-up menus need a display";

    juce::Component window;
    window.setBounds (0, 0, 400, 700);
    window.setVisible (true);   // not on the desktop: the menu lies inside the window
    KwComboBox box ("textFontComboBox");
    window.addAndMakeVisible (box);
    box.setBounds (20, 20, 240, 26);
    for (int i = 1; i <= 100; ++i)
        box.addItem ("Item " + juce::String (i), i);
    box.setSelectedId (1, juce::dontSendNotification);

    box.showPopup();
    auto* host = box.getPopupHost();
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->getNumChildComponents(), 1);
    auto* menu = host->getChildComponent (0);
    EXPECT_LE (menu->getHeight(), KwComboBox::maxPopupHeight);
    EXPECT_GT (menu->getHeight(), 200);   // long lists use the room and scroll
    EXPECT_GE (menu->getWidth(), box.getWidth());
    EXPECT_EQ (window.getLocalArea (menu, menu->getLocalBounds()).getY(), box.getBottom() + 1);

    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (window), "combo-popup.png");
    juce::PopupMenu::dismissAllActiveMenus();
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (box.getPopupHost(), nullptr);
}
