#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Picture files cut short, one of each format the readers take, for the checks that a picture
    whose data ends early is kept with the rest filled and said to be so.
*/
namespace CutPictures
{
    /** One file written whole, then cut inside its pixel data past the truncation rule's eighth. */
    struct Cut
    {
        juce::File file;                   ///< the cut file
        juce::MemoryBlock wholeBytes;      ///< the file before it was cut
        KwRef<KwImageRgbaBytes> whole;     ///< the uncut file's picture, as read
        int height = 0;                    ///< its height
        TruncationRule::RowsRead rows;     ///< how far the cut file's data reaches, as its reader says
    };

    /** Writes cut.png, cut.jpg, cut.gif, cut.tif and cut.jra into folder: a photo-like picture
        (PNG, JPEG and JRA through the project's writers, GIF as 9-bit codes of a grey palette),
        and a grey TIFF whose directory comes before its strips, each cut to about three fifths
        of its bytes.
    */
    std::vector<Cut> write (const juce::File& folder);
}
