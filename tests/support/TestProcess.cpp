#include "support/TestProcess.h"

#include "platform/NativePath.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace TestProcess
{
Result run (const juce::File& executable, const juce::StringArray& arguments,
            const juce::File& home, const juce::File& workingFolder)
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto workingPath = NativePath::toBytes (workingFolder);
    posix_spawn_file_actions_addchdir_np (&actions, workingPath.c_str());

    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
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
