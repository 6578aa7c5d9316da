#pragma once

#include "canvas/KwTool.h"
#include "dormant/tools/placement/KwPlacementToolCallback.h"

#include <vector>

/** The canvas tool that selects placed items (pictures, bubbles) and moves, scales, turns and
    resizes them, one at a time or as a group; the arrow keys nudge them, Delete and Backspace ask
    the owner to delete them, Ctrl+A selects them all, and up to three buttons on the selection
    (close, edit, clone) are passed to the owner.

    The items belong to the owner (KwPlacementToolCallback), which hands them over on every
    request; the tool changes them in place and asks the controller to render the changed region.
    It never keeps an item pointer across a call that can delete the item: a remembered item
    (hovered, nudged) is looked up in the owner's current list before use, and a pending nudge is
    committed before a delete, a selection change or deactivation.

    Picture coordinates are pixels of the shown picture; every handle distance is in view pixels.
    Message thread only.
*/
class KwPlacementTool : public KwTool
{
public:
    /** The timer that commits an arrow-key nudge. */
    static constexpr int nudgeTimerId = 10081;

    /** @param name  the tool's component name */
    explicit KwPlacementTool (const juce::String& name = "placementTool",
                              const juce::Image& normal = {}, const juce::Image& over = {}, const juce::Image& active = {});
    ~KwPlacementTool() override;

    //==============================================================================
    /** The owner (not owned); set it before the tool gets any event. */
    void setCallback (KwPlacementToolCallback* newCallback) noexcept { callback = newCallback; }
    KwPlacementToolCallback* getCallback() const noexcept { return callback; }

    /** Appends a constraint (not owned) and stores this tool in it. */
    virtual void addConstraint (KwPlacementConstraint* constraint);

    /** Removes every entry of constraint and clears its tool when it was this one. */
    void removeConstraint (KwPlacementConstraint* constraint);

    /** The registered constraints, in the order they are asked. */
    const std::vector<KwPlacementConstraint*>& getConstraints() const noexcept { return constraints; }

    //==============================================================================
    /** Rebuilds the selection frame from the selected items, then renders the whole picture. */
    virtual void refreshSelectionFrame();

    /** Selects item (toggling its flag when toggle is set, else exclusively); null deselects
        everything. Commits a pending nudge first; tells the owner (selectionChanged).
    */
    virtual void selectItem (KwPlacement* item, bool toggle);

    /** The owner's selected items, in list order (empty without an owner). */
    virtual std::vector<KwPlacement*> getSelectedItems();

    /** The union of the items' bounding boxes (the empty rectangle for none). */
    virtual KwFloatRect getItemsBounds (const std::vector<KwPlacement*>& items);

    /** True when the picture point lies on an item, or near a handle or button of the selection
        (distances from the press view point).
    */
    virtual bool hitTestItems (juce::Point<float> picturePoint);

    /** A button's view position for a placement: 0 close, 1 edit, 2 clone (any other: the middle
        of the top edge).
    */
    virtual juce::Point<float> getItemButtonPosition (KwPlacement& placement, int index);

    //==============================================================================
    virtual void drawItemFrame (juce::Graphics& g, juce::Rectangle<int> viewRect, KwPlacement& placement, bool withHandles, float alpha);
    virtual void drawEdgeHandles (juce::Graphics& g, juce::Rectangle<int> viewRect, KwPlacement& placement);
    virtual void drawRotationHandle (juce::Graphics& g, juce::Rectangle<int> viewRect, KwPlacement& placement);
    virtual void drawItemButtons (juce::Graphics& g, juce::Rectangle<int> viewRect, KwPlacement& placement);

    //==============================================================================
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool keyIsDown) override;
    void timerCallback (int timerID) override;
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord& e) override;

    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

    //==============================================================================
    /** The frame around the selected items (axis-aligned when rebuilt). */
    const KwPlacement& getSelectionFrame() const noexcept { return selectionFrame; }
    int getDragMode() const noexcept { return dragMode; }
    int getActiveIndex() const noexcept { return activeIndex; }

    /** The hovered item if the owner still holds it, else null. */
    KwPlacement* getHoveredItem();

    /** True while arrow-key moves wait for their commit. */
    bool isNudging() const noexcept { return nudging; }

    /** Commits a pending nudge now (the owner hears the final placementChanged); nothing when idle. */
    void commitNudge();

    //==============================================================================
    bool showEditButton = false;
    bool showCloseButton = false;
    bool showCloneButton = false;
    bool allowMarquee = true;
    bool allowMultipleSelection = true;
    bool showFrameHandles = true;
    bool showEdgeHandles = true;
    bool showHoverOutline = true;
    bool outlineGroupMembers = true;
    bool toggleSelectionOnEmptyClick = false;

