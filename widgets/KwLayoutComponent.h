#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwLayoutController.h"
#include "widgets/KwScroller.h"

#include <vector>

/** The kit's column of controls: a KwScroller filling the container, an inner component viewed
    by it, and a KwLayoutController in the inner component holding the rows. Rows are stretched to
    the column's width and stacked from the top; the column scrolls by dragging (vertically) unless
    it was made not scrollable.

    Every control added through the container that is a KwUpdateComponent is registered, and
    update() calls update() on each in registration order. The add and insert operations take
    ownership of the row (see KwLayoutController). Message thread only.
*/
class KwLayoutComponent : public KwComponent
{
public:
    KwLayoutComponent (bool fullWidth, bool scrollable);
    ~KwLayoutComponent() override;

    /** Re-fits the inner component and the controller to the measured content. */
    virtual void resizeToContent();
    /** Re-stacks after rows changed height or visibility: at once when the column grows or delay
        is 0, otherwise the column shrinks over delay + 400 ms.
    */
    virtual void relayout (int delay, bool animateRows);
    /** Discards scroller, inner component, controller and their rows, and builds them again. */
    virtual void rebuild (int spacing, int topMargin);
    /** Places every row (controller.layoutAll), then measureAndResize. */
    virtual void layoutRows();
    virtual void measureAndResize();
    virtual void addControl (juce::Component* control, bool keepBounds);
    /** Unregisters every occurrence of control and forgets the row. */
    virtual void removeControl (juce::Component* control);
    virtual void addStretchedRow (KwComponent* row, bool keepBounds);
    virtual void addPair (juce::Component* left, juce::Component* right, bool keepBounds);
    virtual void insertRowAfter (juce::Component* row, juce::Component* anchor, bool keepBounds);
    /** Registers the inserted row (not the anchor), then controller.insertRowBefore. */
    virtual void insertRowBefore (juce::Component* row, juce::Component* anchor, bool keepBounds);
    virtual void insertRowAtTop (juce::Component* row, bool keepBounds);
    virtual void clearRows();
    virtual void setSpaceBefore (juce::Component* row, int pixels);
    virtual void setSpaceAfter (juce::Component* row, int pixels);

    /** update() on every registered control, in registration order. */
    void update() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    KwLayoutController& getController() const noexcept { return *controller; }
    KwScroller& getScroller() const noexcept { return *scroller; }
    juce::Component& getInner() const noexcept { return *inner; }
    const std::vector<KwUpdateComponent*>& getUpdateChildren() const noexcept { return updateChildren; }

protected:
    /** Registers control for update() when it is a KwUpdateComponent. */
    void registerForUpdate (juce::Component* control);
    /** Empties the update registrations. */
    void clearUpdateChildren() noexcept { updateChildren.clear(); }

    bool fullWidth = false;
    EaseComponentAnimator animator;

private:
    std::vector<KwUpdateComponent*> updateChildren;
    KwLayoutController* controller = nullptr;   // child of inner
    KwScroller* scroller = nullptr;             // child of this
    KwComponent* inner = nullptr;               // viewed (and deleted) by the scroller
    bool scrollable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLayoutComponent)
};
