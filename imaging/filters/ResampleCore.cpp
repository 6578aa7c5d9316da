#include "imaging/filters/ResampleCore.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define MORVANE_RESAMPLE_WIDE 1
 #include <immintrin.h>
#endif

namespace ResampleCore
{
namespace
{
    std::atomic<bool> wideRefused { false };

   #if MORVANE_RESAMPLE_WIDE
    bool useAvx2() noexcept
    {
        static const bool has = __builtin_cpu_supports ("avx2") != 0;
        return has && ! wideRefused.load (std::memory_order_relaxed);
    }

    bool useSsse3() noexcept
    {
        static const bool has = __builtin_cpu_supports ("ssse3") != 0;
        return has && ! wideRefused.load (std::memory_order_relaxed);
    }
   #endif

    /** Where a load of count neighbouring source items (bytes or pixels) starts that reaches
        every item the count taps t read: early enough to stay inside a row of sourceWidth
        items. -1 where the taps spread wider than count, or the row is narrower.
    */
    template <class Tap>
    int loadStart (const Tap* t, int count, int sourceWidth) noexcept
    {
        int low = t[0].i0, high = t[0].i0;

        for (int i = 0; i < count; ++i)
        {
            low = std::min ({ low, t[i].i0, t[i].i1 });
            high = std::max ({ high, t[i].i0, t[i].i1 });
        }

        const int base = std::min (low, sourceWidth - count);
        return base < 0 || high >= sourceWidth || high - base >= count ? -1 : base;
    }

    //==============================================================================
    /** mixRows 16 bytes at a time (SSE2), then byte by byte: each byte widened to a float, the
        two products rounded apart and added (as mixByte, never fused), truncated, then packed
        with saturation, which clamps to 0..255 as mixByte does.
    */
    void mixRowsSse2 (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                      std::uint8_t* __restrict out, int count, float f, float keep) noexcept
    {
        int j = 0;

       #if defined(__SSE2__)
        const __m128 vf = _mm_set1_ps (f), vkeep = _mm_set1_ps (keep);
        const __m128i zero = _mm_setzero_si128();

        auto mixFour = [&] (__m128i up16, __m128i lo16, bool high)
        {
            const __m128i up32 = high ? _mm_unpackhi_epi16 (up16, zero) : _mm_unpacklo_epi16 (up16, zero);
            const __m128i lo32 = high ? _mm_unpackhi_epi16 (lo16, zero) : _mm_unpacklo_epi16 (lo16, zero);
            const __m128 sum = _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (lo32), vf), _mm_mul_ps (_mm_cvtepi32_ps (up32), vkeep));
            return _mm_cvttps_epi32 (sum);
        };

