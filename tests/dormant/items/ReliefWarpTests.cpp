/*
 * Checks a warp that moves points towards or away from a centre by an amount read from a float
 * map, first on single points with hand-computed results and then on whole pictures. The picture
 * tests compare one rendering with another, so no stored image is needed. The last test also
 * changes the band limit of ParallelRows, which is global and has to be reset afterwards.
 */
#include "dormant/items/ReliefWarp.h"

#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Holds a band limit for one scope. The destructor passes 0, so a later test in the same
    // process does not inherit the limit.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };

    KwFloatMap constantMap (int w, int h, float v)
    {
        KwFloatMap map (w, h);
        std::fill (map.getData(), map.getData() + w * h, v);
        return map;
    }
}

TEST (ReliefWarp, MovesPointsAboutTheCentre)
{
    const auto map = constantMap (100, 50, 1.0f);

    // With a map of 1 and strength 1, a point moves by 2.75 times its distance from the centre,
    // measured in half-sizes. For x = 75 that is 25 / 50 * 2.75 = 1.375, giving 73.625; y = 25
    // lies on the centre line and stays.
    struct Case { float x, y, strength; float ex, ey; };
    const Case cases[] = {
        { 75.0f, 25.0f, 1.0f, 75.0f - 25.0f / 50.0f * 2.75f, 25.0f },
        { 0.0f, 0.0f, 1.0f, 2.75f, 2.75f },
        { 99.0f, 49.0f, 100.0f, 0.0f, 0.0f },          // pulled far past the centre: limited to the map
        { -40.0f, 80.0f, -1.0f, 0.0f, 49.0f },         // reads the map's nearest value, limited
    };

    for (const auto& c : cases)
    {
        const auto p = warpPointByRelief ({ c.x, c.y }, map, c.strength);
        EXPECT_FLOAT_EQ (p.x, c.ex) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ (p.y, c.ey) << c.x << "," << c.y;
    }

    // The given centre replaces the map's middle, but distances are still divided by half the
    // map's size: 75 - 4.125 = 70.875 and 25 - 2.75 = 22.25.
    const auto around = warpPointByReliefAround ({ 75.0f, 25.0f }, { 0.0f, 0.0f }, map, 1.0f);
    EXPECT_FLOAT_EQ (around.x, 75.0f - 75.0f / 50.0f * 2.75f);
    EXPECT_FLOAT_EQ (around.y, 25.0f - 25.0f / 25.0f * 2.75f);

    const auto unmoved = warpPointByRelief ({ 7.0f, 9.0f }, KwFloatMap(), 1.0f);
    EXPECT_EQ (unmoved.x, 7.0f);
    EXPECT_EQ (unmoved.y, 9.0f);
    EXPECT_EQ (warpPointByRelief ({ NAN, 3.0f }, map, 1.0f).x, 0.0f);
}

TEST (ReliefWarp, WarpsOnlyTheRectangleOfTheTarget)
{
    const auto source = TestPictures::makePhotoLike (90, 70);
    KwShadingSurface surface;
    surface.reliefWarpStrength = 4.0f;

    // A flat relief of 0 copies the source.
    auto copy = TestPictures::makeSolid (90, 70, 0u);
    renderReliefWarp (*source, *copy, KwFloatMap (90, 70), surface, { 45.0f, 35.0f }, copy->getFullRect());
    EXPECT_TRUE (TestPictures::samePixels (*copy, *source));

    // A smaller map of another aspect and a rectangle past the target.
    const auto map = constantMap (30, 80, 1.0f);
    auto whole = TestPictures::makeSolid (90, 70, 0u);
    renderReliefWarp (*source, *whole, map, surface, { 45.0f, 35.0f }, { -20.0f, -20.0f, 500.0f, 500.0f });
    EXPECT_FALSE (TestPictures::samePixels (*whole, *source));

    auto part = TestPictures::makeSolid (90, 70, 0u);
    renderReliefWarp (*source, *part, map, surface, { 45.0f, 35.0f }, { 10.0f, 20.0f, 40.0f, 30.0f });

    // The right and bottom edges are inclusive, so 31 x 11 pixels are written. They must equal the
    // full rendering, and the 0 fill must survive outside them.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            EXPECT_EQ (part->getPixel (x, y), x >= 10 && x <= 40 && y >= 20 && y <= 30 ? whole->getPixel (x, y) : 0u);

    // In place, the picture is read before it is written.
    auto inPlace = source->createCopy();
    renderReliefWarp (*inPlace, *inPlace, map, surface, { 45.0f, 35.0f }, inPlace->getFullRect());
    EXPECT_TRUE (TestPictures::samePixels (*inPlace, *whole));
}

TEST (ReliefWarp, OneBandEqualsMany)
{
    KwFloatMap map (211, 157);

    for (int y = 0; y < 157; ++y)
        for (int x = 0; x < 211; ++x)
            map.getRowPointer (y)[x] = std::sin (static_cast<float> (x * y) * 0.001f) * 3.0f;

    const auto source = TestPictures::makePhotoLike (211, 157);
    KwShadingSurface surface;
    surface.reliefWarpStrength = 2.0f;

    const auto render = [&]
    {
        auto target = TestPictures::makeSolid (211, 157, 0u);
        renderReliefWarp (*source, *target, map, surface, { 80.0f, 60.0f }, target->getFullRect());
        return target;
    };

    // This rendering has to finish before the limit exists; the second one runs inside the
    // comparison, while the limit of 1 is in force.
    const auto many = render();
    BandLimit one (1);
    EXPECT_TRUE (TestPictures::samePixels (*many, *render()));
}
