#pragma once

#include <juce_core/juce_core.h>

/** The names the window proposes when it saves a picture.

    Names are the system's bytes (held as NativePath text): they are joined with NativePath::child
    and checked with NativePath, so that a leading "~" stays an ordinary character and a name
    that is not UTF-8 is found under its own bytes.

    Thread: any; nothing here keeps state.
*/
namespace SaveNames
{
    /** True when nothing holds the name: no file, no folder and no link (even one leading nowhere). */
    bool isFree (const juce::File& file);

    /** The name a save dialog proposes for target: target itself when it is free, else the first
        free name of the batch job's series (PictureSaver::numberedName: "stem (1).ext",
        "stem (2).ext" ...). A target whose stem already ends in " (n)" (n a whole number from 1,
        written without leading zeros) counts on from n: for a taken "Big24 (1).jpg" the proposal
        is "Big24 (2).jpg" (or the next free one), never "Big24 (1) (1).jpg".
    */
    juce::File firstFree (const juce::File& target);
}