        for (; j + 16 <= count; j += 16)
        {
            const __m128i up = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (upper + j));
            const __m128i lo = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lower + j));
            const __m128i upLow = _mm_unpacklo_epi8 (up, zero), upHigh = _mm_unpackhi_epi8 (up, zero);
            const __m128i loLow = _mm_unpacklo_epi8 (lo, zero), loHigh = _mm_unpackhi_epi8 (lo, zero);
            const __m128i first = _mm_packs_epi32 (mixFour (upLow, loLow, false), mixFour (upLow, loLow, true));
            const __m128i second = _mm_packs_epi32 (mixFour (upHigh, loHigh, false), mixFour (upHigh, loHigh, true));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + j), _mm_packus_epi16 (first, second));
        }
       #endif

        for (; j < count; ++j)
            mixByte (upper, lower, out, j, f, keep);
    }

    /** mixColumns four pixels at a time (SSE2), then one at a time. */
    void mixColumnsSse2 (const std::uint8_t* __restrict s, const LinearTap* __restrict tx, int n, std::uint8_t* __restrict out) noexcept
    {
        int i = 0;

 #if defined(__SSE2__)
        // Four pixels at a time, one pixel's four bytes a vector: the two products rounded apart
        // and added (never fused), truncated and packed with saturation; for a finite value that
        // is clampByteFromFloat.
        const __m128i zero = _mm_setzero_si128();

        auto pixelPair = [&] (const LinearTap& t, __m128i& from, __m128i& to)
        {
            std::uint32_t a, b;
            std::memcpy (&a, s + t.i0 * 4, 4);
            std::memcpy (&b, s + t.i1 * 4, 4);
            from = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (static_cast<int> (a)), zero), zero);
            to = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (static_cast<int> (b)), zero), zero);
        };

        auto mixPixel = [&] (const LinearTap& t)
        {
            __m128i from, to;
            pixelPair (t, from, to);
            return _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (to), _mm_set1_ps (t.f)),
                                                 _mm_mul_ps (_mm_cvtepi32_ps (from), _mm_set1_ps (t.keep))));
        };

        for (; i + 4 <= n; i += 4)
        {
            const __m128i first = _mm_packs_epi32 (mixPixel (tx[i]), mixPixel (tx[i + 1]));
            const __m128i second = _mm_packs_epi32 (mixPixel (tx[i + 2]), mixPixel (tx[i + 3]));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i * 4), _mm_packus_epi16 (first, second));
        }
       #endif

        for (; i < n; ++i)
        {
            const LinearTap t = tx[i];
            const std::uint8_t* a = s + t.i0 * 4;
            const std::uint8_t* b = s + t.i1 * 4;

            for (int ch = 0; ch < 4; ++ch)
                out[i * 4 + ch] = static_cast<std::uint8_t> (lerpByte (a[ch], b[ch], t.f, t.keep));
        }
    }

    /** mixMaskRows 16 bytes at a time (SSE2), then byte by byte. The sum of the two products
        is at most 255 x 256 and the rounding term keeps it below 65536, so unsigned 16-bit
        lanes hold it exactly.
    */
    void mixMaskRowsSse2 (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                          std::uint8_t* __restrict out, int count, int w) noexcept
    {
        int j = 0;

       #if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i vw = _mm_set1_epi16 (static_cast<short> (w));
        const __m128i vkeep = _mm_set1_epi16 (static_cast<short> (256 - w));
        const __m128i round = _mm_set1_epi16 (127);

        auto mixEight = [&] (__m128i up16, __m128i lo16)
        {
            const __m128i sum = _mm_add_epi16 (_mm_mullo_epi16 (up16, vkeep), _mm_mullo_epi16 (lo16, vw));
            return _mm_srli_epi16 (_mm_add_epi16 (sum, round), 8);
        };

        for (; j + 16 <= count; j += 16)
        {
            const __m128i up = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (upper + j));
            const __m128i lo = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lower + j));
            const __m128i first = mixEight (_mm_unpacklo_epi8 (up, zero), _mm_unpacklo_epi8 (lo, zero));
            const __m128i second = mixEight (_mm_unpackhi_epi8 (up, zero), _mm_unpackhi_epi8 (lo, zero));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + j), _mm_packus_epi16 (first, second));
        }
       #endif

        for (; j < count; ++j)
            out[j] = static_cast<std::uint8_t> (mixMaskByte (upper[j], lower[j], w));
    }

   #if MORVANE_RESAMPLE_WIDE
    /** Eight bytes of mixRows in float lanes, before packing. */
    __attribute__ ((target ("avx2")))
    inline __m256i mixEightAvx2 (const std::uint8_t* upper, const std::uint8_t* lower, __m256 f, __m256 keep) noexcept
    {
        std::int64_t up, lo;
        std::memcpy (&up, upper, 8);
        std::memcpy (&lo, lower, 8);
        const __m256 up32 = _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_cvtsi64_si128 (up)));
        const __m256 lo32 = _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_cvtsi64_si128 (lo)));
        return _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (lo32, f), _mm256_mul_ps (up32, keep)));
    }

    /** mixRows 32 bytes at a time: the arithmetic of mixRowsSse2 on eight lanes. Returns the
        bytes done; the rest is left to mixRowsSse2.
    */
    __attribute__ ((target ("avx2")))
    int mixRowsAvx2 (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                     std::uint8_t* __restrict out, int count, float f, float keep) noexcept
    {
        const __m256 vf = _mm256_set1_ps (f), vkeep = _mm256_set1_ps (keep);
        // packs and packus work within each 128-bit half; this puts the 4-byte groups back in order.
        const __m256i order = _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7);
        int j = 0;

        for (; j + 32 <= count; j += 32)
        {
            const __m256i first = _mm256_packs_epi32 (mixEightAvx2 (upper + j, lower + j, vf, vkeep),
                                                      mixEightAvx2 (upper + j + 8, lower + j + 8, vf, vkeep));
            const __m256i second = _mm256_packs_epi32 (mixEightAvx2 (upper + j + 16, lower + j + 16, vf, vkeep),
                                                       mixEightAvx2 (upper + j + 24, lower + j + 24, vf, vkeep));
            const __m256i bytes = _mm256_permutevar8x32_epi32 (_mm256_packus_epi16 (first, second), order);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + j), bytes);
        }

        return j;
    }

    /** Sixteen bytes of mixMaskRows in 16-bit lanes, before packing. */
    __attribute__ ((target ("avx2")))
    inline __m256i mixSixteenAvx2 (const std::uint8_t* upper, const std::uint8_t* lower, __m256i w, __m256i keep) noexcept
    {
        const __m256i up = _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (upper)));
        const __m256i lo = _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (lower)));
        const __m256i sum = _mm256_add_epi16 (_mm256_mullo_epi16 (up, keep), _mm256_mullo_epi16 (lo, w));
        return _mm256_srli_epi16 (_mm256_add_epi16 (sum, _mm256_set1_epi16 (127)), 8);
    }

    /** mixMaskRows 32 bytes at a time: the arithmetic of mixMaskRowsSse2 on sixteen lanes.
        Returns the bytes done.
    */
    __attribute__ ((target ("avx2")))
    int mixMaskRowsAvx2 (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                         std::uint8_t* __restrict out, int count, int w) noexcept
    {
        const __m256i vw = _mm256_set1_epi16 (static_cast<short> (w));
        const __m256i vkeep = _mm256_set1_epi16 (static_cast<short> (256 - w));
        int j = 0;

        for (; j + 32 <= count; j += 32)
        {
            // packus works within each 128-bit half: the quarters come out as 0, 2, 1, 3.
            const __m256i bytes = _mm256_packus_epi16 (mixSixteenAvx2 (upper + j, lower + j, vw, vkeep),
                                                       mixSixteenAvx2 (upper + j + 16, lower + j + 16, vw, vkeep));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + j), _mm256_permute4x64_epi64 (bytes, 0xd8));
        }

        return j;
    }

    /** Channel Shift / 8 of eight RGBA pixels, one a lane, as floats. */
    template <int Shift>
    __attribute__ ((target ("avx2")))
    inline __m256 channelAvx2 (__m256i pixels) noexcept
    {
        return _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (pixels, Shift), _mm256_set1_epi32 (0xff)));
    }

    /** A channel of eight columns mixed as mixColumns mixes (the two products rounded apart and
        added, truncated, clamped to 0..255 where mixColumns saturates as it packs), moved back
        to its place in the pixel.
    */
    template <int Shift>
    __attribute__ ((target ("avx2")))
    inline __m256i mixChannelAvx2 (__m256i from, __m256i to, __m256 f, __m256 keep) noexcept
    {
        const __m256 sum = _mm256_add_ps (_mm256_mul_ps (channelAvx2<Shift> (to), f), _mm256_mul_ps (channelAvx2<Shift> (from), keep));
        const __m256i byte = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_cvttps_epi32 (sum), _mm256_setzero_si256()), _mm256_set1_epi32 (255));
        return _mm256_slli_epi32 (byte, Shift);
    }

    /** mixColumns eight pixels at a time where their taps read within eight neighbouring
        source pixels ending at the last column's second pixel (an enlargement): the taps turned
        into one vector per field, the eight pixels loaded once and shuffled, each channel mixed
        as mixChannelAvx2 mixes. Other groups of eight, and the last few pixels, take
        mixColumnsSse2.
    */
    __attribute__ ((target ("avx2")))
    void mixColumnsAvx2 (const std::uint8_t* __restrict s, const LinearTap* __restrict tx, int n, std::uint8_t* __restrict out) noexcept
    {
        static_assert (sizeof (LinearTap) == 16, "four 32-bit fields a tap");
        // The field vectors hold columns 0, 2, 4, 6, 1, 3, 5, 7; this puts the pixels back in order.
        const __m256i order = _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7);
        const __m256i outside = _mm256_set1_epi32 (~7);
        int i = 0;

        for (; i + 8 <= n; i += 8)
        {
            // The load ends at a pixel a tap reads, so it stays inside the row.
            const int base = tx[i + 7].i1 - 7;

            if (base < 0)
            {
                mixColumnsSse2 (s, tx + i, 8, out + i * 4);
                continue;
            }

            const auto* taps = reinterpret_cast<const __m256i*> (tx + i);
            const __m256i t01 = _mm256_loadu_si256 (taps), t23 = _mm256_loadu_si256 (taps + 1);
            const __m256i t45 = _mm256_loadu_si256 (taps + 2), t67 = _mm256_loadu_si256 (taps + 3);
            const __m256i indexesLow = _mm256_unpacklo_epi32 (t01, t23), indexesHigh = _mm256_unpacklo_epi32 (t45, t67);
            const __m256i vbase = _mm256_set1_epi32 (base);
            const __m256i i0 = _mm256_sub_epi32 (_mm256_unpacklo_epi64 (indexesLow, indexesHigh), vbase);
            const __m256i i1 = _mm256_sub_epi32 (_mm256_unpackhi_epi64 (indexesLow, indexesHigh), vbase);

            // Every offset from base 0 to 7, or the group reads wider.
            if (! _mm256_testz_si256 (_mm256_or_si256 (i0, i1), outside))
            {
                mixColumnsSse2 (s, tx + i, 8, out + i * 4);
                continue;
            }

            const __m256i fractionsLow = _mm256_unpackhi_epi32 (t01, t23), fractionsHigh = _mm256_unpackhi_epi32 (t45, t67);
            const __m256 f = _mm256_castsi256_ps (_mm256_unpacklo_epi64 (fractionsLow, fractionsHigh));
            const __m256 keep = _mm256_castsi256_ps (_mm256_unpackhi_epi64 (fractionsLow, fractionsHigh));
            const __m256i source = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s + base * 4));
            const __m256i from = _mm256_permutevar8x32_epi32 (source, i0);
            const __m256i to = _mm256_permutevar8x32_epi32 (source, i1);
            const __m256i result = _mm256_or_si256 (_mm256_or_si256 (mixChannelAvx2<0> (from, to, f, keep), mixChannelAvx2<8> (from, to, f, keep)),
                                                    _mm256_or_si256 (mixChannelAvx2<16> (from, to, f, keep), mixChannelAvx2<24> (from, to, f, keep)));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + i * 4), _mm256_permutevar8x32_epi32 (result, order));
        }

        mixColumnsSse2 (s, tx + i, n - i, out + i * 4);
    }

    /** RgbaColumnMixer's groups: for each, eight source pixels loaded at the group's base and
        shuffled into the first and second pixel of each column, then mixed a channel at a
        time; a group with base -1 goes through mixColumnsSse2.
    */
    __attribute__ ((target ("avx2")))
    void mixRgbaGroupsAvx2 (const std::uint8_t* __restrict s, const RgbaColumnMixer::Group* groups, std::size_t count,
                            const LinearTap* taps, std::uint8_t* __restrict out) noexcept
    {
        for (std::size_t i = 0; i < count; ++i, taps += 8, out += 32)
        {
            const RgbaColumnMixer::Group& g = groups[i];

            if (g.base < 0)
            {
                mixColumnsSse2 (s, taps, 8, out);
                continue;
            }

            const __m256i source = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s + g.base * 4));
            const __m256i from = _mm256_permutevar8x32_epi32 (source, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (g.from)));
            const __m256i to = _mm256_permutevar8x32_epi32 (source, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (g.to)));
            const __m256 f = _mm256_loadu_ps (g.f), keep = _mm256_loadu_ps (g.keep);
            const __m256i result = _mm256_or_si256 (_mm256_or_si256 (mixChannelAvx2<0> (from, to, f, keep), mixChannelAvx2<8> (from, to, f, keep)),
                                                    _mm256_or_si256 (mixChannelAvx2<16> (from, to, f, keep), mixChannelAvx2<24> (from, to, f, keep)));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out), result);
        }
    }

    /** Eight columns of a MaskColumnMixer group in 16-bit lanes, before packing. */
    __attribute__ ((target ("ssse3")))
    inline __m128i mixEightSsse3 (__m128i from16, __m128i to16, __m128i w) noexcept
    {
        const __m128i keep = _mm_sub_epi16 (_mm_set1_epi16 (256), w);
        const __m128i sum = _mm_add_epi16 (_mm_mullo_epi16 (from16, keep), _mm_mullo_epi16 (to16, w));
        return _mm_srli_epi16 (_mm_add_epi16 (sum, _mm_set1_epi16 (127)), 8);
    }

    /** A group of MaskColumnMixer: a 16-byte load at the group's base, shuffled into the 16
        first and 16 second bytes, mixed in 16-bit lanes as mixMaskRowsSse2 mixes.
    */
    __attribute__ ((target ("ssse3")))
    void mixMaskGroupSsse3 (const std::uint8_t* __restrict s, const MaskColumnMixer::Group& g, std::uint8_t* __restrict out) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i source = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + g.base));
        const __m128i from = _mm_shuffle_epi8 (source, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (g.from)));
        const __m128i to = _mm_shuffle_epi8 (source, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (g.to)));
        const __m128i first = mixEightSsse3 (_mm_unpacklo_epi8 (from, zero), _mm_unpacklo_epi8 (to, zero),
                                             _mm_loadu_si128 (reinterpret_cast<const __m128i*> (g.w)));
        const __m128i second = mixEightSsse3 (_mm_unpackhi_epi8 (from, zero), _mm_unpackhi_epi8 (to, zero),
                                              _mm_loadu_si128 (reinterpret_cast<const __m128i*> (g.w + 8)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), _mm_packus_epi16 (first, second));
    }
   #endif
}

