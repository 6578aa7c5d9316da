#include "PresetPanelTestSupport.h"

#include "panels/PresetThumbnailButton.h"
#include "panels/PresetThumbnailFiles.h"
#include "panels/PresetThumbnailLoader.h"
#include "panels/PresetThumbnailStrip.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwScroller.h"
#include "widgets/WhiteTurquoiseBorderComponent.h"

#include "support/AddressSpaceLimit.h"
#include "support/HostileFiles.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    struct StripOwner : public PresetImageListCallback
    {
        void presetChosen (const juce::String& path) override  { chosen.add (path); }
        void presetDeleted (const juce::String& path) override { deleted.add (path); }
        juce::StringArray chosen, deleted;
    };

    /** A strip 800 x 113 inside the fake controller's workspace, listing the folder "Morvane". */
    struct Strip
    {
        explicit Strip (const juce::String& favourites = {})
        {
            if (favourites.isNotEmpty())
                host.settings.setValue ("presetFavString", favourites);

            list = std::make_unique<PresetImageList> ("Morvane", &host);
            list->callback = &owner;
            controller.workspace.addAndMakeVisible (*list);
            list->setBounds (0, 487, 800, 113);
            rebuild();
        }

        /** Rebuilds the strip and waits until its stored thumbnails have reached the tiles. */
        void rebuild()
        {
            list->rebuildStrip();
            EXPECT_TRUE (WidgetTest::pumpUntil ([this] { return list->areStoredThumbnailsShown(); }));
        }

        ~Strip()
        {
            list.reset();
            controller.workspace.removeAllChildren();
        }

        juce::StringArray shownNames() const
        {
            std::vector<std::pair<int, juce::String>> byX;
            for (auto* b : list->getThumbnails())
                byX.push_back ({ b->getX(), b->nameLabel->getText() });
            std::sort (byX.begin(), byX.end());
            juce::StringArray names;
            for (auto& p : byX)
                names.add (p.second);
            return names;
        }

        /** The badge of the preset at index of the sorted files (badges are made favourites first). */
        static juce::ImageButton* badgeFor (const juce::Array<juce::ImageButton*>& badges, int index)
        {
            for (auto* badge : badges)
                if (badge->getName() == juce::String (index))
                    return badge;
            return nullptr;
        }

        PresetImageListButton* thumbnailNamed (const juce::String& name) const
        {
            for (auto* b : list->getThumbnails())
                if (b->nameLabel->getText() == name)
                    return b;
            return nullptr;
        }

        WidgetTest::FakeController controller;
        FakePresetHost host;
        StripOwner owner;
        std::unique_ptr<PresetImageList> list;
    };
}

using PresetThumbnailStrip = PresetPanelTest;

namespace
{
    /** True when these tests run under a sanitizer, whose own memory does not fit an address-space limit. */
    constexpr bool underSanitizer = AddressSpaceLimit::underSanitizer;
}

TEST (PresetThumbnailFiles, NaturalOrderAndFavouritesText)
{
    struct Order { const char* first; const char* second; };
    for (auto c : { Order { "style 2.pre", "style 10.pre" }, Order { "Style 01.pre", "Style 02.pre" },
                    Order { "a1.pre", "ab.pre" }, Order { "Style", "Style 1" }, Order { "B 007x", "b 7y" },
                    Order { "x99999999999999999999998", "x99999999999999999999999" } })
    {
        EXPECT_LT (PresetThumbnailFiles::compareNatural (c.first, c.second), 0) << c.first;
        EXPECT_GT (PresetThumbnailFiles::compareNatural (c.second, c.first), 0) << c.first;
    }
    EXPECT_EQ (PresetThumbnailFiles::compareNatural ("Style 05.pre", "style 5.PRE"), 0);

    struct Favourites { const char* stored; juce::StringArray names; };
    for (const auto& c : { Favourites { "Style 05;Style 02;", { "Style 05", "Style 02" } },
                           Favourites { "A;B", { "A" } },
                           Favourites { "A;;B;", { "A", "B" } },
                           Favourites { " \t\nA;a;B;\r\n", { "A", "B" } },
                           Favourites { "", {} } })
        EXPECT_EQ (PresetThumbnailFiles::parseFavourites (c.stored), c.names) << c.stored;

    EXPECT_EQ (PresetThumbnailFiles::formatFavourites ({ "Style 03", "My style" }), "Style 03;My style;");
}

