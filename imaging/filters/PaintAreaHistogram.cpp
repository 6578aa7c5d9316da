#include "imaging/filters/PaintAreaHistogram.h"

#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PowBySquaring.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include <immintrin.h>

namespace PaintAreaHistogram
{
WeightTable::WeightTable (int maxCount)
{
    if (maxCount < 0 || maxCount > tableLimit)
        return;

    const std::size_t rows = static_cast<std::size_t> (maxCount) + 1;
    values.reset (static_cast<float*> (allocateLines (rows * (rows + 1) / 2 * sizeof (float))));
    ready.reset (static_cast<std::uint8_t*> (allocateLines (rows)));

    if (values == nullptr || ready == nullptr)
    {
        values.reset();
        ready.reset();
        return;
    }

    std::memset (ready.get(), 0, rows);
    largestCount = maxCount;
}

void* WeightTable::allocateLines (std::size_t bytes) noexcept
{
    return ::operator new[] ((bytes + cacheLine - 1) / cacheLine * cacheLine, std::align_val_t (cacheLine), std::nothrow);
}

void WeightTable::FreeLines::operator() (void* p) const noexcept
{
    ::operator delete[] (p, std::align_val_t (cacheLine));
}

void WeightTable::fillRow (float* r, int m) noexcept
{
    r[0] = 0.0f;

    for (int c = 1; c <= m; ++c)
        r[c] = powBySquaring (static_cast<float> (c) / static_cast<float> (m), 8);

    ready[static_cast<std::size_t> (m)] = 1;
}

namespace
{
    /** The bins either window holds, in ascending order, and each window's largest count (at least 1). */
    struct UnionBins
    {
        std::uint8_t list[256];
        int size = 0, largestUpper = 1, largestLower = 1;
    };

    /** Lists the marked bins that hold pixels, and clears the marks of those that do not. */
    inline void gatherBins (PairHistogram& h, UnionBins& u) noexcept
    {
        int n = 0, mu = 1, ml = 1;
        const __m128i zero = _mm_setzero_si128();

        for (int word = 0; word < 4; ++word)
        {
            std::uint64_t bits = 0;

            for (int part = 0; part < 4; ++part)
            {
                const __m128i marks = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (h.marked + word * 64 + part * 16));
                const int mask = _mm_movemask_epi8 (_mm_cmpgt_epi8 (marks, zero));
                bits |= static_cast<std::uint64_t> (static_cast<unsigned> (mask)) << (part * 16);
            }

            while (bits != 0)
            {
                const int bin = (word << 6) + __builtin_ctzll (bits);
                const int cu = h.bins[bin][0], cl = h.bins[bin][4];
                const bool holds = (cu | cl) != 0;
                u.list[n] = static_cast<std::uint8_t> (bin);
                n += holds ? 1 : 0;
                h.marked[bin] = holds ? 1 : 0;
                mu = std::max (mu, cu);
                ml = std::max (ml, cl);
                bits &= bits - 1;
            }
        }

        u.size = n;
        u.largestUpper = mu;
        u.largestLower = ml;
    }

    /** (count / m)^8, from the table row when there is one; 0 for an empty bin. */
    inline float weightOf (const float* row, int count, int m) noexcept
    {
        return row != nullptr ? row[count] : powBySquaring (static_cast<float> (count) / static_cast<float> (m), 8);
    }

    inline void writeColour (const float* sums, float total, std::uint8_t* out) noexcept
    {
        out[1] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (sums[1] / total));
        out[2] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (sums[2] / total));
        out[3] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (sums[3] / total));
    }

    // Each window's lanes do exactly the plain pick's operations in its order: total += w and
    // sum += (x * w) / count over ascending bins. A bin that one window lacks has all four lanes
    // 0 and weight 0 there; dividing by 1 instead of 0 makes it add exactly +0 to every sum.

    void pickPairSse2 (PairHistogram& h, WeightTable& table, std::uint8_t* upper, std::uint8_t* lower) noexcept
    {
        UnionBins u;
        gatherBins (h, u);
        const float* rowUpper = table.row (u.largestUpper);
        const float* rowLower = table.row (u.largestLower);

        const __m128 one = _mm_set1_ps (1.0f);
        __m128 accUpper = _mm_setzero_ps(), accLower = _mm_setzero_ps();
        float totalUpper = 0.000001f, totalLower = 0.000001f;

        for (int i = 0; i < u.size; ++i)
        {
            const std::int32_t* bin = h.bins[u.list[i]];
            const float wu = weightOf (rowUpper, bin[0], u.largestUpper);
            const float wl = weightOf (rowLower, bin[4], u.largestLower);
            totalUpper += wu;
            totalLower += wl;

            const __m128 vu = _mm_cvtepi32_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (bin)));
            const __m128 vl = _mm_cvtepi32_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (bin + 4)));
            accUpper = _mm_add_ps (accUpper, _mm_div_ps (_mm_mul_ps (vu, _mm_set1_ps (wu)), _mm_max_ps (_mm_shuffle_ps (vu, vu, 0), one)));
            accLower = _mm_add_ps (accLower, _mm_div_ps (_mm_mul_ps (vl, _mm_set1_ps (wl)), _mm_max_ps (_mm_shuffle_ps (vl, vl, 0), one)));
        }

        alignas (16) float sums[8];
        _mm_store_ps (sums, accUpper);
        _mm_store_ps (sums + 4, accLower);
        writeColour (sums, totalUpper, upper);
        writeColour (sums + 4, totalLower, lower);
    }

    __attribute__ ((target ("avx")))
    void pickPairAvx (PairHistogram& h, WeightTable& table, std::uint8_t* upper, std::uint8_t* lower) noexcept
    {
        UnionBins u;
        gatherBins (h, u);
        const float* rowUpper = table.row (u.largestUpper);
        const float* rowLower = table.row (u.largestLower);

        const __m256 one = _mm256_set1_ps (1.0f);
        __m256 acc = _mm256_setzero_ps();
        __m256 total = _mm256_set1_ps (0.000001f);

        for (int i = 0; i < u.size; ++i)
        {
            const std::int32_t* bin = h.bins[u.list[i]];
            const float wu = weightOf (rowUpper, bin[0], u.largestUpper);
            const float wl = weightOf (rowLower, bin[4], u.largestLower);
            const __m256 w = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_set1_ps (wu)), _mm_set1_ps (wl), 1);
            total = _mm256_add_ps (total, w);

            const __m256 v = _mm256_cvtepi32_ps (_mm256_load_si256 (reinterpret_cast<const __m256i*> (bin)));
            acc = _mm256_add_ps (acc, _mm256_div_ps (_mm256_mul_ps (v, w), _mm256_max_ps (_mm256_permute_ps (v, 0), one)));
        }

        alignas (32) float sums[8], totals[8];
        _mm256_store_ps (sums, acc);
        _mm256_store_ps (totals, total);
        writeColour (sums, totals[0], upper);
        writeColour (sums + 4, totals[4], lower);
    }

    std::atomic<bool> avxRefused { false };
}

bool hasAvx() noexcept
{
    static const bool has = __builtin_cpu_supports ("avx") != 0;
    return has;
}

void refuseAvxForTests (bool refuse) noexcept
{
    avxRefused.store (refuse);
}

PairPick choosePairPick() noexcept
{
    return hasAvx() && ! avxRefused.load() ? &pickPairAvx : &pickPairSse2;
}
}
