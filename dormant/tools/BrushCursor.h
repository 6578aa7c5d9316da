#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The brush tools' cursor pictures and the ring drawn in their place when a picture would be
    too large.
*/
namespace BrushCursor
{
    /** The ring picture: a transparent side x side picture with a circle at (3, 3) of
        ringDiameter - 6 stroked 4 pixels wide in black at alpha 100, then 2 pixels wide in white.
    */
    juce::Image makeRingPicture (int side, float ringDiameter);

    /** A picture of a dab: alpha = the dab value, white, or grey 150 where the value is at most
        greyBelowOrAt.
    */
    juce::Image makeDabPicture (const KwImageAlphaByte& dab, int greyBelowOrAt);

    /** The ring as drawn overlay: a circle of diameter around centre, a 2-pixel black line at
        alpha 100 under a 1-pixel white one.
    */
    void drawRing (juce::Graphics& g, juce::Point<float> centre, float diameter);
}
