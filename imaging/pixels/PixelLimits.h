#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

/** The one limit on picture sizes that every buffer allocation goes through.

    Sizes read from files are hostile: they are checked here, in 64-bit arithmetic,
    before anything is allocated. Every allocation of pixel memory asks checkedByteCount
    (or allocateZeroed, which asks it) first, so a test can make the gate refuse the next
    allocations and see how each step handles a failed one. The larger working memory of the
    passes (the histograms a band keeps) asks scratchAllowed, on a test count of its own.
*/
namespace PixelLimits
{
    /** The largest picture any buffer may hold: 2^28 pixels (a 16384 x 16384 picture). */
    constexpr std::int64_t maxPixels = std::int64_t (1) << 28;

    /** Computes the byte size of a width x height buffer of bytesPerPixel-byte pixels, before
        the caller allocates it.

        @param width          picture width in pixels
        @param height         picture height in pixels
        @param bytesPerPixel  bytes a pixel (1 for masks, 4 for RGBA)
        @param bytesOut       receives width x height x bytesPerPixel when the size is accepted
        @returns false when width or height is <= 0, width x height exceeds maxPixels, or a
                 test has asked the gate to refuse this allocation (see refuseAllocations)
    */
    bool checkedByteCount (std::int64_t width, std::int64_t height, int bytesPerPixel, std::size_t& bytesOut) noexcept;

    /** True when width x height is an acceptable picture size (both > 0, at most maxPixels).
        A pure size question: it never counts as an allocation.
    */
    bool isAcceptableSize (std::int64_t width, std::int64_t height) noexcept;

    /** Allocates a zeroed width x height x bytesPerPixel buffer through checkedByteCount.

        @param bytesOut  receives the buffer's size in bytes
        Buffers of a few megabytes and more are mappings of their own that ask for huge pages,
        so a full-size picture is faulted in 2 MB at a time.
        @returns the buffer (free it with freeBuffer and the same byte count), or nullptr when
                 the size is refused, the gate refuses or memory runs out
    */
    std::uint8_t* allocateZeroed (std::int64_t width, std::int64_t height, int bytesPerPixel, std::size_t& bytesOut) noexcept;

    /** The allocation behind allocateZeroed, for pixel memory whose size is already accepted
        (a copy of a valid picture): no size check and no test gate.
        @returns the zeroed buffer (free it with freeBuffer), or nullptr when memory runs out
    */
    std::uint8_t* allocateZeroedBytes (std::size_t bytes) noexcept;

    /** Frees a buffer of allocateZeroed or allocateZeroedBytes; bytes is its size. Null does nothing. */
    void freeBuffer (std::uint8_t* buffer, std::size_t bytes) noexcept;

    /** How many pixel allocations failed since the process started: memory ran out, or the
        test gate refused (refused sizes do not count). A caller that got a null picture compares
        this before and after to tell "out of memory" from "bad data". Any thread.
    */
    int failedAllocations() noexcept;

    /** Counts an allocation that failed outside this gate while a picture was decoded or
        encoded (a codec's own buffers), so that failedAllocations() tells of it. Any thread.
    */
    void noteFailedAllocation() noexcept;

    /** Asks the gate before a pass allocates working memory of its own (ScratchAllocator does).
        @returns false when a test has asked the gate to refuse this one (see refuseScratch): the
                 caller then fails as when memory runs out. The refusal is not counted here;
                 whoever handles the failure counts it, as for std::bad_alloc. Any thread.
    */
    bool scratchAllowed() noexcept;

    /** A standard allocator for a pass's working memory: asks scratchAllowed first.
        @throws std::bad_alloc when the gate refuses or memory runs out (inside a band,
                ParallelRows makes that the pass's refusal)
    */
    template <typename T>
    struct ScratchAllocator
    {
        using value_type = T;

        ScratchAllocator() noexcept = default;
        template <typename U> ScratchAllocator (const ScratchAllocator<U>&) noexcept {}

        T* allocate (std::size_t count)
        {
            if (! scratchAllowed())
                throw std::bad_alloc();

            return std::allocator<T>().allocate (count);
        }

        void deallocate (T* p, std::size_t count) noexcept { std::allocator<T>().deallocate (p, count); }

        template <typename U> bool operator== (const ScratchAllocator<U>&) const noexcept { return true; }
        template <typename U> bool operator!= (const ScratchAllocator<U>&) const noexcept { return false; }
    };

    //==============================================================================
    /** Test hook: lets the next allowedFirst allocations through the gate pass, then refuses
        the count after them. Replaces any earlier request; refuseAllocations (0) disarms.
        Safe to call and to meet from any thread.
    */
    void refuseAllocations (int count, int allowedFirst = 0) noexcept;

    /** Test hook: the refusals still to come (0 when the gate is disarmed). */
    int pendingRefusals() noexcept;

    /** Test hook: refuses allocations for its lifetime as refuseAllocations says, and disarms
        the gate when it goes.
    */
    struct ScopedRefusal
    {
        explicit ScopedRefusal (int count, int allowedFirst = 0) noexcept { refuseAllocations (count, allowedFirst); }
        ~ScopedRefusal() { refuseAllocations (0); }
        ScopedRefusal (const ScopedRefusal&) = delete;
        ScopedRefusal& operator= (const ScopedRefusal&) = delete;
    };

    /** Test hook: as refuseAllocations, for the passes' working memory (scratchAllowed), on a
        count of its own.
    */
    void refuseScratch (int count, int allowedFirst = 0) noexcept;

    /** Test hook: refuses working memory for its lifetime as refuseScratch says. */
    struct ScopedScratchRefusal
    {
        explicit ScopedScratchRefusal (int count, int allowedFirst = 0) noexcept { refuseScratch (count, allowedFirst); }
        ~ScopedScratchRefusal() { refuseScratch (0); }
        ScopedScratchRefusal (const ScopedScratchRefusal&) = delete;
        ScopedScratchRefusal& operator= (const ScopedScratchRefusal&) = delete;
    };
}
