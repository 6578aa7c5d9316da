#pragma once

#include "canvas/KwToolCallback.h"
#include "dormant/tools/addons/BrushPointListAddon.h"
#include "widgets/KwSlider.h"

class KwImageButton;
class KwLayoutComponent;

/** The point-list brush add-on of an effect panel: its tools report their activation to it, it
    stores the shared brush size and opacity and the selected tool with the layer
    ("HandTintBrushBrushSize", "HandTintBrushBrushOpacity", "HandTintBrushSelectedTool"), and a
    reset control empties the strokes. Message thread only.
*/
class BrushPointListAddonEffectUI : public BrushPointListAddon,
                                    public juce::Slider::Listener,
                                    public juce::Button::Listener,
                                    public KwToolCallback
{
public:
    BrushPointListAddonEffectUI();
    ~BrushPointListAddonEffectUI() override;

    /** The two slider rows of the panel section, made by the panel library (which holds the
        brush-size row with its preview): "manualBrushSizeSlider02", bound to getPanelSizeValue,
        and "manualBrushOpacitySlider02", bound to getPanelOpacityValue, both heard by the add-on.
    */
    struct PanelRows
    {
        std::unique_ptr<KwSlider> sizeRow;
        std::unique_ptr<KwSlider> opacityRow;
    };

    /** Builds the add-on's section of an effect panel into container: the tools (made when
        missing) on a strip with the "resetToolButton", the "Brushes" caption, then the two rows
        (owned by container from then on). Activates the selected tool through the owner.
    */
    void buildPanel (KwLayoutComponent& container, PanelRows rows);

    /** The model values the rows are bound to: copies of the shared size and opacity, written
        back to them when a row reports a change.
    */
    float* getPanelSizeValue() noexcept { return &panelSize; }
    float* getPanelOpacityValue() noexcept { return &panelOpacity; }

    /** The panel's reset button while the section is built, else null. */
    KwImageButton* getResetButton() const noexcept { return resetButton.get(); }

    /** A row changed: its value becomes the shared size or opacity, then controlChanged. */
    void sliderValueChanged (juce::Slider* slider) override;

    /** A button of the add-on's own: controlChanged with its name. */
    void buttonClicked (juce::Button* button) override;

    /** The rows read the shared size and opacity again, without notification. */
    void refreshControls() override;

    /** Forgets the rows and deletes the reset button, then releases the tools. */
    void releaseTools() override;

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
    float panelSize = 120.0f, panelOpacity = 1.0f;
    juce::Component::SafePointer<KwSlider> sizeRow, opacityRow;   // owned by the panel's container
    std::unique_ptr<KwImageButton> resetButton;
};