//==============================================================================
void mixRows (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
              std::uint8_t* __restrict out, int count, float f, float keep) noexcept
{
    // Taking all of one row is that row exactly: a byte times 1 plus a byte times 0 is the byte.
    if (f == 0.0f && keep == 1.0f)
    {
        std::memcpy (out, upper, static_cast<std::size_t> (std::max (0, count)));
        return;
    }

    int j = 0;

   #if MORVANE_RESAMPLE_WIDE
    if (useAvx2())
        j = mixRowsAvx2 (upper, lower, out, count, f, keep);
   #endif

    mixRowsSse2 (upper + j, lower + j, out + j, count - j, f, keep);
}

void mixColumns (const std::uint8_t* __restrict s, const LinearTap* __restrict tx, int n, std::uint8_t* __restrict out) noexcept
{
   #if MORVANE_RESAMPLE_WIDE
    if (useAvx2())
    {
        mixColumnsAvx2 (s, tx, n, out);
        return;
    }
   #endif

    mixColumnsSse2 (s, tx, n, out);
}

void mixMaskRows (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                  std::uint8_t* __restrict out, int count, int w) noexcept
{
    // With w = 0 every byte is the upper one: (u x 256 + 127) >> 8 is u.
    if (w == 0)
    {
        std::memcpy (out, upper, static_cast<std::size_t> (std::max (0, count)));
        return;
    }

    int j = 0;

   #if MORVANE_RESAMPLE_WIDE
    if (useAvx2())
        j = mixMaskRowsAvx2 (upper, lower, out, count, w);
   #endif

    mixMaskRowsSse2 (upper + j, lower + j, out + j, count - j, w);
}