TEST_F (PresetThumbnailStrip, ThumbnailsComeFromTheJpgElseFromInsideTheUserPreset)
{
    const auto folder = presetFolder ("Morvane");
    writeStyle (folder, "Style 01", true, opaque (32, 192, 64));
    const auto user = writeUserPreset (folder, "Mine", opaque (192, 32, 32));
    const auto both = writeUserPreset (folder, "Both", opaque (192, 32, 32));
    const auto blue = jpegBytes (opaque (32, 32, 192));
    folder.getChildFile ("Both.jpg").replaceWithData (blue.getData(), blue.getSize());

    const juce::Array<juce::File> jpgs { folder.getChildFile ("Style 01.jpg"), folder.getChildFile ("Both.jpg") };
    const auto centre = [] (const PresetThumbnailFiles::Thumbnail& t) { return t.picture->getPixel (t.picture->getWidth() / 2, t.picture->getHeight() / 2); };

    auto fromJpg = PresetThumbnailFiles::loadThumbnail (folder.getChildFile ("Style 01.pre"), jpgs);
    ASSERT_NE (fromJpg.picture, nullptr);
    EXPECT_GT (PixelColour::green (centre (fromJpg)), 150);

    auto embedded = PresetThumbnailFiles::loadThumbnail (user, jpgs);
    ASSERT_NE (embedded.picture, nullptr);
    EXPECT_GT (PixelColour::red (centre (embedded)), 150);

    auto jpgWins = PresetThumbnailFiles::loadThumbnail (both, jpgs);
    ASSERT_NE (jpgWins.picture, nullptr);
    EXPECT_GT (PixelColour::blue (centre (jpgWins)), 150);

    // Damaged containers give no picture and no crash.
    juce::MemoryBlock good;
    user.loadFileAsData (good);
    struct Damage { const char* what; std::function<void (juce::MemoryBlock&)> apply; };
    const Damage damages[] = {
        { "offset past the end", [] (juce::MemoryBlock& b) { b[4] = (char) 0xff; b[5] = (char) 0xff; b[6] = (char) 0xff; b[7] = 0x7f; } },
        { "negative offset", [] (juce::MemoryBlock& b) { b[7] = (char) 0x80; } },
        { "truncated header", [] (juce::MemoryBlock& b) { b.setSize (6); } },
        { "truncated picture", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); } },
        { "not a container", [] (juce::MemoryBlock& b) { b[0] = 'X'; } },
    };
    for (const auto& d : damages)
    {
        auto bytes = good;
        d.apply (bytes);
        const auto damaged = folder.getChildFile ("Damaged.pre");
        damaged.replaceWithData (bytes.getData(), bytes.getSize());
        const auto picture = PresetThumbnailFiles::loadThumbnail (damaged, {});
        if (juce::String (d.what) == "truncated picture")
            continue;   // a truncated JPEG may still decode its top rows; it must only not crash
        EXPECT_EQ (picture.picture, nullptr) << d.what;
    }
}

// A thumbnail file is taken by its content in any format the program reads, with its
// transparency, reduced to the edge when larger than it: a PNG above four megapixels and a GIF
// once gave an empty tile. Content the program cannot read gives none.
TEST_F (PresetThumbnailStrip, AThumbnailFileOfAnyKindTheProgramReadsIsReducedToTheEdge)
{
    const auto folder = presetFolder ("Morvane");
    const auto preset = folder.getChildFile ("Style 01.pre");
    const auto thumbnail = folder.getChildFile ("Style 01.jpg");
    writeStyle (folder, "Style 01", false);

    // The writer stores RGBA, so every PNG here has an alpha channel.
    struct Case { const char* what; KwRef<KwImageRgbaBytes> picture; int width, height; };
    const Case cases[] = {
        { "a small translucent PNG", TestPictures::makeSolid (50, 30, PixelColour::pack (128, 200, 10, 10)), 50, 30 },
        { "four megapixels", TestPictures::makeSolid (2048, 2048, opaque (10, 200, 10)), 600, 600 },
        { "one column more", TestPictures::makeSolid (2049, 2048, opaque (10, 200, 10)), 600, 600 },
    };

    for (const auto& c : cases)
    {
        TestFiles::ScratchFolder scratch;
        const auto png = scratch.getChildFile ("t.png");
        ASSERT_TRUE (writePictureToFile (*c.picture, {}, png).wasOk());
        ASSERT_TRUE (png.copyFileTo (thumbnail));

        const auto read = PresetThumbnailFiles::loadThumbnail (preset, { thumbnail });
        ASSERT_NE (read.picture, nullptr) << c.what;
        EXPECT_EQ (read.picture->getWidth(), c.width) << c.what;
        EXPECT_EQ (read.picture->getHeight(), c.height) << c.what;
        EXPECT_TRUE (read.hasAlpha) << c.what;
        EXPECT_EQ (read.picture->getPixel (c.width / 2, c.height / 2), c.picture->getPixel (0, 0)) << c.what;
    }

    const auto gif = HostileFiles::gifRedBlue();
    ASSERT_TRUE (thumbnail.replaceWithData (gif.data(), gif.size()));
    const auto fromGif = PresetThumbnailFiles::loadThumbnail (preset, { thumbnail });
    ASSERT_NE (fromGif.picture, nullptr);
    EXPECT_EQ (fromGif.picture->getPixel (0, 0), opaque (255, 0, 0));
    EXPECT_EQ (fromGif.picture->getPixel (1, 0), opaque (0, 0, 255));

    ASSERT_TRUE (thumbnail.replaceWithText ("II*\0 no picture the program reads"));
    EXPECT_EQ (PresetThumbnailFiles::loadThumbnail (preset, { thumbnail }).picture, nullptr);
}

