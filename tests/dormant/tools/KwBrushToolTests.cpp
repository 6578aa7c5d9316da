#include "dormant/tools/KwBrushTool.h"

#include "imaging/brushes/BrushDabs.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    /** An owner with a mask, a settable spacing, and a count of the ended presses. */
    struct MaskOwner : KwBrushToolCallback
    {
        MaskOwner (int w, int h) : mask (KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (w, h))) { mask->fill (0); }

        KwImageAlphaByte* getMask() override { return withMask ? mask.get() : nullptr; }
        float getDabSpacing (float dabWidth) override { return std::isnan (spacing) ? KwBrushToolCallback::getDabSpacing (dabWidth) : spacing; }
        void strokeEnded (KwBrushTool*) override { ++ended; }

        KwRef<KwImageAlphaByte> mask;
        bool withMask = true;
        float spacing = std::numeric_limits<float>::quiet_NaN();   // NaN: the default
        int ended = 0;
    };

    /** The tool: diameter 40, softness 0, opacity 0.5, on a fake canvas at zoom 1. */
    struct BrushRig
    {
        explicit BrushRig (bool erase = false, int maskSide = 200)
            : owner (maskSide, maskSide), tool ("brushOnTool", {}, {}, {}, erase)
        {
            tool.setCallback (&owner);
            tool.setController (&controller);
            tool.setBrushSoftness (0.0f);
            tool.setCanvas (&canvas);
        }

        std::uint8_t at (int x, int y) const { return owner.mask->getValue (x, y); }

        FakeToolCanvas canvas;
        RecordingLayerCallback controller;
        MaskOwner owner;
        KwBrushTool tool;
    };

    bool sameMask (const KwImageAlphaByte& a, const KwImageAlphaByte& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getValue (x, y) != b.getValue (x, y))
                    return false;

        return true;
    }

    /** A software picture the tool's overlay is painted into. */
    juce::Image paintOverlayOf (KwTool& tool, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        tool.paintOverlay (g, { 0, 0, w, h });
        return image;
    }
}

TEST (KwBrushTool, AClickStampsAtThePressAndAgainAtTheRelease)
{
    for (const bool erase : { false, true })
    {
        BrushRig rig (erase);

        if (erase)
            rig.owner.mask->fill (255);

        auto e = PointerRecord::at ({ 100, 100 });
        rig.canvas.down (rig.tool, e);
        const auto afterPress = rig.at (100, 100);
        rig.canvas.up (rig.tool, e);

        // Paint: level 127, dab value 127: 63 then 63 + 63 x 192 / 255. Erase: strength 0.175.
        EXPECT_EQ (afterPress, erase ? 232 : 63) << erase;
        EXPECT_EQ (rig.at (100, 100), erase ? 209 : 110) << erase;
        EXPECT_EQ (rig.owner.ended, 1);
        EXPECT_EQ (rig.controller.renders.size(), 2u);
        EXPECT_EQ (rig.controller.renderUnion(), KwFloatRect (79, 79, 121, 121));

        // Nothing beyond the radius.
        const std::uint8_t untouched = erase ? 255 : 0;
        for (auto p : { juce::Point<int> (121, 100), juce::Point<int> (100, 79), juce::Point<int> (115, 115), juce::Point<int> (0, 0) })
            EXPECT_EQ (rig.at (p.x, p.y), untouched) << p.toString();
    }
}

TEST (KwBrushTool, ADragStampsADabEverySpacingAndRendersWhatItChanged)
{
    BrushRig rig;
    rig.canvas.stroke (rig.tool, { 100, 100 }, { { 200, 100 } });

    // Spacing 40 x 0.125 = 5: the press dab and 20 more at 105 .. 200; no closing dab.
    KwBrush brush (40, 0.0f, 0.5f);
    brush.buildDab();
    auto expected = KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (200, 200));
    expected->fill (0);

    for (int i = 0; i <= 20; ++i)
        paintBrushDab (*expected, { 100.0f + 5.0f * (float) i, 100.0f }, 127, brush);

    EXPECT_TRUE (sameMask (*rig.owner.mask, *expected));
    EXPECT_EQ (rig.controller.renderUnion(), KwFloatRect (79, 79, 221, 121));
    EXPECT_EQ (rig.tool.getStrokeBounds(), KwFloatRect (79, 79, 221, 121));
    EXPECT_EQ (rig.owner.ended, 1);

    // A drag shorter than the spacing stamps nothing until the closing dab at the release.
    BrushRig slow;
    slow.canvas.stroke (slow.tool, { 50, 50 }, { { 52, 50 }, { 54, 50 } });
    EXPECT_EQ (slow.at (50, 50), 110);   // two dabs reach the press point...
    EXPECT_EQ (slow.at (72, 50), 63);    // ...only the closing one, at 54, reaches this far
}

