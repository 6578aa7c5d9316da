/*
 * Exercises the RGBA picture and the byte mask as owners of pixel memory, and the per-pixel
 * operations built on them. The allocation tests cover refused sizes, a hook that makes chosen
 * allocations fail, large buffers and reference counts. The rest paint, blend, copy and clip tiny
 * pictures and compare with values that can be worked out by hand. Refusal counts are shared
 * between threads, so the tests that set them do so under a scoped guard.
 */
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using PixelColour::pack;

namespace
{
    // Alpha sits in the lowest byte of a packed colour and red in the next one, so opaque black is
    // 255 and not 0.
    constexpr std::uint32_t opaqueBlack = 0x000000FFu;
    constexpr std::uint32_t opaqueRed   = 0x0000FFFFu;
}

TEST (KwImageRgbaBytes, NewPictureIsTransparentBlackAndEmptyHasNoBuffer)
{
    KwImageRgbaBytes image (3, 2);
    ASSERT_TRUE (image.isValid());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ (image.getPixel (x, y), 0u);

    KwImageRgbaBytes empty;
    EXPECT_FALSE (empty.isValid());
    EXPECT_EQ (empty.getWidth(), 0);
    EXPECT_EQ (empty.getHeight(), 0);
}

TEST (KwImageRgbaBytes, PackedColourMatchesMemoryOrder)
{
    KwImageRgbaBytes image (1, 1);
    image.setPixel (pack (1, 2, 3, 4), 0, 0);
    // The bytes lie in memory as alpha, red, green, blue, in the same order as the arguments of
    // pack.
    const auto* p = image.getPixels();
    EXPECT_EQ (p[0], 1);
    EXPECT_EQ (p[1], 2);
    EXPECT_EQ (p[2], 3);
    EXPECT_EQ (p[3], 4);
    EXPECT_EQ (pack (255, 0, 0, 0), opaqueBlack);
}

TEST (KwImageRgbaBytes, RefusedSizesGiveEmptyPicturesOrNull)
{
    struct Case { int w, h; };
    // 65536 x 65536 is 2^32 pixels, a product that wraps to 0 in 32 bits and must still be
    // refused. The constructor reports a refusal through isValid(), while create() returns null.
    for (auto c : { Case { 0, 5 }, Case { 5, 0 }, Case { -1, 5 }, Case { 65536, 65536 }, Case { 1 << 30, 1 } })
    {
        KwImageRgbaBytes image (c.w, c.h);
        EXPECT_FALSE (image.isValid()) << c.w << "x" << c.h;
        EXPECT_EQ (KwImageRgbaBytes::create (c.w, c.h), nullptr);
        EXPECT_EQ (KwImageAlphaByte::create (c.w, c.h), nullptr);
    }

    // 16384 x 16384 is 268,435,456 pixels and passes; one more row is too much.
    EXPECT_TRUE (PixelLimits::isAcceptableSize (16384, 16384));
    EXPECT_FALSE (PixelLimits::isAcceptableSize (16384, 16385));
}

TEST (PixelLimits, RefusalHookRefusesTheAskedAllocationsOnly)
{
    {
        // Lets one allocation pass and then refuses two. Masks and pictures draw on the same
        // count, so the RGBA picture passes, and the mask and the next picture are refused.
        const PixelLimits::ScopedRefusal refusal (2, 1);
        EXPECT_NE (KwImageRgbaBytes::create (4, 4), nullptr);
        EXPECT_EQ (KwImageAlphaByte::create (4, 4), nullptr);

        KwImageRgbaBytes refused (4, 4);
        EXPECT_FALSE (refused.isValid());
        EXPECT_EQ (PixelLimits::pendingRefusals(), 0);
        EXPECT_NE (KwImageAlphaByte::create (4, 4), nullptr);

        // Arms one more refusal, which the picture inside makeSolid uses up.
        PixelLimits::refuseAllocations (1);
        auto source = TestPictures::makeSolid (3, 3, opaqueRed);
        EXPECT_EQ (source, nullptr);
        // This refusal is left unused on purpose: the end of the scope has to clear it, or it
        // would hit an allocation of a later test.
        PixelLimits::refuseAllocations (1);
    }

    EXPECT_EQ (PixelLimits::pendingRefusals(), 0);
    EXPECT_NE (KwImageRgbaBytes::create (4, 4), nullptr);
}

