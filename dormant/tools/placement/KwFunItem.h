#pragma once

#include "canvas/ToolCanvas.h"
#include "dormant/items/KwPlacement.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/KwPropertySet.h"
#include "widgets/KwControlChangedCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KwCallOutBox;
class KwComponent;
class KwPanelComponent;
class KwUpdateComponent;
class LayerCallback;

/** A picture placed over the working picture: a KwPlacement (centre, size, orientation, selection)
    that carries the picture, the name of the file it came from, a lock flag, a free-form-aspect
    flag, the flags of the buttons the placement tools offer on it, and an optional option panel
    shown in a call-out over the item.

    The picture is held by reference count: copies share it or own a duplicate, and whichever item
    goes last frees it. Stored form (saveItem), keys in this order: "placementImageFileName" (only
    when not empty), "imageSize.x", "imageSize.y" (the working picture's size when saved), "scaleX",
    "scaleY", "centerX", "centerY", "orientation", "isCurrentlyLocked", "isFreeFormAspect" (0 or 1).
    Message thread only.
*/
class KwFunItem : public KwPlacement,
                  private KwControlChangedCallback
{
public:
    /** Centre (0, 0), size 1 x 1, orientation 0; no picture, canvas or panel; owns its picture,
        close button offered, titled option panel.
    */
    KwFunItem();
    ~KwFunItem() override;

    //==============================================================================
    /** Takes over other's placement, flags, canvas, controller and file name. When other owns its
        picture the copy gets its own duplicate, else it shares other's. The copy builds its own
        option panel.
    */
    virtual void copyFrom (const KwFunItem& other);

    /** A new default item of the same class (not a copy). */
    virtual std::unique_ptr<KwFunItem> createInstance() const;

    /** loadItem with a zeroed options record. */
    virtual void load (const KwPropertySet& set);

    /** Builds the option panel (once per item; a copy builds its own): a KwPanelComponent of
        getOptionPanelSize, titled when the titled flag is set, with a content component that
        populateOptionPanel fills; then refreshControls.
    */
    virtual void buildOptionPanel();

    /** The option panel's size: 320 x 320. */
    virtual juce::Point<float> getOptionPanelSize() const { return { 320.0f, 320.0f }; }

    /** Fills the content component; empty here. Subclasses append their controls to controls. */
    virtual void populateOptionPanel (KwComponent& content) { (void) content; }

    /** The size a new item takes: height 150 x the canvas's preview scale (1 without a canvas),
        width by the picture's aspect (square without a usable picture).
    */
    virtual juce::Point<float> getDefaultSize() const;

    /** A button of the option panel was clicked; empty here. */
    virtual void optionButtonClicked (juce::Button* button) { (void) button; }

    /** A click on the item that moved it less than 10 pixels; empty here. */
    virtual void itemClicked (const PointerRecord& e) { (void) e; }

    /** Shows the option panel in a call-out pointing at the item on the canvas, made modal
        through the workspace controller (no nested loop); Escape or a click outside closes it,
        and then the item deletes it and calls optionPanelClosed.
        Nothing before the panel is built, without a canvas component, or while it is shown.
    */
    virtual void showOptionPanel();

    /** Flips the lock flag. @returns the new value */
    virtual bool toggleLock();

    /** True when a window availableHeight pixels high holds the option panel plus 150 pixels. */
    virtual bool optionPanelFits (int availableHeight) const;

    /** The option call-out closed; empty here. */
    virtual void optionPanelClosed() {}

    /** Re-reads the panel's controls (KwUpdateComponent::update on each, in order); an item
        without a canvas or a controller then takes the workspace controller's canvas and the
        controller itself.
    */
    virtual void refreshControls();

    /** Reads the stored form, fitting the saved working picture's rectangle into the current one
        (the controller's, else the workspace controller's working picture; keeping its aspect,
        centred). A missing or zero saved size reads the values as they are.
        The stored file name is reduced to a bare name. Corners are not recomputed.
        @param options  ignored here
    */
    virtual void loadItem (const KwPropertySet& set, int options);

    /** Writes the stored form with the working picture's size (as loadItem finds it; 0 x 0
        without one). */
    virtual void saveItem (KwPropertySet& set) const;

    /** "FunItem". */
    virtual juce::String getTypeName() const { return "FunItem"; }

    /** The picture (not owned by the caller), or null. */
    virtual KwImageRgbaBytes* getImage() const { return picture.get(); }

    //==============================================================================
    /** The picture, and whether a copy of this item duplicates it (true) or shares it. */
    void setPicture (KwRef<KwImageRgbaBytes> newPicture, bool ownsIt) { picture = std::move (newPicture); ownsPicture = ownsIt; }
    const KwRef<KwImageRgbaBytes>& getPictureRef() const noexcept { return picture; }
    bool ownsItsPicture() const noexcept { return ownsPicture; }

    /** The file the picture came from: a bare name inside the user's pictures folder. */
    void setPictureFileName (const juce::String& name) { pictureFileName = bareFileName (name); }
    const juce::String& getPictureFileName() const noexcept { return pictureFileName; }

    /** The stored file name as a file in the user's pictures folder (a non-existent file when empty). */
    juce::File getPictureFile() const;

    /** name without folders: separators of either kind dropped with what precedes them; "." and
        ".." give an empty name.
    */
    static juce::String bareFileName (const juce::String& name);

    /** The canvas the item is shown on and the controller that gives the working picture (not owned). */
    void setCanvas (ToolCanvas* newCanvas) noexcept { canvas = newCanvas; }
    ToolCanvas* getCanvas() const noexcept { return canvas; }
    void setController (LayerCallback* newController) noexcept { controller = newController; }
    LayerCallback* getController() const noexcept { return controller; }

    /** The option panel, or null before buildOptionPanel. Owned by the item. */
    KwPanelComponent* getOptionPanel() const noexcept { return optionPanel.get(); }
    bool isOptionPanelBuilt() const noexcept { return optionPanelBuilt; }

    /** The open call-out, or null. */
    KwCallOutBox* getOpenCallOut() const noexcept { return openCallOut.get(); }

    /** Closes an open call-out (as its own close would). */
    void closeOptionPanel();

    //==============================================================================
    bool editButtonEnabled = false;
    bool lockButtonEnabled = false;
    bool closeButtonEnabled = true;
    bool cloneButtonEnabled = false;
    bool resetButtonEnabled = false;
    bool locked = false;
    bool titledOptionPanel = true;
    bool freeFormAspect = false;

protected:
    /** The option panel's controls that re-read their values (not owned; the panel owns them). */
    std::vector<KwUpdateComponent*> controls;

private:
    void controlChanged (juce::Component* control) override;
    /** The controller, else the workspace controller as a LayerCallback, else null. */
    LayerCallback* workingPictureOwner() const;

    ToolCanvas* canvas = nullptr;
    LayerCallback* controller = nullptr;
    juce::String pictureFileName;
    KwRef<KwImageRgbaBytes> picture;
    bool ownsPicture = true;
    bool optionPanelBuilt = false;
    std::unique_ptr<KwPanelComponent> optionPanel;
    std::unique_ptr<KwCallOutBox> openCallOut;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KwFunItem)
    JUCE_LEAK_DETECTOR (KwFunItem)
};
