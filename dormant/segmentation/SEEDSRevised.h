#pragma once

#include "dormant/segmentation/ZeroedArray.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <vector>

/** Divides an RGBA picture into superpixels by energy-driven sampling (SEEDS).

    The picture starts as a regular grid of rectangular superpixels. Coarse to fine, whole blocks
    of pixels and finally single pixels are handed over to a neighbouring superpixel whenever
    the colour histograms say they fit there better, never cutting a superpixel in two. The
    result is a label per pixel: row x superpixelColumns + column of its superpixel's cell in the
    initial grid, or -1 where there is none (a picture smaller than one superpixel).

    Blocks: at level L (1 .. levels) a block is minimumBlockWidth x 2^(L-1) by minimumBlockHeight
    x 2^(L-1) pixels; the level's grid has width / that columns and height / that rows (integer
    division), and its last block row and column reach to the picture's last row and column.
    Level `levels` is the superpixel grid.

    Use: construct, initialize(), iterate(passes), then read the labels. An object belongs to
    one thread; the set-up (per-pixel bins, level-1 histograms, the sums of the levels above)
    runs in fixed row bands with the same result for any band count, the refinement sequentially.

    Parameters are checked by initialize(): levels, bins and the minimum block sizes below 1,
    more than maxLevels levels, or histograms needing more than histogramBudgetBytes are refused,
    and so is a set-up that runs out of memory; a refused object has no labels.
*/
class SEEDSRevised
{
public:
    /** How the segmentation is built. */
    struct Parameters
    {
        int levels = 4;                 ///< block levels; level `levels` is the superpixel grid
        int minimumBlockWidth = 4;      ///< block width at level 1
        int minimumBlockHeight = 4;     ///< block height at level 1
        int minimumSize = 0;            ///< a superpixel gives nothing away unless it holds more units than this
        int neighbourhoodSize = 1;      ///< half-size of the pixel step's smoothness window; below 1 none
        float blockMargin = 0.0f;       ///< a block moves only when the other superpixel fits better by more than this
        int bins = 5;                   ///< histogram bins per colour channel
        float spatialWeight = 0.0f;     ///< the mean-pixel variant's weight of position (0 or less: colour only)
    };

    static constexpr int maxLevels = 24;
    static constexpr std::int64_t histogramBudgetBytes = std::int64_t (512) << 20;

    /** Retains the picture; nothing is computed until initialize(). */
    SEEDSRevised (const KwImageRgbaBytes& picture, const Parameters& parameters);
    virtual ~SEEDSRevised();

    SEEDSRevised (const SEEDSRevised&) = delete;
    SEEDSRevised& operator= (const SEEDSRevised&) = delete;

    //==============================================================================
    /** Labels on the superpixel grid (refined from level levels - 1), then the histograms of
        every level.
        @returns false when the parameters or the memory they need are refused (no labels)
    */
    virtual bool initialize();

    /** Runs the refinement: passes sweeps over the blocks of each level down to level 1, then
        2 x passes sweeps over the pixels (none when passes is not positive). Afterwards every
        pixel has its label. Called again, it repeats only the pixel sweeps. Does nothing
        without a successful initialize().
    */
    virtual void iterate (int passes);

    //==============================================================================
    bool hasLabels() const noexcept                  { return labelsAllocated; }

    /** The labels, width x height with a row stride of width: one per unit of the current grid
        in its top-left corner during the block levels, one per pixel once iterate() has run.
        nullptr without labels.
    */
    const std::int32_t* getLabels() const noexcept   { return labelsAllocated ? labels.data() : nullptr; }

    /** The label at unit (x, y) of the current grid; -1 outside it or without labels. */
    int getLabel (int x, int y) const noexcept;

    int getWidth() const noexcept                    { return width; }
    int getHeight() const noexcept                   { return height; }
    int getCurrentLevel() const noexcept             { return currentLevel; }
    int getCurrentRows() const noexcept              { return currentRows; }
    int getCurrentColumns() const noexcept           { return currentColumns; }
    int getSuperpixelRows() const noexcept           { return superpixelRows; }
    int getSuperpixelColumns() const noexcept        { return superpixelColumns; }

    /** The block grid at a level: rows, columns and block size (height / rows, width / columns
        for 0 sizes; 0 for a level below 1 or one whose block size would not fit an int).
    */
    int blockRowsAtLevel (int level) const noexcept;
    int blockHeightAtLevel (int level) const noexcept;
    int blockColumnsAtLevel (int level) const noexcept;
    int blockWidthAtLevel (int level) const noexcept;

    /** The bytes the set-up holds: labels, visit flags, bins, histograms and sizes. */
    std::int64_t storageBytes() const noexcept;

protected:
    //==============================================================================
    /** One unit of the block sweeps: when its visit flag is set (it is then cleared), its label
        differs from a neighbour's and its superpixel is large enough, the block moves to the
        neighbour (down, up, right, left; ties keep the earlier) whose superpixel fits it best by
        more than blockMargin, unless that would split its own superpixel.
    */
    virtual void updateBlock (int row, int column);

    /** One pixel of the pixel sweeps: as updateBlock, with pixelMoveScore as the gain. */
    virtual void updatePixel (int row, int column);

    /** Sets the visit flag of every unit of the current grid. */
    virtual void resetVisitFlags();

    /** How well the block matches the rest of its superpixel (R, C): the sum over the bins k with
        0 < b[k] < s[k] of min(b[k] / n_b, (s[k] - b[k]) / (n_s - n_b)).
    */
    virtual float blockOwnSimilarity (int row, int column, int superpixelRow, int superpixelColumn);

    /** The intersection of the block's normalised histogram with superpixel (R, C)'s. */
    virtual float blockNeighbourSimilarity (int row, int column, int superpixelRow, int superpixelColumn);

