#pragma once

#include "dormant/panels/widgets/HorizontalCallOutGeometry.h"
#include "widgets/KwCallOutBox.h"

/** A call-out box that places itself only to the right or to the left of the area it points at
    (see placeHorizontalCallOut), with a border and an arrow of its own size: the brush-size
    preview uses a 20-pixel border and no arrow.

    Closing and ownership are the kit box's: requestClose ends the modal state, hides the box and
    tells the receiver; the creator deletes the box. Message thread only.
*/
class KwHorizontalCallOutBox : public KwCallOutBox
{
public:
    /** Builds the box around content (borrowed), adds it to parent and places it beside
        targetArea (parent coordinates) inside parent's local bounds.
    */
    KwHorizontalCallOutBox (juce::Component& boxContent, juce::Rectangle<int> target, juce::Component* parent);
    ~KwHorizontalCallOutBox() override;

    /** Sets the border (pixels between content and edge) and the arrow's length, rebuilds the
        outline and places the box again against its stored areas.
    */
    void setBorderAndArrow (int border, float arrowLength);

    /** Stores both areas and places the box beside target inside available. */
    virtual void updatePosition (juce::Rectangle<int> target, juce::Rectangle<int> available);

    /** Places the box again beside a new target inside the parent's local bounds. */
    void pointAt (juce::Rectangle<int> targetArea);

    int getBorder() const noexcept { return border; }
    float getArrowLength() const noexcept { return arrowLength; }
    const HorizontalCallOutPlacement& getHorizontalPlacement() const noexcept { return placement; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;

private:
    juce::Path outline() const;

    juce::Component& shownContent;
    int border = KwCallOutBox::borderSize;
    float arrowLength = (float) KwCallOutBox::arrowSize;
    juce::Rectangle<int> targetArea, availableArea;
    HorizontalCallOutPlacement placement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwHorizontalCallOutBox)
};
