#pragma once

#include <juce_core/juce_core.h>

/** The "-r" batch job: opens the input picture, puts a random effect with random settings over
    it, renders at full resolution and saves the result to the output path, never replacing an
    existing file (the first free name numbered " (n)" is used instead). It needs no display,
    window or message loop.

    The cache file "origBeforeEdit.tmp" that opening writes is deleted on every way out.

    Thread: one thread (the process's main thread).
*/
namespace BatchJob
{
    /** The exit statuses. */
    enum Status
    {
        written = 0,          ///< the painted picture was saved
        inputUnreadable = 2,  ///< the input exists but cannot be read as a picture
        outputNotWritten = 3  ///< the output could not be written
    };

    /** How a job ended. */
    struct Outcome
    {
        Status status = outputNotWritten;
        juce::File output;      ///< the file written (status written only)
        juce::String message;   ///< one line for the standard error stream
    };

    /** Runs one job.
        @param input   the picture to paint (an existing path; relative paths from the current folder)
        @param output  the path to save to; without an extension the input's is appended
    */
    Outcome run (const juce::String& input, const juce::String& output);
}