// A PNG or GIF is decoded pixel by pixel: a 1 MB PNG declaring 16384 x 16384 blank pixels once
// cost 4 s of a core at every start of the strip. A thumbnail file declaring far more than a tile
// or its call-out needs gives no picture (nor does the preset here), so its tile stays empty; one
// of 4096 x 4096 is still reduced to the edge.
TEST_F (PresetThumbnailStrip, APngOrGifThumbnailDeclaringFarMoreThanATileNeedsGivesNone)
{
    const auto folder = presetFolder ("Morvane");
    const auto preset = folder.getChildFile ("Style 01.pre");
    const auto thumbnail = folder.getChildFile ("Style 01.png");
    writeStyle (folder, "Style 01", false);

    struct Case { const char* what; HostileFiles::Bytes bytes; std::uint32_t colour; };
    const Case cases[] = {
        { "a PNG of 16384 x 16384", HostileFiles::pngBlack (16384, 16384), 0 },
        { "a GIF of 16384 x 16384", HostileFiles::gifOneColour (16384), 0 },
        { "a PNG of 4096 x 4096", HostileFiles::pngBlack (4096, 4096), opaque (0, 0, 0) },
        { "a GIF of 2048 x 2048", HostileFiles::gifOneColour (2048), opaque (0x33, 0x66, 0x99) },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (thumbnail.replaceWithData (c.bytes.data(), c.bytes.size())) << c.what;
        const auto read = PresetThumbnailFiles::loadThumbnail (preset, { thumbnail });

        if (c.colour == 0)
        {
            EXPECT_EQ (read.picture, nullptr) << c.what;
            continue;
        }

        ASSERT_NE (read.picture, nullptr) << c.what;
        EXPECT_EQ (read.picture->getWidth(), 600) << c.what;
        EXPECT_EQ (read.picture->getHeight(), 600) << c.what;
        EXPECT_EQ (read.picture->getPixel (300, 300), c.colour) << c.what;
    }
}

TEST_F (PresetThumbnailStrip, ThirtyTwoStylesInNumericOrderWithTheirSizes)
{
    for (int i = 1; i <= 32; ++i)
        writeStyle (presetFolder ("Morvane"), "Style " + juce::String (i).paddedLeft ('0', 2), i <= 2);

    Strip s;
    ASSERT_EQ (s.list->getThumbnails().size(), 32u);
    EXPECT_EQ (s.list->getThumbSize(), 76.0f);
    ASSERT_NE (s.list->getContent(), nullptr);
    EXPECT_EQ (s.list->getContent()->getWidth(), 32 * 81 + 5);
    EXPECT_EQ (s.shownNames()[0], "Style 01");
    EXPECT_EQ (s.shownNames()[31], "Style 32");
    EXPECT_EQ (s.list->getThumbnails()[9]->getBounds(), juce::Rectangle<int> (5 + 9 * 81, 5, 76, 76));
    EXPECT_TRUE (s.list->getThumbnails()[0]->getNormalImage().isValid());
    EXPECT_FALSE (s.list->getThumbnails()[5]->getNormalImage().isValid());   // no thumbnail: shown empty

    // A file named style 10 comes after style 2.
    writeStyle (presetFolder ("Two Tone"), "style 10", false);
    writeStyle (presetFolder ("Two Tone"), "style 2", false);
    s.list->effectFolderName = "Two Tone";
    s.rebuild();
    EXPECT_EQ (s.shownNames(), juce::StringArray ({ "style 2", "style 10" }));

    // A folder that does not exist gives an empty strip; a stored name cannot leave the presets folder.
    for (auto name : { "../../..", "..", "a/../../b" })
    {
        s.list->effectFolderName = name;
        const auto folder = s.list->getEffectFolder();
        EXPECT_TRUE (folder == juce::File() || folder.isAChildOf (presetFolder ("Morvane").getParentDirectory())) << name;
    }
    s.list->effectFolderName = "Nothing here";
    s.rebuild();
    EXPECT_TRUE (s.list->getThumbnails().empty());
}

