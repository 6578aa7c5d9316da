#include "imaging/pixels/PixelLimits.h"

#include <atomic>
#include <cstdlib>

#include <sys/mman.h>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define MORVANE_CHECKED_HEAP 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define MORVANE_CHECKED_HEAP 1
#endif

namespace PixelLimits
{
namespace
{
    /** Buffers from this size up are mapped on their own (see allocateZeroed). Sanitizer builds
        keep every buffer on the heap, where the checker sees reads past its end. */
#ifdef MORVANE_CHECKED_HEAP
    constexpr std::size_t hugeBufferBytes = ~std::size_t (0);
#else
    constexpr std::size_t hugeBufferBytes = std::size_t (4) << 20;
#endif

    constexpr std::size_t hugePageBytes = std::size_t (2) << 20;

    /** The length of a big buffer's mapping: its bytes rounded up to whole huge pages. */
    constexpr std::size_t mappedLength (std::size_t bytes) noexcept
    {
        return (bytes + hugePageBytes - 1) & ~(hugePageBytes - 1);
    }

    std::atomic<int> failures { 0 };

    /** A test's request: let `passesLeft` allocations through, then refuse `refusalsLeft`. */
    struct Refusals
    {
        std::atomic<int> refusalsLeft { 0 };
        std::atomic<int> passesLeft { 0 };

        /** Counts one allocation against the request; true when this one must be refused. */
        bool consume() noexcept
        {
            // The common case: nobody asked, one relaxed load.
            if (refusalsLeft.load (std::memory_order_relaxed) <= 0)
                return false;

            for (int p = passesLeft.load(); p > 0;)
                if (passesLeft.compare_exchange_weak (p, p - 1))
                    return false;

            for (int r = refusalsLeft.load(); r > 0;)
                if (refusalsLeft.compare_exchange_weak (r, r - 1))
                    return true;

            return false;
        }

        void arm (int count, int allowedFirst) noexcept
        {
            refusalsLeft.store (0);
            passesLeft.store (allowedFirst > 0 ? allowedFirst : 0);
            refusalsLeft.store (count > 0 ? count : 0);
        }
    };

    Refusals pixelRefusals, scratchRefusals;

    /** True when a test refuses this pixel allocation, which is then counted as failed. */
    bool consumeRefusal() noexcept
    {
        if (! pixelRefusals.consume())
            return false;

        failures.fetch_add (1, std::memory_order_relaxed);
        return true;
    }
}

bool isAcceptableSize (std::int64_t width, std::int64_t height) noexcept
{
    if (width <= 0 || height <= 0)
        return false;

    // Both factors fit in 63 bits only when each is below maxPixels, so test that first.
    if (width > maxPixels || height > maxPixels)
        return false;

    return width * height <= maxPixels;
}

bool checkedByteCount (std::int64_t width, std::int64_t height, int bytesPerPixel, std::size_t& bytesOut) noexcept
{
    if (bytesPerPixel <= 0 || ! isAcceptableSize (width, height) || consumeRefusal())
        return false;

    bytesOut = static_cast<std::size_t> (width * height * bytesPerPixel);
    return true;
}

std::uint8_t* allocateZeroed (std::int64_t width, std::int64_t height, int bytesPerPixel, std::size_t& bytesOut) noexcept
{
    if (! checkedByteCount (width, height, bytesPerPixel, bytesOut))
        return nullptr;

    return allocateZeroedBytes (bytesOut);
}

std::uint8_t* allocateZeroedBytes (std::size_t bytes) noexcept
{
    if (bytes < hugeBufferBytes)
    {
        auto* buffer = static_cast<std::uint8_t*> (std::calloc (bytes, 1));

        if (buffer == nullptr && bytes > 0)
            failures.fetch_add (1, std::memory_order_relaxed);

        return buffer;
    }

    // A big buffer is a mapping of its own, which the kernel hands over zeroed. Asking for huge
    // pages there makes the first touch of a full-size picture cost one fault per 2 MB instead
    // of one per 4 KB, and freeing it gives the memory back at once. The mapping's length is a
    // whole number of huge pages, so the kernel starts it on a huge page's boundary and the whole
    // buffer can be served by them (the pages past its end are never touched).
    void* mapped = ::mmap (nullptr, mappedLength (bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
    {
        failures.fetch_add (1, std::memory_order_relaxed);
        return nullptr;
    }

    ::madvise (mapped, mappedLength (bytes), MADV_HUGEPAGE);
    return static_cast<std::uint8_t*> (mapped);
}

void freeBuffer (std::uint8_t* buffer, std::size_t bytes) noexcept
{
    if (buffer == nullptr)
        return;

    if (bytes < hugeBufferBytes)
        std::free (buffer);
    else
        ::munmap (buffer, mappedLength (bytes));
}

bool scratchAllowed() noexcept
{
    return ! scratchRefusals.consume();
}

void refuseAllocations (int count, int allowedFirst) noexcept
{
    pixelRefusals.arm (count, allowedFirst);
}

void refuseScratch (int count, int allowedFirst) noexcept
{
    scratchRefusals.arm (count, allowedFirst);
}

int failedAllocations() noexcept
{
    return failures.load (std::memory_order_relaxed);
}

void noteFailedAllocation() noexcept
{
    failures.fetch_add (1, std::memory_order_relaxed);
}

int pendingRefusals() noexcept
{
    return pixelRefusals.refusalsLeft.load();
}
}
