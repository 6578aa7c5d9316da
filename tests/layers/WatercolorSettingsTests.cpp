/*
 * Exercises the value objects that hold the paint effects' settings: starting values, reading from
 * a KwPropertySet, cleaning of stored names, and writing back. Two sets of defaults are kept
 * apart: a new or reset object has visible effect values, while loading replaces fields whose keys
 * are missing with the reader's own values, mostly zero. Wash and bloom names fall back to names
 * the caller passes to loadFrom. The two-tone colours follow the same save and load pattern, with
 * zero for a missing key.
 */
#include "layers/WatercolorSettings.h"

#include "imaging/stored/KwPropertySet.h"
#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (WatercolorSettings, NewLayerValuesAndResetKeepsFlips)
{
    WatercolorSettings s;
    EXPECT_EQ (s.overallStrength, 1.0f);
    EXPECT_EQ (s.paintAreaSize, 0.5f);
    EXPECT_EQ (s.saturation, 0.25f);
    EXPECT_EQ (s.wetEdgeStrength, 0.5f);
    EXPECT_EQ (s.wetEdgeDetail, 0.75f);
    EXPECT_EQ (s.textureStyle, 0);
    EXPECT_EQ (s.washFile, "A10");
    EXPECT_EQ (s.washStrength, 0.25f);
    EXPECT_EQ (s.bloomFile, "bloom-01");
    EXPECT_EQ (s.bloomStrength, 0.5f);

    // Reset has to undo the saturation and the wash name but leave both flips set, so each kind is
    // changed first.
    s.washFlippedHorizontal = true;
    s.bloomFlippedVerticle = true;
    s.saturation = 0.9f;
    s.washFile = "G22";
    s.resetToDefaults();
    EXPECT_TRUE (s.washFlippedHorizontal);
    EXPECT_TRUE (s.bloomFlippedVerticle);
    EXPECT_EQ (s.saturation, 0.25f);
    EXPECT_EQ (s.washFile, "A10");
}

TEST (WatercolorSettings, ReaderDefaultsForAnEmptySet)
{
    KwPropertySet empty;
    WatercolorSettings s;
    // Set beforehand so that the false expected below can only come from the load, which must
    // overwrite old state even when the key is absent.
    s.washFlippedHorizontal = true;
    s.loadFrom (empty, "A01", "bloom-07");

    EXPECT_EQ (s.overallStrength, 1.0f);
    EXPECT_EQ (s.paintAreaSize, 0.0f);
    EXPECT_EQ (s.saturation, 0.0f);
    EXPECT_EQ (s.wetEdgeStrength, 0.0f);
    EXPECT_EQ (s.wetEdgeDetail, 0.0f);
    EXPECT_EQ (s.textureStyle, 0);
    EXPECT_EQ (s.washFile, "A01");
    EXPECT_EQ (s.washStrength, 0.0f);
    EXPECT_FALSE (s.washFlippedHorizontal);
    EXPECT_EQ (s.bloomFile, "bloom-07");
    EXPECT_EQ (s.bloomStrength, 0.0f);
    EXPECT_EQ (s.bloomStyle, 0);
}

