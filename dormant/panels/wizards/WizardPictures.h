#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Pictures the wizards and palette panels draw for themselves (no embedded picture exists for
    them). Each is drawn once on first use and shared. Message thread.
*/
namespace WizardPictures
{
    /** A numbered step badge, 82 x 82: a turquoise disc with the number in white. */
    juce::Image stepBadge (int number);

    /** The ring drawn around a selected colour swatch, 22 x 22: white outline, transparent inside. */
    juce::Image selectionRing();

    /** A round page dot, 18 x 18: white (selected) or translucent grey. */
    juce::Image pageDot (bool selected);
}
