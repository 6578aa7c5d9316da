/*
 * Animates a component whose bottom edge stays on the top edge of a linked component. Left, top
 * and right follow the base class's easing, while the bottom is read from the linked component for
 * each frame and again for the final state, so it follows a linked component that is itself
 * moving. The animator only picks or creates the task; the base class's tick reaches the
 * overridden bounds methods.
 */
#include "widgets/EaseComponentAnimatorLinkedBottomToTopComponent.h"

EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask (
    juce::Component* c, juce::Component* linked)
    : EaseComponentAnimatorAnimationTask (c), linkedComponent (linked)
{
}

int EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::linkedTop() const noexcept
{
    // This is in the linked component's parent coordinates, so both components need the same
    // parent for the edges to meet.
    if (auto* linked = linkedComponent.getComponent())
        return linked->getY();
    return destination.getBottom();
}

juce::Rectangle<int> EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::easedBounds() const
{
    const auto e = easedEdges();
    const auto x = (int) e.left;
    const auto y = (int) e.top;
    // With an eased top of 40.7 and a linked top at 200, y is 40 and the height 160.
    return { x, y, (int) e.right - x, linkedTop() - y };
}

juce::Rectangle<int> EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::finalBounds() const
{
    return { destination.getX(), destination.getY(), destination.getWidth(), linkedTop() - destination.getY() };
}

void EaseComponentAnimatorLinkedBottomToTopComponent::animateWithLinkedComponent (
    juce::Component* component, const juce::Rectangle<int>& finalBounds, float finalAlpha, int durationMs,
    bool useProxy, double startSpeed, double endSpeed, int easingType, juce::Component* linked)
{
    jassert (linked != nullptr);
    if (component == nullptr)
        return;

    linkedComponent = linked;

    auto* task = dynamic_cast<EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask*> (findTaskFor (component));
    if (task == nullptr)
    {
        jassert (findTaskFor (component) == nullptr); // one animator does not mix the two kinds on one component
        task = static_cast<EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask*> (
            &addTask (std::make_unique<EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask> (component, linked)));
    }
    // A reused task may still point to an earlier linked component.
    task->setLinkedComponent (linked);

    task->reset (finalBounds, finalAlpha, durationMs, useProxy, startSpeed, endSpeed, easingType);
    startTicking();
}
