/*
 * Tests the contract between a layer and its add-ons: the order in which their settings are saved,
 * who deletes them, and whether a change to the full picture size and back leaves the saved text
 * unchanged. The first two tests use a small add-on that writes one key and logs its end, while
 * the last uses the brush and ellipse add-ons. In each case the add-on gets its owner first and is
 * then moved into the layer, so later access goes through a raw pointer.
 */
#include "dormant/tools/addons/BrushPointListAddonEffectUI.h"
#include "dormant/tools/addons/EllipseAddon.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    /** An add-on that writes one key of its own and logs its destruction. */
    struct KeyAddon : AddonCallback
    {
        // The log is held by reference and written in the destructor, so it must outlive the layer
        // that owns the add-on.
        KeyAddon (juce::String keyName, juce::StringArray& logTo) : key (std::move (keyName)), log (logTo) {}
        ~KeyAddon() override { log.add ("deleted " + key); }

        void saveState (KwPropertySet& set, const LayerStorageOptions&) override { set.setValue (key, "1"); }

        juce::String key;
        juce::StringArray& log;
    };

    // Returns a pointer that the layer owns. It is good only until the add-on is deleted, by the
    // layer or by the caller.
    KeyAddon* addKeyAddon (Layer& layer, const juce::String& key, juce::StringArray& log)
    {
        auto addon = std::make_unique<KeyAddon> (key, log);
        addon->owner = &layer;
        auto* raw = addon.get();
        layer.addAddon (std::move (addon));
        return raw;
    }
}

TEST (AddonInterface, AddonKeysComeBeforeTheLayersOwnInListOrder)
{
    juce::StringArray log;
    Layer layer;
    addKeyAddon (layer, "addonA", log);
    addKeyAddon (layer, "addonB", log);

    KwPropertySet set;
    layer.saveSettings (set, {});
    const auto keys = set.getAllKeys();

    // Two add-on keys and at least the three layer keys named below.
    ASSERT_GE (keys.size(), 5);
    EXPECT_EQ (keys[0], "addonA");
    EXPECT_EQ (keys[1], "addonB");
    EXPECT_EQ (keys.indexOf ("layerName"), 2);
    EXPECT_LT (keys.indexOf ("layerName"), keys.indexOf ("layerOpacity"));
    EXPECT_LT (keys.indexOf ("layerOpacity"), keys.indexOf ("visible"));
}

TEST (AddonInterface, EachAddonDiesOnceAndOneDeletedFirstLeavesItsLayersList)
{
    juce::StringArray log;
    {
        auto layer = std::make_unique<Layer>();
        addKeyAddon (*layer, "a", log);
        auto* b = addKeyAddon (*layer, "b", log);
        addKeyAddon (*layer, "c", log);

        // The product deletes one add-on itself: its destructor takes it off the list.
        std::unique_ptr<AddonCallback> (b).reset();
        EXPECT_EQ (layer->getNumAddons(), 2);
        EXPECT_EQ (log, juce::StringArray ({ "deleted b" }));
    }

    // The layer deletes what is left in list order. A second "deleted b" here would mean that b
    // had stayed on the list after its own end.
    EXPECT_EQ (log, juce::StringArray ({ "deleted b", "deleted a", "deleted c" }));
}

TEST (AddonInterface, FullResolutionBracketLeavesTheSavedSettingsByteIdentical)
{
    struct PictureController : RecordingLayerCallback
    {
        KwImageRgbaBytes* getWorkingPicture() override { return working; }
        KwImageRgbaBytes* working = nullptr;
    };

    // Odd sizes and positions, so that a stretch there and back that is not exact shows.
    KwImageRgbaBytes working (1501, 1001), full (6000, 4000);
    PictureController controller;
    controller.working = &working;
    Layer layer;
    layer.setCallback (&controller);

    auto brush = std::make_unique<BrushPointListAddon>();
    auto ellipse = std::make_unique<EllipseAddon>();
    auto effectBrush = std::make_unique<BrushPointListAddonEffectUI>();
    // Taken before the moves below, which leave the unique pointers empty.
    auto* brushRaw = brush.get();
    auto* ellipseRaw = ellipse.get();
    // The casts give the braced list a single element type, which the loop needs.
    for (AddonCallback* addon : { (AddonCallback*) brush.get(), (AddonCallback*) ellipse.get(), (AddonCallback*) effectBrush.get() })
        addon->owner = &layer;
    layer.addAddon (std::move (brush));
    layer.addAddon (std::move (ellipse));
    layer.addAddon (std::move (effectBrush));
    layer.attachAddons();

    std::vector<KwStrokePoint> points { { 13.37f, 711.1f }, { 1499.9f, 3.3f } };
    KwStroke stroke (points, 0);
    stroke.diameter = 37.3f;
    brushRaw->setStrokes ({ stroke });
    for (int i = 0; i < 3; ++i)
        layer.controlChanged ("addEllipseTool", {});
    ellipseRaw->getEllipses()[1].center = KwStrokePoint (333.3f, 777.7f);
    ellipseRaw->getEllipses()[2].radii = KwStrokePoint (123.4f, 56.7f);

    // Builds a fresh set on each call, so no key from an earlier save can hide a difference.
    auto savedText = [&layer]
    {
        KwPropertySet set;
        layer.saveSettings (set, {});
        return set.createPlistXml()->toString();
    };

    const auto before = savedText();
    // Makes sure the third ellipse, at index 2, is in the text, as the comparison would otherwise
    // say nothing about it.
    EXPECT_TRUE (before.contains ("ellipseXValue2"));
    layer.imageSizeChanged (&working, &full);
    // The text must differ in between. Without this check, two calls that did nothing would pass
    // the last comparison.
    EXPECT_NE (savedText(), before);
    layer.imageSizeRestored (&working, &full);
    EXPECT_EQ (savedText(), before);
}
