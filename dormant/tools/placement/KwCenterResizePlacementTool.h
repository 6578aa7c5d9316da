#pragma once

#include "dormant/tools/placement/KwPlacementTool.h"

/** A placement tool for editing one item at a time with the simplest gestures: drag the item to
    move it, drag any corner to scale it about its centre and turn it (Shift scales without
    turning). No edge handles, rotation handle or buttons. With multiple selection allowed and two
    or more items selected, the pointer goes to the group handling of KwPlacementTool.

    Arrow keys nudge the current item (1 pixel, 5 from the 21st press on) and commit 1500 ms after
    the key goes up. The current item is looked up in the owner's list before every use, and a
    pending nudge is committed before a delete, a press or deactivation. Message thread only.
*/
class KwCenterResizePlacementTool : public KwPlacementTool
{
public:
    explicit KwCenterResizePlacementTool (const juce::String& name = "centerResizePlacementTool",
                                          const juce::Image& normal = {}, const juce::Image& over = {}, const juce::Image& active = {});
    ~KwCenterResizePlacementTool() override;

    /** The owner hears every drag step and arrow press (final false), not only the commit. */
    bool reportDragSteps = false;

    /** A move never takes the item's centre out of the picture. */
    bool keepCentreInsidePicture = false;

    /** The item being edited if the owner still holds it, else null. */
    KwPlacement* getCurrentItem();

    /** 0 none, 1 move, 2 scale and turn. */
    int getMode() const noexcept { return mode; }

    void setActive (bool shouldBeActive) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool keyIsDown) override;
    void timerCallback (int timerID) override;
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseUp (const PointerRecord& e) override;

    void drawEdgeHandles (juce::Graphics&, juce::Rectangle<int>, KwPlacement&) override {}
    void drawRotationHandle (juce::Graphics&, juce::Rectangle<int>, KwPlacement&) override {}

    /** Commits this tool's pending nudge now; nothing when idle. */
    void commitOwnNudge();

private:
    enum Mode { modeNone = 0, modeMove = 1, modeScale = 2 };

    bool groupHandles();
    void makeCurrent (KwPlacement* item);
    void showRegion (const KwFloatRect& region);

    KwPlacement* currentItem = nullptr;   // looked up in the owner's list before every use
    KwPlacement lastReported;
    bool ownNudging = false;
    int ownRepeatCount = 0;
    int mode = modeNone;
    juce::Point<float> grabPoint;
    bool ownGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCenterResizePlacementTool)
};
