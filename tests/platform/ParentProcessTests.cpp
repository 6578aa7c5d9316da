#include "platform/ParentProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (ParentProcess, NamesTheProcessesAndTheirExecutables)
{
    EXPECT_EQ (ParentProcess::getProcessId(), (int) ::getpid());
    EXPECT_EQ (ParentProcess::getParentId(), (int) ::getppid());

    const auto self = ParentProcess::getExecutablePath (ParentProcess::getProcessId());
    EXPECT_EQ (juce::File (self), juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    // A process that is not there (pids never reach the top of the range) and nonsense ids.
    EXPECT_TRUE (ParentProcess::getExecutablePath (0x3fffffff).isEmpty());
    EXPECT_TRUE (ParentProcess::getExecutablePath (0).isEmpty());
    EXPECT_TRUE (ParentProcess::getExecutablePath (-5).isEmpty());
}
