#pragma once

#include "dormant/tools/placement/KwFunStuffPlacementToolCallback.h"
#include "dormant/tools/placement/KwPlacementTool.h"

/** The placement tool for placed pictures (KwFunItem): one picture at a time is dragged, resized
    by a corner against the opposite corner (or, with centre resize, scaled about its centre),
    turned by a rotation handle, and has small buttons to delete, duplicate, lock or unlock, reset
    it or open its option panel. A click that does not move the picture goes to the picture.

    The pictures belong to the owner (KwFunStuffPlacementToolCallback); duplicates are appended to
    its list. The current and hovered pictures are held by weak reference, so a picture the owner
    deletes is never read. Keys and arrow nudges are the base tool's, through its own callback.
    Message thread only.
*/
class KwFunStuffPlacementTool : public KwPlacementTool
{
public:
    /** The mode values of a press on this tool. */
    enum FunDragMode
    {
        funNone = 0,
        funMove = 1,
        funHandle = 2,
        funEditButton = 10,
        funCloneButton = 11,
        funResetButton = 12,
        funLockButton = 20,
        funCloseButton = 666
    };

    explicit KwFunStuffPlacementTool (const juce::String& name = "funStuffPlacementTool",
                                      const juce::Image& normal = {}, const juce::Image& over = {}, const juce::Image& active = {});
    ~KwFunStuffPlacementTool() override;

    void setFunCallback (KwFunStuffPlacementToolCallback* newCallback) noexcept { funCallback = newCallback; }
    KwFunStuffPlacementToolCallback* getFunCallback() const noexcept { return funCallback; }

    //==============================================================================
    /** Moves the active picture to the top of the owner's list (with two or more pictures). */
    virtual void bringToFront();

    /** Moves the active picture to the bottom of the owner's list. */
    virtual void sendToBack();

    /** Selects item exclusively (null deselects all); brings it to front when asked to; tells the owner. */
    virtual void selectFunItem (KwFunItem* item);

    /** A button's view position: 0 close, 1 edit or lock, 2 clone, 4 reset (the bottom edge's middle). */
    juce::Point<float> getFunButtonPosition (KwFunItem& item, int index);

    /** True when the picture's top edge is at least 110 view pixels long (edit, lock and clone need it). */
    bool isLongEnough (KwFunItem& item);

    /** The picture being edited, or null (also once the owner deleted it). */
    KwFunItem* getCurrentItem() const noexcept { return currentItem.get(); }

    /** The picture under the pointer, or null. */
    KwFunItem* getHoveredFunItem() const noexcept { return hoveredFunItem.get(); }

    int getFunDragMode() const noexcept { return dragMode; }

    //==============================================================================
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord& e) override;

    //==============================================================================
    bool bringToFrontOnSelect = false;
    bool showFunHoverOutline = true;
    bool outlineAllItems = false;
    bool drawWhileRendering = true;
    bool centreResize = false;
    bool reportSteps = false;

protected:
    std::vector<std::unique_ptr<KwFunItem>>* funItems();
    int funIndexOf (const KwFunItem* item);
    juce::Point<float> rotationHandlePosition (KwFunItem& item);
    KwFunItem* pictureUnder (juce::Point<float> p);
    void selectUnderPointer (juce::Point<float> p);
    void duplicateCurrent();

    KwFunStuffPlacementToolCallback* funCallback = nullptr;
    juce::WeakReference<KwFunItem> currentItem, hoveredFunItem;
    int handle = 0;
    bool funGesture = false;
    juce::Point<float> grabPoint;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwFunStuffPlacementTool)
};
