/*
 * Drives component animations from a timer: animateComponent finds or creates the component's
 * task, reset records the start state, and each tick hands the elapsed milliseconds to advance,
 * which applies an eased frame or the final state. The tick erases a task whose advance returns
 * false and stops the timer when none is left. Setting bounds or visibility can run foreign code,
 * so tasks refer to components weakly and fetch them again after such calls. A list of existing
 * animators lets isAnyEaseAnimationRunning answer for the whole program.
 */
#include "widgets/EaseComponentAnimator.h"
#include "widgets/EaseAnimationsRunning.h"

#include "widgets/EaseFunctions.h"

#include <algorithm>
#include <cmath>

//==============================================================================
EaseComponentAnimatorAnimationTask::ProxyComponent::ProxyComponent (juce::Component& original)
{
    image = original.createComponentSnapshot (original.getLocalBounds(), false, 1.0f);

    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (false, false);
    setBounds (original.getBounds());
    setTransform (original.getTransform());
    setAlpha (original.getAlpha());

    if (auto* parent = original.getParentComponent())
    {
        parent->addAndMakeVisible (this);
    }
    else if (original.isOnDesktop())
    {
        if (auto* peer = original.getPeer())
            addToDesktop (peer->getStyleFlags() | juce::ComponentPeer::windowIgnoresKeyPresses);
    }

    setVisible (true);
    // Puts the proxy directly behind the original, so it shows at the same depth once reset hides
    // the original.
    toBehind (&original);
}

void EaseComponentAnimatorAnimationTask::ProxyComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    // The snapshot is stretched, not retaken, as the proxy changes size: an image 100 wide on a
    // proxy 150 wide is scaled by 1.5. The lower limit of 1 avoids dividing by zero when the
    // snapshot is empty.
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) getWidth() / (float) juce::jmax (1, image.getWidth()),
                                                          (float) getHeight() / (float) juce::jmax (1, image.getHeight())),
                            false);
}

//==============================================================================
EaseComponentAnimatorAnimationTask::EaseComponentAnimatorAnimationTask (juce::Component* c)
    : component (c)
{
}

EaseComponentAnimatorAnimationTask::~EaseComponentAnimatorAnimationTask()
{
    deleteProxy();
}

void EaseComponentAnimatorAnimationTask::deleteProxy()
{
    delete proxy.getComponent();
    proxy = nullptr;
}

void EaseComponentAnimatorAnimationTask::reset (const juce::Rectangle<int>& finalBounds, float finalAlpha,
                                                int newDurationMs, bool useProxy, double, double, int newEasingType)
{
    auto* c = component.get();
    jassert (c != nullptr);
    if (c == nullptr)
        return;

    elapsedMs = 0;
    // At least 1, because advance divides by it.
    durationMs = juce::jmax (1, newDurationMs);
    destination = finalBounds;
    destinationAlpha = (double) finalAlpha;
    easingType = sanitiseEaseType (newEasingType);

    // With neither flag set the task has nothing to do and finishes on its first tick, whatever
    // its duration.
    isMoving = finalBounds != c->getBounds();
    isChangingAlpha = finalAlpha != c->getAlpha();

    startLeft = (double) c->getX();
    startTop = (double) c->getY();
    startRight = (double) c->getRight();
    startBottom = (double) c->getBottom();
    startAlpha = (double) c->getAlpha();

    // The old proxy goes before a new one is made, and the snapshot is taken while the component
    // still has its own visibility, before the line below hides it.
    deleteProxy();
    if (useProxy)
        proxy = new ProxyComponent (*c);

    // Without a proxy this also shows a component that was hidden before the animation.
    c->setVisible (! useProxy);
}

juce::Component* EaseComponentAnimatorAnimationTask::getTarget() const noexcept
{
    if (auto* p = proxy.getComponent())
        return p;
    return component.get();
}

EaseComponentAnimatorAnimationTask::EasedEdges EaseComponentAnimatorAnimationTask::easedEdges() const noexcept
{
    const auto t = (float) elapsedMs;
    const auto d = (float) durationMs;
    const auto edge = [this, t, d] (double start, int end)
    {
        // The easing function takes a start and a change, not an end: a left edge going from 10 to
        // 110 is passed as start 10, change 100.
        return applyEasing (easingType, t, (float) start, (float) ((double) end - start), d);
    };
    return { edge (startLeft, destination.getX()),
             edge (startTop, destination.getY()),
             edge (startRight, destination.getRight()),
             edge (startBottom, destination.getBottom()) };
}

