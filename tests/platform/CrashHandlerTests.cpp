#include "platform/CrashHandler.h"
#include "support/TestFiles.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Forks a child that installs the handler and then dies by sig (raised, or a real fault). */
int crashChild (const CrashHandler::Options& options, int sig, bool realFault)
{
    const pid_t pid = ::fork();

    if (pid == 0)
    {
        CrashHandler::install (options);

        if (realFault)
        {
            // A page that may not be touched: a real fault, not one the sanitizers catch first.
            void* page = ::mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*> (page) = 1;
        }

        ::raise (sig);
        ::_exit (0);
    }

    int status = 0;
    ::waitpid (pid, &status, 0);
    return status;
}

}

TEST (CrashHandler, WritesReportAndEndsWithTheSignal)
{
    struct Case { int sig; bool realFault; const char* name; };

    for (const auto& c : { Case { SIGSEGV, true, "SIGSEGV" }, Case { SIGSEGV, false, "SIGSEGV" },
                           Case { SIGABRT, false, "SIGABRT" }, Case { SIGFPE, false, "SIGFPE" } })
    {
        TestFiles::ScratchFolder scratch;
        CrashHandler::Options options;
        options.reportFolder = scratch.getChildFile ("QuorbixCommon/CrashDumps");

        const int status = crashChild (options, c.sig, c.realFault);
        ASSERT_TRUE (WIFSIGNALED (status)) << c.name;
        EXPECT_EQ (WTERMSIG (status), c.sig) << c.name;

        const auto reports = options.reportFolder.findChildFiles (juce::File::findFiles, false, "crash-*");
        ASSERT_EQ (reports.size(), 1) << c.name;
        const auto text = reports[0].loadFileAsString();
        EXPECT_TRUE (text.contains ("signal " + juce::String (c.sig) + " (" + c.name + ")")) << text;
        EXPECT_TRUE (text.contains ("backtrace:")) << text;
        EXPECT_TRUE (text.startsWith ("prod CrashTestApp\nver 1.0\n")) << text;
    }
}

TEST (CrashHandler, StartsTheNotifierWithTheReportPath)
{
    TestFiles::ScratchFolder scratch;
    const auto marker = scratch.getChildFile ("notifier-ran");
    CrashHandler::Options options;
    options.reportFolder = scratch.getChildFile ("dumps");
    // cp -t copies the report path appended last into the marker folder: proof that a new
    // process was started and handed the report.
    options.notifierCommand = juce::StringArray ("/bin/cp", "-t", marker.getFullPathName());

    marker.createDirectory();
    const int status = crashChild (options, SIGSEGV, true);
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGSEGV);

    // The crashed process has written its report whole before it ended.
    const auto reports = options.reportFolder.findChildFiles (juce::File::findFiles, false, "crash-*");
    ASSERT_EQ (reports.size(), 1);
    const auto report = reports[0].loadFileAsString();
    ASSERT_TRUE (report.contains ("SIGSEGV")) << report;

    // The notifier runs on its own, and nobody waits for it: its copy appears at once and fills
    // while cp writes. It is done once it holds the whole report.
    const auto copy = marker.getChildFile (reports[0].getFileName());
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (copy.loadFileAsString() != report && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    EXPECT_EQ (copy.loadFileAsString(), report);
    EXPECT_EQ (marker.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (CrashHandler, MissingReportFolderIsCreatedAndUnwritableOneStillEnds)
{
    TestFiles::ScratchFolder scratch;
    CrashHandler::Options options;
    options.reportFolder = scratch.getChildFile ("a/b/c");
    crashChild (options, SIGBUS, false);
    EXPECT_EQ (options.reportFolder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A report folder that cannot exist (a file is in the way): the signal still ends the process.
    scratch.getChildFile ("blocked").replaceWithText ("x");
    options.reportFolder = scratch.getChildFile ("blocked/sub");
    const int status = crashChild (options, SIGILL, false);
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGILL);
}
