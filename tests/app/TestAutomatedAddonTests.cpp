#include "app/scripted/TestAutomatedAddon.h"
#include "canvas/GenericAppDocument.h"
#include "panels/PresetManager.h"
#include "panels/PresetThumbnailButton.h"
#include "panels/effects/EffectOptionPage.h"
#include "panels/effects/LayerEditor.h"
#include "widgets/KwSlider.h"
#include "widgets/WhiteTurquoiseBorderComponent.h"
#include "WorkspaceTestSupport.h"

#include <deque>

namespace
{
/** The add-on on a built workspace with a picture open, its status label and its draws set by
    the test. */
class TestAutomatedAddonTest : public BuiltWorkspaceTest
{
protected:
    TestAutomatedAddonTest()
    {
        // Wide and low: the working picture is 1501 x 200, so the previews are quick.
        openAndWait (writePicture ("photo.png", *TestPictures::makePhotoLike (120, 16, 5)));
        addon.statusLabel = &label;
        addon.draw = [this]
        {
            const float next = draws.empty() ? 0.0f : draws.front();
            if (! draws.empty())
                draws.pop_front();
            return next;
        };
    }

    /** Runs code with the label reading "before", then lets the workspace react. */
    juce::String labelAfter (int code)
    {
        label.setText ("before", juce::dontSendNotification);
        addon.performAction (code);
        runLoop (30);
        waitForRender();
        return label.getText();
    }

    PresetImageList& strip() { return *controller->getStyleBrowser()->getImageList(); }

    TestAutomatedAddon addon;
    juce::Label label;
    std::deque<float> draws;
};

std::vector<KwSliderBase*> slidersInside (juce::Component& parent)
{
    std::vector<KwSliderBase*> found;

    for (auto* child : parent.getChildren())
    {
        if (auto* slider = dynamic_cast<KwSliderBase*> (child))
            found.push_back (slider);

        const auto inner = slidersInside (*child);
        found.insert (found.end(), inner.begin(), inner.end());
    }

    return found;
}
}

TEST (TestAutomatedAddonScript, IsTheTwentyOneCodesThenTheExtraActions)
{
    const juce::Array<int> script { 2, 2, 4, 3, 5, 12, 4, 13, 6, 4, 7, 8, 2, 3, 2, 6, 4, 4, 2, 0, 1 };
    EXPECT_EQ (TestAutomatedAddon().getScript(), script);

    struct WithExtras : public TestAutomatedAddon
    {
        juce::Array<int> getExtraActions() override { return { 14, 15 }; }
    };

    auto extended = script;
    extended.addArray ({ 14, 15 });
    EXPECT_EQ (WithExtras().getScript(), extended);
}

TEST_F (TestAutomatedAddonTest, CodesWithoutAnActionLeaveTheLabelAndTheWorkAlone)
{
    const auto settingsBefore = effectSettingsText();
    const float zoomBefore = controller->getCanvas()->getZoom();

    for (int code : { 9, 10, 11, 12, 13, -1, 99, 16 })
        EXPECT_EQ (labelAfter (code), "before") << "code " << code;

    EXPECT_EQ (effectSettingsText(), settingsBefore);
    EXPECT_EQ (controller->getCanvas()->getZoom(), zoomBefore);

    // The same harness sees the codes that act.
    EXPECT_EQ (labelAfter (14), "Zoom In");
    EXPECT_GT (controller->getCanvas()->getZoom(), zoomBefore);
    EXPECT_EQ (labelAfter (4), "Randomized Local");
    EXPECT_NE (effectSettingsText(), settingsBefore);
}

TEST_F (TestAutomatedAddonTest, TheLargestDrawClicksTheLastOfThreeThumbnailsAndANameIsTakenWhole)
{
    // Three styles, one with a backslash and a dot in its name (both allowed in a file name here).
    auto folder = strip().getEffectFolder();
    auto presets = strip().listEffectPresetFiles();
    ASSERT_GE (presets.size(), 3);

    for (int i = 3; i < presets.size(); ++i)
        presets.getReference (i).deleteFile();

    ASSERT_TRUE (presets[2].moveFileTo (folder.getChildFile ("Wet\\Edge v1.5.pre")));
    strip().rebuildStrip();
    runLoop (30);
    ASSERT_EQ (strip().getThumbnails().size(), 3u);
    auto* third = strip().getThumbnails()[2];

    draws = { 0.9999999f };
    EXPECT_EQ (labelAfter (2), "Clicking Preset : Wet\\Edge v1.5");
    ASSERT_NE (strip().getSelectionFrame(), nullptr);
    EXPECT_EQ (strip().getSelectionFrame()->getPosition(), third->getPosition());

    // The folder lost a style since the strip was built: thumbnail 2 is clicked all the same,
    // and no name is read past the end of the new listing.
    ASSERT_TRUE (presets[0].deleteFile());
    draws = { 0.9999999f };
    EXPECT_EQ (labelAfter (2), "before");
    EXPECT_EQ (strip().getSelectionFrame()->getPosition(), third->getPosition());
}

TEST_F (TestAutomatedAddonTest, ASliderMoveWithNoLayerSelectedMovesOneOfTheEffectLayersSliders)
{
    auto* layer = controller->getLayerStack()->getEffectLayer();
    ASSERT_NE (layer, nullptr);
    controller->getLayerStack()->deselectLayer (layer, false);
    ASSERT_EQ (controller->getLayerStack()->getSelectedLayer(), nullptr);
    auto* editor = LayerEditor::of (*layer);
    ASSERT_NE (editor, nullptr);
    auto sliders = slidersInside (*editor->getFirstPage());
    ASSERT_FALSE (sliders.empty());

    auto countAt = [&sliders] (double value)
    {
        return std::count_if (sliders.begin(), sliders.end(),
                             [value] (auto* s) { return std::abs (s->getValue() - value) < 1.0e-6; });
    };
    ASSERT_EQ (countAt (0.37), 0);
    const auto settingsBefore = effectSettingsText();

    draws = { 0.0f, 0.37f };
    EXPECT_EQ (labelAfter (6), "Moved Slider : 0");
    EXPECT_EQ (countAt (0.37), 1);
    EXPECT_NE (effectSettingsText(), settingsBefore);   // the layer heard of it, as of a user's move
}
