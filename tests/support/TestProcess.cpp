/*
 * Runs a program with a rebuilt environment, its output going to files in its home folder, and
 * turns its end into a result. The caller's callback runs between the start and the wait, which is
 * where the watching helpers belong. They follow a folder or file through inotify and wake every
 * 20 ms to see whether the child has ended. They only peek at the child's state and never reap it,
 * because run must still collect the exit status. The last function lays out a program and its
 * asset pack as an installation has them.
 */
#include "support/TestProcess.h"

#include "platform/AtomicFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "support/TestFiles.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace TestProcess
{
namespace
{
    using Strings = std::vector<char*>;

    // The file actions take effect in the child in the order they are added: the output files are
    // opened before the change of folder, while argv[0], if relative, is looked up after it.
    pid_t spawn (const Strings& argv, const Strings& envp, const std::string& out, const std::string& err, const std::string& work)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np (&actions, work.c_str());

        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno; any failure becomes -1, as
        // with a failed fork.
        const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy (&actions);
        return spawned == 0 ? pid : -1;
    }

    // Does the steps between fork and exec that spawn has no way to express: limits, another user,
    // a special standard error. The argument and environment arrays arrive ready made, since the
    // child of a threaded process must not allocate. Exit status 126 means that the preparation
    // failed, 127 that the program could not be executed.
    pid_t forkAndExec (const Strings& argv, const Strings& envp, const std::string& out, const std::string& err,
                       const std::string& work, const Options& options)
    {
        const pid_t pid = ::fork();

        if (pid != 0)
            return pid;

        // Only calls that are safe in the child of a threaded process from here on.
        const int inFd = ::open ("/dev/null", O_RDONLY);
        // Opened while the child still has the test's own user and folder, so the new user needs
        // no right to create files there.
        const int outFd = ::open (out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = ::open (err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        // The pipe is made in the child itself, so once its reading end is closed here no process
        // holds one.
        if (int unread[2]; options.closedStandardError && ::pipe (unread) == 0)
        {
            ::close (unread[0]);
            errFd = unread[1];
        }

        // A descriptor given by the caller wins over both the file and the closed pipe. The error
        // file has been created all the same and simply stays empty.
        if (options.standardError >= 0)
            errFd = options.standardError;

        if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2 (inFd, 0) < 0 || ::dup2 (outFd, 1) < 0 || ::dup2 (errFd, 2) < 0
            || ::chdir (work.c_str()) != 0)
            ::_exit (126);

        // The user id goes last: once root is given up, changing the groups would be refused.
        if (options.userId >= 0 && (::setgroups (0, nullptr) != 0 || ::setgid ((gid_t) options.userId) != 0
                                    || ::setuid ((uid_t) options.userId) != 0))
            ::_exit (126);

        // Set after the files are open and the user has changed, so the limits do not hinder that
        // preparation. A value above the present hard limit is refused to an ordinary user and
        // ends in 126.
        for (const auto& [resource, value] : options.limits)
        {
            const rlimit limit { (rlim_t) value, (rlim_t) value };

            if (::setrlimit (resource, &limit) != 0)
                ::_exit (126);
        }

        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }
}

Result run (const juce::File& executable, const juce::StringArray& arguments,
            const juce::File& home, const juce::File& workingFolder)
{
    // Default options meet every condition for spawn below and set no time limit.
    return run (executable, arguments, home, workingFolder, {});
}

Result run (const juce::File& executable, const juce::StringArray& arguments,
            const juce::File& home, const juce::File& workingFolder, const Options& options)
{
    Result result;
    NativePath::createFolder (home);

    // A map holds one value for each name, so later steps override earlier ones: inherited
    // variables, then the private folders, then the caller's variables, then the removals. A name
    // both set and removed in the options is therefore absent.
    std::map<std::string, std::string> environment;

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        const auto equals = entry.find ('=');

        // Split at the first equals sign only: "A=b=c" gives the name A and the value "b=c".
        if (equals != std::string::npos)
            environment[entry.substr (0, equals)] = entry.substr (equals + 1);
    }

    const auto folder = [&] (const char* name)
    {
        const auto f = NativePath::resolve (name, home);
        NativePath::createFolder (f);
        return NativePath::toBytes (f);
    };

    environment["HOME"] = NativePath::toBytes (home);
    environment["XDG_CONFIG_HOME"] = folder (".config");
    environment["XDG_DATA_HOME"] = folder (".local/share");
    environment["XDG_CACHE_HOME"] = folder (".cache");
    environment["XDG_STATE_HOME"] = folder (".local/state");
    environment["XDG_RUNTIME_DIR"] = folder ("run");
    // A test that wants a real display passes DISPLAY in options.environment, which is applied
    // after this.
    environment["DISPLAY"] = TestFiles::unreachableDisplay();
    environment.erase ("WAYLAND_DISPLAY");

    for (const auto& name : options.environment.getAllKeys())
        environment[name.toStdString()] = NativePath::toBytes (options.environment[name]);

    for (const auto& name : options.removedVariables)
        environment.erase (name.toStdString());

    std::vector<std::string> envText, argText;
    for (const auto& [key, value] : environment)
        envText.push_back (key + "=" + value);

    // The same text is the program's argv[0] and the path executed, so a relative invokedAs must
    // be valid from the working folder.
    argText.push_back (NativePath::toBytes (options.invokedAs.isNotEmpty() ? options.invokedAs : executable.getFullPathName()));
    for (const auto& a : arguments)
        argText.push_back (NativePath::toBytes (a));   // bytes kept by NativePath::toText go as themselves

    // Pointers are taken only once both string vectors are complete. A later push_back could move
    // the strings and leave these pointers dangling.
    std::vector<char*> envp, argv;
    for (auto& s : envText) envp.push_back (s.data());
    for (auto& s : argText) argv.push_back (s.data());
    envp.push_back (nullptr);
    argv.push_back (nullptr);

    // The names are fixed, so two runs at the same time need different home folders.
    const auto outFile = NativePath::child (home, "child-stdout.txt");
    const auto errFile = NativePath::child (home, "child-stderr.txt");

    // Another user must be able to reach the folders it is given.
    if (options.userId >= 0)
    {
        ::chown (NativePath::toBytes (home).c_str(), (uid_t) options.userId, (gid_t) options.userId);

        // Only folders change owner; files already in home keep theirs. The child's output files
        // need no change, as they are opened before the switch of user.
        for (const auto& f : FolderListing::list (home, juce::File::findDirectories, "*", true))
            ::chown (NativePath::toBytes (f).c_str(), (uid_t) options.userId, (gid_t) options.userId);
    }

    const auto outPath = NativePath::toBytes (outFile), errPath = NativePath::toBytes (errFile);
    const auto workPath = NativePath::toBytes (workingFolder);
    // Any option that needs work between fork and exec selects forkAndExec; the others, such as
    // variables or a time limit, work with either start.
    const pid_t pid = options.limits.empty() && options.userId < 0 && ! options.closedStandardError
                        && options.standardError < 0 ? spawn (argv, envp, outPath, errPath, workPath)
                                                                   : forkAndExec (argv, envp, outPath, errPath, workPath, options);

    // Nothing was started: exitCode stays -1, both texts stay empty and whileRunning is not
    // called.
    if (pid <= 0)
        return result;

    // The child has not been waited for yet, so its process id cannot have passed to another
    // process while the callback sends signals.
    if (options.whileRunning != nullptr)
        options.whileRunning ((int) pid);

    const auto since = juce::Time::getMillisecondCounterHiRes();
    int status = 0;

    if (options.killAfterSeconds > 0)
    {
        // Watched until it ends, or killed at the limit.
        bool killed = false;

        for (;;)
        {
            // Gives 0 while the child runs, its id once it has ended and been reaped.
            const auto ended = waitpid (pid, &status, WNOHANG);

            if (ended == pid || (ended < 0 && errno != EINTR))
                break;

            if (! killed && juce::Time::getMillisecondCounterHiRes() - since > options.killAfterSeconds * 1000.0)
            {
                ::kill (pid, SIGKILL);
                // The signal is sent once, but the loop goes on until waitpid has collected the
                // killed child. Its exit code is then 128 + 9 = 137.
                killed = true;
            }

            // Two milliseconds between looks, which is also about how much the measured time can
            // exceed the real one.
            const timespec pause { 0, 2 * 1000 * 1000 };
            ::nanosleep (&pause, nullptr);
        }
    }
    else
    {
        // A signal handler running in the test can interrupt the wait, which is then taken up
        // again.
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    }

    result.secondsAfterWhileRunning = (juce::Time::getMillisecondCounterHiRes() - since) / 1000.0;

    // Follows the shell's convention: a child ended by SIGTERM (15) gives 143.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : WIFSIGNALED (status) ? 128 + WTERMSIG (status) : -1;
    const auto readText = [] (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        RegularFile::read (file, 1 << 26, bytes);
        return NativePath::toText (static_cast<const char*> (bytes.getData()), bytes.getSize());
    };

    result.standardOutput = readText (outFile);
    result.standardError = readText (errFile);
    // Removed once read, so that a test listing home afterwards does not find them among the
    // child's own files.
    NativePath::removeFile (outFile);
    NativePath::removeFile (errFile);
    return result;
}