protected:
    /** The item if the owner's current list holds it, else null. */
    KwPlacement* findLive (KwPlacement* item);

    /** Rebuilds the frame around the selected items; allSelected uses the Ctrl+A centre. */
    void rebuildSelectionFrame (bool allSelected);

    float zoom() const;
    juce::Point<float> toView (const KwStrokePoint& p) const;
    float viewDistance (juce::Point<float> viewPoint, const KwStrokePoint& picturePoint) const;
    static juce::Point<float> edgeMidpoint (const KwPlacement& p, int edge);
    void repaintPictureRect (const KwFloatRect& rect);
    void renderRegion (const KwFloatRect& rect, bool duringDrag);
    bool ownerRendersWhileDragging();

    /** Draws the marquee spanned by marquee start and end: filled in translucent white with a
        faint dark outline, and when not empty a white and a faint dark ring around it. */
    void drawMarquee (juce::Graphics& g) const;

    /** Scale factor for a corner step: d / last distance, 1 when the larger side would shrink
        below three times the picture pixels that 15 view pixels span, or when there is no last
        distance.
    */
    float cornerScaleFactor (float distance, float largerSide) const;

    static float angleAbout (juce::Point<float> p, const KwStrokePoint& centre);

    /** Starts scaling item about its centre from the picture point p: keeps the angle, the lever
        (p's distance from the centre) and the orientation at the press.
    */
    void beginScaleAboutCentre (const KwTransform& item, juce::Point<float> p);

    /** One step of scaling item about its centre towards the picture point p: both sides grow by
        cornerScaleFactor, and unless keepOrientation the item turns as p has turned about the
        centre since the press.
    */
    void scaleAboutCentreStep (KwTransform& item, juce::Point<float> p, bool keepOrientation);

    /** Moves item's centre to p - grab; with keepInside, a centre that would leave the canvas's
        picture (0 < x <= width, 0 < y <= height) stays where it was.
    */
    void moveCentreStep (KwTransform& item, juce::Point<float> p, juce::Point<float> grab, bool keepInside);

    KwPlacementToolCallback* callback = nullptr;
    std::vector<KwPlacementConstraint*> constraints;

    juce::Point<float> marqueeStart, marqueeEnd;
    KwPlacement selectionFrame, previousFrame, frameAtPress;
    KwPlacement* hoveredItem = nullptr;   // only compared, or looked up before use
    int activeIndex = -1;
    juce::Point<float> lastPicturePoint, pressViewPoint, moveOffset;
    float lastDistance = 0.0f;
    float orientationAtPress = 0.0f;
    float angleAtPress = 0.0f;
    int dragMode = dragNone;
    bool twoFingerGesture = false;
    KwPlacement itemAtPress, previousItem;
    std::vector<KwPlacement> pressSnapshots;

    bool nudging = false;
    int nudgeRepeatCount = 0;
    std::vector<KwPlacement> nudgeSnapshots;
    std::vector<KwPlacement*> nudgedItems;   // looked up in the owner's list before every use

private:
    void pressSingle (const PointerRecord& e, const std::vector<KwPlacement*>& items, bool& found);
    void pressGroup (const PointerRecord& e, const std::vector<KwPlacement*>& items);
    void selectUnderPointer (const PointerRecord& e, const std::vector<KwPlacement*>& items);
    void dragSingle (const PointerRecord& e, juce::Point<float> p, const std::vector<KwPlacement*>& items);
    void dragGroup (const PointerRecord& e, juce::Point<float> p, const std::vector<KwPlacement*>& items);
    void releaseMarquee (const PointerRecord& e, const std::vector<KwPlacement*>& items);
    void nudge (int dx, int dy);
    std::vector<KwPlacement*> liveNudgedItems();
    KwPlacement* topmostUnder (juce::Point<float> picturePoint, const std::vector<KwPlacement*>& items);

    int rememberedIndex = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPlacementTool)
};
