/*
 * Moves blocks and pixels between superpixels, one at a time, by comparing a unit with the
 * superpixels of its four direct neighbours. Both update methods take the same path: they pass
 * over units that are unflagged, surrounded by their own label or part of a superpixel near the
 * minimum size, score the remaining candidates, then hand the best one to a move method. The moves
 * keep labels, superpixel sizes and histograms in step, because the next scoring reads all three,
 * and they flag the changed border for another visit. The current level and grid size must be set
 * beforehand.
 */
#include "dormant/segmentation/SEEDSRevised.h"

#include <algorithm>

namespace
{
    // The values match the order of the neighbours tables in updateBlock and updatePixel, whose
    // loop index goes to wouldSplit as the direction.
    enum Direction { down = 0, up = 1, right = 2, left = 3 };
}

const std::int32_t* SEEDSRevised::superpixelHistogram (int label) const noexcept
{
    return blockHistograms.back().data() + static_cast<std::size_t> (label) * static_cast<std::size_t> (histogramSize);
}

std::int32_t* SEEDSRevised::superpixelHistogram (int label) noexcept
{
    return blockHistograms.back().data() + static_cast<std::size_t> (label) * static_cast<std::size_t> (histogramSize);
}

const std::int32_t* SEEDSRevised::blockHistogram (int row, int column) const noexcept
{
    const auto block = static_cast<std::size_t> (row) * static_cast<std::size_t> (currentColumns) + static_cast<std::size_t> (column);
    return blockHistograms[static_cast<std::size_t> (currentLevel - 1)].data() + block * static_cast<std::size_t> (histogramSize);
}

// Lists the block's non-empty bins with their counts in ascending bin order. The last block's list
// is kept, since scoring a block and moving it ask for the same one repeatedly; it holds only
// while pixelBins stay unchanged.
int SEEDSRevised::gatherLevelOneBins (int row, int column) noexcept
{
    if (row == gatheredRow && column == gatheredColumn)
        return gatheredCount;

    const int rows = blockRowsAtLevel (1), columns = blockColumnsAtLevel (1);
    const int bh = blockHeightAtLevel (1), bw = blockWidthAtLevel (1);
    // The last row and column of blocks also take the pixels left over: at width 10 with 3 columns
    // of 3, the last one covers 6 to 9.
    const int yEnd = row == rows - 1 ? height : (row + 1) * bh;
    const int xEnd = column == columns - 1 ? width : (column + 1) * bw;
    BinCount* out = gatherScratch.data();
    int n = 0;

    // Insertion into a sorted run-length list: blocks hold a few dozen pixels at most.
    for (int y = row * bh; y < yEnd; ++y)
    {
        const std::int32_t* rowBins = pixelBins.data() + index (y, 0);

        for (int x = column * bw; x < xEnd; ++x)
        {
            const int bin = rowBins[x];
            int at = n;

            // The search runs from the end: bins 5, 2, 5 give {5, 1}, then {2, 1} {5, 1}, then {2,
            // 1} {5, 2}.
            while (at > 0 && out[at - 1].bin > bin)
                --at;

            if (at > 0 && out[at - 1].bin == bin)
            {
                ++out[at - 1].count;
                continue;
            }

            std::copy_backward (out + at, out + n, out + n + 1);
            out[at] = { bin, 1 };
            ++n;
        }
    }

    gatheredRow = row;
    gatheredColumn = column;
    gatheredCount = n;
    return n;
}

// Calls fn (bin, count) for the non-empty bins in ascending order from either source, so callers
// need not know whether the counts are stored or gathered.
template <typename Fn>
void SEEDSRevised::forEachBlockBin (int row, int column, Fn&& fn) noexcept
{
    if (currentLevel == 1 && levelOneGathered)
    {
        const int n = gatherLevelOneBins (row, column);

        for (int i = 0; i < n; ++i)
            fn (gatherScratch[static_cast<std::size_t> (i)].bin, gatherScratch[static_cast<std::size_t> (i)].count);

        return;
    }

    const std::int32_t* b = blockHistogram (row, column);

    for (int k = 0; k < histogramSize; ++k)
        if (b[k] > 0)
            fn (k, b[k]);
}