bool signalWhenATemporaryAppears (int processId, const juce::File& folder, int signalNumber)
{
    const auto isTemporary = [] (const char* name)
    {
        return juce::String (name).startsWith (AtomicFileWriter::temporaryPrefix)
            && juce::String (name).endsWith (AtomicFileWriter::temporarySuffix);
    };

    const int watch = ::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK);

    // Without a watch it gives up at once, so false does not prove that the child has ended.
    if (watch < 0 || ::inotify_add_watch (watch, NativePath::toBytes (folder).c_str(), IN_CREATE) < 0)
    {
        if (watch >= 0)
            ::close (watch);

        return false;
    }

    // One made before the watch began is in the listing.
    bool seen = false;

    // The listing has to follow the watch. The other way round, a file created between the two
    // would be in neither. One that shows up in both does no harm.
    for (const auto& entry : FolderListing::list (folder, juce::File::findFiles, "*", false))
        seen = seen || isTemporary (entry.getFileName().toRawUTF8());

    while (! seen)
    {
        // The 20 ms limit is there only to notice the child's end; an event wakes the poll at
        // once.
        pollfd ready { watch, POLLIN, 0 };

        if (::poll (&ready, 1, 20) > 0)
        {
            alignas (inotify_event) char events[4096];
            const auto length = ::read (watch, events, sizeof (events));

            // Records vary in length: a fixed header, then len bytes of name with its padding. A
            // failed read gives -1 and the loop does not run.
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events + at);
                seen = seen || (event->len > 0 && isTemporary (event->name));
                at += (ssize_t) (sizeof (inotify_event) + event->len);
            }

            // The child's end is checked only after a poll that found no event, so a creation
            // still queued when the child ended is not lost.
            continue;
        }

        // Ended without a temporary seen: nothing to signal (the child is left to be waited for).
        siginfo_t info {};

        // WNOWAIT leaves the ended child for run to reap. With WNOHANG the call also returns 0
        // while the child runs, and si_pid, zero from the start, tells the two apart.
        if (::waitid (P_PID, (id_t) processId, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == processId)
            break;
    }

    ::close (watch);
    return seen && ::kill (processId, signalNumber) == 0;
}

