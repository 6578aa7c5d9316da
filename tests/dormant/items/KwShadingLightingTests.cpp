/*
 * Tests how a shading lights pixels: ambient, directional and spot light, specular shine, tint,
 * refraction, reflection, sheen and paper grain. The first tests call shadePixel directly with a
 * given normal, where results can be worked out by hand. The later ones run lightSurface over a
 * height map and check where it writes, which alpha it leaves, and that splitting the work into
 * bands changes no byte. A surface refers to its textures and pictures by pointer, so these have
 * to outlive the calls that use it.
 */
#include "dormant/items/KwShading.h"

#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Limits the number of bands for as long as the object lives. The setting is shared by the
    // whole process, so the destructor puts it back to 0 even when a test returns early.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };

    const std::uint32_t pixel = PixelColour::pack (255, 101, 153, 203);
    const KwShading::Normal up { 0.0f, 0.0f, 1.0f };

    // The shading takes ownership of the light; the returned reference lets a test adjust it later
    // and is good only while the shading lives.
    KwLight& addLight (KwShading& shading, int type, float azimuth, float elevation, std::uint32_t colour, float strength)
    {
        auto& light = shading.addLight (std::make_unique<KwLight> (azimuth, elevation, colour));
        light.lightType = type;
        light.lightStrength = strength;
        return light;
    }

    /** A w x h relief: a hemisphere of the given radius in the middle, 0 around it. */
    KwFloatMap hemisphere (int w, int h, float radius)
    {
        KwFloatMap map (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float dx = static_cast<float> (x) - static_cast<float> (w) / 2.0f;
                const float dy = static_cast<float> (y) - static_cast<float> (h) / 2.0f;
                // The height follows from radius^2 = dx^2 + dy^2 + height^2. With radius 20 and dx
                // = -12, q is 400 - 144 = 256 and the height 16. Outside the circle q is negative,
                // and the test keeps it out of the square root.
                const float q = radius * radius - dx * dx - dy * dy;
                map.getRowPointer (y)[x] = q > 0.0f ? std::sqrt (q) : 0.0f;
            }

        return map;
    }

    /** A shading with two directional lights, a spot, specular and caustic terms. */
    std::unique_ptr<KwShading> litShading (float width, float height)
    {
        auto owned = std::make_unique<KwShading>();
        auto& shading = *owned;
        shading.pictureWidth = width;
        shading.pictureHeight = height;
        shading.caustic = 0.5f;

        for (float& f : shading.ambientFactors)
            f = 0.4f;

        // Type 0 is a directional light and type 1 a spot. The second light's colour has an alpha
        // of 200, so a colour that is not opaque is covered as well.
        addLight (shading, 0, -0.375f, 0.5f, PixelColour::pack (255, 255, 240, 220), 0.6f);
        addLight (shading, 0, 0.125f, 0.3f, PixelColour::pack (200, 120, 140, 255), 0.4f);
        addLight (shading, 1, 0.25f, 0.7f, PixelColour::pack (255, 255, 200, 120), 0.5f).featherDistance = 0.3f;
        return owned;
    }

    KwShadingSurface shinySurface()
    {
        KwShadingSurface surface;
        surface.shininess = 8.0f;
        surface.specularFactor = 0.5f;
        surface.specularStrength = 0.4f;
        return surface;
    }

    // The largest difference over the four channels, so a single tolerance covers alpha and colour
    // alike.
    int maxChannelDifference (std::uint32_t a, std::uint32_t b)
    {
        return std::max ({ std::abs (PixelColour::alpha (a) - PixelColour::alpha (b)), std::abs (PixelColour::red (a) - PixelColour::red (b)),
                           std::abs (PixelColour::green (a) - PixelColour::green (b)), std::abs (PixelColour::blue (a) - PixelColour::blue (b)) });
    }
}

