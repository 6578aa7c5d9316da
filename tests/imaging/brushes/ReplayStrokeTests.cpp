/*
 * Replays stored strokes into a mask and checks the bytes against dabs stamped one at a time.
 * replayStroke goes through the strokes in order, turns each one's diameter and opacity into a
 * brush size and a level, and paints or erases at its points. The brush lives in a slot owned by
 * the caller, so it can be reused by the next stroke or call. The result must not depend on how
 * many bands ParallelRows uses.
 */
#include "imaging/brushes/ReplayStroke.h"

#include "imaging/brushes/BrushDabs.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    KwStroke makeStroke (float x0, float y0, float dx, float dy, int count, float diameter, float opacity, int style)
    {
        std::vector<KwStrokePoint> points;

        // Points 0, 3, 6 and so on get pressure 0.6 and the rest 1, so pressure matters within a
        // stroke.
        for (int i = 0; i < count; ++i)
            points.emplace_back (x0 + dx * static_cast<float> (i), y0 + dy * static_cast<float> (i),
                                 i % 3 == 0 ? 0.6f : 1.0f, 0.0f, 0.0f, 0.0f);

        KwStroke stroke (points, 0);
        stroke.diameter = diameter;
        stroke.opacity = opacity;
        stroke.strokeStyle = style;
        return stroke;
    }

    // The order matters, because the erasing strokes work on what earlier ones painted. The list
    // mixes equal and changing diameters, a fractional one, an opacity above 1 and a stroke that
    // starts left of the mask.
    std::vector<KwStroke> sampleStrokes()
    {
        return { makeStroke (5, 5, 3, 2, 40, 30, 1.0f, 0),
                 makeStroke (100, 10, -2, 3, 30, 30, 0.4f, 0),
                 makeStroke (20, 80, 4, -1, 25, 30, 0.5f, 1),
                 makeStroke (60, 60, 1, 1, 20, 18.7f, 180.0f, 0),
                 makeStroke (-10, 40, 5, 0, 30, 45, 1.0f, 1) };
    }
}

TEST (ReplayStroke, MatchesTheDabsOneByOne)
{
    const auto strokes = sampleStrokes();
    auto replayed = KwImageAlphaByte::create (130, 110);
    std::unique_ptr<KwBrush> slot;
    replayStroke (*replayed, strokes, slot);

    auto byHand = KwImageAlphaByte::create (130, 110);

    for (const auto& stroke : strokes)
    {
        // A brush made by the replay has softness 0.5 and opacity 1, and its diameter is
        // truncated, 18.7 to 18. The stroke's opacity goes into the dab call and not into the
        // brush.
        KwBrush brush (static_cast<int> (stroke.diameter), 0.5f, 1.0f);
        brush.buildDab();

        for (const auto& p : stroke.points)
        {
            // Erasing takes the opacity as it is. Painting turns it into a level: up to 1 it is a
            // fraction of 255, above 1 it already is the level, so 180 stays 180.
            if (stroke.strokeStyle == 1)
                eraseBrushDab (*byHand, p, brush, stroke.opacity);
            else
                paintBrushDab (*byHand, p, stroke.opacity <= 1.0f ? static_cast<int> (stroke.opacity * 255.0f) : static_cast<int> (stroke.opacity), brush);
        }
    }

    EXPECT_TRUE (TestPictures::sameBytes (*replayed, *byHand));

    // The last brush stays in the slot, at the last stroke's size.
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getSize(), 45.0f);
}

TEST (ReplayStroke, OneBandGivesTheBytesOfMany)
{
    const auto strokes = sampleStrokes();
    auto single = KwImageAlphaByte::create (130, 300);
    auto many = KwImageAlphaByte::create (130, 300);
    std::unique_ptr<KwBrush> slotA, slotB;

    // The limit is a global setting, so it goes back to 0 before the second run, which also leaves
    // it reset for later tests.
    ParallelRows::setMaxBands (1);
    replayStroke (*single, strokes, slotA);
    ParallelRows::setMaxBands (0);
    replayStroke (*many, strokes, slotB);

    // Without this check two blank masks would pass the comparison below.
    EXPECT_FALSE (TestPictures::sameBytes (*single, *KwImageAlphaByte::create (130, 300)));
    EXPECT_TRUE (TestPictures::sameBytes (*single, *many));
}

TEST (ReplayStroke, KeepsAMatchingBrushAndSurvivesHostileStrokes)
{
    // A brush of the right size already in the slot is used as it is (here a hard one).
    std::unique_ptr<KwBrush> slot = std::make_unique<KwBrush> (10, 0.0f, 1.0f);
    auto* kept = slot.get();
    auto mask = KwImageAlphaByte::create (20, 20);
    // 10.9 truncates to 10, the size of the brush in the slot, so no new one is made.
    replayStroke (*mask, { makeStroke (10, 10, 0, 0, 1, 10.9f, 1.0f, 0) }, slot);
    EXPECT_EQ (slot.get(), kept);
    // (6, 10) is 4 from the centre and inside radius 5, so a hard brush gives 255 x 0.6 = 153
    // there.
    EXPECT_EQ (mask->getValue (6, 10), 153);   // hard edge at the first point's pressure 0.6

    // An empty list changes nothing.
    auto untouched = KwImageAlphaByte::create (20, 20);
    replayStroke (*untouched, {}, slot);
    EXPECT_TRUE (TestPictures::sameBytes (*untouched, *KwImageAlphaByte::create (20, 20)));

    // Diameters and opacities a file may hold: no crash, no huge dab.
    auto hostile = KwImageAlphaByte::create (20, 20);
    replayStroke (*hostile, { makeStroke (5, 5, 1, 1, 3, std::nanf (""), 1.0f, 0),
                              makeStroke (5, 5, 1, 1, 3, 1.0e30f, std::nanf (""), 0),
                              makeStroke (5, 5, 1, 1, 3, -5.0f, INFINITY, 1),
                              makeStroke (5, 5, 1, 1, 3, 3.0e9f, 1.0f, 0) }, slot);
    EXPECT_LE (slot->getSize(), static_cast<float> (KwBrush::maxSize));
    // Only the last stroke can account for this pixel: the NaN opacity of the second gives level 0
    // and the third erases. Its later points have pressure 1, which allows the full 255.
    EXPECT_EQ (hostile->getValue (19, 19), 255);   // the capped brush covers everything
}

TEST (ReplayStroke, LevelAndSizeOfAStroke)
{
    // The meaning switches at 1: 0.5 gives 127.5, cut to 127, while 128.9 is a level already and
    // gives 128. Results are held to 0 .. 255, and NaN counts as 0.
    EXPECT_EQ (strokePaintLevel (1.0f), 255);
    EXPECT_EQ (strokePaintLevel (0.5f), 127);
    EXPECT_EQ (strokePaintLevel (128.9f), 128);
    EXPECT_EQ (strokePaintLevel (900.0f), 255);
    EXPECT_EQ (strokePaintLevel (-0.5f), 0);
    EXPECT_EQ (strokePaintLevel (std::nanf ("")), 0);

    EXPECT_EQ (strokeBrushSize (60.9f), 60);
    EXPECT_EQ (strokeBrushSize (-3.0f), 0);
    EXPECT_EQ (strokeBrushSize (1.0e20f), KwBrush::maxSize);
}
