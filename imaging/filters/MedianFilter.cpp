/*
 * Computes exact window medians over raw byte rows by counting values into histograms instead of
 * sorting them. The image calls lead to medianFilterStripes, which checks the rows, copies a
 * source that overlaps its destination, cuts the picture into overlapping vertical stripes and
 * hands out bands of rows. Each band owns its histograms and takes every stripe and channel
 * through one row function, picked once per call to suit the processor; medianFilterStripe uses
 * the same function for a single stripe. Bands share only the source, which they read, and write
 * separate rows, so they need no lock. Between calls only the processor check and the test switch
 * are kept.
 */
#include "imaging/filters/MedianFilter.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 // The AVX2 path relies on the target attribute and __builtin_cpu_supports of GCC and Clang.
 // Elsewhere the macro stays undefined, which #if reads as 0, and the plain loops do all the work.
 #define MORVANE_MEDIAN_AVX2 1
 #include <immintrin.h>
#endif

namespace
{
    /** Column histograms live at a time in one stripe, so that they stay in the processor cache. */
    constexpr int maxLiveColumns = 481;

    // Equal to a picture of 128 x 128; see bandsFor.
    constexpr std::int64_t minPixelsForBands = 16384;

    int clampInt (int v, int low, int high) noexcept { return v < low ? low : (v > high ? high : v); }

    /** The largest radius whose window fits inside a picture of the given sides. */
    int fittedRadius (int radius, int width, int height) noexcept
    {
        // A 7 x 4 picture allows (4 - 1) / 2 = 1, so the window is at most 3 x 3. The outer max
        // turns a negative radius into 0, which callers treat as a plain copy.
        return std::max (0, std::min (radius, (std::min (width, height) - 1) / 2));
    }

    /** Column histograms of one stripe: per column a coarse histogram of 16 bins (value / 16) and
        a fine one of 256 bins, the fine ones grouped by coarse bin so that a window segment update
        walks consecutive memory.
    */
    template <typename Count>
    struct Histograms
    {
        std::vector<Count, PixelLimits::ScratchAllocator<Count>> coarse;   // [column][16]
        std::vector<Count, PixelLimits::ScratchAllocator<Count>> fine;     // [coarse bin][column][16]

        // Must run before each channel of each stripe, since the counts of the last one are still
        // there. assign keeps the memory when it is large enough, so a band reuses one allocation
        // across stripes and channels.
        void reset (int columns)
        {
            coarse.assign (static_cast<std::size_t> (columns) * 16, 0);
            // With 481 columns of 16-bit counts the fine part takes 481 * 256 * 2 = 246272 bytes
            // and the coarse part 15392.
            fine.assign (static_cast<std::size_t> (columns) * 256, 0);
        }
    };

    /** A band's histograms: 16-bit counts while the window's (2r + 1)^2 values fit them (half the
        memory, twice the bins an instruction), 32-bit ones for larger radii.
    */
    struct ColumnHistograms
    {
        Histograms<std::uint16_t> narrow;
        Histograms<std::int32_t> wide;
    };

    // Radius 127 gives 65025 values, which a 16-bit count holds even if all are equal; radius 128
    // gives 257 x 257 = 66049, which would wrap.
    constexpr int maxRadiusForNarrowCounts = 127;   // 255 x 255 values: below 65536

    // One stripe as the row function sees it: source and dest point at the stripe's first column
    // in row 0 of the picture, width is the stripe's own, and height is the picture's, so that
    // rows clamp at the real top and bottom. Strides are in bytes.
    struct StripeJob
    {
        const std::uint8_t* source;
        std::uint8_t* dest;
        int width, height, sourceStride, destStride, radius, bytesPerPixel;
        bool touchesLeft, touchesRight;
    };

   #if MORVANE_MEDIAN_AVX2
    /** How many of the running sums below + counts[0], below + counts[0] + counts[1], ... (16 of
        them) stay at or under threshold, for 16-bit counts whose total fits 16 bits; the sums are
        left in sums. One register replaces a loop whose end a branch predictor cannot guess.
    */
    __attribute__ ((target ("avx2"))) inline int sumsAtMost (const std::uint16_t* counts, int below, int threshold,
                                                             std::uint16_t* sums) noexcept
    {
        __m256i x = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (counts));
        // Each step adds the register to itself shifted by 1, 2, then 4 counts, which leaves
        // running sums. The byte shift works inside each 128-bit half, so at this point both
        // halves start their sums from zero.
        x = _mm256_add_epi16 (x, _mm256_slli_si256 (x, 2));
        x = _mm256_add_epi16 (x, _mm256_slli_si256 (x, 4));
        x = _mm256_add_epi16 (x, _mm256_slli_si256 (x, 8));

