/*
 * Joins the process arguments into one text, reads that text as a request, and turns its paths
 * into files. The parse step works on text alone, so the paths it hands out are still unresolved;
 * the later existence test resolves them first.
 */
#include "document/CommandLine.h"

#include "platform/NativePath.h"

#include <cerrno>
#include <sys/stat.h>

namespace CommandLine
{
namespace
{
    // Leading backslashes go only when a quote stood before them, so an unquoted path keeps its
    // own.
    juce::String removeQuotes (juce::String text)
    {
        if (text.startsWithChar ('"'))
        {
            while (text.startsWithChar ('"'))
                text = text.substring (1);

            while (text.startsWithChar ('\\'))
                text = text.substring (1);
        }

        if (text.endsWithChar ('"'))
            text = text.dropLastCharacters (1);

        return text;
    }
}

juce::String joinArguments (int argc, const char* const* argv)
{
    juce::String line;

    for (int i = 1; i < argc; ++i)
    {
        auto argument = NativePath::toText (argv[i]);

        if (argument.containsChar (' ') && ! argument.isQuotedString())
            argument = argument.quoted ('"');

        line << argument << ' ';
    }

    return line.trim();
}

Request parse (const juce::String& commandLine)
{
    Request request;

    if (commandLine.isEmpty())
        return request;

    if (commandLine.startsWith ("-r"))
    {
        const auto text = removeQuotes (commandLine.substring (2).trim());
        // For -r "in.jpg, out.png" the cleaned text is in.jpg, out.png: the input becomes in.jpg
        // and the output, trimmed, out.png.
        const int comma = text.indexOfChar (',');

        request.kind = Request::Kind::batch;
        request.inputPath = comma >= 0 ? text.substring (0, comma) : text;
        request.outputPath = comma >= 0 ? text.substring (comma + 1).trim() : juce::String();
        return request;
    }

    request.kind = Request::Kind::openPicture;
    request.inputPath = removeQuotes (commandLine);
    return request;
}

juce::File toFile (const juce::String& path)
{
    return NativePath::resolve (path);
}

bool namesSomething (const juce::String& path)
{
    const auto file = path.isNotEmpty() ? toFile (path) : juce::File();

    // An empty File also stands for a path that could not be resolved.
    if (file == juce::File())
        return false;

    // A name the system refuses to look at (a folder on the way that may not be entered) names
    // something too: opening it says why it cannot be read.
    struct stat info {};
    // errno is read only after stat has failed. EACCES or ELOOP therefore counts as something
    // there.
    return ::stat (NativePath::toBytes (file).c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}
}