juce::Rectangle<int> EaseComponentAnimatorAnimationTask::easedBounds() const
{
    const auto e = easedEdges();
    const auto x = (int) e.left;
    const auto y = (int) e.top;
    // Left and top are cut to whole pixels and right and bottom rounded up, so at positive
    // coordinates the rectangle covers the fractional edges: left 10.6 and right 50.2 give x 10
    // and width 51 - 10 = 41.
    return { x, y, (int) std::ceil (e.right) - x, (int) std::ceil (e.bottom) - y };
}

juce::Rectangle<int> EaseComponentAnimatorAnimationTask::finalBounds() const
{
    return destination;
}

void EaseComponentAnimatorAnimationTask::applyEasedAlpha (juce::Component& target) const
{
    target.setAlpha (applyEasing (easingType, (float) elapsedMs, (float) startAlpha,
                                  (float) (destinationAlpha - startAlpha), (float) durationMs));
}

bool EaseComponentAnimatorAnimationTask::advance (juce::uint32 elapsed)
{
    auto* target = getTarget();
    if (target != nullptr)
    {
        elapsedMs += (int) elapsed;
        // With a duration of 200, elapsed 150 gives 0.75 and an eased frame; 210 gives 1.05 and
        // goes to the final state. A negative total, possible if the clock steps back, ends the
        // task too.
        const double progress = (double) elapsedMs / (double) durationMs;

        if (progress >= 0.0 && progress < 1.0)
        {
            // A moving task runs for its whole duration: an intermediate frame that happens to equal
            // the destination (an overshooting curve crossing it) must not end the motion early.
            const bool busy = isMoving;
            if (isMoving)
            {
                const auto bounds = easedBounds();
                if (bounds != target->getBounds())
                    target->setBounds (bounds);
            }

            // A bounds change may have run code that deleted the proxy or the component.
            target = getTarget();
            if (target != nullptr && isChangingAlpha)
            {
                applyEasedAlpha (*target);
                return true;
            }
            // Also reached when the target vanished during setBounds: the task then stays until
            // the next tick, which finds no target and ends it.
            if (busy)
                return true;
        }
    }

    // Sets the exact destination, since the last eased frame usually falls short of it.
    moveToFinalState();
    return false;
}

void EaseComponentAnimatorAnimationTask::applyFinalAlphaAndVisibility (juce::Component& c) const
{
    c.setAlpha ((float) destinationAlpha);
    // Only a proxied task hid its component, so only then is visibility decided here; otherwise it
    // stays as it is.
    if (proxy != nullptr)
        c.setVisible (destinationAlpha > 0.0);
}

void EaseComponentAnimatorAnimationTask::moveToFinalState()
{
    if (auto* c = component.get())
    {
        applyFinalAlphaAndVisibility (*c);
        // Fetched again because the change of alpha or visibility may have run code that deleted
        // the component.
        if (auto* stillThere = component.get())
            stillThere->setBounds (finalBounds());
    }
}

//==============================================================================
namespace
{
    /** Every animator that exists (message thread). */
    std::vector<const EaseComponentAnimator*>& liveAnimators()
    {
        // Created on first use, inside the first animator's constructor, so it is ready even for a
        // static animator and is destroyed after it.
        static std::vector<const EaseComponentAnimator*> animators;
        return animators;
    }
}

EaseComponentAnimator::EaseComponentAnimator()
    : clock ([] { return juce::Time::getMillisecondCounter(); })
{
    liveAnimators().push_back (this);
}

EaseComponentAnimator::~EaseComponentAnimator()
{
    auto& animators = liveAnimators();
    animators.erase (std::remove (animators.begin(), animators.end(), this), animators.end());
    tasks.clear();
    stopTimer();
}

bool isAnyEaseAnimationRunning() noexcept
{
    const auto& animators = liveAnimators();
    // The timer is what counts, not the tasks: after cancelAllAnimations this can stay true until
    // the next tick stops the timer.
    return std::any_of (animators.begin(), animators.end(), [] (const auto* a) { return a->isTimerRunning(); });
}

void EaseComponentAnimator::setClock (Clock newClock)
{
    jassert (newClock != nullptr);
    // An empty std::function would throw when now() calls it, so the old clock is kept.
    if (newClock != nullptr)
        clock = std::move (newClock);
}

juce::uint32 EaseComponentAnimator::now() const
{
    return clock();
}

EaseComponentAnimatorAnimationTask& EaseComponentAnimator::addTask (std::unique_ptr<EaseComponentAnimatorAnimationTask> task)
{
    tasks.push_back (std::move (task));
    sendChangeMessage();
    // The reference stays valid when the vector grows, since the task itself lives on the heap; it
    // ends when the task is erased.
    return *tasks.back();
}

