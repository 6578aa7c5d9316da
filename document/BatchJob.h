#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The "-r" batch job: opens the input picture, puts a random effect with random settings over
    it, renders at full resolution and saves the result to the output path, never replacing
    anything: when the name is taken the first free name numbered " (n)" is claimed instead,
    atomically, so jobs running at the same time each write a file of their own. It needs no
    display, window or message loop.

    The job keeps its pictures in memory: it writes no picture cache file. A JPEG output is
    encoded on a thread of its own while the render paints the later rows, with the bytes a save
    of the whole painted picture writes.

    Thread: one thread (the process's main thread), which also waits for the encoder.
*/
namespace BatchJob
{
    /** The exit statuses. */
    enum Status
    {
        written = 0,          ///< the painted picture was saved
        inputUnreadable = 2,  ///< the input cannot be read as a picture, may not be read, or does not exist
        outputNotWritten = 3, ///< the output could not be written
        outOfMemory = 4       ///< memory ran out while reading, painting or writing; nothing was written
    };

    /** How a job ended. */
    struct Outcome
    {
        Status status = outputNotWritten;
        juce::File output;      ///< the file written (status written only)
        juce::String message;   ///< one line for the standard error stream (control characters
                                ///< and backslashes in the paths it names are escaped)
    };

    /** Takes a line the job says before its last (without a newline). */
    using Warn = std::function<void (const juce::String& line)>;

    /** Runs one job.

        In a program that armed OutputSignals, the line that names the file written ("morvane:
        wrote PATH", the free name the writer chose) is settled with the rename, so an ending
        signal at any moment after it says that line (AtomicFileWriter::LineForOutput), naming
        the file where its folder is then.

        @param input   the picture to paint (an existing path), taken as the system takes it
                       (CommandLine::toFile: relative to the current folder, "~" an ordinary
                       character, ".." through the folder a link leads to)
        @param output  the path to save to, taken the same way; without an extension the input's
                       is appended; a path ending in a separator (or in "." or "..") names a
                       folder and is refused
        @param warn    called before the paint with each warning line: "morvane: warning: INPUT
                       ends early: R of H rows read, the rest is filled" when the input's data
                       ended early (PictureOpener::describeEarlyEnd), and the asset pack's
                       warning (assetPackWarning) when it is missing or damaged (the picture is
                       painted all the same)
    */
    Outcome run (const juce::String& input, const juce::String& output, const Warn& warn = {});

    /** True when a job runs for this input: it exists, or looking at it fails for another
        reason than its absence (a folder on the way that may not be entered, a link loop), which
        the job then says. An empty path, a missing file or folder on the way, or a link leading
        nowhere is not there: the command line then runs no job.
    */
    bool inputIsThere (const juce::String& input);

    /** What a job would say of an input that is not there (inputIsThere false): status
        inputUnreadable and "morvane: cannot read PATH: it does not exist". A launch that runs
        no job for it and cannot start a window of its own either says this.
    */
    Outcome missingInput (const juce::String& input);

    /** text on one line: backslashes doubled, newline, carriage return and tab written as \n, \r
        and \t, and as \xHH, one for each byte: any other control character's UTF-8 bytes and
        every byte of a name that is not UTF-8 (kept by NativePath::toText), so that the line
        names the file's bytes exactly.
    */
    juce::String escapeForOneLine (const juce::String& text);
}