TEST (PixelLimits, RefusalHookCountsExactlyAcrossThreads)
{
    // The threads make 8 x 200 = 1600 attempts, more than the 500 passes and 300 refusals
    // together. Every refusal is therefore used up, whatever the interleaving.
    constexpr int threads = 8, perThread = 200, refusals = 300, passes = 500;
    std::atomic<int> refused { 0 };
    {
        const PixelLimits::ScopedRefusal refusal (refusals, passes);
        std::vector<std::thread> workers;

        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&]
            {
                for (int i = 0; i < perThread; ++i)
                    if (KwImageAlphaByte::create (8, 8) == nullptr)
                        ++refused;
            });

        // The workers are joined before the guard leaves its scope, so no attempt is made after
        // the refusals have been cleared.
        for (auto& w : workers)
            w.join();
    }

    EXPECT_EQ (refused.load(), refusals);
}

TEST (KwImageRgbaBytes, BigBuffersAreZeroedCopiedAndFreedLikeSmallOnes)
{
    // Around and above the size from which buffers are mapped on their own.
    const std::pair<int, int> sizes[] = { { 1024, 1023 }, { 1024, 1024 }, { 2100, 1000 }, { 3001, 2003 } };

    for (const auto& size : sizes)
    {
        KwImageRgbaBytes picture (size.first, size.second);
        ASSERT_TRUE (picture.isValid());

        const std::uint8_t* bytes = picture.getPixels();
        bool allZero = true;

        // The step leaves a remainder of 1 when divided by 4, so the samples go through all four
        // channels in turn. The last byte is checked separately, since the steps need not land on
        // it.
        for (std::size_t i = 0; i < picture.getByteCount(); i += 4093)
            allZero = allZero && bytes[i] == 0;

        EXPECT_TRUE (allZero && bytes[picture.getByteCount() - 1] == 0) << size.first;

        picture.fill (PixelColour::pack (200, 1, 2, 3));
        // Marks the very last pixel, so that a copy that stops short or a swap that loses the size
        // is noticed.
        picture.setPixel (0xdeadbeefu, size.first - 1, size.second - 1);
        auto copy = picture.createCopy();
        ASSERT_NE (copy, nullptr);
        EXPECT_TRUE (TestPictures::samePixels (*copy, picture)) << size.first;

        // Swapping and reallocating hand the buffers over and free them with their own sizes.
        KwImageRgbaBytes other (7, 5);
        other.swapPixels (picture);
        EXPECT_EQ (other.getPixel (size.first - 1, size.second - 1), 0xdeadbeefu);
        // With the sides exchanged the byte count stays the same, so memory that was kept without
        // clearing would still show the marker in its last pixel.
        ASSERT_TRUE (other.reallocate (size.second, size.first));
        EXPECT_EQ (other.getPixel (size.second - 1, size.first - 1), 0u);

        KwImageAlphaByte mask (size.first, size.second);
        ASSERT_TRUE (mask.isValid());
        mask.fill (9);
        EXPECT_EQ (mask.getRowPointer (size.second - 1)[size.first - 1], 9);
    }
}

TEST (KwImageRgbaBytes, GetAndReadPixelOutside)
{
    KwImageRgbaBytes image (2, 2);
    image.fill (opaqueRed);
    EXPECT_EQ (image.getPixel (-1, 0), 0u);
    EXPECT_EQ (image.getPixel (2, 0), 0u);

    // A value no pixel holds, to show that readPixel leaves its output alone outside the picture,
    // where getPixel answers 0.
    std::uint32_t out = 0x12345678u;
    image.readPixel (2, 0, out);
    EXPECT_EQ (out, 0x12345678u);
    image.readPixel (1, 1, out);
    EXPECT_EQ (out, opaqueRed);
}

TEST (KwImageRgbaBytes, CopyPixelsFromSmallerAndLarger)
{
    KwRef<KwImageRgbaBytes> big (TestPictures::makeSolid (4, 3, opaqueRed));
    KwRef<KwImageRgbaBytes> small (TestPictures::makeSolid (2, 2, opaqueBlack));

    // Only the common 2 x 2 corner is overwritten and neither picture changes size, so column 2
    // and row 2 stay red.
    big->copyPixelsFrom (*small);
    EXPECT_EQ (big->getPixel (1, 1), opaqueBlack);
    EXPECT_EQ (big->getPixel (2, 1), opaqueRed);
    EXPECT_EQ (big->getPixel (0, 2), opaqueRed);

    KwRef<KwImageRgbaBytes> other (TestPictures::makePhotoLike (5, 5));
    small->copyPixelsFrom (*other);
    EXPECT_EQ (small->getPixel (1, 1), other->getPixel (1, 1));
}

