#include "platform/AtomicFileWriter.h"
#include "platform/OutputSignals.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
    /** When a signal comes to an armed program writing its one file. */
    enum class Moment
    {
        whileWritten,     // the temporary holds half the bytes
        duringTheRename,  // inside the step that renames the output whole
        afterTheCommit    // the output is whole
    };

    struct Ending
    {
        int waitStatus = 0;
        std::string standardError;
    };

    /** Forks a child that arms, writes target and takes signalNumber at the moment; it ends with
        _exit (0) once it has written (never when the signal ended it first).
    */
    Ending writeInAChild (const juce::File& target, const juce::File& errorFile, int signalNumber, Moment moment, bool ignoredFromTheStart,
                         OutputSignals::WhenWhole whenWhole)
    {
        const auto errorPath = NativePath::toBytes (errorFile);
        const pid_t child = ::fork();

        if (child == 0)
        {
            const int errorFd = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

            if (errorFd < 0 || ::dup2 (errorFd, STDERR_FILENO) < 0)
                ::_exit (20);

            if (ignoredFromTheStart)
                ::signal (signalNumber, SIG_IGN);

            OutputSignals::arm ("test", whenWhole);
            AtomicFileWriter writer (target);

            if (writer.open().failed() || ! writer.getStream()->write ("half", 4))
                ::_exit (21);

            if (moment == Moment::whileWritten)
                ::raise (signalNumber);

            bool committed = false;
            {
                const OutputSignals::Step renaming;

                if (moment == Moment::duringTheRename)
                    ::raise (signalNumber);

                committed = writer.getStream()->write (" and whole", 10) && writer.commit().wasOk();
            }

            if (moment == Moment::afterTheCommit)
                ::raise (signalNumber);

            ::_exit (committed ? 0 : 22);
        }

        Ending ending;

        if (child < 0 || ::waitpid (child, &ending.waitStatus, 0) != child)
            ending.waitStatus = -1;

        ending.standardError = RawNames::read (errorPath);
        return ending;
    }
}

TEST (OutputSignals, AnEndingSignalLeavesTheWholeOutputOrNothingAndSaysSo)
{
    struct Case
    {
        int signal;
        const char* name;
        Moment moment;
        bool ignoredFromTheStart;
        bool endsTheProgram;
        OutputSignals::WhenWhole whenWhole = OutputSignals::WhenWhole::sayNothing;
    };

    const Case cases[] = {
        { SIGTERM, "SIGTERM", Moment::whileWritten, false, true },
        { SIGHUP, "SIGHUP", Moment::whileWritten, false, true },
        { SIGINT, "SIGINT", Moment::whileWritten, false, true },
        // Renamed before the handler looks: the output is whole, and the program goes on to its end.
        { SIGTERM, "SIGTERM", Moment::duringTheRename, false, false },
        { SIGHUP, "SIGHUP", Moment::afterTheCommit, false, false },
        // A program silent on success has the handler say it.
        { SIGINT, "SIGINT", Moment::afterTheCommit, false, false, OutputSignals::WhenWhole::say },
        { SIGTERM, "SIGTERM", Moment::duringTheRename, false, false, OutputSignals::WhenWhole::say },
        // nohup: a signal ignored from the start stays ignored.
        { SIGHUP, "SIGHUP", Moment::whileWritten, true, false },
    };

    for (const auto& c : cases)
    {
        TestFiles::ScratchFolder scratch, errors;
        const auto target = scratch.getChildFile ("painted.png");
        const auto ending = writeInAChild (target, errors.getChildFile ("stderr"), c.signal, c.moment, c.ignoredFromTheStart, c.whenWhole);
        SCOPED_TRACE (juce::String (c.name) + " at moment " + juce::String ((int) c.moment) + (c.ignoredFromTheStart ? ", ignored" : ""));

        if (c.endsTheProgram)
        {
            EXPECT_TRUE (WIFSIGNALED (ending.waitStatus) && WTERMSIG (ending.waitStatus) == c.signal) << ending.waitStatus;
            EXPECT_EQ (ending.standardError, "test: stopped by " + std::string (c.name) + "; nothing was written\n");
            EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), std::set<std::string>()) << "a temporary was left";
        }
        else
        {
            EXPECT_TRUE (WIFEXITED (ending.waitStatus) && WEXITSTATUS (ending.waitStatus) == 0) << ending.waitStatus;
            EXPECT_EQ (ending.standardError, c.whenWhole == OutputSignals::WhenWhole::say
                                               ? "test: " + std::string (c.name) + " came once the output was whole; it was kept\n"
                                               : std::string());
            EXPECT_EQ (RawNames::read (NativePath::toBytes (target)), "half and whole");
            EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), std::set<std::string> { "painted.png" });
        }
    }
}
