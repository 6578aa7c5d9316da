/*
 * Locates the shared fixtures and gives tests folders, user identities and environment variables
 * of their own, undone by destructors where an object holds them. PrivateUserFolders comes first,
 * because it redirects TMPDIR, from which later scratch folders follow. UserFolder and
 * ActingAsUser both take their user from userModesBind(), so a folder and the process acting on it
 * agree on the owner. Setup failures inside a test are reported through gtest; those that would
 * leave the whole process in a wrong state abort it.
 */
#include "support/TestFiles.h"

#include "platform/FolderListing.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace TestFiles
{
namespace Paths
{
    // Written by the build into TestPaths.cpp, which no other source includes.
    extern const char* const source;
    extern const char* const binary;
}

juce::File sourceDir() { return juce::File (juce::String::fromUTF8 (Paths::source)); }
juce::File binaryDir() { return juce::File (juce::String::fromUTF8 (Paths::binary)); }

juce::File sharedTestData()
{
    // Walks upwards until a folder is its own parent, which is the file system root; the root
    // itself is not searched. From /w/a/b it tries /w/a/b, /w/a and /w.
    for (auto dir = sourceDir(); dir != dir.getParentDirectory(); dir = dir.getParentDirectory())
        if (dir.getChildFile ("shared/testdata").isDirectory())
            return dir.getChildFile ("shared/testdata");

    return sourceDir().getParentDirectory().getChildFile ("shared").getChildFile ("testdata");
}

std::string missingSharedTestData()
{
    if (sharedTestData().isDirectory())
        return {};

    return "the third-party conformance pictures are missing: no shared/testdata in "
           + sourceDir().getFullPathName().toStdString() + " or a folder above it";
}

bool sharedTestDataRequired()
{
    const char* required = std::getenv ("MORVANE_REQUIRE_CONFORMANCE");
    // Only the exact text "1" counts; "true" or an empty value leaves the pictures optional.
    return required != nullptr && std::strcmp (required, "1") == 0;
}

juce::File requireFixture (const juce::File& file)
{
    if (! file.exists())
        throw MissingFixture ("missing test fixture: " + file.getFullPathName().toStdString());

    return file;
}

juce::File fixture (const juce::String& relativePath)
{
    return requireFixture (sharedTestData().getChildFile (relativePath));
}

juce::File makeUniqueFolder (const juce::File& parent, const juce::String& prefix)
{
    std::string pattern = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();

    // mkdtemp replaces the six X in place, so pattern must be writable and holds the real name
    // afterwards. The folder gets mode 0700.
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (pattern);
}

ScratchFolder::ScratchFolder()
    : folder (makeUniqueFolder (juce::File::getSpecialLocation (juce::File::tempDirectory), "morvane-test-"))
{
    if (folder == juce::File())
        ADD_FAILURE() << "cannot make a scratch folder in "
                      << juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
}

ScratchFolder::~ScratchFolder()
{
    // The folder is an empty File when the constructor failed, and there is then nothing to
    // remove.
    if (folder != juce::File())
        FolderListing::removeTree (folder);   // any names, those that are not UTF-8 too
}

int userModesBind()
{
    // Looks at the effective user, so while an ActingAsUser is in force this gives -1: a nested
    // one does nothing, and a UserFolder made then already belongs to that user.
    return ::geteuid() == 0 ? 65534 : -1;
}

UserFolder::UserFolder()
{
    // Uses /tmp itself because the private TMPDIR lies below a 0700 folder that another user
    // cannot enter. mkdtemp's own 0700 is widened for the same reason.
    char name[] = "/tmp/morvane-user-XXXXXX";

    if (::mkdtemp (name) == nullptr || ::chmod (name, 0755) != 0
        || (userModesBind() >= 0 && ::chown (name, (uid_t) userModesBind(), (gid_t) userModesBind()) != 0))
        ADD_FAILURE() << "cannot make a folder another user reaches in /tmp";
    else
        folder = juce::File (name);
}

UserFolder::~UserFolder()
{
    if (folder == juce::File())
        return;

    // A folder a test left read-only keeps nothing of its contents.
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    for (const auto& inside : FolderListing::list (folder, juce::File::findDirectories, "*", true))
        ::chmod (inside.getFullPathName().toRawUTF8(), 0755);

    FolderListing::removeTree (folder);
}

ActingAsUser::ActingAsUser()
{
    const int user = userModesBind();

    if (user < 0)
        return;

    const int count = ::getgroups (0, nullptr);
    std::vector<gid_t> held ((size_t) juce::jmax (0, count));

    // The user id changes last, since dropping the groups and setting the group id still need
    // root.
    if (count < 0 || ::getgroups (count, held.data()) != count || ::setgroups (0, nullptr) != 0
        || ::setegid ((gid_t) user) != 0 || ::seteuid ((uid_t) user) != 0)
    {
        ADD_FAILURE() << "cannot act as user " << user << ": " << std::strerror (errno);
        ::seteuid (0);
        ::setegid (0);
        ::setgroups (held.size(), held.data());
        return;
    }

    groups.assign (held.begin(), held.end());
    acting = true;
}

ActingAsUser::~ActingAsUser()
{
    if (! acting)
        return;

    const std::vector<gid_t> held (groups.begin(), groups.end());

    // Root comes back first, because the other two calls need it. A process left as the wrong user
    // would falsify every later test, so failure aborts.
    if (::seteuid (0) != 0 || ::setegid (0) != 0 || ::setgroups (held.size(), held.data()) != 0)
    {
        std::fprintf (stderr, "cannot act as root again: %s\n", std::strerror (errno));
        std::abort();
    }
}

PrivateUserFolders::PrivateUserFolders()
{
    const char* tmp = std::getenv ("TMPDIR");
    root = makeUniqueFolder (juce::File (tmp != nullptr && *tmp != 0 ? tmp : "/tmp"), "morvane-tests-");

    if (root == juce::File())
    {
        std::fprintf (stderr, "cannot make a private folder for the tests\n");
        std::abort();
    }

    for (auto* name : { "home", "tmp", "run", "data-dirs", "config-dirs" })
        root.getChildFile (name).createDirectory();

    ::chmod (root.getChildFile ("run").getFullPathName().toRawUTF8(), 0700);
    ::setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_RUNTIME_DIR", root.getChildFile ("run").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_DIRS", root.getChildFile ("data-dirs").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_DIRS", root.getChildFile ("config-dirs").getFullPathName().toRawUTF8(), 1);

    // Without these variables, programs following the XDG convention fall back to folders under
    // HOME, which is now the private one.
    for (auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        ::unsetenv (name);
}

PrivateUserFolders::~PrivateUserFolders()
{
    // The environment variables are not put back and name removed folders from here on, so this
    // object must outlive every test.
    FolderListing::removeTree (root);
}
}
