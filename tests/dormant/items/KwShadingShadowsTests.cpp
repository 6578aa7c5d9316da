/*
 * Tests the shadows a shading casts by marching over a height map, and the limit on the number of
 * lights it loads. Most tests draw on a white picture over a flat map with one raised plateau,
 * then count the pixels that are no longer white. Regions are given in the map's coordinates and
 * results are read in the picture's, so a test with different sizes has to convert between them.
 * The last test compares a run in several bands with a run in one.
 */
#include "dormant/items/KwShading.h"

#include "imaging/pixels/ParallelRows.h"
#include "support/StoredChildSets.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The band count is a process-wide setting, so it is reset on leaving the scope; otherwise the
    // tests that follow would run with the limit too.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };

    constexpr std::uint32_t white = 0xffffffffu;

    /** A w x h map of zeros with a plateau of the given height over columns from .. to. */
    KwFloatMap plateau (int w, int h, int from, int to, float height)
    {
        // The columns are written without a bounds check, so from and to must lie inside the map's
        // width.
        KwFloatMap map (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = from; x <= to; ++x)
                map.getRowPointer (y)[x] = height;

        return map;
    }

    // The light is white, yet the shadows come out dark: its colour here has no part in the
    // shadow's.
    std::unique_ptr<KwShading> shadingWithLight (float azimuth, float elevation)
    {
        auto shading = std::make_unique<KwShading>();
        shading->addLight (std::make_unique<KwLight> (azimuth, elevation, 0xffffffffu));
        return shading;
    }

    /** Shaded pixels (no longer white) in columns from .. to of one row. */
    int shadedIn (const KwImageRgbaBytes& picture, int row, int from, int to)
    {
        // Both ends count, so columns 0 to 99 can give at most 100. Any change from white counts,
        // however faint.
        int count = 0;

        for (int x = from; x <= to; ++x)
            count += picture.getPixel (x, row) != white ? 1 : 0;

        return count;
    }
}

TEST (KwShading, NewValuesAndALoadCappedAtSixtyFourLights)
{
    const KwShading fresh;
    EXPECT_EQ (fresh.ambientLight, 0u);
    EXPECT_EQ (fresh.getNumLights(), 0);
    EXPECT_EQ (fresh.gain, 1.0f);
    EXPECT_EQ (fresh.reliefDepth, 1.0f);

    for (float f : fresh.ambientFactors)
        EXPECT_EQ (f, 1.0f);

    KwShading many;

    for (int i = 0; i < 100; ++i)
        many.addLight (std::make_unique<KwLight> (static_cast<float> (i) / 100.0f, 0.5f, 0xffffffffu));

    KwPropertySet parent;
    many.saveToSet (parent, "shading");
    // Saving writes all 100 lights; the cap applies only on loading, so a saved set can hold more
    // than a load returns.
    EXPECT_EQ (StoredChildSets::childOf (parent, "shading").getIntValue ("lightCount"), 100);

    KwShading loaded;
    loaded.loadFromSet (parent, "shading");
    // An assertion that stops the test, since the next line needs light 63 to exist. That light is
    // the last one kept, and its azimuth of 0.63 shows that the first 64 are taken in order.
    ASSERT_EQ (loaded.getNumLights(), KwShading::maxLights);
    EXPECT_EQ (loaded.getLight (63)->azimuth, many.getLight (63)->azimuth);
}

