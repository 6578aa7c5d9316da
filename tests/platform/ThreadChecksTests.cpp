#include "platform/ThreadChecks.h"

#include "support/ThreadRuleReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <thread>

namespace
{
    int ruleLine = 0;   // where touchFromTheMessageThreadOnly states its rule

    void touchFromTheMessageThreadOnly()
    {
        ruleLine = __LINE__ + 1;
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

namespace
{
    void breakTheRuleOnAWorker()
    {
        std::thread worker (touchFromTheMessageThreadOnly);
        worker.join();
    }
}

TEST (ThreadChecks, TheTestProgramsFailATestThatBreaksARule)
{
    // The handler TestMain installs: a rule broken on any thread fails the running test once,
    // naming the rule and the line that states it (the report comes from the worker's thread).
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter (testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        breakTheRuleOnAWorker();
        touchFromTheMessageThreadOnly();   // kept on its thread, the rule fails nothing
    }

    ASSERT_EQ (results.size(), 1);
    const auto& failure = results.GetTestPartResult (0);
    EXPECT_TRUE (failure.nonfatally_failed());
    EXPECT_THAT (failure.message(), testing::HasSubstr ("called off the message thread"));
    EXPECT_THAT (failure.file_name(), testing::EndsWith ("ThreadChecksTests.cpp"));
    EXPECT_EQ (failure.line_number(), ruleLine);
}
