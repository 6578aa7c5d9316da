#pragma once

#include "widgets/KwCallOutPlacement.h"
#include "widgets/KwCloseRequest.h"
#include "widgets/KwControlChangedCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's pop-up bubble: one content component in a dark grey bubble ((59, 59, 59), a 2-pixel
    white outline at 80 %) whose arrow points at a target area.

    Placement follows KwCallOutPlacement inside the parent (below, right, left, above; with
    verticalOnly only below and above). The box borrows its content: the content stays owned by
    the creator, is removed (not deleted) when the box goes, and must outlive the box.

    Closing: Escape (whatever modifiers), the box being hidden while no close is under way, or requestClose
    from the creator. requestClose ends the modal state through the workspace controller, hides
    the box and tells the receiver once (controlChanged with the box). Nothing more happens when
    the workspace is shutting down. A click outside the box changes nothing, unless the creator
    sets closesOnClickOutside (editors without a close control of their own): then the box
    closes once the click's handling has returned, and the click itself reaches nothing else.
    Closing never deletes the box: the creator does (in its receiver), exactly once.

    With allowCanvasEvents set, mouse events aimed at the workspace canvas pass the box's modal
    block (eye-dropper picking). Message thread only.
*/
class KwCallOutBox : public juce::Component,
                     public KwCloseRequest,
                     public KwControlChangedCallback
{
public:
    /** The arrow's length and the space between the bubble's edge and the content. */
    static constexpr int arrowSize = 16;
    static constexpr int borderSize = 20;

    /** Builds the box around content, adds it to parent (when not null) and places it.
        @param content       shown inside the box; borrowed, must outlive the box
        @param targetArea    the area to point at, in parent's coordinates
        @param parent        the component the box is added to; may be null (then it is placed
                             in screen coordinates but not put on the desktop)
        @param verticalOnly  place only below or above the target
    */
    KwCallOutBox (juce::Component& content, juce::Rectangle<int> targetArea, juce::Component* parent, bool verticalOnly);
    ~KwCallOutBox() override;

    /** Told once when the box closes; not owned; null for none. */
    KwControlChangedCallback* receiver = nullptr;

    /** The opacity of the grey fill. */
    float fillOpacity = 1.0f;

    /** Let mouse events aimed at the workspace canvas through while modal. */
    bool allowCanvasEvents = false;

    /** A click outside the box while it is modal closes it, as requestClose does. */
    bool closesOnClickOutside = false;

    bool isCloseRequested() const noexcept { return closeRequested; }

    /** Where the box is and where its arrow points (parent coordinates). */
    const KwCallOutPlacement& getPlacement() const noexcept { return placement; }

    /** Places the box again for a new target area (parent coordinates). */
    void pointAt (juce::Rectangle<int> targetArea);

    /** Ends the modal state, hides the box and tells the receiver (at most once). */
    void requestClose() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    /** A click outside the box: when closesOnClickOutside is set, posts a close (requestClose
        runs after the click's handling, so the click is not delivered to what it hit); otherwise
        nothing (no sound either).
    */
    void inputAttemptWhenModal() override;
    bool hitTest (int x, int y) override;

private:
    /** Hiding the box while no close is under way closes it. */
    void visibilityChanged() override;

    juce::Path bubbleOutline() const;

    juce::Component& content;
    KwCallOutPlacement placement;
    bool verticalOnly;
    bool closeRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCallOutBox)
};
