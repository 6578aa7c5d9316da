/*
 * Runs superpixel segmentation on small generated pictures and checks the label of each pixel. An
 * object is constructed with its parameters, initialised, iterated down to pixel level and then
 * read. The tests compare the labels with the starting grid, count connected pieces, look for a
 * known edge, repeat runs with the same input and try parameters that must be refused. A last,
 * separate test fills and releases the buffers of a plain storage type.
 */
#include "dormant/segmentation/SEEDSRevisedMeanPixels.h"
#include "dormant/segmentation/SLIC.h"

#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
    // Limits the number of parallel bands for one scope. The destructor sets the value back to 0,
    // so the limit does not leak into tests that run later, even when an assertion leaves the test
    // early.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };

    // The block side doubles with each level above the first, so the default of 4 with three
    // levels gives superpixels 4 x 2 x 2 = 16 pixels wide. Both sides get the same value; a test
    // that wants unequal ones has to change the height afterwards.
    SEEDSRevised::Parameters parameters (int levels, int block = 4)
    {
        SEEDSRevised::Parameters p;
        p.levels = levels;
        p.minimumBlockWidth = p.minimumBlockHeight = block;
        p.minimumSize = 0;
        p.neighbourhoodSize = 1;
        p.blockMargin = 0.0f;
        p.bins = 5;
        p.spatialWeight = 0.3f;
        return p;
    }

    // Collects the labels row by row, so pixel (x, y) lands at y * width + x, the layout the flood
    // fill below relies on.
    std::vector<int> labelsOf (const SEEDSRevised& s)
    {
        std::vector<int> out;

        for (int y = 0; y < s.getHeight(); ++y)
            for (int x = 0; x < s.getWidth(); ++x)
                out.push_back (s.getLabel (x, y));

        return out;
    }

    /** The number of 4-connected pieces of each label. */
    std::vector<int> piecesPerLabel (const std::vector<int>& labels, int w, int h, int count)
    {
        // Each pixel not yet seen starts a new piece of its label, and a flood fill then marks the
        // rest of that piece. Labels must lie from 0 to count - 1, because they index this list
        // directly. A label no pixel uses keeps 0.
        std::vector<int> pieces (static_cast<std::size_t> (count), 0);
        std::vector<bool> seen (labels.size(), false);

        for (int start = 0; start < w * h; ++start)
        {
            if (seen[static_cast<std::size_t> (start)])
                continue;

            const int label = labels[static_cast<std::size_t> (start)];
            ++pieces[static_cast<std::size_t> (label)];
            std::vector<int> stack { start };
            // Pixels are marked when they are pushed, not when they are popped, so none enters the
            // stack twice.
            seen[static_cast<std::size_t> (start)] = true;

            while (! stack.empty())
            {
                const int at = stack.back();
                stack.pop_back();
                const int x = at % w, y = at / w;
                const int next[4][2] = { { x + 1, y }, { x - 1, y }, { x, y + 1 }, { x, y - 1 } };

                for (const auto& n : next)
                {
                    // The column has to be tested before the index is formed: with a width of 100,
                    // x = 100 in row 0 would otherwise become index 100, the first pixel of row 1.
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                        continue;

                    const int i = n[1] * w + n[0];

                    if (! seen[static_cast<std::size_t> (i)] && labels[static_cast<std::size_t> (i)] == label)
                    {
                        seen[static_cast<std::size_t> (i)] = true;
                        stack.push_back (i);
                    }
                }
            }
        }

        return pieces;
    }

    /** Counts the sweeps' calls. */
    class CountingSeeds : public SEEDSRevised
    {
    public:
        using SEEDSRevised::SEEDSRevised;
        // The overrides count a visit and then pass it on, so the segmentation itself runs
        // unchanged.
        int blockCalls = 0, pixelCalls = 0;

    protected:
        void updateBlock (int row, int column) override   { ++blockCalls; SEEDSRevised::updateBlock (row, column); }
        void updatePixel (int row, int column) override   { ++pixelCalls; SEEDSRevised::updatePixel (row, column); }
    };

    /** Two flat halves split at column 37. */
    KwRef<KwImageRgbaBytes> twoHalves (int w, int h)
    {
        auto picture = TestPictures::makeSolid (w, h, 0u);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture->setPixel (x < 37 ? PixelColour::pack (255, 30, 40, 50) : PixelColour::pack (255, 220, 210, 200), x, y);

        return picture;
    }
}

