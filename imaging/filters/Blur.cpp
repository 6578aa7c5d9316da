/*
 * Blurs 8-bit masks in two ways. The box blurs build on one another: the fractional blur calls the
 * smooth one, which calls the plain one, and radii between whole numbers are made by mixing two
 * results. The Gaussian blur turns a radius into integer weights, sums them into a prefix table
 * and runs over columns, then rows, taking each run of equal values in one step. Work is split
 * into bands that keep their own scratch memory, and integer sums make the result independent of
 * the split.
 */
#include "imaging/filters/Blur.h"

#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    constexpr std::int64_t minPixelsForBands = 16384;

    // Asks for a single band below the pixel limit: 127 x 128 = 16256 gives 1, 128 x 128 = 16384
    // gives 0. The product is taken in 64 bits so that large masks cannot overflow it.
    int bandsFor (int rows, int columns) noexcept
    {
        return std::int64_t (rows) * columns >= minPixelsForBands ? 0 : 1;
    }

    /** Makes dest a w x h mask unless it already is one. */
    bool matchSize (KwImageAlphaByte& dest, int w, int h)
    {
        // A mask that already fits is not reallocated, so a call with source and dest the same
        // mask keeps its pixels.
        return (dest.getWidth() == w && dest.getHeight() == h) || dest.reallocate (w, h);
    }

    bool copyMask (const KwImageAlphaByte& source, KwImageAlphaByte& dest)
    {
        if (! source.isValid() || ! matchSize (dest, source.getWidth(), source.getHeight()))
            return false;

        if (&source != &dest)
            copyPixelsFrom (dest, source);

        return true;
    }

    /** out[x] = int(float(windows[x]) / float(columnsInside[x] x rowsInside)) for a row whose
        every sum and count fits 32 bits (so each converts to float as its 64-bit form would).
    */
    void divideRow (const std::int32_t* __restrict windows, const std::int32_t* __restrict columnsInside, int rowsInside,
                    std::uint8_t* __restrict out, int w) noexcept
    {
        int x = 0;

       #if defined(__SSE2__)
        const __m128i rows = _mm_set1_epi32 (rowsInside);

        for (; x + 4 <= w; x += 4)
        {
            // The counts by 32-bit multiplication of the even and the odd lanes (SSE2 has no
            // lane-wise 32-bit product); each product fits 32 bits.
            const __m128i columns = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (columnsInside + x));
            // _mm_mul_epu32 multiplies only lanes 0 and 2, so the shift by 32 brings lanes 1 and 3
            // into those places for the second product. The shuffles then gather the low halves
            // and the unpack restores the order 0, 1, 2, 3.
            const __m128i even = _mm_mul_epu32 (columns, rows);
            const __m128i odd = _mm_mul_epu32 (_mm_srli_epi64 (columns, 32), rows);
            const __m128i counts = _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                                       _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
            const __m128 sums = _mm_cvtepi32_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (windows + x)));
            // The conversion with the extra t truncates like the cast in the scalar loop; the
            // rounding form would make the two loops disagree.
            const __m128i means = _mm_cvttps_epi32 (_mm_div_ps (sums, _mm_cvtepi32_ps (counts)));
            const __m128i bytes = _mm_packus_epi16 (_mm_packs_epi32 (means, means), means);
            const int four = _mm_cvtsi128_si32 (bytes);
            std::memcpy (out + x, &four, 4);
        }
       #endif

        // Takes the columns left over from the groups of four: for w = 10 the vector loop does 0
        // .. 7 and this one 8 and 9. Without SSE2 it does the whole row.
        for (; x < w; ++x)
            out[x] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (windows[x])
                                                                  / static_cast<float> (columnsInside[x] * rowsInside)));
    }

    /** The box blur proper: source and dest are different masks of the same size, s >= 1.
        @returns false when memory ran out in a band
    */
    bool boxBlur (const KwImageAlphaByte& source, KwImageAlphaByte& dest, int s)
    {
        const int w = source.getWidth(), h = source.getHeight();

        // While a window's sum and size fit 32 bits, the divisions run over whole rows.
        const bool narrow = 255 * std::int64_t (std::min (2 * s + 1, w)) * std::min (2 * s + 1, h) <= INT32_MAX;

        // A band reads up to s rows beyond its own range but writes only rows y0 .. y1 - 1 of
        // dest. That is why source must be a different mask: blurred rows would otherwise enter
        // later sums.
        return ParallelRows::run (h, [&] (int, int y0, int y1)
        {
            // Exact integer sums: a band that starts mid-picture gets the same sums as one that
            // slid down from the top. (Float sums would agree only below 2^24.)
            std::vector<std::int64_t> columnSums (static_cast<std::size_t> (w), 0);
            std::int64_t* __restrict sums = columnSums.data();
            std::vector<std::int32_t> windowStore (static_cast<std::size_t> (w)), columnStore (static_cast<std::size_t> (w));
            std::int32_t* __restrict windows = windowStore.data();
            std::int32_t* __restrict columnsInside = columnStore.data();

            // The number of window columns inside the mask, the same for every row. With w = 10
            // and s = 2 it is 3 at x = 0 and 5 at x = 5.
            for (int x = 0; x < w; ++x)
                columnsInside[x] = std::min (w - 1, x + s) - std::max (0, x - s) + 1;

            // Fills the column sums for the band's first row in full; the later rows only adjust
            // them.
            for (int y = std::max (0, y0 - s); y <= std::min (h - 1, y0 + s); ++y)
            {
                const std::uint8_t* __restrict row = source.getRowPointer (y);

                for (int x = 0; x < w; ++x)
                    sums[x] += row[x];
            }

            for (int y = y0; y < y1; ++y)
            {
                // Stepping to row y drops row y - s - 1 and takes in row y + s: for y = 5 and s =
                // 2, row 2 leaves and row 7 enters. Rows outside the mask were never added, so the
                // two guards keep the sums exact. The cost per row does not depend on s.
                if (y > y0)
                {
                    if (y - s - 1 >= 0)
                    {
                        const std::uint8_t* __restrict gone = source.getRowPointer (y - s - 1);

                        for (int x = 0; x < w; ++x)
                            sums[x] -= gone[x];
                    }

                    if (y + s < h)
                    {
                        const std::uint8_t* __restrict in = source.getRowPointer (y + s);

                        for (int x = 0; x < w; ++x)
                            sums[x] += in[x];
                    }
                }

                const int rowsInside = std::min (h - 1, y + s) - std::max (0, y - s) + 1;
                std::uint8_t* __restrict out = dest.getRowPointer (y);
                std::int64_t window = 0;

                // The window at x = 0 covers columns 0 .. s, cut at the right border. The loops
                // below therefore skip slide for x = 0.
                for (int x = 0; x <= std::min (w - 1, s); ++x)
                    window += sums[x];

                // The window moved from column x - 1 to x.
                auto slide = [&] (int x)
                {
                    if (x + s < w)
                        window += sums[x + s];

                    if (x - s - 1 >= 0)
                        window -= sums[x - s - 1];
                };

                if (narrow)
                {
                    // The running sums first (one long chain of additions), then the divisions
                    // over the whole row, four at a time.
                    for (int x = 0; x < w; ++x)
                    {
                        if (x > 0)
                            slide (x);

                        windows[x] = static_cast<std::int32_t> (window);
                    }

                    divideRow (windows, columnsInside, rowsInside, out, w);
                    continue;
                }

                for (int x = 0; x < w; ++x)
                {
                    if (x > 0)
                        slide (x);

                    // Widened before the multiplication, since the counts in this branch need not
                    // fit 32 bits.
                    const float count = static_cast<float> (std::int64_t (columnsInside[x]) * rowsInside);
                    out[x] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (window) / count));
                }
            }
        }, bandsFor (h, w));
    }

    /** dest = blur (source, floor part) mixed towards blur (source, ceiling part) by the fraction. */
    template <typename Blur>
    bool mixWholeRadii (const KwImageAlphaByte& source, KwImageAlphaByte& dest, float radius, Blur&& blur)
    {
        // Expects a positive radius that is not whole; the callers deal with zero and whole radii
        // themselves.
        KwImageAlphaByte upper;

        // The ceiling is blurred first: source and dest may be the same mask.
        if (! blur (source, upper, std::ceil (radius)))
            return false;

        const float lower = static_cast<float> (static_cast<int> (radius));

        // A radius below 1 has a floor of 0, so its lower part is the unblurred source. For 1.25
        // the lower part is blurred with 1, the upper with 2, and the mix is a quarter of the way
        // to the upper.
        if (! (lower == 0.0f ? copyMask (source, dest) : blur (source, dest, lower)))
            return false;

        dest.blendWith (upper, radius - std::floor (radius));
        return true;
    }

    //==============================================================================
    struct RunLengthBlur
    {
        // Has one entry more than there are weights. For weights 10, 255, 10 (reach 1) it is 0,
        // 10, 265, 275, and span (0, 1) is 275 - 10 = 265.
        std::vector<std::int64_t> prefix;   // prefix[i] = sum of the weights of offsets -reach .. i - 1 - reach
        int reach = 0;
        std::int64_t total = 0;

        /** The weight of offsets a .. b (both inside -reach .. reach, a <= b). */
        std::int64_t span (int a, int b) const noexcept
        {
            return prefix[static_cast<std::size_t> (b + reach + 1)] - prefix[static_cast<std::size_t> (a + reach)];
        }

        /** Blurs one line of n values; runs is scratch of n entries. */
        void line (const std::uint8_t* in, std::uint8_t* out, int n, RunLengthEntry* runs) const noexcept
        {
            // The runs are taken before anything is written. out must not overlap in, because
            // in[0] and in[n - 1] are still read for later positions.
            runLengthsToEnd (in, runs, n);

            for (int p = 0; p < n; ++p)
            {
                std::int64_t acc = 0;
                const int first = p - reach, last = p + reach;

                // The part of the window before the line takes the first value. With p = 1 and
                // reach = 3 these are offsets -3 and -2, standing for positions -2 and -1.
                if (first < 0)
                    acc += span (-reach, std::min (-p - 1, reach)) * in[0];

                if (last > n - 1)
                    acc += span (std::max (n - p, -reach), reach) * in[n - 1];

                for (int j = std::max (0, first); j <= std::min (n - 1, last);)
                {
                    const int end = std::min (j + runs[j].length - 1, last);
                    acc += span (j - p, end - p) * runs[j].value;
                    j = end + 1;
                }

                // The three parts together use every weight exactly once, so the quotient stays
                // within 0 .. 255.
                out[p] = static_cast<std::uint8_t> (acc / total);
            }
        }
    };
}

