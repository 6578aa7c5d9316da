/*
 * Drives the style browser and the canvas of a fully built workspace through clicks, mouse events
 * and project files, then checks the layer stack, the strip, the settings and the files on disk.
 * Each test opens a picture first, since the effect layer, the strip and the previews are looked
 * at with one loaded. Clicks and long presses take effect through the message loop, so the helpers
 * run it until the expected state shows. Two tests replace the controller to imitate a restart;
 * whatever was fetched from the old one has to be fetched again afterwards.
 */
#include "canvas/GenericAppDocument.h"
#include "canvas/KwPanTool.h"
#include "layers/TwoTone.h"
#include "panels/PresetCategoryControl.h"
#include "panels/PresetManager.h"
#include "panels/PresetThumbnailButton.h"
#include "panels/PresetThumbnailStrip.h"
#include "widgets/KwLabel.h"
#include "widgets/KwTabSegmentController.h"
#include "WorkspaceTestSupport.h"

namespace
{
    // Builds an event whose press point is given apart from its position, so a handler can work
    // out the drag distance: position 230 with press 200 is a drag of 30. Both times are the same
    // and no modifier or button flag is set.
    juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position, juce::Point<float> press)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, press, now, 1, false);
    }
}

/** The style browser's effect tiles and strip, driven as a user drives them. */
class EffectTypeSwitchTest : public BuiltWorkspaceTest
{
protected:
    EffectTypeSwitchTest()
    {
        picture = writePicture ("photo.png", *TestPictures::makePhotoLike (96, 64, 5));
    }

    // Asks the present controller on every call, which matters in the tests that replace it. The
    // interface must have been built, as the pointer is not checked.
    PresetManager& browser() { return *controller->getStyleBrowser(); }

    /** Clicks the effect tile index and waits until the stack holds that type. */
    void clickTile (int index, const juce::String& className)
    {
        waitForRender();
        auto* tile = browser().getEffectTiles()->getTile (index);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE (tile, nullptr);
        // triggerClick only posts the click, so the new layer appears once the loop below runs.
        // The effect layer may be null meanwhile, which the condition allows for.
        tile->triggerClick();
        ASSERT_TRUE (runLoopUntil ([&] { auto* e = controller->getLayerStack()->getEffectLayer();
                                         return e != nullptr && e->getClassName() == className; }));
        waitForRender();
    }

    // Needs an effect layer in the stack, so call it only once a picture is open.
    juce::String effectClass() const { return controller->getLayerStack()->getEffectLayer()->getClassName(); }

    int panelTabs() const { return controller->getMainTabController()->getNumPages(); }

    juce::File picture;
};

TEST_F (EffectTypeSwitchTest, ASwitchAndBackKeepsTheSettingsTheHandAndTheKeyboard)
{
    openAndWait (picture);
    setStrength (0.3f);

    // Read from the layer before the first switch, so that the way back is checked against the
    // type the picture really opened with.
    const auto watercolorClass = effectClass();
    clickTile (1, TwoTone().getClassName());
    clickTile (0, watercolorClass);
    EXPECT_FLOAT_EQ (strength(), 0.3f) << "the slider moved before the switch is back";

    // The hand stays the canvas's tool through the switches: a drag still pans.
    auto* canvas = controller->getCanvas();
    ASSERT_NE (controller->getCurrentTool(), nullptr);
    EXPECT_EQ (dynamic_cast<KwPanTool*> (controller->getCurrentTool()), controller->getDefaultTool());
    EXPECT_TRUE (dynamic_cast<KwPanTool*> (controller->getCurrentTool())->isActive());

    const float before = canvas->getViewModel().getOffsetX();
    // All three events keep the press at x = 200 and the drag ends at 230, so the view must move
    // by exactly 30.
    canvas->mouseDown (mouseEventAt (*canvas, { 200, 200 }, { 200, 200 }));
    canvas->mouseDrag (mouseEventAt (*canvas, { 230, 200 }, { 200, 200 }));
    canvas->mouseUp (mouseEventAt (*canvas, { 230, 200 }, { 200, 200 }));
    EXPECT_FLOAT_EQ (canvas->getViewModel().getOffsetX(), before + 30.0f);

    // A click on a tile or a thumbnail leaves the keyboard where the commands are heard.
    for (auto* button : { static_cast<juce::Component*> (browser().getEffectTiles()->getTile (1)),
                          static_cast<juce::Component*> (browser().getImageList()->getThumbnails().front()) })
    {
        EXPECT_FALSE (button->getWantsKeyboardFocus());
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus());
    }
}

