#include "platform/ThreadChecks.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
    /** A broken thread rule fails the test that broke it, in every build of the tests. */
    void failTheRunningTest (const char* rule, const char* file, int line)
    {
        ADD_FAILURE_AT (file, line) << "called off " << rule;
    }
}

int main (int argc, char** argv)
{
    // CTest runs many test processes at once: each gets its own HOME, temporary and runtime
    // folders so that no two of them can write under the same name.
    TestFiles::PrivateUserFolders privateFolders;
    ThreadChecks::setHandler (failTheRunningTest);
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