void EaseComponentAnimator::startTicking()
{
    // A running timer keeps its lastTime: resetting it would take the time since the last tick
    // away from the tasks already moving.
    if (! isTimerRunning())
    {
        lastTime = now();
        startTimer (10);
    }
}

void EaseComponentAnimator::animateComponent (juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                              float finalAlpha, int durationMs, bool useProxy,
                                              double startSpeed, double endSpeed, int easingType)
{
    if (component == nullptr)
        return;

    component->setPositioner (nullptr);

    auto* task = findTaskFor (component);
    if (task == nullptr)
        task = &addTask (std::make_unique<EaseComponentAnimatorAnimationTask> (component));

    task->reset (finalBounds, finalAlpha, durationMs, useProxy, startSpeed, endSpeed, easingType);
    startTicking();
}

void EaseComponentAnimator::fadeIn (juce::Component* component, int durationMs)
{
    if (component == nullptr || (component->isVisible() && component->getAlpha() == 1.0f))
        return;

    // Alpha drops to 0 before the component is shown, so it doesn't flash at its old alpha. A
    // component at alpha 0.5 also starts again from 0.
    component->setAlpha (0.0f);
    component->setVisible (true);

    const auto* task = findTaskFor (component);
    // A component on its way to x 200 keeps that target; passing its current bounds would stop it
    // halfway.
    const auto bounds = task != nullptr ? task->getDestination() : component->getBounds();
    animateComponent (component, bounds, 1.0f, durationMs, false, 1.0, 1.0, 0);
}

void EaseComponentAnimator::fadeOut (juce::Component* component, int durationMs)
{
    if (component == nullptr)
        return;

    if (component->isShowing() && durationMs > 0)
    {
        const auto* task = findTaskFor (component);
        const auto bounds = task != nullptr ? task->getDestination() : component->getBounds();
        // The target alpha of 0 also makes the final state leave the component hidden.
        animateComponent (component, bounds, 0.0f, durationMs, true, 1.0, 1.0, 1);
    }

    // After a proxied fade has started, reset has already hidden the component; this line serves
    // the cases without a fade.
    component->setVisible (false);
}

bool EaseComponentAnimator::isAnimating (const juce::Component* component) const noexcept
{
    return findTaskFor (component) != nullptr;
}

EaseComponentAnimatorAnimationTask* EaseComponentAnimator::findTaskFor (const juce::Component* component) const noexcept
{
    // A task whose component was deleted also reports null, so a null argument would otherwise
    // match it.
    if (component == nullptr)
        return nullptr;

    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
        if ((*it)->getComponent() == component)
            return it->get();

    return nullptr;
}

void EaseComponentAnimator::cancelAllAnimations()
{
    if (tasks.empty())
        return;

    // The tasks are taken out first: code run by the final states finds no animation left, and one
    // it starts goes into the emptied list and survives this call.
    auto finished = std::move (tasks);
    tasks.clear();
    for (auto it = finished.rbegin(); it != finished.rend(); ++it)
        (*it)->moveToFinalState();
    finished.clear();
    sendChangeMessage();
}

void EaseComponentAnimator::timerCallback()
{
    const auto time = now();
    // A lastTime of 0 counts as not set, which gives this tick an elapsed time of 0.
    if (lastTime == 0 || lastTime == time)
        lastTime = time;
    // Unsigned subtraction stays right when the counter wraps: 5 - 4294967290 gives 11.
    const auto elapsed = time - lastTime;

    // Index-based and re-checked on every turn: a task's bounds change can run code that starts
    // or cancels animations.
    for (size_t i = tasks.size(); i > 0; --i)
    {
        // If five tasks shrink to two during the first turn, indices 4 and 3 are skipped and the
        // loop resumes at 2. Going backwards, erasing the current task shifts none that is still
        // to be visited.
        if (i > tasks.size())
            continue;

        auto* task = tasks[i - 1].get();
        if (! task->advance (elapsed))
        {
            // Searched by address, since the index may no longer belong to this task.
            auto it = std::find_if (tasks.begin(), tasks.end(), [task] (const auto& t) { return t.get() == task; });
            if (it != tasks.end())
            {
                tasks.erase (it);
                sendChangeMessage();
            }
        }
    }

    // Uses the time read at the start, so time spent in this tick counts towards the next one.
    lastTime = time;
    if (tasks.empty())
        stopTimer();
}