//==============================================================================
SEEDSRevised::Surroundings SEEDSRevised::surroundingsOf (int i, int j, int downRow, int upRow, int rightColumn, int leftColumn) const noexcept
{
    const int o = labelAt (i, j);

    // Above and left of the first row and column there is nothing; below the last row and right
    // of the last column of the current grid neither (the clamped neighbour is the unit itself).
    const bool hasUp = i > 0, hasLeft = j > 0;
    const bool hasDown = i + 1 < currentRows, hasRight = j + 1 < currentColumns;

    Surroundings s;
    s.up = hasUp && labelAt (upRow, j) == o;
    s.down = hasDown && labelAt (downRow, j) == o;
    s.left = hasLeft && labelAt (i, leftColumn) == o;
    s.right = hasRight && labelAt (i, rightColumn) == o;
    // The corners need both tests: in row 0 upRow is 0 as well, so the lookup would read the left
    // neighbour instead of a corner.
    s.upLeft = hasUp && hasLeft && labelAt (upRow, leftColumn) == o;
    s.upRight = hasUp && hasRight && labelAt (upRow, rightColumn) == o;
    s.downLeft = hasDown && hasLeft && labelAt (downRow, leftColumn) == o;
    s.downRight = hasDown && hasRight && labelAt (downRow, rightColumn) == o;
    return s;
}

// Tells whether giving the unit to the neighbour in this direction could cut its superpixel. That
// neighbour has another label, so only the other three sides matter: opposite ones must be joined
// by the side between them, adjacent ones by their common corner. For down, up and left set with
// upLeft clear gives true. Only the 3 x 3 surroundings count, so parts that join further out are
// still refused.
bool SEEDSRevised::wouldSplit (int direction, const Surroundings& s) noexcept
{
    switch (direction)
    {
        case down:  return (! s.up && s.left && s.right) || (s.up && s.left && ! s.upLeft) || (s.up && s.right && ! s.upRight);
        case up:    return (! s.down && s.left && s.right) || (s.down && s.left && ! s.downLeft) || (s.down && s.right && ! s.downRight);
        case right: return (! s.left && s.up && s.down) || (s.left && s.up && ! s.upLeft) || (s.left && s.down && ! s.downLeft);
        default:    return (! s.right && s.up && s.down) || (s.right && s.up && ! s.upRight) || (s.right && s.down && ! s.downRight);
    }
}

