// Feeds arbitrary bytes to everything that makes text of a name the system hands over: the bytes,
// cut at every 0, are the program's arguments (read as the command line and the batch job's
// paths, from a current folder named by one of them), the names of files and folders in a
// scratch folder (listed, swept of abandoned claims and temporaries, counted as presets, cleared
// as preset folders, read and written, walked as font folders), and the environment the program
// reads (HOME and its user-dirs.dirs, the XDG folders, MORVANE_ASSET_PACK, a log's name).
// Every name must come back as the bytes it was made of, and nothing handed to the framework may
// hold a byte it would read as UTF-8.
#include "FuzzTarget.h"

#include "document/BatchJob.h"
#include "document/CommandLine.h"
#include "document/PresetStore.h"
#include "layers/Layer.h"
#include "imaging/assetpack/AssetPack.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/FrameworkReadings.h"
#include "platform/LogFile.h"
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

    /** A folder made under parent for a piece (the piece as a name, else "_"). */
    std::string makeFolderFor (const std::string& parent, const std::string& piece)
    {
        const auto name = asName (piece);
        const auto path = parent + "/" + (name.empty() ? std::string ("_") : name);
        ::mkdir (parent.c_str(), 0700);
        ::mkdir (path.c_str(), 0700);
        return path;
    }

    /** An empty File, or one named by an absolute path. */
    void requireAbsoluteOrNone (const juce::File& file)
    {
        if (file != juce::File() && ! NativePath::isAbsolute (file.getFullPathName()))
            __builtin_trap();
    }

    /** Sets the variables the program reads to pieces for its lifetime, then puts them back. */
    class HostileEnvironment
    {
    public:
        HostileEnvironment (const std::vector<std::string>& pieces, const std::string& home)
        {
            set ("HOME", home);

            const char* const names[] = { "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "MORVANE_ASSET_PACK" };

            for (std::size_t i = 0; i < std::size (names); ++i)
                set (names[i], pieces[i % pieces.size()]);
        }

        ~HostileEnvironment()
        {
            for (const auto& [name, value] : saved)
                value.first ? ::setenv (name.c_str(), value.second.c_str(), 1) : ::unsetenv (name.c_str());
        }

    private:
        std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;

        void set (const char* name, const std::string& value)
        {
            const char* before = std::getenv (name);
            saved.push_back ({ name, { before != nullptr, before != nullptr ? before : "" } });
            ::setenv (name, value.c_str(), 1);
        }
    };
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

    // The current folder: one named by the last piece. Relative arguments are taken from there.
    // It, the home folder and the log below lie in "env", emptied before every input.
    const auto env = root + "/env";
    FolderListing::removeTree (juce::File (NativePath::toText (env.c_str())));
    ::mkdir (env.c_str(), 0700);
    const auto folderBefore = NativePath::toBytes (NativePath::getCurrentFolder());
    const auto current = makeFolderFor (env + "/cwd", pieces.back());

    if (::chdir (current.c_str()) != 0 || NativePath::toBytes (NativePath::getCurrentFolder()) != current)
        __builtin_trap();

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
    BatchJob::inputIsThere (request.inputPath);
    BatchJob::escapeForOneLine (input.getFullPathName() + CommandLine::toFile (request.outputPath).getFullPathName());
    requireAbsoluteOrNone (input);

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

    // The same names as font folders: what the framework's font scan is handed holds none that
    // is not UTF-8.
    for (const auto& fontFolder : FrameworkReadings::readableFontFolders ({ presets }))
        if (NativePath::keepsBytes (fontFolder))
            __builtin_trap();

    // The environment: a home folder named by the first piece, whose user-dirs.dirs is the whole
    // input, and the other variables holding pieces as they are.
    {
        const auto home = makeFolderFor (env + "/home", pieces.front());
        ::mkdir ((home + "/.config").c_str(), 0700);
        const int dirs = ::open ((home + "/.config/user-dirs.dirs").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        [[maybe_unused]] const auto written = dirs >= 0 ? ::write (dirs, data, size) : 0;
        ::close (dirs);

        const HostileEnvironment environment (pieces, home);

        if (NativePath::toBytes (NativePath::getHomeFolder()) != home)
            __builtin_trap();

        for (const auto& known : { AppFolders::getUserDataFolder(), AppFolders::getPicturesFolder(), AppFolders::getDocumentsFolder(),
                                   AppFolders::getApplicationFolder(), AppFolders::getCrashDumpFolder(), AppFolders::getCacheFolder(),
                                   AppFolders::getRuntimeFolder(), findAssetPackFile() })
            requireAbsoluteOrNone (known);

        // A fonts.conf made of the input names folders the way the framework's scan would.
        juce::Array<juce::File> fontFolders;
        FrameworkReadings::readFontConfFolders (juce::MemoryBlock (data, size), NativePath::getHomeFolder(),
                                                juce::File (NativePath::toText (current.c_str())), fontFolders);

        // A log named by a piece (the window's MORVANE_LOG), written under its own bytes.
        if (const auto logName = asName (pieces[pieces.size() / 2]); ! logName.empty())
        {
            const auto logPath = makeFolderFor (env, "logs") + "/" + logName;
            LogFile log (juce::File (NativePath::toText (logPath.c_str())), NativePath::toText (pieces.front().c_str()));
            log.logMessage (NativePath::toText (pieces.back().c_str()));
            struct stat info {};

            if (::stat (logPath.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
                __builtin_trap();
        }
    }

    // A current folder whose name is not UTF-8 is left for one the framework can read.
    FrameworkReadings::leaveUnreadableCurrentFolder();

    if (NativePath::keepsBytes (NativePath::getCurrentFolder().getFullPathName()))
        __builtin_trap();

    if (::chdir (folderBefore.c_str()) != 0)
        __builtin_trap();

    return 0;
}