TEST (SEEDSRevised, StartsFromTheSuperpixelGridWhoseLastRowAndColumnReachTheEdges)
{
    const auto picture = TestPictures::makePhotoLike (100, 60);
    SEEDSRevised seeds (*picture, parameters (3));
    ASSERT_TRUE (seeds.initialize());
    // 100 / 16 gives 6 columns and 60 / 16 gives 3 rows. The 4 columns and 12 rows left over go to
    // the last superpixels instead of forming new ones.
    EXPECT_EQ (seeds.getSuperpixelColumns(), 6);
    EXPECT_EQ (seeds.getSuperpixelRows(), 3);
    EXPECT_EQ (seeds.getCurrentLevel(), 2);
    // Blocks at level 2 are 8 pixels wide and high, so 100 / 8 gives 12 columns and 60 / 8 gives 7
    // rows, again rounded down.
    EXPECT_EQ (seeds.blockColumnsAtLevel (2), 12);
    EXPECT_EQ (seeds.blockRowsAtLevel (2), 7);
    EXPECT_EQ (seeds.blockWidthAtLevel (3), 16);

    // No passes: the levels are descended without a move.
    seeds.iterate (0);
    ASSERT_EQ (seeds.getCurrentLevel(), 0);

    // The minimum folds the leftover pixels into the last row and column. For (99, 59), 59 / 16 =
    // 3 becomes 2 and 99 / 16 = 6 becomes 5, so the label is 2 * 6 + 5 = 17.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (seeds.getLabel (x, y), std::min (y / 16, 2) * 6 + std::min (x / 16, 5)) << x << "," << y;
}

TEST (SEEDSRevised, RefinesIntoConnectedSuperpixelsAndRepeatsExactly)
{
    const auto picture = TestPictures::makePhotoLike (100, 60, 7);

    // Both variants run through the same base type and have to meet the same conditions.
    for (bool mean : { false, true })
    {
        SCOPED_TRACE (mean);
        std::vector<int> first;

        for (int run = 0; run < 2; ++run)
        {
            std::unique_ptr<SEEDSRevised> seeds = mean ? std::make_unique<SEEDSRevisedMeanPixels> (*picture, parameters (3))
                                                       : std::make_unique<SEEDSRevised> (*picture, parameters (3));
            ASSERT_TRUE (seeds->initialize());
            seeds->iterate (2);
            const auto labels = labelsOf (*seeds);

            if (run == 0)
            {
                first = labels;
                // The set is ordered, so its first and last entries are the smallest and largest
                // label. With 6 by 3 superpixels the range is 0 to 17.
                std::set<int> used (labels.begin(), labels.end());
                EXPECT_GE (*used.begin(), 0);
                EXPECT_LE (*used.rbegin(), 17);

                const auto pieces = piecesPerLabel (labels, 100, 60, 18);

                // At most one piece is asked for rather than exactly one, so a superpixel that has
                // lost all its pixels passes.
                for (int label = 0; label < 18; ++label)
                    EXPECT_LE (pieces[static_cast<std::size_t> (label)], 1) << label;

                // Something moved: the result is no longer the starting grid.
                int moved = 0;

                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 100; ++x)
                        moved += labels[static_cast<std::size_t> (y * 100 + x)] != std::min (y / 16, 2) * 6 + std::min (x / 16, 5) ? 1 : 0;

                EXPECT_GT (moved, 0);
            }
            else
            {
                // The second run uses a new object on the same picture, so any dependence on
                // leftover state or timing would show up as a difference.
                EXPECT_EQ (labels, first);
            }
        }
    }
}

