/*
 * Decides the pixel step by each pixel's distance to the mean colour, and optionally the mean
 * position, of the competing superpixels. The base class's block sweeps run first; feature sums
 * are then built from the resulting labels and serve the pixel sweeps. cost() divides those sums
 * by the superpixel sizes in blockSizes, so sums and sizes must describe the same pixels after
 * each move. Values here are costs, smaller being better, the reverse of the base class.
 */
#include "dormant/segmentation/SEEDSRevisedMeanPixels.h"

#include <new>

SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels (const KwImageRgbaBytes& picture, const Parameters& parameters)
    : SEEDSRevised (picture, parameters), spatialWeight (parameters.spatialWeight)
{
}

SEEDSRevisedMeanPixels::~SEEDSRevisedMeanPixels() = default;

void SEEDSRevisedMeanPixels::iterate (int passes)
{
    if (! labelsAllocated || ! histogramsAllocated)
        return;

    runBlockSweeps (passes);

    try
    {
        initializeMeans();
    }
    catch (const std::bad_alloc&)
    {
        // The pixels keep the labels of the block sweeps, which have already been carried down to
        // the pixel grid.
        return;
    }

    resetVisitFlags();
    runPixelSweeps (passes);
}

void SEEDSRevisedMeanPixels::featuresOf (int row, int column, float* features) const noexcept
{
    const std::uint8_t* p = pixelAt (row, column);
    // Colour goes in 0 to 2 (blue, green, red) and position in 3 and 4; cost() relies on this
    // split.
    features[0] = static_cast<float> (p[3]);
    features[1] = static_cast<float> (p[2]);
    features[2] = static_cast<float> (p[1]);
    features[3] = static_cast<float> (column);
    features[4] = static_cast<float> (row);
}

void SEEDSRevisedMeanPixels::initializeMeans()
{
    // Zeroes the sums on a repeated iterate() too, so they are rebuilt rather than added to.
    superpixelSums.assign (static_cast<std::size_t> (superpixelRows) * static_cast<std::size_t> (superpixelColumns) * featureCount, 0.0f);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const int label = labelAt (y, x);

            // A pixel without a superpixel has no sums to add to.
            if (label < 0)
                continue;

            float features[featureCount];
            featuresOf (y, x, features);
            float* sums = superpixelSums.data() + static_cast<std::size_t> (label) * featureCount;

            for (int k = 0; k < featureCount; ++k)
                sums[k] += features[k];
        }
    }

    meansAllocated = true;
    // The largest squared colour distance, 3 x 255² = 195075. With the squared picture diagonal
    // below it brings both terms of cost() to at most 1.
    colourNormaliser = static_cast<float> (channels) * 65025.0f;
    spatialNormaliser = static_cast<double> (width) * width + static_cast<double> (height) * height;
}

float SEEDSRevisedMeanPixels::cost (int row, int column, int label) const noexcept
{
    float p[featureCount];
    featuresOf (row, column, p);
    const float* sums = superpixelSums.data() + static_cast<std::size_t> (label) * featureCount;
    // The last entry of blockSizes is the superpixel level, indexed by label.
    const float size = static_cast<float> (blockSizes.back()[static_cast<std::size_t> (label)]);
    float m[featureCount];

    for (int k = 0; k < featureCount; ++k)
        m[k] = sums[k] / size;

    float colour = 0.0f;

    for (int k = 0; k < 3; ++k)
        colour += (m[k] - p[k]) * (m[k] - p[k]);

    if (spatialWeight > 0.0f)
    {
        // In a 300 x 400 picture, offsets of 30 and 40 give 2500 / 250000 = 0.01. A weight of 1
        // leaves position alone to decide.
        const float dx = m[3] - p[3], dy = m[4] - p[4];
        const auto spatial = static_cast<float> (static_cast<double> (dy * dy + dx * dx) / spatialNormaliser);
        return spatial * spatialWeight + (1.0f - spatialWeight) * colour / colourNormaliser;
    }

    return colour / colourNormaliser;
}

float SEEDSRevisedMeanPixels::pixelOwnValue (int row, int column, int spRow, int spColumn)
{
    // The pixel is still part of this mean, unlike that of the neighbour's superpixel.
    return cost (row, column, spRow * superpixelColumns + spColumn);
}

float SEEDSRevisedMeanPixels::pixelNeighbourValue (int row, int column, int spRow, int spColumn)
{
    return cost (row, column, spRow * superpixelColumns + spColumn);
}

float SEEDSRevisedMeanPixels::pixelMoveScore (int row, int column, int neighbourRow, int neighbourColumn, float own, float neighbour)
{
    // Own minus neighbour, so that a cheaper neighbour gives a positive gain: 0.04 - 0.01 = 0.03.
    if (neighbourhoodSize < 1)
        return own - neighbour;

    int g = 0, h = 0;
    countWindow (row, column, neighbourRow, neighbourColumn, g, h);
    // More like-labelled units make a cost count for less: 0.04 / 2 - 0.03 / 6 = 0.015.
    return own / static_cast<float> (g) - neighbour / static_cast<float> (h);
}

void SEEDSRevisedMeanPixels::movePixel (int row, int column, int neighbourRow, int neighbourColumn,
                                        int oldRow, int oldColumn, int newRow, int newColumn,
                                        int down, int up, int right, int left)
{
    SEEDSRevised::movePixel (row, column, neighbourRow, neighbourColumn, oldRow, oldColumn, newRow, newColumn, down, up, right, left);

    // Before initializeMeans() has run there are no sums to keep in step.
    if (! meansAllocated)
        return;

    float features[featureCount];
    featuresOf (row, column, features);
    float* from = superpixelSums.data() + static_cast<std::size_t> (oldRow * superpixelColumns + oldColumn) * featureCount;
    float* to = superpixelSums.data() + static_cast<std::size_t> (newRow * superpixelColumns + newColumn) * featureCount;

    for (int k = 0; k < featureCount; ++k)
    {
        from[k] -= features[k];
        to[k] += features[k];
    }
}