//==============================================================================
bool boxBlurMask (const KwImageAlphaByte& source, KwImageAlphaByte& dest, float radius)
{
    if (! source.isValid())
        return false;

    const float half = radius + 0.5f;
    // Capped at 2^30 before the cast, as converting a float too large for int is undefined. A
    // radius of 0.5 gives s = 1 and 2.4 gives s = 2.
    const int s = half >= 1.0f ? static_cast<int> (std::min (half, 1073741824.0f)) : 0;   // NaN copies

    if (s < 1)
        return copyMask (source, dest);

    // A window reaching past every border already holds the whole mask.
    const int reach = std::min (s, std::max (source.getWidth(), source.getHeight()));

    if (&source == &dest)
    {
        // boxBlur reads source rows after writing dest rows, so an in-place blur works from a
        // copy.
        KwImageAlphaByte copy (source);

        if (! copy.isValid())
            return false;

        return boxBlur (copy, dest, reach);
    }

    if (! matchSize (dest, source.getWidth(), source.getHeight()))
        return false;

    return boxBlur (source, dest, reach);
}

bool blurMaskSmooth (const KwImageAlphaByte& source, KwImageAlphaByte& dest, float radius)
{
    if (! source.isValid())
        return false;

    // Written as a negation so that NaN is copied as well.
    if (! (radius > 0.0f))
        return copyMask (source, dest);

    // Radius 3 makes two passes with 1.5, which rounds to s = 2: two 5 x 5 boxes. The second pass
    // is in place and runs only if the first succeeded.
    if (radius >= 3.0f)
        return boxBlurMask (source, dest, radius / 2.0f) && boxBlurMask (dest, dest, radius / 2.0f);

    if (radius == std::floor (radius))
        return boxBlurMask (source, dest, radius);

    return mixWholeRadii (source, dest, radius, [] (const KwImageAlphaByte& s, KwImageAlphaByte& d, float r) { return boxBlurMask (s, d, r); });
}

