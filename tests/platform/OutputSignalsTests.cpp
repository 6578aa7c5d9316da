#include "platform/AtomicFileWriter.h"
#include "platform/OutputSignals.h"
#include "support/FullPipe.h"
#include "support/OutputSignalsSeams.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
        anotherThread,   // raised on a thread of its own, which is left running; the line goes on
                         // once that thread's handler waits for it
        theParent,       // sent by the test to the process once the line is begun
        anotherThreadOnceSaid   // raised on a thread of its own once the line is said
    };

    /** What the child's standard error is. */
    enum class Stream { file, closedPipe, fullPipe };

    /** What the child does besides writing. Rows set what they need by name. */
    struct Script
    {
        int signal = SIGTERM;
        Moment moment = Moment::whileWritten;
        bool fromTheParent = false;         // the test sends the signal at the moment (whileWritten, afterTheCommit)
        bool asNewFile = false;             // committed with commitAsNewFile, as the batch job does
        bool ignoredFromTheStart = false;   // nohup
        Stream standardError = Stream::file;
        bool namesItsOutput = false;        // its line "test: wrote NAME" (given to the commit)
        bool throughALink = false;          // "painted.png" is a link to "kept/real.png"
        const char* lastLine = nullptr;     // said once committed, before the signal (sayLastLine)
        bool commitFails = false;           // nothing is committed; the last line says so
        bool targetTaken = false;           // "painted.png" holds "mine": a new file takes "other.png"
        AsTheLastLineBegins lastLineSignal = AsTheLastLineBegins::noSignal;

        Script& with (int s)                        { signal = s; return *this; }
        Script& at (Moment m)                       { moment = m; return *this; }
        Script& sentByTheParent()                   { fromTheParent = true; return *this; }
        Script& committedAsANewFile()               { asNewFile = true; return *this; }
        Script& ignoredAtTheStart()                 { ignoredFromTheStart = true; return *this; }
        Script& to (Stream s)                       { standardError = s; return *this; }
        Script& namingItsOutput()                   { namesItsOutput = true; return *this; }
        Script& writtenThroughALink()               { throughALink = true; return *this; }
        Script& saying (const char* line)           { lastLine = line; return *this; }
        Script& failing()                           { commitFails = true; return *this; }
        Script& withTheNameTaken()                  { targetTaken = true; return *this; }
        Script& signalled (AsTheLastLineBegins how) { lastLineSignal = how; moment = Moment::none; return *this; }
    };

    struct Ending
    {
        int status = -1;                    // exit status, or 128 + the signal that ended the child
        std::string standardError;
        double secondsFromTheSignal = -1;   // from the test's signal to the end
        double secondsFromTheWait = -1;     // from a handler's beginning to wait for a line to the end
        bool handlerWaited = false;         // a handler waited for a line another thread said
    };

    /** The other ending signal, for a second one. */
    int another (int signalNumber) { return signalNumber == SIGHUP ? SIGTERM : SIGHUP; }

    // The child's side of the seams: what it tells the test ("r" ready for the signal, "w" a
    // handler waits), and the pipe its line's thread waits on for a handler to wait.
    int readyFd = -1;
    int handlerWaitsFds[2] = { -1, -1 };
    int childSignal = SIGTERM;
    AsTheLastLineBegins childLastLineSignal = AsTheLastLineBegins::noSignal;

    void tell (const char* what) { [[maybe_unused]] const auto told = ::write (readyFd, what, 1); }

    void raiseOnAThreadOfItsOwn()
    {
        std::thread ([]
        {
            // The thread is made with the signals its maker blocks.
            sigset_t only;
            sigemptyset (&only);
            sigaddset (&only, childSignal);
            ::pthread_sigmask (SIG_UNBLOCK, &only, nullptr);
            ::pthread_kill (::pthread_self(), childSignal);
        }).detach();
    }

    void onHandlerWaits()
    {
        tell ("w");
        [[maybe_unused]] const auto told = ::write (handlerWaitsFds[1], "w", 1);
    }

    void onLastLineBegun()
    {
        if (childLastLineSignal == AsTheLastLineBegins::thisThread)
        {
            ::raise (childSignal);
        }
        else if (childLastLineSignal == AsTheLastLineBegins::theParent)
        {
            tell ("r");
        }
        else if (childLastLineSignal == AsTheLastLineBegins::anotherThread)
        {
            raiseOnAThreadOfItsOwn();
            char waited = 0;

            while (::read (handlerWaitsFds[0], &waited, 1) < 0 && errno == EINTR) {}
        }
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** Forks a child that arms, writes target and takes the signal as the script says; it ends
        with _exit (0) once it has written and (_exit (7)) when it goes on past a signal that
        should have ended it. A child still running 10 s after the signal is killed (status 137).
    */
    Ending writeInAChild (const juce::File& target, const juce::File& errorFile, const Script& script)
    {
        const auto errorPath = NativePath::toBytes (errorFile);
        FullPipe full;
        int ready[2] = { -1, -1 };

        if ((script.standardError == Stream::fullPipe && ! full.isFull()) || ::pipe2 (ready, O_CLOEXEC) != 0)
            return {};

        const pid_t child = ::fork();

        if (child == 0)
        {
            const int errorFd = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int unread[2] = { -1, -1 };

            if (script.standardError == Stream::closedPipe)
            {
                if (::pipe (unread) != 0)
                    ::_exit (20);

                ::close (unread[0]);
            }

            const int streamFd = script.standardError == Stream::closedPipe ? unread[1]
                               : script.standardError == Stream::fullPipe ? full.writingEnd() : errorFd;

            if (errorFd < 0 || ::dup2 (streamFd, STDERR_FILENO) < 0 || ::pipe (handlerWaitsFds) != 0)
                ::_exit (20);

            // A test run started in the background by a shell ignores SIGINT from the start too.
            ::signal (script.signal, script.ignoredFromTheStart ? SIG_IGN : SIG_DFL);

            OutputSignals::arm ("test");
            readyFd = ready[1];
            childSignal = script.signal;
            childLastLineSignal = script.lastLineSignal;
            const auto moment = script.moment;
            const bool fromTheParent = script.fromTheParent;

            // At the moment: the signal raised here, or the test told to send it (the child
            // then waits for it).
            const auto signalNow = [fromTheParent, signalNumber = script.signal]
            {
                if (fromTheParent)
                {
                    tell ("r");

                    for (;;)
                        ::pause();
                }

                ::raise (signalNumber);
            };

            if (script.targetTaken && ! RawNames::write (NativePath::toBytes (target), "mine"))
                ::_exit (23);

            if (script.throughALink && (! target.getSiblingFile ("kept").createDirectory()
                                        || ::symlink ("kept/real.png", NativePath::toBytes (target).c_str()) != 0))
                ::_exit (23);

            AtomicFileWriter::LineForOutput lineFor;

            if (script.namesItsOutput)
                lineFor = [] (const juce::File& output) { return "test: wrote " + output.getFileName().toStdString() + "\n"; };

            OutputSignalsSeams::lastLineBegun = onLastLineBegun;
            OutputSignalsSeams::handlerWaitsForALine = onHandlerWaits;

            AtomicFileWriter::insideStepForTests = [signalNow, moment] (AtomicFileWriter::StepPoint point)
            {
                if ((point == AtomicFileWriter::StepPoint::temporaryMade && moment == Moment::temporaryMade)
                    || (point == AtomicFileWriter::StepPoint::renamed && moment == Moment::renamed))
                    signalNow();
            };

            AtomicFileWriter writer (target);

            if (writer.open().failed() || ! writer.getStream()->write ("half", 4))
                ::_exit (21);

            if (moment == Moment::whileWritten)
                signalNow();

            // A write that failed: its temporary is still there when the signal comes.
            bool committed = ! script.commitFails && writer.getStream()->write (" and whole", 10);

            if (committed && script.asNewFile)
                committed = writer.commitAsNewFile ([&target] (int n) { return n == 0 ? target : target.getSiblingFile ("other.png"); },
                                                    2, lineFor).wasOk();
            else if (committed)
                committed = writer.commit (lineFor).wasOk();

            if (script.lastLine != nullptr)
                OutputSignals::sayLastLine (script.lastLine);

            if (script.lastLineSignal == AsTheLastLineBegins::anotherThreadOnceSaid)
                raiseOnAThreadOfItsOwn();

            // The signal's handler ends the program.
            if (script.lastLineSignal != AsTheLastLineBegins::noSignal)
                for (;;)
                    ::pause();

            if (moment == Moment::afterTheCommit)
            {
                if (fromTheParent)
                    signalNow();

                ::raise (script.signal);
                ::raise (another (script.signal));
                ::_exit (7);
            }

            ::_exit (committed ? 0 : 22);
        }

        ::close (ready[1]);
        Ending ending;
        int waitStatus = 0;
        bool ended = child < 0;
        std::chrono::steady_clock::time_point signalled, waited;

        // Watches the child's word while it runs: the signal is sent when it is ready for it.
        while (! ended)
        {
            pollfd told { ready[0], POLLIN, 0 };
            char word = 0;

            if (::poll (&told, 1, 5) > 0 && ::read (ready[0], &word, 1) == 1)
            {
                if (word == 'r' && ending.secondsFromTheSignal < 0)
                {
                    signalled = std::chrono::steady_clock::now();
                    ending.secondsFromTheSignal = 0;
                    ::kill (child, script.signal);
                }
                else if (word == 'w' && ! ending.handlerWaited)
                {
                    waited = std::chrono::steady_clock::now();
                    ending.handlerWaited = true;
                }
            }

            const auto gone = ::waitpid (child, &waitStatus, WNOHANG);
            ended = gone == child || gone < 0;

            if (! ended && ((ending.secondsFromTheSignal >= 0 && secondsSince (signalled) > 10)
                            || (ending.handlerWaited && secondsSince (waited) > 10)))
                ::kill (child, SIGKILL);
        }

        if (ending.secondsFromTheSignal >= 0)
            ending.secondsFromTheSignal = secondsSince (signalled);

        if (ending.handlerWaited)
            ending.secondsFromTheWait = secondsSince (waited);

        ::close (ready[0]);
        ending.status = child < 0 ? -1 : WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus)
                                       : WIFSIGNALED (waitStatus) ? 128 + WTERMSIG (waitStatus) : -1;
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
        { Script().with (SIGTERM).at (Moment::whileWritten), true },
        { Script().with (SIGHUP).at (Moment::whileWritten), true },
        { Script().with (SIGINT).at (Moment::whileWritten), true },
        // Made and noted in one step: the handler finds the temporary and removes it.
        { Script().with (SIGTERM).at (Moment::temporaryMade), true },
        { Script().with (SIGINT).at (Moment::temporaryMade).committedAsANewFile(), true },
        // Renamed and noted whole in one step: the output is whole before the handler looks.
        { Script().with (SIGTERM).at (Moment::renamed), false },
        { Script().with (SIGHUP).at (Moment::renamed).committedAsANewFile(), false },
        // Once whole, the program ends at once with status 0, one line for two signals.
        { Script().with (SIGINT).at (Moment::afterTheCommit), false },
        { Script().with (SIGHUP).at (Moment::afterTheCommit).committedAsANewFile(), false },
        // nohup: a signal ignored from the start stays ignored.
        { Script().with (SIGHUP).at (Moment::whileWritten).ignoredAtTheStart(), false },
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
            EXPECT_EQ (ending.status, 128 + c.script.signal);
            EXPECT_EQ (ending.standardError, "test: stopped by " + name + "; nothing was written\n");
            EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), std::set<std::string>()) << "a temporary was left";
        }
        else
        {
            EXPECT_EQ (ending.status, 0);
            EXPECT_EQ (ending.standardError, c.script.ignoredFromTheStart ? std::string()
                                                                          : "test: " + name + " came once the output was whole; it was kept\n");
            EXPECT_EQ (RawNames::read (NativePath::toBytes (target)), "half and whole");
            EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), std::set<std::string> { "painted.png" });
        }
    }
}