        // The low half's total carried into the high half.
        const __m256i lastOfHalf = _mm256_unpackhi_epi64 (_mm256_shufflehi_epi16 (x, 0xff), _mm256_shufflehi_epi16 (x, 0xff));
        // The selector 0x08 puts zero in the low half and the low half's total in the high half,
        // so only counts 8 to 15 are raised.
        x = _mm256_add_epi16 (x, _mm256_permute2x128_si256 (lastOfHalf, lastOfHalf, 0x08));
        x = _mm256_add_epi16 (x, _mm256_set1_epi16 (static_cast<short> (below)));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (sums), x);

        const __m256i limit = _mm256_set1_epi16 (static_cast<short> (threshold));
        // Sums can reach 65025, beyond a signed 16-bit value, and AVX2 has only signed 16-bit
        // order compares. The unsigned minimum equals x exactly where x <= limit.
        const auto atMost = static_cast<unsigned> (_mm256_movemask_epi8 (_mm256_cmpeq_epi16 (_mm256_min_epu16 (x, limit), x)));
        // The byte mask has two bits per count, hence the halving. Sums never decrease, so the
        // result is also the index of the first sum above threshold: sums 3, 3, 5, ... with
        // threshold 4 give 2.
        return __builtin_popcount (atMost) / 2;
    }
   #endif

    /** Filters rows y0 .. y1 - 1 of one channel of a stripe. The column histograms start from the
        window of row y0, so any band of rows gives the same bytes as the whole stripe. Counts wrap
        nowhere: a Count holds every count the window can reach (see ColumnHistograms).
    */
    template <typename Count, bool avx2>
    inline __attribute__ ((always_inline)) void filterStripeRowsWith (const StripeJob& job, int channel, int y0, int y1,
                                                                       Histograms<Count>& hist)
    {
        const int sw = job.width;
        const int r = job.radius;
        const int bpp = job.bytesPerPixel;
        // Away from the picture's border the outer r columns lack part of their window within the
        // stripe, so they are read but not written; the neighbouring stripe writes them.
        const int outFirst = job.touchesLeft ? 0 : r;
        const int outEnd = job.touchesRight ? sw : sw - r;

        // Reached, for example, by a stripe of 10 columns with radius 5 that touches neither
        // border: outFirst and outEnd are both 5.
        if (outEnd <= outFirst || y1 <= y0)
            return;

        hist.reset (sw);
        Count* __restrict coarse = hist.coarse.data();
        Count* __restrict fine = hist.fine.data();
        const std::size_t fineStride = static_cast<std::size_t> (sw) * 16;   // one coarse bin's segment block

        // Rows above or below the picture repeat the first or last one. The channel offset is
        // added here, so stepping by bpp stays within one channel.
        auto sourceRow = [&] (int y)
        {
            return job.source + static_cast<std::size_t> (clampInt (y, 0, job.height - 1)) * static_cast<std::size_t> (job.sourceStride) + channel;
        };

        // Counts the whole window height for row y0. At the top edge a repeated row is counted
        // again each time: with y0 = 0 and r = 2, row 0 goes in three times.
        for (int t = -r; t <= r; ++t)
        {
            const std::uint8_t* __restrict row = sourceRow (y0 + t);

            for (int col = 0; col < sw; ++col)
            {
                const int v = row[col * bpp];
                ++coarse[col * 16 + (v >> 4)];
                // Value 200 goes to coarse bin 12 and, within it, fine bin 8, as 12 * 16 + 8 =
                // 200.
                ++fine[static_cast<std::size_t> (v >> 4) * fineStride + static_cast<std::size_t> (col) * 16 + (v & 15)];
            }
        }

        // The window holds 4r^2 + 4r + 1 values, an odd number, so this many lie before the median
        // in sorted order. For r = 1 it is 4, and the median is the fifth of nine.
        const int threshold = 2 * r * r + 2 * r;
        auto clampColumn = [sw] (int c) { return c < 0 ? 0 : (c >= sw ? sw - 1 : c); };

        Count windowCoarse[16];
        Count windowFine[16][16];
        // The column at which each fine segment of the window was last correct. windowFine needs
        // no clearing, because INT_MIN here forces a rebuild before a segment is first read.
        int upToDate[16];

        for (int y = y0; y < y1; ++y)
        {
            if (y > y0)
            {
                // Both rows are clamped the same way as in the first count, so the row taken out
                // was counted before and no count drops below zero. For y = 1 and r = 2, one copy
                // of row 0 leaves and row 3 enters.
                const std::uint8_t* __restrict leaving = sourceRow (y - r - 1);
                const std::uint8_t* __restrict entering = sourceRow (y + r);

                for (int col = 0; col < sw; ++col)
                {
                    const int out = leaving[col * bpp];
                    const int in = entering[col * bpp];
                    --coarse[col * 16 + (out >> 4)];
                    --fine[static_cast<std::size_t> (out >> 4) * fineStride + static_cast<std::size_t> (col) * 16 + (out & 15)];
                    ++coarse[col * 16 + (in >> 4)];
                    ++fine[static_cast<std::size_t> (in >> 4) * fineStride + static_cast<std::size_t> (col) * 16 + (in & 15)];
                }
            }

            std::fill (windowCoarse, windowCoarse + 16, 0);

            for (int t = -r; t <= r; ++t)
            {
                // Clamping matters only where the stripe touches a border: there the border column
                // is added once for every column beyond it. Elsewhere outFirst and outEnd keep the
                // window inside the stripe.
                const Count* __restrict h = coarse + clampColumn (outFirst + t) * 16;

                for (int b = 0; b < 16; ++b)
                    windowCoarse[b] = static_cast<Count> (windowCoarse[b] + h[b]);
            }

            // The column histograms have just moved down a row, so every segment built for the row
            // before is stale.
            std::fill (upToDate, upToDate + 16, INT_MIN);
            std::uint8_t* __restrict out = job.dest + static_cast<std::size_t> (y) * static_cast<std::size_t> (job.destStride) + channel;

            for (int c = outFirst; c < outEnd; ++c)
            {
                if (c > outFirst)
                {
                    const Count* __restrict in = coarse + clampColumn (c + r) * 16;
                    const Count* __restrict gone = coarse + clampColumn (c - r - 1) * 16;

                    for (int b = 0; b < 16; ++b)
                        windowCoarse[b] = static_cast<Count> (windowCoarse[b] + in[b] - gone[b]);
                }

                // First search: k becomes the coarse bin holding the median, and below the number
                // of window values in lower bins. Stopping at 15 is enough, since the whole window
                // always exceeds threshold.
                int below = 0;
                int k = 0;

               #if MORVANE_MEDIAN_AVX2
                std::uint16_t sums[16];

                // if constexpr drops the AVX2 call from the plain version, which must run without
                // those instructions. 32-bit counts take the loop too, as sumsAtMost reads 16-bit
                // ones.
                if constexpr (avx2 && std::is_same_v<Count, std::uint16_t>)
                {
                    k = std::min (15, sumsAtMost (windowCoarse, 0, threshold, sums));
                    below = k > 0 ? sums[k - 1] : 0;
                }
                else
               #endif
                {
                    while (k < 15 && below + windowCoarse[k] <= threshold)
                        below += windowCoarse[k++];
                }

                Count* __restrict segment = windowFine[k];
                const Count* __restrict fineK = fine + static_cast<std::size_t> (k) * fineStride;

                // Bring the segment to column c: rebuild it when that is cheaper than sliding.
                if (upToDate[k] == INT_MIN || c - upToDate[k] > r)
                {
                    std::fill (segment, segment + 16, 0);

                    for (int t = -r; t <= r; ++t)
                    {
                        const Count* __restrict h = fineK + clampColumn (c + t) * 16;

                        for (int b = 0; b < 16; ++b)
                            segment[b] = static_cast<Count> (segment[b] + h[b]);
                    }
                }
                else
                {
                    // Catches up over the columns where the median lay in another coarse bin;
                    // skipping one would leave its entering and leaving counts out.
                    for (int t = upToDate[k] + 1; t <= c; ++t)
                    {
                        const Count* __restrict in = fineK + clampColumn (t + r) * 16;
                        const Count* __restrict gone = fineK + clampColumn (t - r - 1) * 16;

                        for (int b = 0; b < 16; ++b)
                            segment[b] = static_cast<Count> (segment[b] + in[b] - gone[b]);
                    }
                }

                upToDate[k] = c;

                int b = 0;

               #if MORVANE_MEDIAN_AVX2
                if constexpr (avx2 && std::is_same_v<Count, std::uint16_t>)
                {
                    b = std::min (15, sumsAtMost (segment, below, threshold, sums));
                }
                else
               #endif
                {
                    // Second search, within the chosen coarse bin and carrying on from below: b is
                    // the first fine bin at which the running count exceeds threshold.
                    below += segment[0];

                    while (b < 15 && below <= threshold)
                        below += segment[++b];
                }

                // With r = 1, coarse counts 3, 0, 6 give k = 2 and below = 3. Fine counts 1, 2, 3
                // in that bin then run 4, 6, ..., so b = 1 and the output is 33.
                out[c * bpp] = static_cast<std::uint8_t> (k * 16 + b);
            }
        }
    }

    // Uses no intrinsics, so it also serves builds without the AVX2 path. The fitted radius alone
    // picks the count width.
    void filterStripeRowsSse2 (const StripeJob& job, int channel, int y0, int y1, ColumnHistograms& hist)
    {
        if (job.radius <= maxRadiusForNarrowCounts)
            filterStripeRowsWith<std::uint16_t, false> (job, channel, y0, y1, hist.narrow);
        else
            filterStripeRowsWith<std::int32_t, false> (job, channel, y0, y1, hist.wide);
    }

   #if MORVANE_MEDIAN_AVX2
    /** The same rows compiled for AVX2: a 16-bin histogram of 16-bit counts is one register,
        searched without a loop.
    */
    __attribute__ ((target ("avx2")))
    void filterStripeRowsAvx2 (const StripeJob& job, int channel, int y0, int y1, ColumnHistograms& hist)
    {
        if (job.radius <= maxRadiusForNarrowCounts)
            filterStripeRowsWith<std::uint16_t, true> (job, channel, y0, y1, hist.narrow);
        else
            filterStripeRowsWith<std::int32_t, true> (job, channel, y0, y1, hist.wide);
    }
   #endif

    std::atomic<bool> avx2Refused { false };

    using StripeRows = void (*) (const StripeJob&, int, int, int, ColumnHistograms&);

    StripeRows chooseStripeRows() noexcept
    {
       #if MORVANE_MEDIAN_AVX2
        // The processor is asked once per process, while the refusal flag is read at each choice,
        // so a test can switch paths between calls.
        static const bool hasAvx2 = __builtin_cpu_supports ("avx2") != 0;

        if (hasAvx2 && ! avx2Refused.load())
            return &filterStripeRowsAvx2;
       #endif

        return &filterStripeRowsSse2;
    }

    int bandsFor (int width, int height) noexcept
    {
        // The product is taken in 64 bits, since width * height can exceed an int. Small pictures
        // get a single band; the others pass 0 instead of a fixed count.
        return std::int64_t (width) * height >= minPixelsForBands ? 0 : 1;
    }

    void copyRows (const std::uint8_t* source, std::uint8_t* dest, int width, int height, int sourceStride, int destStride, int bytesPerPixel)
    {
        // Same memory and same layout: the bytes are already in place.
        if (source == dest && sourceStride == destStride)
            return;

        for (int y = 0; y < height; ++y)
            std::memmove (dest + static_cast<std::size_t> (y) * static_cast<std::size_t> (destStride),
                          source + static_cast<std::size_t> (y) * static_cast<std::size_t> (sourceStride),
                          static_cast<std::size_t> (width) * static_cast<std::size_t> (bytesPerPixel));
    }

    bool overlaps (const std::uint8_t* a, std::size_t aBytes, const std::uint8_t* b, std::size_t bBytes) noexcept
    {
        const auto a0 = reinterpret_cast<std::uintptr_t> (a), b0 = reinterpret_cast<std::uintptr_t> (b);
        // Half-open ranges, so buffers that merely touch do not overlap. Integers are compared
        // because ordering pointers into unrelated arrays is unspecified.
        return a0 < b0 + bBytes && b0 < a0 + aBytes;
    }

    std::size_t spanBytes (int width, int height, int stride, int bytesPerPixel) noexcept
    {
        // The last row counts without its padding: 10 pixels of 4 bytes, 3 rows and a stride of 64
        // span 2 * 64 + 40 = 168 bytes. Height must be at least 1, which validRows checks first.
        return static_cast<std::size_t> (height - 1) * static_cast<std::size_t> (stride)
             + static_cast<std::size_t> (width) * static_cast<std::size_t> (bytesPerPixel);
    }

    bool validRows (const std::uint8_t* source, const std::uint8_t* dest, int width, int height,
                    int sourceStride, int destStride, int bytesPerPixel) noexcept
    {
        // Strides must cover a full row, which also rules out negative ones; later code casts them
        // to size_t. The products are 64-bit so that a huge width cannot wrap and pass.
        return source != nullptr && dest != nullptr && width > 0 && height > 0 && bytesPerPixel > 0
            && std::int64_t (sourceStride) >= std::int64_t (width) * bytesPerPixel
            && std::int64_t (destStride) >= std::int64_t (width) * bytesPerPixel;
    }
}

