/*
 * Builds a product controller around the style browser and checks what actions in it leave behind:
 * tiles, layer settings, undo snapshots, preset files and saved favourites. Each test makes its
 * own controller, opens the sample picture where it needs one, and passes presses and clicks
 * straight to the strip's handlers. Presets and settings live in the test's application folder, so
 * a second controller or a fresh SettingsFile can confirm what reached the disk. Thumbnails and
 * previews come from workers, so the tests run the message loop until they arrive.
 */
#include "app/MorvaneAppComponent.h"
#include "app/SettingsFile.h"
#include "app/StyleBrowserHooks.h"
#include "assets/EmbeddedImages.h"
#include "assets/StyleThumbnails.h"
#include "document/PresetStore.h"
#include "imaging/formats/ImageFormats.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "panels/PresetThumbnailButton.h"
#include "support/MessageLoop.h"
#include "support/TestPictures.h"
#include "AppTestSupport.h"

namespace
{
// The event sits at (5, 5) with the component as both receiver and originator, and its press time
// equals its event time. It thus reads as a single left click without a drag.
juce::MouseEvent pressOn (juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, p, now, 1, false);
}

/** The product controller with its style browser built as the interface builder builds it;
    renders are counted, not run.
*/
struct BrowserController : public MorvaneAppComponent
{
    // startup() comes before the interface, and the virtual calls made from this body reach the
    // overrides below, so the style browser exists once construction ends.
    BrowserController()
    {
        setSize (1000, 700);
        startup();
        buildInterface();
    }

    // Overwrites the stored browser pointer, so a test that builds twice deletes the first browser
    // beforehand.
    void buildInterface() override { styleBrowser = StyleBrowserHooks::createStyleBrowser (*this); }
    void renderNow() override { ++renders; }
    // Tests compare this before and after an action; only the difference matters.
    int undoSnapshots() const { return undoStack.getNewest(); }

    // Looked up on each call, so it follows a rebuilt browser, where a kept reference would still
    // mean the old strip.
    PresetImageList& strip() { return *getStyleBrowser()->getImageList(); }

    /** Waits until the strip's stored thumbnails (read on its worker) have reached the tiles. */
    bool waitForThumbnails() { return TestMessageLoop::runUntil ([this] { return strip().areStoredThumbnailsShown(); }, 20000); }

    // Names from left to right as on screen, whatever order the strip keeps its tiles in. Pairs
    // sort by x first and by name only where two tiles share an x.
    juce::StringArray shownNames()
    {
        std::vector<std::pair<int, juce::String>> byX;
        for (auto* b : strip().getThumbnails())
            byX.push_back ({ b->getX(), b->nameLabel->getText() });
        std::sort (byX.begin(), byX.end());
        juce::StringArray names;
        for (auto& p : byX)
            names.add (p.second);
        return names;
    }

    PresetImageListButton* thumbnailNamed (const juce::String& name)
    {
        for (auto* b : strip().getThumbnails())
            if (b->nameLabel->getText() == name)
                return b;
        return nullptr;
    }

    // A badge carries its tile's component name, not the text the label shows, so the tile is
    // found by label first and its name then picks the badge. The result is null when either is
    // missing.
    juce::ImageButton* badgeOf (const juce::Array<juce::ImageButton*>& badges, const juce::String& name)
    {
        auto* thumbnail = thumbnailNamed (name);
        for (auto* badge : badges)
            if (thumbnail != nullptr && badge->getName() == thumbnail->getName())
                return badge;
        return nullptr;
    }

    // The counter is cleared after opening, so renders caused by the opening itself never count
    // towards a test's expectation.
    bool openSample()
    {
        const bool opened = openImage (TestFiles::sourceDir().getChildFile ("assets/sample-coffee.jpg"), false);
        renders = 0;
        return opened;
    }

    int renders = 0;
};
}

class StyleBrowserHooksTest : public AppTest
{
protected:
    StyleBrowserHooksTest()
    {
        registerEmbeddedImages();
        setBuiltInStyleThumbnailSource (&getEmbeddedStyleThumbnail);
    }

