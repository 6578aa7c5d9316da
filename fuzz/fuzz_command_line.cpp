// Feeds arbitrary bytes to everything that makes text of a name the system hands over: the bytes,
// cut at every 0, are the program's arguments (read as the command line and the batch job's
// paths) and the names of files and folders in a scratch folder (listed, swept of abandoned
// claims and temporaries, counted as presets, cleared as preset folders, read and written).
// Every name must come back as the bytes it was made of.
#include "FuzzTarget.h"

#include "document/BatchJob.h"
#include "document/CommandLine.h"
#include "document/PresetStore.h"
#include "layers/Layer.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/OwnedFolder.h"
#include "platform/RegularFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr std::size_t maxPieces = 24;
    constexpr std::size_t maxNameBytes = 255;

    /** One scratch folder for the whole run, emptied before every input and removed at exit
        (kept on the heap for good, so that it outlives every destructor run at exit).
    */
    const std::string& scratchFolder()
    {
        static const std::string* const folder = []
        {
            auto* made = new std::string ("/tmp/morvane-fuzz-names-XXXXXX");

            if (::mkdtemp (made->data()) == nullptr)
                made->clear();
            else
                std::atexit ([] { FolderListing::removeTree (juce::File (NativePath::toText (scratchFolder().c_str()))); });

            return made;
        }();

        return *folder;
    }

    void requireSameBytes (const std::string& bytes)
    {
        if (NativePath::toBytes (NativePath::toText (bytes.data(), bytes.size())) != bytes)
            __builtin_trap();
    }

    /** A piece as a file name: no separator, at most 255 bytes, never "." or "..". */
    std::string asName (std::string piece)
    {
        for (auto& c : piece)
            if (c == '/')
                c = '_';

        piece.resize (std::min (piece.size(), maxNameBytes));
        return piece.empty() || piece == "." || piece == ".." ? std::string() : piece;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& root = scratchFolder();

    if (root.empty() || size == 0)
        return 0;

    std::vector<std::string> pieces;
    std::string piece;

    for (std::size_t i = 1; i < size && pieces.size() < maxPieces; ++i)
    {
        if (data[i] == 0)
            pieces.push_back (std::move (piece)), piece.clear();
        else
            piece += (char) data[i];
    }

    if (pieces.size() < maxPieces)
        pieces.push_back (piece);

    // The arguments.
    std::vector<const char*> argv { "morvane" };

    for (const auto& p : pieces)
    {
        requireSameBytes (p);
        argv.push_back (p.c_str());
    }

    const auto request = CommandLine::parse (CommandLine::joinArguments ((int) argv.size(), argv.data()));
    const auto input = CommandLine::toFile (request.inputPath);
    CommandLine::namesSomething (request.inputPath);
    BatchJob::escapeForOneLine (input.getFullPathName() + CommandLine::toFile (request.outputPath).getFullPathName());

    // The names, made in the scratch folder's "EffectPresets" as files and folders by the bits of
    // the first byte, some as claims and temporaries of this program would be named.
    FolderListing::removeTree (juce::File (NativePath::toText (root.c_str())).getChildFile ("Morvane"));
    const auto appFolder = root + "/Morvane";
    const auto folder = appFolder + "/EffectPresets";
    ::mkdir (appFolder.c_str(), 0700);
    ::mkdir (folder.c_str(), 0700);
    std::vector<std::string> made;

    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        auto name = asName ((i % 3 == 1 ? "run-" : i % 3 == 2 ? ".morvane-" : "") + pieces[i]);

        if (name.empty())
            continue;

        const auto path = folder + "/" + name;
        const bool asFolder = ((data[0] >> (i % 8)) & 1) != 0;

        if (asFolder ? ::mkdir (path.c_str(), 0700) == 0
                     : ::close (::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)) == 0)
            made.push_back (path);
    }

    const juce::File presets (NativePath::toText (folder.c_str()));

    for (const auto& file : FolderListing::list (presets, juce::File::findFilesAndDirectories, "*", true))
    {
        const auto bytes = NativePath::toBytes (file);

        if (bytes.compare (0, folder.size() + 1, folder + "/") != 0)
            __builtin_trap();

        juce::MemoryBlock contents;
        RegularFile::read (file, 64, contents);
        BatchJob::escapeForOneLine (file.getFullPathName());
    }

    // Every name made is listed under its own bytes.
    const auto listed = FolderListing::list (presets, juce::File::findFilesAndDirectories);

    if ((std::size_t) listed.size() != made.size())
        __builtin_trap();

    Layer::folderHoldsPresets (presets);
    OwnedFolder::removeAbandoned (presets, "run");
    AtomicFileWriter::removeAbandonedTemporaries (presets);

    if (! made.empty())
        AtomicFileWriter::write (juce::File (NativePath::toText (made.front().c_str())),
                                 [] (juce::OutputStream& out) { return out.write ("x", 1); });

    PresetStore::upgradePresetFolders (juce::File (NativePath::toText (appFolder.c_str())));
    return 0;
}
