#include "platform/ThreadChecks.h"

#include "support/ThreadRuleReports.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    void touchFromTheMessageThreadOnly()
    {
        MORVANE_ASSERT_MESSAGE_THREAD;
    }
}

TEST (ThreadChecks, OffTheMessageThreadAReportReachesTheHandler)
{
    ThreadRuleReports reports;
    EXPECT_TRUE (ThreadChecks::isActive());

    // Without a message manager the process's main thread is the message thread.
    EXPECT_TRUE (ThreadChecks::isMessageThread());
    touchFromTheMessageThreadOnly();
    EXPECT_EQ (reports.get(), 0);

    bool onWorker = true;
    std::thread worker ([&] { onWorker = ThreadChecks::isMessageThread(); touchFromTheMessageThreadOnly(); });
    worker.join();
    EXPECT_FALSE (onWorker);
    EXPECT_EQ (reports.get(), 1);
}

TEST (ThreadChecks, AnOwnedObjectIsCheckedAgainstTheThreadThatMadeIt)
{
    ThreadRuleReports reports;
    ThreadChecks::OwnerThread mine;
    MORVANE_ASSERT_OWNER_THREAD (mine);
    EXPECT_EQ (reports.get(), 0);

    std::unique_ptr<ThreadChecks::OwnerThread> theirs;
    std::thread maker ([&] { theirs = std::make_unique<ThreadChecks::OwnerThread>(); MORVANE_ASSERT_OWNER_THREAD (*theirs); });
    maker.join();
    EXPECT_EQ (reports.get(), 0) << "the worker's own object, checked on the worker";

    MORVANE_ASSERT_OWNER_THREAD (*theirs);
    EXPECT_EQ (reports.get(), 1);
}

TEST (ThreadChecks, TheTestProgramsFailATestThatBreaksARule)
{
    // TestMain installs a handler; setHandler hands back what was there.
    const auto installed = ThreadChecks::setHandler (nullptr);
    EXPECT_NE (installed, nullptr);
    ThreadChecks::setHandler (installed);
}
