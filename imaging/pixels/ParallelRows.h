#pragma once

#include <atomic>
#include <cstdint>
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
    */
    void runBands (int numRows, int numBands, void (*body) (void* context, int band, int firstRow, int endRow), void* context);

    /** Runs fn (int band, int firstRow, int endRow) over every band of numRows rows and waits.

        @param numRows   the number of rows to cover (nothing runs when <= 0)
        @param fn        called once a band, possibly on another thread; endRow is exclusive
        @param numBands  the band count; 0 or less means defaultBandCount(). Never more bands
                         than rows.
    */
    template <typename Fn>
    void run (int numRows, Fn&& fn, int numBands = 0)
    {
        if (numRows <= 0)
            return;

        if (numBands <= 0)
            numBands = defaultBandCount();

        if (numBands > numRows)
            numBands = numRows;

        if (numBands == 1)
        {
            fn (0, 0, numRows);
            return;
        }

        using FnType = typename std::remove_reference<Fn>::type;
        runBands (numRows, numBands,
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
    */
    template <typename Fn>
    void runTasks (int numTasks, Fn&& fn)
    {
        std::atomic<int> next { 0 };
        const int threads = numTasks < defaultBandCount() ? numTasks : defaultBandCount();

        run (threads, [&] (int, int, int)
        {
            for (int task = next.fetch_add (1); task < numTasks; task = next.fetch_add (1))
                fn (task);
        }, threads);
    }
}