TEST (SEEDSRevised, FollowsAnEdgeBetweenTwoFlatHalves)
{
    const auto picture = twoHalves (100, 60);

    for (bool mean : { false, true })
    {
        SCOPED_TRACE (mean);
        std::unique_ptr<SEEDSRevised> seeds = mean ? std::make_unique<SEEDSRevisedMeanPixels> (*picture, parameters (3))
                                                   : std::make_unique<SEEDSRevised> (*picture, parameters (3));
        ASSERT_TRUE (seeds->initialize());
        seeds->iterate (2);

        // On every row the labels change within a pixel of the edge, and no superpixel holds
        // pixels of both halves farther than a pixel from it.
        std::set<int> dark, light;

        for (int y = 0; y < 60; ++y)
        {
            bool changes = false;

            // Each x is compared with its left neighbour, so the accepted boundaries lie before
            // columns 36, 37 and 38; the true edge is before 37.
            for (int x = 36; x <= 38; ++x)
                changes = changes || seeds->getLabel (x, y) != seeds->getLabel (x - 1, y);

            EXPECT_TRUE (changes) << "row " << y;

            // Columns 36 to 38 are left out, since a label may stray one pixel there. Everything
            // else is sorted by the half it lies in, and a label found in both sets means a
            // superpixel spans the edge.
            for (int x = 0; x < 100; ++x)
                if (x <= 35 || x >= 39)
                    (x <= 35 ? dark : light).insert (seeds->getLabel (x, y));
        }

        for (int label : dark)
            EXPECT_EQ (light.count (label), 0u) << label;
    }
}

TEST (SEEDSRevised, NeverSplitsASuperpixelAtTheGridsLastRowOrColumn)
{
    // Pictures and parameters with which a block in the last row or column of a block grid, its
    // missing neighbour counted as its own, used to leave its superpixel in two pieces.
    struct Case { std::uint32_t seed; int width, height, levels, blockWidth, blockHeight, bins, neighbourhood; };
    // Blocks here are one pixel wide and two high, so the grids are fine. In the first case two
    // levels give superpixels of 2 by 4 pixels: 52 / 2 = 26 columns and 45 / 4 = 11 rows, the last
    // row being 5 pixels high.
    const Case cases[] = {
        { 55, 52, 45, 2, 1, 2, 6, 1 },
        { 49, 84, 44, 3, 1, 2, 4, 1 },
        { 59, 64, 32, 3, 1, 2, 6, 2 },
        { 48, 81, 37, 4, 2, 2, 3, 0 },
    };

    for (const auto& c : cases)
    {
        const auto picture = TestPictures::makePhotoLike (c.width, c.height, c.seed);
        auto p = parameters (c.levels, c.blockWidth);
        // This has to follow the call above, which sets the height to the block width.
        p.minimumBlockHeight = c.blockHeight;
        p.bins = c.bins;
        p.neighbourhoodSize = c.neighbourhood;
        SEEDSRevised seeds (*picture, p);
        ASSERT_TRUE (seeds.initialize());
        seeds.iterate (2);

        const int count = seeds.getSuperpixelRows() * seeds.getSuperpixelColumns();
        const auto pieces = piecesPerLabel (labelsOf (seeds), c.width, c.height, count);

        for (int label = 0; label < count; ++label)
            EXPECT_LE (pieces[static_cast<std::size_t> (label)], 1) << "seed " << c.seed << " label " << label;
    }
}

TEST (SEEDSRevised, OneLevelRunsOnlyPixelSweeps)
{
    const auto picture = TestPictures::makePhotoLike (64, 40);
    CountingSeeds seeds (*picture, parameters (1, 8));
    ASSERT_TRUE (seeds.initialize());
    EXPECT_EQ (seeds.getCurrentLevel(), 0);
    // At level 0 the units are single pixels, so the current columns equal the picture's width.
    EXPECT_EQ (seeds.getCurrentColumns(), 64);

    // Every unit is visited in the first sweep; later sweeps visit only the flagged ones.
    seeds.iterate (2);
    EXPECT_EQ (seeds.blockCalls, 0);
    // The picture has 2560 pixels. More visits than that show that a later sweep did some work,
    // and fewer than 10240 show that the sweeps do not all visit the whole picture.
    EXPECT_GT (seeds.pixelCalls, 64 * 40);
    EXPECT_LT (seeds.pixelCalls, 4 * 64 * 40);

    CountingSeeds levels (*picture, parameters (2, 8));
    ASSERT_TRUE (levels.initialize());
    levels.iterate (1);
    // Two levels add one block level with 8 pixel blocks: 64 / 8 = 8 columns by 40 / 8 = 5 rows,
    // so 40 visits in all.
    EXPECT_EQ (levels.blockCalls, 8 * 5);
    EXPECT_GT (levels.pixelCalls, 64 * 40);
}

