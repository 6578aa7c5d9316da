/*
 * Builds the starting state of a coarse-to-fine superpixel segmentation and drives its sweeps; the
 * decision for a single unit is left to updateBlock and updatePixel. initialize() must succeed
 * first: it lays out the labels, then derives the colour bins and the histograms of the levels
 * from the picture. iterate() then sweeps the block grids down to level 1 and ends on single
 * pixels. All grids share the label and visit-flag arrays: the current one occupies the top-left
 * corner with the picture's width as stride, so currentRows and currentColumns decide which
 * entries count.
 */
#include "dormant/segmentation/SEEDSRevised.h"

#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
    /** base x 2^(level - 1) in 64 bits; levels are at most SEEDSRevised::maxLevels. */
    std::int64_t blockSpan (int base, int level) noexcept
    {
        // Widened before the shift, because a large base moved up by as many as 23 places fits 64
        // bits but not an int. A base of 4 at level 4 gives 4 << 3 = 32.
        return level < 1 ? 0 : static_cast<std::int64_t> (base) << (level - 1);
    }

    /** size / span, or 0 when the span is 0 or larger than the size. */
    int gridCount (int size, std::int64_t span) noexcept
    {
        // A size of 100 with a span of 32 gives 3 cells; the 4 pixels left over fall to the last
        // cell.
        return span <= 0 ? 0 : static_cast<int> (static_cast<std::int64_t> (size) / span);
    }

    int spanAsInt (std::int64_t span) noexcept
    {
        // Such a span also exceeds every int picture size, so gridCount() gives 0 for the same
        // level and no cell ever uses this 0 as its size.
        return span > INT_MAX ? 0 : static_cast<int> (span);
    }
}

// Retaining changes only the picture's reference count, never its pixels.
SEEDSRevised::SEEDSRevised (const KwImageRgbaBytes& picture, const Parameters& p)
    : image (KwRef<KwImageRgbaBytes>::share (const_cast<KwImageRgbaBytes*> (&picture))),
      height (picture.getHeight()), width (picture.getWidth()),
      levels (p.levels), minimumBlockWidth (p.minimumBlockWidth), minimumBlockHeight (p.minimumBlockHeight),
      minimumSize (p.minimumSize), neighbourhoodSize (p.neighbourhoodSize), blockMargin (p.blockMargin), bins (p.bins)
{
}

SEEDSRevised::~SEEDSRevised() = default;

int SEEDSRevised::blockRowsAtLevel (int level) const noexcept
{
    return gridCount (height, blockSpan (minimumBlockHeight, level));
}

int SEEDSRevised::blockHeightAtLevel (int level) const noexcept
{
    return spanAsInt (blockSpan (minimumBlockHeight, level));
}

int SEEDSRevised::blockColumnsAtLevel (int level) const noexcept
{
    return gridCount (width, blockSpan (minimumBlockWidth, level));
}

int SEEDSRevised::blockWidthAtLevel (int level) const noexcept
{
    return spanAsInt (blockSpan (minimumBlockWidth, level));
}

int SEEDSRevised::getLabel (int x, int y) const noexcept
{
    // The bounds are those of the current grid, so the same (x, y) names a block during the block
    // levels and a pixel once currentLevel is 0.
    if (! labelsAllocated || x < 0 || y < 0 || x >= currentColumns || y >= currentRows)
        return -1;

    return labelAt (y, x);
}

std::int64_t SEEDSRevised::storageBytes() const noexcept
{
    auto bytes = static_cast<std::int64_t> (labels.getByteCount() + pixelBins.getByteCount() + visitFlags.getByteCount());

    // initializeHistograms() appends to both vectors in pairs, so one index serves both.
    for (std::size_t i = 0; i < blockHistograms.size(); ++i)
        bytes += static_cast<std::int64_t> (blockHistograms[i].getByteCount() + blockSizes[i].getByteCount());

    return bytes;
}