//==============================================================================
bool medianFilterStripe (const std::uint8_t* source, std::uint8_t* dest, int width, int height,
                         int sourceStride, int destStride, int radius, int bytesPerPixel,
                         bool touchesLeftBorder, bool touchesRightBorder)
{
    if (! validRows (source, dest, width, height, sourceStride, destStride, bytesPerPixel))
        return false;

    int r = std::max (0, std::min (radius, (height - 1) / 2));

    // Only a stripe touching both borders is the whole picture's width, so only then does the
    // width limit the radius.
    if (touchesLeftBorder && touchesRightBorder)
        r = std::min (r, (width - 1) / 2);

    if (r == 0)
    {
        copyRows (source, dest, width, height, sourceStride, destStride, bytesPerPixel);
        return true;
    }

    const StripeJob job { source, dest, width, height, sourceStride, destStride, r, bytesPerPixel, touchesLeftBorder, touchesRightBorder };

    // Chosen before the bands start, so that all of them run the same code.
    const StripeRows filterStripeRows = chooseStripeRows();

    return ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        ColumnHistograms hist;

        for (int channel = 0; channel < bytesPerPixel; ++channel)
            filterStripeRows (job, channel, y0, y1, hist);
    }, bandsFor (width, height));
}

namespace
{
    /** medianFilterStripes on rows that do not overlap; a failed allocation throws std::bad_alloc. */
    bool filterApartStripes (const std::uint8_t* source, std::uint8_t* dest, int width, int height,
                             int sourceStride, int destStride, int radius, int bytesPerPixel)
    {
        const int r = fittedRadius (radius, width, height);

        if (r == 0)
        {
            copyRows (source, dest, width, height, sourceStride, destStride, bytesPerPixel);
            return true;
        }

        // Stripes overlap by 2r columns; each writes its inner columns, and the border columns where it
        // touches the picture's edge. Radii above 120 would leave few output columns a stripe, so those
        // stripes are allowed to grow.
        const int live = std::max (maxLiveColumns, 4 * r + 1);
        // Rounds up (width - 2r) / (live - 2r), the output columns a full stripe adds. For width
        // 1000 and r = 10: live is 481, which gives 3 stripes, each (1000 + 40 + 2) / 3 = 347
        // wide.
        const int stripes = (width - 2 * r + (live - 2 * r) - 1) / (live - 2 * r);
        const int stripeWidth = static_cast<int> ((std::int64_t (width) + std::int64_t (stripes * 2 - 2) * r + stripes - 1) / stripes);

        struct Stripe { int start, width; bool left, right; };
        std::vector<Stripe> cut;
        int widest = 0;

        for (int start = 0;;)
        {
            const int end = start + stripeWidth;
            // A remainder of 2r columns or fewer joins the current stripe, which then grows past
            // stripeWidth, instead of making a narrow one.
            const bool last = end >= width || width - end < 2 * r + 1;
            const int w = last ? width - start : stripeWidth;
            cut.push_back ({ start, w, start == 0, last });
            widest = std::max (widest, w);

            if (last)
                break;

            // Stepping back 2r makes the outputs meet: with r = 10, a stripe of columns 0 to 346
            // writes up to 336, and the next starts at 327 and writes from 337.
            start = end - 2 * r;
        }

        const StripeRows filterStripeRows = chooseStripeRows();

        return ParallelRows::run (height, [&] (int, int y0, int y1)
        {
            // One set per band, reused for each stripe and channel; two bands sharing it would mix
            // their counts.
            ColumnHistograms hist;

            for (const auto& s : cut)
            {
                const StripeJob job { source + static_cast<std::size_t> (s.start) * static_cast<std::size_t> (bytesPerPixel),
                                      dest + static_cast<std::size_t> (s.start) * static_cast<std::size_t> (bytesPerPixel),
                                      s.width, height, sourceStride, destStride, r, bytesPerPixel, s.left, s.right };

                for (int channel = 0; channel < bytesPerPixel; ++channel)
                    filterStripeRows (job, channel, y0, y1, hist);
            }
        }, bandsFor (width, height));
    }
}

