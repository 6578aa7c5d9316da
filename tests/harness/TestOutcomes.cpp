// A test program whose tests fail, skip and leak on purpose, run with the tests' own main: the
// harness check (tests/scripts/test_outcomes_test.py) registers it as the suite registers every
// test program and checks how CTest counts each suite. It is never an entry of the suite itself.

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** Memory that nothing points to once the thread that took it has ended: the address
        checker's leak check at exit finds it. The last pointer to it is on that thread's stack,
        which the check no longer reads, so no stale copy on the main stack can hide it.
    */
    void leakOnAnotherThread()
    {
        std::thread ([] {
            auto* volatile leaked = new char[4096];
            leaked[0] = 1;
        }).join();
    }
}

TEST (OnlyTestFails, Fails)
{
    ADD_FAILURE() << "the one test of this suite fails";
}

TEST (AllSkip, First)
{
    GTEST_SKIP() << "skipped on purpose";
}

TEST (AllSkip, Second)
{
    GTEST_SKIP() << "skipped on purpose";
}

TEST (SkipBesidePass, Skips)
{
    GTEST_SKIP() << "skipped on purpose";
}

TEST (SkipBesidePass, Passes)
{
    SUCCEED();
}

TEST (SkipAfterFailure, FailsThenSkips)
{
    ADD_FAILURE() << "failed before it skipped";
    GTEST_SKIP() << "skipped after a failure";
}

TEST (SkipBesideFailure, Skips)
{
    GTEST_SKIP() << "skipped on purpose";
}

TEST (SkipBesideFailure, Fails)
{
    ADD_FAILURE() << "fails beside a skip";
}

TEST (LeakThenSkip, Skips)
{
    leakOnAnotherThread();
    GTEST_SKIP() << "skipped after a leak";
}