TEST (KwShadingLighting, ShadesAPixelByAmbientDiffuseAndSpecularLight)
{
    // Blend mixes the lit colour with the original: at 0.5, red is (101 + 75.75) / 2 = 88.375.
    // Results are cut, not rounded, which is why 75.75 is expected as 75.
    struct Case { float shininess, specularFactor, blend; std::uint32_t expected; };
    // In the last case red is 75.75 + 127.5 = 203.25, giving 203, while blue reaches 152.25 +
    // 127.5 = 279.75 and is limited to 255.
    const Case cases[] = {
        // l = 0.25 + 0.5; every channel x 0.75: 101 -> 75, 153 -> 114, 203 -> 152; alpha 1.75 -> 255.
        { 1.0f, 0.0f, 1.0f, PixelColour::pack (255, 75, 114, 152) },
        { 1.0f, 0.0f, 0.5f, PixelColour::pack (255, 88, 133, 177) },
        // Specular C^2 x 0.5 x 2 x 1 = 1 adds the light's colour 0.5 to every channel.
        { 2.0f, 0.5f, 1.0f, PixelColour::pack (255, 203, 242, 255) },
    };

    for (const auto& c : cases)
    {
        KwShading shading;

        for (float& f : shading.ambientFactors)
            f = 0.25f;

        // Elevation 1 puts the light straight above, in line with the normal, so its diffuse part
        // counts with the full strength of 0.5.
        addLight (shading, 0, 0.0f, 1.0f, PixelColour::pack (255, 255, 255, 255), 0.5f);
        KwShadingSurface surface;
        surface.shininess = c.shininess;
        surface.specularFactor = c.specularFactor;
        surface.specularStrength = 1.0f;
        EXPECT_EQ (shading.shadePixel (nullptr, pixel, up, surface, c.blend, 0.0f, 3.0f, 4.0f), c.expected) << c.shininess << " " << c.blend;
    }

    // Without lights: ambient factors 1 and gain 1 give the pixel back for channels 0 and 255.
    const std::uint32_t pure = PixelColour::pack (255, 0, 255, 0);
    EXPECT_EQ (KwShading().shadePixel (nullptr, pure, up, KwShadingSurface(), 1.0f, 0.0f, 0.0f, 0.0f), pure);
}

TEST (KwShadingLighting, SpotLightsCoverTheirFeatherAndAZeroFeatherNothing)
{
    KwShading shading;
    // The feather is a fraction of the picture's size: 0.25 x 100 gives the reach of 25 pixels.
    // Without these sizes the spot would have no scale.
    shading.pictureWidth = shading.pictureHeight = 100.0f;
    auto& spot = addLight (shading, 1, 0.0f, 1.0f, PixelColour::pack (255, 255, 0, 0), 1.0f);
    spot.featherDistance = 0.25f;

    const KwShadingSurface surface;
    // Captures by reference, so the changes made to the light and the shading further down take
    // effect in later calls.
    const auto at = [&] (float x, float y) { return shading.shadePixel (nullptr, pixel, up, surface, 1.0f, 0.0f, x, y); };
    // Comes from a separate shading without lights, so it stays a fixed reference when the ambient
    // factors are changed below.
    const auto unlit = KwShading().shadePixel (nullptr, pixel, up, surface, 1.0f, 0.0f, 50.0f, 50.0f);

    // Full within half the reach of 25 pixels, smoothly less beyond, nothing past the reach.
    EXPECT_EQ (at (50.0f, 50.0f), PixelColour::pack (255, 255, 0, 0));
    // The spot sits at (50, 50). 62 is 12 pixels away and within half the reach, 12.5; 70 is 20
    // away and in the falloff; 80 is 30 away and past the end.
    EXPECT_EQ (at (62.0f, 50.0f), PixelColour::pack (255, 255, 0, 0));
    EXPECT_NE (at (70.0f, 50.0f), at (50.0f, 50.0f));
    EXPECT_NE (at (70.0f, 50.0f), unlit);
    EXPECT_EQ (at (80.0f, 50.0f), unlit);

    spot.featherDistance = 0.0f;
    EXPECT_EQ (at (50.0f, 50.0f), unlit);

    // A lit weight that falls to 0 in the spot mix leaves the colour as it was.
    spot.featherDistance = 0.25f;
    spot.lightStrength = 0.5f;
    shading.ambientFactors[0] = -1.0f;
    EXPECT_EQ (at (50.0f, 50.0f), unlit);
}

