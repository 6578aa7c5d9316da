/*
 * Starts programs with posix_spawnp, reports how they ended, and searches a colon-separated path
 * for executables. start turns the arguments into bytes, spawns the child and hands its pid and
 * handler to one Reaper, made at the first successful start. The Reaper's timer polls the pids
 * with waitpid and calls the handlers of those that have ended. findProgram shares no state with
 * this, and start leaves its own lookup to posix_spawnp.
 */
#include "platform/LaunchedPrograms.h"

#include "platform/NativePath.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace LaunchedPrograms
{
namespace
{
    /** The started programs and the timer that collects them; deleted when the framework shuts
        down (the programs still running are then left to the system, which collects them once
        this process has ended).
    */
    class Reaper : private juce::Timer,
                   private juce::DeletedAtShutdown
    {
    public:
        ~Reaper() override
        {
            stopTimer();
            clearSingletonInstance();
        }

        void add (pid_t pid, ExitHandler onExit)
        {
            running.push_back ({ pid, std::move (onExit) });

            if (! isTimerRunning())
                startTimer (200);
        }

        int size() const noexcept { return (int) running.size(); }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Reaper)

    private:
        struct Program
        {
            pid_t pid;
            ExitHandler onExit;
        };

        std::vector<Program> running;

        void timerCallback() override
        {
            // Handlers are moved here before any is called: one that calls start pushes into
            // running, which would invalidate the iterator of the loop below.
            std::vector<std::pair<ExitHandler, int>> ended;

            for (auto it = running.begin(); it != running.end();)
            {
                int status = 0;
                const auto result = ::waitpid (it->pid, &status, WNOHANG);

                if (result == 0)
                {
                    ++it;
                    continue;
                }

                // A program collected elsewhere (result -1) has ended all the same.
                const int exitStatus = result < 0 ? 0
                                     : WIFEXITED (status) ? WEXITSTATUS (status)
                                     : WIFSIGNALED (status) ? 128 + WTERMSIG (status) : 0;
                // An exit with 3 is passed on as 3, an end by signal 9 as 128 + 9 = 137.
                ended.emplace_back (std::move (it->onExit), exitStatus);
                it = running.erase (it);
            }

            // Stopped before the handlers run, so that a start made by one of them finds the timer
            // idle and add sets it going again.
            if (running.empty())
                stopTimer();

            // The handlers may start further programs or show a window: they run last.
            for (auto& [handler, exitStatus] : ended)
                if (handler != nullptr)
                    handler (exitStatus);
        }
    };

    JUCE_IMPLEMENT_SINGLETON (Reaper)
}

bool start (const juce::StringArray& arguments, ExitHandler onExit)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    // These strings own the characters argv points to. They must all be in place before the first
    // pointer is taken, and must outlive the spawn call.
    std::vector<std::string> texts;
    texts.reserve ((size_t) arguments.size());

    for (const auto& argument : arguments)
        texts.emplace_back (NativePath::toBytes (argument));

    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    // The system finds the end of the arguments by this null pointer.
    argv.push_back (nullptr);

    // The child starts with the default signal handlers and an empty signal mask, whatever this
    // process has set up for itself (the crash handler).
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // The error comes back as the return value, not through errno, and pid means something only
    // when it is 0.
    const int error = ::posix_spawnp (&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy (&attributes);

    if (error != 0)
        return false;

    Reaper::getInstance()->add (pid, std::move (onExit));
    return true;
}

namespace
{
    bool isExecutableFile (const juce::File& file)
    {
        const auto bytes = NativePath::toBytes (file);
        struct stat info {};
        // access alone is not enough: X_OK also succeeds for a folder that may be entered.
        return ::stat (bytes.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (bytes.c_str(), X_OK) == 0;
    }
}

juce::File findProgram (const juce::String& name, const juce::String& searchPath)
{
    if (name.isEmpty())
        return {};

    if (NativePath::isAbsolute (name))
    {
        const auto file = NativePath::resolve (name);
        return isExecutableFile (file) ? file : juce::File();
    }

    if (name.containsChar ('/'))
        return {};

    // The first match wins. An empty entry, as in "/bin::/usr/bin", is not absolute and is passed
    // over too.
    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", {}))
        if (NativePath::isAbsolute (folder))
            if (const auto file = NativePath::child (NativePath::resolve (folder), name); isExecutableFile (file))
                return file;

    return {};
}

juce::File findProgram (const juce::String& name)
{
    return findProgram (name, NativePath::environment ("PATH"));
}

int getNumRunning()
{
    // Asking for the count must not create the Reaper.
    auto* reaper = Reaper::getInstanceWithoutCreating();
    return reaper != nullptr ? reaper->size() : 0;
}
}
