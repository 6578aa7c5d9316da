#include "support/TestFiles.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // CTest runs many test processes at once: each gets its own HOME, temporary and runtime
    // folders so that no two of them can write under the same name.
    TestFiles::PrivateUserFolders privateFolders;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