TEST (KwShadingLighting, TintRefractionReflectionAndSheenReplaceTheBase)
{
    const std::uint32_t blue = PixelColour::pack (255, 0, 0, 255);
    const std::uint32_t magenta = PixelColour::pack (255, 255, 0, 255);
    // Both pictures are of one colour, so a shifted reading position gives the same result
    // wherever it lands. The checks show which picture is read, not where.
    const auto source = TestPictures::makeSolid (40, 30, blue);
    const auto other = TestPictures::makeSolid (20, 20, magenta);

    KwShading tinted;
    tinted.useTint = true;
    tinted.tint = blue;
    EXPECT_EQ (tinted.shadePixel (nullptr, pixel, up, KwShadingSurface(), 1.0f, 0.0f, 5.0f, 5.0f), blue);

    KwShadingSurface refraction;
    refraction.refractionStrength = 2.0f;
    // With no lights and default ambient factors nothing else alters the colour, so pure blue
    // means the source has fully replaced the base pixel.
    EXPECT_EQ (KwShading().shadePixel (source.get(), pixel, { 0.3f, -0.4f, 0.866f }, refraction, 1.0f, 5.0f, 5.0f, 5.0f), blue);

    KwShadingSurface reflection;
    reflection.reflectionStrength = 1.0f;
    reflection.reflectionPicture = other.get();
    EXPECT_EQ (KwShading().shadePixel (source.get(), pixel, { 0.3f, -0.4f, 0.866f }, reflection, 1.0f, 0.0f, 5.0f, 5.0f), magenta);
    EXPECT_EQ (KwShading().shadePixel (nullptr, PixelColour::pack (255, 0, 255, 0), up, reflection, 1.0f, 0.0f, 5.0f, 5.0f),
               PixelColour::pack (255, 0, 255, 0));      // the reflection needs the source's size

    KwShadingSurface sheen;
    sheen.sheenStrength = 1.0f;
    sheen.sheenPicture = other.get();
    // Sheen works without a source picture, unlike the reflection above, and the position lies far
    // outside the 20 x 20 picture, so the lookup must not depend on it being inside.
    EXPECT_EQ (KwShading().shadePixel (nullptr, pixel, { -0.5f, 0.5f, 0.7f }, sheen, 1.0f, 0.0f, 500.0f, -50.0f), magenta);
}

TEST (KwShadingLighting, LightsAHemisphereAsBefore)
{
    const auto heights = hemisphere (64, 48, 20.0f);
    auto target = TestPictures::makeSolid (64, 48, PixelColour::pack (255, 180, 160, 140));
    const auto shading = litShading (64.0f, 48.0f);
    // No source picture and no mask: the target itself supplies the base colour, and its whole
    // area is lit.
    shading->lightSurface (nullptr, *target, nullptr, heights, shinySurface(), 1.0f, target->getFullRect());

    // Pixels across the hemisphere, its rim and the flat paper around it.
    struct Golden { int x, y; std::uint32_t colour; };
    // The last two points lie on flat paper and share one colour. (47, 36) is near the rim: 15^2 +
    // 12^2 = 369 of 400, so the surface is steep there.
    const Golden golden[] = {
        { 32, 24, 0x8d9cb2ffu }, { 20, 24, 0x8198b0ffu }, { 44, 24, 0x706870ffu }, { 32, 10, 0x74899fffu },
        { 32, 38, 0x55697dffu }, { 18, 12, 0x7a91a8ffu }, { 47, 36, 0x665c63ffu }, { 2, 2, 0xa2b2caffu },
        { 62, 46, 0xa2b2caffu },
    };

    // One level of difference per channel is allowed, which leaves room for floating point
    // rounding but not for a change in the lighting.
    for (const auto& g : golden)
        EXPECT_LE (maxChannelDifference (target->getPixel (g.x, g.y), g.colour), 1)
            << g.x << "," << g.y << " " << std::hex << target->getPixel (g.x, g.y);
}

