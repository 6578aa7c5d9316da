/*
 * Sends the built-in style tables through their stored form and back, then compares the result
 * with the tables. The first test goes by disk: it installs both effects' files into a scratch
 * folder, parses each into a property set and loads settings and colours from that set. The second
 * parses generated plist text directly and compares with literal values, so it also notices a
 * wrong table entry, which a round trip alone would repeat on both sides.
 */
#include "layers/BuiltInStyles.h"
#include "layers/WatercolorSettings.h"

#include "imaging/stored/KwPropertySet.h"
#include "imaging/pixels/PixelColour.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
    bool readInstalled (const juce::File& file, KwPropertySet& set)
    {
        return set.loadFromPlistFile (file);
    }
}

// Every installed style file, read the way applying a style reads it, gives the table's settings.
TEST (BuiltInStyles, InstalledFilesReadBackAsTheirStyles)
{
    TestFiles::ScratchFolder scratch;

    for (auto effect : { StyleEffect::watercolor, StyleEffect::twoTone })
    {
        const juce::File folder = scratch.getChildFile (getStyleEffectFolderName (effect));
        int count = 0;
        const BuiltInStyle* styles = getBuiltInStyles (effect, count);
        // With no thumbnail source just the .pre files are counted, so the result must equal the
        // table size. ASSERT ends the test here, since the loop below needs those files.
        ASSERT_EQ (installBuiltInStyles (effect, folder, nullptr), count);

        for (int i = 0; i < count; ++i)
        {
            const BuiltInStyle& style = styles[i];
            KwPropertySet set;
            ASSERT_TRUE (readInstalled (folder.getChildFile (getBuiltInStyleName (style.number) + ".pre"), set));

            WatercolorSettings s;
            // Start from values a style must not leave behind: 0.2 and true differ from the 1.0
            // and false expected below, so the checks fail if loadFrom merely skips what the file
            // lacks.
            s.overallStrength = 0.2f;
            s.washFlippedHorizontal = true;
            s.loadFrom (set, "first", "first");

            EXPECT_EQ (s.overallStrength, 1.0f);          // styles never hold strength or flips
            EXPECT_FALSE (s.washFlippedHorizontal);
            EXPECT_NEAR (s.paintAreaSize, style.paintAreaSize, 1e-6);
            EXPECT_NEAR (s.saturation, style.saturation, 1e-6);
            EXPECT_NEAR (s.wetEdgeStrength, style.wetEdgeStrength, 1e-6);
            EXPECT_NEAR (s.wetEdgeDetail, style.wetEdgeDetail, 1e-6);
            EXPECT_EQ (s.textureStyle, style.textureStyle);
            // Loading drops the extension and the table spells it in either case: G22.JPG becomes
            // G22 in the settings, and both sides end as G22.jpg here.
            EXPECT_EQ (s.washFile + ".jpg", juce::String (style.washFile).replace (".JPG", ".jpg"));
            EXPECT_NEAR (s.washHueShift, style.washHueShift, 1e-6);
            EXPECT_NEAR (s.washStrength, style.washStrength, 1e-6);
            EXPECT_EQ (s.bloomFile + ".jpg", juce::String (style.bloomFile));
            EXPECT_NEAR (s.bloomStrength, style.bloomStrength, 1e-6);
            EXPECT_EQ (s.bloomStyle, style.bloomStyle);

            TwoToneColours c;
            c.loadFrom (set);
            if (effect == StyleEffect::twoTone)
            {
                EXPECT_EQ (c.mainColour, PixelColour::pack (255, style.mainColour[0], style.mainColour[1], style.mainColour[2]));
                EXPECT_EQ (c.secondaryColour, PixelColour::pack (255, style.secondaryColour[0], style.secondaryColour[1], style.secondaryColour[2]));
            }
            else
            {
                // A watercolor file has no colour keys, and loading from it must leave the main
                // colour at 0.
                EXPECT_EQ (c.mainColour, 0u);
            }
        }
    }
}

// Spot checks against the published style list.
TEST (BuiltInStyles, KnownStylesReadAsPublished)
{
    int count = 0;
    const BuiltInStyle* watercolor = getBuiltInStyles (StyleEffect::watercolor, count);
    KwPropertySet set;
    ASSERT_TRUE (set.loadFromPlistText (createBuiltInStylePlist (StyleEffect::watercolor, watercolor[26])));
    EXPECT_EQ (set.getValue ("washFile"), "G22.JPG");
    WatercolorSettings s;
    s.loadFrom (set, {}, {});
    EXPECT_EQ (s.washFile, "G22");                 // Style 27
    EXPECT_EQ (s.bloomFile, "bloom-36");
    EXPECT_NEAR (s.wetEdgeStrength, 0.8749, 1e-6);

    const BuiltInStyle* twoTone = getBuiltInStyles (StyleEffect::twoTone, count);
    KwPropertySet lastSet;
    ASSERT_TRUE (lastSet.loadFromPlistText (createBuiltInStylePlist (StyleEffect::twoTone, twoTone[27])));
    TwoToneColours c;
    c.loadFrom (lastSet);
    EXPECT_EQ (c.mainColour, PixelColour::pack (255, 5, 145, 200));       // Style 28
    EXPECT_EQ (c.secondaryColour, PixelColour::pack (255, 125, 0, 195));
    EXPECT_EQ (lastSet.getValue ("washFile"), "A15.jpg");
}
