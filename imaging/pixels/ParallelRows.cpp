#include "imaging/pixels/ParallelRows.h"

#include "imaging/pixels/AllowedCores.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace ParallelRows
{
namespace
{
    std::atomic<int> maxBandsLimit { 0 };
    std::atomic<bool> threadsRefused { false };

    /** One pass in flight: bands are claimed by an atomic counter, by pool threads and the caller alike. */
    struct Pass
    {
        void (*body) (void*, int, int, int) = nullptr;
        void* context = nullptr;
        int numRows = 0;
        int numBands = 0;
        std::atomic<int> nextBand { 0 };
        std::atomic<int> bandsDone { 0 };
        std::mutex doneLock;
        std::condition_variable doneSignal;

        /** Set once a band has thrown: the bands claimed after it are skipped. */
        std::atomic<bool> stopped { false };
        std::atomic<bool> ranOutOfMemory { false };
        std::exception_ptr otherFailure;   // the first other exception, under doneLock

        /** Runs bands until none is left unclaimed. Never throws: what a band throws is kept
            for the caller (see run).
        */
        void work() noexcept
        {
            for (;;)
            {
                const int band = nextBand.fetch_add (1);

                if (band >= numBands)
                    return;

                if (! stopped.load (std::memory_order_relaxed))
                    runBand (band);

                if (bandsDone.fetch_add (1) + 1 == numBands)
                {
                    std::lock_guard<std::mutex> sl (doneLock);
                    doneSignal.notify_all();
                }
            }
        }

        void runBand (int band) noexcept
        {
            try
            {
                body (context, band, bandStart (numRows, numBands, band), bandStart (numRows, numBands, band + 1));
            }
            catch (const std::bad_alloc&)
            {
                PixelLimits::noteFailedAllocation();
                ranOutOfMemory.store (true);
                stopped.store (true);
            }
            catch (...)
            {
                {
                    std::lock_guard<std::mutex> sl (doneLock);

                    if (otherFailure == nullptr)
                        otherFailure = std::current_exception();
                }

                stopped.store (true);
            }
        }
    };

    /** allowedCoreCount() of the process at its first pass: the pool and the default band count
        follow it for the rest of the process.
    */
    int processCoreCount() noexcept
    {
        static const int count = allowedCoreCount();
        return count;
    }

    /** A fixed pool of up to allowed-core-count workers, started on first use, stopped and
        joined at exit. Workers the system refuses to start (std::system_error or std::bad_alloc,
        as under a tight process or memory limit) are done without: with none, every band runs on the caller.
    */
    class Pool
    {
    public:
        Pool()
        {
            const int count = processCoreCount() - 1;

            try
            {
                // A worker is inside one pass at a time: its entry never needs memory later.
                active.reserve (static_cast<std::size_t> (std::max (0, count)));

                for (int i = 0; i < count; ++i)
                {
                    if (threadsRefused.load())
                        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));

                    threads.emplace_back ([this] { loop(); });
                }
            }
            catch (const std::system_error&) {}
            catch (const std::bad_alloc&) {}
        }

        ~Pool()
        {
            {
                std::lock_guard<std::mutex> sl (lock);
                stopping = true;
            }
            wake.notify_all();

            for (auto& t : threads)
                t.join();
        }

        int workerCount() const noexcept { return static_cast<int> (threads.size()); }

        void offer (Pass& pass, int helpers)
        {
            {
                std::lock_guard<std::mutex> sl (lock);
                for (int i = 0; i < helpers; ++i)
                    queue.push_back (&pass);
            }
            wake.notify_all();
        }

        /** Removes the pass's remaining queue entries so no worker touches it after it ends. */
        void withdraw (Pass& pass)
        {
            std::lock_guard<std::mutex> sl (lock);
            for (auto it = queue.begin(); it != queue.end();)
                it = (*it == &pass) ? queue.erase (it) : it + 1;
        }

        // Guards the queue and the list of passes that workers are inside of.
        std::mutex lock;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Pass*> queue;
        std::vector<std::thread> threads;
        bool stopping = false;
        std::vector<Pass*> active;

    private:
        void loop()
        {
            std::unique_lock<std::mutex> sl (lock);

            for (;;)
            {
                wake.wait (sl, [this] { return stopping || ! queue.empty(); });

                if (stopping)
                    return;

                Pass* pass = queue.front();
                queue.pop_front();
                active.push_back (pass);
                sl.unlock();

                pass->work();

                sl.lock();
                active.erase (std::find (active.begin(), active.end(), pass));
                idle.notify_all();
            }
        }
    };

    /** The pool, and the lock that guards starting and replacing it. */
    struct PoolHolder
    {
        std::mutex lock;
        std::unique_ptr<Pool> pool;
    };

    PoolHolder& poolHolder()
    {
        static PoolHolder holder;
        return holder;
    }

    Pool& pool()
    {
        auto& holder = poolHolder();
        std::lock_guard<std::mutex> sl (holder.lock);

        if (holder.pool == nullptr)
            holder.pool = std::make_unique<Pool>();

        return *holder.pool;
    }
}

int allowedCoreCount() noexcept
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);

    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
    {
        const int count = CPU_COUNT (&allowed);

        if (count > 0)
            return count;
    }

    // A mask wider than cpu_set_t (over 1024 processors) or a refused call: every processor.
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int> (hw) : 1;
}

int defaultBandCount() noexcept
{
    int bands = processCoreCount();
    const int limit = maxBandsLimit.load();

    if (limit > 0 && bands > limit)
        bands = limit;

    return bands;
}

void setMaxBands (int maxBands) noexcept
{
    maxBandsLimit.store (maxBands > 0 ? maxBands : 0);
}

void refuseThreadsForTests (bool refuse)
{
    auto& holder = poolHolder();
    std::lock_guard<std::mutex> sl (holder.lock);
    threadsRefused.store (refuse);
    holder.pool.reset();
}

bool runBands (int numRows, int numBands, void (*body) (void*, int, int, int), void* context)
{
    Pass pass;
    pass.body = body;
    pass.context = context;
    pass.numRows = numRows;
    pass.numBands = numBands;

    // Without memory for the pool or its queue's entries, the caller runs the bands itself.
    Pool* p = nullptr;
    int helpers = 0;

    try
    {
        p = &pool();
        helpers = std::min (numBands - 1, p->workerCount());

        if (helpers > 0)
            p->offer (pass, helpers);
    }
    catch (const std::bad_alloc&) {}

    pass.work();

    {
        std::unique_lock<std::mutex> sl (pass.doneLock);
        pass.doneSignal.wait (sl, [&pass] { return pass.bandsDone.load() == pass.numBands; });
    }

    // Every band is done; make sure no worker still holds the pass before it leaves the stack.
    if (helpers > 0)
    {
        p->withdraw (pass);
        std::unique_lock<std::mutex> sl (p->lock);
        p->idle.wait (sl, [&] { return std::find (p->active.begin(), p->active.end(), &pass) == p->active.end(); });
    }

    if (pass.otherFailure != nullptr)
        std::rethrow_exception (pass.otherFailure);

    return ! pass.ranOutOfMemory.load();
}
}
