#include "imaging/formats/PagePrefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#ifndef MADV_POPULATE_WRITE
 #define MADV_POPULATE_WRITE 23
#endif

PagePrefault::PagePrefault (void* start, std::size_t bytes) noexcept
{
    if (start == nullptr || bytes < minimumBytes)
        return;

    // Whole pages inside the buffer only: the partial pages at its ends are left to the filler.
    const auto page = static_cast<std::uintptr_t> (::sysconf (_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t> (start) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t> (start) + bytes) / page * page;

    if (page == 0 || end <= begin)
        return;

    try
    {
        helper = std::thread ([this, begin, end]
        {
            constexpr std::uintptr_t step = std::uintptr_t (4) << 20;

            for (std::uintptr_t at = begin; at < end && ! stopping.load (std::memory_order_relaxed); at += step)
                if (::madvise (reinterpret_cast<void*> (at), static_cast<std::size_t> (std::min (step, end - at)), MADV_POPULATE_WRITE) != 0)
                    return;   // an older kernel, or memory ran short: the filler faults the pages in itself
        });
    }
    catch (const std::system_error&)
    {
    }
}

PagePrefault::~PagePrefault()
{
    stopping.store (true, std::memory_order_relaxed);

    if (helper.joinable())
        helper.join();
}