//==============================================================================
bool SEEDSRevised::checkParameters() const noexcept
{
    if (image == nullptr || ! image->isValid() || levels < 1 || levels > maxLevels || bins < 1
        || minimumBlockWidth < 1 || minimumBlockHeight < 1)
        return false;

    // bins³ counts a block a level, and a size: refused past the budget before anything is made.
    const std::int64_t binCount = static_cast<std::int64_t> (bins);

    // Tested before cubing: 1024³ is 2^30, which keeps histogramSize within an int.
    if (binCount > 1024)
        return false;

    // Four bytes a count, with one extra count for the block's size: 5 bins give (125 + 1) x 4 =
    // 504 bytes.
    const std::int64_t perBlock = (binCount * binCount * binCount + 1) * 4;
    std::int64_t total = 0;

    for (int level = 1; level <= levels; ++level)
    {
        // Level 1 is charged in full even if its histograms are later not kept. A 640 x 480
        // picture with 4 x 4 blocks and 5 bins has 160 x 120 blocks here, or 9,676,800 bytes.
        total += static_cast<std::int64_t> (blockRowsAtLevel (level)) * blockColumnsAtLevel (level) * perBlock;

        if (total > histogramBudgetBytes)
            return false;
    }

    return true;
}

void SEEDSRevised::releaseAll() noexcept
{
    labels = {};
    visitFlags = {};
    pixelBins = {};
    blockHistograms.clear();
    blockSizes.clear();
    gatherScratch.clear();
    // A block remembered from earlier pixel bins must not pass for one gathered from the next
    // set-up.
    gatheredRow = gatheredColumn = -1;
    levelOneGathered = false;
    labelsAllocated = histogramsAllocated = false;
}

bool SEEDSRevised::initialize()
{
    // Clearing first means that a refused second call leaves no labels of the previous run behind.
    releaseAll();

    if (! checkParameters())
        return false;

    try
    {
        // The labels come first because initializeHistograms() takes the size of pixelBins from
        // them.
        initializeLabels();
        initializeHistograms();
    }
    catch (const std::bad_alloc&)
    {
        // labelsAllocated may already be true when the histograms run out of memory, so everything
        // is undone together.
        releaseAll();
        return false;
    }

    return true;
}

void SEEDSRevised::initializeLabels()
{
    currentLevel = levels;
    superpixelWidth = blockWidthAtLevel (levels);
    superpixelHeight = blockHeightAtLevel (levels);
    superpixelColumns = blockColumnsAtLevel (levels);
    superpixelRows = blockRowsAtLevel (levels);
    currentBlockWidth = superpixelWidth;
    currentBlockHeight = superpixelHeight;
    currentColumns = superpixelColumns;
    currentRows = superpixelRows;

    const auto pixels = static_cast<std::size_t> (width) * static_cast<std::size_t> (height);
    labels = ZeroedArray<std::int32_t> (pixels);
    std::fill_n (labels.data(), pixels, -1);

    // The label doubles as the block index into the last entry of blockHistograms and blockSizes,
    // hence the row-major numbering. With 3 columns, cell (1, 2) gets 5.
    for (int r = 0; r < superpixelRows; ++r)
        for (int c = 0; c < superpixelColumns; ++c)
            labelAt (r, c) = r * superpixelColumns + c;

    visitFlags = ZeroedArray<std::uint8_t> (pixels);
    std::fill_n (visitFlags.data(), pixels, std::uint8_t (1));
    // On the superpixel grid each block is a whole superpixel, so work starts one level finer, or
    // directly on the pixels when levels is 1.
    goDownOneLevel();
    labelsAllocated = true;
}