//==============================================================================
void SEEDSRevised::updateBlock (int i, int j)
{
    auto& flag = visitFlags[index (i, j)];

    if (flag == 0)
        return;

    // Cleared before the tests, so a unit that stays put waits until its flag is set again.
    flag = 0;

    const int downRow = std::min (i + 1, currentRows - 1), upRow = std::max (i - 1, 0);
    const int rightColumn = std::min (j + 1, currentColumns - 1), leftColumn = std::max (j - 1, 0);
    const int o = labelAt (i, j);
    const int neighbours[4][2] = { { downRow, j }, { upRow, j }, { i, rightColumn }, { i, leftColumn } };
    int labelsAround[4];
    bool allSame = true;

    for (int k = 0; k < 4; ++k)
    {
        labelsAround[k] = labelAt (neighbours[k][0], neighbours[k][1]);
        allSame = allSame && labelsAround[k] == o;
    }

    // A clamped neighbour is the unit itself and counts as the same label. A negative label must
    // not go on to index the superpixel tables.
    if (allSame || o < 0)
        return;

    const int spRow = o / superpixelColumns, spColumn = o % superpixelColumns;
    const int blockSize = blockSizes[static_cast<std::size_t> (currentLevel - 1)][static_cast<std::size_t> (i) * static_cast<std::size_t> (currentColumns) + static_cast<std::size_t> (j)];

    // The superpixel is measured in blocks of this size, rounded down: 30 pixels with blocks of 9
    // make 3, so a minimumSize of 3 keeps the block where it is.
    if (blockSize <= 0 || ! (minimumSize < blockSizes.back()[static_cast<std::size_t> (o)] / blockSize))
        return;

    const float own = blockOwnSimilarity (i, j, spRow, spColumn);
    const Surroundings around = surroundingsOf (i, j, downRow, upRow, rightColumn, leftColumn);
    float best = 0.0f;
    int chosen = -1;

    for (int k = 0; k < 4; ++k)
    {
        const int n = labelsAround[k];

        if (n == o || n < 0 || wouldSplit (k, around))
            continue;

        const float v = blockNeighbourSimilarity (i, j, n / superpixelColumns, n % superpixelColumns);

        // A candidate has to beat the present superpixel by more than blockMargin; on equal scores
        // the first in the order down, up, right, left wins.
        if (v > own + blockMargin && v > best)
        {
            best = v;
            chosen = k;
        }
    }

    if (best > 0.0f)
    {
        const int n = labelsAround[chosen];
        moveBlock (i, j, neighbours[chosen][0], neighbours[chosen][1], spRow, spColumn,
                   n / superpixelColumns, n % superpixelColumns, downRow, upRow, rightColumn, leftColumn);
    }
}

// Follows updateBlock for a single pixel, with the size limit in pixels and no margin:
// pixelMoveScore already sets own against neighbour, so a score above 0 is a gain. A derived class
// can override the scoring and keep this sweep.
void SEEDSRevised::updatePixel (int i, int j)
{
    auto& flag = visitFlags[index (i, j)];

    if (flag == 0)
        return;

    flag = 0;

    const int downRow = std::min (i + 1, currentRows - 1), upRow = std::max (i - 1, 0);
    const int rightColumn = std::min (j + 1, currentColumns - 1), leftColumn = std::max (j - 1, 0);
    const int o = labelAt (i, j);
    const int neighbours[4][2] = { { downRow, j }, { upRow, j }, { i, rightColumn }, { i, leftColumn } };
    int labelsAround[4];
    bool allSame = true;

    for (int k = 0; k < 4; ++k)
    {
        labelsAround[k] = labelAt (neighbours[k][0], neighbours[k][1]);
        allSame = allSame && labelsAround[k] == o;
    }

    if (allSame || o < 0)
        return;

    const int spRow = o / superpixelColumns, spColumn = o % superpixelColumns;

    if (! (minimumSize < blockSizes.back()[static_cast<std::size_t> (o)]))
        return;

    const float own = pixelOwnValue (i, j, spRow, spColumn);
    const Surroundings around = surroundingsOf (i, j, downRow, upRow, rightColumn, leftColumn);
    float best = 0.0f;
    int chosen = -1;
    int valuedLabel = -1;
    float neighbour = 0.0f;

    for (int k = 0; k < 4; ++k)
    {
        const int n = labelsAround[k];

        if (n == o || n < 0 || wouldSplit (k, around))
            continue;

        // Neighbours of one label share their superpixel's value.
        if (n != valuedLabel)
        {
            neighbour = pixelNeighbourValue (i, j, n / superpixelColumns, n % superpixelColumns);
            valuedLabel = n;
        }

        const float v = pixelMoveScore (i, j, neighbours[k][0], neighbours[k][1], own, neighbour);

        if (v > best)
        {
            best = v;
            chosen = k;
        }
    }

    if (best > 0.0f)
    {
        const int n = labelsAround[chosen];
        movePixel (i, j, neighbours[chosen][0], neighbours[chosen][1], spRow, spColumn,
                   n / superpixelColumns, n % superpixelColumns, downRow, upRow, rightColumn, leftColumn);
    }
}

