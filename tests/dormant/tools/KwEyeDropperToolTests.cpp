/*
 * Tests two tools that report a point in the picture: KwEyeDropperTool, which also shows a colour
 * swatch beside the pointer, and KwClickTool, which reports plain clicks. Canvas positions are
 * turned into picture coordinates through zoom and offset before the callback receives them on
 * release. The swatch's colour comes from the owner's colourAt, whose default version reads the
 * controller's working picture, so some tests fix the colour and others supply a small picture.
 */
#include "OverlaySnapshot.h"

#include "dormant/tools/KwClickTool.h"
#include "dormant/tools/KwEyeDropperTool.h"
#include "imaging/pixels/PixelColour.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    // Replaces colourAt with one fixed colour, so the swatch tests need no picture. The red, green
    // and blue values all differ, which would reveal swapped channels.
    struct Picks : public KwEyeDropperToolCallback
    {
        std::vector<KwStrokePoint> points;
        std::vector<bool> shifts;
        std::uint32_t colour = PixelColour::pack (255, 200, 30, 10);

        void colourPicked (KwEyeDropperTool*, const KwStrokePoint& p, bool shift) override
        {
            points.push_back (p);
            shifts.push_back (shift);
        }

        std::uint32_t colourAt (KwEyeDropperTool*, KwStrokePoint&) override { return colour; }
    };

    /** Uses the default colourAt. */
    struct DefaultColours : public KwEyeDropperToolCallback
    {
        void colourPicked (KwEyeDropperTool*, const KwStrokePoint&, bool) override {}
    };

    // Keeps the picture alive through its reference and hands out a plain pointer, so the
    // workspace has to outlast any use of that pointer.
    struct Workspace : public RecordingLayerCallback
    {
        KwRef<KwImageRgbaBytes> picture;
        KwImageRgbaBytes* getWorkingPicture() override { return picture.get(); }
    };
}

TEST (KwEyeDropperTool, AReleaseReportsThePicturePointAndShiftPressesAndDragsDoNothing)
{
    FakeToolCanvas canvas (200, 100);
    canvas.zoom = 2.0f;
    Picks owner;
    KwEyeDropperTool tool ("eyeDropper", {}, {}, {}, &owner);

    auto e = PointerRecord::at ({ 10.0f, 10.0f });
    canvas.down (tool, e);
    canvas.drag (tool, e.movedTo ({ 30.0f, 40.0f }));
    EXPECT_TRUE (owner.points.empty());
    EXPECT_TRUE (canvas.repaints.empty()) << "a drag does not move the swatch";

    // Shift goes down after the press and the drag, so a true flag shows that it is read from the
    // release. That release is at (10, 10), which at zoom 2 is the picture point (5, 5).
    e.shiftDown = true;
    canvas.up (tool, e);
    ASSERT_EQ (owner.points.size(), 1u);
    EXPECT_EQ (owner.points[0], KwStrokePoint (5.0f, 5.0f));
    EXPECT_TRUE (owner.shifts[0]);
}

TEST (KwEyeDropperTool, DefaultColourAtClampsIntoTheWorkingPicture)
{
    Workspace workspace;
    workspace.picture = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (4, 3));
    // The colour comes first, then x and y. In a picture of 4 x 3 the pixel (3, 2) is the last
    // one, so the first case reads right at the far corner.
    workspace.picture->setPixel (PixelColour::pack (255, 1, 2, 3), 3, 2);
    workspace.picture->setPixel (PixelColour::pack (255, 9, 9, 9), 0, 0);
    DefaultColours owner;
    KwEyeDropperTool tool ("eyeDropper", {}, {}, {}, &owner);
    tool.setController (&workspace);

    struct Case { KwStrokePoint in; float x, y; std::uint32_t colour; };
    // Coordinates are limited to 0 up to and including the picture's size, and fractions fall into
    // the pixel they lie in, so (3.5, 2.2) reads pixel (3, 2). An x of 9 becomes 4, one past the
    // last column, and gives colour 0. A NaN becomes 0 and so reads the first pixel.
    const Case cases[] = {
        { { 3.5f, 2.2f }, 3.5f, 2.2f, PixelColour::pack (255, 1, 2, 3) },
        { { 9.0f, 1.0f }, 4.0f, 1.0f, 0u },                       // x = width lies outside
        { { -5.0f, -1.0f }, 0.0f, 0.0f, PixelColour::pack (255, 9, 9, 9) },
        { { std::nanf (""), 0.0f }, 0.0f, 0.0f, PixelColour::pack (255, 9, 9, 9) },
    };

    for (auto& c : cases)
    {
        // Works on a copy because colourAt takes the point by reference and writes the limited
        // coordinates back into it.
        auto p = c.in;
        EXPECT_EQ (owner.colourAt (&tool, p), c.colour) << c.in.x;
        EXPECT_EQ (p.x, c.x);
        EXPECT_EQ (p.y, c.y);
    }

    tool.setController (nullptr);
    auto p = KwStrokePoint (1.0f, 1.0f);
    EXPECT_EQ (owner.colourAt (&tool, p), 0u) << "no working picture";
}

