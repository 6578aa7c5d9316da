#pragma once

#include "dormant/tools/KwSegmentEditTool.h"

#include <vector>

/** The owner of a segment tool: it holds the segments, which the tool edits in place. */
class KwSegmentToolCallback
{
public:
    virtual ~KwSegmentToolCallback() = default;

    /** The owner's ordered segment list (picture pixels). */
    virtual std::vector<KwSegment>& getSegments() = 0;

    /** The segment at index (-1: none) changed, was added or removed. */
    virtual void segmentChanged (int index) { (void) index; }

    /** The segment at index (-1: none) was selected. */
    virtual void segmentSelected (int index) { (void) index; }
};

/** A canvas tool that edits a plain list of segments: dragging in empty space creates one,
    dragging an end reshapes it, dragging the body moves it; one button above the selected
    segment's midpoint deletes it, as do Delete and Backspace without modifiers. A click in empty
    space toggles the hidden flag, which stops the drawing only when hideEnabled is set (presses
    ignore the segments whenever it is set).

    Message thread only.
*/
class KwSegmentTool : public KwSegmentEditTool
{
public:
    KwSegmentTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                   KwSegmentToolCallback* callback = nullptr);
    ~KwSegmentTool() override;

    /** The owner (not owned); without it the tool edits nothing. */
    KwSegmentToolCallback* callback = nullptr;

    /** The hidden flag stops the drawing. */
    bool hideEnabled = false;

    /** Draw the overlay even while the controller renders. */
    bool drawWhileRendering = false;

    //==============================================================================
    /** Activating selects the last segment when nothing valid is selected, and clears hidden. */
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;

    /** Delete or Backspace without Shift, Ctrl or Alt removes the selected segment.
        @returns false always (the key goes on to others)
    */
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool) override { return false; }

    //==============================================================================
    /** Appends a segment, selects it, tells the owner and repaints; nothing without an owner. */
    virtual void addSegment (const KwStrokePoint& first, const KwStrokePoint& second);

    /** Removes the selected segment (nothing without a valid selection), selects the last one,
        tells the owner and repaints.
    */
    virtual void deleteSegment();

    /** The centre of the delete button of a segment whose midpoint is at midpoint (view pixels). */
    static juce::Point<float> deleteButtonCentre (juce::Point<float> midpoint) noexcept { return { midpoint.x, midpoint.y - 28.0f }; }

protected:
    std::vector<KwSegment>* editedSegments() const override { return callback != nullptr ? &callback->getSegments() : nullptr; }
    void tellSegmentSelected (int index) override;
    void tellSegmentChanged (int index) override;
    int buttonAt (juce::Point<float> m, juce::Point<int> at) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSegmentTool)
};