TEST (WatercolorSettings, NameCleaning)
{
    // The second column is the fallback, used when nothing usable is left of the stored name:
    // ".jpg" loses its extension, becomes empty and gives "A01".
    struct Case { const char* stored; const char* first; const char* expected; };
    const Case cases[] =
    {
        { "G22.JPG",      "A01", "G22" },
        { "bloom-05.png", "A01", "bloom-05" },
        { "A10.Jpg",      "A01", "A10" },
        { "a-none",       "A01", "A01" },
        { "a-none.jpg",   "A01", "A01" },
        { "",             "A01", "A01" },
        { "",             "",    "" },       // no pack: no wash is drawn
        { "A-NONE",       "A01", "A-NONE" }, // the "none" test is exact
        { "x.jpeg",       "A01", "x.jpeg" },
        { ".jpg",         "A01", "A01" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (cleanEffectAssetName (c.stored, c.first), c.expected) << c.stored;
}

TEST (WatercolorSettings, HostileNumbersAreClamped)
{
    struct Case { const char* texture; int expectedTexture; const char* size; float expectedSize; };
    // Texture styles lose their fraction and are held to 0..6, so "2.9" gives 2 and "9" gives 6.
    // Sizes are held to 0..1, and "nan", which fails ordinary comparisons, has to end as 0.
    const Case cases[] =
    {
        { "2.9",    2, "0.3",    0.3f },
        { "-3",     0, "-1000",  0.0f },
        { "9",      6, "1e30",   1.0f },
        { "1e300",  6, "nan",    0.0f },
        { "-1e300", 0, "2",      1.0f },
        { "junk",   0, "junk",   0.0f },
    };

    for (const auto& c : cases)
    {
        KwPropertySet set;
        set.setStringValue ("textureStyle", c.texture);
        set.setStringValue ("paintAreaSize", c.size);
        // 1e300 does not fit an int, and C++ leaves such a cast undefined, so the reader must
        // bound the number before converting it.
        set.setStringValue ("bloomStyle", "1e300");
        WatercolorSettings s;
        s.loadFrom (set, {}, {});
        EXPECT_EQ (s.textureStyle, c.expectedTexture) << c.texture;
        EXPECT_FLOAT_EQ (s.paintAreaSize, c.expectedSize) << c.size;
    }
}

TEST (WatercolorSettings, SaveLoadRoundTripThroughPlist)
{
    WatercolorSettings s;
    s.overallStrength = 0.4f;
    s.paintAreaSize = 0.123f;
    s.saturation = 0.6f;
    s.wetEdgeStrength = 0.81f;
    s.wetEdgeDetail = 0.33f;
    s.textureStyle = 6;
    s.washFile = "G22";
    s.washHueShift = 0.25f;
    s.washStrength = 0.7f;
    // One flip is set for each picture, on opposite axes, so swapped horizontal and vertical keys
    // would show after loading.
    s.washFlippedVerticle = true;
    s.bloomFile = "bloom-12";
    s.bloomStrength = 0.9f;
    s.bloomStyle = 1;
    s.bloomFlippedHorizontal = true;

    KwPropertySet saved;
    s.saveTo (saved);
    // Stored files carry this spelling of the key and "1" for true; changing either would stop
    // saved flips from being read.
    EXPECT_EQ (saved.getValue ("washFlippedVerticle"), "1");
    EXPECT_EQ (saved.getValue ("textureStyle"), "6");

    auto xml = saved.createPlistXml();
    ASSERT_NE (xml, nullptr);
    KwPropertySet loaded;
    ASSERT_TRUE (loaded.loadFromPlistText (xml->toString()));

    WatercolorSettings r;
    // The fallback names differ from the saved "G22" and "bloom-12", so a lost name cannot pass
    // unnoticed.
    r.loadFrom (loaded, "A01", "bloom-01");
    // Floats travel through text in the plist, hence a tolerance and not exact equality.
    EXPECT_NEAR (r.overallStrength, s.overallStrength, 1e-6);
    EXPECT_NEAR (r.paintAreaSize, s.paintAreaSize, 1e-6);
    EXPECT_NEAR (r.saturation, s.saturation, 1e-6);
    EXPECT_NEAR (r.wetEdgeStrength, s.wetEdgeStrength, 1e-6);
    EXPECT_NEAR (r.wetEdgeDetail, s.wetEdgeDetail, 1e-6);
    EXPECT_EQ (r.textureStyle, 6);
    EXPECT_EQ (r.washFile, "G22");
    EXPECT_NEAR (r.washHueShift, s.washHueShift, 1e-6);
    EXPECT_NEAR (r.washStrength, s.washStrength, 1e-6);
    EXPECT_FALSE (r.washFlippedHorizontal);
    EXPECT_TRUE (r.washFlippedVerticle);
    EXPECT_EQ (r.bloomFile, "bloom-12");
    EXPECT_NEAR (r.bloomStrength, s.bloomStrength, 1e-6);
    EXPECT_EQ (r.bloomStyle, 1);
    EXPECT_TRUE (r.bloomFlippedHorizontal);
    EXPECT_FALSE (r.bloomFlippedVerticle);
}

// An absent name key lets the next load take the caller's fallback name. The other settings are
// still written.
TEST (WatercolorSettings, EmptyFileNamesAreNotWritten)
{
    WatercolorSettings s;
    s.washFile = {};
    s.bloomFile = {};
    KwPropertySet saved;
    s.saveTo (saved);
    EXPECT_FALSE (saved.containsKey ("washFile"));
    EXPECT_FALSE (saved.containsKey ("bloomFile"));
    EXPECT_TRUE (saved.containsKey ("bloomStyle"));
}

TEST (TwoToneColours, RoundTripAndMissingKeys)
{
    using PixelColour::pack;
    const TwoToneColours d = TwoToneColours::defaults();
    EXPECT_EQ (d.mainColour, pack (255, 200, 125, 25));
    EXPECT_EQ (d.secondaryColour, pack (255, 255, 245, 82));

    // The second pair has alphas 0 and 17 and channels at both ends of the range: colours must
    // come back bit for bit, neither forced opaque nor multiplied by their alpha.
    for (const TwoToneColours c : { d, TwoToneColours { pack (0, 255, 1, 128), pack (17, 0, 0, 255) } })
    {
        KwPropertySet set;
        c.saveTo (set);
        TwoToneColours r;
        r.loadFrom (set);
        EXPECT_EQ (r.mainColour, c.mainColour);
        EXPECT_EQ (r.secondaryColour, c.secondaryColour);
    }

    KwPropertySet watercolorOnly;
    WatercolorSettings().saveTo (watercolorOnly);
    // Starts from non-zero colours, so the zeros below prove that loading a set without colour
    // keys clears them.
    TwoToneColours r = d;
    r.loadFrom (watercolorOnly);
    EXPECT_EQ (r.mainColour, 0u);
    EXPECT_EQ (r.secondaryColour, 0u);
}