TEST (KwBrushTool, UnusableSpacingsFallBackToTheDefaultAndOneEventStampsAtMostTenThousandDabs)
{
    BrushRig reference;
    reference.canvas.stroke (reference.tool, { 100, 100 }, { { 200, 100 } });

    const float inf = std::numeric_limits<float>::infinity();

    for (const float spacing : { 0.0f, -3.0f, 0.05f, inf, -inf })
    {
        BrushRig rig;
        rig.owner.spacing = spacing;
        rig.canvas.stroke (rig.tool, { 100, 100 }, { { 200, 100 } });
        EXPECT_TRUE (sameMask (*rig.owner.mask, *reference.owner.mask)) << spacing;
    }

    // A 0.1-px spacing over 30000 px would be 300000 dabs: 10000 spread over the whole line.
    BrushRig far;
    far.owner.spacing = 0.1f;
    far.canvas.stroke (far.tool, { 100, 100 }, { { 30100, 100 } });
    EXPECT_EQ (far.controller.renderUnion(), KwFloatRect (79, 79, 30121, 121));
    EXPECT_GE (far.at (150, 100), 240);   // a dab every 3 px
}

TEST (KwBrushTool, WithoutAnOwnerOrAMaskNothingIsStamped)
{
    BrushRig noMask;
    noMask.owner.withMask = false;
    noMask.canvas.stroke (noMask.tool, { 100, 100 }, { { 150, 100 } });
    EXPECT_TRUE (noMask.controller.renders.empty());
    EXPECT_EQ (noMask.owner.ended, 1);

    BrushRig noOwner;
    noOwner.tool.setCallback (nullptr);
    noOwner.canvas.stroke (noOwner.tool, { 100, 100 }, { { 150, 100 } });
    noOwner.canvas.click (noOwner.tool, { 10, 10 });
    EXPECT_TRUE (noOwner.controller.renders.empty());
    EXPECT_EQ (noOwner.at (100, 100), 0);
}

TEST (KwBrushTool, PressureScalesTheLevelAndAPlainMousePaintsAtFull)
{
    const struct { float pressure; std::uint8_t centre; } cases[] = {
        { 1.0f, 63 },
        { 0.5f, 31 },      // level 63
        { 0.004f, 64 },    // level 0.51 is at most 1: x 255 gives 130, and 127 x 130 / 255 = 64
    };

    for (const auto& c : cases)
    {
        BrushRig rig;
        auto e = PointerRecord::at ({ 100, 100 });
        e.pressure = c.pressure;
        rig.canvas.down (rig.tool, e);
        EXPECT_EQ (rig.at (100, 100), c.centre) << c.pressure;
    }

    // A framework event from a plain mouse reports pressure 0: it still paints.
    juce::Component view;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent plain (source, { 100, 100 }, {}, juce::MouseInputSource::defaultPressure, 0, 0, 0, 0,
                                  &view, &view, now, { 100, 100 }, now, 1, false);
    BrushRig rig;
    rig.canvas.pointers.push_back (PointerRecord::fromMouseEvent (plain));
    rig.tool.canvasMouseDown (plain);
    rig.tool.canvasMouseUp (plain);
    EXPECT_EQ (rig.at (100, 100), 110);
}

TEST (KwBrushTool, TwoPointersPinchAndStampNothing)
{
    BrushRig rig;
    auto first = PointerRecord::at ({ 100, 100 }, 0);
    auto second = PointerRecord::at ({ 150, 100 }, 1);
    rig.canvas.down (rig.tool, first);
    rig.owner.mask->fill (0);          // forget the first finger's press dab
    rig.controller.renders.clear();
    rig.canvas.down (rig.tool, second);
    rig.canvas.drag (rig.tool, first.movedTo ({ 80, 100 }));
    rig.canvas.up (rig.tool, second);   // back to one pointer: the pinch ends
    rig.canvas.drag (rig.tool, first.movedTo ({ 60, 100 }));
    rig.canvas.up (rig.tool, first.movedTo ({ 60, 100 }));

    EXPECT_TRUE (rig.controller.renders.empty());
    EXPECT_EQ (rig.at (100, 100), 0);
    EXPECT_EQ (rig.at (60, 100), 0);
    EXPECT_EQ (rig.owner.ended, 0);

    // The next single press paints again.
    rig.canvas.click (rig.tool, { 30, 30 });
    EXPECT_EQ (rig.at (30, 30), 110);
}

