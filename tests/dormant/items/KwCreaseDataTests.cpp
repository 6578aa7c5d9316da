/*
 * Checks how a crease's parameters are stored and how configureCreaseNoise derives the working
 * values, noise and segment geometry, from them. Those working values are not saved, so after
 * loading a crease has to be configured again with its segment. The tests therefore look at the
 * stored keys, at noise samples after a reload, and at the geometry of ordinary and zero-length
 * segments.
 */
#include "dormant/items/KwCreaseData.h"

#include "support/StoredChildSets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The fixed parameters are all nonzero, so a key lost in storage would show up as the default
    // 0.
    KwCreaseData crease (int seed, float frequency, float width)
    {
        KwCreaseData c;
        c.mCreaseType = 1;
        c.mDepth = 0.75f;
        c.mWidth = width;
        c.mWayup = 1;
        c.mFrequency = frequency;
        c.mSeed = seed;
        c.mUneven = 0.5f;
        c.mBumps = 0.25f;
        return c;
    }

    // Twenty samples along a slanted line stand for the whole noise; they are compared exactly,
    // without tolerance.
    std::vector<float> noiseSamples (const KwCreaseData& c)
    {
        std::vector<float> samples;

        for (int i = 0; i < 20; ++i)
            samples.push_back (c.noise.sample (static_cast<float> (i) * 13.7f, static_cast<float> (i) * 5.3f));

        return samples;
    }
}

TEST (KwCreaseData, RoundTripKeepsTheParametersAndNotTheWorkingValues)
{
    const auto original = crease (7, 40.0f, 3.5f);
    KwPropertySet parent;
    original.saveToSet (parent, "crease0");
    EXPECT_EQ (StoredChildSets::keysOf (parent, "crease0"),
               juce::StringArray ({ "mCreaseType", "mDepth", "mWidth", "mWayup", "mFrequency", "mSeed", "mUneven", "mBumps" }));

    KwCreaseData back;
    // Set before loading to show that loading leaves the working values as they were.
    back.geometry.length = 12.0;
    back.loadFromSet (parent, "crease0");
    EXPECT_EQ (back.mCreaseType, 1);
    EXPECT_EQ (back.mDepth, 0.75f);
    EXPECT_EQ (back.mWidth, 3.5f);
    EXPECT_EQ (back.mWayup, 1);
    EXPECT_EQ (back.mFrequency, 40.0f);
    EXPECT_EQ (back.mSeed, 7);
    EXPECT_EQ (back.mUneven, 0.5f);
    EXPECT_EQ (back.mBumps, 0.25f);
    EXPECT_EQ (back.geometry.length, 12.0);

    KwPropertySet empty;
    empty.setStringValue ("c", "<plist/>");
    back.loadFromSet (empty, "c");      // parses, no dictionary: every key takes its default
    // The crease still held seed 7 and depth 0.75 from the first load, so these zeros show that
    // missing keys overwrite old values.
    EXPECT_EQ (back.mSeed, 0);
    EXPECT_EQ (back.mDepth, 0.0f);
}

TEST (KwCreaseData, NoiseDependsOnlyOnTheStoredKeys)
{
    // Three creases in a list; the first and the last have equal keys.
    std::vector<KwCreaseData> list { crease (3, 60.0f, 2.0f), crease (4, 20.0f, 0.0f), crease (3, 60.0f, 2.0f) };
    const std::vector<KwSegment> segments { { { 0, 0 }, { 100, 0 } }, { { 5, 5 }, { 5, 5 } }, { { 0, 0 }, { 0, 50 } } };

    KwPropertySet parent;
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].saveToSet (parent, "crease" + juce::String ((int) i));

    // Reload in another order after deleting the middle one.
    std::vector<KwCreaseData> reloaded (2);
    reloaded[0].loadFromSet (parent, "crease2");
    reloaded[1].loadFromSet (parent, "crease0");

    configureCreaseNoise (list[0], segments[0]);
    configureCreaseNoise (list[1], segments[1]);
    // Given another segment than list[0] on purpose: equal samples then show that neither the
    // segment nor the position in the list affects the noise.
    configureCreaseNoise (reloaded[0], segments[2]);
    configureCreaseNoise (reloaded[1], segments[0]);

    EXPECT_EQ (noiseSamples (list[0]), noiseSamples (reloaded[0]));
    EXPECT_EQ (noiseSamples (list[0]), noiseSamples (reloaded[1]));
    EXPECT_NE (noiseSamples (list[0]), noiseSamples (list[1]));

    EXPECT_EQ (list[0].noise.getSeed(), 102);
    EXPECT_EQ (list[0].noise.getOctaveCount(), 7);
    // 60 / 25 x 0.5 = 1.2 for the stored frequency of 60.
    EXPECT_FLOAT_EQ (list[0].noise.getScale(), 60.0f / 25.0f * 0.5f);
    EXPECT_EQ (list[0].noise.getDetail(), 1.0f);
}

TEST (KwCreaseData, GeometryOfTheSegment)
{
    auto c = crease (1, 10.0f, 0.0f);
    // A 3-4-5 triangle: length 5, unit vector (0.6, 0.8), and the normal is that vector turned a
    // quarter, (-0.8, 0.6).
    configureCreaseNoise (c, { { 0, 0 }, { 3, 4 } });
    EXPECT_DOUBLE_EQ (c.geometry.length, 5.0);
    EXPECT_DOUBLE_EQ (c.geometry.inverseLength, 0.2);
    EXPECT_EQ (c.geometry.sign, 1.0f);
    EXPECT_DOUBLE_EQ (c.geometry.unitX, 0.6);
    EXPECT_DOUBLE_EQ (c.geometry.normalX, -0.8);
    EXPECT_DOUBLE_EQ (c.geometry.normalY, 0.6);

    // A point segment, width 0 and the largest seed: finite values everywhere.
    auto d = crease (2147483647, 10.0f, 0.0f);
    d.mWayup = 0;
    configureCreaseNoise (d, { { 5, 5 }, { 5, 5 } });
    EXPECT_EQ (d.geometry.sign, -1.0f);
    // The length is 0 here, and a plain 1 / length would be infinite.
    EXPECT_TRUE (std::isfinite (d.geometry.inverseLength));
    EXPECT_TRUE (std::isfinite (d.noise.sample (3.0f, 4.0f)));
}
