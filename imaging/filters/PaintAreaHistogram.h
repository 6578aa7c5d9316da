#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

// The bins are updated with SSE2, which every x86-64 processor has.
#include <emmintrin.h>

/** The sliding histograms of the paint-area filter and the colour pick over them.

    The filter slides two windows at once, those of two vertically adjacent output pixels, and
    picks both colours in one visit of the bins either window occupies. Each window's result is
    the same bytes as pickHistogramColour with the exponent 8 gives for it alone.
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

    /** The pick for this processor: the 256-bit one where the processor has AVX and it is not
        refused, else the SSE2 one. Both give the same bytes.
    */
    PairPick choosePairPick() noexcept;

    /** Whether the processor can run the 256-bit pick. */
    bool hasAvx() noexcept;

    /** Test hook: while refused, choosePairPick() returns the SSE2 pick. */
    void refuseAvxForTests (bool refuse) noexcept;
}