TEST (KwShadingLighting, LightsOnlyInsideRectangleMaskTargetAndMap)
{
    // The map is 50 x 90 and the target 120 x 60, so positions have to be scaled separately in x
    // and y, and reading the map with target coordinates would leave it.
    const auto heights = hemisphere (50, 90, 20.0f);       // another aspect than the target
    const auto original = TestPictures::makePhotoLike (120, 60);
    const auto owned = litShading (120.0f, 60.0f);
    const auto& shading = *owned;

    auto huge = original->createCopy();
    // The rectangle reaches far beyond the picture and has to be clipped to it. The result then
    // serves as the fully lit reference for the two restricted runs.
    shading.lightSurface (original.get(), *huge, nullptr, heights, shinySurface(), 1.0f, { -100.0f, -100.0f, 5000.0f, 5000.0f });
    // Guards the comparisons below: if lighting changed nothing, they would pass without proving
    // anything.
    EXPECT_FALSE (TestPictures::samePixels (*huge, *original));

    auto part = original->createCopy();
    shading.lightSurface (original.get(), *part, nullptr, heights, shinySurface(), 1.0f, { 10.0f, 5.0f, 30.0f, 20.0f });

    KwImageAlphaByte mask (120, 60);
    mask.fillRect ({ 40.0f, 0.0f, 79.0f, 59.0f }, 255);
    auto masked = original->createCopy();
    shading.lightSurface (original.get(), *masked, &mask, heights, shinySurface(), 1.0f, masked->getFullRect());

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
        {
            // The rectangle includes both its ends, so columns 10 and 30 and rows 5 and 20 are
            // lit.
            const bool inPart = x >= 10 && x <= 30 && y >= 5 && y <= 20;
            EXPECT_EQ (part->getPixel (x, y), inPart ? huge->getPixel (x, y) : original->getPixel (x, y)) << x << "," << y;
            // The mask was filled up to and including column 79, which is the same as x < 80.
            // Where it is 0, the original pixel must remain exactly.
            EXPECT_EQ (masked->getPixel (x, y), x >= 40 && x < 80 ? huge->getPixel (x, y) : original->getPixel (x, y)) << x << "," << y;
        }
}

TEST (KwShadingLighting, KeepsTheBaseAlphaUnlessTranslucent)
{
    const auto heights = hemisphere (32, 32, 12.0f);
    auto owned = litShading (32.0f, 32.0f);
    auto& shading = *owned;
    const std::uint32_t half = PixelColour::pack (128, 200, 100, 50);

    auto kept = TestPictures::makeSolid (32, 32, half);
    shading.lightSurface (nullptr, *kept, nullptr, heights, shinySurface(), 1.0f, kept->getFullRect());

    shading.illuminateAsTranslucent = true;
    auto lit = TestPictures::makeSolid (32, 32, half);
    shading.lightSurface (nullptr, *lit, nullptr, heights, shinySurface(), 1.0f, lit->getFullRect());

    // The default keeps the base alpha of 128 whatever the light adds; the translucent mode lets
    // light raise it.
    EXPECT_EQ (PixelColour::alpha (kept->getPixel (16, 16)), 128);
    EXPECT_GT (PixelColour::alpha (lit->getPixel (16, 16)), 128);

    // The tint replaces the target as the base, its alpha scaled by the mask.
    shading.illuminateAsTranslucent = false;
    shading.useTint = true;
    shading.tint = PixelColour::pack (255, 0, 0, 255);
    KwImageAlphaByte mask (32, 32);
    // 51 is a fifth of 255, so the opaque tint ends with alpha 255 x 51 / 255 = 51. Had the
    // target's own 128 been used, the result would be near 26.
    mask.fill (51);
    auto tinted = TestPictures::makeSolid (32, 32, half);
    shading.lightSurface (nullptr, *tinted, &mask, heights, shinySurface(), 1.0f, tinted->getFullRect());
    EXPECT_EQ (PixelColour::alpha (tinted->getPixel (16, 16)), 51);
}