TEST_F (PresetThumbnailStrip, FavouritesComeFirstAndAreStoredWhenToggled)
{
    for (int i = 1; i <= 5; ++i)
        writeStyle (presetFolder ("Morvane"), "Style 0" + juce::String (i), false);

    Strip s ("Style 05;Style 02;");
    EXPECT_EQ (s.shownNames(), juce::StringArray ({ "Style 02", "Style 05", "Style 01", "Style 03", "Style 04" }));

    // A badge click counts only while the badges are shown; the order changes once they hide.
    auto* style04 = Strip::badgeFor (s.list->getFavouriteBadges(), 3);
    s.list->buttonClicked (style04);
    EXPECT_EQ (s.host.settings.getValue ("presetFavString"), "Style 05;Style 02;");

    s.list->toggleBadges();
    s.list->mouseUp (WidgetTest::mouseEventAt (*s.list, 10, 10));   // the release of the long press
    ASSERT_TRUE (s.list->areBadgesShown());
    s.list->mouseDown (WidgetTest::mouseEventAt (*s.list, 10, 10));
    s.list->buttonClicked (style04);
    s.list->mouseUp (WidgetTest::mouseEventAt (*s.list, 10, 10));   // no hiding right after a badge
    EXPECT_TRUE (s.list->areBadgesShown());
    EXPECT_EQ (s.host.settings.getValue ("presetFavString"), "Style 05;Style 02;Style 04;");
    EXPECT_GT (s.host.settingsSaves, 0);
    EXPECT_EQ (s.shownNames()[2], "Style 01");

    s.list->toggleBadges();
    s.list->timerCallback (200);
    EXPECT_EQ (s.shownNames(), juce::StringArray ({ "Style 02", "Style 04", "Style 05", "Style 01", "Style 03" }));
}

TEST_F (PresetThumbnailStrip, LongPressShowsBadgesAndIsNoClickADragAppliesNothing)
{
    for (int i = 1; i <= 3; ++i)
        writeStyle (presetFolder ("Morvane"), "Style 0" + juce::String (i), false);

    Strip s;
    auto* thumbnail = s.list->getThumbnails()[1];

    // Long press: the timer fires while the button is held; its release is no click.
    s.list->mouseDown (WidgetTest::mouseEventAt (*thumbnail, 10, 10));
    s.list->timerCallback (100);
    EXPECT_TRUE (s.list->areBadgesShown());
    EXPECT_EQ (s.controller.events.back(), "begin:");
    s.list->buttonClicked (thumbnail);
    s.list->mouseUp (WidgetTest::mouseEventAt (*thumbnail, 10, 10));
    EXPECT_TRUE (s.owner.chosen.isEmpty());
    EXPECT_TRUE (s.list->areBadgesShown());

    // A click on a thumbnail while the badges show hides them and applies the preset.
    s.list->mouseDown (WidgetTest::mouseEventAt (*thumbnail, 10, 10));
    s.list->buttonClicked (thumbnail);
    EXPECT_FALSE (s.list->areBadgesShown());
    EXPECT_EQ (s.owner.chosen, juce::StringArray (presetFolder ("Morvane").getChildFile ("Style 02.pre").getFullPathName()));
    EXPECT_TRUE (s.list->getSelectionFrame()->isVisible());
    s.list->mouseUp (WidgetTest::mouseEventAt (*thumbnail, 10, 10));

    // A drag of 9 pixels applies nothing.
    s.list->mouseDown (WidgetTest::mouseEventAt (*thumbnail, 10, 10));
    s.list->mouseDrag (WidgetTest::mouseEventAt (*thumbnail, 19, 10));
    s.list->buttonClicked (thumbnail);
    s.list->mouseUp (WidgetTest::mouseEventAt (*thumbnail, 19, 10));
    EXPECT_EQ (s.owner.chosen.size(), 1);

    // Without a picture a long press does nothing.
    s.host.pictureOpen = false;
    s.list->mouseDown (WidgetTest::mouseEventAt (*thumbnail, 10, 10));
    s.list->timerCallback (100);
    EXPECT_FALSE (s.list->areBadgesShown());
}

