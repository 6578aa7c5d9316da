/*
 * Finds installed applications that can open a picture, and turns their Exec lines into argument
 * arrays. The search walks the given folders in order, reads each entry file, and drops those that
 * are hidden, do not take PNG or JPEG, or have no program to run. Exec text stays raw in the entry
 * until buildArguments reads it, first its string escapes and then its quoting; doing either step
 * twice would eat backslashes. Folder order is precedence throughout, for entries as well as for
 * icons.
 */
#include "online/DesktopEntries.h"

#include "platform/AppFolders.h"
#include "platform/FolderListing.h"
#include "platform/LaunchedPrograms.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <algorithm>

namespace DesktopEntries
{
namespace
{
    constexpr juce::int64 maxEntryBytes = 256 * 1024;
}

// The user's own folder comes first because callers let earlier folders win. An unset or empty
// variable gives the two system defaults, and relative paths in the list are skipped.
juce::Array<juce::File> dataFolders()
{
    juce::Array<juce::File> folders { AppFolders::getDataHomeFolder() };

    auto dirs = NativePath::environment ("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = "/usr/local/share:/usr/share";

    for (auto& d : juce::StringArray::fromTokens (dirs, ":", {}))
        if (NativePath::isAbsolute (d))
            folders.add (NativePath::resolve (d));

    folders.removeAllInstancesOf (juce::File());
    return folders;
}

juce::Array<juce::File> applicationFolders()
{
    juce::Array<juce::File> result;
    for (auto& f : dataFolders())
        result.add (f.getChildFile ("applications"));
    return result;
}

bool readEntry (const juce::File& file, Entry& entry)
{
    juce::MemoryBlock bytes;

    if (RegularFile::read (file, maxEntryBytes, bytes) != RegularFile::Status::ok)
        return false;

    // Desktop entries are UTF-8; any other byte is kept rather than read past.
    juce::StringArray lines;
    lines.addLines (NativePath::toText (static_cast<const char*> (bytes.getData()), bytes.getSize()));

    // Other groups, such as desktop actions, may have their own Name and Exec, which would
    // overwrite the main ones if this flag did not shut them out. Within the group a repeated key
    // takes its last value.
    bool inGroup = false;
    juce::String type, hidden, noDisplay, mime;
    entry = {};
    entry.file = file;

    for (auto& raw : lines)
    {
        const auto line = raw.trim();
        if (line.startsWithChar ('['))
        {
            inGroup = line == "[Desktop Entry]";
            continue;
        }

        if (! inGroup || line.startsWithChar ('#') || ! line.containsChar ('='))
            continue;

        // Cutting at the first '=' keeps later ones in the value: "Exec=app --size=2" gives "app
        // --size=2". Keys must match exactly, so a translated "Name[de]" does not replace Name.
        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();

        if (key == "Type")             type = value;
        else if (key == "Name")        entry.name = value;
        else if (key == "Exec")        entry.exec = value;
        else if (key == "TryExec")     entry.tryExec = unescapeString (value);
        else if (key == "Icon")        entry.icon = value;
        else if (key == "Hidden")      hidden = value;
        else if (key == "NoDisplay")   noDisplay = value;
        else if (key == "MimeType")    mime = value;
    }

    entry.mimeTypes = juce::StringArray::fromTokens (mime, ";", {});
    entry.mimeTypes.removeEmptyStrings();

    // By now entry is filled in even when the result is false, so callers must go by the result
    // and not by the fields.
    return type == "Application" && hidden != "true" && noDisplay != "true" && entry.exec.isNotEmpty();
}

bool acceptsPictures (const Entry& entry)
{
    for (auto& m : entry.mimeTypes)
        if (m.trim().equalsIgnoreCase ("image/png") || m.trim().equalsIgnoreCase ("image/jpeg"))
            return true;

    return false;
}

juce::String unescapeString (const juce::String& value)
{
    juce::String result;

    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c != '\\' || p.isEmpty())
        {
            result << juce::String::charToString (c);
            continue;
        }

        // The character after the backslash is examined before it is consumed. A known escape is
        // skipped by the ++p below; the default case leaves it for the next turn. Thus two
        // backslashes and an n give a backslash and an n, not a newline, since the pair is used up
        // together.
        switch (*p)
        {
            case 's':  result << " ";  break;
            case 'n':  result << "\n"; break;
            case 't':  result << "\t"; break;
            case 'r':  result << "\r"; break;
            case '\\': result << "\\"; break;
            default:   result << "\\"; continue;   // not a string escape: the next level reads it
        }

        ++p;
    }

    return result;
}