// The program's own line comes once the output is whole: a closed standard error changes no
// status (SIGPIPE is caught), and a signal meanwhile adds no line of its own.
TEST (OutputSignals, TheProgramsOwnLastLineIsSaidOnceAndAClosedStandardErrorChangesNoStatus)
{
    struct Case
    {
        const char* what;
        Script script;
        int status;   // exit status, or 128 + the signal that ended the child
        std::string standardError;
        bool handlerWaits = false;   // a handler waits for the line another thread says
    };

    const char* const wrote = "test: wrote painted.png\n";
    const char* const cannotWrite = "test: cannot write\n";
    const Case cases[] = {
        { "its line given, then two signals", Script().with (SIGTERM).at (Moment::afterTheCommit).committedAsANewFile().namingItsOutput(),
          0, wrote },
        // Settled with the rename: a signal the moment the file has its name says which.
        { "a signal as it is renamed, its line given", Script().with (SIGTERM).at (Moment::renamed).committedAsANewFile().namingItsOutput(),
          0, wrote },
        { "the same, the name taken", Script().with (SIGHUP).at (Moment::renamed).committedAsANewFile().namingItsOutput().withTheNameTaken(),
          0, "test: wrote other.png\n" },
        { "the same, replacing", Script().with (SIGINT).at (Moment::renamed).namingItsOutput(), 0, wrote },
        // Written through a link, the line names the link, not the file it leads to.
        { "the same, through a link", Script().with (SIGTERM).at (Moment::renamed).namingItsOutput().writtenThroughALink(), 0, wrote },
        // Once begun, the program's own line is written whole, and once.
        { "a signal as its line begins", Script().saying (wrote).signalled (AsTheLastLineBegins::thisThread), 0, wrote },
        { "another thread's signal as its line begins", Script().saying (wrote).signalled (AsTheLastLineBegins::anotherThread),
          0, wrote, true },
        { "another thread's signal as a failure is said",
          Script().with (SIGHUP).saying (cannotWrite).failing().signalled (AsTheLastLineBegins::anotherThread), 128 + SIGHUP, cannotWrite, true },
        // Said: a handler no longer waits for it.
        { "another thread's signal once its line is said", Script().saying (wrote).signalled (AsTheLastLineBegins::anotherThreadOnceSaid),
          0, wrote },
        { "its line said, then two signals", Script().with (SIGINT).at (Moment::afterTheCommit).saying (wrote), 0, wrote },
        { "a failure said, then a signal", Script().with (SIGHUP).at (Moment::afterTheCommit).saying (cannotWrite).failing(),
          128 + SIGHUP, cannotWrite },
        { "its line to a closed standard error", Script().at (Moment::none).to (Stream::closedPipe).saying (wrote), 0, "" },
        { "a signal's line to a closed standard error", Script().at (Moment::afterTheCommit).to (Stream::closedPipe), 0, "" },
    };

    for (const auto& c : cases)
    {
        TestFiles::ScratchFolder scratch, errors;
        const auto ending = writeInAChild (scratch.getChildFile ("painted.png"), errors.getChildFile ("stderr"), c.script);
        SCOPED_TRACE (c.what);

        EXPECT_EQ (ending.status, c.status);
        EXPECT_EQ (ending.standardError, c.standardError);
        EXPECT_EQ (ending.handlerWaited, c.handlerWaits);
        const auto left = c.script.targetTaken ? std::set<std::string> { "painted.png", "other.png" }
                        : c.script.throughALink ? std::set<std::string> { "painted.png", "kept" }
                        : c.status == 0 ? std::set<std::string> { "painted.png" } : std::set<std::string>();
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), left);

        if (c.script.throughALink)
        {
            EXPECT_EQ (RawNames::read (NativePath::toBytes (scratch.getChildFile ("kept/real.png"))), "half and whole");
        }
    }
}

