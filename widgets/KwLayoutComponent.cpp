/*
 * Keeps a scrolling column of rows sized to its content. rebuild creates the chain of scroller,
 * inner component and layout controller; the row operations then register updatable controls here
 * and leave the placing to the controller. After a change, measureAndResize or relayout reads the
 * controller's contentHeight and sizes the inner component and controller alike, at once or
 * through the animator. update walks the separate registration list, whose raw pointers do not own
 * the controls.
 */
#include "widgets/KwLayoutComponent.h"

#include "widgets/KwBoundsExpression.h"

KwLayoutComponent::KwLayoutComponent (bool fullWidthToUse, bool scrollableToUse)
    : fullWidth (fullWidthToUse), scrollable (scrollableToUse)
{
    // A virtual call made in a constructor runs this class's rebuild, not an override in a derived
    // class.
    rebuild (10, 10);
}

KwLayoutComponent::~KwLayoutComponent()
{
    // Stops the animator before the components it may be moving are deleted.
    animator.cancelAllAnimations();
    deleteOwnedChildren();
}

void KwLayoutComponent::registerForUpdate (juce::Component* control)
{
    // Controls without the update interface, and null, are skipped. Duplicates are not filtered: a
    // control registered twice is updated twice.
    if (auto* updatable = dynamic_cast<KwUpdateComponent*> (control))
        updateChildren.push_back (updatable);
}

void KwLayoutComponent::rebuild (int spacing, int topMargin)
{
    // The scroller is null on the first call, from the constructor. Later calls delete the old
    // chain, so each pointer into it and the registrations of its rows must be dropped too.
    if (scroller != nullptr)
    {
        removeChildComponent (scroller);
        delete scroller;   // deletes the inner component with the controller and its rows
    }
    scroller = nullptr;
    controller = nullptr;
    inner = nullptr;
    updateChildren.clear();

    scroller = addOwnedChild (std::make_unique<KwScroller> ("KwLayoutComponentScroller"));
    scroller->addMouseListener (this, true);
    scroller->setInterceptsMouseClicks (true, true);
    setBoundsExpression (*scroller, "0, 0, left + parent.width, top +parent.height");
    scroller->setScrollBarsShown (scrollable, false);
    scroller->setScrollBarThickness (10);
    scroller->horizontalDrag = false;
    scroller->dragScrollEnabled = scrollable;

    auto innerOwner = std::make_unique<KwComponent> ("KwLayoutComponentScrollerInsideComponent");
    inner = innerOwner.get();
    // Passing true hands ownership to the scroller, hence the release; inner must not be deleted
    // separately.
    scroller->setViewedComponent (innerOwner.release(), true);
    // Sends mouse events from inner and the rows nested in it to the scroller as well.
    inner->addMouseListener (scroller, true);

    controller = inner->addOwnedChild (std::make_unique<KwLayoutController> (spacing));
    controller->topMargin = topMargin;
    measureAndResize();
}

void KwLayoutComponent::resizeToContent()
{
    if (scroller == nullptr)
        return;
    // Drops any positioner, which could otherwise move the component away from the bounds set
    // below.
    inner->setPositioner (nullptr);
    controller->setPositioner (nullptr);
    const int h = controller->contentHeight + 5;
    // With a scroller 300 wide and a contentHeight of 200, the inset column gets an inner
    // component of 292 x 205 and a controller 279 wide at x 5.
    if (! fullWidth)
    {
        inner->setSize (scroller->getWidth() - 8, h);
        controller->setBounds (5, 0, inner->getWidth() - 13, inner->getHeight());
    }
    else
    {
        inner->setSize (scroller->getWidth(), h);
        controller->setBounds (0, 0, inner->getWidth(), inner->getHeight());
    }
}

void KwLayoutComponent::relayout (int delay, bool animateRows)
{
    animator.cancelAllAnimations();
    controller->requestRelayout (delay, animateRows);
    if (scroller == nullptr)
        return;

    controller->measure();
    inner->setPositioner (nullptr);
    controller->setPositioner (nullptr);
    const int target = controller->contentHeight + 5;

    // Growth is applied at once, so that taller content is not cut off while an animation catches
    // up.
    if (inner->getHeight() < target || delay == 0)
    {
        measureAndResize();
        return;
    }

    // Only the height is animated: the new width is set now and the old height kept as the
    // starting point.
    const int width = fullWidth ? scroller->getWidth() : scroller->getWidth() - 8;
    inner->setSize (width, inner->getHeight());
    if (fullWidth)
        controller->setBounds (0, 0, width, inner->getHeight());
    else
        controller->setBounds (5, 0, width - 13, inner->getHeight());

    // A delay of 100 gives 500 ms. Only a delay of -395 or less brings the duration down to 5 and
    // skips the animation.
    const int duration = delay + 400;
    // Both get the same target height and duration, so the controller stays matched to the inner
    // component as they shrink.
    for (auto* c : { (juce::Component*) inner, (juce::Component*) controller })
    {
        const juce::Rectangle<int> end (c->getX(), c->getY(), c->getWidth(), target);
        if (duration <= 5)
            c->setBounds (end);
        else
            animator.animateComponent (c, end, 1.0f, duration, false, 0.5, 0.5, 9);
    }
}

void KwLayoutComponent::layoutRows()
{
    controller->layoutAll();
    measureAndResize();
}

void KwLayoutComponent::measureAndResize()
{
    // Must come first, because resizeToContent reads the contentHeight this call refreshes.
    controller->measure();
    resizeToContent();
}

void KwLayoutComponent::addControl (juce::Component* control, bool keepBounds)
{
    registerForUpdate (control);
    controller->addRow (control, keepBounds);
}

void KwLayoutComponent::removeControl (juce::Component* control)
{
    // Unregistered first, so update can no longer reach the control once the controller lets it
    // go.
    if (auto* updatable = dynamic_cast<KwUpdateComponent*> (control))
        updateChildren.erase (std::remove (updateChildren.begin(), updateChildren.end(), updatable), updateChildren.end());
    controller->removeRow (control);
}

void KwLayoutComponent::addStretchedRow (KwComponent* row, bool keepBounds)
{
    registerForUpdate (row);
    controller->addStretchedRow (row, keepBounds);
}

void KwLayoutComponent::addPair (juce::Component* left, juce::Component* right, bool keepBounds)
{
    registerForUpdate (left);
    registerForUpdate (right);
    controller->addPair (left, right, keepBounds);
}

void KwLayoutComponent::insertRowAfter (juce::Component* row, juce::Component* anchor, bool keepBounds)
{
    registerForUpdate (row);
    controller->insertRowAfter (row, anchor, keepBounds);
}

void KwLayoutComponent::insertRowBefore (juce::Component* row, juce::Component* anchor, bool keepBounds)
{
    registerForUpdate (row);
    controller->insertRowBefore (row, anchor, keepBounds);
}

void KwLayoutComponent::insertRowAtTop (juce::Component* row, bool keepBounds)
{
    // Registration appends to the list, so a row placed at the top is still updated after those
    // registered earlier.
    registerForUpdate (row);
    controller->insertRowAtTop (row, keepBounds);
}

void KwLayoutComponent::clearRows()
{
    controller->clearRows();
}

void KwLayoutComponent::setSpaceBefore (juce::Component* row, int pixels)
{
    controller->setSpaceBefore (row, pixels);
}

void KwLayoutComponent::setSpaceAfter (juce::Component* row, int pixels)
{
    controller->setSpaceAfter (row, pixels);
}

void KwLayoutComponent::update()
{
    const auto children = updateChildren;   // an update must not invalidate the loop
    for (auto* child : children)
        child->update();
}
