/*
 * Checks a panel's bands, insets and title label by their bounds and by pixels of a rendered
 * snapshot, at two sizes and with a footer reserved. Each panel is given its bounds first and
 * built afterwards, and later size changes must move the parts without another build. The second
 * test also renders a dialog panel and writes the picture to a file.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwPanelComponent.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour centreFill (32, 32, 32);

    std::unique_ptr<KwPanelComponent> builtPanel (bool reserveFooter, int w, int h)
    {
        auto panel = std::make_unique<KwPanelComponent> (reserveFooter);
        panel->setBounds (0, 0, w, h);
        panel->buildPanel();
        return panel;
    }
}

TEST (KwPanelComponent, FillBandsAndInsetsArePlacedAndFollowResizes)
{
    const bool ownPictures = WidgetTest::ensureKitPictures();
    auto panel = builtPanel (false, 600, 200);
    EXPECT_EQ (panel->getName(), "");
    auto* container = panel->findChildWithID ({});
    ASSERT_NE (container, nullptr);
    EXPECT_EQ (container->getName(), "mainContainer");

    // Searches only the children of the panel's first child, the container. An unknown name gives
    // an empty rectangle, so an absent part fails the comparison instead of crashing.
    const auto boundsOf = [] (KwPanelComponent& p, const juce::String& name)
    {
        auto* c = p.getChildComponent (0);
        for (auto* child : c->getChildren())
            if (child->getName() == name)
                return child->getBounds();
        return juce::Rectangle<int>();
    };
    EXPECT_EQ (boundsOf (*panel, "topInsetImgComp"), juce::Rectangle<int> (3, 30, 594, 27));
    // The centre leaves 3 pixels at each side and 27 at the top and bottom: 600 - 6 = 594 wide and
    // 200 - 54 = 146 high, so its last row is 27 + 146 - 1 = 172.
    EXPECT_EQ (boundsOf (*panel, "centerInsetImgComp"), juce::Rectangle<int> (3, 27, 594, 146));

    auto snapshot = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (5, 27), centreFill);
    EXPECT_EQ (snapshot.getPixelAt (594, 172), centreFill);
    EXPECT_NE (snapshot.getPixelAt (5, 173), centreFill);     // bottom band from y 173
    EXPECT_EQ (snapshot.getPixelAt (1, 100).getAlpha(), 255); // band ends in the outer 3 pixels

    panel->setSize (300, 150);
    // 150 - 54 = 96 rows from y 27 make 122 the last row, which is the one sampled below.
    EXPECT_EQ (boundsOf (*panel, "centerInsetImgComp"), juce::Rectangle<int> (3, 27, 294, 96));
    snapshot = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (294, 122), centreFill);

    auto footer = builtPanel (true, 600, 200);
    // The reserved footer takes 10 rows from the centre, 146 - 10 = 136, so the fill now ends at
    // row 162.
    EXPECT_EQ (boundsOf (*footer, "centerInsetImgComp"), juce::Rectangle<int> (3, 27, 594, 136));
    snapshot = footer->createComponentSnapshot (footer->getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (300, 162), centreFill);
    EXPECT_NE (snapshot.getPixelAt (300, 165), centreFill);   // the body band shows above the bottom band

    juce::ignoreUnused (ownPictures);
}

TEST (KwPanelComponent, TitleBeforeAndAfterBuildingAndSnapshot)
{
    const bool ownPictures = WidgetTest::ensureKitPictures();
    KwPanelComponent early (false);
    early.setTitle ("Washes");
    // There is no label before the build, yet the title given now has to show up in it afterwards.
    EXPECT_EQ (early.getTitleLabel(), nullptr);
    early.setBounds (0, 0, 256, 300);
    early.buildPanel();
    ASSERT_NE (early.getTitleLabel(), nullptr);
    EXPECT_EQ (early.getTitleLabel()->getName(), "KwPanelComponentTitleLabel");
    EXPECT_EQ (early.getTitleLabel()->getText(), "Washes");
    // The label is centred: (256 - 190) / 2 = 33 here, and (400 - 190) / 2 = 105 after the resize
    // below.
    EXPECT_EQ (early.getTitleLabel()->getBounds(), juce::Rectangle<int> (33, 3, 190, 23));
    early.setTitle ("Blooms");
    EXPECT_EQ (early.getTitleLabel()->getText(), "Blooms");
    early.setSize (400, 300);
    EXPECT_EQ (early.getTitleLabel()->getX(), 105);

    KwDialogPanelComponent dialog;
    dialog.setBounds (0, 0, 450, 180);
    dialog.setTitle ("Save Preset");
    dialog.buildPanel();
    EXPECT_FALSE (dialog.reservesFooter());
    WidgetTest::writeSnapshot (dialog.createComponentSnapshot (dialog.getLocalBounds()),
                               ownPictures ? "panel_with_title.png" : "panel_with_title_standins.png");
}
