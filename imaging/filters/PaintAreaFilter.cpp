#include "imaging/filters/PaintAreaFilter.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/pixels/PowBySquaring.h"
#include "imaging/filters/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The histogram bins and the weighted sums use SSE2, which every x86-64 processor has.
#include <emmintrin.h>

namespace
{
    /** Whether the exponent takes the repeated-squaring path, and its whole value. */
    inline bool isWholeExponent (float exponent, int& whole) noexcept
    {
        if (exponent >= 0.0f && exponent <= 255.0f && exponent - std::floor (exponent) < 0.001f)
        {
            whole = static_cast<int> (exponent);
            return true;
        }

        return false;
    }

    inline float binWeight (int count, int maxCount, float exponent, bool whole, int wholeExponent) noexcept
    {
        const float ratio = static_cast<float> (count) / static_cast<float> (maxCount);
        return whole ? powBySquaring (ratio, wholeExponent) : std::pow (ratio, exponent);
    }

    /** The footprint split into per-row offset lists, relative to the window's centre column.

        For footprint row dy (0 .. 2r): `all` lists the offsets o in -r..r whose footprint value
        is at least 128; `leave` the offsets (from the new centre) of the pixels that drop out when
        the window moves one column right, `enter` those that come in.
    */
    struct KernelRows
    {
        int r = 0;
        int maxCount = 0;
        std::vector<int> all, leave, enter;
        std::vector<int> allStart, leaveStart, enterStart;   // 2r + 2 entries each

        void build (const KwImageAlphaByte& footprint, int radius)
        {
            r = radius;
            const int side = 2 * r + 1;
            allStart.assign (1, 0);
            leaveStart.assign (1, 0);
            enterStart.assign (1, 0);

            for (int dy = 0; dy < side; ++dy)
            {
                const std::uint8_t* fp = footprint.getRowPointer (dy);
                auto on = [fp, side] (int j) { return j >= 0 && j < side && fp[j] >= 128; };

                for (int j = 0; j < side; ++j)
                    if (on (j))
                    {
                        all.push_back (j - r);
                        ++maxCount;
                    }

                // A pixel at offset o from the new centre was at footprint column o + 1 + r and is now at o + r.
                for (int o = -r - 1; o <= r; ++o)
                {
                    const bool before = on (o + 1 + r), after = on (o + r);

                    if (before && ! after) leave.push_back (o);
                    if (after && ! before) enter.push_back (o);
                }

                allStart.push_back (static_cast<int> (all.size()));
                leaveStart.push_back (static_cast<int> (leave.size()));
                enterStart.push_back (static_cast<int> (enter.size()));
            }
        }
    };

    //==============================================================================
    /** The size of a cache line: what one band writes on every pixel sits in lines of its own,
        so that a neighbouring allocation written by another band's thread never shares one
        (shared lines made the whole pass up to three times slower, depending on the heap).
    */
    constexpr std::size_t cacheLine = 64;

    /** One band's histogram: per luminance bin the count and the red, green and blue sums,
        plus a bitmap of the occupied bins so that the pick visits only those.
    */
    struct alignas (cacheLine) BandHistogram
    {
        std::int32_t bins[256][4];     // count, red, green, blue
        std::uint64_t occupied[4];

        void clear() noexcept
        {
            std::memset (bins, 0, sizeof (bins));
            std::memset (occupied, 0, sizeof (occupied));
        }

