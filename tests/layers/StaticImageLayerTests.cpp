/*
 * Covers the layer that hands out its picture unchanged as the bottom of a stack. Each output
 * request also prepares the change mask and writes the mask and the clipped dirty rectangle back
 * into the caller's context, which is where the tests look for them.
 */
#include "layers/StaticImageLayer.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    KwRef<KwImageRgbaBytes> photo (int w, int h)
    {
        return TestPictures::makePhotoLike (w, h);
    }

    /** The number of zero bytes in the mask. */
    int zeros (const KwImageAlphaByte& mask)
    {
        // Counts over the whole buffer, so the totals expected below, such as 21 for 7 x 3, hold
        // only with one byte per pixel and no row padding.
        int n = 0;

        for (std::size_t i = 0; i < mask.getByteCount(); ++i)
            n += mask.getData()[i] == 0 ? 1 : 0;

        return n;
    }
}

TEST (StaticImageLayer, FirstRequestMakesAZeroMaskAndReturnsThePictureItself)
{
    StaticImageLayer layer;
    auto picture = photo (7, 3);
    layer.setPicture (picture);

    LayerRenderContext context;
    EXPECT_EQ (layer.getOutput (context), picture.get());
    EXPECT_FALSE (layer.isDirty());

    auto* mask = layer.getChangeMask();
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (mask->getWidth(), 7);
    EXPECT_EQ (mask->getHeight(), 3);
    EXPECT_EQ (zeros (*mask), 21);
    EXPECT_EQ (context.changeMask, mask);
    // Rectangles include their right and bottom edges, so a 7 x 3 picture ends at 6, 2.
    EXPECT_EQ (context.dirtyRect, KwFloatRect (0, 0, 6, 2)) << "an empty dirty rectangle becomes the whole picture";
}

TEST (StaticImageLayer, MaskFollowsThePictureSize)
{
    StaticImageLayer layer;
    layer.setPicture (photo (4, 4));
    LayerRenderContext context;
    layer.getOutput (context);
    auto* firstMask = layer.getChangeMask();

    layer.setPicture (photo (4, 4));
    // A fresh context for each request, because getOutput fills in the rectangle and the mask of
    // the one it is given.
    LayerRenderContext again;
    layer.getOutput (again);
    EXPECT_EQ (layer.getChangeMask(), firstMask) << "a mask of the right size is reused";

    layer.setPicture (photo (5, 2));
    LayerRenderContext resized;
    layer.getOutput (resized);
    ASSERT_NE (layer.getChangeMask(), nullptr);
    EXPECT_EQ (layer.getChangeMask()->getWidth(), 5);
    EXPECT_EQ (layer.getChangeMask()->getHeight(), 2);
}

TEST (StaticImageLayer, DirtyRectangleIsClippedBeforeTheMaskIsCleared)
{
    // With inclusive edges, 1,1 to 2,2 covers 2 x 2 = 4 bytes, and 4,2 to 9,9 is cut to 4,2 to
    // 5,3, again 4. The whole 6 x 4 picture gives 24.
    struct Case { const char* name; KwFloatRect dirty; KwFloatRect clipped; int zeroBytes; };
    const Case cases[] = {
        { "inside",          { 1, 1, 2, 2 },          { 1, 1, 2, 2 },  4 },
        { "larger",          { -5, -5, 100, 100 },    { 0, 0, 5, 3 },  24 },
        { "overhanging",     { 4, 2, 9, 9 },          { 4, 2, 5, 3 },  4 },
        { "empty",           KwFloatRect::empty(),    { 0, 0, 5, 3 },  24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StaticImageLayer layer;
        layer.setPicture (photo (6, 4));
        LayerRenderContext first;
        layer.getOutput (first);
        // The first request made the mask; filling it with 255 means that each zero found later
        // was written by the second request. That request clears its rectangle although nothing
        // marked the layer dirty.
        layer.getChangeMask()->fill (255);

        LayerRenderContext context;
        context.dirtyRect = c.dirty;
        layer.getOutput (context);
        EXPECT_EQ (context.dirtyRect, c.clipped);
        EXPECT_EQ (zeros (*layer.getChangeMask()), c.zeroBytes);
    }
}

TEST (StaticImageLayer, WithoutAPictureTheOutputIsNull)
{
    StaticImageLayer layer;
    LayerRenderContext context;
    EXPECT_EQ (layer.getOutput (context), nullptr);
    EXPECT_EQ (context.changeMask, nullptr);
    EXPECT_EQ (layer.getChangeMask(), nullptr);
    EXPECT_EQ (layer.getClassName(), "StaticImageLayer");
    // The temporary layer lives until the end of the statement, and the pointer is only compared
    // with null.
    EXPECT_NE (dynamic_cast<StaticImageLayer*> (layer.createInstance().get()), nullptr);
}
