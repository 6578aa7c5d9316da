#pragma once

#include "document/PictureDocument.h"

#include <juce_core/juce_core.h>

/** What the window says of a picture file it read, whichever way the file came (the open
    dialog, a launch, a second launch's hand-over, a drop).

    Every route reads through PictureDocument::read and takes its words from here, so each reason
    the reader gives reaches every route with the same words, and a reason it learns to give is
    said by all of them once it has its text below.

    Thread: any; nothing here keeps state.
*/
namespace OpeningAlert
{
    /** Why a picture read cannot become the document, as one sentence naming the file, in the
        words the command-line programs use (PictureOpener::whyNotOpened): 'The file "NAME" does
        not exist.', '... could not be opened: permission denied.' (also for a folder on the way
        that may not be entered), '...: the picture is too large.' (more pixels than the shared
        cap, or a file over the size the reader takes), '...: out of memory.', the system's own
        reason ('...: too many levels of symbolic links.'), '... could not be opened as a
        picture.' (a folder, a fifo, bytes that decode to no picture).
        @param read  what PictureDocument::read gave; one that opened (its picture was refused
                     later) gives '... could not be opened.'
    */
    juce::String whyNotOpened (const PictureDocument::ReadPicture& read);

    /** What is said of a picture once it has become the document: empty for one read whole;
        for one whose data ended early, 'The file "NAME" ends early: R of H rows were read, the
        rest is filled.' (rows as the file stores them).
    */
    juce::String afterOpening (const PictureDocument::ReadPicture& read);
}