TEST (KwShading, MarchStepsAndHeightMatches)
{
    // Azimuth is in whole turns: 0 marches towards +x, 0.25 towards +y and 0.5 towards -x. The
    // step's length is the tangent of the angle away from straight above, times the scale.
    struct Case { float azimuth, elevation, lower, upper, scale; float dx, dy; };
    // The lower modifier is at least 0.35, and elevation runs from there to the upper one. In the
    // second case 0.35 + 0.5 x 0.65 = 0.675, which leaves 1 - 0.675 = 0.325 for the tangent. In
    // the fourth the upper modifier 0 makes the light horizontal, where the tangent grows without
    // bound and the cap is needed.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, static_cast<float> (std::tan (0.65 * 3.141592 * 0.5)), 0.0f },   // lo 0.35
        { 0.25f, 0.5f, 0.0f, 1.0f, 2.0f, 0.0f, static_cast<float> (2.0 * std::tan (0.325 * 3.141592 * 0.5)) },
        { 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, static_cast<float> (-std::tan (0.5 * 3.141592 * 0.5)), 0.0f },     // lower 0.5 wins
        { 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f },                                                    // capped at 10
        { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },                                                     // straight above
    };

    for (const auto& c : cases)
    {
        KwShading shading;
        auto& light = shading.addLight (std::make_unique<KwLight> (c.azimuth, c.elevation, 0u));
        light.lightElevationLowerModifier = c.lower;
        light.lightElevationUpperModifier = c.upper;
        const auto step = shading.shadowMarchStep (0, c.scale);
        EXPECT_NEAR (step.dx, c.dx, 1.0e-5) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR (step.dy, c.dy, 1.0e-5) << c.azimuth << " " << c.elevation;
    }

    // A shading without lights gives a zero step for index 0 instead of reading past its list.
    EXPECT_EQ (KwShading().shadowMarchStep (0, 1.0f).dx, 0.0f);

    // Heights and tolerance are scaled by 255 and cut to whole numbers before they are compared:
    // 127.5 gives 127, 130.05 gives 130 and 2.55 gives 2, so a difference of 3 does not match.
    EXPECT_FALSE (shadowHeightsMatch (0.5f, 0.51f, 0.01f));       // 127 against 130, tolerance 2
    EXPECT_TRUE (shadowHeightsMatch (0.5f, 0.51f, 0.012f));       // tolerance 3
    EXPECT_TRUE (shadowHeightsMatch (1.0e30f, 1.0e30f, 0.0f));
    // A height that is not a number matches nothing here, even though equal huge values do.
    EXPECT_FALSE (shadowHeightsMatch (NAN, 1.0f, 0.0f));
}

TEST (KwShading, APlateauShadowsTheSideTowardsTheLightLongerWhenTheLightIsLower)
{
    const auto heights = plateau (200, 60, 100, 139, 10.0f);
    const KwFloatMap base (200, 60);
    int lengths[2] {};
    // The lower light comes second, so the second length must be the greater one.
    const float elevations[2] = { 0.5f, 0.3f };

    for (int i = 0; i < 2; ++i)
    {
        // Azimuth 0 marches towards +x: the pixels left of the plateau see it rise before them.
        auto picture = TestPictures::makeSolid (200, 60, white);
        shadingWithLight (0.0f, elevations[i])->castShadows (*picture, heights, base, 1.0f, nullptr);

        lengths[i] = shadedIn (*picture, 30, 0, 99);
        EXPECT_EQ (shadedIn (*picture, 30, 100, 199), 0);
        // The map is the same in every row, so rows 30 and 10 must have shadows of equal length.
        EXPECT_EQ (shadedIn (*picture, 30, 0, 99), shadedIn (*picture, 10, 0, 99));
        // The shadow ends at the plateau's foot, column 99. A length of 5 should cover columns 95
        // to 99, so column 95 has to be shaded; this ties the count to its position.
        EXPECT_EQ (picture->getPixel (99 - lengths[i] + 1, 30) != white, true);
    }

    EXPECT_GT (lengths[0], 0);
    EXPECT_GT (lengths[1], lengths[0]);

    // The shadow colour: opaque black at strength 0.6 over white.
    auto picture = TestPictures::makeSolid (200, 60, white);
    shadingWithLight (0.0f, 0.5f)->castShadows (*picture, heights, base, 1.0f, nullptr);
    // White at 1 - 0.6 = 0.4 of its value is 255 x 0.4 = 102, and the picture stays opaque.
    EXPECT_EQ (picture->getPixel (99, 30), PixelColour::pack (255, 102, 102, 102));
}

TEST (KwShading, CastsNothingOverAFlatMapOrFromStraightAbove)
{
    // One picture serves all the casts in this test, so a single pixel changed by any of them
    // shows up in the comparisons.
    auto picture = TestPictures::makeSolid (64, 48, white);
    const KwFloatMap flat (64, 48);
    shadingWithLight (0.1f, 0.3f)->castShadows (*picture, flat, flat, 1.0f, nullptr);

    const auto heights = plateau (64, 48, 20, 30, 10.0f);
    shadingWithLight (0.0f, 1.0f)->castShadows (*picture, heights, flat, 1.0f, nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*picture, *TestPictures::makeSolid (64, 48, white)));

    // Lights whose direction is not a number march nowhere.
    auto broken = shadingWithLight (NAN, 0.3f);
    broken->addLight (std::make_unique<KwLight> (0.0f, INFINITY, 0u));
    broken->castShadows (*picture, heights, flat, 1.0f, nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*picture, *TestPictures::makeSolid (64, 48, white)));
}

