#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the canvas keeps of one pointer (mouse or finger) that is down, in view pixels.

    A plain copy of the parts of a framework mouse event that the tools use, so gestures can be
    fed and tested without a window.
*/
struct PointerRecord
{
    /** The framework's index of the input source (0 for the mouse and the first finger). */
    int sourceIndex = 0;

    /** Where the pointer is now. */
    juce::Point<int> position;

    /** Where it was pressed. */
    juce::Point<int> pressPosition;

    /** 1 for a single click, 2 or more for a double click. */
    int clickCount = 1;
};
