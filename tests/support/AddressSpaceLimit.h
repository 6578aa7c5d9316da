#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

/** Tests that make memory run out by holding a process's address space (RLIMIT_AS), in the
    child of a death test, to what it uses and a little more (header only).
*/
namespace AddressSpaceLimit
{
    /** True when the tests run under a sanitizer, whose own memory does not fit an address-space
        limit: such tests skip there.
    */
  #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool underSanitizer = true;
  #elif defined (__has_feature)
   #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
    constexpr bool underSanitizer = true;
   #else
    constexpr bool underSanitizer = false;
   #endif
  #else
    constexpr bool underSanitizer = false;
  #endif

    /** Holds this process's address space to what it maps now and extraBytes more.

        The free room inside the malloc arena is taken up first (and kept): a block freed earlier
        would otherwise hold what a step asks for without a byte of new address space, so whether
        memory ran out would hang on how earlier frees happened to fall. What is left free there
        is in pieces of under 4 KB.
    */
    inline void holdTo (std::uint64_t extraBytes)
    {
        constexpr std::size_t pieceBytes = 4096;

        for (int i = 0; i < 1 << 16; ++i)
        {
            const auto arena = ::mallinfo2();

            if (arena.fordblks <= arena.keepcost + pieceBytes)
                break;

            if (std::malloc (pieceBytes) == nullptr)
                break;
        }

        const auto pageBytes = (std::uint64_t) ::sysconf (_SC_PAGESIZE);
        std::uint64_t pages = 0;
        std::ifstream ("/proc/self/statm") >> pages;
        const rlimit limit { (rlim_t) (pages * pageBytes + extraBytes), RLIM_INFINITY };
        ::setrlimit (RLIMIT_AS, &limit);
    }

    /** Lifts the limit holdTo() set. */
    inline void lift()
    {
        const rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
        ::setrlimit (RLIMIT_AS, &unlimited);
    }

    /** For its lifetime, the death tests' children run as fresh processes with one malloc arena
        and every block of 64 KB or more mapped on its own, the arena growing by what it needs and
        no more, so neither memory freed earlier nor the room another thread's arena holds in
        reserve hides what a step asks for.
    */
    class OneArenaChildren
    {
    public:
        OneArenaChildren() : tunables (std::getenv ("GLIBC_TUNABLES"))
        {
            GTEST_FLAG_SET (death_test_style, "threadsafe");
            ::setenv ("GLIBC_TUNABLES", "glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold=65536:glibc.malloc.top_pad=0", 1);
        }

        ~OneArenaChildren()
        {
            if (tunables.isEmpty())
                ::unsetenv ("GLIBC_TUNABLES");
            else
                ::setenv ("GLIBC_TUNABLES", tunables.toRawUTF8(), 1);
        }

        OneArenaChildren (const OneArenaChildren&) = delete;
        OneArenaChildren& operator= (const OneArenaChildren&) = delete;

    private:
        const juce::String tunables;
    };
}