//==============================================================================
float SEEDSRevised::blockOwnSimilarity (int i, int j, int spRow, int spColumn)
{
    const std::int32_t* s = superpixelHistogram (spRow * superpixelColumns + spColumn);
    const float nb = static_cast<float> (blockSizes[static_cast<std::size_t> (currentLevel - 1)][static_cast<std::size_t> (i) * static_cast<std::size_t> (currentColumns) + static_cast<std::size_t> (j)]);
    // The block is taken out of its own superpixel first, as it would otherwise be compared partly
    // with itself.
    const float rest = static_cast<float> (blockSizes.back()[static_cast<std::size_t> (spRow * superpixelColumns + spColumn)]) - nb;
    float sum = 0.0f;

    forEachBlockBin (i, j, [&] (int k, std::int32_t b)
    {
        // With 2 of the block's 4 pixels and 4 of the superpixel's 12 in this bin, the term is min
        // (2/4, 2/8) = 0.25. Skipping bins held by the block alone also avoids 0 / 0 when it is
        // the whole superpixel.
        if (b < s[k])
            sum += std::min (static_cast<float> (b) / nb, static_cast<float> (s[k] - b) / rest);
    });

    return sum;
}

// The counterpart of blockOwnSimilarity; nothing is subtracted here, because the block is not part
// of this superpixel.
float SEEDSRevised::blockNeighbourSimilarity (int i, int j, int spRow, int spColumn)
{
    const std::int32_t* s = superpixelHistogram (spRow * superpixelColumns + spColumn);
    const float nb = static_cast<float> (blockSizes[static_cast<std::size_t> (currentLevel - 1)][static_cast<std::size_t> (i) * static_cast<std::size_t> (currentColumns) + static_cast<std::size_t> (j)]);
    const float ns = static_cast<float> (blockSizes.back()[static_cast<std::size_t> (spRow * superpixelColumns + spColumn)]);
    float sum = 0.0f;

    forEachBlockBin (i, j, [&] (int k, std::int32_t b)
    {
        if (s[k] > 0)
            sum += std::min (static_cast<float> (s[k]) / ns, static_cast<float> (b) / nb);
    });

    return sum;
}

// Relabels the block, then carries its pixel count and bins to the new superpixel. The neighbour's
// label has to be the one that newRow and newColumn give, or labels and sums would part.
void SEEDSRevised::moveBlock (int i, int j, int neighbourRow, int neighbourColumn,
                              int oldRow, int oldColumn, int newRow, int newColumn,
                              int downRow, int upRow, int rightColumn, int leftColumn)
{
    const int label = labelAt (neighbourRow, neighbourColumn);
    labelAt (i, j) = label;

    const int from = oldRow * superpixelColumns + oldColumn, to = newRow * superpixelColumns + newColumn;
    const std::int32_t size = blockSizes[static_cast<std::size_t> (currentLevel - 1)][static_cast<std::size_t> (i) * static_cast<std::size_t> (currentColumns) + static_cast<std::size_t> (j)];
    auto& sizes = blockSizes.back();
    sizes[static_cast<std::size_t> (from)] -= size;
    sizes[static_cast<std::size_t> (to)] += size;

    std::int32_t* oldHistogram = superpixelHistogram (from);
    std::int32_t* newHistogram = superpixelHistogram (to);

    forEachBlockBin (i, j, [&] (int k, std::int32_t b)
    {
        oldHistogram[k] -= b;
        newHistogram[k] += b;
    });

    // The block and the neighbours now across a border from it are due again. A clamped neighbour
    // is the block itself and drops out by the label test.
    visitFlags[index (i, j)] = 1;

    for (const auto& n : { std::pair<int, int> { downRow, j }, { upRow, j }, { i, rightColumn }, { i, leftColumn } })
        if (labelAt (n.first, n.second) != label)
            visitFlags[index (n.first, n.second)] = 1;
}