    /** The block takes the neighbour's label; sizes and histograms move with it; its flag and
        those of its four clamped neighbours that now differ from it are set.
    */
    virtual void moveBlock (int row, int column, int neighbourRow, int neighbourColumn,
                            int oldRow, int oldColumn, int newRow, int newColumn,
                            int down, int up, int right, int left);

    /** The share of the pixel's bin in superpixel (R, C)'s histogram (larger is better). */
    virtual float pixelOwnValue (int row, int column, int superpixelRow, int superpixelColumn);

    /** The same computation as pixelOwnValue, for the neighbour's superpixel. */
    virtual float pixelNeighbourValue (int row, int column, int superpixelRow, int superpixelColumn);

    /** The gain of moving the pixel to its neighbour's superpixel: b - a without a window, else
        b x h - a x g with g and h the units of the window around both labelled like the pixel
        and like the neighbour.
    */
    virtual float pixelMoveScore (int row, int column, int neighbourRow, int neighbourColumn, float own, float neighbour);

    /** moveBlock for a single pixel (its one bin). */
    virtual void movePixel (int row, int column, int neighbourRow, int neighbourColumn,
                            int oldRow, int oldColumn, int newRow, int newColumn,
                            int down, int up, int right, int left);

    //==============================================================================
    /** The block sweeps of iterate(): passes sweeps a level, from the current level down to 1.
        A sweep calls updateBlock for the units whose visit flag is set, in rows and columns.
    */
    void runBlockSweeps (int passes);

    /** The pixel sweeps of iterate(): 2 x passes sweeps calling updatePixel like the block sweeps. */
    void runPixelSweeps (int passes);

    /** One sweep over row i of the current grid: update (i, j) for every unit whose visit flag
        is set when the sweep reaches it, left to right.
    */
    void sweepRow (int i, int columns, void (SEEDSRevised::*update) (int, int));

    /** The windowed unit counts of pixelMoveScore: g (labelled like (row, column)) and h
        (labelled like the neighbour) in the window of the two grown by neighbourhoodSize.
    */
    void countWindow (int row, int column, int neighbourRow, int neighbourColumn, int& g, int& h) const noexcept;

    std::int32_t& labelAt (int row, int column) noexcept             { return labels[index (row, column)]; }
    std::int32_t labelAt (int row, int column) const noexcept        { return labels[index (row, column)]; }
    std::size_t index (int row, int column) const noexcept
    {
        return static_cast<std::size_t> (row) * static_cast<std::size_t> (width) + static_cast<std::size_t> (column);
    }

    /** The colour bytes (alpha, red, green, blue) of pixel (row, column). */
    const std::uint8_t* pixelAt (int row, int column) const noexcept { return image->getRowPointer (row) + column * 4; }

    //==============================================================================
    KwRef<KwImageRgbaBytes> image;
    int height = 0, width = 0;
    int levels = 0;
    int minimumBlockWidth = 0, minimumBlockHeight = 0;
    int minimumSize = 0;
    int neighbourhoodSize = 0;
    float blockMargin = 0.0f;
    int bins = 0;

    ZeroedArray<std::int32_t> labels;
    int currentLevel = 0;
    int currentBlockWidth = 0, currentBlockHeight = 0;
    int currentColumns = 0, currentRows = 0;
    int superpixelColumns = 0, superpixelRows = 0;
    int superpixelWidth = 0, superpixelHeight = 0;
    bool labelsAllocated = false;

    /** Index L - 1 holds level L: block histograms (rows x columns x histogramSize counts, row
        by row) and block sizes. Index levels - 1 is the superpixels', indexed by label.
    */
    std::vector<ZeroedArray<std::int32_t>> blockHistograms;
    std::vector<ZeroedArray<std::int32_t>> blockSizes;
    int channels = 3;
    int histogramSize = 0;
    ZeroedArray<std::int32_t> pixelBins;
    bool histogramsAllocated = false;
    ZeroedArray<std::uint8_t> visitFlags;

    /** One bin of a gathered histogram and its count. */
    struct BinCount
    {
        std::int32_t bin, count;
    };

    bool levelOneGathered = false;          // level 1 keeps no histograms (it is not the superpixels')
    std::vector<BinCount> gatherScratch;
    int gatheredRow = -1, gatheredColumn = -1, gatheredCount = 0;

private:
    /** The non-zero bins of level-1 block (row, column), in increasing order, with their counts,
        gathered from its pixels (the last block gathered is kept).
    */
    int gatherLevelOneBins (int row, int column) noexcept;

    /** Calls fn (bin, count) for every non-zero bin of block (row, column) of the current level,
        in increasing order of bin.
    */
    template <typename Fn>
    void forEachBlockBin (int row, int column, Fn&& fn) noexcept;

    bool checkParameters() const noexcept;
    void initializeLabels();
    void initializeHistograms();
    void goDownOneLevel();
    void releaseAll() noexcept;

    /** Which of a unit's eight neighbours carry its label; a neighbour outside the current grid
        does not.
    */
    struct Surroundings
    {
        bool up, down, left, right, upLeft, upRight, downLeft, downRight;
    };

    Surroundings surroundingsOf (int i, int j, int down, int up, int right, int left) const noexcept;

    /** Whether giving the unit the label of the neighbour in that direction (0 down, 1 up,
        2 right, 3 left) would leave its superpixel in two pieces.
    */
    static bool wouldSplit (int direction, const Surroundings& surroundings) noexcept;

    const std::int32_t* superpixelHistogram (int label) const noexcept;
    std::int32_t* superpixelHistogram (int label) noexcept;
    const std::int32_t* blockHistogram (int row, int column) const noexcept;
};
