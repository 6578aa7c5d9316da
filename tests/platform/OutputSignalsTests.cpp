#include "platform/AtomicFileWriter.h"
#include "platform/OutputSignals.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace
{
    /** When a signal comes to an armed program writing its one file. */
    enum class Moment
    {
        whileWritten,     // the temporary holds half the bytes
        temporaryMade,    // inside the writer's step that makes the temporary, before it is noted
        renamed,          // inside the writer's step that renames the output, before it is noted whole
        afterTheCommit,   // the output is whole: two signals, one after the other
        none
    };

    /** Where a signal comes as the program says its last line. */
    enum class AsTheLastLineBegins
    {
        noSignal,
        thisThread,      // raised on the thread that says it, once it is begun
        anotherThread    // raised on a thread of its own meanwhile, which is left running
    };

    /** What the child does besides writing. */
    struct Script
    {
        int signal = SIGTERM;
        Moment moment = Moment::whileWritten;
        bool asNewFile = false;             // committed with commitAsNewFile, as the batch job does
        bool ignoredFromTheStart = false;   // nohup
        bool closedStandardError = false;   // standard error a pipe nobody reads
        bool namesItsOutput = false;        // its line "test: wrote NAME" (setLineForOutput)
        const char* lastLine = nullptr;        // said once committed, before the signal (sayLastLine)
        bool commitFails = false;              // nothing is committed; the last line says so
        bool targetTaken = false;              // "painted.png" holds "mine": a new file takes "other.png"
        AsTheLastLineBegins lastLineSignal = AsTheLastLineBegins::noSignal;
    };

    struct Ending
    {
        int waitStatus = 0;
        std::string standardError;
    };

    /** The other ending signal, for a second one. */
    int another (int signalNumber) { return signalNumber == SIGHUP ? SIGTERM : SIGHUP; }

    /** Forks a child that arms, writes target and takes the signal as the script says; it ends
        with _exit (0) once it has written and (_exit (7)) when it goes on past a signal that
        should have ended it.
    */
    Ending writeInAChild (const juce::File& target, const juce::File& errorFile, const Script& script)
    {
        const auto errorPath = NativePath::toBytes (errorFile);
        const pid_t child = ::fork();

        if (child == 0)
        {
            const int errorFd = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int unread[2] = { -1, -1 };

            if (script.closedStandardError)
            {
                if (::pipe (unread) != 0)
                    ::_exit (20);

                ::close (unread[0]);
            }

            if (errorFd < 0 || ::dup2 (script.closedStandardError ? unread[1] : errorFd, STDERR_FILENO) < 0)
                ::_exit (20);

            // A test run started in the background by a shell ignores SIGINT from the start too.
            ::signal (script.signal, script.ignoredFromTheStart ? SIG_IGN : SIG_DFL);

            OutputSignals::arm ("test");
            const int signalNumber = script.signal;
            const auto moment = script.moment;

            if (script.targetTaken && ! RawNames::write (NativePath::toBytes (target), "mine"))
                ::_exit (23);

            if (script.namesItsOutput)
                OutputSignals::setLineForOutput ([] (const juce::File& output) { return "test: wrote " + output.getFileName().toStdString() + "\n"; });

            OutputSignals::lastLineBegunForTests = [signalNumber, how = script.lastLineSignal]
            {
                if (how == AsTheLastLineBegins::thisThread)
                    ::raise (signalNumber);
                else if (how == AsTheLastLineBegins::anotherThread)
                    std::thread ([signalNumber]
                    {
                        // The thread is made with the signals its maker blocks while it says its line.
                        sigset_t only;
                        sigemptyset (&only);
                        sigaddset (&only, signalNumber);
                        ::pthread_sigmask (SIG_UNBLOCK, &only, nullptr);
                        ::pthread_kill (::pthread_self(), signalNumber);
                    }).detach();
            };

            AtomicFileWriter::insideStepForTests = [signalNumber, moment] (AtomicFileWriter::StepPoint point)
            {
                if ((point == AtomicFileWriter::StepPoint::temporaryMade && moment == Moment::temporaryMade)
                    || (point == AtomicFileWriter::StepPoint::renamed && moment == Moment::renamed))
                    ::raise (signalNumber);
            };

            AtomicFileWriter writer (target);

            if (writer.open().failed() || ! writer.getStream()->write ("half", 4))
                ::_exit (21);

            if (moment == Moment::whileWritten)
                ::raise (signalNumber);

            // A write that failed: its temporary is still there when the signal comes.
            bool committed = ! script.commitFails && writer.getStream()->write (" and whole", 10);

            if (committed && script.asNewFile)
                committed = writer.commitAsNewFile ([&target] (int n) { return n == 0 ? target : target.getSiblingFile ("other.png"); }, 2).wasOk();
            else if (committed)
                committed = writer.commit().wasOk();

            if (script.lastLine != nullptr)
                OutputSignals::sayLastLine (script.lastLine);

            // The signal's handler ends the program.
            if (script.lastLineSignal != AsTheLastLineBegins::noSignal)
                for (;;)
                    ::pause();

            if (moment == Moment::afterTheCommit)
            {
                ::raise (signalNumber);
                ::raise (another (signalNumber));
                ::_exit (7);
            }

            ::_exit (committed ? 0 : 22);
        }

        Ending ending;

        if (child < 0 || ::waitpid (child, &ending.waitStatus, 0) != child)
            ending.waitStatus = -1;

        ending.standardError = RawNames::read (errorPath);
        return ending;
    }

    std::string nameOf (int signalNumber)
    {
        return signalNumber == SIGTERM ? "SIGTERM" : signalNumber == SIGHUP ? "SIGHUP" : "SIGINT";
    }
}

