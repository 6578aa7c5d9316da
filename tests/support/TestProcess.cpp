#include "support/TestProcess.h"

#include "platform/NativePath.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace TestProcess
{
namespace
{
    using Strings = std::vector<char*>;

    pid_t spawn (const Strings& argv, const Strings& envp, const std::string& out, const std::string& err, const std::string& work)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np (&actions, work.c_str());

        pid_t pid = 0;
        const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy (&actions);
        return spawned == 0 ? pid : -1;
    }

    pid_t forkAndExec (const Strings& argv, const Strings& envp, const std::string& out, const std::string& err,
                       const std::string& work, const Options& options)
    {
        const pid_t pid = ::fork();

        if (pid != 0)
            return pid;

        // Only calls that are safe in the child of a threaded process from here on.
        const int inFd = ::open ("/dev/null", O_RDONLY);
        const int outFd = ::open (out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open (err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2 (inFd, 0) < 0 || ::dup2 (outFd, 1) < 0 || ::dup2 (errFd, 2) < 0
            || ::chdir (work.c_str()) != 0)
            ::_exit (126);

        if (options.userId >= 0 && (::setgroups (0, nullptr) != 0 || ::setgid ((gid_t) options.userId) != 0
                                    || ::setuid ((uid_t) options.userId) != 0))
            ::_exit (126);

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
    return run (executable, arguments, home, workingFolder, {});
}

Result run (const juce::File& executable, const juce::StringArray& arguments,
            const juce::File& home, const juce::File& workingFolder, const Options& options)
{
    Result result;
    home.createDirectory();

    std::map<std::string, std::string> environment;

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        const auto equals = entry.find ('=');

        if (equals != std::string::npos)
            environment[entry.substr (0, equals)] = entry.substr (equals + 1);
    }

    const auto folder = [&] (const char* name)
    {
        const auto f = home.getChildFile (name);
        f.createDirectory();
        return f.getFullPathName().toStdString();
    };

    environment["HOME"] = home.getFullPathName().toStdString();
    environment["XDG_CONFIG_HOME"] = folder (".config");
    environment["XDG_DATA_HOME"] = folder (".local/share");
    environment["XDG_CACHE_HOME"] = folder (".cache");
    environment["XDG_STATE_HOME"] = folder (".local/state");
    environment["XDG_RUNTIME_DIR"] = folder ("run");
    environment.erase ("DISPLAY");
    environment.erase ("WAYLAND_DISPLAY");

    std::vector<std::string> envText, argText;
    for (const auto& [key, value] : environment)
        envText.push_back (key + "=" + value);

    argText.push_back (executable.getFullPathName().toStdString());
    for (const auto& a : arguments)
        argText.push_back (NativePath::toBytes (a));   // bytes kept by NativePath::toText go as themselves

    std::vector<char*> envp, argv;
    for (auto& s : envText) envp.push_back (s.data());
    for (auto& s : argText) argv.push_back (s.data());
    envp.push_back (nullptr);
    argv.push_back (nullptr);

    const auto outFile = home.getChildFile ("child-stdout.txt");
    const auto errFile = home.getChildFile ("child-stderr.txt");

    // Another user must be able to reach the folders it is given.
    if (options.userId >= 0)
    {
        ::chown (home.getFullPathName().toRawUTF8(), (uid_t) options.userId, (gid_t) options.userId);

        for (const auto& f : home.findChildFiles (juce::File::findDirectories, true, "*"))
            ::chown (f.getFullPathName().toRawUTF8(), (uid_t) options.userId, (gid_t) options.userId);
    }

    const auto outPath = outFile.getFullPathName().toStdString(), errPath = errFile.getFullPathName().toStdString();
    const auto workPath = NativePath::toBytes (workingFolder);
    const pid_t pid = options.limits.empty() && options.userId < 0 ? spawn (argv, envp, outPath, errPath, workPath)
                                                                   : forkAndExec (argv, envp, outPath, errPath, workPath, options);

    if (pid <= 0)
        return result;

    int status = 0;
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : WIFSIGNALED (status) ? 128 + WTERMSIG (status) : -1;
    result.standardOutput = outFile.loadFileAsString();
    result.standardError = errFile.loadFileAsString();
    outFile.deleteFile();
    errFile.deleteFile();
    return result;
}
}