TEST (KwEyeDropperTool, TheSwatchFloatsBesideThePointerInsideTheView)
{
    FakeToolCanvas canvas (500, 400);
    canvas.viewWidth = 500;
    canvas.viewHeight = 400;
    Picks owner;
    KwEyeDropperTool tool ("eyeDropper", {}, {}, {}, &owner);
    tool.setCanvas (&canvas);

    struct Case { juce::Point<int> pointer; juce::Rectangle<int> swatch; };
    // The swatch is 30 x 30 and normally starts 10 to the right of the pointer and 30 above it, so
    // (100, 100) gives (110, 70). At x = 495 that would be 505, which is held at 500 - 36 = 464.
    // At y = 10 it would be -20, which is held at 4. An empty rectangle means that no swatch is
    // shown.
    const Case cases[] = {
        { { 100, 100 }, { 110, 70, 30, 30 } },
        { { 495, 100 }, { 464, 70, 30, 30 } },    // stops at view width - 36
        { { 100, 10 }, { 110, 4, 30, 30 } },      // stops at y 4
        { { 0, 100 }, {} },                       // picture x 0: no swatch
        { { 100, 0 }, {} },
        { { 500, 100 }, {} },                     // x = width lies outside
    };

    for (auto& c : cases)
        EXPECT_EQ (tool.getSwatchArea (c.pointer), c.swatch) << c.pointer.toString();
}

TEST (KwEyeDropperTool, AMoveRepaintsBothSwatchSquaresAndTheOverlayShowsTheColour)
{
    FakeToolCanvas canvas (400, 300);
    canvas.viewWidth = 400;
    canvas.viewHeight = 300;
    Picks owner;
    KwEyeDropperTool tool ("eyeDropper", {}, {}, {}, &owner);

    canvas.move (tool, PointerRecord::at ({ 100.0f, 100.0f }));
    ASSERT_EQ (canvas.repaints.size(), 1u);
    // The area joins a square around the old position with one around the new. With a margin of 40
    // and one extra pixel at the far edges, the squares run from -40 to 41 around (0, 0) and from
    // 60 to 141 around (100, 100). Without the first, an old swatch would stay on screen.
    EXPECT_EQ (canvas.repaints[0], juce::Rectangle<int>::leftTopRightBottom (-40, -40, 141, 141));
    EXPECT_EQ (tool.getLastPointerPosition(), juce::Point<int> (100, 100));

    const auto image = paintOverlaySnapshot (tool);
    keepSnapshot (image, "eyeDropperSwatch");
    // For a pointer at (100, 100) the swatch covers (110, 70) to (140, 100), so (125, 85) is its
    // middle and (110, 85) lies on its left edge.
    const auto inside = image.getPixelAt (125, 85);
    EXPECT_EQ (inside.getRed(), 200);
    EXPECT_EQ (inside.getGreen(), 30);
    EXPECT_EQ (inside.getBlue(), 10);
    EXPECT_GT (brightnessAt (image, 110, 85), 200) << "white outline";
    EXPECT_EQ (brightnessAt (image, 100, 100), 0) << "nothing under the pointer";
}

TEST (KwEyeDropperTool, ActivationShowsTheEyeDropperCursor)
{
    FakeToolCanvas canvas (50, 50);
    Picks owner;
    KwEyeDropperTool tool ("eyeDropper", {}, {}, {}, &owner);
    tool.setCanvas (&canvas);
    tool.setActive (true);
    ASSERT_FALSE (canvas.cursors.empty());
    EXPECT_EQ (canvas.cursor, KwEyeDropperTool::getEyeDropperCursor());
    // Deactivation has to restore the normal cursor, otherwise the eye dropper would remain on the
    // canvas after the tool is put away.
    tool.setActive (false);
    EXPECT_EQ (canvas.cursor, juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

//==============================================================================
namespace
{
    struct Clicks : public KwClickToolCallback
    {
        std::vector<KwStrokePoint> points;
        void clicked (KwClickTool&, const KwStrokePoint& p, bool) override { points.push_back (p); }
    };
}

TEST (KwClickTool, AClickReportsThePicturePointButThePinchReleasesDoNot)
{
    FakeToolCanvas canvas (300, 300);
    canvas.zoom = 2.0f;
    canvas.offsetX = 10.0f;
    Clicks owner;
    KwClickTool tool ("clickTool", {}, {}, {}, &owner);
    tool.setTwoFingerGestures (true);

    canvas.click (tool, { 30.0f, 20.0f });
    ASSERT_EQ (owner.points.size(), 1u);
    // The offset is removed before dividing by the zoom: x is (30 - 10) / 2 = 10 and y is 20 / 2 =
    // 10.
    EXPECT_EQ (owner.points[0], KwStrokePoint (10.0f, 10.0f));

    auto first = PointerRecord::at ({ 100.0f, 100.0f }, 0);
    auto second = PointerRecord::at ({ 200.0f, 150.0f }, 1);
    canvas.down (tool, first);
    canvas.down (tool, second);
    // A midpoint other than the origin shows that the second press was taken as a pinch, so the
    // releases below really test the end of one.
    EXPECT_NE (tool.getPinchMidpoint(), juce::Point<int>());
    canvas.drag (tool, first.movedTo ({ 80.0f, 90.0f }));
    canvas.up (tool, second);
    canvas.up (tool, first);
    EXPECT_EQ (owner.points.size(), 1u) << "neither release of a pinch is a click";

    canvas.click (tool, { 50.0f, 50.0f });
    EXPECT_EQ (owner.points.size(), 2u) << "the next press clears the gesture";
}