TEST_F (PresetThumbnailStrip, DeletingRemovesFilesAndTheStoredFavouriteAndKeepsTheBadges)
{
    const auto folder = presetFolder ("Morvane");
    writeStyle (folder, "Style 01");
    writeStyle (folder, "Style 02");
    writeUserPreset (folder, "Mine", 0xff808080);

    Strip s ("Style 02;Mine;");
    s.list->deleteState = true;
    s.list->toggleBadges();
    s.list->mouseUp (WidgetTest::mouseEventAt (*s.list, 1, 1));
    ASSERT_TRUE (s.list->areBadgesShown());
    // Delete state: delete badges only (a favourite keeps its mark, but no badge takes clicks).
    EXPECT_EQ (Strip::badgeFor (s.list->getFavouriteBadges(), 1)->getAlpha(), 0.0f);
    bool clicks = true, childClicks = true;
    Strip::badgeFor (s.list->getFavouriteBadges(), 2)->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // The presets sort as Mine, Style 01, Style 02: delete Style 02 (a favourite with a thumbnail).
    s.list->mouseDown (WidgetTest::mouseEventAt (*s.list, 1, 1));
    s.list->buttonClicked (Strip::badgeFor (s.list->getDeleteBadges(), 2));
    EXPECT_FALSE (folder.getChildFile ("Style 02.pre").exists());
    EXPECT_FALSE (folder.getChildFile ("Style 02.jpg").exists());
    EXPECT_TRUE (folder.getChildFile ("Style 01.jpg").exists());
    EXPECT_EQ (s.host.settings.getValue ("presetFavString"), "Mine;");
    EXPECT_EQ (s.owner.deleted.size(), 1);
    ASSERT_EQ (s.list->getThumbnails().size(), 2u);
    EXPECT_TRUE (s.list->areBadgesShown());
    EXPECT_EQ (s.list->getDeleteBadges()[1]->getAlpha(), 1.0f);

    // The next delete badge works at once; the last deletion ends the modal state.
    s.list->buttonClicked (Strip::badgeFor (s.list->getDeleteBadges(), 0));
    EXPECT_FALSE (folder.getChildFile ("Mine.pre").exists());
    EXPECT_EQ (s.host.settings.getValue ("presetFavString"), "");
    s.list->buttonClicked (s.list->getDeleteBadges()[0]);
    EXPECT_TRUE (s.list->getThumbnails().empty());
    EXPECT_FALSE (s.list->areBadgesShown());
    EXPECT_EQ (s.controller.events.back(), "end:");
    EXPECT_FALSE (s.list->isCurrentlyModal (false));

    // Without a picture a delete badge deletes nothing.
    writeStyle (folder, "Style 09");
    s.rebuild();
    s.host.pictureOpen = false;
    s.list->buttonClicked (s.list->getDeleteBadges()[0]);
    EXPECT_TRUE (folder.getChildFile ("Style 09.pre").exists());
}

TEST_F (PresetThumbnailStrip, HoverCallOutsAreOwnedAndDeletedWithTheirContent)
{
    for (int i = 1; i <= 3; ++i)
        writeStyle (presetFolder ("Morvane"), "Style 0" + juce::String (i));

    Strip s;
    auto* a = s.list->getThumbnails()[0];
    auto* b = s.list->getThumbnails()[1];
    const auto event = WidgetTest::mouseEventAt (*a, 5, 5);

    a->mouseEnter (event);
    ASSERT_NE (a->getHoverBox(), nullptr);
    ASSERT_NE (a->getHoverContent(), nullptr);
    EXPECT_EQ (a->getHoverContent()->getName(), "hoverOverComponent");
    EXPECT_EQ (a->getHoverContent()->getBounds().getWidth(), 300);
    EXPECT_EQ (a->getHoverBox()->getParentComponent(), &s.controller.workspace);
    EXPECT_EQ (PresetImageListButton::getHoverOwner(), a);

    // Moving on closes the first call-out (box and content deleted) and opens one for the next.
    juce::Component::SafePointer<juce::Component> firstBox (a->getHoverBox());
    b->mouseEnter (event);
    EXPECT_EQ (firstBox, nullptr);
    EXPECT_EQ (a->getHoverContent(), nullptr);
    ASSERT_NE (b->getHoverBox(), nullptr);
    EXPECT_EQ (PresetImageListButton::getHoverOwner(), b);

    // The first thumbnail hovers again.
    a->mouseEnter (event);
    EXPECT_NE (a->getHoverBox(), nullptr);
    EXPECT_EQ (b->getHoverBox(), nullptr);

    a->mouseExit (event);
    EXPECT_EQ (a->getHoverBox(), nullptr);
    EXPECT_EQ (PresetImageListButton::getHoverOwner(), nullptr);

    // Ten seconds later the call-out closes by itself.
    b->mouseEnter (event);
    b->timerCallback (1);
    EXPECT_EQ (b->getHoverBox(), nullptr);

    // Only one box at a time ever sits in the workspace; a strip deleted with a call-out open takes it along.
    b->mouseEnter (event);
    int boxes = 0;
    for (auto* child : s.controller.workspace.getChildren())
        boxes += dynamic_cast<KwCallOutBox*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (boxes, 1);
    s.list.reset();
    for (auto* child : s.controller.workspace.getChildren())
        EXPECT_EQ (dynamic_cast<KwCallOutBox*> (child), nullptr);
    EXPECT_EQ (PresetImageListButton::getHoverOwner(), nullptr);
}