TEST (SEEDSRevised, RefusesWhatItCannotBuild)
{
    const auto picture = TestPictures::makePhotoLike (40, 30);
    auto small = parameters (3);
    small.minimumBlockWidth = small.minimumBlockHeight = 16;

    // A picture smaller than one superpixel: labels, all -1.
    SEEDSRevised tiny (*TestPictures::makePhotoLike (10, 10), small);
    // Three levels of 16 pixel blocks make superpixels 64 pixels wide, too large for 10 by 10.
    // That still counts as a successful start, unlike the parameters below, for which initialising
    // fails.
    ASSERT_TRUE (tiny.initialize());
    tiny.iterate (2);

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ (tiny.getLabel (x, y), -1);

    // Each entry spoils one value of a set that is otherwise accepted, so a refusal can be traced
    // to that value.
    const std::function<void (SEEDSRevised::Parameters&)> refusals[] = {
        [] (auto& p) { p.bins = 0; },
        [] (auto& p) { p.levels = 0; },
        [] (auto& p) { p.levels = SEEDSRevised::maxLevels + 1; },
        [] (auto& p) { p.minimumBlockWidth = 0; },
        [] (auto& p) { p.minimumBlockHeight = -3; },
        [] (auto& p) { p.bins = 100000; },
    };

    for (const auto& change : refusals)
    {
        auto p = parameters (3);
        change (p);
        SEEDSRevisedMeanPixels seeds (*picture, p);
        EXPECT_FALSE (seeds.initialize());
        EXPECT_FALSE (seeds.hasLabels());
        EXPECT_EQ (seeds.getLabels(), nullptr);
        EXPECT_EQ (seeds.getLabel (0, 0), -1);
        // Iterating after a refusal has no result to compare; the call only has to return.
        seeds.iterate (2);
    }

    // 1 x 1 blocks with many bins on a large picture would need gigabytes of histograms.
    const auto large = TestPictures::makeSolid (1500, 1000, 0xff808080u);
    auto greedy = parameters (4, 1);
    greedy.bins = 16;
    SEEDSRevised refused (*large, greedy);
    EXPECT_FALSE (refused.initialize());
    // A refused set-up must not keep storage. At this block size the picture alone would give 1500
    // x 1000 = 1,500,000 blocks at the smallest level.
    EXPECT_EQ (refused.storageBytes(), 0);
}

TEST (SEEDSRevised, SetUpGivesTheSameLabelsWithOneBand)
{
    const auto picture = TestPictures::makePhotoLike (150, 101, 3);
    const auto run = [&]
    {
        SEEDSRevisedMeanPixels seeds (*picture, parameters (3));
        seeds.initialize();
        seeds.iterate (2);
        return labelsOf (seeds);
    };

    // This run has to come before the limit is created, so that it uses the normal number of
    // bands. The limit then lasts to the end of the test and covers the second run.
    const auto many = run();
    BandLimit one (1);
    EXPECT_EQ (run(), many);
}

TEST (SLIC, HoldsAndReleasesItsBuffers)
{
    auto slic = std::make_unique<SLIC> (3);
    EXPECT_EQ (slic->height, 3);

    for (int i = 0; i < 3; ++i)
    {
        // The height given to the constructor decides how many buffers can be indexed, here 0 to
        // 2. Each is then given its own size, so the release below has nested storage to free.
        slic->flatBuffers[i].assign (10, 1.0);
        slic->rowBuffers[i].assign (3, std::vector<double> (5, 2.0));
    }

    slic.reset();
    // A negative height is taken as 0.
    EXPECT_EQ (SLIC (-4).height, 0);
}
