#pragma once

#include "widgets/EaseComponentAnimator.h"

/** An animator that keeps the animated component's bottom edge on the top edge of another
    component: left, top and right are eased, the height is always the linked component's current y
    minus the animated component's y, so the panel follows the linked component while both move.
*/
class EaseComponentAnimatorLinkedBottomToTopComponent : public EaseComponentAnimator
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponent() = default;

    /** As animateComponent, with the height governed by linkedComponent (required, not owned).
        Unlike animateComponent it does not drop the component's positioner: the caller does that.
    */
    virtual void animateWithLinkedComponent (juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                             float finalAlpha, int durationMs, bool useProxy,
                                             double startSpeed, double endSpeed, int easingType,
                                             juce::Component* linkedComponent);

    /** The component given to the last animateWithLinkedComponent call (null when deleted). */
    juce::Component* getLinkedComponent() const noexcept { return linkedComponent.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> linkedComponent;
};

/** The task of the linked animator. */
class EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask : public EaseComponentAnimatorAnimationTask
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask (juce::Component* component, juce::Component* linkedComponent);

    void setLinkedComponent (juce::Component* c) noexcept { linkedComponent = c; }

protected:
    /** x, y and right eased and truncated; height = linked component's y - y. */
    juce::Rectangle<int> easedBounds() const override;

    /** The destination with height = linked component's y - destination y. */
    juce::Rectangle<int> finalBounds() const override;

private:
    /** The linked component's y; the destination's bottom when the linked component is gone. */
    int linkedTop() const noexcept;

    juce::Component::SafePointer<juce::Component> linkedComponent;
};