TEST_F (EffectTypeSwitchTest, AProjectOfEitherTypeOpensWithItsPanelAndItsStrip)
{
    // Two projects written by the workspace, one of each type.
    openAndWait (picture);
    const auto watercolorProject = home.getChildFile ("watercolor.mvd");
    ASSERT_TRUE (controller->writeProjectFile (watercolorProject).wasOk());
    clickTile (1, TwoTone().getClassName());
    const auto twoToneProject = home.getChildFile ("twotone.mvd");
    ASSERT_TRUE (controller->writeProjectFile (twoToneProject).wasOk());

    struct Case { juce::File project; juce::String title, className; };
    // The expected names are copied into strings before the loop, because the loop destroys the
    // controller whose prototypes they come from.
    const Case cases[] = { { watercolorProject, "Morvane", controller->getCategories().front().prototypes[0]->getClassName() },
                           { twoToneProject, "Two Tone", TwoTone().getClassName() } };

    for (const auto& c : cases)
    {
        // A fresh start, as "morvane project.mvd" gives: the project is the first thing opened.
        waitForRender();
        // The old controller goes before the new one is made: assigning alone would construct the
        // second while the first still lived, and both would claim GenericAppComponent::instance.
        controller.reset();
        controller = std::make_unique<WorkspaceController>();
        controller->startup();
        controller->setSize (1000, 700);
        controller->buildInterface();

        ASSERT_TRUE (controller->openProjectFile (c.project)) << c.title;
        waitForRender();
        EXPECT_EQ (effectClass(), c.className);
        EXPECT_GE (panelTabs(), 1) << c.title << ": the effect panel shows the layer's pages";

        auto* strip = browser().getImageList();
        ASSERT_NE (strip, nullptr);
        EXPECT_EQ (strip->effectFolderName, c.title);
        // The smaller built-in set has 28 styles, so this bound holds for either type.
        EXPECT_GE (strip->getThumbnails().size(), 28u) << c.title << ": the strip lists the type's styles";
        EXPECT_EQ (browser().getEffectTiles()->getSelectedIndex(), c.title == "Morvane" ? 0 : 1);
    }
}

TEST_F (EffectTypeSwitchTest, AFavouriteIsStoredAndSurvivesARestartAndADeleteRemovesTheFiles)
{
    openAndWait (picture);
    auto* strip = browser().getImageList();
    ASSERT_GE (strip->getThumbnails().size(), 4u);

    // The long press shows the badges, and its release is no click.
    const auto longPress = [&]
    {
        auto& thumbnail = *strip->getThumbnails().front();
        // The strip gets the event, with the thumbnail as its component. The button stays down
        // while the loop runs, and the release comes only after the badges show.
        strip->mouseDown (mouseEventAt (thumbnail, { 10, 10 }, { 10, 10 }));
        ASSERT_TRUE (runLoopUntil ([&] { return strip->areBadgesShown(); }, 5000));
        strip->mouseUp (mouseEventAt (thumbnail, { 10, 10 }, { 10, 10 }));
    };

    longPress();
    // Badges count from zero, so index 3 belongs to "Style 04", the name expected in the settings
    // below.
    auto* favourite = strip->getFavouriteBadges()[3];
    ASSERT_NE (favourite, nullptr);
    EXPECT_TRUE (favourite->isEnabled()) << "the strip is modal, and its badges take clicks";
    favourite->triggerClick();
    runLoop (30);
    EXPECT_EQ (settings().getValue ("presetFavString"), "Style 04;");

    // A restart reads the favourite back and shows it first.
    const auto doomed = strip->getPresetFiles()[5];
    // Writes the thumbnail beside the preset, so there is certain to be a second file for the
    // delete to remove.
    ASSERT_TRUE (doomed.withFileExtension ("jpg").replaceWithText ("a thumbnail"));
    waitForRender();
    // Saved before the controller goes, so that the favourite is on disk for the restart.
    settings().saveIfNeeded();
    controller.reset();
    controller = std::make_unique<WorkspaceController>();
    controller->startup();
    controller->setSize (1000, 700);
    controller->buildInterface();
    openAndWait (picture);
    strip = browser().getImageList();
    EXPECT_EQ (strip->getFavourites(), juce::StringArray ("Style 04"));
    // The favourite moves to the front of the thumbnails only; in the preset file list it keeps
    // index 3.
    EXPECT_EQ (strip->getThumbnails().front()->presetPath, strip->getPresetFiles()[3].getFullPathName());

    // A delete badge removes the preset and its thumbnail at once.
    longPress();

    // The badge's name is the preset's index, so "5" is the file taken from getPresetFiles()[5]
    // above. The clicks are only posted, so the list does not change while it is walked.
    for (auto* badge : strip->getDeleteBadges())
        if (badge->getName() == "5")
            badge->triggerClick();

    runLoop (30);
    EXPECT_FALSE (doomed.exists());
    EXPECT_FALSE (doomed.withFileExtension ("jpg").exists());
    EXPECT_FALSE (strip->getPresetFiles().contains (doomed));
}

TEST_F (EffectTypeSwitchTest, AnotherPictureClearsTheStripsRenderedPreviews)
{
    openAndWait (picture);
    auto* strip = browser().getImageList();
    const auto preset = strip->getPresetFiles()[0].getFullPathName();
    strip->setRenderedPreview (preset, *TestPictures::makeSolid (20, 20, 0x336699ffu));
    // Makes sure a preview was stored, or the empty list at the end would prove nothing.
    ASSERT_EQ (strip->getRenderedPreviews().size(), 1u);

    openAndWait (writePicture ("other.png", *TestPictures::makePhotoLike (50, 70, 6)));
    EXPECT_TRUE (strip->getRenderedPreviews().empty()) << "they showed the picture opened before";
}