// Hands each unit's label to the finer units it covers and makes that finer grid current; level 0
// is the pixel grid. The visit flags are left alone, so a caller about to sweep the new grid
// resets them.
void SEEDSRevised::goDownOneLevel()
{
    if (currentLevel <= 0)
        return;

    --currentLevel;

    // The coarser grid's labels, copied aside so the finer grid can be written in place.
    std::vector<std::int32_t> coarse (static_cast<std::size_t> (currentRows) * static_cast<std::size_t> (currentColumns));

    for (int r = 0; r < currentRows; ++r)
        std::copy_n (&labelAt (r, 0), currentColumns, coarse.begin() + static_cast<std::ptrdiff_t> (r) * currentColumns);

    const int coarseRows = currentRows, coarseColumns = currentColumns;
    const auto coarseLabel = [&] (int r, int c)
    {
        // An empty coarse grid turns the clamped index into -1, so it is caught before the vector
        // is read and the finer units get -1.
        return coarseRows == 0 || coarseColumns == 0 ? -1 : coarse[static_cast<std::size_t> (r) * static_cast<std::size_t> (coarseColumns) + static_cast<std::size_t> (c)];
    };

    if (currentLevel > 0)
    {
        // Coarse unit (i, j) covers fine units 2i, 2i + 1 and 2j, 2j + 1; the last coarse row
        // and column also cover the fine rows and columns beyond.
        const int rows = blockRowsAtLevel (currentLevel), columns = blockColumnsAtLevel (currentLevel);

        // At width 30 with level-1 blocks of 4, 3 coarse columns become 7 fine ones: fine column 6
        // gives 6 / 2 = 3, clamped to 2.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                labelAt (r, c) = coarseLabel (std::min (r / 2, coarseRows - 1), std::min (c / 2, coarseColumns - 1));

        currentRows = rows;
        currentColumns = columns;
        currentBlockWidth = blockWidthAtLevel (currentLevel);
        currentBlockHeight = blockHeightAtLevel (currentLevel);
        return;
    }

    // Every pixel of a level-1 block takes the block's label.
    const int blockWidth = blockWidthAtLevel (1), blockHeight = blockHeightAtLevel (1);

    for (int y = 0; y < height; ++y)
    {
        // At height 30 with blocks of 4 there are 7 rows; y = 29 gives 7 and is clamped to 6.
        const int r = std::min (y / blockHeight, coarseRows - 1);

        for (int x = 0; x < width; ++x)
            labelAt (y, x) = coarseLabel (r, std::min (x / blockWidth, coarseColumns - 1));
    }

    currentColumns = width;
    currentRows = height;
    currentBlockWidth = currentBlockHeight = 1;
}

