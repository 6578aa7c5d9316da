#pragma once

#include "imaging/pixels/PixelLimits.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

/** Row-band parallelism for pixel passes.

    A pass over rows 0 .. numRows - 1 is cut into fixed bands of consecutive rows; each band
    runs once, on the shared worker pool or on the calling thread, and the call returns when
    every band is done. The caller takes bands too, so a pass started from inside another
    pass's band never waits on itself.

    Band boundaries depend only on numRows and the band count, never on timing, so a pass
    whose rows are independent gives the same bytes with any band count.

    The pool follows the processors the process may use (AllowedCores.h): when a thread cannot be
    created, the pass goes on with fewer workers, down to every band on the calling thread.

    Memory running out inside a band (std::bad_alloc, on a worker or on the caller) never leaves
    the band: it is counted as a failed allocation (PixelLimits::failedAllocations), the bands not
    yet started are skipped, and the pass answers false. A pass whose bands allocate hands that
    answer on as its own failure; its rows are then part-done.
*/
namespace ParallelRows
{
    /** The band count used when a pass asks for the default: the processors the process may use
        when its first pass starts (allowedCoreCount), limited by setMaxBands(). At least 1.
    */
    int defaultBandCount() noexcept;

    /** Limits the default band count for the whole process (1 forces single-threaded passes).
        @param maxBands  the new limit; 0 or less removes the limit
    */
    void setMaxBands (int maxBands) noexcept;

    /** Test hook: while refused, starting a worker fails as it does when the system refuses a
        thread. Stops and joins the pool's workers; the next pass starts a new pool (with no
        workers while refused). Call only while no pass runs.
    */
    void refuseThreadsForTests (bool refuse);

    /** The first row of band `band` when numRows rows are cut into numBands bands.
        The first numRows % numBands bands are one row longer than the others.
    */
    inline int bandStart (int numRows, int numBands, int band) noexcept
    {
        const int base = numRows / numBands;
        const int extra = numRows % numBands;
        return band * base + (band < extra ? band : extra);
    }

    /** Runs body (bandIndex, firstRow, endRow) for numBands bands of numRows rows.

        Implementation detail of run(); call run() instead.
        @returns false when memory ran out in a band (see run)
    */
    bool runBands (int numRows, int numBands, void (*body) (void* context, int band, int firstRow, int endRow), void* context);

    /** Runs fn (int band, int firstRow, int endRow) over every band of numRows rows and waits.

        @param numRows   the number of rows to cover (nothing runs when <= 0)
        @param fn        called once a band, possibly on another thread; endRow is exclusive
        @param numBands  the band count; 0 or less means defaultBandCount(). Never more bands
                         than rows.
        @returns true when every band ran to its end; false when memory ran out inside one (fn
                 threw std::bad_alloc): the failure is counted, the bands not started then are
                 skipped and the rows are left part-done. Any other exception a band throws
                 reaches the caller once no band runs any more.
    */
    template <typename Fn>
    bool run (int numRows, Fn&& fn, int numBands = 0)
    {
        if (numRows <= 0)
            return true;

        if (numBands <= 0)
            numBands = defaultBandCount();

        if (numBands > numRows)
            numBands = numRows;

        if (numBands == 1)
        {
            try
            {
                fn (0, 0, numRows);
            }
            catch (const std::bad_alloc&)
            {
                PixelLimits::noteFailedAllocation();
                return false;
            }

            return true;
        }

        using FnType = typename std::remove_reference<Fn>::type;
        return runBands (numRows, numBands,
                         [] (void* context, int band, int firstRow, int endRow)
                         {
                             (*static_cast<FnType*> (context)) (band, firstRow, endRow);
                         },
                         const_cast<void*> (static_cast<const void*> (&fn)));
    }

    /** Runs fn (int task) for tasks 0 to numTasks - 1 and waits: up to defaultBandCount()
        threads (the caller and the pool's workers) each take the next task left until none is.
        Suits work cut into more pieces than there are threads, of uneven cost; which thread
        runs a task depends on timing, so a task must not depend on the others.
        @returns false when memory ran out in a task, as run says: the tasks not started then
                 are skipped
    */
    template <typename Fn>
    bool runTasks (int numTasks, Fn&& fn)
    {
        std::atomic<int> next { 0 };
        const int threads = numTasks < defaultBandCount() ? numTasks : defaultBandCount();

        // A thread whose task ran out of memory ends its band; the others stop at their next task.
        std::atomic<bool> failed { false };

        const bool ran = run (threads, [&] (int, int, int)
        {
            for (int task = next.fetch_add (1); task < numTasks && ! failed.load (std::memory_order_relaxed); task = next.fetch_add (1))
            {
                try
                {
                    fn (task);
                }
                catch (const std::bad_alloc&)
                {
                    failed.store (true);
                    throw;
                }
            }
        }, threads);

        return ran && ! failed.load();
    }
}
