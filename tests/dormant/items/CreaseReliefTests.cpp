/*
 * Checks the height relief that renderCreaseRelief draws into float maps for crease types 0, 1, 2
 * and 9. One helper builds the crease parameters, another draws a single crease into a fresh map,
 * and the tests then compare chosen pixels or whole maps. Unless a test passes its own segment,
 * the crease runs along y = 512 from x = 400 to 624, so a pixel's distance from it can be read off
 * its coordinates.
 */
#include "dormant/items/CreaseRelief.h"

#include "imaging/pixels/ParallelRows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The band limit is shared by the whole process, so the destructor puts it back to 0 even when
    // a failed assertion leaves the test early. It restores 0 and not the previous value, so an
    // inner instance would also lift the limit of an outer one.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };

    // Bumps and unevenness keep their defaults here, which is why the seed and the frequency have
    // no effect until a test sets those two.
    KwCreaseData creaseOfType (int type, int wayUp = 1)
    {
        KwCreaseData c;
        c.mCreaseType = type;
        c.mDepth = 0.5f;
        // For the ramps the width acts as a distance in pixels: with 40 the ramp ends at y = 472,
        // 40 rows above the segment.
        c.mWidth = type == 2 || type == 9 ? 40.0f : 0.5f;
        c.mWayup = wayUp;
        c.mFrequency = 30.0f;
        c.mSeed = 3;
        return c;
    }

    const KwSegment horizontal { { 400.0f, 512.0f }, { 624.0f, 512.0f } };
    const KwFloatRect everywhere { 0.0f, 0.0f, 1023.0f, 1023.0f };

    // Draws one segment paired with one crease, without a mask. The second map is left out when
    // the pointer is null; otherwise the caller owns it and reads it after the call.
    KwFloatMap relief (const KwCreaseData& crease, const KwSegment& segment = horizontal,
                       const KwFloatRect& clip = everywhere, KwFloatMap* second = nullptr, int size = 1024)
    {
        KwFloatMap map (size, size);
        renderCreaseRelief (map, second, { segment }, { crease }, nullptr, clip);
        return map;
    }

    int nonZeroCount (const KwFloatMap& map)
    {
        int count = 0;

        for (int i = 0; i < map.getWidth() * map.getHeight(); ++i)
            count += map.getData()[i] != 0.0f ? 1 : 0;

        return count;
    }

    // The sizes are compared first because std::equal takes its length from the first map and
    // would otherwise read past the end of a smaller second one.
    bool sameFloats (const KwFloatMap& a, const KwFloatMap& b)
    {
        return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight()
            && std::equal (a.getData(), a.getData() + a.getWidth() * a.getHeight(), b.getData());
    }
}

TEST (CreaseRelief, CreasesAndFoldsAreSymmetricRoundCappedAndFlipWithTheirDirection)
{
    for (int type : { 0, 1 })
    {
        SCOPED_TRACE (type);
        const auto up = relief (creaseOfType (type, 1));
        const auto down = relief (creaseOfType (type, 0));
        // Without this check two blank maps would pass the symmetry and the negation tests below.
        ASSERT_GT (nonZeroCount (up), 1000);

        // The peak lies on the segment and the profile falls away from it.
        EXPECT_GT (up.getValue (512, 512), up.getValue (512, 540));
        EXPECT_GT (up.getValue (512, 540), 0.0f);

        // Symmetric about y = 512, up to the 0.01 by which the segment's cache tilts a level segment.
        for (int d = 1; d < 200; d += 7)
            for (int x = 300; x < 720; x += 13)
                EXPECT_NEAR (up.getValue (x, 512 + d), up.getValue (x, 512 - d), 3.0e-3f) << x << "," << d;

        // Turning the direction round must negate each pixel exactly. ASSERT stops at the first
        // mismatch, where EXPECT could print a message for each of about a million pixels.
        for (int i = 0; i < 1024 * 1024; ++i)
            ASSERT_EQ (down.getData()[i], -up.getData()[i]) << i;

        // Beyond the end the distance is to the end: 10 pixels past it equals 10 pixels beside it.
        EXPECT_NEAR (up.getValue (634, 512), up.getValue (624, 522), 1.0e-3f);
    }
}

TEST (CreaseRelief, RampsRaiseOneSideOrBoth)
{
    const auto oneSided = relief (creaseOfType (2));
    const auto twoSided = relief (creaseOfType (9));

    // A horizontal segment from left to right: the negative side of its line is above it.
    EXPECT_GT (oneSided.getValue (512, 494), 0.0f);
    // Row 530 is only 18 pixels from the segment, well within the width of 40, so the zero comes
    // from the side and not from the distance.
    EXPECT_EQ (oneSided.getValue (512, 530), 0.0f);
    EXPECT_GT (twoSided.getValue (512, 530), 0.0f);
    EXPECT_GT (twoSided.getValue (512, 494), 0.0f);

    // At the half-width the one-sided ramp reaches its full height k = (0.5 x 0.5 + 0.5) x 7.
    EXPECT_EQ (oneSided.getValue (512, 472), 5.25f);
    EXPECT_EQ (oneSided.getValue (512, 471), 0.0f);      // outside the box

    // The second map receives a quarter of the ramp, lowered.
    KwFloatMap second (1024, 1024);
    const auto main = relief (creaseOfType (2), horizontal, everywhere, &second);
    // 5.25 x 0.25 = 1.3125, negated. The main map keeps its full 5.25, so the second map's share
    // is not taken from it.
    EXPECT_EQ (second.getValue (512, 472), -5.25f * 0.25f);
    EXPECT_EQ (main.getValue (512, 472), 5.25f);
}

