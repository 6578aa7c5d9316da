#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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

        /** Runs bands until none is left unclaimed. */
        void work()
        {
            for (;;)
            {
                const int band = nextBand.fetch_add (1);

                if (band >= numBands)
                    return;

                body (context, band, bandStart (numRows, numBands, band), bandStart (numRows, numBands, band + 1));

                if (bandsDone.fetch_add (1) + 1 == numBands)
                {
                    std::lock_guard<std::mutex> sl (doneLock);
                    doneSignal.notify_all();
                }
            }
        }
    };

    /** A fixed pool of up to hardware-thread-count workers, started on first use, stopped and
        joined at exit. Workers the system refuses to start (std::system_error or std::bad_alloc,
        as under a tight process or memory limit) are done without: with none, every band runs on the caller.
    */
    class Pool
    {
    public:
        Pool()
        {
            const unsigned n = std::thread::hardware_concurrency();
            const int count = n > 1 ? static_cast<int> (n) - 1 : 0;

            try
            {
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

int defaultBandCount() noexcept
{
    const unsigned hw = std::thread::hardware_concurrency();
    int bands = hw > 0 ? static_cast<int> (hw) : 1;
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

void runBands (int numRows, int numBands, void (*body) (void*, int, int, int), void* context)
{
    Pass pass;
    pass.body = body;
    pass.context = context;
    pass.numRows = numRows;
    pass.numBands = numBands;

    auto& p = pool();
    const int helpers = std::min (numBands - 1, p.workerCount());

    if (helpers > 0)
        p.offer (pass, helpers);

    pass.work();

    {
        std::unique_lock<std::mutex> sl (pass.doneLock);
        pass.doneSignal.wait (sl, [&pass] { return pass.bandsDone.load() == pass.numBands; });
    }

    // Every band is done; make sure no worker still holds the pass before it leaves the stack.
    if (helpers > 0)
    {
        p.withdraw (pass);
        std::unique_lock<std::mutex> sl (p.lock);
        p.idle.wait (sl, [&] { return std::find (p.active.begin(), p.active.end(), &pass) == p.active.end(); });
    }
}
}
