#pragma once

#include "dormant/segmentation/SEEDSRevised.h"

/** SEEDSRevised whose pixel step compares a pixel with the mean colour (and, with a positive
    spatial weight, the mean position) of each superpixel instead of its colour histogram.

    A pixel's features are its blue, green and red bytes (0 .. 255), its column and its row; a
    superpixel keeps the sums of its pixels' features, rebuilt from the labels before the pixel
    sweeps of every iterate(). The features are read from the picture when needed rather than
    stored a pixel.
*/
class SEEDSRevisedMeanPixels : public SEEDSRevised
{
public:
    /** Retains the picture; parameters.spatialWeight weighs the position term. */
    SEEDSRevisedMeanPixels (const KwImageRgbaBytes& picture, const Parameters& parameters);
    ~SEEDSRevisedMeanPixels() override;

    /** The block sweeps, then the superpixel sums from the labels, then the pixel sweeps. */
    void iterate (int passes) override;

    static constexpr int featureCount = 5;

protected:
    /** The cost of the pixel in superpixel (R, C) (smaller is better): with m the superpixel's
        mean features and p the pixel's, colour = the sum of (m - p)² over blue, green and red;
        with a positive spatial weight w, (dy² + dx²) / (width² + height²) x w + (1 - w) x
        colour / (3 x 65025), else colour / (3 x 65025).
    */
    float pixelOwnValue (int row, int column, int superpixelRow, int superpixelColumn) override;
    float pixelNeighbourValue (int row, int column, int superpixelRow, int superpixelColumn) override;

    /** own - neighbour without a window, else own / g - neighbour / h. */
    float pixelMoveScore (int row, int column, int neighbourRow, int neighbourColumn, float own, float neighbour) override;

    /** The base move, then the pixel's features move from the old superpixel's sums to the new one's. */
    void movePixel (int row, int column, int neighbourRow, int neighbourColumn,
                    int oldRow, int oldColumn, int newRow, int newColumn,
                    int down, int up, int right, int left) override;

    /** The superpixel sums from the current labels, and the normalisers. */
    void initializeMeans();

private:
    void featuresOf (int row, int column, float* features) const noexcept;
    float cost (int row, int column, int label) const noexcept;

    std::vector<float> superpixelSums;       // featureCount a superpixel, by label
    bool meansAllocated = false;
    float colourNormaliser = 0.0f;
    float spatialWeight = 0.0f;
    double spatialNormaliser = 0.0;          // width² + height², which overflows an int
};
