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

    //==============================================================================
    /** Bit i is set where mark first + i of any pair is, for 32 marks. */
    __attribute__ ((target ("avx2")))
    inline std::uint32_t markBits (const PairHistogram* pairs, int first) noexcept
    {
        __m256i marks = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pairs[0].marked + first));

        for (int k = 1; k < pairsPerGroup; ++k)
            marks = _mm256_or_si256 (marks, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pairs[k].marked + first)));

        return static_cast<std::uint32_t> (_mm256_movemask_epi8 (_mm256_cmpgt_epi8 (marks, _mm256_setzero_si256())));
    }

    /** p / d from the correctly rounded reciprocal y of d: q = p y, corrected once to
        q + (p - q d) y with both steps fused. That is the correctly rounded quotient, the bits
        a division gives, wherever nothing underflows.
    */
    __attribute__ ((target ("avx512f,fma")))
    inline __m512 divideByReciprocal (__m512 p, __m512 d, __m512 y) noexcept
    {
        const __m512 q = _mm512_mul_ps (p, y);
        return _mm512_fmadd_ps (_mm512_fnmadd_ps (q, d, p), y, q);
    }

    /** Two pairs' lanes of a bin: pair 2j's in lanes 0-7, pair 2j + 1's in lanes 8-15. */
    __attribute__ ((target ("avx512f,avx2")))
    inline __m512i loadTwoPairs (const PairHistogram* pairs, int j, int bin) noexcept
    {
        return _mm512_inserti64x4 (_mm512_castsi256_si512 (_mm256_load_si256 (reinterpret_cast<const __m256i*> (pairs[2 * j].bins[bin]))),
                                   _mm256_load_si256 (reinterpret_cast<const __m256i*> (pairs[2 * j + 1].bins[bin])), 1);
    }

    /** The correctly rounded reciprocal of every count the weight table's limit allows; that
        of 0 is 1, as an empty bin's lanes are divided by 1.
    */
    struct Reciprocals
    {
        float values[WeightTable::tableLimit + 1];

        Reciprocals() noexcept
        {
            values[0] = 1.0f;

            for (int c = 1; c <= WeightTable::tableLimit; ++c)
                values[c] = 1.0f / static_cast<float> (c);
        }
    };

    const float* reciprocals() noexcept
    {
        static const Reciprocals table;
        return table.values;
    }

    constexpr int windowsPerGroup = 2 * pairsPerGroup;
    constexpr int vectorsPerGroup = pairsPerGroup / 2;     // four windows per 512-bit vector

    // The group's windows in the lanes of 512-bit vectors, four per vector. One chain of adds
    // then serves four pixels, and the list of bins is made once for the whole group.
    __attribute__ ((target ("avx512f,avx512bw,avx512vl,avx2,fma,bmi")))
    void pickGroupAvx512 (PairHistogram* pairs, WeightTable& table, std::uint8_t* const* out) noexcept
    {
        // Lists, in ascending order, every bin that any pair marks. Each window's largest count
        // is lane 0, 4, 8 or 12 of a running maximum over the listed bins' lanes. The marks of
        // bins that a pair has emptied are cleared; those bins stay in this pick's list, where
        // that pair's lanes are all 0, so they weigh 0 and add +0.
        std::uint8_t list[256];
        int n = 0;
        __m512i largest[vectorsPerGroup];

        for (auto& l : largest)
            l = _mm512_set1_epi32 (1);

        for (int part = 0; part < 4; ++part)
        {
            std::uint64_t bits = markBits (pairs, part * 64) | static_cast<std::uint64_t> (markBits (pairs, part * 64 + 32)) << 32;

            while (bits != 0)
            {
                const int bin = part * 64 + __builtin_ctzll (bits);
                bits &= bits - 1;
                list[n++] = static_cast<std::uint8_t> (bin);

                for (int j = 0; j < vectorsPerGroup; ++j)
                {
                    const __m512i v = loadTwoPairs (pairs, j, bin);
                    largest[j] = _mm512_max_epi32 (largest[j], v);
                    const unsigned held = _mm512_mask_test_epi32_mask (0x1111, v, v);
                    pairs[2 * j].marked[bin] = (held & 0x11u) != 0 ? 1 : 0;
                    pairs[2 * j + 1].marked[bin] = (held & 0x1100u) != 0 ? 1 : 0;
                }
            }
        }

        alignas (64) std::int32_t largestCounts[vectorsPerGroup][16];
        int m[windowsPerGroup];
        int largestOfAll = 0;

        for (int j = 0; j < vectorsPerGroup; ++j)
        {
            _mm512_store_si512 (largestCounts[j], largest[j]);

            for (int k = 0; k < 4; ++k)
            {
                m[4 * j + k] = largestCounts[j][4 * k];
                largestOfAll = std::max (largestOfAll, m[4 * j + k]);
            }
        }

        // Per window the weight of a count comes from its table row, the reciprocal of the count
        // from the reciprocal table; (x w) / count is then formed with the reciprocal, corrected
        // once. The numerators are 0 or far above underflow, so that is the division's bits.
        const float* rows[windowsPerGroup];
        bool tabled = largestOfAll <= WeightTable::tableLimit;

        for (int k = 0; k < windowsPerGroup && tabled; ++k)
        {
            rows[k] = table.row (m[k]);
            tabled = rows[k] != nullptr;
        }

        if (! tabled)
        {
            // Windows beyond the tables: the pair picks compute the weights and divide.
            for (int k = 0; k < pairsPerGroup; ++k)
                pickPairAvx (pairs[k], table, out[2 * k], out[2 * k + 1]);

            return;
        }

        const float* recip = reciprocals();
        const __m512 one = _mm512_set1_ps (1.0f);
        const __m512i spread = _mm512_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
        __m512 acc[vectorsPerGroup], total[vectorsPerGroup];

        for (int j = 0; j < vectorsPerGroup; ++j)
        {
            acc[j] = _mm512_setzero_ps();
            total[j] = _mm512_set1_ps (0.000001f);
        }

        for (int i = 0; i < n; ++i)
        {
            const int bin = list[i];

            for (int j = 0; j < vectorsPerGroup; ++j)
            {
                const std::int32_t* first = pairs[2 * j].bins[bin];
                const std::int32_t* second = pairs[2 * j + 1].bins[bin];
                const int c0 = first[0], c1 = first[4], c2 = second[0], c3 = second[4];
                const float* const* r = rows + 4 * j;
                const __m512 w = _mm512_permutexvar_ps (spread, _mm512_castps128_ps512 (_mm_setr_ps (r[0][c0], r[1][c1], r[2][c2], r[3][c3])));
                const __m512 y = _mm512_permutexvar_ps (spread, _mm512_castps128_ps512 (_mm_setr_ps (recip[c0], recip[c1], recip[c2], recip[c3])));
                const __m512 v = _mm512_cvtepi32_ps (loadTwoPairs (pairs, j, bin));
                total[j] = _mm512_add_ps (total[j], w);
                acc[j] = _mm512_add_ps (acc[j], divideByReciprocal (_mm512_mul_ps (v, w), _mm512_max_ps (_mm512_permute_ps (v, 0), one), y));
            }
        }

        // Each channel is sum / total, clamped into 0..255 and truncated, as writeColour does
        // (neither is ever NaN: the totals are at least 0.000001). Lane 0 of each window is
        // its count, which is not written.
        for (int j = 0; j < vectorsPerGroup; ++j)
        {
            const __m512 channels = _mm512_min_ps (_mm512_max_ps (_mm512_div_ps (acc[j], total[j]), _mm512_setzero_ps()), _mm512_set1_ps (255.0f));
            alignas (16) std::uint8_t bytes[16];
            _mm_store_si128 (reinterpret_cast<__m128i*> (bytes), _mm512_cvtepi32_epi8 (_mm512_cvttps_epi32 (channels)));

            for (int k = 0; k < 4; ++k)
                std::memcpy (out[4 * j + k] + 1, bytes + 4 * k + 1, 3);
        }
    }

    template <PairPick pick>
    void pickGroupByPairs (PairHistogram* pairs, WeightTable& table, std::uint8_t* const* out) noexcept
    {
        for (int k = 0; k < pairsPerGroup; ++k)
            pick (pairs[k], table, out[2 * k], out[2 * k + 1]);
    }

    __attribute__ ((target ("avx512f,avx512bw,fma,popcnt")))
    int countFusedMismatches (int divisor, std::uint32_t first, std::uint32_t count) noexcept
    {
        const __m512 d = _mm512_set1_ps (static_cast<float> (divisor));
        const __m512 y = _mm512_set1_ps (reciprocals()[divisor]);
        const __m512i step = _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m512i oneBits = _mm512_set1_epi32 (0x3f800000);
        int mismatches = 0;

        for (std::uint32_t k = 0; k < count; k += 16)
        {
            const __mmask16 valid = count - k >= 16 ? static_cast<__mmask16> (0xffff) : static_cast<__mmask16> ((1u << (count - k)) - 1u);
            const __m512i significands = _mm512_and_si512 (_mm512_add_epi32 (_mm512_set1_epi32 (static_cast<int> (first + k)), step), _mm512_set1_epi32 (0x7fffff));
            const __m512 p = _mm512_castsi512_ps (_mm512_or_si512 (oneBits, significands));
            const __m512i fused = _mm512_castps_si512 (divideByReciprocal (p, d, y));
            const __m512i divided = _mm512_castps_si512 (_mm512_div_ps (p, d));
            mismatches += static_cast<int> (_mm_popcnt_u32 (_mm512_mask_cmpneq_epi32_mask (valid, fused, divided)));
        }

        return mismatches;
    }

    std::atomic<int> pathLimit { static_cast<int> (PickPath::avx512) };

    PickPath processorPath() noexcept
    {
        __builtin_cpu_init();

        if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512vl")
             && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("bmi"))
            return PickPath::avx512;

        return __builtin_cpu_supports ("avx") ? PickPath::avx : PickPath::sse2;
    }
}