void refuseWideVectorsForTests (bool refuse) noexcept
{
    wideRefused.store (refuse);
}

//==============================================================================
MaskColumnMixer::MaskColumnMixer (std::vector<MaskTap> tapsToUse, int sourceWidth)
    : taps (std::move (tapsToUse)), groups (taps.size() / 16)
{
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        const MaskTap* t = taps.data() + g * 16;
        const int base = loadStart (t, 16, sourceWidth);

        if (base < 0)
            continue;

        Group& group = groups[g];
        group.base = base;

        for (int i = 0; i < 16; ++i)
        {
            group.from[i] = static_cast<std::uint8_t> (t[i].i0 - base);
            group.to[i] = static_cast<std::uint8_t> (t[i].i1 - base);
            group.w[i] = static_cast<std::uint16_t> (t[i].w);
        }
    }
}

void MaskColumnMixer::mix (const std::uint8_t* __restrict s, std::uint8_t* __restrict out) const noexcept
{
    const int n = size();
    int i = 0;

    auto mixOne = [&] (int at)
    {
        const MaskTap t = taps[static_cast<std::size_t> (at)];
        out[at] = static_cast<std::uint8_t> (mixMaskByte (s[t.i0], s[t.i1], t.w));
    };

   #if MORVANE_RESAMPLE_WIDE
    if (useSsse3())
    {
        for (const Group& g : groups)
        {
            if (g.base >= 0)
            {
                mixMaskGroupSsse3 (s, g, out + i);
                i += 16;
                continue;
            }

            for (const int end = i + 16; i < end; ++i)
                mixOne (i);
        }
    }
   #endif

    for (; i < n; ++i)
        mixOne (i);
}

//==============================================================================
RgbaColumnMixer::RgbaColumnMixer (std::vector<LinearTap> tapsToUse, int sourceWidth)
    : taps (std::move (tapsToUse)), groups (taps.size() / 8)
{
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        const LinearTap* t = taps.data() + g * 8;
        const int base = loadStart (t, 8, sourceWidth);

        if (base < 0)
            continue;

        Group& group = groups[g];
        group.base = base;

        for (int i = 0; i < 8; ++i)
        {
            group.from[i] = t[i].i0 - base;
            group.to[i] = t[i].i1 - base;
            group.f[i] = t[i].f;
            group.keep[i] = t[i].keep;
        }
    }
}

void RgbaColumnMixer::mix (const std::uint8_t* __restrict s, std::uint8_t* __restrict out) const noexcept
{
    const int n = size();
    int i = 0;

   #if MORVANE_RESAMPLE_WIDE
    if (useAvx2())
    {
        mixRgbaGroupsAvx2 (s, groups.data(), groups.size(), taps.data(), out);
        i = static_cast<int> (groups.size()) * 8;
    }
   #endif

    mixColumns (s, taps.data() + i, n - i, out + i * 4);
}
}
