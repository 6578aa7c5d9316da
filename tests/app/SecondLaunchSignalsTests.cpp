#include "platform/SingleInstance.h"
#include "support/TestFiles.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace
{
/** True once the process has ended (a zombie waiting to be reaped counts). */
bool hasEnded (int processId)
{
    std::ifstream stat ("/proc/" + std::to_string (processId) + "/stat");
    std::string line;

    if (! std::getline (stat, line))
        return true;

    const auto close = line.rfind (')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}
}

// The program arms the batch job's signal handling first thing, and a launch that is no job gives
// it back: a launch waiting for the running window's answer, ended by a log-out, once said
// "stopped by SIGTERM; nothing was written".
TEST (SecondLaunch, ASignalWhileItWaitsForTheWindowEndsItAsTheSignalDoes)
{
    const auto program = TestFiles::binaryDir().getChildFile ("morvane");

    if (! program.existsAsFile())
        throw TestFiles::MissingFixture ("the program is not built: " + program.getFullPathName().toStdString());

    TestFiles::ScratchFolder scratch;
    const auto home = scratch.getChildFile ("home");
    const auto appFolder = home.getChildFile (".config/Morvane");

    // This process holds the launch's lock, and a socket where the launch looks for the window
    // takes its connection and never answers: the launch waits there for up to 5 seconds.
    SingleInstance running (appFolder.getChildFile ("Morvane.lock"), scratch.getChildFile ("unused.socket"));
    ASSERT_TRUE (running.acquire());

    const auto socketPath = appFolder.getChildFile ("Morvane.socket").getFullPathName().toStdString();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT (socketPath.size(), sizeof (address.sun_path));
    std::strncpy (address.sun_path, socketPath.c_str(), sizeof (address.sun_path) - 1);
    const int deaf = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (::bind (deaf, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (deaf, 8), 0);

    bool signalled = false;
    TestProcess::Options options;
    options.whileRunning = [&] (int processId)
    {
        // The signal comes once the launch has connected, so long after main's first lines.
        pollfd pending { deaf, POLLIN, 0 };

        while (! hasEnded (processId))
        {
            if (::poll (&pending, 1, 100) == 1)
            {
                signalled = ::kill (processId, SIGTERM) == 0;
                return;
            }
        }
    };

    const auto run = TestProcess::run (program, { "photo.jpg" }, home, scratch.get(), options);
    ::close (deaf);

    EXPECT_TRUE (signalled) << "the launch never connected: " << run.standardError;
    EXPECT_EQ (run.exitCode, 128 + SIGTERM) << run.standardError;
    EXPECT_EQ (run.standardError, juce::String()) << "no line of the batch job's";
}