TEST (KwShadingSurface, PaperHeight)
{
    KwShadingSurface surface;
    // Without a texture the paper adds no height, so the position and size do not matter.
    EXPECT_EQ (surface.paperHeight (3.0f, 4.0f, 100.0f, 100.0f), 0.0f);

    KwImageAlphaByte paper (16, 16);
    // An even texture reads 200 everywhere, so the expected heights depend on the factors alone
    // and not on the position.
    paper.fill (200);
    surface.paperTexture = &paper;
    surface.paperStrength = 0.5f;
    // This comes to 1.35 x 0.3 = 0.405. Fine paper drops the factor 1.35 and gives 0.3; the last
    // check, with tiling off again, shows that tiling is not what removes it.
    EXPECT_FLOAT_EQ (surface.paperHeight (3.0f, 4.0f, 100.0f, 100.0f), 1.35f * 0.03f * 200.0f * 0.5f * 0.1f);

    surface.finePaper = true;
    surface.tiled = true;
    EXPECT_FLOAT_EQ (surface.paperHeight (300.0f, -4.0f, 100.0f, 100.0f), 0.03f * 200.0f * 0.5f * 0.1f);

    // Sizes and scales of 0 give positions that are no numbers: they read the texture's corner.
    surface.tileScale = 0.0f;
    EXPECT_FLOAT_EQ (surface.paperHeight (3.0f, 4.0f, 0.0f, 0.0f), 0.03f * 200.0f * 0.5f * 0.1f);
    surface.tiled = false;
    EXPECT_FLOAT_EQ (surface.paperHeight (3.0f, 4.0f, 0.0f, 0.0f), 0.03f * 200.0f * 0.5f * 0.1f);
}

TEST (KwShadingLighting, OneBandEqualsMany)
{
    // Odd sizes that do not divide evenly, so bands of unequal height are likely to occur.
    const int w = 161, h = 97;
    KwFloatMap heights (w, h), relief (w, h);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Waves in both directions give changing slopes, so a wrong row at a band's border
            // would show in the colours.
            heights.getRowPointer (y)[x] = std::sin (static_cast<float> (x) * 0.11f) * std::cos (static_cast<float> (y) * 0.09f) * 6.0f;
            relief.getRowPointer (y)[x] = static_cast<float> ((x + y) % 7) * 0.1f;
        }

    KwImageAlphaByte paper (33, 21), mask (w, h);

    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            paper.getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 37 + y * 11) & 255);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 5 + y * 3) & 255);

    const auto reflectionPicture = TestPictures::makePhotoLike (80, 60, 5);
    auto surface = shinySurface();
    // Every optional term is switched on together, since each reads its own map or picture and any
    // of them could depend on the band.
    surface.paperTexture = &paper;
    surface.paperStrength = 0.8f;
    surface.reliefMap = &relief;
    surface.reliefWarpStrength = 0.5f;
    surface.reflectionPicture = reflectionPicture.get();
    surface.reflectionStrength = 0.3f;
    surface.sheenPicture = reflectionPicture.get();
    surface.sheenStrength = 0.2f;
    surface.refractionStrength = 0.5f;
    const auto owned = litShading (static_cast<float> (w), static_cast<float> (h));
    const auto& shading = *owned;

    const auto render = [&]
    {
        auto target = TestPictures::makePhotoLike (w, h);
        // The target is also the source, so refraction reads from the picture that is being lit.
        // The bytes must still not depend on how the rows are divided.
        shading.lightSurface (target.get(), *target, &mask, heights, surface, 0.9f, target->getFullRect());
        return target;
    };

    // Rendered before the limit is set, because BandLimit holds until the end of the test. The
    // second render then runs in one band.
    const auto many = render();
    BandLimit one (1);
    EXPECT_TRUE (TestPictures::samePixels (*many, *render()));
}