juce::StringArray buildArguments (const juce::String& exec, const juce::File& file)
{
    // hasArg tells an empty quoted argument from no argument at all: "" adds an empty string,
    // while a run of spaces adds nothing. The path is inserted while splitting and is not itself
    // split, so --in=%f with /a b.png gives the single argument --in=/a b.png.
    juce::StringArray args;
    juce::String current;
    bool inQuotes = false, hasArg = false, placed = false;
    const auto line = unescapeString (exec);

    for (auto p = line.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inQuotes)
        {
            // Inside quotes a backslash escapes only '"', '`', '$' and itself.
            if (c == '"')
                inQuotes = false;
            else if (c == '\\' && ! p.isEmpty() && juce::String ("\"`$\\").containsChar (*p))
                current << juce::String::charToString (p.getAndAdvance());
            else
                current << juce::String::charToString (c);
            continue;
        }

        if (c == '"')
        {
            inQuotes = true;
            hasArg = true;
        }
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            if (hasArg)
                args.add (current);
            current.clear();
            hasArg = false;
        }
        else if (c == '%' && ! p.isEmpty())
        {
            // A dropped code such as %i leaves hasArg as it was, so standing alone it yields no
            // argument. A '%' at the very end of the line has no code and is kept as text.
            const auto code = p.getAndAdvance();
            if (code == '%')
            {
                current << "%";
                hasArg = true;
            }
            else if (code == 'f' || code == 'F' || code == 'u' || code == 'U')
            {
                current << file.getFullPathName();
                hasArg = true;
                placed = true;
            }
        }
        else
        {
            current << juce::String::charToString (c);
            hasArg = true;
        }
    }

    if (inQuotes)
        return {};

    if (hasArg)
        args.add (current);

    // Tested before the path is appended; otherwise a blank Exec line would return the picture's
    // path as the program to run.
    if (args.isEmpty())
        return {};

    if (! placed)
        args.add (file.getFullPathName());

    return args;
}

bool canRun (const Entry& entry)
{
    if (entry.tryExec.isNotEmpty() && LaunchedPrograms::findProgram (entry.tryExec) == juce::File())
        return false;

    // The path is a placeholder, needed because buildArguments takes a file; the lookup uses the
    // first argument alone.
    const auto arguments = buildArguments (entry.exec, juce::File ("/x"));
    return ! arguments.isEmpty() && LaunchedPrograms::findProgram (arguments[0]) != juce::File();
}

std::vector<Entry> findPictureApplications (const juce::Array<juce::File>& folders, const juce::File& ownExecutable)
{
    std::vector<Entry> found;
    juce::StringArray seenNames;

    for (auto& folder : folders)
    {
        if (! NativePath::isFolder (folder))
            continue;

        auto files = FolderListing::list (folder, juce::File::findFiles, "*.desktop");
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName() < b.getFileName(); });

        for (auto& file : files)
        {
            if (seenNames.contains (file.getFileName()))
                continue;

            // The name is recorded before the entry is read, so a rejected file still masks later
            // ones. That is how a user's copy with Hidden=true removes the system entry of the
            // same file name.
            seenNames.add (file.getFileName());
            Entry entry;

            if (! readEntry (file, entry) || ! acceptsPictures (entry))
                continue;

            // As a desktop's menu does: an entry whose program (or TryExec) is not there is
            // not offered.
            if (! canRun (entry))
                continue;

            const auto program = buildArguments (entry.exec, juce::File ("/x"))[0];
            if (NativePath::isAbsolute (program) && NativePath::resolve (program) == ownExecutable)
                continue;

            found.push_back (entry);
        }
    }

    return found;
}

juce::File findIconFile (const Entry& entry, const juce::Array<juce::File>& folders)
{
    if (entry.icon.isEmpty())
        return {};

    if (NativePath::isAbsolute (entry.icon))
    {
        const auto file = NativePath::resolve (entry.icon);
        return NativePath::isFile (file) ? file : juce::File();
    }

    // From here the icon is a bare name; a separator or ".." would point the search outside the
    // icon folders.
    if (entry.icon.containsAnyOf ("/\\") || entry.icon.contains (".."))
        return {};

    for (auto& data : folders)
    {
        const auto icons = data.getChildFile ("icons").getChildFile ("hicolor");

        // The order is the preference: 48 pixels first, then 32, then larger sizes. One data
        // folder is searched completely, pixmaps included, before the next, so a 256x256 icon in
        // the first folder beats a 48x48 one in the second.
        for (auto size : { "48x48", "32x32", "64x64", "128x128", "256x256" })
        {
            const auto f = NativePath::child (icons.getChildFile (size).getChildFile ("apps"), entry.icon + ".png");
            if (NativePath::isFile (f))
                return f;
        }

        const auto pixmap = NativePath::child (data.getChildFile ("pixmaps"), entry.icon + ".png");
        if (NativePath::isFile (pixmap))
            return pixmap;
    }

    return {};
}
}
