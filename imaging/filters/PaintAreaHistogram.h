#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

// The bins are updated with SSE2, which every x86-64 processor has.
#include <emmintrin.h>

/** The sliding histograms of the paint-area filter and the colour pick over them.

    The filter slides the windows of vertically adjacent output pixels together, two to a pair
    histogram and a group of pairs at once, and picks all their colours in one visit of the bins
    any of them occupies. Each window's result is the same bytes as pickHistogramColour with the
    exponent 8 gives for it alone.
*/
namespace PaintAreaHistogram
{
    /** Two windows' luminance histograms side by side.

        Per luminance bin, lanes 0-3 hold the upper window's pixel count and red, green and blue
        sums, lanes 4-7 the lower window's. A pixel enters as the bytes (1, R, G, B), so its count
        moves with the same vector add as its colours.

        `marked` is 1 for every bin that holds pixels in either window, and may stay 1 for a bin
        that has emptied since: adding a pixel is a plain byte store and removing one leaves the
        mark alone, so the slide carries no read-modify-write chain through a shared bitmap word.
        The pick clears the stale marks.
    */
    struct alignas (32) PairHistogram
    {
        std::int32_t bins[256][8];
        std::uint8_t marked[256];

        /** Empties both windows. */
        void clear() noexcept
        {
            std::memset (bins, 0, sizeof (bins));
            std::memset (marked, 0, sizeof (marked));
        }

        /** Adds a pixel, given as (1, R, G, B) from the low byte up, to window `half`. */
        template <int half>
        inline void add (int lum, std::uint32_t px) noexcept
        {
            auto* b = reinterpret_cast<__m128i*> (bins[lum] + 4 * half);
            _mm_store_si128 (b, _mm_add_epi32 (_mm_load_si128 (b), widen (px)));
            marked[lum] = 1;
        }

        /** Removes a pixel that add() put into window `half`. */
        template <int half>
        inline void remove (int lum, std::uint32_t px) noexcept
        {
            auto* b = reinterpret_cast<__m128i*> (bins[lum] + 4 * half);
            _mm_store_si128 (b, _mm_sub_epi32 (_mm_load_si128 (b), widen (px)));
        }

    private:
        static inline __m128i widen (std::uint32_t px) noexcept
        {
            const __m128i zero = _mm_setzero_si128();
            return _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (static_cast<int> (px)), zero), zero);
        }
    };

    /** The exponent-8 weights (count / M)^8 for every count 0..M, each row made on first use.
        Holds no rows when M is above tableLimit or memory runs out (the pick then computes each
        weight, with the same result); not shared between threads.
    */
    class WeightTable
    {
    public:
        /** @param maxCount  the largest count a bin can reach (the window's pixel count) */
        explicit WeightTable (int maxCount);

        /** The weights of counts 0..m (index by count; count 0 weighs 0), or null when m is
            beyond the table. m >= 1.
        */
        const float* row (int m) noexcept
        {
            if (values == nullptr || m > largestCount)
                return nullptr;

            float* r = values.get() + static_cast<std::size_t> (m) * static_cast<std::size_t> (m + 1) / 2;

            if (ready[static_cast<std::size_t> (m)] == 0)
                fillRow (r, m);

            return r;
        }

        static constexpr int tableLimit = 1500;

    private:
        void fillRow (float* r, int m) noexcept;

        // The weights and the flags of the rows made each sit in cache lines of their own, so
        // that no other thread's data shares a line the pick reads at every pixel.
        static constexpr std::size_t cacheLine = 64;
        struct FreeLines { void operator() (void* p) const noexcept; };
        static void* allocateLines (std::size_t bytes) noexcept;

        std::unique_ptr<float[], FreeLines> values;
        std::unique_ptr<std::uint8_t[], FreeLines> ready;
        int largestCount = -1;
    };

    /** Picks both windows' colours and writes them as bytes 1..3 (R, G, B) of `upper` and
        `lower`; byte 0 is left alone. An empty window gives black. Clears the marks of bins
        that both windows have emptied.
    */
    using PairPick = void (*) (PairHistogram& histogram, WeightTable& weights, std::uint8_t* upper, std::uint8_t* lower) noexcept;

    /** The pairs of windows the filter slides together, over adjacent rows. */
    constexpr int pairsPerGroup = 2;

    /** Picks the colours of a group of pairs' windows at once: pair k's upper and lower window
        into out[2k] and out[2k + 1], each the bytes a PairPick gives for its pair.
    */
    using GroupPick = void (*) (PairHistogram* pairs, WeightTable& weights, std::uint8_t* const* out) noexcept;

    /** The instruction sets a pick can use, slowest first. All give the same bytes. */
    enum class PickPath
    {
        sse2,       ///< every x86-64 processor
        avx,        ///< 256-bit lanes
        avx512      ///< four windows per 512-bit vector, no division per bin
    };

    /** The fastest path this processor runs. */
    PickPath fastestPickPath() noexcept;

    /** The pair pick of the fastest path that this processor runs and the test hook allows
        (at most AVX: the AVX-512 path picks two pairs at once).
    */
    PairPick choosePairPick() noexcept;

    /** The group pick of the fastest path that this processor runs and the test hook allows;
        below AVX-512 it picks each pair with the pair pick.
    */
    GroupPick chooseGroupPick() noexcept;

    /** Test hook: while set, choosePairPick() and chooseGroupPick() return no faster path
        than `path`.
    */
    void limitPickForTests (PickPath path) noexcept;

    /** Ends limitPickForTests. */
    void unlimitPickForTests() noexcept;

    /** Test hook: how many of the numerators 1 + k 2^-23, k = first .. first + count - 1
        (modulo 2^23), the AVX-512 pick divides by `divisor` into other bits than a division
        does. It divides with the count's correctly rounded reciprocal y, corrected once:
        q = p y, then q + (p - q d) y with both steps fused. Scaling a numerator by a power of
        two scales every step exactly, so numerators in [1, 2) stand for all that neither
        underflow nor overflow. -1 unless fastestPickPath() is avx512 and divisor is 1 to
        WeightTable::tableLimit.
    */
    int fusedQuotientMismatchesForTests (int divisor, std::uint32_t firstSignificand, std::uint32_t count) noexcept;
}