        // px holds the pixel's bytes with alpha replaced by 1: (1, R, G, B).
        inline void add (int lum, std::uint32_t px) noexcept
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i v = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (static_cast<int> (px)), zero), zero);
            auto* b = reinterpret_cast<__m128i*> (bins[lum]);
            _mm_store_si128 (b, _mm_add_epi32 (_mm_load_si128 (b), v));
            occupied[lum >> 6] |= std::uint64_t (1) << (lum & 63);
        }

        inline void remove (int lum, std::uint32_t px) noexcept
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i v = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (static_cast<int> (px)), zero), zero);
            auto* b = reinterpret_cast<__m128i*> (bins[lum]);
            const __m128i result = _mm_sub_epi32 (_mm_load_si128 (b), v);
            _mm_store_si128 (b, result);
            const int count = _mm_cvtsi128_si32 (result);
            if (count == 0)
                occupied[lum >> 6] &= ~(std::uint64_t (1) << (lum & 63));
        }
    };

    /** The exponent-8 weights (count / M)^8 for every count 1..M, made once per M that occurs.
        Falls back to computing each weight when the window is too large for a table.
    */
    class alignas (cacheLine) WeightTable
    {
    public:
        explicit WeightTable (int maxCount)
        {
            if (maxCount <= tableLimit)
            {
                const std::size_t rows = static_cast<std::size_t> (maxCount) + 1;
                values.reset (static_cast<float*> (allocateLines (rows * (rows + 1) / 2 * sizeof (float))));
                ready.reset (static_cast<std::uint8_t*> (allocateLines (rows)));

                if (values == nullptr || ready == nullptr)
                {
                    values.reset();
                    return;
                }

                std::memset (ready.get(), 0, rows);
                largestCount = maxCount;
            }
        }

        bool isValid() const noexcept { return values != nullptr; }

        /** True when the table holds the row for a largest count of m. A window with no pixels
            still picks with m = 1, past a table made for a count of 0. */
        bool covers (int m) const noexcept { return values != nullptr && m <= largestCount; }

        /** The weights of counts 0..m (index by count), m >= 1. */
        const float* row (int m) noexcept
        {
            float* r = values.get() + static_cast<std::size_t> (m) * static_cast<std::size_t> (m + 1) / 2;

            if (ready[static_cast<std::size_t> (m)] == 0)
            {
                r[0] = 0.0f;

                for (int c = 1; c <= m; ++c)
                    r[c] = powBySquaring (static_cast<float> (c) / static_cast<float> (m), 8);

                ready[static_cast<std::size_t> (m)] = 1;
            }

            return r;
        }

        static constexpr int tableLimit = 1500;

    private:
        struct FreeLines { void operator() (void* p) const noexcept { ::operator delete[] (p, std::align_val_t (cacheLine)); } };

        /** Bytes in whole cache lines of their own, or null when memory runs out. */
        static void* allocateLines (std::size_t bytes) noexcept
        {
            return ::operator new[] ((bytes + cacheLine - 1) / cacheLine * cacheLine, std::align_val_t (cacheLine), std::nothrow);
        }

        // The weights and the flags of the rows made, each in lines of the table's own.
        std::unique_ptr<float[], FreeLines> values;
        std::unique_ptr<std::uint8_t[], FreeLines> ready;
        int largestCount = -1;
    };

    /** pickHistogramColour with the exponent 8, over the occupied bins only: skipped bins would
        add exactly 0 to every sum, and the visiting order is the same ascending one, so the
        bytes equal those of the plain pick.
    */
    inline void pickFromBand (BandHistogram& h, WeightTable& table, std::uint8_t* __restrict out) noexcept
    {
        // Gather the occupied bins in ascending order first, finding the largest count on the way.
        std::uint8_t list[256];
        int numBins = 0, m = 1;

        for (int word = 0; word < 4; ++word)
        {
            std::uint64_t bits = h.occupied[word];

            while (bits != 0)
            {
                const int bin = (word << 6) + __builtin_ctzll (bits);
                list[numBins++] = static_cast<std::uint8_t> (bin);
                m = std::max (m, static_cast<int> (h.bins[bin][0]));
                bits &= bits - 1;
            }
        }

        const float* weights = table.covers (m) ? table.row (m) : nullptr;
        float total = 0.000001f;

        __m128 acc = _mm_setzero_ps();

        for (int i = 0; i < numBins; ++i)
        {
            const std::int32_t* bin = h.bins[list[i]];
            const int count = bin[0];
            const float w = weights != nullptr ? weights[count] : binWeight (count, m, 8.0f, true, 8);
            total += w;
            const __m128 v = _mm_cvtepi32_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (bin)));
            acc = _mm_add_ps (acc, _mm_div_ps (_mm_mul_ps (v, _mm_set1_ps (w)), _mm_set1_ps (static_cast<float> (count))));
        }

        alignas (16) float sums[4];
        _mm_store_ps (sums, acc);
        const float red = sums[1], green = sums[2], blue = sums[3];

        out[1] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (red / total));
        out[2] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (green / total));
        out[3] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (blue / total));
    }

    //==============================================================================
    /** The unfiltered picture as the bands read it: each pixel with alpha replaced by 1 (so a
        pixel adds 1 to its bin's count with the same vector add as its colours) and its luminance.
    */
    struct SourcePlanes
    {
        int width = 0, height = 0;
        std::unique_ptr<std::uint32_t[]> pixels;
        std::unique_ptr<std::uint8_t[]> luminance;

        bool make (const KwImageRgbaBytes& image)
        {
            width = image.getWidth();
            height = image.getHeight();
            const std::size_t count = static_cast<std::size_t> (width) * static_cast<std::size_t> (height);
            pixels.reset (new (std::nothrow) std::uint32_t[count]);
            luminance.reset (new (std::nothrow) std::uint8_t[count]);

            if (pixels == nullptr || luminance == nullptr)
                return false;

            ParallelRows::run (height, [&] (int, int y0, int y1)
            {
                for (int y = y0; y < y1; ++y)
                {
                    const std::uint8_t* __restrict src = image.getRowPointer (y);
                    std::uint32_t* __restrict px = pixels.get() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width);
                    std::uint8_t* __restrict lum = luminance.get() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width);

                    for (int x = 0; x < width; ++x, src += 4)
                    {
                        px[x] = (PixelColour::load (src) & 0xffffff00u) | 1u;
                        lum[x] = static_cast<std::uint8_t> (static_cast<int> (0.2126 * src[1] + 0.7152 * src[2] + 0.0722 * src[3]));
                    }
                }
            });

            return true;
        }
    };

    /** Filters rows y0 .. y1 - 1 of image from the unfiltered planes, sliding along each row. */
    void filterBand (KwImageRgbaBytes& image, const SourcePlanes& src, const KernelRows& kernel,
                     BandHistogram& hist, WeightTable& table, int y0, int y1) noexcept
    {
        const int width = src.width, height = src.height, r = kernel.r;
        const int side = 2 * r + 1;

        // One tap per footprint pixel that enters or leaves when the window moves right, for the
        // rows of the current output row's window that lie inside the picture.
        struct Tap { const std::uint8_t* lum; const std::uint32_t* px; int offset; };
        std::vector<Tap> leaving, entering;
        leaving.reserve (kernel.leave.size());
        entering.reserve (kernel.enter.size());

        // Columns where every leaving and entering offset (-r - 1 .. r) lies inside the row.
        const int safeFirst = r + 1, safeEnd = width - r;

        for (int y = y0; y < y1; ++y)
        {
            hist.clear();
            leaving.clear();
            entering.clear();

            for (int dy = 0; dy < side; ++dy)
            {
                const int yy = y - r + dy;

                if (yy < 0 || yy >= height)
                    continue;

                const std::size_t rowStart = static_cast<std::size_t> (yy) * static_cast<std::size_t> (width);
                const std::uint8_t* lum = src.luminance.get() + rowStart;
                const std::uint32_t* px = src.pixels.get() + rowStart;
                const std::size_t k = static_cast<std::size_t> (dy);

                for (int i = kernel.allStart[k]; i < kernel.allStart[k + 1]; ++i)
                {
                    const int o = kernel.all[static_cast<std::size_t> (i)];

                    if (o >= 0 && o < width)
                        hist.add (lum[o], px[o]);
                }

                for (int i = kernel.leaveStart[k]; i < kernel.leaveStart[k + 1]; ++i)
                    leaving.push_back ({ lum, px, kernel.leave[static_cast<std::size_t> (i)] });

                for (int i = kernel.enterStart[k]; i < kernel.enterStart[k + 1]; ++i)
                    entering.push_back ({ lum, px, kernel.enter[static_cast<std::size_t> (i)] });
            }

            std::uint8_t* __restrict out = image.getRowPointer (y);
            pickFromBand (hist, table, out);

            const Tap* const leaveBegin = leaving.data();
            const Tap* const leaveEnd = leaveBegin + leaving.size();
            const Tap* const enterBegin = entering.data();
            const Tap* const enterEnd = enterBegin + entering.size();

            for (int x = 1; x < width; ++x)
            {
                if (x >= safeFirst && x < safeEnd)
                {
                    for (const Tap* t = leaveBegin; t != leaveEnd; ++t)
                    {
                        const int i = x + t->offset;
                        hist.remove (t->lum[i], t->px[i]);
                    }

                    for (const Tap* t = enterBegin; t != enterEnd; ++t)
                    {
                        const int i = x + t->offset;
                        hist.add (t->lum[i], t->px[i]);
                    }
                }
                else
                {
                    for (const Tap* t = leaveBegin; t != leaveEnd; ++t)
                    {
                        const int i = x + t->offset;

                        if (i >= 0 && i < width)
                            hist.remove (t->lum[i], t->px[i]);
                    }

                    for (const Tap* t = enterBegin; t != enterEnd; ++t)
                    {
                        const int i = x + t->offset;

                        if (i >= 0 && i < width)
                            hist.add (t->lum[i], t->px[i]);
                    }
                }

                pickFromBand (hist, table, out + x * 4);
            }
        }
    }
}