bool blurMaskFractional (const KwImageAlphaByte& source, KwImageAlphaByte& dest, float radius)
{
    if (! source.isValid())
        return false;

    if (! (radius > 0.0f))
        return copyMask (source, dest);

    if (radius == std::floor (radius))
        return blurMaskSmooth (source, dest, radius);

    // Differs from blurMaskSmooth between 2 and 3, because the ceiling 3 goes through the two-pass
    // branch. For 2.5 this mixes one 5 x 5 pass with two 5 x 5 passes, while blurMaskSmooth mixes
    // a 5 x 5 with a 7 x 7 box.
    return mixWholeRadii (source, dest, radius, [] (const KwImageAlphaByte& s, KwImageAlphaByte& d, float r) { return blurMaskSmooth (s, d, r); });
}

void runLengthsToEnd (const std::uint8_t* line, RunLengthEntry* out, int count)
{
    if (line == nullptr || out == nullptr || count <= 0)
        return;

    // The last value is a run of one; going backwards, each entry extends its right neighbour's
    // run or starts a new one. 7 7 4 becomes lengths 2, 1, 1.
    out[count - 1] = { 1, line[count - 1] };

    for (int j = count - 2; j >= 0; --j)
        out[j] = { line[j] == line[j + 1] ? out[j + 1].length + 1 : 1, line[j] };
}