TEST (OutputSignals, AnEndingSignalLeavesTheWholeOutputOrNothingAndSaysSo)
{
    struct Case
    {
        Script script;
        bool endsWithTheSignal;
    };

    const Case cases[] = {
        { { SIGTERM, Moment::whileWritten }, true },
        { { SIGHUP, Moment::whileWritten }, true },
        { { SIGINT, Moment::whileWritten }, true },
        // Made and noted in one step: the handler finds the temporary and removes it.
        { { SIGTERM, Moment::temporaryMade }, true },
        { { SIGINT, Moment::temporaryMade, true }, true },
        // Renamed and noted whole in one step: the output is whole before the handler looks.
        { { SIGTERM, Moment::renamed }, false },
        { { SIGHUP, Moment::renamed, true }, false },
        // Once whole, the program ends at once with status 0, one line for two signals.
        { { SIGINT, Moment::afterTheCommit }, false },
        { { SIGHUP, Moment::afterTheCommit, true }, false },
        // nohup: a signal ignored from the start stays ignored.
        { { SIGHUP, Moment::whileWritten, false, true }, false },
    };

    for (const auto& c : cases)
    {
        TestFiles::ScratchFolder scratch, errors;
        const auto target = scratch.getChildFile ("painted.png");
        const auto ending = writeInAChild (target, errors.getChildFile ("stderr"), c.script);
        const auto name = nameOf (c.script.signal);
        SCOPED_TRACE (name + " at moment " + std::to_string ((int) c.script.moment) + (c.script.asNewFile ? ", as a new file" : "")
                      + (c.script.ignoredFromTheStart ? ", ignored" : ""));

        if (c.endsWithTheSignal)
        {
            EXPECT_TRUE (WIFSIGNALED (ending.waitStatus) && WTERMSIG (ending.waitStatus) == c.script.signal) << ending.waitStatus;
            EXPECT_EQ (ending.standardError, "test: stopped by " + name + "; nothing was written\n");
            EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), std::set<std::string>()) << "a temporary was left";
        }
        else
        {
            EXPECT_TRUE (WIFEXITED (ending.waitStatus) && WEXITSTATUS (ending.waitStatus) == 0) << ending.waitStatus;
            EXPECT_EQ (ending.standardError, c.script.ignoredFromTheStart ? std::string()
                                                                          : "test: " + name + " came once the output was whole; it was kept\n");
            EXPECT_EQ (RawNames::read (NativePath::toBytes (target)), "half and whole");
            EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), std::set<std::string> { "painted.png" });
        }
    }
}

