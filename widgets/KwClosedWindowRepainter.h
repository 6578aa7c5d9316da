#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Repaints what a pop-up window (a tooltip, a menu, a dialog) uncovered, and the pop-up itself
    when it grows.

    Without a compositing window manager the area a pop-up window leaves on the windows below it
    is drawn again only once the display server's expose event is read, and the framework reads
    that event only together with the next event of the display: while the pointer rests, the
    pop-up's picture stays on screen. A watched window that hides, goes away, moves or shrinks
    (a tooltip changing to the next button's tip) therefore asks every other window of the
    program on screen to repaint the area it left. A watched window that grows repaints itself
    whole: the framework clips the repaint of a resized window to its old size, so the new part
    would wait for that expose event too.

    Message thread only.
*/
namespace KwClosedWindowRepainter
{
    /** Watches a pop-up window (a desktop component) until it is deleted; watching it twice is
        the same as once.
    */
    void watch (juce::Component& window);

    /** Repaints screenArea in every showing desktop window of the program except skip. */
    void repaintUncoveredArea (juce::Rectangle<int> screenArea, const juce::Component* skip = nullptr);
}