void SEEDSRevised::initializeHistograms()
{
    channels = 3;
    histogramSize = bins * bins * bins;

    // Equally populated ranges per channel, from every fifth row and column.
    int counts[3][256] {};
    std::int64_t sampled = 0;

    // Channel c is byte c + 1, as alpha comes first and takes no part in the bins. sampled
    // advances once a pixel, not once a channel.
    for (int y = 0; y < height; y += 5)
        for (int x = 0; x < width; x += 5, ++sampled)
            for (int c = 0; c < 3; ++c)
                ++counts[c][pixelAt (y, x)[c + 1]];

    // Afterwards channel[v] is the number of samples with a value of at most v, so equal steps in
    // it hold about equally many samples.
    for (auto& channel : counts)
        for (int v = 1; v < 256; ++v)
            channel[v] += channel[v - 1];

    // The + 1 keeps the top bin in range, since the running sum reaches sampled. With 100 samples
    // and 5 bins, f = ceil (101 / 5) = 21 and 100 / 21 = 4; a divisor of 20 would give bin 5.
    const auto f = static_cast<int> (std::ceil (static_cast<double> (sampled + 1) / static_cast<double> (bins)));
    int binOf[3][256];

    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            binOf[c][v] = counts[c][v] / f;

    pixelBins = ZeroedArray<std::int32_t> (labels.getSize());

    // The bands only read binOf and write separate rows of pixelBins, so they need no lock.
    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::int32_t* out = pixelBins.data() + index (y, 0);

            for (int x = 0; x < width; ++x)
            {
                const std::uint8_t* p = pixelAt (y, x);
                // The three bins form one number in base bins, red first: with 5 bins, (1, 2, 3)
                // gives (1 x 5 + 2) x 5 + 3 = 38.
                out[x] = (binOf[0][p[1]] * bins + binOf[1][p[2]]) * bins + binOf[2][p[3]];
            }
        }
    });

    const auto hs = static_cast<std::size_t> (histogramSize);

    // A level-1 block holds few pixels: unless it is the superpixel level, its histogram is
    // gathered from the pixels when needed instead of being kept (most of the memory otherwise).
    const std::int64_t largestLevelOneBlock = static_cast<std::int64_t> (std::min (2 * blockWidthAtLevel (1) - 1, width))
                                            * std::min (2 * blockHeightAtLevel (1) - 1, height);
    // A last block can be almost twice the normal size each way. With 4 x 4 blocks that is 7 x 7 =
    // 49 pixels, no more than the 125 counts of 5 bins a channel, so level 1 is gathered.
    levelOneGathered = levels > 1 && largestLevelOneBlock <= histogramSize;

    for (int level = 1; level <= levels; ++level)
    {
        const auto blocks = static_cast<std::size_t> (blockRowsAtLevel (level)) * static_cast<std::size_t> (blockColumnsAtLevel (level));
        // A gathered level 1 still gets an empty entry, which keeps level - 1 the right index for
        // the levels above.
        blockHistograms.emplace_back (level == 1 && levelOneGathered ? 0 : blocks * hs);
        blockSizes.emplace_back (blocks);
    }

    // A block cannot have more distinct bins than pixels, so this length holds any gathered list.
    if (levelOneGathered)
        gatherScratch.resize (static_cast<std::size_t> (largestLevelOneBlock));

    // The lowest kept level counts its pixels, each band its own block rows.
    const int firstKept = levelOneGathered ? 2 : 1;

    // With level 1 gathered this covers two levels: level 1 gets only its sizes, level 2 both
    // sizes and histograms.
    for (int level = 1; level <= firstKept; ++level)
    {
        const int rows = blockRowsAtLevel (level), columns = blockColumnsAtLevel (level);
        const int bh = blockHeightAtLevel (level), bw = blockWidthAtLevel (level);
        auto& histograms = blockHistograms[static_cast<std::size_t> (level - 1)];
        auto& sizes = blockSizes[static_cast<std::size_t> (level - 1)];
        const bool countBins = level == firstKept;

        ParallelRows::run (rows, [&] (int, int r0, int r1)
        {
            for (int r = r0; r < r1; ++r)
            {
                const int yEnd = r == rows - 1 ? height : (r + 1) * bh;

                for (int c = 0; c < columns; ++c)
                {
                    const int xEnd = c == columns - 1 ? width : (c + 1) * bw;
                    const std::size_t block = static_cast<std::size_t> (r) * static_cast<std::size_t> (columns) + static_cast<std::size_t> (c);
                    // At width 30 with blocks of 4, the last column runs from 24 to 29 and is 6
                    // pixels wide.
                    sizes[block] = (yEnd - r * bh) * (xEnd - c * bw);

                    if (! countBins)
                        continue;

                    std::int32_t* histogram = histograms.data() + block * hs;

                    for (int y = r * bh; y < yEnd; ++y)
                    {
                        const std::int32_t* rowBins = pixelBins.data() + index (y, 0);

                        for (int x = c * bw; x < xEnd; ++x)
                            ++histogram[rowBins[x]];
                    }
                }
            }
        });
    }

    // Each level above sums its children, the last row and column also the children beyond.
    for (int level = firstKept + 1; level <= levels; ++level)
    {
        const int rows = blockRowsAtLevel (level), columns = blockColumnsAtLevel (level);
        const int childRows = blockRowsAtLevel (level - 1), childColumns = blockColumnsAtLevel (level - 1);
        const auto& childHistograms = blockHistograms[static_cast<std::size_t> (level - 2)];
        const auto& childSizes = blockSizes[static_cast<std::size_t> (level - 2)];
        auto& histograms = blockHistograms[static_cast<std::size_t> (level - 1)];
        auto& sizes = blockSizes[static_cast<std::size_t> (level - 1)];

        ParallelRows::run (rows, [&] (int, int r0, int r1)
        {
            for (int m = r0; m < r1; ++m)
            {
                // This reach must agree with the clamp in goDownOneLevel(), or a label would cover
                // pixels its histogram does not count. With 7 child rows and 3 rows, the last
                // block sums children 4, 5 and 6.
                const int childRowEnd = m == rows - 1 ? childRows : 2 * m + 2;

                for (int g = 0; g < columns; ++g)
                {
                    const int childColumnEnd = g == columns - 1 ? childColumns : 2 * g + 2;
                    const std::size_t block = static_cast<std::size_t> (m) * static_cast<std::size_t> (columns) + static_cast<std::size_t> (g);
                    std::int32_t* histogram = histograms.data() + block * hs;

                    for (int cr = 2 * m; cr < childRowEnd; ++cr)
                    {
                        for (int cc = 2 * g; cc < childColumnEnd; ++cc)
                        {
                            const std::size_t child = static_cast<std::size_t> (cr) * static_cast<std::size_t> (childColumns) + static_cast<std::size_t> (cc);
                            const std::int32_t* childHistogram = childHistograms.data() + child * hs;
                            sizes[block] += childSizes[child];

                            for (std::size_t k = 0; k < hs; ++k)
                                histogram[k] += childHistogram[k];
                        }
                    }
                }
            }
        });
    }

    histogramsAllocated = true;
}

