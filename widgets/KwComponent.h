#pragma once

#include "widgets/KwChildOwnership.h"
#include "widgets/KwCloseRequest.h"
#include "widgets/KwModelInputCallback.h"
#include "widgets/KwUpdateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The base of every control, panel and pop-up of the widget kit.

    Identity: the component name given at construction is the control's only identity; change
    receivers compare it with string literals.

    Ownership rule of the kit: a KwComponent deletes its children. Its destructor removes and deletes
    every child, last child first, until none is left, and every kit class derived from it runs the
    same loop (deleteOwnedChildren) at the top of its own destructor, so children that refer to the
    parent's fields are gone before those fields are. Therefore a member object, or a component that
    something else owns, is NEVER added as a child of a kit component: it would be deleted twice.
    Children are handed over with addOwnedChild, which takes a std::unique_ptr; the framework's
    addAndMakeVisible / addChildComponent are not available through a KwComponent, so a member
    cannot be added by accident. A component that must live elsewhere goes into a plain
    juce::Component container instead.

    Placement: children are placed with bounds expressions after they have been added (see
    setBoundsExpression in KwBoundsExpression.h).

    Contract beyond the framework component:
    - update() (KwUpdateComponent): re-read bound model values silently; empty here.
    - requestClose() (KwCloseRequest): tells the model-input callback, when one is set, and does
      nothing else here; pop-ups override it to end their modal state and close.
    - inputClosed() (KwModelInputCallback): empty here.

    Message thread only.
*/
class KwComponent : public juce::Component,
                    public KwUpdateComponent,
                    public KwModelInputCallback,
                    public KwCloseRequest
{
public:
    /** @param name  the control's identity */
    explicit KwComponent (const juce::String& name = {});

    /** Deletes every child (last first), then destroys the framework component. */
    ~KwComponent() override;

    /** Takes ownership of child and adds it at the top of the z-order (or at zOrder).
        @param child        a component nobody else owns or will delete; null is ignored
        @param makeVisible  whether the child is made visible
        @param zOrder       the framework's z-order index (-1: on top)
        @returns the child, now owned by this component
    */
    template <typename ChildType>
    ChildType* addOwnedChild (std::unique_ptr<ChildType> child, bool makeVisible = true, int zOrder = -1)
    {
        return adoptChild (*this, std::move (child), makeVisible, zOrder);
    }

    /** The owner told when this component is closed; not owned, may be null. */
    void setModelInputCallback (KwModelInputCallback* callback) noexcept { modelInputCallback = callback; }
    KwModelInputCallback* getModelInputCallback() const noexcept { return modelInputCallback; }

    /** Calls inputClosed (this) on the model-input callback when one is set. */
    void requestClose() override;

protected:
    /** Removes and deletes every child, last first, repeating until none is left (a child's
        destructor may remove further siblings). Derived kit classes call it first thing in their
        destructor.
    */
    void deleteOwnedChildren();

private:
    // Hidden: a kit component deletes its children, so they are handed over with addOwnedChild.
    using juce::Component::addAndMakeVisible;
    using juce::Component::addChildComponent;
    using juce::Component::addChildAndSetID;

    KwModelInputCallback* modelInputCallback = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwComponent)
};