TEST_F (PresetThumbnailStrip, RenderedPreviewsReplaceThumbnailsUntilCleared)
{
    writeStyle (presetFolder ("Morvane"), "Style 01", true, opaque (32, 192, 64));
    Strip s;
    const auto path = presetFolder ("Morvane").getChildFile ("Style 01.pre").getFullPathName();
    auto red = TestPictures::makeSolid (30, 30, opaque (255, 0, 0));

    s.list->setRenderedPreview (path.toUpperCase(), *red);
    s.list->setRenderedPreview (path, *red);
    EXPECT_EQ (s.list->getRenderedPreviews().size(), 1u);
    const auto shown = s.list->getThumbnails()[0]->getNormalImage();
    EXPECT_EQ (shown.getWidth(), 30);
    EXPECT_EQ (shown.getPixelAt (3, 3).getRed(), 255);

    s.rebuild();
    EXPECT_EQ (s.list->getThumbnails()[0]->getNormalImage().getWidth(), 30);

    s.list->clearThumbnails();
    EXPECT_TRUE (s.list->getRenderedPreviews().empty());
    s.rebuild();
    EXPECT_EQ (s.list->getThumbnails()[0]->getNormalImage().getWidth(), 40);
}

TEST_F (PresetThumbnailStrip, InTheLayeredModeLayerPresetsWearTheirMarkUntilTheBadgesShow)
{
    // The layered mode lists every effect's folder and the layer presets' own folder: a ".prel"
    // anywhere, and any preset of "Layer_Presets", is a layer preset.
    const auto root = home.get().getChildFile (".config/Morvane/EffectPresets");
    const auto layerFolder = home.get().getChildFile (".config/Morvane/Layer_Presets");
    writeUserPreset (root, "Stack", opaque (200, 40, 40));
    const auto pair = writeUserPreset (root, "Pair", opaque (40, 200, 40));
    ASSERT_TRUE (pair.moveFileTo (root.getChildFile ("Pair.prel")));
    writeUserPreset (layerFolder, "Kept", opaque (40, 40, 200));

    Strip s;
    s.host.layered = true;
    s.rebuild();
    ASSERT_EQ (s.shownNames(), juce::StringArray ({ "Kept", "Pair", "Stack" }));

    juce::StringArray marked;
    for (auto* mark : s.list->getLayerMarks())
    {
        const int index = mark->getName().getIntValue();
        auto* thumbnail = s.list->getThumbnails()[(size_t) index];
        ASSERT_EQ (thumbnail->getName(), mark->getName());
        marked.add (thumbnail->nameLabel->getText());

        // On the thumbnail's top-left corner, over it and shown.
        EXPECT_TRUE (thumbnail->getBounds().contains (mark->getBounds().getTopLeft()));
        EXPECT_LT (mark->getX() - thumbnail->getX(), thumbnail->getWidth() / 4);
        EXPECT_EQ (mark->getAlpha(), 1.0f);
        EXPECT_GT (s.list->getContent()->getIndexOfChildComponent (mark), s.list->getContent()->getIndexOfChildComponent (thumbnail));
    }

    marked.sort (false);
    EXPECT_EQ (marked, juce::StringArray ({ "Kept", "Pair" }));
    WidgetTest::writeSnapshot (s.list->createComponentSnapshot (s.list->getLocalBounds()), "LayerPresetMarks.png");

    // The badges take the corner: the marks fade out, and come back when the badges go.
    s.list->toggleBadges();
    ASSERT_TRUE (s.list->areBadgesShown());
    WidgetTest::pumpUntil ([&s] { return s.list->getLayerMarks()[0]->getAlpha() == 0.0f; });

    for (auto* mark : s.list->getLayerMarks())
        EXPECT_EQ (mark->getAlpha(), 0.0f);

    s.list->toggleBadges();
    WidgetTest::pumpUntil ([&s] { return s.list->getLayerMarks()[0]->getAlpha() == 1.0f; });

    for (auto* mark : s.list->getLayerMarks())
        EXPECT_EQ (mark->getAlpha(), 1.0f);

    // Outside the layered mode the same folder shows no layer presets and no marks.
    s.host.layered = false;
    s.list->effectFolderName = "Morvane";
    s.rebuild();
    EXPECT_TRUE (s.list->getLayerMarks().isEmpty());
}

