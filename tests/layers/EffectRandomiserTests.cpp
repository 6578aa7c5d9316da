/*
 * Checks the randomising of watercolour settings and two-tone colours, driven by juce::Random
 * generators with fixed seeds so that each run repeats the same draws. The settings test gathers
 * the results of many draws, bounding each one and then asking whether all the choices turned up.
 * The others compare two equally seeded generators and check which part of a colour a call may
 * change.
 */
#include "layers/EffectRandomiser.h"

#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

#include <set>

TEST (EffectRandomiser, RangesOverManySeededDraws)
{
    const juce::StringArray washes { "A10", "A11", "G22" };
    const juce::StringArray blooms { "bloom-01", "bloom-02" };
    std::set<int> textures, bloomStyles;
    std::set<juce::String> washPicks;

    juce::Random generator (1234);

    for (int draw = 0; draw < 2000; ++draw)
    {
        WatercolorSettings s;
        // These two fields get values set by hand before the call, so the checks below can tell a
        // field that was left alone from one that was drawn or reset.
        s.overallStrength = 0.3f;
        s.washFlippedVerticle = true;
        randomiseWatercolorSettings (s, washes, blooms, generator);

        ASSERT_TRUE (washes.contains (s.washFile));
        ASSERT_TRUE (blooms.contains (s.bloomFile));
        ASSERT_GE (s.textureStyle, 0);            ASSERT_LE (s.textureStyle, 5);
        ASSERT_GE (s.paintAreaSize, 0.25f);       ASSERT_LE (s.paintAreaSize, 0.75f);
        ASSERT_GE (s.saturation, 0.125f);         ASSERT_LE (s.saturation, 0.625f);
        ASSERT_GE (s.wetEdgeStrength, 0.35f);     ASSERT_LE (s.wetEdgeStrength, 0.9f);
        ASSERT_GE (s.wetEdgeDetail, 0.35f);       ASSERT_LE (s.wetEdgeDetail, 0.75f);
        ASSERT_GE (s.washHueShift, 0.0f);         ASSERT_LE (s.washHueShift, 0.5f);
        ASSERT_GE (s.washStrength, 0.25f);        ASSERT_LE (s.washStrength, 0.5f);
        ASSERT_GE (s.bloomStrength, 0.25f);       ASSERT_LE (s.bloomStrength, 0.75f);
        ASSERT_TRUE (s.bloomStyle == 0 || s.bloomStyle == 1);
        ASSERT_EQ (s.overallStrength, 0.3f);
        ASSERT_TRUE (s.washFlippedVerticle);
        ASSERT_FALSE (s.washFlippedHorizontal);

        textures.insert (s.textureStyle);
        bloomStyles.insert (s.bloomStyle);
        washPicks.insert (s.washFile);
    }

    EXPECT_EQ (textures.size(), 6u);      // every pack paper is reached, never the flat one
    EXPECT_EQ (bloomStyles.size(), 2u);
    EXPECT_EQ (washPicks.size(), 3u);
}

TEST (EffectRandomiser, EmptyGroupsKeepNamesAndSameSeedSameSettings)
{
    // Two generators are needed because one would move on during the first call, and the second
    // call would then draw different numbers.
    juce::Random a (42), b (42);
    WatercolorSettings s1, s2;
    randomiseWatercolorSettings (s1, {}, {}, a);
    randomiseWatercolorSettings (s2, {}, {}, b);

    EXPECT_EQ (s1.washFile, "A10");
    EXPECT_EQ (s1.bloomFile, "bloom-01");
    EXPECT_EQ (s1.paintAreaSize, s2.paintAreaSize);
    EXPECT_EQ (s1.bloomStrength, s2.bloomStrength);
}

TEST (EffectRandomiser, TwoToneColoursChangeAndKeepAlpha)
{
    juce::Random generator (7);
    // The alphas differ, 17 and 255, so a call that swapped them or forced both to opaque would
    // fail.
    TwoToneColours c { PixelColour::pack (17, 0, 0, 0), PixelColour::pack (255, 0, 0, 0) };
    randomiseTwoToneColours (c, generator);

    EXPECT_EQ (PixelColour::alpha (c.mainColour), 17);
    EXPECT_EQ (PixelColour::alpha (c.secondaryColour), 255);
    EXPECT_NE (c.mainColour & 0xffffff00u, 0u);
    EXPECT_NE (c.secondaryColour & 0xffffff00u, 0u);
}