    // The source is a plain function pointer held outside the fixture, so it is taken back before
    // the next test.
    ~StyleBrowserHooksTest() override { setBuiltInStyleThumbnailSource (nullptr); }

    juce::File presetFolder (const char* name) const { return appFolder().getChildFile ("EffectPresets").getChildFile (name); }
};

TEST_F (StyleBrowserHooksTest, FirstStartListsEveryBuiltInStyleWithItsThumbnail)
{
    BrowserController c;
    auto* browser = c.getStyleBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getComponentID(), "presetControlComponent");
    EXPECT_TRUE (c.isStyleBrowserHidden());

    struct Case { int type; const char* folder; int count; };
    for (const auto& t : { Case { 0, "Morvane", 32 }, Case { 1, "Two Tone", 28 } })
    {
        browser->selectEffect (t.type);
        ASSERT_EQ ((int) c.strip().getThumbnails().size(), t.count) << t.folder;
        ASSERT_TRUE (c.waitForThumbnails());
        const auto names = c.shownNames();
        EXPECT_EQ (names[0], "Style 01");
        EXPECT_EQ (names[t.count - 1], "Style " + juce::String (t.count));

        for (auto* thumbnail : c.strip().getThumbnails())
        {
            EXPECT_TRUE (thumbnail->getNormalImage().isValid()) << thumbnail->nameLabel->getText();
            // The tile must point at a preset file inside the application folder, since applying
            // and deleting work on that path.
            EXPECT_TRUE (juce::File (thumbnail->presetPath).isAChildOf (presetFolder (t.folder)));
        }
    }

    // The seams: the browser opens as its arrow would, and "rebuild" follows the picture's effect.
    c.openStyleBrowser();
    runLoopUntil ([&c, browser] { return ! browser->isSliding() && browser->getBottom() == c.getHeight(); });   // slid in and pinned
    EXPECT_FALSE (c.isStyleBrowserHidden());
    EXPECT_EQ (browser->getBottom(), c.getHeight());

    ASSERT_TRUE (c.openSample());
    c.getLayerStack()->getEffectLayer();
    c.selectEffectType (1, false);
    // The loop above ended on type 1, so the strip could still hold "Two Tone" from there. With
    // the name cleared, only the rebuild can bring it back.
    browser->getImageList()->effectFolderName.clear();
    c.rebuildStyleBrowser();
    EXPECT_EQ (c.strip().effectFolderName, "Two Tone");
    EXPECT_EQ (browser->getEffectTiles()->getSelectedIndex(), 1);
}

TEST_F (StyleBrowserHooksTest, ApplyingAStyleLoadsItsSettingsPushesUndoAndRendersOnce)
{
    BrowserController c;
    ASSERT_TRUE (c.openSample());
    c.rebuildStyleBrowser();
    ASSERT_EQ (c.strip().effectFolderName, "Morvane");

    auto* thumbnail = c.thumbnailNamed ("Style 07");
    ASSERT_NE (thumbnail, nullptr);
    const int undoBefore = c.undoSnapshots();

    // The strip gets the press before the click, in the order a real mouse would deliver them.
    c.strip().mouseDown (pressOn (*thumbnail));
    c.strip().buttonClicked (thumbnail);
    c.strip().stopTimer (100);

    EXPECT_EQ (StyleBrowserHooks::getPendingPreset(), presetFolder ("Morvane").getChildFile ("Style 07.pre"));
    EXPECT_EQ (c.renders, 1);
    EXPECT_EQ (c.undoSnapshots(), undoBefore + 1);

    KwPropertySet fromFile, nowInLayer;
    ASSERT_TRUE (PresetStore::load (presetFolder ("Morvane").getChildFile ("Style 07.pre"), fromFile));
    auto* effect = c.getLayerStack()->getEffectLayer();
    ASSERT_NE (effect, nullptr);
    // The layer writes its current settings into a second set, so file and layer can be compared
    // key by key.
    effect->saveSettings (nowInLayer, {});

    for (const auto* key : { "paintAreaSize", "saturation", "wetEdgeStrength", "wetEdgeDetail", "washFile", "bloomFile", "bloomStyle" })
    {
        ASSERT_TRUE (fromFile.containsKey (key)) << key;
        const auto stored = fromFile.getValue (key);
        // File names are stored with their extension but held by the layer without it: a stored
        // "wash.v2.png" would be expected as "wash.v2". Numbers are compared by value, so "0.5"
        // and "0.50" agree.
        if (juce::String (key).endsWith ("File"))
            EXPECT_EQ (nowInLayer.getValue (key), stored.upToLastOccurrenceOf (".", false, false)) << key;
        else if (stored.containsOnly ("0123456789.-"))
            EXPECT_NEAR (nowInLayer.getDoubleValue (key), stored.getDoubleValue(), 1.0e-6) << key;
        else
            EXPECT_EQ (nowInLayer.getValue (key), stored) << key;
    }

    // Without a picture nothing is applied; a file that is neither a preset nor text changes nothing.
    const auto empty = presetFolder ("Morvane").getChildFile ("Empty.pre");
    // The file exists but holds no bytes; the count must stay at the one render of the click
    // above.
    empty.create();
    StyleBrowserHooks::callbackFor().applyPreset (empty.getFullPathName());
    EXPECT_EQ (c.renders, 1);
}

