#include "imaging/filters/UnsharpMask.h"
#include "imaging/pixels/AllowedCores.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sched.h>

TEST (ParallelRows, BandsCoverEveryRowOnceForAnySplit)
{
    for (int rows : { 1, 2, 7, 64, 1001 })
        for (int bands : { 1, 2, 3, 7, 8, 2000 })
        {
            std::vector<std::atomic<int>> hits (static_cast<std::size_t> (rows));
            ParallelRows::run (rows, [&] (int, int y0, int y1)
            {
                for (int y = y0; y < y1; ++y)
                    hits[static_cast<std::size_t> (y)].fetch_add (1);
            }, bands);

            for (int y = 0; y < rows; ++y)
                ASSERT_EQ (hits[static_cast<std::size_t> (y)].load(), 1) << rows << " rows, " << bands << " bands";
        }
}

TEST (ParallelRows, AllowedCoresFollowTheThreadsAffinity)
{
    // A thread pinned to one processor, then to two, sees what taskset would give the process.
    const int all = ParallelRows::allowedCoreCount();
    ASSERT_GE (all, 1);

    std::vector<int> seen;
    std::thread pinned ([&]
    {
        cpu_set_t original;
        CPU_ZERO (&original);
        ASSERT_EQ (sched_getaffinity (0, sizeof (original), &original), 0);

        for (int wanted = 1; wanted <= std::min (2, all); ++wanted)
        {
            cpu_set_t set;
            CPU_ZERO (&set);

            for (std::size_t cpu = 0, added = 0; cpu < static_cast<std::size_t> (CPU_SETSIZE) && static_cast<int> (added) < wanted; ++cpu)
                if (CPU_ISSET (cpu, &original))
                {
                    CPU_SET (cpu, &set);
                    ++added;
                }

            ASSERT_EQ (sched_setaffinity (0, sizeof (set), &set), 0);
            seen.push_back (ParallelRows::allowedCoreCount());
        }
    });
    pinned.join();

    const std::vector<int> expected = all >= 2 ? std::vector<int> { 1, 2 } : std::vector<int> { 1 };
    EXPECT_EQ (seen, expected);
    EXPECT_LE (ParallelRows::defaultBandCount(), all);
}

TEST (ParallelRows, NestedPassesFinish)
{
    std::atomic<int> total { 0 };
    ParallelRows::run (16, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
            ParallelRows::run (16, [&] (int, int a, int b) { total.fetch_add (b - a); }, 4);
    }, 8);
    EXPECT_EQ (total.load(), 256);
}

TEST (ParallelRows, WhenNoThreadCanBeStartedTheCallerPaintsTheSameBytes)
{
    const auto photo = TestPictures::makePhotoLike (240, 160, 4);
    KwImageRgbaBytes threaded (240, 160), alone (240, 160);
    ASSERT_TRUE (applyUnsharpMask (threaded, *photo, 3.0, 1.5));

    // The system refuses every new thread: the pool starts without workers.
    ParallelRows::refuseThreadsForTests (true);

    std::mutex lock;
    std::set<std::thread::id> bandThreads;
    ParallelRows::run (64, [&] (int, int, int)
    {
        const std::lock_guard<std::mutex> guard (lock);
        bandThreads.insert (std::this_thread::get_id());
    }, 8);

    const bool painted = applyUnsharpMask (alone, *photo, 3.0, 1.5);
    ParallelRows::refuseThreadsForTests (false);

    EXPECT_EQ (bandThreads, std::set<std::thread::id> { std::this_thread::get_id() });
    ASSERT_TRUE (painted);
    EXPECT_TRUE (TestPictures::samePixels (alone, threaded));
}
