#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class EaseComponentAnimatorAnimationTask;

/** Moves, resizes and fades components along one of the easing curves of EaseFunctions.h.

    One task per component: animating a component that is already moving restarts its task from
    where the component is now, with the new target, duration and curve. A 10 ms timer runs while at
    least one task exists. The framework's change broadcast is sent when a task is created and each
    time one finishes; like every framework change message it is asynchronous and coalesced: a
    listener hears it later on the message thread, only if it is registered by then, and several
    messages sent between two deliveries arrive as one. A listener therefore registers before it
    starts the animation it waits for, and on each message checks isAnimating() for its component
    instead of counting messages.

    Owners embed one animator; its destructor deletes the tasks and leaves components where they
    are. Message thread only.
*/
class EaseComponentAnimator : public juce::ChangeBroadcaster,
                              public juce::Timer
{
public:
    /** Milliseconds since some fixed point; the animator reads time only through it. */
    using Clock = std::function<juce::uint32()>;

    EaseComponentAnimator();
    ~EaseComponentAnimator() override;

    /** Starts or retargets the animation of component; null is ignored. Drops the component's
        relative-bounds positioner first, so its bounds expression no longer overrides the motion.
        @param finalBounds  bounds at the end, in the parent's coordinates
        @param finalAlpha   alpha at the end, 0 to 1
        @param durationMs   duration; values below 1 count as 1 (the first tick finishes)
        @param useProxy     animate a snapshot of the component instead, and hide the component
        @param startSpeed   accepted for the framework's signature; no effect
        @param endSpeed     accepted for the framework's signature; no effect
        @param easingType   curve 0 to 17; other values are refused (asserted, then clamped)
    */
    virtual void animateComponent (juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                   float finalAlpha, int durationMs, bool useProxy,
                                   double startSpeed, double endSpeed, int easingType);

    /** Fades component in to alpha 1 with the sine-in curve, keeping a running animation's
        destination bounds. Nothing for null, or for a visible component with alpha exactly 1.
    */
    void fadeIn (juce::Component* component, int durationMs);

    /** Fades component out through a proxy (sine-out curve) when it is showing and durationMs > 0;
        in every case the component itself is hidden. Nothing for null.
    */
    void fadeOut (juce::Component* component, int durationMs);

    /** True while component has a task. */
    bool isAnimating (const juce::Component* component) const noexcept;

    /** The task of component, searching from the newest task; null when none. */
    EaseComponentAnimatorAnimationTask* findTaskFor (const juce::Component* component) const noexcept;

    /** Moves every component to its final state (newest task first), deletes all tasks and sends a
        change message; nothing when no task exists.
    */
    void cancelAllAnimations();

    /** The 10 ms tick: advances every task by the time since the previous tick. */
    void timerCallback() override;

    /** Replaces the clock (tests drive the animator with a clock of their own and call
        timerCallback themselves). The default is juce::Time::getMillisecondCounter.
    */
    void setClock (Clock newClock);

protected:
    /** Appends a task for its component and sends a change message. */
    EaseComponentAnimatorAnimationTask& addTask (std::unique_ptr<EaseComponentAnimatorAnimationTask> task);

    /** Starts the timer when it is not running. */
    void startTicking();

private:
    juce::uint32 now() const;

    std::vector<std::unique_ptr<EaseComponentAnimatorAnimationTask>> tasks;
    juce::uint32 lastTime = 0;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EaseComponentAnimator)
};

/** The animation state of one component. */
class EaseComponentAnimatorAnimationTask
{
public:
    /** Stands in for a component animated through a proxy: a snapshot of it, stretched over the
        proxy's bounds; it takes no clicks and no keyboard focus.
    */
    class ProxyComponent : public juce::Component
    {
    public:
        explicit ProxyComponent (juce::Component& original);
        void paint (juce::Graphics& g) override;

    private:
        juce::Image image;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProxyComponent)
    };

    explicit EaseComponentAnimatorAnimationTask (juce::Component* component);
    virtual ~EaseComponentAnimatorAnimationTask();

    /** Restarts from the component's current bounds and alpha with elapsed time 0. */
    virtual void reset (const juce::Rectangle<int>& finalBounds, float finalAlpha, int durationMs,
                        bool useProxy, double startSpeed, double endSpeed, int easingType);

    /** Advances by elapsedMs. @returns true while the task keeps running */
    virtual bool advance (juce::uint32 elapsedMs);

    /** Gives the component (when it still exists) its final alpha and bounds; with a proxy, the
        component is shown when the final alpha is above 0 and hidden otherwise.
    */
    virtual void moveToFinalState();

    juce::Component* getComponent() const noexcept { return component.get(); }
    const juce::Rectangle<int>& getDestination() const noexcept { return destination; }
    double getDestinationAlpha() const noexcept { return destinationAlpha; }
    int getEasingType() const noexcept { return easingType; }
    int getDurationMs() const noexcept { return durationMs; }
    ProxyComponent* getProxy() const noexcept { return proxy.getComponent(); }

protected:
    /** The bounds the target gets at the current elapsed time. */
    virtual juce::Rectangle<int> easedBounds() const;

    /** The bounds the component gets in its final state. */
    virtual juce::Rectangle<int> finalBounds() const;

    /** The eased left, top, right and bottom at the current elapsed time. */
    struct EasedEdges { float left, top, right, bottom; };
    EasedEdges easedEdges() const noexcept;

    /** Sets the target's alpha to the eased alpha at the current elapsed time. */
    void applyEasedAlpha (juce::Component& target) const;

    /** The proxy when there is one, else the real component (null when it was deleted). */
    juce::Component* getTarget() const noexcept;

    /** Alpha and, with a proxy, visibility of the final state (bounds are the caller's). */
    void applyFinalAlphaAndVisibility (juce::Component& c) const;

    /** Deletes the proxy unless its parent already has (a kit parent deletes its children). */
    void deleteProxy();

    juce::WeakReference<juce::Component> component;
    juce::Component::SafePointer<ProxyComponent> proxy;
    juce::Rectangle<int> destination;
    double destinationAlpha = 1.0;
    int elapsedMs = 0;
    int durationMs = 1;
    double startLeft = 0.0, startTop = 0.0, startRight = 0.0, startBottom = 0.0;
    double startAlpha = 1.0;
    bool isMoving = false;
    bool isChangingAlpha = false;
    int easingType = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EaseComponentAnimatorAnimationTask)
};
