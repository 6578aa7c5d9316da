#pragma once

#include "dormant/tools/placement/KwFunStuffPlacementTool.h"
#include "dormant/tools/placement/KwLayerPanelAccess.h"

class Layer;
class LayerManager;

/** The fun-item placement tool of the layered mode: edits the placed pictures of every layer
    that holds some (a layer implementing KwFunStuffPlacementToolCallback), following the layer
    panel's selection: a picture is selected when its layer is, and selecting a picture selects
    its layer in the panel. Pictures are moved, turned and scaled alone or as a group; Delete and
    the close button remove the selected pictures' layers through the panel.

    While it is in use the workspace's tool holder (the pan tool) is enabled only while one
    picture is selected; deactivated or deleted, the tool gives the holder back.

    No picture pointer is kept across a call that can delete it: the current, hovered and nudged
    pictures are weak references, the selection is re-read from the layers on every event, and a
    pending nudge is committed before a delete, a selection change or deactivation.
    Message thread only.
*/
class KwLayerFunStuffPlacementTool : public KwFunStuffPlacementTool, public LayerChangedDelegate
{
public:
    /** Drag modes beyond the placement tool's. */
    enum { dragLockButton = 103, dragResetButton = 104 };

    KwLayerFunStuffPlacementTool (const juce::String& name = "layerFunStuffPlacementTool",
                                  const juce::Image& normal = {}, const juce::Image& over = {}, const juce::Image& down = {});
    ~KwLayerFunStuffPlacementTool() override;

    /** The stack walked for pictures and the panel holding the selection (both borrowed). The
        tool listens to the panel until another panel (or null) is set or it is deleted.
    */
    void setLayers (LayerManager* stack, KwLayerPanelAccess* panel);

    //==============================================================================
    /** A button's view position (spacing s): 0 close, 1 edit or lock, 2 clone, 4 reset. */
    virtual juce::Point<float> getPictureButtonPosition (KwFunItem& item, float spacing, int index);

    /** The union of the pictures' bounding rectangles (the empty rectangle for none). */
    virtual KwFloatRect getPicturesBounds (const std::vector<KwFunItem*>& pictures);

    /** The layer whose list holds item, or null. */
    virtual Layer* findLayerOfItem (const KwFunItem* item);

    /** The layer holding item as its callback, or null. */
    virtual KwFunStuffPlacementToolCallback* findCallbackOfItem (const KwFunItem* item);

    /** True when item's layer exists and is selected. */
    virtual bool isItemSelected (const KwFunItem* item);

    /** Every picture of every fun-item layer, from the layer above the photo upwards; empty
        without a layer panel.
    */
    virtual std::vector<KwFunItem*> getAllItems();

    /** The pictures whose layer is selected, in getAllItems order. */
    std::vector<KwFunItem*> getSelectedPictures();

    virtual void drawPictureFrame (juce::Graphics& g, juce::Rectangle<int> viewRect, KwFunItem* item,
                                   bool selectedStyle, bool edgeHandles, bool lockedColouring, float alpha);

    /** Selects item's layer (additive: Ctrl); null deselects every layer. */
    virtual void selectItemLayer (KwFunItem* item, bool additive);

    /** Deletes the selected pictures' layers through the panel (a pending nudge is committed first). */
    virtual void removeSelectedLayers();

    /** Each selected picture's layer resets it. */
    virtual void resetSelectedItems();

    /** Tells each selected picture's layer of its change since the press; final pushes an undo snapshot. */
    virtual void notifySelectedItems (bool final);

    /** With exactly one selected picture, its layer hears selectionChanged. */
    virtual void announceSelection();

    /** Tells each nudged picture's layer of its change since the nudge began. */
    virtual void notifyNudgedItems (bool final);

    /** Commits a pending arrow-key nudge now (final notification, undo snapshot). */
    void commitPictureNudge();

    bool isNudgingPictures() const noexcept { return picturesNudging; }
    const KwPlacement& getGroupFrame() const noexcept { return groupFrame; }
    int getAxisLock() const noexcept { return axisLock; }

    //==============================================================================
    std::vector<KwPlacement*> getSelectedItems() override;
    void bringToFront() override {}
    void sendToBack() override {}
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool keyIsDown) override;
    void timerCallback (int timerID) override;
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord& e) override;
    void canvasMouseEnter (const PointerRecord& e) override;
    void canvasMouseExit (const PointerRecord& e) override;
    bool hitTestItems (juce::Point<float> picturePoint) override;
    void layerChanged (Layer* layer) override;

    //==============================================================================
    bool outlineAllPictures = false;
    bool showPictureHoverOutline = true;
    bool drawPicturesWhileRendering = true;

protected:
    /** "resetToolButton" (an option-panel control heard through listenTo) resets the selected
        pictures; any other button is the tool button. */
    void buttonClicked (juce::Button* button) override;

private:
    struct Found { Layer* layer = nullptr; KwFunStuffPlacementToolCallback* callback = nullptr; };
    Found findOwner (const KwFunItem* item);
    void drawFrame (juce::Graphics& g, juce::Rectangle<int> viewRect, KwPlacement& placement,
                    bool selectedStyle, bool edgeHandles, bool lockedColouring, float alpha);
    void resetGroupFrame();
    void rebuildGroupFrame();
    /** The option panel, and while the tool is in use the workspace's tool holder when there is
        one, are enabled exactly when one picture is selected. */
    void enableOptionPanelForSelection();
    /** Enables or greys out the workspace's tool holder, only while the tool is in use. */
    void tellToolHolder (bool enable);
    KwFunItem* topmostUnder (juce::Point<float> p, bool allowLocked);
    void selectUnder (juce::Point<float> p, bool ctrl);
    void pressGroup (juce::Point<float> v, juce::Point<float> p, bool& selectBelow);
    void pressSingle (KwFunItem& q, juce::Point<float> v, juce::Point<float> p, bool& selectBelow);
    void dragPictures (const PointerRecord& e, juce::Point<float> p);
    void finishStep (const KwFloatRect& before, const std::vector<KwFunItem*>& selected);
    void nudgePictures (int dx, int dy);
    void notifyChanges (const std::vector<KwFunItem*>& items, const std::vector<KwPlacement>& snapshots, bool final);
    void wholePictureRender (bool duringDrag);
    bool rendersWhileDragging();

    LayerManager* layerStack = nullptr;
    KwLayerPanelAccess* layerPanel = nullptr;

    std::vector<KwPlacement> pictureSnapshots;
    bool picturesNudging = false;
    int pictureRepeatCount = 0;
    std::vector<KwPlacement> pictureNudgeSnapshots;
    std::vector<juce::WeakReference<KwFunItem>> nudgedPictures;
    int axisLock = 0;
    KwPlacement groupFrame, previousGroupFrame;
    bool pictureGesture = false;
    bool pointerOverCanvas = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLayerFunStuffPlacementTool)
};