// The trial's folder: five presets whose thumbnails are 16000 x 16000 JPEGs delayed the window by
// 20 s and kept 3.85 GB (a whole picture is 1 GB). The strip is made at once, with its tiles
// empty, and every tile gets from the loader's worker, never from the message thread, what it
// shows (76 x 76 here, a smaller picture as it is): here in a process of its own, whose address
// space is held to what it used before the strip and 160 MB more.
TEST_F (PresetThumbnailStrip, OversizeThumbnailsAreReadOffTheMessageThreadAtATilesCost)
{
    if (underSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory does not run under an address-space limit";

    const auto folder = presetFolder ("Morvane");
    const auto grey = HostileFiles::jpegFlatGrey (16000, 16000);

    for (int i = 1; i <= 5; ++i)
    {
        writeStyle (folder, "Big " + juce::String (i), false);
        ASSERT_TRUE (folder.getChildFile ("Big " + juce::String (i) + ".jpg").replaceWithData (grey.data(), grey.size()));
    }

    writeStyle (folder, "Style 01", true, opaque (32, 192, 64));

    // One malloc arena, and every larger block mapped on its own: freed memory and the room
    // another thread's arena holds in reserve do not hide what a decode asks for.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const juce::String tunables (std::getenv ("GLIBC_TUNABLES"));
    ::setenv ("GLIBC_TUNABLES", "glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold=65536", 1);

    EXPECT_EXIT (
    {
        const auto pageBytes = (std::uint64_t) ::sysconf (_SC_PAGESIZE);
        std::uint64_t pages = 0;
        std::ifstream ("/proc/self/statm") >> pages;
        rlimit limit;
        limit.rlim_cur = (rlim_t) (pages * pageBytes + (std::uint64_t (160) << 20));
        limit.rlim_max = RLIM_INFINITY;
        ::setrlimit (RLIMIT_AS, &limit);

        // Built (and its thumbnails read) once, then rebuilt: the second reading is watched.
        Strip s;
        std::atomic<int> readsOffTheMessageThread { 0 };
        std::atomic<int> readsOnIt { 0 };
        PresetThumbnailLoader::beforeReadingForTests = [&] (const juce::File&)
        {
            (juce::MessageManager::getInstance()->isThisTheMessageThread() ? readsOnIt : readsOffTheMessageThread)++;
        };
        s.list->rebuildStrip();
        bool emptyAtFirst = true;

        for (auto* thumbnail : s.list->getThumbnails())
            emptyAtFirst = emptyAtFirst && ! thumbnail->getNormalImage().isValid();

        const bool shown = WidgetTest::pumpUntil ([&s] { return s.list->areStoredThumbnailsShown(); }, 60000);
        int good = 0;

        for (auto* thumbnail : s.list->getThumbnails())
        {
            const auto picture = thumbnail->getNormalImage();
            const auto centre = picture.isValid() ? picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2) : juce::Colour();
            const bool big = thumbnail->nameLabel->getText().startsWith ("Big");
            const bool expected = big ? picture.getWidth() == 76 && picture.getHeight() == 76 && centre == juce::Colour (128, 128, 128)
                                      : picture.getWidth() == 40 && centre.getGreen() > 150;
            std::fprintf (stderr, "%s: %d x %d\n", thumbnail->nameLabel->getText().toRawUTF8(), picture.getWidth(), picture.getHeight());
            good += expected ? 1 : 0;
        }

        std::fprintf (stderr, "read on the message thread: %d, elsewhere: %d\n", readsOnIt.load(), readsOffTheMessageThread.load());
        std::_Exit (emptyAtFirst && shown && good == 6 && readsOnIt == 0 && readsOffTheMessageThread == 6 ? 0 : 1);
    }, ::testing::ExitedWithCode (0), "Big 5: 76 x 76");

    if (tunables.isEmpty())
        ::unsetenv ("GLIBC_TUNABLES");
    else
        ::setenv ("GLIBC_TUNABLES", tunables.toRawUTF8(), 1);
}

