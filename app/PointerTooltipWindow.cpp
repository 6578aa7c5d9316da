/*
 * Shows one tooltip window beside the pointer, driven by mouse events from a listener on each
 * desktop window. Each event updates what is under the pointer and goes to the TooltipTiming,
 * whose answer act() carries out by starting or stopping the timer and showing or hiding the tip.
 * An exit is settled later, in the asynchronous update, so that crossing between components does
 * not count as leaving. While a tip shows, its component is followed, so the tip goes when that
 * component is hidden or deleted.
 */
#include "app/PointerTooltipWindow.h"

PointerTooltipWindow::PointerTooltipWindow (int delayMs, Clock clockToUse)
    : Component ("tooltip"), timing (delayMs), clock (std::move (clockToUse))
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    watchWindows();
}

// The windows outlive this object, so each one still alive must drop the listener before the watch
// member is destroyed. Windows already deleted read as null and are passed over.
PointerTooltipWindow::~PointerTooltipWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    follow (nullptr);

    for (auto& window : watchedWindows)
        if (window != nullptr)
            window->removeMouseListener (&watch);

    hideTip();
}

juce::String PointerTooltipWindow::getTipFor (juce::Component& component)
{
    if (! juce::Process::isForegroundProcess() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();

    return {};
}

void PointerTooltipWindow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight());
}

// The tip takes the scale of the component it belongs to, so its text matches the window below it
// even where that window is scaled.
float PointerTooltipWindow::getDesktopScaleFactor() const
{
    if (underPointer != nullptr)
        return Component::getApproximateScaleFactorForComponent (underPointer);

    return Component::getDesktopScaleFactor();
}

void PointerTooltipWindow::pointerAt (const juce::MouseEvent& e)
{
    pointerOver (e.eventComponent, e.getScreenPosition());
}

void PointerTooltipWindow::pointerLeft (const juce::MouseEvent& e)
{
    // The pointer may be entering another component, which says so next: only once the events
    // at hand are through does a pointer that went nowhere hide the tip.
    leftFrom = e.eventComponent;
    triggerAsyncUpdate();
}

void PointerTooltipWindow::pointerPressed (const juce::MouseEvent& e)
{
    act (timing.pointerPressed (e.getScreenPosition(), now()));
}

void PointerTooltipWindow::wheelMoved()
{
    act (timing.wheelMoved (now()));
}

// Clearing leftFrom cancels a pending exit. Going from A to B, the exit stores A, the entry into B
// clears it, and the asynchronous update then finds nothing to hide. A null component stands for a
// pointer over nothing and has an empty tip.
void PointerTooltipWindow::pointerOver (juce::Component* component, juce::Point<int> screenPosition)
{
    leftFrom = nullptr;
    underPointer = component;
    const auto tip = component != nullptr ? getTipFor (*component) : juce::String();
    act (timing.pointerAt (component, tip, screenPosition, now()));
}

juce::uint32 PointerTooltipWindow::now() const
{
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounter();
}

// The two halves of the answer are independent: a wait that is neither start nor stop leaves the
// timer as it is, and likewise for the tip.
void PointerTooltipWindow::act (TooltipTiming::Answer answer)
{
    if (answer.wait == TooltipTiming::Answer::Wait::start)
        startTimer (answer.waitMs);
    else if (answer.wait == TooltipTiming::Answer::Wait::stop)
        stopTimer();

    if (answer.tip == TooltipTiming::Answer::Tip::show)
        showTip();
    else if (answer.tip == TooltipTiming::Answer::Tip::hide)
        hideTip();
}

void PointerTooltipWindow::showTip()
{
    const auto& tip = timing.getTip();
    const auto position = timing.getPosition();

    if (tipShowing != tip)
    {
        tipShowing = tip;
        repaint();
    }

    // The point may lie on no display; the look and feel then gets an empty area to place the tip
    // in.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (position);
    setBounds (getLookAndFeel().getTooltipBounds (tip, position, display != nullptr ? display->userArea : juce::Rectangle<int>()));
    setVisible (true);
    addToDesktop (juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary
                  | juce::ComponentPeer::windowIgnoresKeyPresses | juce::ComponentPeer::windowIgnoresMouseClicks);
    // False keeps the keyboard where it is: a tip must not take the focus from the window being
    // worked in.
    toFront (false);
    follow (underPointer);
}

void PointerTooltipWindow::hideTip()
{
    // Done before the visibility test so that the listener is dropped even when no tip is on
    // screen.
    follow (nullptr);

    if (! isVisible())
        return;

    tipShowing = {};
    removeFromDesktop();
    setVisible (false);
}

// At most one component is listened to at a time. Asking for the one already followed changes
// nothing, so showing the same tip again adds no second listener.
void PointerTooltipWindow::follow (juce::Component* component)
{
    if (followed == component)
        return;

    if (followed != nullptr)
        followed->removeComponentListener (this);

    followed = component;

    if (component != nullptr)
        component->addComponentListener (this);
}

// Can be called at any time: deleted windows are dropped first, and a window already in the list
// is not given the listener again, which keeps each event from being heard twice. The tip window
// itself is left out.
void PointerTooltipWindow::watchWindows()
{
    watchedWindows.removeIf ([] (const auto& window) { return window == nullptr; });
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);

        if (window != this && ! watchedWindows.contains (window))
        {
            window->addMouseListener (&watch, true);
            watchedWindows.add (window);
        }
    }
}

void PointerTooltipWindow::timerCallback()
{
    // The framework's timer repeats until stopped. It is stopped before anything else so that a
    // new wait started below by act() stays running.
    stopTimer();

    // The component may have changed its tip, or lost it, while the pointer rested.
    if (underPointer != nullptr && getTipFor (*underPointer) != timing.getTip())
    {
        // Handled as a fresh arrival at the same spot, so the timing decides anew with the current
        // text instead of showing the old one.
        pointerOver (underPointer, timing.getPosition());
        return;
    }

    act (timing.restEnded (now()));
}

void PointerTooltipWindow::handleAsyncUpdate()
{
    watchWindows();

    // Hides only if the component left is still the one recorded as under the pointer. The null
    // test matters: with both pointers empty they would compare equal.
    if (leftFrom != nullptr && leftFrom == underPointer)
        pointerOver (nullptr, timing.getPosition());

    leftFrom = nullptr;
}

// Also called when the component becomes visible, which needs no action. The timing is told first,
// so its record agrees with the hidden window.
void PointerTooltipWindow::componentVisibilityChanged (juce::Component& component)
{
    if (! component.isVisible())
    {
        timing.tipGone (now());
        hideTip();
    }
}

void PointerTooltipWindow::componentBeingDeleted (juce::Component&)
{
    timing.tipGone (now());
    hideTip();
}

void PointerTooltipWindow::globalFocusChanged (juce::Component*)
{
    watchWindows();
}

// Together with setAccessible (false) this keeps the tip window out of what screen readers are
// offered.
std::unique_ptr<juce::AccessibilityHandler> PointerTooltipWindow::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
