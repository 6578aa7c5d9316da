#pragma once

#include "app/TooltipTiming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The program's tooltips, driven by the pointer's events instead of a timer.

    The framework's tooltip window asks eight times a second where the pointer is, and listens
    to the whole desktop in a way that makes the framework ask ten times more: each question is
    a round trip to the display, for as long as the program runs. This one hears the pointer
    through a listener on each window of the desktop, and runs nothing between events but one
    timer, started by a move, that waits out the delay.

    It behaves as the framework's does (TooltipTiming): the tip of the component under the pointer
    (a juce::TooltipClient that no modal component blocks, while no button is held) shows once the
    pointer has rested on it for the delay, beside the pointer, placed and drawn by the look and
    feel; while a tip shows, or just after it went, a move onto another component shows that
    one's tip at once; a move off to a place without a tip, a press or a wheel hides it, and
    after a press no tip shows until the pointer moves. Windows that appear later are found when
    the pointer leaves a window or the keyboard moves to another component. Message thread only.
*/
class PointerTooltipWindow : public juce::Component,
                             private juce::Timer,
                             private juce::AsyncUpdater,
                             private juce::ComponentListener,
                             private juce::FocusChangeListener
{
public:
    /** Where the window reads the time, in milliseconds (a wrapping counter). */
    using Clock = std::function<juce::uint32()>;

    /** Each tip shows as a window of its own on the desktop, for the components of every window.
        @param delayMs  how long the pointer rests on a component before its tip shows
        @param clock    the time of each event and of each end of a wait; empty: the system's
                        millisecond counter. The wait itself is a timer: with a clock that runs
                        slower, a wait that ends before the rest is over by the clock waits again
    */
    explicit PointerTooltipWindow (int delayMs, Clock clock = {});
    ~PointerTooltipWindow() override;

    /** The tip on screen, or empty. */
    const juce::String& getTipShowing() const noexcept { return tipShowing; }

    /** A component's tip: its tooltip text, unless a mouse button is held, a modal component
        blocks it, or another process is in front. */
    static juce::String getTipFor (juce::Component& component);

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    float getDesktopScaleFactor() const override;

private:
    /** Hears the pointer on the windows it is put on, and on everything inside them. */
    struct PointerWatch : public juce::MouseListener
    {
        explicit PointerWatch (PointerTooltipWindow& w) : owner (w) {}

        void mouseEnter (const juce::MouseEvent& e) override  { owner.pointerAt (e); }
        void mouseMove (const juce::MouseEvent& e) override   { owner.pointerAt (e); }
        void mouseDrag (const juce::MouseEvent& e) override   { owner.pointerAt (e); }
        void mouseExit (const juce::MouseEvent& e) override   { owner.pointerLeft (e); }
        void mouseDown (const juce::MouseEvent& e) override   { owner.pointerPressed (e); }
        void mouseUp (const juce::MouseEvent& e) override     { owner.pointerAt (e); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { owner.wheelMoved(); }

        PointerTooltipWindow& owner;
    };

    void pointerAt (const juce::MouseEvent&);
    void pointerLeft (const juce::MouseEvent&);
    void pointerPressed (const juce::MouseEvent&);
    void wheelMoved();
    void pointerOver (juce::Component*, juce::Point<int> screenPosition);
    void act (TooltipTiming::Answer);
    juce::uint32 now() const;

    void showTip();
    void hideTip();
    void follow (juce::Component*);
    void watchWindows();

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void globalFocusChanged (juce::Component*) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    TooltipTiming timing;
    const Clock clock;
    PointerWatch watch { *this };
    juce::Array<juce::Component::SafePointer<juce::Component>> watchedWindows;
    juce::Component::SafePointer<juce::Component> underPointer, followed, leftFrom;
    juce::String tipShowing;

    JUCE_DECLARE_NON_COPYABLE (PointerTooltipWindow)
};