TEST (CreaseRelief, WritesOnlyInsideTheClipAndTheMap)
{
    // The nearest corner of this clip, (100, 100), is about 510 pixels from the segment's left
    // end, so nothing may be drawn.
    EXPECT_EQ (nonZeroCount (relief (creaseOfType (1), horizontal, { 0.0f, 0.0f, 100.0f, 100.0f })), 0);

    const KwFloatRect corner { 500.0f, 520.0f, 540.0f, 560.0f };
    // Clipping must only cut: a pixel inside the rectangle has the same value as in the unclipped
    // drawing, and one outside stays 0.
    const auto clipped = relief (creaseOfType (0), horizontal, corner);
    const auto whole = relief (creaseOfType (0));

    for (int y = 0; y < 1024; y += 3)
        for (int x = 0; x < 1024; x += 3)
            EXPECT_EQ (clipped.getValue (x, y), corner.contains (static_cast<float> (x), static_cast<float> (y)) ? whole.getValue (x, y) : 0.0f);

    // A crease by the left edge with a clip reaching before the map starts at column 0 (drawn
    // upwards, so the one-sided ramp rises on the left).
    const KwSegment nearEdge { { 5.0f, 900.0f }, { 5.0f, 100.0f } };

    for (int type : { 0, 1, 2, 9 })
    {
        // The segment stands at x = 5, so the relief would extend to negative columns. Column 0
        // must still receive its own part.
        const auto edge = relief (creaseOfType (type), nearEdge, { -50.0f, -50.0f, 1073.0f, 1073.0f });
        EXPECT_NE (edge.getValue (0, 500), 0.0f) << type;
    }
}

TEST (CreaseRelief, DrawsNothingWithoutAProfile)
{
    auto narrowRamp = creaseOfType (2);
    narrowRamp.mWidth = 0.5f;
    auto narrowTwoSided = creaseOfType (9);
    narrowTwoSided.mWidth = 0.0f;
    auto unknown = creaseOfType (0);
    unknown.mCreaseType = 5;
    auto flat = creaseOfType (0);
    flat.mWidth = -10.0f;

    // Four ways to have no profile: a type 2 ramp of width 0.5, a type 9 ramp of width 0, a type
    // that is not drawn, and type 0 with a width of -10.
    for (const auto& c : { narrowRamp, narrowTwoSided, unknown, flat })
        EXPECT_EQ (nonZeroCount (relief (c)), 0) << c.mCreaseType;

    const KwSegment broken { { NAN, 3.0f }, { 10.0f, 10.0f } };
    EXPECT_EQ (nonZeroCount (relief (creaseOfType (1), broken)), 0);

    // Unequal lists: only the pairs are drawn.
    KwFloatMap map (1024, 1024);
    renderCreaseRelief (map, nullptr, { horizontal, horizontal }, { creaseOfType (0) }, nullptr, everywhere);
    EXPECT_TRUE (sameFloats (map, relief (creaseOfType (0))));
}

TEST (CreaseRelief, NoiseMattersOnlyWithBumpsOrUnevenness)
{
    auto a = creaseOfType (1);
    auto b = creaseOfType (1);
    b.mSeed = 99;
    b.mFrequency = 7.0f;
    EXPECT_TRUE (sameFloats (relief (a), relief (b)));

    // The loop goes over pointers so that it changes a and b themselves and not copies.
    for (auto* c : { &a, &b })
    {
        c->mBumps = 0.5f;
        c->mUneven = 0.5f;
    }

    EXPECT_FALSE (sameFloats (relief (a), relief (b)));
}

TEST (CreaseRelief, OneBandEqualsMany)
{
    // The shapes use all four types, and the third and fourth segments cross near (710, 815), so
    // the comparison also covers pixels that two creases reach.
    std::vector<KwSegment> segments { horizontal, { { 100.0f, 100.0f }, { 300.0f, 700.0f } },
                                      { { 800.0f, 50.0f }, { 700.0f, 900.0f } }, { { 50.0f, 800.0f }, { 990.0f, 820.0f } } };
    std::vector<KwCreaseData> creases { creaseOfType (0), creaseOfType (1), creaseOfType (2), creaseOfType (9) };

    for (auto& c : creases)
    {
        c.mBumps = 0.5f;
        c.mUneven = 0.75f;
    }

    // The mask is smaller than the map and its values change from pixel to pixel, wrapping at 256:
    // at (40, 0) it holds 280 & 255 = 24.
    KwImageAlphaByte mask (300, 200);

    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            mask.getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 7 + y * 3) & 255);

    const auto render = [&]
    {
        KwFloatMap main (1024, 1024), second (1024, 1024);
        renderCreaseRelief (main, &second, segments, creases, &mask, everywhere);
        return std::make_pair (std::move (main), std::move (second));
    };

    const auto many = render();
    // Declared only after the first render, because the limit holds from here to the end of the
    // test.
    BandLimit one (1);
    const auto single = render();
    EXPECT_TRUE (sameFloats (many.first, single.first));
    EXPECT_TRUE (sameFloats (many.second, single.second));
}
