#include "PresetPanelTestSupport.h"

#include "layers/TwoTone.h"
#include "layers/Watercolor.h"
#include "panels/PresetManager.h"
#include "panels/PresetThumbnailButton.h"
#include "support/Contrast.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/WhiteTurquoiseBorderComponent.h"

namespace
{
    /** A browser in an 800 x 600 workspace, as the controller sets it up, with the two effect types. */
    struct Browser
    {
        explicit Browser (juce::StringArray categories = {}, bool withEffectTypes = true)
        {
            host.categoryNames = categories;

            if (withEffectTypes)
                host.prototypes = { &watercolor, &twoTone };

            browser = new PresetManager();
            controller.workspace.addAndMakeVisible (browser);
            browser->callback = &host;
            browser->setComponentID ("presetControlComponent");
            setBoundsExpression (*browser, "0, parent.height, left + parent.width, top + " + juce::String (categories.size() > 1 ? 170 : 140));
            browser->buildPanel();
        }

        ~Browser()
        {
            delete browser;
            controller.workspace.removeAllChildren();
        }

        juce::StringArray shownNames() const
        {
            juce::StringArray names;
            for (auto* b : browser->getImageList()->getThumbnails())
                names.add (b->nameLabel->getText());
            return names;
        }

        WidgetTest::FakeController controller;
        FakePresetHost host;
        Watercolor watercolor;
        TwoTone twoTone;
        PresetManager* browser = nullptr;
    };
}

using PresetManagerPanel = PresetPanelTest;

TEST_F (PresetManagerPanel, TwoEffectTilesCentredAndNoCategoryRow)
{
    Browser b;
    auto* tiles = b.browser->getEffectTiles();
    ASSERT_NE (tiles, nullptr);
    ASSERT_EQ (tiles->getNumTiles(), 2);
    EXPECT_EQ (tiles->getCaption (0)->getText(), "Morvane");
    EXPECT_EQ (tiles->getCaption (1)->getText(), "Two Tone");
    EXPECT_EQ (tiles->getTileWidth(), 107);
    EXPECT_EQ (b.browser->getApplicationTiles(), nullptr);
    EXPECT_FALSE (b.browser->hasApplicationRow());

    // The tile row sits in the middle of the space between the hide arrow and the buttons.
    auto* scroller = b.browser->getTileScroller();
    const auto centre = scroller->getParentComponent()->getWidth() / 2;
    EXPECT_EQ (scroller->getWidth(), 214);
    EXPECT_NEAR (scroller->getX() + 107, centre, 1);
    EXPECT_FALSE (b.browser->findButton ("leftArrowButton")->isVisible());
    EXPECT_FALSE (b.browser->findButton ("rightArrowButton")->isVisible());
    EXPECT_FALSE (b.browser->findButton ("randomizeEffectButton")->isVisible());
    EXPECT_TRUE (b.browser->findButton ("addPresetButton")->isVisible());
    ASSERT_NE (b.browser->getUpArrowButton(), nullptr);
    EXPECT_EQ (b.browser->getUpArrowButton()->getParentComponent(), &b.controller.workspace);
    EXPECT_EQ (b.browser->getUpArrowButton()->getBounds(), juce::Rectangle<int> (0, 567, 41, 30));
    EXPECT_EQ (b.browser->getImageList()->getBounds(), juce::Rectangle<int> (0, 28, 800, 113));

    // The row fits: a click on "Two Tone" reports at once; the selected tile does not report.
    tiles->getTile (1)->triggerClick();
    WidgetTest::pumpMessages (60);
    EXPECT_EQ (b.host.chosenTypes, std::vector<int> { 1 });
    tiles->getTile (1)->triggerClick();
    WidgetTest::pumpMessages (60);
    EXPECT_EQ (b.host.chosenTypes.size(), 1u);

    // Disabled: tile choices are ignored, the action buttons are off.
    b.browser->setEnabled (false);
    EXPECT_FALSE (b.browser->findButton ("addPresetButton")->isEnabled());
    b.browser->tileChosen (0, tiles, tiles->getTile (0));
    EXPECT_EQ (b.host.chosenTypes.size(), 1u);
}