GaussianWeights255 buildGaussianWeights255 (double sigma)
{
    GaussianWeights255 result;

    if (! (sigma > 0.0) || ! std::isfinite (sigma))
        return result;

    const double a = 2.0 * sigma * sigma;
    // Sigma 1 gives a = 2 and sqrt (5.54 x 2) = 3.33, so the reach is 4. The weights are then 0 2
    // 34 154 255 154 34 2 0; truncation can leave the outermost at 0.
    const double n = std::ceil (std::sqrt (-std::log (1.0 / 255.0) * a));

    // Also refuses an infinite reach, which a finite but huge sigma produces when its square
    // overflows, before the cast to int.
    if (! (n <= 16777216.0))
        return result;

    result.reach = static_cast<int> (n);
    result.weights.resize (static_cast<std::size_t> (2 * result.reach + 1));
    // The centre weight keeps the total at 255 or more, so the division in RunLengthBlur::line
    // never meets zero.
    result.weights[static_cast<std::size_t> (result.reach)] = 255;

    for (int i = 1; i <= result.reach; ++i)
    {
        const int w = static_cast<int> (std::exp (-static_cast<double> (i) * static_cast<double> (i) / a) * 255.0);
        result.weights[static_cast<std::size_t> (result.reach + i)] = w;
        result.weights[static_cast<std::size_t> (result.reach - i)] = w;
    }

    return result;
}

bool gaussianBlurMaskRunLength (KwImageAlphaByte& mask, double radius)
{
    // Having nothing to blur counts as success; false is kept for a pass that failed.
    if (! (radius > 0.0) || ! std::isfinite (radius) || ! mask.isValid())
        return true;

    const double reachOfKernel = std::fabs (radius * 1.35) + 1.0;
    // Inverts the reach formula of buildGaussianWeights255, which then rounds the wanted reach up.
    // Radius 2 wants 3.7, giving sigma 1.11 and a whole reach of 4.
    const double sigma = reachOfKernel / std::sqrt (-2.0 * std::log (1.0 / 255.0));
    const GaussianWeights255 weights = buildGaussianWeights255 (sigma);

    if (weights.weights.empty())
        return true;

    RunLengthBlur blur;
    blur.reach = weights.reach;
    blur.prefix.resize (weights.weights.size() + 1, 0);

    for (std::size_t i = 0; i < weights.weights.size(); ++i)
        blur.prefix[i + 1] = blur.prefix[i] + weights.weights[i];

    blur.total = blur.prefix.back();

    const int w = mask.getWidth(), h = mask.getHeight();

    // The bands here are ranges of columns, so the width is passed as the row count. Each column
    // is gathered into a contiguous line, blurred and written back, and no band touches another's
    // columns.
    const bool columnsDone = ParallelRows::run (w, [&] (int, int x0, int x1)
    {
        std::vector<std::uint8_t> in (static_cast<std::size_t> (h)), out (static_cast<std::size_t> (h));
        std::vector<RunLengthEntry> runs (static_cast<std::size_t> (h));

        for (int x = x0; x < x1; ++x)
        {
            for (int y = 0; y < h; ++y)
                in[static_cast<std::size_t> (y)] = mask.getRowPointer (y)[x];

            blur.line (in.data(), out.data(), h, runs.data());

            for (int y = 0; y < h; ++y)
                mask.getRowPointer (y)[x] = out[static_cast<std::size_t> (y)];
        }
    }, bandsFor (w, h));

    // The rows need the finished columns as input, so this pass starts after the first has
    // returned and is skipped if that one failed.
    return columnsDone && ParallelRows::run (h, [&] (int, int y0, int y1)
    {
        std::vector<std::uint8_t> in (static_cast<std::size_t> (w));
        std::vector<RunLengthEntry> runs (static_cast<std::size_t> (w));

        for (int y = y0; y < y1; ++y)
        {
            // The row is copied out because the blurred line is written straight back into the
            // mask.
            std::memcpy (in.data(), mask.getRowPointer (y), static_cast<std::size_t> (w));
            blur.line (in.data(), mask.getRowPointer (y), w, runs.data());
        }
    }, bandsFor (h, w));
}

void thresholdBelow (KwImageAlphaByte& self, std::uint8_t limit) noexcept
{
    std::uint8_t* __restrict data = self.getData();
    const std::size_t n = self.getByteCount();

    // The comparison is strict and inverts the mask: with limit 128, 127 becomes 255 and 128
    // becomes 0. Limit 0 clears everything.
    for (std::size_t i = 0; i < n; ++i)
        data[i] = data[i] < limit ? 255 : 0;
}