//==============================================================================
void SEEDSRevised::iterate (int passes)
{
    if (! labelsAllocated || ! histogramsAllocated)
        return;

    // Leaves the pixel grid current, with flags that still date from the block levels, hence the
    // reset that follows. On a later call currentLevel is already 0 and this does nothing.
    runBlockSweeps (passes);
    resetVisitFlags();
    runPixelSweeps (passes);
}

void SEEDSRevised::runBlockSweeps (int passes)
{
    while (currentLevel > 0)
    {
        resetVisitFlags();

        for (int pass = 0; pass < passes; ++pass)
            for (int i = 0; i < currentRows; ++i)
                sweepRow (i, currentColumns, &SEEDSRevised::updateBlock);

        // Runs even when passes is not positive, so the labels reach the pixels without any sweep.
        goDownOneLevel();
    }
}

void SEEDSRevised::runPixelSweeps (int passes)
{
    // The flags are not reset between sweeps, so a later sweep visits only pixels whose flag is
    // set by then.
    for (int pass = 0; pass < 2 * passes; ++pass)
        for (int i = 0; i < height; ++i)
            sweepRow (i, width, &SEEDSRevised::updatePixel);
}

void SEEDSRevised::sweepRow (int i, int columns, void (SEEDSRevised::*update) (int, int))
{
    // A unit whose flag is clear is passed over; runs of clear flags are skipped eight at a time
    // (no update runs while skipping, so no flag among them can change meanwhile).
    const std::uint8_t* flags = visitFlags.data() + index (i, 0);
    int j = 0;

    while (j < columns)
    {
        // Keeps the eight-byte read inside the row: with 10 columns it is tried at j = 0 to 2
        // only.
        if (j + 8 <= columns)
        {
            std::uint64_t eight;
            // Copied because j need not be a multiple of 8; byte order does not matter for a
            // comparison with 0.
            std::memcpy (&eight, flags + j, 8);

            if (eight == 0)
            {
                j += 8;
                continue;
            }
        }

        // Read at the moment of the visit: a flag set on j + 1 by the update at j is honoured in
        // this sweep, one set to the left waits for the next. The member pointer dispatches
        // virtually, so overrides are reached.
        if (flags[j] != 0)
            (this->*update) (i, j);

        ++j;
    }
}

void SEEDSRevised::resetVisitFlags()
{
    for (int r = 0; r < currentRows; ++r)
        std::fill_n (visitFlags.data() + index (r, 0), currentColumns, std::uint8_t (1));
}
