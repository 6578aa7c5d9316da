#pragma once

#include "canvas/KwTool.h"
#include "dormant/tools/KwEyeDropperToolCallback.h"

/** A canvas tool that picks colours: while the pointer moves over the picture a round swatch of
    the colour under it floats above and to the right of the pointer, and a release reports the
    picture point to the owner (which reads the colour there). Presses and drags do nothing.

    Message thread only.
*/
class KwEyeDropperTool : public KwTool
{
public:
    /** @param callback  the owner; not owned, must be set before the first release */
    KwEyeDropperTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                      const juce::Image& down, KwEyeDropperToolCallback* callback);
    ~KwEyeDropperTool() override;

    /** Activating shows the eye-dropper cursor (16 x 16 on screen, its hot spot on the tip). */
    void setActive (bool shouldBeActive) override;

    /** The owner's overlay, then the swatch: a 30 x 30 disc in the colour under the pointer at
        (min(view width - 36, x + 10), max(y - 30, 4)) with a white 2-pixel outline; none while
        the pointer's picture point is not strictly inside the picture.
    */
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;

    using KwTool::canvasMouseUp;
    using KwTool::canvasMouseMove;
    using KwTool::canvasMouseDown;
    using KwTool::canvasMouseDrag;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord& e) override;
    void canvasMouseDown (const PointerRecord&) override {}
    void canvasMouseDrag (const PointerRecord&) override {}

    /** Where the swatch of a pointer at viewPoint goes (30 x 30, view pixels), or an empty
        rectangle when none is shown there.
    */
    juce::Rectangle<int> getSwatchArea (juce::Point<int> viewPoint) const;

    /** The last pointer position the move handler saw (view pixels). */
    juce::Point<int> getLastPointerPosition() const noexcept { return lastPosition; }

    /** The eye-dropper cursor (made once per process). */
    static juce::MouseCursor getEyeDropperCursor();

private:
    KwEyeDropperToolCallback* callback = nullptr;
    juce::Point<int> lastPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwEyeDropperTool)
};
