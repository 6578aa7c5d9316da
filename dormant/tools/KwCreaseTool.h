#pragma once

#include "dormant/items/KwCreaseData.h"
#include "dormant/items/KwSegment.h"
#include "dormant/tools/KwSegmentEditTool.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwLayoutComponent.h"

#include <memory>
#include <vector>

/** The owner of a crease tool. */
class KwCreaseToolCallback
{
public:
    virtual ~KwCreaseToolCallback() = default;

    /** The owner's segment list, for whoever creates the tool (the tool itself never asks). */
    virtual std::vector<KwSegment>* getSegmentList() { return nullptr; }

    /** The owner's crease list, parallel to the segments, for whoever creates the tool. */
    virtual std::vector<KwCreaseData>* getCreaseList() { return nullptr; }

    /** A new crease for a segment the tool creates; a default record by default. */
    virtual KwCreaseData newCreaseData() { return {}; }

    /** The segment at index (-1: none) changed, was added or removed. */
    virtual void segmentChanged (int index) { (void) index; }

    /** The segment at index (-1: none) was selected. */
    virtual void segmentSelected (int index) { (void) index; }
};

/** A canvas tool that edits paper creases: an ordered list of segments, each with a crease record
    in a parallel list (both owned by the owner and edited in place, always of equal length).

    Dragging in empty space creates a segment, dragging an end reshapes it, dragging the body
    moves it; buttons beside the selected segment delete it, duplicate it (moved by 50, 50) or, in
    the three-button layout, open a call-out editor of its crease (style, direction, depth, crinkle,
    width). A click in empty space hides or shows the segments. The editor is modal through the
    controller (beginModal / endModal) and never runs a nested loop.

    Message thread only.
*/
class KwCreaseTool : public KwSegmentEditTool,
                     public KwControlChangedCallback,
                     public juce::Slider::Listener
{
public:
    /** @param segments  the owner's segments (not owned); null: the tool edits nothing
        @param creases   the owner's crease list parallel to segments (not owned)
    */
    KwCreaseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                  std::vector<KwSegment>* segments = nullptr, std::vector<KwCreaseData>* creases = nullptr);

    /** The owner's segments and their parallel creases (not owned); null edits nothing. */
    void setLists (std::vector<KwSegment>* segments, std::vector<KwCreaseData>* creases) noexcept;
    ~KwCreaseTool() override;

    /** The owner (not owned), or null. */
    KwCreaseToolCallback* callback = nullptr;

    /** Buttons: delete above the midpoint, duplicate right, edit left (set); or delete left and
        duplicate right (clear).
    */
    bool threeButtonLayout = false;

    /** No buttons; presses act on the ends and the body only. */
    bool endsOnly = false;

    /** Draw the overlay even while the controller renders. */
    bool drawWhileRendering = false;

    //==============================================================================
    /** Activating shows the segments and selects segment 0 (or none). */
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;

    /** Appends a segment and a crease (the owner's newCreaseData, a default one without owner), then selects it. */
    virtual void addSegment (const KwStrokePoint& first, const KwStrokePoint& second);

    /** Removes the segment and the crease at index (nothing out of range) and repaints; no notice. */
    virtual void deleteSegment (int index);

    /** Opens the call-out editor of the crease at index below the segment's midpoint when it fits
        in the main component, else above it.
    */
    virtual void openSegmentEditor (int index);

    /** Re-reads every editor control from its bound value. */
    virtual void refreshEditorControls();

    /** Fills the editor content with the controls of the crease at index. */
    virtual void buildEditorControls (int index);

    /** Stores the editor content (the tool owns it). */
    virtual void setEditorContent (std::unique_ptr<KwLayoutComponent> content);

    //==============================================================================
    /** The box named "SegmentEditCalloutBox" closing tears the editor down; any other sender is an edit. */
    void controlChanged (juce::Component* sender) override;
    void sliderValueChanged (juce::Slider* slider) override;

    KwCallOutBox* getEditorBox() const noexcept { return editorBox.get(); }
    KwLayoutComponent* getEditorContent() const noexcept { return editorContent.get(); }
    const std::vector<juce::Component*>& getEditorControls() const noexcept { return editorControls; }

    /** The centres of the delete, duplicate and edit buttons of a segment whose midpoint is at
        midpoint (view pixels); the edit centre is meaningful in the three-button layout only.
    */
    juce::Point<float> deleteButtonCentre (juce::Point<float> midpoint) const noexcept;
    static juce::Point<float> duplicateButtonCentre (juce::Point<float> midpoint) noexcept;
    static juce::Point<float> editButtonCentre (juce::Point<float> midpoint) noexcept;

protected:
    std::vector<KwSegment>* editedSegments() const override { return segments; }
    void tellSegmentSelected (int index) override;
    void tellSegmentChanged (int index) override;
    int buttonAt (juce::Point<float> m, juce::Point<int> at) const override;
    int endOrBodyAt (const KwSegment& segment, const KwStrokePoint& press, float zoom) const override;

    /** A segment made by dragging gets a new crease (when there is a crease list). */
    void segmentAppended() override;

    /** A release edits only while both lists are there. */
    bool releaseEdits() const override { return creases != nullptr; }

    /** Removes the segment and its crease. */
    void removeSegmentAt (int index) override;

    /** Duplicate: a copy moved by (50, 50) with a copy of its crease, selected; edit: the editor. */
    void buttonReleased (int buttonMode) override;

private:
    std::vector<KwSegment>* segments = nullptr;
    std::vector<KwCreaseData>* creases = nullptr;
    std::unique_ptr<KwCallOutBox> editorBox;
    std::unique_ptr<KwLayoutComponent> editorContent;
    std::vector<juce::Component*> editorControls;

    void closeEditor();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCreaseTool)
};
