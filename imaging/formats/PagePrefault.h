#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

/** Makes the pages of a fresh, big buffer resident on another thread while the calling thread
    fills the buffer from the top, so that the kernel's zeroing of the new pages runs beside
    the filling instead of inside it (a decoder runs on one core; the other cores are idle).

    The pages are made present from the start of the buffer towards its end, a few megabytes
    at a time, with madvise (MADV_POPULATE_WRITE): the contents are never touched, so the
    filling thread may write anywhere at any time. Nothing happens for a small buffer, on a
    kernel without the request, or when the thread cannot be started; the buffer then fills
    as it would have.

    Thread: the object belongs to the thread that fills the buffer. The destructor stops the
    helper at its next step and waits for it, so the buffer must outlive the object.
*/
class PagePrefault
{
public:
    /** Starts the helper for the bytes from start (any alignment) when there are at least
        minimumBytes of them.
    */
    PagePrefault (void* start, std::size_t bytes) noexcept;
    ~PagePrefault();

    PagePrefault (const PagePrefault&) = delete;
    PagePrefault& operator= (const PagePrefault&) = delete;

    static constexpr std::size_t minimumBytes = std::size_t (4) << 20;

private:
    std::atomic<bool> stopping { false };
    std::thread helper;
};