TEST (KwShading, ShadowRegionsStayInsideMapAndPicture)
{
    // A 200 x 60 map over a 100 x 120 picture: other aspect, other size.
    const auto heights = plateau (200, 60, 100, 139, 10.0f);
    const KwFloatMap base (200, 60);
    const auto shading = shadingWithLight (0.0f, 0.3f);
    ASSERT_NE (shading, nullptr);

    auto whole = TestPictures::makeSolid (100, 120, white);
    shading->castShadows (*whole, heights, base, 1.0f, nullptr);
    // A map column is half a picture column and a map row two picture rows. Row 60 is thus map row
    // 30, and the plateau at 100 to 139 lies over columns 50 to 69, with its shadow to the left.
    EXPECT_GT (shadedIn (*whole, 60, 0, 49), 0);

    // A region reaching past every side, one inside, and the map's last single cell. The loop has
    // no expectations of its own: it passes if the casts run without a fault.
    const KwFloatRect regions[] = { { -30.0f, -40.0f, 500.0f, 900.0f }, { 60.0f, 10.0f, 150.0f, 50.0f }, { 199.0f, 59.0f, 199.0f, 59.0f } };

    for (const auto& r : regions)
    {
        auto picture = TestPictures::makeSolid (100, 120, white);
        shading->castShadows (*picture, heights, base, 1.0f, &r);
    }

    // A rectangle shades only its part of the picture: map columns 60 .. 150 are picture 30 .. 75.
    auto part = TestPictures::makeSolid (100, 120, white);
    const KwFloatRect middle { 60.0f, 10.0f, 150.0f, 50.0f };
    shading->castShadows (*part, heights, base, 1.0f, &middle);
    EXPECT_GT (shadedIn (*part, 60, 30, 49), 0);
    EXPECT_EQ (shadedIn (*part, 60, 0, 29), 0);
    // Map rows 10 to 50 are picture rows 20 to 100, so row 110 is below the region and must stay
    // white.
    EXPECT_EQ (shadedIn (*part, 110, 0, 99), 0);

    // A second map of another size draws nothing.
    auto picture = TestPictures::makeSolid (100, 120, white);
    // The two maps are read at the same positions, so a base of 10 x 10 cannot go with heights of
    // 200 x 60 and the cast is skipped.
    shading->castShadows (*picture, heights, KwFloatMap (10, 10), 1.0f, nullptr);
    EXPECT_EQ (shadedIn (*picture, 60, 0, 99), 0);
}

TEST (KwShading, ShadowsGiveTheSameBytesWithOneBand)
{
    // Terraces in steps of 4, with ramps between them: shadows fall at many places.
    KwFloatMap heights (301, 201), base (301, 201);

    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 301; ++x)
        {
            // Whole-number division makes the terraces: 23 columns or 17 rows share a level, and
            // the levels are 0, 4, 8 and 12. The ramp adds up to 22 x 0.05 = 1.1 within a terrace.
            heights.getRowPointer (y)[x] = static_cast<float> ((x / 23 + y / 17) % 4) * 4.0f + static_cast<float> (x % 23) * 0.05f;
            base.getRowPointer (y)[x] = heights.getRowPointer (y)[x] * 0.5f;
        }

    KwShading shading;
    shading.addLight (std::make_unique<KwLight> (0.1f, 0.5f, 0xffffffffu));
    // A second light from another direction, so shadows overlap and the order in which they are
    // laid down matters as well.
    shading.addLight (std::make_unique<KwLight> (0.6f, 0.3f, 0xffffffffu));

    const auto render = [&]
    {
        auto picture = TestPictures::makePhotoLike (450, 300);
        shading.castShadows (*picture, heights, base, 1.5f, nullptr);
        return picture;
    };

    const auto many = render();
    // Placed after the first render on purpose: from here to the end of the test the work runs in
    // one band.
    BandLimit one (1);
    const auto single = render();
    EXPECT_TRUE (TestPictures::samePixels (*many, *single));
    // Without this check, two runs that cast no shadow at all would also be equal and the test
    // would pass.
    EXPECT_FALSE (TestPictures::samePixels (*many, *TestPictures::makePhotoLike (450, 300)));
}