// Each thumbnail that arrived was once compared by path with every tile (10,000 presets kept the
// window busy for 17.7 s). The read thumbnail reaches the tile of its request's index alone:
// here a preset listed twice (the same path on two tiles), whose second reading waits until the
// first thumbnail has been seen on its tile. Both are read off the message thread.
TEST_F (PresetThumbnailStrip, EachThumbnailIsReadOnAWorkerAndReachesTheTileOfItsIndex)
{
    struct ListedTwice : public PresetImageList
    {
        using PresetImageList::PresetImageList;

        juce::Array<juce::File> listEffectPresetFiles (const juce::String& subFolder) override
        {
            auto files = PresetImageList::listEffectPresetFiles (subFolder);
            files.addArray (juce::Array<juce::File> (files));
            return files;
        }
    };

    std::mutex lock;
    std::condition_variable release;
    bool released = false, readOnTheMessageThread = false;
    int reads = 0;

    const auto releaseSecondReading = [&]
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            released = true;
        }
        release.notify_all();
    };

    // However the test ends, the second reading goes on before the strip joins its worker, and
    // the hook, which refers to this test's locals, is gone once the worker is.
    struct Unhook { ~Unhook() { PresetThumbnailLoader::beforeReadingForTests = nullptr; } } unhook;

    writeStyle (presetFolder ("Morvane"), "Style 01", true, opaque (32, 192, 64));
    WidgetTest::FakeController controller;
    FakePresetHost host;
    ListedTwice list ("Morvane", &host);
    controller.workspace.addAndMakeVisible (list);
    list.setBounds (0, 487, 800, 113);

    struct ReleaseAtEnd { decltype (releaseSecondReading)& go; ~ReleaseAtEnd() { go(); } } releaseAtEnd { releaseSecondReading };

    PresetThumbnailLoader::beforeReadingForTests = [&] (const juce::File&)
    {
        std::unique_lock<std::mutex> sl (lock);
        readOnTheMessageThread = readOnTheMessageThread || juce::MessageManager::getInstance()->isThisTheMessageThread();

        if (reads++ == 1)
            release.wait_for (sl, std::chrono::seconds (20), [&] { return released; });
    };

    list.rebuildStrip();
    ASSERT_EQ (list.getThumbnails().size(), 2u);
    auto* first = list.getThumbnails()[0];
    auto* second = list.getThumbnails()[1];
    ASSERT_EQ (first->presetPath, second->presetPath);

    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return first->getNormalImage().isValid(); }));
    EXPECT_FALSE (second->getNormalImage().isValid()) << "the first thumbnail reached the second tile";
    releaseSecondReading();

    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return list.areStoredThumbnailsShown(); }));
    EXPECT_TRUE (second->getNormalImage().isValid());
    EXPECT_EQ (reads, 2);
    EXPECT_FALSE (readOnTheMessageThread);
    controller.workspace.removeAllChildren();
}

// A tile keeps what it shows; the hover call-out shows the larger picture: the stored thumbnail,
// read when it opens, or the rendered preview.
TEST_F (PresetThumbnailStrip, TheHoverCallOutShowsTheLargerPictureTheTileDoesNotKeep)
{
    const auto folder = presetFolder ("Morvane");
    writeStyle (folder, "Style 01", false);
    writeStyle (folder, "Style 02", false);
    ASSERT_TRUE (writePictureToFile (*TestPictures::makePhotoLike (200, 160, 3), {}, folder.getChildFile ("Style 01.jpg")).wasOk());

    Strip s;
    auto* stored = s.thumbnailNamed ("Style 01");
    auto* rendered = s.thumbnailNamed ("Style 02");
    ASSERT_NE (stored, nullptr);
    ASSERT_NE (rendered, nullptr);
    EXPECT_EQ (stored->getNormalImage().getBounds(), juce::Rectangle<int> (76, 76));

    s.list->setRenderedPreview (rendered->presetPath, *TestPictures::makeSolid (300, 300, opaque (255, 0, 0)));
    const auto event = WidgetTest::mouseEventAt (*stored, 5, 5);

    stored->mouseEnter (event);
    ASSERT_NE (stored->getHoverContent(), nullptr);
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return stored->getHoverContent()->getPicture().getWidth() == 200; }));
    EXPECT_EQ (stored->getHoverContent()->getPicture().getHeight(), 160);
    stored->mouseExit (event);

    rendered->mouseEnter (event);
    ASSERT_NE (rendered->getHoverContent(), nullptr);
    EXPECT_EQ (rendered->getHoverContent()->getPicture().getWidth(), 300);
    rendered->mouseExit (event);
}