TEST (KwBrushTool, TheCursorFollowsThePointerAndRepaintsOnlyItsArea)
{
    BrushRig rig;
    rig.canvas.zoom = 2.0f;
    rig.tool.setActive (true);
    EXPECT_EQ (rig.canvas.cursor, juce::MouseCursor (juce::MouseCursor::NoCursor));
    ASSERT_EQ (rig.tool.getCursorPicture().getWidth(), 160);   // 2 x 40 x zoom 2

    rig.canvas.move (rig.tool, PointerRecord::at ({ 100, 100 }));
    ASSERT_EQ (rig.canvas.repaints.size(), 1u);
    EXPECT_EQ (rig.canvas.repaints[0], juce::Rectangle<int> (59, 59, 124, 124));   // e = 41: (x - e) .. (x + 2e)

    // A smaller brush repaints the larger extent around the pointer.
    rig.canvas.clearLogs();
    rig.tool.setBrushSize (10.0f);
    ASSERT_FALSE (rig.canvas.repaints.empty());
    EXPECT_EQ (rig.canvas.repaints.back(), juce::Rectangle<int> (58, 58, 84, 84));

    // The ring is drawn centred on the pointer at half the picture's resolution.
    rig.tool.setBrushSize (40.0f);
    const auto overlay = paintOverlayOf (rig.tool, 300, 300);
    EXPECT_EQ (overlay.getPixelAt (100, 100).getAlpha(), 0);
    EXPECT_GT (overlay.getPixelAt (100 + 38, 100).getBrightness(), 0.8f);
    EXPECT_GT (overlay.getPixelAt (100, 100 - 39).getBrightness(), 0.8f);

    // Off the canvas: no cursor drawn, and a size change repaints nothing.
    rig.canvas.exit (rig.tool, PointerRecord::at ({ 100, 100 }));
    EXPECT_EQ (rig.canvas.cursor, juce::MouseCursor (juce::MouseCursor::NormalCursor));
    rig.canvas.clearLogs();
    rig.tool.setBrushSize (20.0f);
    EXPECT_TRUE (rig.canvas.repaints.empty());
    EXPECT_TRUE (paintOverlayOf (rig.tool, 300, 300).getPixelAt (100 + 38, 100).isTransparent());
}

TEST (KwBrushTool, ALargeBrushDrawsItsRingInsteadOfAHugeCursorPicture)
{
    BrushRig rig;
    rig.canvas.zoom = 16.0f;
    rig.canvas.viewWidth = 400;
    rig.canvas.viewHeight = 300;
    rig.tool.setBrushSize (400.0f);   // a ring picture would be 12800 pixels a side
    rig.tool.setActive (true);
    EXPECT_FALSE (rig.tool.getCursorPicture().isValid());
    EXPECT_EQ (rig.tool.getCursorSide(), 12800);

    // The dab-style cursor picture has a bound of its own.
    rig.tool.setOutlineCursor (false);
    rig.tool.setBrushSize (5.0f);     // 2 x 5 x 16 = 160 > 128
    EXPECT_FALSE (rig.tool.getCursorPicture().isValid());
    rig.tool.setBrushSize (3.0f);     // 96
    EXPECT_EQ (rig.tool.getCursorPicture().getWidth(), 96);

    // The drawn ring shows where a picture would: radius 30 around the pointer.
    rig.tool.setOutlineCursor (true);
    rig.canvas.zoom = 1.0f;
    rig.canvas.viewWidth = rig.canvas.viewHeight = 50;
    rig.tool.setBrushSize (30.0f);    // picture side 60 > 50: drawn
    EXPECT_FALSE (rig.tool.getCursorPicture().isValid());
    rig.canvas.move (rig.tool, PointerRecord::at ({ 100, 100 }));
    const auto overlay = paintOverlayOf (rig.tool, 200, 200);
    EXPECT_GT (overlay.getPixelAt (115, 100).getBrightness(), 0.5f);
    EXPECT_TRUE (overlay.getPixelAt (100, 100).isTransparent());
}

TEST (KwBrushTool, TheMaskShowsInRedWhilePressing)
{
    BrushRig rig;
    rig.tool.setActive (true);
    auto e = PointerRecord::at ({ 20, 20 });
    rig.canvas.down (rig.tool, e);

    auto overlay = paintOverlayOf (rig.tool, 200, 200);
    const auto pixel = overlay.getPixelAt (20, 20);
    EXPECT_EQ (pixel.getAlpha(), 63);
    EXPECT_EQ (pixel.getRed(), 255);
    EXPECT_EQ (pixel.getGreen(), 0);
    EXPECT_TRUE (overlay.getPixelAt (150, 150).isTransparent());

    rig.tool.setHideMaskOverlay (true);
    EXPECT_TRUE (paintOverlayOf (rig.tool, 200, 200).getPixelAt (20, 20).isTransparent());

    rig.tool.setHideMaskOverlay (false);
    rig.canvas.up (rig.tool, e);
    EXPECT_TRUE (paintOverlayOf (rig.tool, 200, 200).getPixelAt (20, 20).isTransparent());
}