TEST_F (StyleBrowserHooksTest, FavouritesSurviveARestart)
{
    {
        BrowserController c;
        ASSERT_TRUE (c.openSample());
        c.rebuildStyleBrowser();
        c.strip().toggleBadges();
        c.strip().mouseUp (pressOn (c.strip()));
        c.strip().buttonClicked (c.badgeOf (c.strip().getFavouriteBadges(), "Style 12"));
        c.strip().buttonClicked (c.badgeOf (c.strip().getFavouriteBadges(), "Style 03"));
        // Names are kept in the order they were clicked, each closed by a semicolon.
        EXPECT_EQ (c.getSettings()->getValue ("presetFavString"), "Style 12;Style 03;");
    }
    // The first controller is gone by now. Dropping the shared objects as well makes the next one
    // read its settings from the file instead of memory.
    SharedAppObjects::destroy();
    EXPECT_EQ (SettingsFile (appFolder().getChildFile ("Morvane.plist")).getValue ("presetFavString"), "Style 12;Style 03;");

    BrowserController again;
    again.getStyleBrowser()->selectEffect (0);
    const auto names = again.shownNames();
    // Favourites lead the strip sorted by name, not by click: 03 comes before 12 although 12 was
    // chosen first. The remaining styles follow from 01.
    EXPECT_EQ (names[0], "Style 03");
    EXPECT_EQ (names[1], "Style 12");
    EXPECT_EQ (names[2], "Style 01");
}