// The share of the superpixel's pixels that fall in this pixel's bin: 12 of 60 gives 0.2. In its
// own superpixel the pixel counts itself.
float SEEDSRevised::pixelOwnValue (int i, int j, int spRow, int spColumn)
{
    const int label = spRow * superpixelColumns + spColumn;
    return static_cast<float> (superpixelHistogram (label)[pixelBins[index (i, j)]])
         / static_cast<float> (blockSizes.back()[static_cast<std::size_t> (label)]);
}

float SEEDSRevised::pixelNeighbourValue (int i, int j, int spRow, int spColumn)
{
    // The qualified call stays with the histogram measure even when a derived class overrides
    // pixelOwnValue.
    return SEEDSRevised::pixelOwnValue (i, j, spRow, spColumn);
}

// Counts both labels in the rectangle reaching n units around the pixel and its neighbour, clipped
// to the grid: for n = 1, (5, 5) and (6, 5) span rows 4 to 7 and columns 4 to 6. The pixel itself
// is inside, so g is at least 1.
void SEEDSRevised::countWindow (int i, int j, int ni, int nj, int& g, int& h) const noexcept
{
    const int n = neighbourhoodSize;
    const int rowFrom = std::max (std::min (i, ni) - n, 0), rowTo = std::min (std::max (i, ni) + n + 1, currentRows);
    const int columnFrom = std::max (std::min (j, nj) - n, 0), columnTo = std::min (std::max (j, nj) + n + 1, currentColumns);
    const std::int32_t own = labelAt (i, j), other = labelAt (ni, nj);
    const int columns = columnTo - columnFrom;
    const std::int32_t* row = labels.data() + index (rowFrom, columnFrom);
    int sameAsOwn = 0, sameAsOther = 0;

    for (int r = rowFrom; r < rowTo; ++r, row += width)
    {
        for (int c = 0; c < columns; ++c)
        {
            sameAsOwn += row[c] == own;
            sameAsOther += row[c] == other;
        }
    }

    g = sameAsOwn;
    h = own == other ? 0 : sameAsOther;
}

// Weighs each value by how often its label occurs in the window: own 0.2 with g = 7 against
// neighbour 0.3 with h = 5 gives 1.5 - 1.4 = 0.1, enough to move.
float SEEDSRevised::pixelMoveScore (int i, int j, int ni, int nj, float own, float neighbour)
{
    if (neighbourhoodSize < 1)
        return neighbour - own;

    int g = 0, h = 0;
    countWindow (i, j, ni, nj, g, h);
    return neighbour * static_cast<float> (h) - own * static_cast<float> (g);
}

// Does the bookkeeping of moveBlock for one pixel and its one bin; an override still needs this
// step to keep labels, sizes and flags right.
void SEEDSRevised::movePixel (int i, int j, int neighbourRow, int neighbourColumn,
                              int oldRow, int oldColumn, int newRow, int newColumn,
                              int downRow, int upRow, int rightColumn, int leftColumn)
{
    const int label = labelAt (neighbourRow, neighbourColumn);
    labelAt (i, j) = label;

    const int from = oldRow * superpixelColumns + oldColumn, to = newRow * superpixelColumns + newColumn;
    auto& sizes = blockSizes.back();
    --sizes[static_cast<std::size_t> (from)];
    ++sizes[static_cast<std::size_t> (to)];

    const int bin = pixelBins[index (i, j)];
    --superpixelHistogram (from)[bin];
    ++superpixelHistogram (to)[bin];

    visitFlags[index (i, j)] = 1;

    for (const auto& n : { std::pair<int, int> { downRow, j }, { upRow, j }, { i, rightColumn }, { i, leftColumn } })
        if (labelAt (n.first, n.second) != label)
            visitFlags[index (n.first, n.second)] = 1;
}
