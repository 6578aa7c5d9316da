/*
 * Builds the brush section of a layer's settings panel and follows values through it in both
 * directions. Stored settings go into the layer first, then the addon is attached and its rows are
 * built, so the controls start from the stored values. After that, typed numbers and a key press
 * change the shared brush values, which must reach the tools and the sliders. Those shared values
 * are static and outlive the test, so it sets them again at the end.
 */
#include "dormant/panels/addons/BrushEffectPanel.h"
#include "dormant/panels/widgets/KwLabelSliderPro.h"
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/addons/BrushPointListAddonEffectUI.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "support/RecordingLayerCallback.h"
#include "../widgets/DormantWidgetTestSupport.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwLayoutComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Searches depth first, looking at a child before that child's own children, so the first
    // match in that order wins. The root's own name is not compared, and null means that no
    // descendant has the name.
    juce::Component* findNamed (juce::Component& root, const juce::String& name)
    {
        for (auto* c : root.getChildren())
        {
            if (c->getName() == name)
                return c;

            if (auto* inner = findNamed (*c, name))
                return inner;
        }

        return nullptr;
    }
}

TEST (BrushEffectPanel, SectionDrivesTheSharedBrushAndActivatesTheStoredTool)
{
    WidgetTest::ensureKitPictures();
    DormantWidgetTest::CanvasController workspace;
    RecordingLayerCallback controller;
    Layer layer;
    layer.setCallback (&controller);
    auto owned = std::make_unique<BrushPointListAddonEffectUI>();
    // The layer takes ownership below, so this pointer is valid only as long as the layer is.
    auto* addon = owned.get();
    addon->owner = &layer;
    layer.addAddon (std::move (owned));

    KwPropertySet stored;
    // The stored index 1 selects the brush-off tool. Index 0 would not tell a restored choice from
    // a default one.
    stored.setIntValue ("HandTintBrushSelectedTool", 1);
    stored.setValue ("HandTintBrushBrushSize", "90");
    layer.loadSettings (stored, {});
    layer.attachAddons();

    KwLayoutComponent container (true, false);
    workspace.effectControl.addAndMakeVisible (container);
    container.setBounds (0, 0, 256, 200);
    // The rows are made by the build call and get their places only from layoutRows, so the bounds
    // checked below need all three calls in this order.
    container.rebuild (5, 3);
    buildBrushEffectPanel (*addon, container);
    container.layoutRows();

    // The stored tool is the one activated, through the controller and as the layer's own.
    ASSERT_FALSE (controller.activated.empty());
    EXPECT_EQ (controller.activated.back(), addon->getBrushOffTool());
    EXPECT_EQ (layer.getActiveTool(), addon->getBrushOffTool());

    for (const auto* name : { "toolsLabel", "resetToolButton", "brushOnTool", "brushOffTool", "manualBrushSizeSlider02", "manualBrushOpacitySlider02" })
        EXPECT_NE (findNamed (container, name), nullptr) << name;
    EXPECT_EQ (addon->getBrushOnTool()->getParentComponent(), addon->getResetButton()->getParentComponent());
    EXPECT_EQ (addon->getBrushOffTool()->getBounds(), juce::Rectangle<int> (114, 3, 24, 24));

    auto* sizeRow = dynamic_cast<KwLabelSliderPro*> (findNamed (container, "manualBrushSizeSlider02"));
    auto* opacityRow = dynamic_cast<KwLabelSliderPro*> (findNamed (container, "manualBrushOpacitySlider02"));
    ASSERT_NE (sizeRow, nullptr);
    ASSERT_NE (opacityRow, nullptr);
    EXPECT_EQ (sizeRow->getSlider().getValue(), 90.0);
    EXPECT_EQ (sizeRow->getSlider().getMaximum(), 250.0);

    // A typed size and opacity become the shared values and reach both tools.
    sizeRow->numberEditingFinished ("60", 60);
    // Opacity is typed in percent and shared as a fraction, so 50 becomes 0.5.
    opacityRow->numberEditingFinished ("50", 50);
    EXPECT_EQ (BrushPointListAddon::getSharedBrushSize(), 60.0f);
    EXPECT_NEAR (KwStroke::getDefaultOpacity(), 0.5f, 1e-6f);
    EXPECT_EQ (addon->getBrushOnTool()->getBrushSize(), 60.0f);
    EXPECT_NEAR (addon->getBrushOffTool()->getBrushOpacity(), 0.5f, 1e-6f);

    // A key step shows on the row.
    EXPECT_TRUE (addon->keyPressed (juce::KeyPress (0, 0, ']')));
    EXPECT_EQ (sizeRow->getSlider().getValue(), 85.0);

    std::vector<KwStrokePoint> points { { 4, 4 } };
    // A stroke is finished first so that the reset button has something to clear. Its click is
    // delivered as a message, hence the pumping before the check.
    addon->strokeFinished (addon->getBrushOnTool(), points);
    addon->getResetButton()->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_TRUE (addon->getStrokes().empty());

    container.setSize (256, 170);
    container.layoutRows();
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (container), "brush-effect-panel.png");

    // Releasing the editors drops the addon's pointers to its controls, and a refresh after that
    // has to cope with their absence.
    layer.releaseEditors();
    EXPECT_EQ (addon->getResetButton(), nullptr);
    EXPECT_EQ (addon->getBrushOnTool(), nullptr);
    addon->refreshControls();   // the rows went with the container's rebuild: nothing to reach

    BrushPointListAddon::setSharedBrushSize (120.0f);
    KwStroke::setDefaultOpacity (1.0f);
}