// The batch job's line came after the output was whole: a closed standard error raised SIGPIPE
// (status 141 over a whole file), and a signal meanwhile added a line of its own.
TEST (OutputSignals, TheProgramsOwnLastLineIsSaidOnceAndAClosedStandardErrorChangesNoStatus)
{
    struct Case
    {
        const char* what;
        Script script;
        int status;   // exit status, or 128 + the signal that ended the child
        std::string standardError;
    };

    const Case cases[] = {
        { "its line given, then two signals", { SIGTERM, Moment::afterTheCommit, true, false, false, true },
          0, "test: wrote painted.png\n" },
        // Settled with the rename: a signal the moment the file has its name says which.
        { "a signal as it is renamed, its line given", { SIGTERM, Moment::renamed, true, false, false, true }, 0, "test: wrote painted.png\n" },
        { "the same, the name taken", { SIGHUP, Moment::renamed, true, false, false, true, nullptr, false, true }, 0, "test: wrote other.png\n" },
        { "the same, replacing", { SIGINT, Moment::renamed, false, false, false, true }, 0, "test: wrote painted.png\n" },
        // Once begun, the program's own line is written whole, and once.
        { "a signal as its line begins", { SIGTERM, Moment::none, false, false, false, false, "test: wrote painted.png\n", false, false,
                                           AsTheLastLineBegins::thisThread }, 0, "test: wrote painted.png\n" },
        { "another thread's signal as its line begins", { SIGTERM, Moment::none, false, false, false, false, "test: wrote painted.png\n",
                                                          false, false, AsTheLastLineBegins::anotherThread }, 0, "test: wrote painted.png\n" },
        { "another thread's signal as a failure is said", { SIGHUP, Moment::none, false, false, false, false, "test: cannot write\n", true,
                                                            false, AsTheLastLineBegins::anotherThread }, 128 + SIGHUP, "test: cannot write\n" },
        { "its line said, then two signals", { SIGINT, Moment::afterTheCommit, false, false, false, false, "test: wrote painted.png\n" },
          0, "test: wrote painted.png\n" },
        { "a failure said, then a signal", { SIGHUP, Moment::afterTheCommit, false, false, false, false, "test: cannot write\n", true },
          128 + SIGHUP, "test: cannot write\n" },
        { "its line to a closed standard error", { SIGTERM, Moment::none, false, false, true, false, "test: wrote painted.png\n" },
          0, "" },
        { "a signal's line to a closed standard error", { SIGTERM, Moment::afterTheCommit, false, false, true }, 0, "" },
    };

    for (const auto& c : cases)
    {
        TestFiles::ScratchFolder scratch, errors;
        const auto ending = writeInAChild (scratch.getChildFile ("painted.png"), errors.getChildFile ("stderr"), c.script);
        SCOPED_TRACE (c.what);

        const int status = WIFEXITED (ending.waitStatus) ? WEXITSTATUS (ending.waitStatus)
                                                         : WIFSIGNALED (ending.waitStatus) ? 128 + WTERMSIG (ending.waitStatus) : -1;
        EXPECT_EQ (status, c.status);
        EXPECT_EQ (ending.standardError, c.standardError);
        const auto left = c.script.targetTaken ? std::set<std::string> { "painted.png", "other.png" }
                                               : c.status == 0 ? std::set<std::string> { "painted.png" } : std::set<std::string>();
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), left);
    }
}

// A temporary whose folder was made read-only under it stays: the line said "nothing was written".
TEST (OutputSignals, ATemporaryThatCannotBeRemovedIsNamedInTheLine)
{
    TestFiles::UserFolder scratch;
    TestFiles::ScratchFolder errors;
    const auto folder = NativePath::toBytes (scratch.get());
    const auto errorPath = NativePath::toBytes (errors.getChildFile ("stderr"));
    const pid_t child = ::fork();

    if (child == 0)
    {
        const int errorFd = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int user = TestFiles::userModesBind();

        if (errorFd < 0 || ::dup2 (errorFd, STDERR_FILENO) < 0
            || (user >= 0 && (::setgroups (0, nullptr) != 0 || ::setgid ((gid_t) user) != 0 || ::setuid ((uid_t) user) != 0)))
            ::_exit (20);

        OutputSignals::arm ("test");
        AtomicFileWriter writer (scratch.getChildFile ("painted.png"));

        if (writer.open().failed() || ! writer.getStream()->write ("half", 4) || ::chmod (folder.c_str(), 0555) != 0)
            ::_exit (21);

        ::raise (SIGTERM);
        ::_exit (7);
    }

    int waitStatus = 0;
    ASSERT_EQ (::waitpid (child, &waitStatus, 0), child);
    ::chmod (folder.c_str(), 0755);
    const auto names = RawNames::namesIn (folder);

    EXPECT_TRUE (WIFSIGNALED (waitStatus) && WTERMSIG (waitStatus) == SIGTERM) << waitStatus;
    ASSERT_EQ (names.size(), 1u);
    EXPECT_EQ (RawNames::read (errorPath), "test: stopped by SIGTERM; the temporary " + folder + "/" + *names.begin() + " could not be removed\n");
}
