/*
 * Tests the effect version of the point-list brush: its stored settings, its keys, and how
 * activating a tool changes the selected index. The brush size and default opacity are static, so
 * the rig sets both before and after each use. The rig adds the add-on without attaching it, which
 * leaves each test free to attach it through the layer, build the tools by hand, or work without
 * tools.
 */
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/addons/BrushPointListAddonEffectUI.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    struct EffectBrushRig
    {
        EffectBrushRig()
        {
            BrushPointListAddon::setSharedBrushSize (120.0f);
            KwStroke::setDefaultOpacity (1.0f);
            auto owned = std::make_unique<BrushPointListAddonEffectUI>();
            addon = owned.get();
            addon->owner = &layer;
            layer.addAddon (std::move (owned));
            layer.setCallback (&controller);
        }

        // Tests here change both static values, and later ones would otherwise start from them.
        ~EffectBrushRig()
        {
            BrushPointListAddon::setSharedBrushSize (120.0f);
            KwStroke::setDefaultOpacity (1.0f);
        }

        RecordingLayerCallback controller;
        Layer layer;
        BrushPointListAddonEffectUI* addon = nullptr;
    };
}

TEST (BrushPointListAddonEffectUI, StoredKeysRoundTripAndDefault)
{
    {
        EffectBrushRig rig;
        // An empty set stands for settings saved without these keys. Loading it must give size
        // 120, full opacity and the first tool.
        rig.addon->loadState (KwPropertySet(), {});
        EXPECT_EQ (BrushPointListAddon::getSharedBrushSize(), 120.0f);
        EXPECT_EQ (KwStroke::getDefaultOpacity(), 1.0f);
        EXPECT_EQ (rig.addon->getSelectedTool(), 0);
    }

    KwPropertySet stored;
    stored.setValue ("HandTintBrushBrushSize", "75");
    stored.setValue ("HandTintBrushBrushOpacity", "0.5");
    stored.setIntValue ("HandTintBrushSelectedTool", 1);

    EffectBrushRig rig;
    rig.layer.loadSettings (stored, {});
    // A separate empty set, so the values read below can come only from the save.
    KwPropertySet saved;
    rig.layer.saveSettings (saved, {});

    EXPECT_EQ (saved.getDoubleValue ("HandTintBrushBrushSize"), 75.0);
    EXPECT_EQ (saved.getDoubleValue ("HandTintBrushBrushOpacity"), 0.5);
    EXPECT_EQ (saved.getIntValue ("HandTintBrushSelectedTool"), 1);
    // The add-on's keys are written ahead of the layer's own.
    EXPECT_EQ (saved.getAllKeys()[0], "HandTintBrushBrushSize");

    // A size far outside the sliders' range is brought back into it.
    stored.setValue ("HandTintBrushBrushSize", "1e30");
    rig.layer.loadSettings (stored, {});
    EXPECT_EQ (BrushPointListAddon::getSharedBrushSize(), 250.0f);
}

TEST (BrushPointListAddonEffectUI, KeysPickToolsAndStepTheSize)
{
    EffectBrushRig rig;
    rig.layer.attachAddons();
    ASSERT_EQ (rig.layer.getTools().size(), 2u);
    EXPECT_EQ (rig.addon->getBrushOnTool()->getBrushSoftness(), 0.2f);

    // Both keys activate a tool and yet report false, so the result does not tell whether a tool
    // was picked. The capital B works as well.
    EXPECT_FALSE (rig.addon->keyPressed (juce::KeyPress (0, 0, 'e')));
    EXPECT_FALSE (rig.addon->keyPressed (juce::KeyPress (0, 0, 'B')));
    ASSERT_EQ (rig.controller.activated.size(), 2u);
    EXPECT_EQ (rig.controller.activated[0], rig.addon->getBrushOffTool());
    EXPECT_EQ (rig.controller.activated[1], rig.addon->getBrushOnTool());

    // One step is 25, held within 5 to 250. From 20 the lower key would give -5 and stops at 5,
    // and from 240 the upper key would give 265 and stops at 250. The ends differ: at 5 the lower
    // key still counts as handled, while at 250 the upper key does not.
    struct KeyCase { float size; juce::juce_wchar key; bool handled; float after; };
    const KeyCase cases[] = { { 20.0f, '[', true, 5.0f }, { 5.0f, '[', true, 5.0f },
                              { 250.0f, ']', false, 250.0f }, { 240.0f, ']', true, 250.0f },
                              { 100.0f, ']', true, 125.0f } };

    for (const auto& c : cases)
    {
        BrushPointListAddon::setSharedBrushSize (c.size);
        EXPECT_EQ (rig.addon->keyPressed (juce::KeyPress (0, 0, c.key)), c.handled) << c.size;
        EXPECT_EQ (BrushPointListAddon::getSharedBrushSize(), c.after) << c.size;
        // In the unhandled case the key changes nothing, so only the shared size is compared and
        // not the tool's.
        if (c.handled)
        {
            EXPECT_EQ (rig.addon->getBrushOffTool()->getBrushSize(), c.after) << c.size;
        }
    }
}

TEST (BrushPointListAddonEffectUI, ActivationSelectsAToolOnceThePanelIsBuiltAndResetEmpties)
{
    EffectBrushRig rig;
    rig.addon->createTools (&rig.layer);
    EXPECT_TRUE (rig.layer.getTools().empty());   // built, not added

    rig.addon->activationChanged (rig.addon->getBrushOffTool(), true);
    // Until the panel is marked as built, an activation leaves the selection at 0. The same call
    // afterwards selects index 1, the off tool.
    EXPECT_EQ (rig.addon->getSelectedTool(), 0);
    rig.addon->setPanelBuilt (true);
    rig.addon->activationChanged (rig.addon->getBrushOffTool(), true);
    EXPECT_EQ (rig.addon->getSelectedTool(), 1);

    std::vector<KwStrokePoint> points { { 3, 3 } };
    rig.addon->strokeFinished (rig.addon->getBrushOnTool(), points);
    ASSERT_EQ (rig.addon->getStrokes().size(), 1u);
    // The reset goes through the layer by control name, and the add-on receives it although its
    // tools were never added to the layer.
    rig.layer.controlChanged ("resetToolButton", {});
    EXPECT_TRUE (rig.addon->getStrokes().empty());

    // Tools never handed to the layer are the add-on's own to delete (LSan sees a leak otherwise).
    rig.addon->releaseTools();
    EXPECT_EQ (rig.addon->getBrushOnTool(), nullptr);
}