//==============================================================================
void pickHistogramColour (const std::int32_t* counts, const std::int32_t* sumRed, const std::int32_t* sumGreen,
                          const std::int32_t* sumBlue, float exponent, std::uint8_t* pixel) noexcept
{
    int m = 1;

    for (int i = 0; i < 256; ++i)
        m = std::max (m, static_cast<int> (counts[i]));

    int wholeExponent = 0;
    const bool whole = isWholeExponent (exponent, wholeExponent);
    float total = 0.000001f, red = 0.0f, green = 0.0f, blue = 0.0f;

    for (int i = 0; i < 256; ++i)
    {
        const int count = counts[i];

        if (count <= 0)
            continue;

        const float w = binWeight (count, m, exponent, whole, wholeExponent);
        const float c = static_cast<float> (count);
        total += w;
        red   += static_cast<float> (sumRed[i]) * w / c;
        green += static_cast<float> (sumGreen[i]) * w / c;
        blue  += static_cast<float> (sumBlue[i]) * w / c;
    }

    pixel[1] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (red / total));
    pixel[2] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (green / total));
    pixel[3] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (blue / total));
}

bool paintAreaFilterWithFootprint (KwImageRgbaBytes& image, const KwImageAlphaByte& footprint, int numBands)
{
    if (! image.isValid() || ! footprint.isValid() || footprint.getWidth() != footprint.getHeight())
        return false;

    const int n = footprint.getWidth() - 1;
    KernelRows kernel;
    kernel.build (footprint, n / 2);

    SourcePlanes src;

    if (! src.make (image))
        return false;

    // Bands read their context rows from the whole unfiltered picture, so any split gives the
    // same bytes. A picture lower than two windows is not worth splitting.
    if (image.getHeight() < 2 * n)
        numBands = 1;
    else if (numBands <= 0)
        numBands = ParallelRows::defaultBandCount();

    numBands = std::min (numBands, image.getHeight());

    std::vector<std::unique_ptr<BandHistogram>> histograms;
    std::vector<std::unique_ptr<WeightTable>> tables;

    for (int b = 0; b < numBands; ++b)
    {
        histograms.emplace_back (new (std::nothrow) BandHistogram);
        tables.emplace_back (new (std::nothrow) WeightTable (kernel.maxCount));

        if (histograms.back() == nullptr || tables.back() == nullptr)
            return false;
    }

    ParallelRows::run (image.getHeight(), [&] (int band, int y0, int y1)
    {
        filterBand (image, src, kernel, *histograms[static_cast<std::size_t> (band)], *tables[static_cast<std::size_t> (band)], y0, y1);
    }, numBands);

    return true;
}