TEST_F (PresetManagerPanel, TwoCategoriesAddACategoryRowThatReportsItsChoice)
{
    Browser b ({ "Paint", "Sketch" });
    ASSERT_TRUE (b.browser->hasApplicationRow());
    auto* categories = b.browser->getApplicationTiles();
    ASSERT_NE (categories, nullptr);
    EXPECT_EQ (categories->getNumTiles(), 2);
    EXPECT_EQ (categories->getTileWidth(), 89);
    EXPECT_EQ (categories->getTileHeight(), 30);
    EXPECT_EQ (categories->getCaption (0)->findColour (juce::Label::textColourId), juce::Colour (72, 72, 72));
    EXPECT_EQ (b.browser->getImageList()->getParentComponent()->getY(), 30);   // everything else moves down

    categories->getTile (1)->triggerClick();
    WidgetTest::pumpMessages (60);
    EXPECT_EQ (b.host.chosenCategories, std::vector<int> { 1 });
    EXPECT_TRUE (b.host.chosenTypes.empty());

    // Chosen by the controller: selected, not reported; the effect tiles are built anew.
    auto* oldTiles = b.browser->getEffectTiles();
    juce::Component::SafePointer<juce::Component> watch (oldTiles);
    b.browser->selectApplication (0);
    EXPECT_EQ (categories->getSelectedIndex(), 0);
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (b.browser->getEffectTiles()->getNumTiles(), 2);
    EXPECT_EQ (b.host.chosenCategories.size(), 1u);
}

TEST_F (PresetManagerPanel, SelectEffectByNameLoadsThatFolderWithoutTellingTheController)
{
    writeStyle (presetFolder ("Morvane"), "Style 01");
    writeStyle (presetFolder ("Two Tone"), "Style 01");
    writeStyle (presetFolder ("Two Tone"), "Style 02");

    Browser b;
    EXPECT_TRUE (b.browser->getImageList()->getThumbnails().empty());   // no type chosen yet

    b.browser->selectEffectByName ("two tone");
    EXPECT_EQ (b.browser->getEffectTiles()->getSelectedIndex(), 1);
    EXPECT_EQ (b.shownNames(), juce::StringArray ({ "Style 01", "Style 02" }));
    EXPECT_TRUE (b.host.chosenTypes.empty());

    b.browser->selectEffectByName ("no such type");
    EXPECT_EQ (b.browser->getEffectTiles()->getSelectedIndex(), 1);

    b.browser->selectEffect (0);
    EXPECT_EQ (b.shownNames(), juce::StringArray ("Style 01"));

    // A click on a thumbnail applies only while a picture is open.
    auto* list = b.browser->getImageList();
    list->buttonClicked (list->getThumbnails()[0]);
    EXPECT_EQ (b.host.applied.size(), 1);
    b.host.pictureOpen = false;
    list->buttonClicked (list->getThumbnails()[0]);
    EXPECT_EQ (b.host.applied.size(), 1);
}

TEST_F (PresetManagerPanel, FoldersFollowTheEffectLayer)
{
    Browser b;
    const auto root = home.get().getChildFile (".config/Morvane/EffectPresets");
    EXPECT_EQ (b.browser->getEffectPresetsRoot(), root);
    EXPECT_EQ (b.browser->getPresetFolder(), juce::File());   // no effect layer yet
    b.host.effectLayer = &b.twoTone;
    EXPECT_EQ (b.browser->getPresetFolder(), root.getChildFile ("Two Tone"));
    b.host.effectLayer = &b.watercolor;
    EXPECT_EQ (b.browser->getPresetFolder(), root.getChildFile ("Morvane"));
}

TEST_F (PresetManagerPanel, HideAndShowSlideOnceAndRememberTheState)
{
    Browser b;
    auto& parent = b.controller.workspace;
    EXPECT_TRUE (b.browser->isClosed());

    juce::TextButton up ("upArrowButton"), down ("presetArrowDownButton"), other ("somethingElse");
    b.browser->buttonClicked (&up);
    b.browser->buttonClicked (&up);   // ignored while sliding
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return b.host.settingsSaves == 1; })) << "the state is saved once the browser rests";
    EXPECT_FALSE (b.browser->isSliding());
    EXPECT_EQ (b.browser->getY(), parent.getHeight() - 140);
    EXPECT_TRUE ((bool) b.host.settings.getBoolValue ("PresetManagerOpened", false));

    b.browser->buttonClicked (&down);
    b.browser->buttonClicked (&down);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return b.host.settingsSaves == 2 && b.browser->getUpArrowButton()->getAlpha() == 1.0f; }))
        << "closed, saved, and the up arrow faded in";
    EXPECT_FALSE (b.browser->isSliding());
    EXPECT_EQ (b.browser->getY(), parent.getHeight());
    EXPECT_TRUE (b.host.settings.containsKey ("PresetManagerOpened"));
    EXPECT_EQ (b.host.settings.getValue ("PresetManagerOpened"), "");
    EXPECT_FALSE (b.host.settings.getBoolValue ("PresetManagerOpened", true));
    EXPECT_EQ (b.host.settingsSaves, 2);
    EXPECT_EQ (b.browser->getUpArrowButton()->getAlpha(), 1.0f);

    // Pinned below the bottom edge: it follows the parent's size.
    parent.setSize (900, 700);
    EXPECT_EQ (b.browser->getY(), 700);

    b.browser->buttonClicked (&other);
    b.browser->buttonClicked (b.browser->findButton ("addPresetButton"));
    EXPECT_EQ (b.host.saveDialogs, 1);
}

