#pragma once

#include <juce_core/juce_core.h>

/** The program's command line: a picture to open, or a "-r" batch job.

    A batch line is "-r", optional white space, then "input,output" or that pair enclosed as a
    whole in one pair of double quotes; everything after the first comma is the output path.
    Any other line is a picture path (double quotes around it removed).
*/
namespace CommandLine
{
    /** What a command line asks for. */
    struct Request
    {
        enum class Kind { nothing, batch, openPicture };

        Kind kind = Kind::nothing;
        juce::String inputPath;    ///< the batch input, or the picture to open
        juce::String outputPath;   ///< the batch output (empty when the line has no comma)
    };

    /** The command line as one text, the way the framework hands it over: the arguments after
        the program name joined by single spaces, an argument holding a space and not already
        quoted enclosed in double quotes. Each argument is read through NativePath::toText, so
        bytes that are not UTF-8 (a Latin-1 name) are kept, never taken for UTF-8.
    */
    juce::String joinArguments (int argc, const char* const* argv);

    /** Reads a command line (no file is looked at):
        1. an empty line asks for nothing;
        2. a line beginning with "-r" (lower-case) is a batch line: the "-r" is removed and white
           space trimmed; when the text begins with a double quote, all leading double quotes and
           then all leading backslashes are removed; when it ends with a double quote, that last
           character is removed; the input is the text before the first comma (all of it without
           one), the output the trimmed text after it;
        3. any other line is a picture path after the same quote cleaning, without trimming.
    */
    Request parse (const juce::String& commandLine);

    /** A path from the command line as the system takes it (NativePath::resolve): a relative
        path is taken from the current folder, "~" is an ordinary character and ".." is the
        parent of the folder the path so far names, links followed. An empty path, or one whose
        ".." follows something that is not a folder, gives an empty File.
    */
    juce::File toFile (const juce::String& path);

    /** True when the path is not empty and names an existing file or folder, or one the system
        refuses to look at for another reason than its absence (a folder on the way that may not
        be entered): a picture path is then opened, and its opening says why it cannot be read.
        Otherwise the line is ignored. The path's own bytes are asked for, so a name that is not
        UTF-8 is found.
    */
    bool namesSomething (const juce::String& path);
}
