#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Places component with one string of four comma-separated expressions: left, top, right, bottom,
    in the parent's coordinates, e.g. "parent.width - 50 - 1, 10, left + 50, top + 50".

    The expressions may use integer constants, + - * / and parentheses, "parent.width" and
    "parent.height", "left" and "top" (this rectangle's own edges, inside the right and bottom
    expressions), "width" and "height" (the component's current size), and a sibling's component ID
    followed by .left .top .right .bottom .width or .height. An expression of constants only sets the
    bounds once; one that names something installs the framework's relative-rectangle positioner,
    which re-evaluates it whenever what it names moves or resizes.

    Add the component to its parent first: "parent" is resolved against the current parent.
*/
void setBoundsExpression (juce::Component& component, const juce::String& expression);
