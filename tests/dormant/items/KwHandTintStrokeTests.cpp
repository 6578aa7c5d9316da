/*
 * Checks how a tint stroke is saved, loaded and rescaled, above all its list of mask colours and
 * its brush diameter for each point. Several tests save a stroke, alter the stored child set and
 * load it again, to show how loading treats missing, short or excessive data.
 */
#include "dormant/items/KwHandTintStroke.h"

#include "imaging/brushes/PointListBlob.h"
#include "imaging/pixels/PixelColour.h"
#include "support/StoredChildSets.h"

#include <gtest/gtest.h>

namespace
{
    // Only the middle point has extra values, so a round trip that dropped them would fail the
    // comparison of points.
    KwHandTintStroke threePointStroke()
    {
        std::vector<KwStrokePoint> points { { 1, 2 }, { 3, 4, 0.5f, 1, 2, 3 }, { 5, 6 } };
        KwHandTintStroke stroke (points, PixelColour::pack (9, 8, 7, 6));
        stroke.diameter = 33.0f;
        return stroke;
    }
}

TEST (KwHandTintStroke, RoundTripKeepsColoursVarianceAndDiameters)
{
    auto stroke = threePointStroke();
    stroke.hueVariance = 0.125f;
    stroke.strokeStyle = 1;
    // Thirteen colours take the key index into two digits.
    for (int i = 0; i < 13; ++i)
        stroke.colorMaskColors.push_back (PixelColour::pack (i, 10 + i, 20 + i, 30 + i));
    stroke.brushDiameters = { 10.5f, 20.0f, 30.25f };

    KwPropertySet parent;
    stroke.saveToSet (parent, "tint");

    const auto keys = StoredChildSets::keysOf (parent, "tint");
    // Nine keys up to strokeStyle, the count, four channels for each of 13 colours, then the
    // variance and the diameter list: 64. Colour i starts at index 10 + 4i, so colour 12 starts at
    // 58.
    ASSERT_EQ (keys.size(), 9 + 1 + 13 * 4 + 2);
    EXPECT_EQ (keys[8], "strokeStyle");
    EXPECT_EQ (keys[9], "count");
    EXPECT_EQ (keys[10], "colorMaskColor0.red");
    EXPECT_EQ (keys[13], "colorMaskColor0.alpha");
    EXPECT_EQ (keys[58], "colorMaskColor12.red");
    EXPECT_EQ (keys[61], "colorMaskColor12.alpha");
    EXPECT_EQ (keys[62], "hueVariance");
    EXPECT_EQ (keys[63], "brushDiameterList");

    KwHandTintStroke back;
    // Loading must replace these colours, not add to them.
    back.colorMaskColors = { 1, 2, 3 };
    back.loadFromSet (parent, "tint");
    EXPECT_EQ (back.points, stroke.points);
    EXPECT_EQ (back.colorMaskColors, stroke.colorMaskColors);
    EXPECT_EQ (back.hueVariance, 0.125f);
    EXPECT_EQ (back.brushDiameters, stroke.brushDiameters);
    EXPECT_EQ (back.diameter, 33.0f);
    EXPECT_EQ (back.strokeStyle, 1);
}

TEST (KwHandTintStroke, DiameterListsAreFilledUpToOneAPoint)
{
    const auto stroke = threePointStroke();

    struct Case { const char* name; bool store; std::vector<float> stored; std::vector<float> expected; };
    // Gaps are filled with the stroke's own diameter, 33. A list longer than the three points is
    // kept whole.
    const Case cases[] = {
        { "missing", false, {}, { 33, 33, 33 } },
        { "empty text", true, {}, { 33, 33, 33 } },
        { "short", true, { 7 }, { 7, 33, 33 } },
        { "long", true, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        KwPropertySet parent;
        stroke.saveToSet (parent, "t");
        auto child = StoredChildSets::childOf (parent, "t");
        // Removed in each case, so the first one loads without the key and the others store their
        // own text.
        child.removeValue ("brushDiameterList");

        if (c.store)
            child.setStringValue ("brushDiameterList", c.stored.empty() ? juce::String() : writeDiameterList (c.stored));

        KwHandTintStroke back;
        back.loadFromSet (StoredChildSets::parentWith ("t", child), "t");
        EXPECT_EQ (back.brushDiameters, c.expected) << c.name;
    }
}

TEST (KwHandTintStroke, ColourCountStopsAtTheFirstMissingColour)
{
    KwPropertySet child;
    // The count is only an upper bound. A colour exists if at least one of its channel keys does,
    // and the absent channels read as 0; colour 2 has none, so loading ends there.
    child.setIntValue ("count", 2000000000);
    child.setIntValue ("colorMaskColor0.red", 5);
    child.setIntValue ("colorMaskColor1.blue", 300);   // truncated to its low byte
    child.setIntValue ("colorMaskColor3.red", 9);      // after the gap: not read

    KwHandTintStroke back;
    back.loadFromSet (StoredChildSets::parentWith ("t", child), "t");
    EXPECT_EQ (back.colorMaskColors, (std::vector<std::uint32_t> { PixelColour::pack (0, 5, 0, 0), PixelColour::pack (0, 0, 0, 44) }));
}

TEST (KwHandTintStroke, RescaleAlsoScalesTheDiameters)
{
    auto stroke = threePointStroke();
    stroke.brushDiameters = { 10, 20, 30 };
    // The factors are 3 across and 1 down. Points use each on its own axis, (5, 6) becoming (15,
    // 6), while the diameters are multiplied by 3.
    stroke.rescale ({ 300, 100 }, { 100, 100 });
    EXPECT_EQ (stroke.brushDiameters, (std::vector<float> { 30, 60, 90 }));
    EXPECT_EQ (stroke.diameter, 99.0f);
    EXPECT_EQ (stroke.points[2], KwStrokePoint (15, 6));

    // An old size of 0 gives no usable factor, so the stroke keeps its values.
    stroke.rescale ({ 300, 100 }, { 0, 0 });
    EXPECT_EQ (stroke.brushDiameters, (std::vector<float> { 30, 60, 90 }));
}
