#pragma once

#include "canvas/KwToolCallback.h"
#include "dormant/items/KwHandTintStroke.h"
#include "dormant/tools/KwBrushLineToolCallback.h"
#include "dormant/tools/KwEyeDropperToolCallback.h"
#include "dormant/tools/addons/StrokeSizeBracket.h"
#include "layers/AddonCallback.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwControlChangedCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class KwBrushLineTool;
class KwEyeDropperTool;
class KwImageButton;
class KwLayoutComponent;

/** Told what a hand-tint add-on's tools record: the stroke points and ends and the eye dropper's
    picks. Every operation has an empty default.
*/
class HandTintStrokeListener
{
public:
    virtual ~HandTintStrokeListener() = default;

    virtual void strokePoint (KwBrushLineTool* tool, const KwStrokePoint& point, const KwStrokePoint& previous,
                              KwBrush& brush, bool erase)
    {
        (void) tool; (void) point; (void) previous; (void) brush; (void) erase;
    }

    virtual void strokeFinished (KwBrushLineTool* tool, const std::vector<KwStrokePoint>& points) { (void) tool; (void) points; }

    virtual void colourPicked (KwEyeDropperTool* tool, const KwStrokePoint& point, bool shiftDown)
    {
        (void) tool; (void) point; (void) shiftDown;
    }
};

/** The panel section of a hand-tint add-on as the add-on drives it. The panels library builds
    it (HandTintAddonPanel) and hands it to the add-on, which keeps it while the panel lives.
*/
class HandTintPanelSection
{
public:
    virtual ~HandTintPanelSection() = default;

    /** The tab controller re-reads its page and its controls (nothing once it is gone). */
    virtual void updateTabs() = 0;

    /** The panel's container measures itself again. */
    virtual void remeasure() = 0;

    /** The palette name the colour row shows; empty when the panel has no colour row. */
    virtual juce::String getPaletteLabelText() const = 0;

    /** True when the panel has a colour row. */
    virtual bool hasColourRow() const = 0;

    /** The tool references of the panel (tab controller, clear-selection button) are dropped. */
    virtual void forgetToolControls() = 0;
};

/** The controller's settings file as the hand-tint add-ons mirror their custom colour into it. */
struct HandTintSettingsFile
{
    juce::PropertySet* values = nullptr;
    std::function<bool()> saveNow;
};