TEST_F (PresetManagerPanel, SnapshotOfTheOpenBrowser)
{
    const auto styleColour = [] (int i) { return juce::Colour ((juce::uint8) (i * 20), (juce::uint8) (200 - i * 10), (juce::uint8) 160); };
    for (int i = 1; i <= 12; ++i)
        writeStyle (presetFolder ("Morvane"), "Style " + juce::String (i).paddedLeft ('0', 2), true,
                    opaque ((std::uint8_t) (i * 20), (std::uint8_t) (200 - i * 10), 160));

    Browser b;
    b.host.settings.setValue ("presetFavString", "Style 07;");
    delete b.browser;   // built again so that its strip reads the favourites
    b.browser = new PresetManager();
    b.controller.workspace.addAndMakeVisible (b.browser);
    b.browser->callback = &b.host;
    setBoundsExpression (*b.browser, "0, parent.height, left + parent.width, top + 140");
    b.browser->buildPanel();
    b.browser->selectEffect (0);
    juce::TextButton up ("upArrowButton");
    b.browser->buttonClicked (&up);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return ! b.browser->isSliding() && b.browser->getY() == 600 - 140; }));
    auto* list = b.browser->getImageList();
    list->buttonClicked (list->getThumbnails()[2]);
    auto* frame = list->getSelectionFrame();
    ASSERT_NE (frame, nullptr);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return frame->getAlpha() == 1.0f; }));
    ASSERT_TRUE (WidgetTest::pumpUntil ([list] { return list->areStoredThumbnailsShown(); }, 20000));

    // The snapshot shows the strip from y 440 of the workspace; a part's area in it:
    const juce::Rectangle<int> shown (0, 440, 800, 160);
    const auto areaOf = [&] (juce::Component& part) { return b.controller.workspace.getLocalArea (&part, part.getLocalBounds()) - shown.getPosition(); };
    /** Pixels of area in snapshot further than 40 in some channel from colour. */
    const auto unlike = [] (const juce::Image& snapshot, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = snapshot.getPixelAt (x, y);
                n += std::abs (c.getRed() - colour.getRed()) > 40 || std::abs (c.getGreen() - colour.getGreen()) > 40
                     || std::abs (c.getBlue() - colour.getBlue()) > 40 ? 1 : 0;
            }
        return n;
    };

    /** Pixels in the middle of a star badge where blue stands above red by more than 40: the
        favourite's star is blue, the plain star grey and white (the thumbnails' own colours lie
        outside the middle of the badge's disc). */
    const auto favouriteBlue = [] (const juce::Image& snapshot, juce::Rectangle<int> badge)
    {
        const auto middle = badge.withSizeKeepingCentre (badge.getWidth() / 2, badge.getHeight() / 2);
        int n = 0;
        for (int y = middle.getY(); y < middle.getBottom(); ++y)
            for (int x = middle.getX(); x < middle.getRight(); ++x)
            {
                const auto c = snapshot.getPixelAt (x, y);
                n += c.getBlue() - c.getRed() > 40 ? 1 : 0;
            }
        return n;
    };

    const auto snapshot = b.controller.workspace.createComponentSnapshot (shown);
    WidgetTest::writeSnapshot (snapshot, "PresetManager.png");
    // The browser's backdrop grey fills the strip between the thumbnails.
    EXPECT_EQ (WidgetTest::pixel (snapshot, 795, 150), juce::Colour (77, 77, 77));
    EXPECT_EQ (b.browser->getUpArrowButton()->getAlpha(), 0.0f);

    // The favourite first, then the others in order, each showing its own picture; only the
    // favourite wears its star, and no delete badge shows.
    const auto& thumbnails = list->getThumbnails();
    const int order[] = { 7, 1, 2, 3, 4, 5, 6, 8, 9 };
    ASSERT_GE (thumbnails.size(), std::size (order));
    for (size_t k = 0; k < std::size (order); ++k)
    {
        SCOPED_TRACE (thumbnails[k]->nameLabel->getText());
        const auto area = areaOf (*thumbnails[k]);
        ASSERT_TRUE (snapshot.getBounds().contains (area));
        EXPECT_EQ (thumbnails[k]->nameLabel->getText(), "Style " + juce::String (order[k]).paddedLeft ('0', 2));
        EXPECT_EQ (unlike (snapshot, area.withSizeKeepingCentre (area.getWidth() / 4, area.getHeight() / 4), styleColour (order[k])), 0);
        const auto inside = area.reduced (6);   // clear of the chosen thumbnail's frame
        EXPECT_EQ (unlike (snapshot, areaOf (*list->getDeleteBadges()[(int) k]).getIntersection (inside), styleColour (order[k])), 0);
        const int star = unlike (snapshot, areaOf (*list->getFavouriteBadges()[(int) k]).getIntersection (inside), styleColour (order[k]));
        if (k == 0)
        {
            EXPECT_GT (star, 100);
            EXPECT_GT (favouriteBlue (snapshot, areaOf (*list->getFavouriteBadges()[(int) k])), 20) << "the favourite's own star";
        }
        else
            EXPECT_EQ (star, 0);
    }

    // The chosen thumbnail (the third) is framed: the frame lies round it, drawn light.
    const auto framed = areaOf (*frame);
    EXPECT_TRUE (framed.contains (areaOf (*thumbnails[2]).reduced (2)));
    EXPECT_GT (snapshot.getPixelAt (framed.getCentreX(), framed.getY() + 1).getBrightness(), 0.7f);
    EXPECT_GT (snapshot.getPixelAt (framed.getX() + 1, framed.getCentreY()).getBrightness(), 0.7f);

    // With the badges every thumbnail wears a delete badge at its top left and a star at its top
    // right: the favourite's blue one on the favourite alone.
    list->toggleBadges();
    const auto allBadgesShown = [list]
    {
        for (const auto* badges : { &list->getDeleteBadges(), &list->getFavouriteBadges() })
            for (auto* badge : *badges)
                if (badge->getAlpha() < 1.0f)
                    return false;
        return true;
    };
    ASSERT_TRUE (WidgetTest::pumpUntil (allBadgesShown));
    const auto badges = b.controller.workspace.createComponentSnapshot (shown);
    WidgetTest::writeSnapshot (badges, "PresetManagerBadges.png");
    for (size_t k = 0; k < std::size (order); ++k)
    {
        SCOPED_TRACE (thumbnails[k]->nameLabel->getText());
        const auto thumbnail = areaOf (*thumbnails[k]);
        const auto deleteBadge = areaOf (*list->getDeleteBadges()[(int) k]);
        const auto starBadge = areaOf (*list->getFavouriteBadges()[(int) k]);
        EXPECT_TRUE (thumbnail.contains (deleteBadge) && thumbnail.contains (starBadge));
        EXPECT_LT (deleteBadge.getCentreX(), thumbnail.getCentreX());
        EXPECT_GT (starBadge.getCentreX(), thumbnail.getCentreX());
        EXPECT_GT (unlike (badges, deleteBadge, styleColour (order[k])), 50);
        EXPECT_GT (unlike (badges, starBadge, styleColour (order[k])), 100);
        if (k == 0)
            EXPECT_GT (favouriteBlue (badges, starBadge), 20) << "the favourite's own star";
        else
            EXPECT_EQ (favouriteBlue (badges, starBadge), 0) << "the plain star";
    }

    list->toggleBadges();
    EXPECT_TRUE (WidgetTest::pumpUntil ([list] { return ! list->isCurrentlyModal (false); }));
}