bool medianFilterStripes (const std::uint8_t* source, std::uint8_t* dest, int width, int height,
                          int sourceStride, int destStride, int radius, int bytesPerPixel)
{
    if (! validRows (source, dest, width, height, sourceStride, destStride, bytesPerPixel))
        return false;

    try
    {
        if (overlaps (source, spanBytes (width, height, sourceStride, bytesPerPixel), dest, spanBytes (width, height, destStride, bytesPerPixel)))
        {
            // The bands read rows other bands write, so filter from a copy.
            const std::size_t rowBytes = static_cast<std::size_t> (width) * static_cast<std::size_t> (bytesPerPixel);
            // The copy is packed without row padding. Its row size fits an int because validRows
            // has found the int sourceStride at least as large.
            std::vector<std::uint8_t> copy (rowBytes * static_cast<std::size_t> (height));
            copyRows (source, copy.data(), width, height, sourceStride, static_cast<int> (rowBytes), bytesPerPixel);
            return filterApartStripes (copy.data(), dest, width, height, static_cast<int> (rowBytes), destStride, radius, bytesPerPixel);
        }

        return filterApartStripes (source, dest, width, height, sourceStride, destStride, radius, bytesPerPixel);
    }
    catch (const std::bad_alloc&)
    {
        // Reached when the copy or the list of stripes cannot be allocated; the failure is counted
        // and reported as false rather than thrown at the caller.
        PixelLimits::noteFailedAllocation();
        return false;
    }
}