/** An add-on that lets the user paint colour back onto an effect by hand: a brush-on tool paints
    strokes with a custom colour, a brush-off tool erases them, and an eye dropper ("Color
    Selection Tool") picks colours for a colour-selection mask. The strokes are
    KwHandTintStrokes; renderStrokes stamps them into a mask.

    The brush size, opacity, hue variance and selected tool are shared by every hand-tint add-on
    of the process. Message thread only, except renderSnapshot, which a render worker runs on a
    snapshot taken on the message thread when the render starts (takeRenderSnapshot).
*/
class HandTintBrushPointListAddon : public KwBrushLineToolCallback,
                                    public AddonCallback,
                                    public KwColorPickerCallback,
                                    public KwToolCallback,
                                    public juce::Button::Listener,
                                    public juce::Slider::Listener,
                                    public KwControlChangedCallback,
                                    public KwEyeDropperToolCallback
{
public:
    static constexpr float minimumBrushSize = 5.0f;
    static constexpr float maximumBrushSize = 250.0f;
    static constexpr int numPages = 3;

    HandTintBrushPointListAddon();
    ~HandTintBrushPointListAddon() override;

    //==============================================================================
    // Shared by every hand-tint add-on.
    static float getSharedBrushSize() noexcept;
    static void setSharedBrushSize (float size) noexcept;
    static float getSharedBrushOpacity() noexcept;
    static void setSharedBrushOpacity (float opacity) noexcept;
    static float getSharedHueVariance() noexcept;
    static void setSharedHueVariance (float variance) noexcept;
    /** 0 brush-on, 1 brush-off, 2 eye dropper, -1 none. */
    static int getSelectedTool() noexcept;
    static void setSelectedTool (int tool) noexcept;
    /** The shared values themselves, for controls bound to them. */
    static float& sharedBrushSizeValue() noexcept;
    static float& sharedBrushOpacityValue() noexcept;
    static float& sharedHueVarianceValue() noexcept;

    /** The shared values back at their start (120, 1, 0.5, tool 0). */
    static void resetSharedValues() noexcept;

    /** Where every hand-tint add-on mirrors its custom colour; none by default. */
    static void setSettingsFile (HandTintSettingsFile file);

    //==============================================================================
    bool isBrushOnSelected() const noexcept;
    bool isBrushOffSelected() const noexcept;

    /** The style brush-on strokes get: 0 (the custom colour). */
    virtual int paintStyle() const { return 0; }

    /** 'B'/'O', 'E', 'I' activate brush-on, brush-off, the eye dropper (answering false); '['
        and ']' step the shared size by 6 below 50 and by 12 from 50 up, within 5 .. 250.
    */
    virtual bool keyPressed (const juce::KeyPress& key);

    /** Activates the tool of the shared selection through the controller (-1: none). */
    void activateSelectedTool();

    /** The active brush tool (brush-on first) gets viewChanged. */
    void refreshActiveBrushTool();

    //==============================================================================
    /** The strokes a render stamps, oldest first. */
    using RenderSnapshot = std::vector<KwHandTintStroke>;

    /** The strokes of a render mode, copied: 0 every finished stroke, 3 those and the stroke being
        drawn, 2 the stroke being drawn alone, 1 the points recorded since the last call with the
        current stroke's settings (2 and 1 then forget the recent points). Message thread.
    */
    RenderSnapshot takeRenderSnapshot (int mode);

    /** Stamps the strokes into mask, which it neither clears nor fills: each stroke's points
        resampled every diameter / 5 pixels, a dab of the stroke's diameter (softness 0.2, opacity
        0.75) painted at 255, or erased at full strength for style 1. Runs in row bands and gives
        the same bytes with any band count; safe on any thread.
    */
    static void renderSnapshot (KwImageAlphaByte& mask, const RenderSnapshot& strokes);

    /** takeRenderSnapshot (mode), then renderSnapshot. */
    void renderStrokes (KwImageAlphaByte& mask, int mode);

    //==============================================================================
    // KwBrushLineToolCallback
    float getDabSpacing (float dabWidth) override { return dabWidth / 5.0f; }
    void strokePoint (KwBrushLineTool* tool, const KwStrokePoint& point, const KwStrokePoint& previous,
                      KwBrush& brush, bool erase) override;
    void strokeFinished (KwBrushLineTool* tool, const std::vector<KwStrokePoint>& points) override;
    bool wantsRegionRender() override { return false; }
    void takeRecentPoints (std::vector<KwStrokePoint>& out) override;
    void invertStrokes() override;

    // AddonCallback
    void refreshControls() override;
    void createTools (Layer* layer) override;
    void attach (Layer* layer) override;
    void controlChanged (const juce::String& controlName, const juce::var& value) override;
    void loadState (const KwPropertySet& set, const LayerStorageOptions& options) override;
    void saveState (KwPropertySet& set, const LayerStorageOptions& options) override;
    void sourceChanged (KwImageRgbaBytes* picture, bool flag) override;
    void releaseTools() override;
    void imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) override;
    void imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) override;

    // Listeners: each passes the control on to controlChanged.
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void controlChanged (juce::Component* control) override;
    void activationChanged (KwTool* tool, bool active) override;
    using juce::Button::Listener::buttonStateChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;
    void colourPicked (KwEyeDropperTool* tool, const KwStrokePoint& point, bool shiftDown) override;

    //==============================================================================
    /** The first steps of building the panel section: the tools exist, the container is kept and
        the panel is not yet counted as built. HandTintAddonPanel calls it first.
    */
    void beginPanel (KwLayoutComponent& container);

    /** The last steps: the add-on keeps section, the tabs update, both brushes get the shared
        size, the selected tool is activated and the panel counts as built.
    */
    void finishPanel (std::unique_ptr<HandTintPanelSection> section);

    /** Listeners that pass a control's change on to the owner layer's control-changed handler. */
    juce::Button::Listener& getOwnerButtonListener() noexcept;
    juce::Slider::Listener& getOwnerSliderListener() noexcept;

    KwLayoutComponent* getPanelContainer() const noexcept { return panelContainer; }
    HandTintPanelSection* getPanelSection() const noexcept { return panelSection.get(); }
    bool isPanelBuilt() const noexcept { return panelBuilt; }

    //==============================================================================
    const std::vector<KwHandTintStroke>& getStrokes() const noexcept { return strokes; }
    void setStrokes (std::vector<KwHandTintStroke> newStrokes) { strokes = std::move (newStrokes); }
    bool isDrawing() const noexcept { return drawing; }
    KwBrushLineTool* getBrushOnTool() const noexcept { return brushOnTool; }
    KwBrushLineTool* getBrushOffTool() const noexcept { return brushOffTool; }
    KwEyeDropperTool* getEyeDropperTool() const noexcept { return eyeDropperTool; }

    /** The custom colour, packed (alpha, red, green, blue from the lowest byte). */
    std::uint32_t brushColor;
    /** The palette the colour row shows. */
    juce::String paletteName { defaultPaletteName };
    static constexpr const char* defaultPaletteName = "Color Palette : ";

    HandTintStrokeListener* forwardTo = nullptr;
    bool maskFilled = false;

    /** Whether the controller wants the tools' own option panels (size and opacity sliders and a
        reset button on each brush tool) instead of the panel section's header; this application's
        controller does not. Read when the tools are attached.
    */
    bool toolOptionPanels = false;

    /** A "resetToolButton" with the reset picture (normal and under the mouse) and its pressed
        picture while down, scaled into the button keeping proportions; tooltip "Resets all paint
        strokes". The header and the brush tools' option panels both carry one.
    */
    static std::unique_ptr<KwImageButton> makeResetButton();