TEST (KwImageRgbaBytes, FillRectClipsAndReportsClippedRect)
{
    KwImageRgbaBytes image (4, 4);
    KwFloatRect r (2, -3, 10, 1);
    // The rectangle is passed by reference and comes back clipped, which tells the caller what was
    // really painted. Edges are inclusive: columns 2 to 3 and rows 0 to 1.
    image.fillRect (r, opaqueRed);
    EXPECT_EQ (r, KwFloatRect (2, 0, 3, 1));
    EXPECT_EQ (image.getPixel (2, 0), opaqueRed);
    EXPECT_EQ (image.getPixel (3, 1), opaqueRed);
    EXPECT_EQ (image.getPixel (1, 0), 0u);
    EXPECT_EQ (image.getPixel (2, 2), 0u);
}

TEST (KwImageRgbaBytes, FlipKeepsMiddleAndTwiceIsIdentity)
{
    KwRef<KwImageRgbaBytes> image (TestPictures::makeFromPixels (3, 1, { 1u, 2u, 3u }));
    image->flip (true);
    EXPECT_EQ (image->getPixel (0, 0), 3u);
    EXPECT_EQ (image->getPixel (1, 0), 2u);
    EXPECT_EQ (image->getPixel (2, 0), 1u);

    KwRef<KwImageRgbaBytes> photo (TestPictures::makePhotoLike (37, 29));
    // The copy owns its pixels, so it keeps the original state while photo is flipped in place.
    KwImageRgbaBytes copy (*photo);
    for (bool horizontal : { true, false })
    {
        photo->flip (horizontal);
        EXPECT_FALSE (TestPictures::samePixels (*photo, copy));
        photo->flip (horizontal);
        EXPECT_TRUE (TestPictures::samePixels (*photo, copy));
    }
}

TEST (KwImageRgbaBytes, BlendPixelTowardsEnds)
{
    const std::uint32_t p = pack (10, 20, 30, 40), c = pack (200, 100, 0, 255);
    // At 0 and 1 the result must be exact in all four channels, alpha included, with no rounding
    // error.
    EXPECT_EQ (blendPixelTowards (p, c, 0.0f), p);
    EXPECT_EQ (blendPixelTowards (p, c, 1.0f), c);
}

TEST (KwImageRgbaBytes, SampleBilinear)
{
    KwRef<KwImageRgbaBytes> image (TestPictures::makeFromPixels (2, 1, { opaqueBlack, opaqueRed }));
    // Halfway between red 0 and 255 is 127.5, which truncates to 127. Points outside the picture
    // take the nearest edge pixel.
    EXPECT_EQ (image->sampleBilinear (0.5f, 0.0f), pack (255, 127, 0, 0));
    EXPECT_EQ (image->sampleBilinear (1.0f, 0.0f), opaqueRed);
    EXPECT_EQ (image->sampleBilinear (7.0f, 3.0f), opaqueRed);
    EXPECT_EQ (image->sampleBilinear (-4.0f, -1.0f), opaqueBlack);
}

TEST (KwImageRgbaBytes, MultiplyAlphaAndPaintThroughMask)
{
    KwRef<KwImageRgbaBytes> image (TestPictures::makeSolid (2, 1, pack (200, 10, 20, 30)));
    KwRef<KwImageRgbaBytes> other (TestPictures::makeFromPixels (2, 1, { pack (128, 0, 0, 0), pack (255, 0, 0, 0) }));
    // Only alpha changes: 200 x 128 / 255 = 100.4 becomes 100, and the colour bytes are not scaled
    // with it.
    image->multiplyAlphaBy (*other);
    EXPECT_EQ (image->getPixel (0, 0), pack (100, 10, 20, 30));
    EXPECT_EQ (image->getPixel (1, 0), pack (200, 10, 20, 30));

    KwRef<KwImageRgbaBytes> canvas (TestPictures::makeSolid (3, 1, opaqueBlack));
    KwRef<KwImageAlphaByte> mask (TestPictures::makeMask (3, 1, { 0, 255, 128 }));
    canvas->paintColourThroughMask (pack (255, 255, 255, 255), *mask);
    EXPECT_EQ (canvas->getPixel (0, 0), opaqueBlack);
    EXPECT_EQ (canvas->getPixel (1, 0), 0xFFFFFFFFu);
    // alpha int(255 / 255 x 128) = 128 over opaque black: (127 x 0 + 255 x 128) / 255 = 128.
    EXPECT_EQ (canvas->getPixel (2, 0), pack (255, 128, 128, 128));
}