// A standard error that takes nothing (a full pipe nobody reads, a paused terminal) holds no
// ending signal: the handler's line, the program's own line and the wait for a line another
// thread says each end within the 2 s.
TEST (OutputSignals, ASignalEndsTheProgramWithinTwoSecondsWhenStandardErrorTakesNothing)
{
    struct Case
    {
        const char* what;
        Script script;
        int status;
    };

    const Case cases[] = {
        { "the temporary half written", Script().with (SIGTERM).at (Moment::whileWritten).sentByTheParent().to (Stream::fullPipe),
          128 + SIGTERM },
        { "the output whole", Script().with (SIGHUP).at (Moment::afterTheCommit).sentByTheParent().to (Stream::fullPipe).namingItsOutput(),
          0 },
        { "its failure being said", Script().with (SIGINT).saying ("test: cannot write\n").failing().to (Stream::fullPipe)
                                            .signalled (AsTheLastLineBegins::theParent), 128 + SIGINT },
        { "its line being said, the output whole", Script().with (SIGTERM).saying ("test: wrote painted.png\n").to (Stream::fullPipe)
                                                            .signalled (AsTheLastLineBegins::theParent), 0 },
        { "its line being said, another thread's signal", Script().with (SIGTERM).saying ("test: wrote painted.png\n").to (Stream::fullPipe)
                                                                   .signalled (AsTheLastLineBegins::anotherThread), 0 },
    };

    for (const auto& c : cases)
    {
        TestFiles::ScratchFolder scratch, errors;
        const auto ending = writeInAChild (scratch.getChildFile ("painted.png"), errors.getChildFile ("stderr"), c.script);
        SCOPED_TRACE (c.what);

        EXPECT_EQ (ending.status, c.status);
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())),
                   c.status == 0 ? std::set<std::string> { "painted.png" } : std::set<std::string>()) << "whole or nothing";

        if (c.script.lastLineSignal == AsTheLastLineBegins::anotherThread)
        {
            // The wait for a line another thread says lasts 2 s, and no longer.
            ASSERT_TRUE (ending.handlerWaited);
            EXPECT_GE (ending.secondsFromTheWait, 1.5);
            EXPECT_LT (ending.secondsFromTheWait, 5.0);
        }
        else
        {
            ASSERT_GE (ending.secondsFromTheSignal, 0.0) << "no signal was sent";
            EXPECT_LT (ending.secondsFromTheSignal, 5.0);
        }
    }
}

