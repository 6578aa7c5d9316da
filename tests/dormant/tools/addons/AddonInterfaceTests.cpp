#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"

#include <gtest/gtest.h>

namespace
{
    /** An add-on that writes one key of its own and logs its destruction. */
    struct KeyAddon : AddonCallback
    {
        KeyAddon (juce::String keyName, juce::StringArray& logTo) : key (std::move (keyName)), log (logTo) {}
        ~KeyAddon() override { log.add ("deleted " + key); }

        void saveState (KwPropertySet& set, const LayerStorageOptions&) override { set.setValue (key, "1"); }

        juce::String key;
        juce::StringArray& log;
    };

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

    EXPECT_EQ (log, juce::StringArray ({ "deleted b", "deleted a", "deleted c" }));
}
