#pragma once

#include "app/GenericAppComponentLayers.h"

/** The product's controller: its name, working box, preset refresh version and layer types
    (Watercolor at index 0, TwoTone at index 1).
*/
class MorvaneAppComponent : public GenericAppComponentLayers
{
public:
    MorvaneAppComponent() = default;

    juce::String getShareTag() override { return "morvane"; }
    int getPresetRefreshVersion() override { return 66816; }   // 1.5.0
    void registerLayerTypes() override;
    juce::String getApplicationName() override { return "Morvane"; }
    juce::String getBundleIdentifier() override { return "com.quorbix.morvane"; }
    KwFloatRect getWorkingSizeBox() override { return KwFloatRect (0.0f, 0.0f, 1500.0f, 1500.0f); }
    juce::String getInfoPageUrl() override { return "https://www.quorbix.com/morvane"; }
    void showInfoPage() override { openUrl (getInfoPageUrl()); }
    void buildInterface() override { GenericAppComponentLayers::buildInterface(); }
};