// A temporary whose folder was made read-only under it is emptied and named by the signal's
// line, whether the signal comes while it is written, after a failure's discard or after its
// writer is gone without a commit.
TEST (OutputSignals, ATemporaryThatCannotBeRemovedIsEmptiedAndNamedInTheLine)
{
    enum class Then { signalled, failed, writerGone };

    for (const auto then : { Then::signalled, Then::failed, Then::writerGone })
    {
        TestFiles::UserFolder scratch;
        TestFiles::ScratchFolder errors;
        const auto folderFile = scratch.getChildFile ("read only");   // a space is no character to escape
        const auto folder = NativePath::toBytes (folderFile);
        const auto errorPath = NativePath::toBytes (errors.getChildFile ("stderr"));
        const int user = TestFiles::userModesBind();
        ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
        ASSERT_TRUE (user < 0 || ::chown (folder.c_str(), (uid_t) user, (gid_t) user) == 0);
        const pid_t child = ::fork();

        if (child == 0)
        {
            const int errorFd = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

            if (errorFd < 0 || ::dup2 (errorFd, STDERR_FILENO) < 0
                || (user >= 0 && (::setgroups (0, nullptr) != 0 || ::setgid ((gid_t) user) != 0 || ::setuid ((uid_t) user) != 0)))
                ::_exit (20);

            OutputSignals::arm ("test");
            const auto target = folderFile.getChildFile ("painted.png");
            const auto makeReadOnly = [&] { return ::chmod (folder.c_str(), 0555) == 0; };

            if (then == Then::failed)
            {
                // The failure's line names the temporary, and so does the signal's after it.
                const auto written = AtomicFileWriter::write (target, [&] (juce::OutputStream& out)
                {
                    return out.write ("half", 4) && (out.flush(), makeReadOnly()) && false;
                });
                OutputSignals::sayLine ((written.getErrorMessage() + "\n").toRawUTF8());
            }
            else
            {
                auto writer = std::make_unique<AtomicFileWriter> (target);

                if (writer->open().failed() || ! writer->getStream()->write ("half", 4) || (writer->getStream()->flush(), ! makeReadOnly()))
                    ::_exit (21);

                if (then == Then::writerGone)
                    writer.reset();

                ::raise (SIGTERM);
            }

            ::raise (SIGTERM);
            ::_exit (7);
        }

        int waitStatus = 0;
        ASSERT_EQ (::waitpid (child, &waitStatus, 0), child);
        ::chmod (folder.c_str(), 0755);
        const auto names = RawNames::namesIn (folder);
        SCOPED_TRACE ((int) then);

        EXPECT_TRUE (WIFSIGNALED (waitStatus) && WTERMSIG (waitStatus) == SIGTERM) << waitStatus;
        ASSERT_EQ (names.size(), 1u);
        const auto temporary = folder + "/" + *names.begin();
        const auto failure = then == Then::failed ? "Cannot write " + folder + "/painted.png: the data could not be written; the temporary "
                                                    + temporary + " could not be removed (Permission denied)\n"
                                                  : std::string();
        EXPECT_EQ (RawNames::read (errorPath), failure + "test: stopped by SIGTERM; the temporary " + temporary + " could not be removed\n");
        EXPECT_EQ (RawNames::read (temporary), "") << "its bytes stayed";
    }
}
