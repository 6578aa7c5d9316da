#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <string>
#include <vector>

/** Where tests find their fixtures and put their scratch files. */
namespace TestFiles
{
    /** The third-party conformance pictures: the first "shared/testdata" found beside the source
        folder or above it (a worktree sits deeper than the main checkout). When there is none,
        returns ../shared/testdata so that fixture() can name what is missing.
    */
    juce::File sharedTestData();

    /** Empty when sharedTestData() exists; else one line saying that the conformance pictures
        are missing and where they were looked for.
    */
    std::string missingSharedTestData();

    /** True when the environment asks for the conformance pictures (MORVANE_REQUIRE_CONFORMANCE
        is 1, as CI sets it): then their tests fail without them instead of being skipped.
    */
    bool sharedTestDataRequired();

    /** Thrown by fixture() when a file a test needs is absent; the test then fails with this
        message, which names the missing path.
    */
    struct MissingFixture : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    /** A file or folder of the shared conformance pictures, by its path inside sharedTestData().
        @throws MissingFixture naming the full path when it does not exist
    */
    juce::File fixture (const juce::String& relativePath);

    /** Returns `file` when it exists.
        @throws MissingFixture naming the full path when it does not
    */
    juce::File requireFixture (const juce::File& file);

    /** The project's source folder. */
    juce::File sourceDir();

    /** The build folder (where the asset pack and tools land). */
    juce::File binaryDir();

    /** A fresh empty folder that no other process or object can share: made atomically with a
        unique name (mkdtemp) in the temporary folder, removed with its contents when the object
        dies. A folder that cannot be made makes get() an empty File and fails the running test.
    */
    class ScratchFolder
    {
    public:
        ScratchFolder();
        ~ScratchFolder();
        ScratchFolder (const ScratchFolder&) = delete;
        ScratchFolder& operator= (const ScratchFolder&) = delete;

        const juce::File& get() const noexcept { return folder; }
        juce::File getChildFile (const juce::String& name) const { return folder.getChildFile (name); }

    private:
        juce::File folder;
    };

    /** The user a test runs a child as where a mode must bind it: root reads every file and
        writes into read-only folders, so a test run as root gives its child nobody's id (65534);
        -1 (the test's own user) otherwise.
    */
    int userModesBind();

    /** A fresh folder in /tmp (mode 0755, so every user reaches it) owned by userModesBind(),
        for a child run as that user; removed with its contents, whatever their modes, when the
        object dies.
    */
    class UserFolder
    {
    public:
        UserFolder();
        ~UserFolder();
        UserFolder (const UserFolder&) = delete;
        UserFolder& operator= (const UserFolder&) = delete;

        const juce::File& get() const noexcept { return folder; }
        juce::File getChildFile (const juce::String& name) const { return folder.getChildFile (name); }

    private:
        juce::File folder;
    };

    /** While it lives, this process acts as userModesBind() (its effective user and group,
        with no supplementary groups, in every thread), so that a mode binds an in-process test
        as it binds a user's program; where the test is not root, nothing changes. A file made
        meanwhile belongs to that user and needs a folder it may write (a UserFolder); the
        process is root again once it dies.
    */
    class ActingAsUser
    {
    public:
        ActingAsUser();
        ~ActingAsUser();
        ActingAsUser (const ActingAsUser&) = delete;
        ActingAsUser& operator= (const ActingAsUser&) = delete;

    private:
        std::vector<unsigned int> groups;
        bool acting = false;
    };

    /** A display name that no X server can answer: a socket path that is never made. Where
        DISPLAY is unset, the framework (and so the program) connects to ":0.0", which on a
        desktop is the user's own screen: a test that wants no display names this one.
    */
    inline const char* unreachableDisplay() { return "/nonexistent/morvane-no-display:0"; }

    /** Makes a unique folder (mkdtemp) inside `parent` whose name starts with `prefix`.
        @returns the new folder, or an empty File when it could not be made
    */
    juce::File makeUniqueFolder (const juce::File& parent, const juce::String& prefix);

    /** Gives the whole test process its own HOME, TMPDIR and XDG_RUNTIME_DIR under one unique
        folder and unsets XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME, so the
        per-user folder is private to this process; XDG_DATA_DIRS and XDG_CONFIG_DIRS name empty
        folders of it, so that no desktop entry or configuration of the system is read. The
        folder is removed when the object dies. Test executables make one in main() (through
        KnownEnvironment) before running any test.
    */
    class PrivateUserFolders
    {
    public:
        PrivateUserFolders();
        ~PrivateUserFolders();
        PrivateUserFolders (const PrivateUserFolders&) = delete;
        PrivateUserFolders& operator= (const PrivateUserFolders&) = delete;

        /** The process's HOME. */
        juce::File home() const { return root.getChildFile ("home"); }

    private:
        juce::File root;
    };
}

/** Begins a test that reads the third-party conformance pictures (TestFiles::fixture): where
    they are missing the test is skipped with the line that says so, or fails with it when
    TestFiles::sharedTestDataRequired().
*/
#define MORVANE_NEEDS_SHARED_TEST_DATA()                                          \
    if (const auto missingSharedTestData_ = TestFiles::missingSharedTestData();   \
        missingSharedTestData_.empty()) {}                                        \
    else if (TestFiles::sharedTestDataRequired())                                 \
        FAIL() << missingSharedTestData_ << " (MORVANE_REQUIRE_CONFORMANCE=1)";   \
    else                                                                          \
        GTEST_SKIP() << missingSharedTestData_
