#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pictures of the alerts, the pop-over list and the preferences box, at twice the size they
    are drawn at. Each is drawn once on first use and shared afterwards. Message thread.
*/
namespace KwDialogArtwork
{
    /** The application icon (the embedded "icon_png" resource), 1024 x 1024; a drawn stand-in of
        the same size when the program was built without it.
    */
    juce::Image applicationIcon();

    /** 194 x 62 pills: the alert's blue button, its pressed form and the grey button. */
    juce::Image blueButton();
    juce::Image blueButtonPressed();
    juce::Image greyButton();

    /** The pop-over row highlight, 516 x 72, a single grey (129, 129, 129). */
    juce::Image popoverRowHighlight();

    /** The pop-over separator line, 294 x 2: greys (60, 59, 64) above (96, 97, 100). */
    juce::Image popoverSeparator();

    /** The preferences box's rebuild bar, 386 x 62, dark grey, and its pressed form. */
    juce::Image darkBar();
    juce::Image darkBarPressed();
}
