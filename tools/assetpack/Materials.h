#pragma once

#include "imaging/pixels/KwSmartPtr.h"

#include <juce_core/juce_core.h>

class KwImageAlphaByte;
class KwImageRgbaBytes;

/** The generated materials of the asset pack. Every picture is drawn deterministically from
    fixed seeds, so two runs give the same bytes.
*/
namespace AssetGen
{
    /** Paper styles 0 to 5: cold-pressed, rough, hot-pressed, laid, fibrous, heavy tooth.
        @returns a new opaque near-white picture or a null handle
                 for an unknown style or a refused size
    */
    KwRef<KwImageRgbaBytes> makePaper (int style, int width, int height);

    /** Scrapbook paper index (0 to 7): one of the paper styles dyed a colour: white, cream, kraft,
        sage, sky, blush, slate and charcoal, each with the grain of its style.
        @returns a new opaque picture or a null handle for an unknown index or a refused size
    */
    KwRef<KwImageRgbaBytes> makeScrapbookPaper (int index, int width, int height);

    /** The wash named name ("A10", "G22", ...): the A family are soft wet-in-wet blends, the G
        family granulating pigments with harder pools. Any name gives a wash; the name seeds it.
        @returns a new opaque picture or a null handle
    */
    KwRef<KwImageRgbaBytes> makeWash (const juce::String& name, int width, int height);

    /** The bloom numbered index: mid grey (128, neutral) with backrun shapes, darker inside
        (the painting lightens there) and a bright cauliflower rim (it darkens there).
        @returns a new mask or a null handle
    */
    KwRef<KwImageAlphaByte> makeBloom (int index, int width, int height);
}