TEST_F (StyleBrowserHooksTest, DeletingAUserPresetRemovesItsFileAndItsFavourite)
{
    BrowserController c;
    ASSERT_TRUE (c.openSample());

    KwPropertySet settings;
    c.getLayerStack()->getEffectLayer()->saveSettings (settings, {});
    auto painted = TestPictures::makePhotoLike (200, 150);
    ASSERT_TRUE (PresetStore::save (presetFolder ("Morvane"), "My Style", settings, painted.get()).wasOk());
    // The favourites are written straight into the settings, so the strip already built does not
    // learn of them through its badges.
    c.getSettings()->setValue ("presetFavString", "Style 02;My Style;");
    c.getSettings()->saveIfNeeded();

    // A new strip reads the favourites (as after a restart); the user preset shows its own picture.
    c.refreshPresetLists();
    delete c.getStyleBrowser();
    c.buildInterface();
    c.rebuildStyleBrowser();
    // The 32 built-in styles and the one just saved.
    ASSERT_EQ (c.strip().getThumbnails().size(), 33u);
    ASSERT_TRUE (c.waitForThumbnails());
    // Both favourites come first, and "My Style" sorts before "Style 02".
    EXPECT_EQ (c.shownNames()[0], "My Style");
    EXPECT_TRUE (c.thumbnailNamed ("My Style")->getNormalImage().isValid());

    // The worker renders previews for the user's presets only, and they reach the strip.
    c.startThumbnailWorker();
    runLoopUntil ([&c] { return ! c.strip().getRenderedPreviews().empty(); }, 60000);
    ASSERT_EQ (c.strip().getRenderedPreviews().size(), 1u);
    EXPECT_TRUE (c.strip().getRenderedPreviews()[0]->name.endsWith ("My Style.pre"));
    // Stopped before the deletion, so that no late preview can refill the list expected to be
    // empty below.
    c.stopThumbnailWorker();

    // This button is not the browser's own, so the handler can recognise it only by its name.
    juce::TextButton remove ("removePresetButton");
    c.getStyleBrowser()->buttonClicked (&remove);
    ASSERT_TRUE (c.strip().areBadgesShown());
    c.strip().mouseDown (pressOn (c.strip()));
    c.strip().buttonClicked (c.badgeOf (c.strip().getDeleteBadges(), "My Style"));

    EXPECT_FALSE (presetFolder ("Morvane").getChildFile ("My Style.pre").exists());
    EXPECT_EQ (c.strip().getThumbnails().size(), 32u);
    EXPECT_TRUE (c.strip().getRenderedPreviews().empty());
    EXPECT_EQ (c.getSettings()->getValue ("presetFavString"), "Style 02;");
    // Read from disk without a save by the test, so the deletion itself must have written the
    // settings.
    EXPECT_EQ (SettingsFile (appFolder().getChildFile ("Morvane.plist")).getValue ("presetFavString"), "Style 02;");
    EXPECT_TRUE (c.strip().areBadgesShown());
    c.strip().toggleBadges();
}

// The open browser as a user sees it: the built-in styles' thumbnails, a user preset's own and
// one whose thumbnail is a photograph many times a tile's size.
TEST_F (StyleBrowserHooksTest, SnapshotOfTheStripWithItsThumbnails)
{
    BrowserController c;
    ASSERT_TRUE (c.openSample());

    KwPropertySet settings;
    c.getLayerStack()->getEffectLayer()->saveSettings (settings, {});
    const auto painted = TestPictures::makePhotoLike (640, 480, 5);
    ASSERT_TRUE (PresetStore::save (presetFolder ("Morvane"), "Mine", settings, painted.get()).wasOk());
    // Big.pre and Big.jpg share a base name, which ties the large photograph to the copied preset.
    ASSERT_TRUE (presetFolder ("Morvane").getChildFile ("Style 01.pre").copyFileTo (presetFolder ("Morvane").getChildFile ("Big.pre")));
    ASSERT_TRUE (writePictureToFile (*TestPictures::makePhotoLike (3000, 2000, 9), {}, presetFolder ("Morvane").getChildFile ("Big.jpg")).wasOk());

    // The presets were written after the controller started, so the lists are refreshed before the
    // strip is rebuilt from them.
    c.refreshPresetLists();
    c.rebuildStyleBrowser();
    c.openStyleBrowser();
    const auto allShown = [&c]
    {
        for (auto* thumbnail : c.strip().getThumbnails())
            if (! thumbnail->getNormalImage().isValid())
                return false;
        return true;
    };
    ASSERT_TRUE (runLoopUntil (allShown, 20000));
    // A snapshot taken during the slide would catch the browser partly outside the controller.
    runLoopUntil ([&c] { return ! c.getStyleBrowser()->isSliding() && c.getStyleBrowser()->getBottom() == c.getHeight(); });   // slid in and pinned

    auto* browser = c.getStyleBrowser();
    // The controller is drawn, not the browser alone, so the area is given in the controller's
    // coordinates.
    const auto snapshot = c.createComponentSnapshot (browser->getBounds());
    const auto file = TestFiles::binaryDir().getChildFile ("snapshots").getChildFile ("style-browser.png");
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so a picture from an earlier run must go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));
}
