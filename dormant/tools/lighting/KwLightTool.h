#pragma once

#include "canvas/KwTool.h"
#include "dormant/items/KwShading.h"
#include "imaging/pixels/KwFloatRect.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwLayoutComponent.h"

#include <memory>
#include <vector>

/** The owner of a light tool. */
class KwLightToolCallback
{
public:
    virtual ~KwLightToolCallback() = default;

    /** light (may be null) changed. */
    virtual void lightChanged (KwLight* light) { (void) light; }

    /** light (null: none) is the selected one. */
    virtual void lightSelected (KwLight* light) { (void) light; }
};

/** A canvas tool that places and edits the lights of a shading: every light shows as a bulb at a
    view position encoding its direction (elevation 1 on the picture's centre, elevation 0 on the
    ellipse through its corners). A press selects a light, a drag of 5 pixels or more moves it,
    handles beside the selected light delete it (never the last one), duplicate it or open a
    call-out with its sliders; a click away from every light hides or shows the bulbs; a reset
    button replaces every light with one default light.

    The shading owns its lights: deleted and reset lights are freed. The call-out is modal
    through the controller (beginModal / endModal) and never runs a nested loop.

    Message thread only.
*/
class KwLightTool : public KwTool,
                    public KwControlChangedCallback,
                    public juce::Slider::Listener
{
public:
    /** What a press does. */
    enum PressMode
    {
        pressNothing = 0,
        pressMove = 1,
        pressDelete = 2,
        pressDuplicate = 3,
        pressEdit = 4
    };

    /** Handle kinds of getHandleRect. */
    enum HandleKind
    {
        deleteHandle = 0,
        editHandle = 1,
        duplicateHandle = 3
    };

    KwLightTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwLightTool() override;

    //==============================================================================
    bool editHandleEnabled = false;       ///< the edit handle is shown and usable
    bool handlesLocked = false;           ///< no handle is shown or usable
    bool lightStrengthControl = true;     ///< the call-out shows the light strength row
    bool shadowControls = true;           ///< the call-out shows the shadow strength and height rows
    bool shadowSoftnessControl = true;    ///< the call-out shows the softness row (with the shadow rows)
    bool largeIcons = false;              ///< the bulbs use the large pictures
    KwLightToolCallback* listener = nullptr;   ///< not owned; may be null

    //==============================================================================
    /** Adds the reset button ("resetLightButton") to parent; the tool owns it. */
    virtual void addResetButton (juce::Component& parent);

    /** The first selected light of the shading, or null. */
    virtual KwLight* getSelectedLight() const;

    /** Appends a copy of the selected light, its direction moved by a small random step, as the
        only selected light; nothing without a selected light.
    */
    virtual void cloneSelectedLight();

    /** Removes and frees the selected light and selects the first; nothing without a selected light
        or with a single light.
    */
    virtual void deleteSelectedLight();

    /** The shading whose lights the tool edits (not owned), or null. */
    virtual void setShading (KwShading* newShading);

    /** Opens the call-out with light's sliders beside the light. */
    virtual void showLightEditCallOut (KwLight* light);

    /** Fills the layout with light's controls (or empties it for null). */
    virtual void buildLightControls (KwLight* light);

    /** Puts the controls into layout (not owned) instead of a call-out. */
    virtual void setLayoutComponent (KwLayoutComponent* layout);

    /** Re-reads every control from its bound value. */
    virtual void updateControls();

    /** The 22 x 22 handle rectangle (inclusive) of kind around a light at position (view pixels). */
    virtual KwFloatRect getHandleRect (juce::Point<float> position, int kind) const;

    /** True when light is selected and the handles are not locked. */
    virtual bool canEditLight (const KwLight* light) const;

    /** Where light shows (view pixels); the picture's view centre without a picture. */
    virtual juce::Point<float> getLightViewPosition (const KwLight& light) const;

    /** Sets light's direction from a view position; nothing while the picture is smaller than 2 x 2 in view. */
    virtual void setLightViewPosition (KwLight& light, juce::Point<float> viewPoint);

    //==============================================================================
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;
    using KwTool::canvasMouseUp;
    using KwTool::canvasMouseMove;
    using KwTool::canvasMouseDown;
    using KwTool::canvasMouseDrag;
    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

    void controlChanged (juce::Component* sender) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback (int) override {}

    //==============================================================================
    KwShading* getShading() const noexcept { return shading; }
    bool areIconsHidden() const noexcept { return iconsHidden; }
    int getPressMode() const noexcept { return pressMode; }
    KwCallOutBox* getCallOut() const noexcept { return callOut.get(); }
    KwLayoutComponent* getLayout() const noexcept { return layout; }
    const std::vector<juce::Component*>& getControls() const noexcept { return controls; }
    KwImageButton* getResetButton() const noexcept { return resetButton.get(); }

    /** The reset button's tooltip. */
    static const char* const resetTooltip;

private:
    /** Passes the reset button's clicks and the colour chips' changes to the tool. */
    struct Relay : public juce::Button::Listener, public KwColorPickerCallback
    {
        explicit Relay (KwLightTool& t) : tool (t) {}
        void buttonClicked (juce::Button* b) override { tool.handleButton (b); }
        void colourChanged (KwColorPicker* picker, KwArgbBytes) override { tool.controlChanged (picker); }
        KwLightTool& tool;
    };

    KwShading* shading = nullptr;
    bool pinching = false;
    bool embeddedPanel = false;
    std::unique_ptr<KwCallOutBox> callOut;
    KwLayoutComponent* layout = nullptr;
    std::unique_ptr<KwLayoutComponent> ownedLayout;
    std::vector<juce::Component*> controls;
    bool iconsHidden = false;
    int pressMode = pressNothing;
    const KwLight* lightAtPress = nullptr;
    juce::Point<float> pressPoint, dragPoint, grabOffset;
    std::unique_ptr<KwImageButton> resetButton;
    Relay relay { *this };

    bool hasLights() const noexcept { return shading != nullptr && shading->getNumLights() > 0; }
    void selectOnly (const KwLight* light);
    void handleButton (juce::Button* button);
    void closeCallOut();
    void buttonClicked (juce::Button* button) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLightTool)
};
