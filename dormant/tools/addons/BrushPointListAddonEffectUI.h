#pragma once

#include "canvas/KwToolCallback.h"
#include "dormant/tools/addons/BrushPointListAddon.h"

/** The point-list brush add-on of an effect panel: its tools report their activation to it, it
    stores the shared brush size and opacity and the selected tool with the layer
    ("HandTintBrushBrushSize", "HandTintBrushBrushOpacity", "HandTintBrushSelectedTool"), and a
    reset control empties the strokes. Message thread only.
*/
class BrushPointListAddonEffectUI : public BrushPointListAddon,
                                    public KwToolCallback
{
public:
    BrushPointListAddonEffectUI() = default;

    void createTools (Layer* layer) override;
    void attach (Layer* layer) override;
    void loadState (const KwPropertySet& set, const LayerStorageOptions& options) override;
    void saveState (KwPropertySet& set, const LayerStorageOptions& options) override;
    void controlChanged (const juce::String& controlName, const juce::var& value) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** A tool became active: remembers which one (once the panel is built) and tells the owner. */
    void activationChanged (KwTool* tool, bool active) override;

    /** 0: the brush-on tool, 1: the brush-off tool. */
    int getSelectedTool() const noexcept { return selectedTool; }

    /** The panel's section is built: tool activations now change the selected tool. */
    void setPanelBuilt (bool isBuilt) noexcept { panelBuilt = isBuilt; }

private:
    void applySizeAndOpacity();

    int selectedTool = 0;
    bool panelBuilt = false;
};
