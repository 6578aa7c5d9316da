#include "imaging/filters/PaintAreaFilter.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/pixels/PowBySquaring.h"
#include "imaging/filters/PaintAreaHistogram.h"
#include "imaging/filters/Resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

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

        For footprint row dy (0 .. 2r), each in ascending order: `all` lists the offsets o in -r..r
        whose footprint value is at least 128; `leave` the offsets (from the new centre) of the
        pixels that drop out when the window moves one column right, `enter` those that come in.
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
    /** Storage for the planes below. The last filter's is kept for the next one: a preview
        filters a work copy of one size render after render, and fresh pages every time cost page
        faults in every band. A filter that runs while another holds the storage makes its own.
    */
    struct PlaneStorage
    {
        std::unique_ptr<std::uint32_t[]> pixels;
        std::unique_ptr<std::uint8_t[]> luminance;
        std::size_t capacity = 0;
    };

    std::mutex keptStorageLock;
    PlaneStorage keptStorage;

    /** The kept storage when it holds a width x height picture, else new storage for one
        (capacity 0 when memory runs out, counted as a failed allocation). */
    PlaneStorage storageFor (int width, int height)
    {
        const std::size_t count = static_cast<std::size_t> (width) * static_cast<std::size_t> (height);

        {
            const std::lock_guard<std::mutex> lock (keptStorageLock);

            if (keptStorage.capacity >= count)
                return std::exchange (keptStorage, PlaneStorage {});
        }

        // Picture memory: asked of the size gate, which counts its own refusals.
        PlaneStorage fresh;
        std::size_t pixelBytes = 0, luminanceBytes = 0;

        if (! PixelLimits::checkedByteCount (width, height, 4, pixelBytes) || ! PixelLimits::checkedByteCount (width, height, 1, luminanceBytes))
            return fresh;

        fresh.pixels.reset (new (std::nothrow) std::uint32_t[count]);
        fresh.luminance.reset (new (std::nothrow) std::uint8_t[count]);

        if (fresh.pixels == nullptr || fresh.luminance == nullptr)
        {
            PixelLimits::noteFailedAllocation();
            return {};
        }

        fresh.capacity = count;
        return fresh;
    }

    /** The unfiltered picture as the bands read it: each pixel with alpha replaced by 1 (so a
        pixel adds 1 to its bin's count with the same vector add as its colours) and its luminance.
    */
    struct SourcePlanes
    {
        int width = 0, height = 0;
        PlaneStorage storage;
        const std::uint32_t* pixels = nullptr;
        const std::uint8_t* luminance = nullptr;

        SourcePlanes() = default;
        SourcePlanes (const SourcePlanes&) = delete;
        SourcePlanes& operator= (const SourcePlanes&) = delete;

        /** Hands the storage on to the next filter, unless a larger one is kept already. */
        ~SourcePlanes()
        {
            const std::lock_guard<std::mutex> lock (keptStorageLock);

            if (storage.capacity > keptStorage.capacity)
                keptStorage = std::move (storage);
        }

        bool make (const KwImageRgbaBytes& image)
        {
            width = image.getWidth();
            height = image.getHeight();
            storage = storageFor (width, height);

            if (storage.capacity == 0)
                return false;

            pixels = storage.pixels.get();
            luminance = storage.luminance.get();

            return ParallelRows::run (height, [&] (int, int y0, int y1)
            {
                for (int y = y0; y < y1; ++y)
                {
                    const std::uint8_t* __restrict src = image.getRowPointer (y);
                    std::uint32_t* __restrict px = storage.pixels.get() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width);
                    std::uint8_t* __restrict lum = storage.luminance.get() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width);

                    for (int x = 0; x < width; ++x, src += 4)
                    {
                        px[x] = (PixelColour::load (src) & 0xffffff00u) | 1u;
                        lum[x] = static_cast<std::uint8_t> (static_cast<int> (0.2126 * src[1] + 0.7152 * src[2] + 0.0722 * src[3]));
                    }
                }
            });
        }
    };

    /** Runs of row groups per worker: enough that the workers finish together whatever the
        picture's content, few enough that a run is still tens of rows on the preview's size. */
    constexpr int runsPerWorker = 6;

    /** Rows filtered together: their pairs of windows slide along them side by side. */
    constexpr int rowsPerGroup = 2 * PaintAreaHistogram::pairsPerGroup;

    /** One footprint pixel of a window row that enters or leaves when the window moves right. */
    struct Tap
    {
        std::ptrdiff_t at;      // the planes' index of the tap's pixel when the window is at column 0
        int offset;             // its column then
    };

    /** One worker's scratch: the group's pairs of histograms, its weight table and the tap
        lists of the group's windows. In cache lines of its own: what a worker writes at every
        pixel never shares a line with what another worker's thread writes (a shared line made
        the whole pass up to three times slower, depending on where the heap put things). Two
        pairs keep the histograms within the first-level cache; four made the pass slower.
    */
    struct alignas (64) PaintAreaScratch
    {
        explicit PaintAreaScratch (int maxCount) : weights (maxCount) {}

        PaintAreaHistogram::PairHistogram histograms[PaintAreaHistogram::pairsPerGroup];
        PaintAreaHistogram::WeightTable weights;
        std::vector<Tap> leaving[rowsPerGroup], entering[rowsPerGroup];
    };

    /** A worker's scratch with room for the kernel's taps, made before any row is written.
        @throws std::bad_alloc when memory runs out
    */
    std::unique_ptr<PaintAreaScratch> makeScratch (const KernelRows& kernel)
    {
        std::unique_ptr<PaintAreaScratch> s (PixelLimits::scratchAllowed() ? new (std::nothrow) PaintAreaScratch (kernel.maxCount)
                                                                            : nullptr);

        if (s == nullptr)
            throw std::bad_alloc();

        // The tap lists never grow during the pass.
        for (int window = 0; window < rowsPerGroup; ++window)
        {
            s->leaving[window].reserve (kernel.leave.size());
            s->entering[window].reserve (kernel.enter.size());
        }

        return s;
    }

    /** The offsets of footprint row k in a list of KernelRows (ascending in each row) that lie
        in first .. last, as a range of pointers.
    */
    inline std::pair<const int*, const int*> offsetsWithin (const std::vector<int>& offsets, const std::vector<int>& starts,
                                                            std::size_t k, int first, int last) noexcept
    {
        const int* begin = offsets.data() + starts[k];
        const int* end = offsets.data() + starts[k + 1];
        begin = std::lower_bound (begin, end, first);
        return { begin, std::upper_bound (begin, end, last) };
    }

    /** Fills the histogram of window `window` (pair window / 2, half window % 2) for output
        row y at column 0, and lists its taps; a window below the picture stays empty.
    */
    template <int window>
    void startWindow (PaintAreaScratch& s, const SourcePlanes& src, const KernelRows& kernel, int y) noexcept
    {
        const int width = src.width, height = src.height, r = kernel.r;
        auto& histogram = s.histograms[window / 2];
        auto& leaving = s.leaving[window];
        auto& entering = s.entering[window];
        leaving.clear();
        entering.clear();

        if (y >= height)
            return;

        for (int dy = 0; dy < 2 * r + 1; ++dy)
        {
            const int yy = y - r + dy;

            if (yy < 0 || yy >= height)
                continue;

            const std::size_t rowStart = static_cast<std::size_t> (yy) * static_cast<std::size_t> (width);
            const std::uint8_t* lum = src.luminance + rowStart;
            const std::uint32_t* px = src.pixels + rowStart;
            const std::size_t k = static_cast<std::size_t> (dy);

            // Only the offsets that reach a column of the row: a window as wide as a picture many
            // times narrower would cost its whole width at every row.
            const auto all = offsetsWithin (kernel.all, kernel.allStart, k, 0, width - 1);

            for (const int* o = all.first; o != all.second; ++o)
                histogram.add<window % 2> (lum[*o], px[*o]);

            // A tap is met at columns 1 .. width - 1: only the offsets that put it in the row then.
            const auto row = static_cast<std::ptrdiff_t> (rowStart);
            const auto leave = offsetsWithin (kernel.leave, kernel.leaveStart, k, 1 - width, width - 2);
            const auto enter = offsetsWithin (kernel.enter, kernel.enterStart, k, 1 - width, width - 2);

            for (const int* o = leave.first; o != leave.second; ++o)
                leaving.push_back ({ row + *o, *o });

            for (const int* o = enter.first; o != enter.second; ++o)
                entering.push_back ({ row + *o, *o });
        }
    }

    /** Moves window `window` from column x - 1 to x; `inside` when every tap's column is in the row. */
    template <int window, bool inside>
    inline void slideWindow (PaintAreaScratch& s, const SourcePlanes& src, int x) noexcept
    {
        auto& h = s.histograms[window / 2];
        const std::uint8_t* const lum = src.luminance + x;
        const std::uint32_t* const px = src.pixels + x;

        for (const Tap& t : s.leaving[window])
            if (inside || static_cast<unsigned> (x + t.offset) < static_cast<unsigned> (src.width))
                h.remove<window % 2> (lum[t.at], px[t.at]);

        for (const Tap& t : s.entering[window])
            if (inside || static_cast<unsigned> (x + t.offset) < static_cast<unsigned> (src.width))
                h.add<window % 2> (lum[t.at], px[t.at]);
    }

    template <bool inside, int... windows>
    inline void slideWindows (PaintAreaScratch& s, const SourcePlanes& src, int x, std::integer_sequence<int, windows...>) noexcept
    {
        (slideWindow<windows, inside> (s, src, x), ...);
    }

    template <int... windows>
    inline void startWindows (PaintAreaScratch& s, const SourcePlanes& src, const KernelRows& kernel, int y,
                              std::integer_sequence<int, windows...>) noexcept
    {
        (startWindow<windows> (s, src, kernel, y + windows), ...);
    }

    /** Filters output rows y to y + rowsPerGroup - 1 (those of them inside the picture) from
        the unfiltered planes, sliding the group's windows along the rows together. A window
        below the picture has no taps and is picked into a scratch pixel.
    */
    void filterRowGroup (KwImageRgbaBytes& image, const SourcePlanes& src, const KernelRows& kernel,
                         PaintAreaScratch& s, PaintAreaHistogram::GroupPick pick, int y) noexcept
    {
        const int width = src.width, r = kernel.r;
        const auto windows = std::make_integer_sequence<int, rowsPerGroup>();

        for (auto& h : s.histograms)
            h.clear();

        startWindows (s, src, kernel, y, windows);

        std::uint8_t unused[4] = {};
        std::uint8_t* rows[rowsPerGroup];
        int steps[rowsPerGroup];

        for (int k = 0; k < rowsPerGroup; ++k)
        {
            const bool inside = y + k < src.height;
            rows[k] = inside ? image.getRowPointer (y + k) : unused;
            steps[k] = inside ? 4 : 0;
        }

        pick (s.histograms, s.weights, rows);

        // Columns where every leaving and entering offset (-r - 1 .. r) lies inside the row.
        const int safeFirst = r + 1, safeEnd = width - r;

        for (int x = 1; x < width; ++x)
        {
            if (x >= safeFirst && x < safeEnd)
                slideWindows<true> (s, src, x, windows);
            else
                slideWindows<false> (s, src, x, windows);

            std::uint8_t* out[rowsPerGroup];

            for (int k = 0; k < rowsPerGroup; ++k)
                out[k] = rows[k] + x * steps[k];

            pick (s.histograms, s.weights, out);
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

    try
    {
        kernel.build (footprint, n / 2);
    }
    catch (const std::bad_alloc&)
    {
        PixelLimits::noteFailedAllocation();
        return false;
    }

    SourcePlanes src;

    if (! src.make (image))
        return false;

    // Every window reads the whole unfiltered picture, so any split of the rows gives the same
    // bytes. The rows go out in short runs of row groups that the workers claim in turn, so a
    // worker held up by costly rows leaves the rest to the others; each worker keeps one scratch
    // (its weight table fills as it goes). A picture lower than two windows is not worth splitting.
    const int height = image.getHeight();
    const int numGroups = (height + rowsPerGroup - 1) / rowsPerGroup;
    int workers = numBands > 0 ? numBands : ParallelRows::defaultBandCount();

    if (height < 2 * n)
        workers = 1;

    workers = std::min (workers, numGroups);
    const int numRuns = workers == 1 ? 1 : std::min (numGroups, workers * runsPerWorker);

    // Every worker's scratch is made before any row is written: memory running out leaves the
    // picture as it was.
    std::vector<std::unique_ptr<PaintAreaScratch>> scratch;

    try
    {
        scratch.reserve (static_cast<std::size_t> (workers));

        for (int w = 0; w < workers; ++w)
            scratch.push_back (makeScratch (kernel));
    }
    catch (const std::bad_alloc&)
    {
        PixelLimits::noteFailedAllocation();
        return false;
    }

    const auto pick = PaintAreaHistogram::chooseGroupPick();
    std::atomic<int> nextRun { 0 };

    return ParallelRows::run (workers, [&] (int worker, int, int)
    {
        auto& s = *scratch[static_cast<std::size_t> (worker)];

        for (int run = nextRun.fetch_add (1); run < numRuns; run = nextRun.fetch_add (1))
        {
            const int end = ParallelRows::bandStart (numGroups, numRuns, run + 1);

            for (int g = ParallelRows::bandStart (numGroups, numRuns, run); g < end; ++g)
                filterRowGroup (image, src, kernel, s, pick, rowsPerGroup * g);
        }
    }, workers);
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

    if (! resampleRect (*footprint, brush,
                        KwFloatRect (0.0f, 0.0f, static_cast<float> (brush.getWidth() - 1), static_cast<float> (brush.getHeight() - 1)),
                        KwFloatRect (0.0f, 0.0f, static_cast<float> (n), static_cast<float> (n)), 1))
        return nullptr;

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

void paintAreaFilterFreeKeptPlanesForTests()
{
    const std::lock_guard<std::mutex> lock (keptStorageLock);
    keptStorage = {};
}