protected:
    /** The tooltip of the brush-on tool. */
    virtual juce::String brushOnTooltip() const;

    /** The interface picture of the brush-on tool at rest; its over and active pictures are the
        name + "-hover" and + "-active".
    */
    virtual juce::String brushOnPicture() const;

    /** 1 for the brush-off tool, paintStyle for the brush-on tool, current otherwise. */
    int styleForTool (const KwBrushLineTool* tool, int current) const;

    /** Both existing brush tools get the shared size (and opacity) and viewChanged. */
    void applySharedValuesToBrushes();

    /** Puts the reset button, size and opacity controls on a brush tool's option panel; they
        report to the owner layer.
    */
    void buildToolOptionPanel (KwBrushLineTool& tool);

    /** Writes brushColor to the settings file, when one is set, and saves it. */
    void mirrorColourToSettings() const;

    std::unique_ptr<KwImageAlphaByte> cachedMask;
    bool drawing = false;
    KwBrushLineTool* brushOnTool = nullptr;
    KwBrushLineTool* brushOffTool = nullptr;
    KwEyeDropperTool* eyeDropperTool = nullptr;
    std::vector<std::unique_ptr<KwTool>> keptTools;   // built, not yet in the owner's list
    KwLayoutComponent* panelContainer = nullptr;
    std::unique_ptr<HandTintPanelSection> panelSection;
    std::vector<KwHandTintStroke> strokes;
    KwHandTintStroke currentStroke;
    StrokeSizeBracket<KwHandTintStroke> sizeBracket;
    std::vector<KwStrokePoint> recentPoints;
    bool panelBuilt = false;

    struct LayerRelay;
    std::unique_ptr<LayerRelay> layerRelay;
    std::vector<std::unique_ptr<juce::Component>> optionControls;   // shown on the tools' option panels

    JUCE_DECLARE_NON_COPYABLE (HandTintBrushPointListAddon)
};