bool whileATemporaryIsThere (int processId, const juce::File& folder, const std::function<void()>& act)
{
    const auto temporaryIsThere = [&folder]
    {
        for (const auto& entry : FolderListing::list (folder, juce::File::findFiles, "*", false))
            if (entry.getFileName().startsWith (AtomicFileWriter::temporaryPrefix) && entry.getFileName().endsWith (AtomicFileWriter::temporarySuffix))
                return true;

        return false;
    };

    // Each round makes a new watch with its own listing, so a temporary that appeared between
    // rounds and is still there is found.
    for (;;)
    {
        // Seen by the watch, or already there; the child is only looked at, never signalled, here.
        if (! signalWhenATemporaryAppears (processId, folder, 0))
            return false;

        // Sending the stop does not mean that the child has stopped; the wait below establishes
        // that.
        if (::kill (processId, SIGSTOP) != 0)
            return false;

        siginfo_t info {};
        int waited = -1;

        // WEXITED is included so that a child which ended before the stop took effect also
        // finishes this wait. WNOWAIT again leaves its status for run.
        while ((waited = ::waitid (P_PID, (id_t) processId, &info, WSTOPPED | WEXITED | WNOWAIT)) != 0 && errno == EINTR) {}

        // Never left stopped, whatever happened: the caller waits for its end.
        if (waited != 0 || info.si_code != CLD_STOPPED)
        {
            ::kill (processId, SIGCONT);
            return false;
        }

        // Looked for again now that the child stands still, since it may have renamed or removed
        // the file between the event and the stop.
        const bool there = temporaryIsThere();

        if (there)
            act();

        ::kill (processId, SIGCONT);

        if (there)
            return true;
    }
}

