/*
 * Tests the pass runner that splits rows into bands and shares them between the caller and pool
 * threads. Coverage, nesting, processor affinity and a pool that cannot start threads come first,
 * then what happens when a band throws. Running out of memory turns into a false result, while
 * another exception travels to the caller. Switching threads off is a global setting, so each test
 * that does it switches them on again before it ends.
 */
#include "imaging/filters/UnsharpMask.h"
#include "imaging/pixels/AllowedCores.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>

TEST (ParallelRows, BandsCoverEveryRowOnceForAnySplit)
{
    for (int rows : { 1, 2, 7, 64, 1001 })
        for (int bands : { 1, 2, 3, 7, 8, 2000 })
        {
            // Bands may run at the same time, so the counters are atomic; a row given to two bands
            // shows as 2 and a forgotten one as 0. The splits include more bands than rows.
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
    // An affinity set with pid 0 applies to the calling thread only. Doing it on a thread of its
    // own leaves the test thread's processors as they were, with nothing to restore.
    std::thread pinned ([&]
    {
        cpu_set_t original;
        CPU_ZERO (&original);
        // A failed ASSERT here leaves only the lambda. The list then stays short, and the
        // comparison after the join fails.
        ASSERT_EQ (sched_getaffinity (0, sizeof (original), &original), 0);

        for (int wanted = 1; wanted <= std::min (2, all); ++wanted)
        {
            cpu_set_t set;
            CPU_ZERO (&set);

            // Takes the first processors from the set the thread already has, because the allowed
            // numbers need not start at 0 or be consecutive.
            for (std::size_t cpu = 0, added = 0; cpu < static_cast<std::size_t> (CPU_SETSIZE) && static_cast<int> (added) < wanted; ++cpu)
                if (CPU_ISSET (cpu, &original))
                {
                    CPU_SET (cpu, &set);
                    ++added;
                }

            ASSERT_EQ (sched_setaffinity (0, sizeof (set), &set), 0);
            // The count has to be read afresh each time; a value remembered from the first call
            // would give the same number twice.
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
    // Outer bands wait for inner passes on the same pool. If waiting bands held every thread, the
    // inner ones could never start, so a mistake here shows as a hang. The expected total is 16 x
    // 16 = 256.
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
    // The reference picture is painted while threads are still allowed, and the same filter runs
    // again below without them.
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
    // Threads are allowed again before the first assertion that could leave the test, so that a
    // failure does not affect the tests after it.
    ParallelRows::refuseThreadsForTests (false);

    // All the bands must have run on this very thread, so the set holds exactly one id.
    EXPECT_EQ (bandThreads, std::set<std::thread::id> { std::this_thread::get_id() });
    ASSERT_TRUE (painted);
    EXPECT_TRUE (TestPictures::samePixels (alone, threaded));
}

// A vector's fill running out of memory inside a band on a pool worker once ended the process
// ("terminate called after throwing an instance of 'std::bad_alloc'"), and one thrown on the
// calling thread left the pass while the workers still used it.
TEST (ParallelRows, MemoryRunningOutInABandIsThePassesRefusalOnWhicheverThreadItRan)
{
    const auto caller = std::this_thread::get_id();

    // On a worker: the caller's bands wait until a worker's band has run out.
    if (ParallelRows::defaultBandCount() > 1)
    {
        for (int bands : { 2, 8, 64 })
        {
            std::mutex lock;
            std::condition_variable thrown;
            bool workerThrew = false;
            std::atomic<int> throws { 0 };
            const int failuresBefore = PixelLimits::failedAllocations();

            const bool ran = ParallelRows::run (1000, [&] (int, int, int)
            {
                if (std::this_thread::get_id() == caller)
                {
                    std::unique_lock<std::mutex> sl (lock);
                    // Holding the caller here leaves the other bands to the workers, which makes
                    // sure that one of them throws. The limit of 30 seconds turns a missing worker
                    // into a failed check instead of an endless wait.
                    thrown.wait_for (sl, std::chrono::seconds (30), [&] { return workerThrew; });
                    return;
                }

                // Only the first band on a worker throws; the others return normally. The flag is
                // set under the lock and announced before the throw, so the caller cannot miss it.
                if (throws.fetch_add (1) == 0)
                {
                    {
                        const std::lock_guard<std::mutex> sl (lock);
                        workerThrew = true;
                    }
                    thrown.notify_all();
                    throw std::bad_alloc();
                }
            }, bands);

            EXPECT_TRUE (workerThrew) << bands << " bands";
            EXPECT_FALSE (ran) << bands << " bands";
            // However many bands there are, the failed pass adds exactly one to the count.
            EXPECT_EQ (PixelLimits::failedAllocations(), failuresBefore + 1) << bands << " bands";
        }
    }

    // On the calling thread alone, one band after the other: the bands after the failure are skipped.
    ParallelRows::refuseThreadsForTests (true);
    struct Case { int bands, failing, started; };

    // On one thread the bands run in order, so with 8 bands and a failure in band 2, bands 0, 1
    // and 2 start and the other five do not.
    for (const auto c : { Case { 1, 0, 1 }, Case { 8, 2, 3 } })
    {
        // A plain int is enough, since no other thread runs these bands.
        int started = 0;
        const int failuresBefore = PixelLimits::failedAllocations();

        const bool ran = ParallelRows::run (1000, [&] (int band, int, int)
        {
            ++started;
            if (band == c.failing)
                throw std::bad_alloc();
        }, c.bands);

        EXPECT_FALSE (ran) << c.bands << " bands";
        EXPECT_EQ (started, c.started) << c.bands << " bands";
        EXPECT_EQ (PixelLimits::failedAllocations(), failuresBefore + 1) << c.bands << " bands";
    }

    int tasksRun = 0;
    const int failuresBefore = PixelLimits::failedAllocations();
    EXPECT_FALSE (ParallelRows::runTasks (500, [&] (int task)
    {
        ++tasksRun;
        if (task == 3)
            throw std::bad_alloc();
    }));
    // Tasks follow the same rule as bands: 0, 1, 2 and 3 start, and the remaining 496 are skipped.
    EXPECT_EQ (tasksRun, 4);
    EXPECT_EQ (PixelLimits::failedAllocations(), failuresBefore + 1);
    ParallelRows::refuseThreadsForTests (false);

    // The pool carries on, and a whole pass answers true.
    std::atomic<int> rows { 0 };
    EXPECT_TRUE (ParallelRows::run (1000, [&] (int, int y0, int y1) { rows.fetch_add (y1 - y0); }, 8));
    EXPECT_EQ (rows.load(), 1000);
}

TEST (ParallelRows, AnyOtherExceptionOfABandReachesTheCallerOnceNoBandRuns)
{
    for (int bands : { 1, 8 })
    {
        std::atomic<int> running { 0 }, after { 0 };
        bool caught = false;

        try
        {
            // The bands use locals of this test by reference. If the exception arrived while a
            // band was still running, that band could go on using variables that are already gone.
            ParallelRows::run (64, [&] (int band, int, int)
            {
                running.fetch_add (1);
                // The last band throws at once while the others sleep, so with 8 bands some are
                // likely to be still running at that moment.
                const bool throws = band == bands - 1;

                if (! throws)
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));

                // Counted out before the throw, so the throwing band does not look as if it were
                // still running.
                running.fetch_sub (1);
                after.fetch_add (1);

                if (throws)
                    throw std::logic_error ("a band's own fault");
            }, bands);
        }
        catch (const std::logic_error&)
        {
            caught = true;
        }

        EXPECT_TRUE (caught) << bands << " bands";
        EXPECT_EQ (running.load(), 0) << "a band still ran when the exception arrived";
    }
}