//==============================================================================
namespace
{
    constexpr int maxWindow = 65535;

    bool windowToInt (float window, int& n) noexcept
    {
        if (! (window >= 0.0f) || window > static_cast<float> (maxWindow))
            return false;

        n = static_cast<int> (window);
        return true;
    }
}

KwRef<KwImageAlphaByte> makePaintAreaFootprint (const KwImageAlphaByte& brush, float window)
{
    int n = 0;

    if (! brush.isValid() || ! windowToInt (window, n))
        return nullptr;

    auto footprint = KwImageAlphaByte::create (n + 1, n + 1);

    if (footprint == nullptr)
        return nullptr;

    resampleRect (*footprint, brush,
                  KwFloatRect (0.0f, 0.0f, static_cast<float> (brush.getWidth() - 1), static_cast<float> (brush.getHeight() - 1)),
                  KwFloatRect (0.0f, 0.0f, static_cast<float> (n), static_cast<float> (n)), 1);
    return footprint;
}

bool applyPaintAreaFilter (KwImageRgbaBytes& image, const KwImageAlphaByte& brush, float window, int numBands)
{
    if (! image.isValid())
        return false;

    auto footprint = makePaintAreaFootprint (brush, window);
    return footprint && paintAreaFilterWithFootprint (image, *footprint, numBands);
}

bool paintAreaFilterRows (KwImageRgbaBytes& image, const KwImageAlphaByte& brush, float window)
{
    return applyPaintAreaFilter (image, brush, window, 1);
}
