/*
 * Checks folder listing and recursive removal against real entries in a scratch folder, many with
 * names that are not valid UTF-8. The helpers create files, folders and links with plain system
 * calls from raw byte strings, so no text conversion touches a name on its way to the disk.
 * Listings are turned back into sets of byte paths below the scratch root, so the comparisons do
 * not depend on listing order. The first test also reads listed files back, relying on makeFile
 * having stored each name as content.
 */
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
    /** Makes a file or folder under root by its raw bytes; a file holds its own name. */
    void makeFile (const std::string& root, const std::string& name)
    {
        const auto path = root + "/" + name;
        // O_EXCL makes a name that is already there fail the test instead of reusing its file.
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (fd, 0) << name;
        // The name is written with its folder part, so the content equals the path below root that
        // the read-back compares.
        ASSERT_EQ (::write (fd, name.data(), name.size()), (ssize_t) name.size());
        ::close (fd);
    }

    void makeFolder (const std::string& root, const std::string& name)
    {
        ASSERT_EQ (::mkdir ((root + "/" + name).c_str(), 0755), 0) << name;
    }

    void makeLink (const std::string& root, const std::string& name, const std::string& to)
    {
        // The target is stored as given and need not exist; a relative one is resolved from the
        // link's own folder.
        ASSERT_EQ (::symlink (to.c_str(), (root + "/" + name).c_str()), 0) << name;
    }

    /** The listed files' paths below root, as bytes, sorted. */
    std::set<std::string> namesBelow (const std::string& root, const juce::Array<juce::File>& files)
    {
        std::set<std::string> names;

        for (const auto& file : files)
        {
            const auto path = NativePath::toBytes (file);
            // Skips root and its slash: with root "/tmp/s" (6 bytes), "/tmp/s/a.pre" is cut at 7
            // to "a.pre". The min keeps substr from throwing on a path shorter than that.
            names.insert (path.substr (std::min (path.size(), root.size() + 1)));
        }

        return names;
    }

    using Names = std::set<std::string>;
}

TEST (FolderListing, ListsEveryNameUnderItsOwnBytes)
{
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get());
    makeFile (root, "a.pre");
    makeFile (root, "b\xe0.pre");                 // the names that overran the framework's listing
    makeFile (root, "\xc0\x80.jpg");
    makeFile (root, "\x80.PRE");
    makeFile (root, ".hidden.pre");
    makeFolder (root, "sub\xf0");
    makeFile (root, "sub\xf0/deep\xe0.pre");
    makeFolder (root, ".secret");
    makeFile (root, ".secret/inside.pre");
    makeLink (root, "link.pre", "a.pre");
    makeLink (root, "gone.pre", "nowhere");       // leads nowhere: listed as a file
    makeLink (root, "into", "sub\xf0");           // a folder link: listed, never entered

    const auto& folder = scratch.get();
    // "\x80.PRE" is absent because the pattern is matched by case, and the file in the subfolder
    // because this listing is not recursive.
    EXPECT_EQ (namesBelow (root, FolderListing::list (folder, juce::File::findFiles, "*.pre")),
               (Names { "a.pre", "b\xe0.pre", ".hidden.pre", "link.pre", "gone.pre" }));
    EXPECT_EQ (namesBelow (root, FolderListing::list (folder, juce::File::findFiles | juce::File::ignoreHiddenFiles, "*.pre;*.jpg")),
               (Names { "a.pre", "b\xe0.pre", "link.pre", "gone.pre", "\xc0\x80.jpg" }));
    EXPECT_EQ (namesBelow (root, FolderListing::list (folder, juce::File::findDirectories)),
               (Names { "sub\xf0", ".secret", "into" }));
    // ".secret/inside.pre" has no leading dot itself but drops out with its hidden folder. The
    // deep file appears once, not again below "into".
    EXPECT_EQ (namesBelow (root, FolderListing::list (folder, juce::File::findFiles | juce::File::ignoreHiddenFiles, "*.pre", true)),
               (Names { "a.pre", "b\xe0.pre", "link.pre", "gone.pre", "sub\xf0/deep\xe0.pre" }));
    EXPECT_EQ (namesBelow (root, FolderListing::list (folder, juce::File::findFiles, "*.pre", true)).count (".secret/inside.pre"), 1u);

    // What is listed opens under its own name.
    for (const auto& file : FolderListing::list (folder, juce::File::findFiles, "*", true))
    {
        juce::MemoryBlock bytes;
        const auto name = NativePath::toBytes (file).substr (root.size() + 1);

        if (name != "gone.pre")
        {
            ASSERT_EQ (RegularFile::read (file, 1000, bytes), RegularFile::Status::ok) << name;
            // Reading "link.pre" follows the link, so it yields the content of "a.pre".
            EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), name == "link.pre" ? "a.pre" : name);
        }
    }

    EXPECT_TRUE (FolderListing::list (scratch.getChildFile ("missing"), juce::File::findFilesAndDirectories).isEmpty());
    EXPECT_TRUE (FolderListing::list (juce::File(), juce::File::findFilesAndDirectories).isEmpty());
}

TEST (FolderListing, RemoveTreeTakesAnyNamesAndNeverFollowsALink)
{
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get());
    makeFolder (root, "outside");
    makeFile (root, "outside/precious");
    makeFolder (root, "tree\xe0");
    makeFile (root, "tree\xe0/\xc0.tmp");
    makeFolder (root, "tree\xe0/deeper\x80");
    makeFile (root, "tree\xe0/deeper\x80/\xff");
    // The target is absolute, so the link really reaches the outside folder from this depth.
    makeLink (root, "tree\xe0/deeper\x80/away", root + "/outside");

    EXPECT_TRUE (FolderListing::removeTree (scratch.get().getChildFile (NativePath::toText ("tree\xe0"))));
    EXPECT_NE (::access ((root + "/tree\xe0").c_str(), F_OK), 0);
    EXPECT_EQ (::access ((root + "/outside/precious").c_str(), F_OK), 0);

    makeLink (root, "a link", root + "/outside");
    EXPECT_TRUE (FolderListing::removeTree (scratch.getChildFile ("a link")));
    EXPECT_EQ (::access ((root + "/outside/precious").c_str(), F_OK), 0) << "a link is removed as a link";
    // A path that is already gone counts as removed, while an empty File is refused.
    EXPECT_TRUE (FolderListing::removeTree (scratch.getChildFile ("nothing here")));
    EXPECT_FALSE (FolderListing::removeTree (juce::File()));
}
