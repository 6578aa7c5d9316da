/*
 * Changes two pieces of process state, the current folder and the font path variable, so that the
 * framework meets only names it can read. settle moves out of an unreadable current folder first,
 * because relative font folder names are resolved from wherever the process then stands.
 * settleFontFolders takes folder names from the variable or, when it names none, from the first
 * fonts.conf that can be read and parsed. readableFontFolders reduces these to readable trees
 * through gatherReadableTrees, and the result is written back to the variable.
 */
#include "platform/FrameworkReadings.h"

#include "frameworkinternals/base/FrameworkInternals.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace FrameworkReadings
{
namespace
{
    namespace FontScan = FrameworkInternals::FontScan;

    constexpr std::int64_t maxFontsConfBytes = 1 << 20;

    /** Far deeper than any font folder; a deeper tree is split at that depth. */
    constexpr std::size_t maxTreeDepth = 32;

    // realpath allocates its result when given no buffer, hence the free. An empty string means
    // the path could not be resolved.
    std::string realPathOf (const juce::File& folder)
    {
        std::unique_ptr<char, decltype (&std::free)> real (::realpath (NativePath::toBytes (folder).c_str(), nullptr), &std::free);
        return real != nullptr ? std::string (real.get()) : std::string();
    }

    /** A name of a fonts.conf or of $JUCE_FONT_PATH as the framework's scan takes it: "~/" is
        the home folder (another user's "~name" is not followed), a relative name is taken from
        the current folder.
    */
    juce::File expandFontFolderName (const juce::String& name, const juce::File& home)
    {
        if (name == "~" || name == "~/")
            return home;

        // "~/.fonts" becomes ".fonts" under home. Without a home folder the result is an empty
        // File, which the later steps drop.
        if (name.startsWith ("~/"))
            return home != juce::File() ? NativePath::resolve (name.substring (2), home) : juce::File();

        if (name.startsWithChar ('~'))
            return {};

        return NativePath::resolve (name);
    }

    /** Adds folder to clean when its whole tree holds only readable names and no loop, else
        the parts of its tree that do.
        @param chain  the real paths of the folders from the first one down to this one
        @returns true when the whole tree is readable
    */
    bool gatherReadableTrees (const juce::File& folder, std::vector<std::string>& chain, juce::Array<juce::File>& clean)
    {
        // chain already includes this folder, so the first folder has size 1 and one 32 levels
        // below it has 33 and is refused. Nothing is added for it, and the folders above it no
        // longer count as whole.
        if (chain.size() > maxTreeDepth)
            return false;

        // Collected apart from clean, because these parts are needed only if this folder turns out
        // not to be whole.
        juce::Array<juce::File> parts;
        bool whole = true;

        for (const auto& entry : FolderListing::list (folder, juce::File::findFilesAndDirectories))
        {
            // Checked before the folder test, since a single unreadable file name is enough to
            // rule out the folder holding it.
            if (NativePath::keepsBytes (entry.getFileName()))
            {
                whole = false;
                continue;
            }

            if (! NativePath::isFolder (entry))
                continue;

            const auto real = realPathOf (entry);

            // Only the folders above are compared, so two links side by side to the same folder
            // are no loop. In /a/b, a link to /a resolves to a path already in chain and is one.
            if (real.empty() || std::find (chain.begin(), chain.end(), real) != chain.end())
            {
                whole = false;
                continue;
            }

            chain.push_back (real);
            // The call stands left of && so that it still runs once whole is false; later siblings
            // must also deliver their clean parts.
            whole = gatherReadableTrees (entry, chain, parts) && whole;
            chain.pop_back();
        }

        // A whole folder stands for everything below it, so its parts are dropped. If A holds a
        // clean B and a C with an unreadable file name, A gives way to B, and fonts lying directly
        // in A are no longer covered.
        if (whole)
            clean.add (folder);
        else
            clean.addArray (parts);

        return whole;
    }

    /** The concatenated text directly inside an element. */
    juce::String textOf (const pugi::xml_node& element)
    {
        std::string bytes;

        // The parser can split text into several nodes, for example around a comment or a CDATA
        // section, so the pieces are joined. Text in nested elements is left out.
        for (const auto& child : element.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                bytes += child.value();

        return NativePath::toText (bytes.data(), bytes.size());
    }
}

void settle()
{
    leaveUnreadableCurrentFolder();
    settleFontFolders();
}

bool leaveUnreadableCurrentFolder()
{
    const auto current = NativePath::getCurrentFolder();

    // An empty File means the current folder could not be determined, which calls for the move
    // just as an unreadable name does.
    if (current != juce::File() && ! NativePath::keepsBytes (current.getFullPathName()))
        return false;

    return ::chdir ("/") == 0;
}

bool readFontConfFolders (const juce::MemoryBlock& fontsConf, const juce::File& home,
                          const juce::File& xdgDataHome, juce::Array<juce::File>& folders)
{
    pugi::xml_document document;
    // Cleared before parsing, so a failure leaves no folders from an earlier file behind.
    folders.clear();

    if (! document.load_buffer (fontsConf.getData(), fontsConf.getSize()))
        return false;

    for (const auto& dir : document.document_element().children (FontScan::folderElement))
    {
        const auto name = textOf (dir).trim();

        if (name.isEmpty())
            continue;

        // An "xdg" folder is dropped when there is no data home; any other prefix is treated as if
        // none were given.
        const auto folder = juce::String (dir.attribute ("prefix").value()) == FontScan::xdgPrefix
                                ? (xdgDataHome != juce::File() ? NativePath::resolve (name, xdgDataHome) : juce::File())
                                : expandFontFolderName (name, home);

        if (folder != juce::File())
            folders.add (folder);
    }

    return true;
}

juce::StringArray readableFontFolders (const juce::Array<juce::File>& folders)
{
    juce::StringArray readable;

    for (const auto& folder : folders)
    {
        if (folder == juce::File() || NativePath::keepsBytes (folder.getFullPathName()) || ! NativePath::isFolder (folder))
            continue;

        // Starting with the folder's own real path makes a link back to it count as a loop.
        std::vector<std::string> chain { realPathOf (folder) };
        juce::Array<juce::File> clean;
        gatherReadableTrees (folder, chain, clean);

        // A path containing a separator would be read back as two names. Only the listed path
        // matters; a separator in a subfolder's name does no harm while its parent is listed
        // whole.
        for (const auto& part : clean)
            if (! part.getFullPathName().containsAnyOf (FontScan::listSeparators))
                readable.addIfNotAlreadyThere (part.getFullPathName());
    }

    return readable;
}

void settleFontFolders()
{
    const auto home = NativePath::getHomeFolder();
    juce::Array<juce::File> folders;

    juce::StringArray named;
    named.addTokens (NativePath::environment (FontScan::listVariable), FontScan::listSeparators, {});
    named.removeEmptyStrings (true);

    for (const auto& name : named)
        folders.add (expandFontFolderName (name, home));

    // Decided by the names given, not by what survives: if the variable names only unusable
    // folders, fonts.conf is still not consulted.
    if (named.isEmpty())
    {
        const auto dataHome = NativePath::environment ("XDG_DATA_HOME");
        // A data home of nothing but white space counts as unset and gets the default, which is
        // expanded against home in the same way.
        const auto xdgDataHome = expandFontFolderName (dataHome.trimStart().isNotEmpty() ? dataHome : juce::String (FontScan::xdgDataHomeWhenBlank),
                                                       home);

        for (const auto* path : FontScan::configurationFiles)
        {
            juce::MemoryBlock bytes;

            // The first file that reads and parses ends the search, even if it names no folder;
            // one that fails either step passes on to the next.
            if (RegularFile::read (NativePath::resolve (path), maxFontsConfBytes, bytes) == RegularFile::Status::ok
                && readFontConfFolders (bytes, home, xdgDataHome, folders))
                break;
        }
    }

    auto readable = readableFontFolders (folders);

    if (readable.isEmpty())
        readable.add (FontScan::lastResortFolder);

    ::setenv (FontScan::listVariable, readable.joinIntoString (juce::String::charToString (FontScan::listSeparators[0])).toRawUTF8(), 1);
}
}