TEST_F (PresetManagerPanel, EffectTileCaptionsStandOutFromTheirTiles)
{
    Browser b;
    auto* tiles = b.browser->getEffectTiles();
    ASSERT_NE (tiles, nullptr);

    // Each caption against its own tile (selected, then not), over the band the text covers.
    for (int index : { 0, 1 })
    {
        auto* tile = tiles->getTile (index);
        auto* caption = tiles->getCaption (index);
        caption->setVisible (false);
        const auto background = tile->createComponentSnapshot (tile->getLocalBounds());
        caption->setVisible (true);

        const auto band = tile->getLocalBounds().reduced (tile->getWidth() / 5, tile->getHeight() / 3);
        const auto text = caption->findColour (juce::Label::textColourId);
        EXPECT_GE (Contrast::worstRatio (text, background, band), 4.5) << caption->getText();
    }

    WidgetTest::writeSnapshot (tiles->createComponentSnapshot (tiles->getLocalBounds()), "EffectTiles.png");
}

TEST_F (PresetManagerPanel, ACategoryWithoutEffectTypesShowsNoTilesAndLaysOutAtEveryWidth)
{
    // The centred tile strip once referred to its own width: with no tile it swung between
    // widths 0 and 1 until the stack overflowed.
    Browser b ({}, false);
    b.browser->rebuildEffectTiles();
    ASSERT_NE (b.browser->getEffectTiles(), nullptr);
    EXPECT_EQ (b.browser->getEffectTiles()->getNumTiles(), 0);

    for (int width = 795; width <= 801; ++width)
    {
        b.controller.workspace.setSize (width, 600);
        b.browser->selectEffect (0);
        b.browser->selectEffectByName ("Morvane");
        EXPECT_EQ (b.browser->getWidth(), width);
    }

    EXPECT_TRUE (b.shownNames().isEmpty());
}