bool medianFilterMask (const KwImageAlphaByte& source, KwImageAlphaByte& dest, int radius)
{
    if (! source.isValid())
        return false;

    // A mask filtered onto itself is never reallocated, which could destroy the source before it
    // is read.
    if (&source != &dest && (dest.getWidth() != source.getWidth() || dest.getHeight() != source.getHeight()))
        if (! dest.reallocate (source.getWidth(), source.getHeight()))
            return false;

    return medianFilterStripes (source.getData(), dest.getData(), source.getWidth(), source.getHeight(),
                                source.getWidth(), dest.getWidth(), radius, 1);
}

bool medianFilterRgba (const KwImageRgbaBytes& source, KwImageRgbaBytes& dest, int radius)
{
    if (! source.isValid())
        return false;

    if (&source != &dest && (dest.getWidth() != source.getWidth() || dest.getHeight() != source.getHeight()))
        if (! dest.reallocate (source.getWidth(), source.getHeight()))
            return false;

    // Four separate byte channels: a result pixel can combine bytes of different source pixels and
    // be a colour found nowhere in the source.
    return medianFilterStripes (source.getPixels(), dest.getPixels(), source.getWidth(), source.getHeight(),
                                source.getWidth() * 4, dest.getWidth() * 4, radius, 4);
}

void medianFilterRefuseAvx2ForTests (bool refuse) noexcept
{
    // Takes effect at the next chooseStripeRows call; a filter already running keeps the function
    // it picked.
    avx2Refused = refuse;
}