TEST (KwImageAlphaByte, MaskOperations)
{
    struct UnionCase { std::uint8_t v, o, expected; };
    // The union is v + o - v x o / 255: for 100 and 100 that is 200 - 39.2 = 160.8, truncated to
    // 160. It never falls below either input.
    for (auto c : { UnionCase { 255, 7, 255 }, UnionCase { 0, 77, 77 }, UnionCase { 100, 100, 160 } })
    {
        KwRef<KwImageAlphaByte> a (TestPictures::makeMask (1, 1, { c.v }));
        KwRef<KwImageAlphaByte> b (TestPictures::makeMask (1, 1, { c.o }));
        a->unionWith (*b);
        EXPECT_EQ (a->getValue (0, 0), c.expected);
    }

    KwRef<KwImageAlphaByte> a (TestPictures::makeMask (3, 1, { 0, 200, 100 }));
    KwRef<KwImageAlphaByte> b (TestPictures::makeMask (3, 1, { 255, 3, 50 }));
    KwImageAlphaByte copy (*a);
    copy.blendWith (*b, 1.0f);
    EXPECT_TRUE (TestPictures::sameBytes (copy, *b));
    KwImageAlphaByte copy0 (*a);
    copy0.blendWith (*b, 0.0f);
    EXPECT_TRUE (TestPictures::sameBytes (copy0, *a));

    // Doubling takes 200 to 400, which is clamped to 255, and 100 to 200. The inversion below
    // starts from these scaled values, hence 255 - 200 = 55.
    a->scaleNonZero (2.0f);
    EXPECT_EQ (a->getValue (0, 0), 0);
    EXPECT_EQ (a->getValue (1, 0), 255);
    EXPECT_EQ (a->getValue (2, 0), 200);

    a->invert();
    EXPECT_EQ (a->getValue (0, 0), 255);
    EXPECT_EQ (a->getValue (2, 0), 55);
}

TEST (KwImageAlphaByte, ScaleNonZeroGivesThePerByteFormulaOnEveryValueInBands)
{
    // Every byte value on each of 300 rows, so the pass runs in several bands.
    const int width = 256, height = 300;

    // A factor of 5 saturates every value from 51 up, and -1 gives negative products that must
    // clamp to 0.
    for (const float factor : { 0.0f, 0.37f, 1.0f, 1.9f, 5.0f, -1.0f })
    {
        auto mask = KwImageAlphaByte::create (width, height);
        ASSERT_NE (mask, nullptr);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x + y) & 255);

        mask->scaleNonZero (factor);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const int v = (x + y) & 255;
                const int expected = v == 0 ? 0 : PixelColour::clampByteFromFloat (static_cast<float> (v) * factor);
                ASSERT_EQ (mask->getRowPointer (y)[x], expected) << "factor " << factor << " value " << v;
            }
    }
}

TEST (KwImageAlphaByte, GreyFromRgbaIgnoresAlpha)
{
    // The alpha of 0 would pull the result down if it took part. On the way back the grey goes
    // into all three colours and alpha becomes 255.
    KwRef<KwImageRgbaBytes> rgba (TestPictures::makeFromPixels (1, 1, { pack (0, 255, 255, 254) }));
    KwImageAlphaByte grey (*rgba);
    EXPECT_EQ (grey.getValue (0, 0), 254);

    KwImageRgbaBytes back (1, 1);
    back.setFromMask (grey);
    EXPECT_EQ (back.getPixel (0, 0), pack (255, 254, 254, 254));
}

TEST (KwSmartPtr, ReferenceCountingAcrossHolders)
{
    auto* raw = new KwImageRgbaBytes (2, 2);
    EXPECT_EQ (raw->getReferenceCount(), 1);
    {
        // adopt takes over the reference that new started with, so the count stays at 1, while
        // share adds one of its own. From here the handles own the picture and raw must not be
        // deleted by hand.
        auto first = KwRef<KwImageRgbaBytes>::adopt (raw);
        auto second = first;
        EXPECT_EQ (raw->getReferenceCount(), 2);
        auto third = KwRef<KwImageRgbaBytes>::share (raw);
        EXPECT_EQ (raw->getReferenceCount(), 3);
        third.reset();
        second = KwRef<KwImageRgbaBytes>();
        EXPECT_EQ (raw->getReferenceCount(), 1);
        // Moving hands the reference over without touching the count and leaves the source handle
        // empty.
        auto moved = std::move (first);
        EXPECT_EQ (raw->getReferenceCount(), 1);
        EXPECT_FALSE (first);
    }
}