OpenWatch::OpenWatch (const juce::File& file)
{
    // Make the watch before the child starts, and do not open the file in the test afterwards:
    // that open would count as well.
    watch = ::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK);

    if (watch >= 0 && ::inotify_add_watch (watch, NativePath::toBytes (file).c_str(), IN_OPEN) < 0)
    {
        ::close (watch);
        // Marks that there is no watch: waitForOpen then returns false at once and the destructor
        // closes nothing.
        watch = -1;
    }
}

OpenWatch::~OpenWatch()
{
    if (watch >= 0)
        ::close (watch);
}

bool OpenWatch::waitForOpen (int processId)
{
    while (watch >= 0)
    {
        pollfd ready { watch, POLLIN, 0 };

        // The events are queued from the watch's making on: one that came before the wait is read now.
        if (::poll (&ready, 1, 20) > 0)
        {
            alignas (inotify_event) char events[4096];
            const auto length = ::read (watch, events, sizeof (events));

            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events + at);

                // inotify also delivers events nobody asked for, such as a queue overflow, so the
                // mask is checked. Returning here drops the other events of this read.
                if ((event->mask & IN_OPEN) != 0)
                    return true;

                at += (ssize_t) (sizeof (inotify_event) + event->len);
            }

            continue;
        }

        siginfo_t info {};

        if (::waitid (P_PID, (id_t) processId, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == processId)
            return false;
    }

    return false;
}

juce::File placeBesidePack (const juce::File& program, const juce::File& folder)
{
    if (! NativePath::createFolder (folder))
        return {};

    const auto placed = NativePath::child (folder, program.getFileName());
    const auto from = NativePath::toBytes (program), to = NativePath::toBytes (placed);

    // Fails across file systems, for instance, and also when the name is already taken. In that
    // case the copy fails too, because of O_EXCL, and an existing file is never overwritten.
    if (::link (from.c_str(), to.c_str()) != 0)
    {
        juce::MemoryBlock bytes;

        // The limit is built as a 64-bit value because 2^31 does not fit in an int.
        if (RegularFile::read (program, std::int64_t (1) << 31, bytes) != RegularFile::Status::ok)
            return {};

        const int fd = ::open (to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
        // A short write counts as a failure, so a truncated program is never returned as placed.
        const bool written = fd >= 0 && ::write (fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize();

        // Closed before the caller can run the program: Linux refuses to execute a file that is
        // open for writing.
        if (fd >= 0)
            ::close (fd);

        if (! written)
            return {};
    }

    const auto pack = NativePath::toBytes (NativePath::child (TestFiles::binaryDir(), "Morvane.bin"));
    const auto besidePack = NativePath::toBytes (NativePath::child (folder, "Morvane.bin"));
    // An existing Morvane.bin in the folder makes this fail, and the empty File is returned
    // although the program itself has been placed. Use a fresh folder for each call.
    return ::symlink (pack.c_str(), besidePack.c_str()) == 0 ? placed : juce::File();
}
}