PickPath fastestPickPath() noexcept
{
    static const PickPath path = processorPath();
    return path;
}

void limitPickForTests (PickPath path) noexcept
{
    pathLimit.store (static_cast<int> (path));
}

void unlimitPickForTests() noexcept
{
    pathLimit.store (static_cast<int> (PickPath::avx512));
}

namespace
{
    PickPath allowedPath() noexcept
    {
        return static_cast<PickPath> (std::min (static_cast<int> (fastestPickPath()), pathLimit.load()));
    }
}

PairPick choosePairPick() noexcept
{
    return allowedPath() >= PickPath::avx ? &pickPairAvx : &pickPairSse2;
}

GroupPick chooseGroupPick() noexcept
{
    switch (allowedPath())
    {
        case PickPath::avx512: return &pickGroupAvx512;
        case PickPath::avx:    return &pickGroupByPairs<&pickPairAvx>;
        case PickPath::sse2:   break;
    }

    return &pickGroupByPairs<&pickPairSse2>;
}

int fusedQuotientMismatchesForTests (int divisor, std::uint32_t firstSignificand, std::uint32_t count) noexcept
{
    if (divisor < 1 || divisor > WeightTable::tableLimit || fastestPickPath() != PickPath::avx512)
        return -1;

    return countFusedMismatches (divisor, firstSignificand, count);
}
}
