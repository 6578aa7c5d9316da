/*
 * Checks the pixels and return values produced by resampling colour pictures and 8-bit masks
 * through resize, resampleRect, scaleToFill and resampleAfterPixelStep. Expected values come from
 * tables worked by hand, from one-pixel calls such as sampleBilinear and sample, from a slow
 * reference built on ResampleCore's taps, or from a second run under other settings. The helpers
 * build small or seeded inputs, so a failure repeats exactly. resize works in place, so tests that
 * need the original afterwards copy the picture first. The band limit and the wide-vector switch
 * outlive a single call, so tests that change them put them back before the next check relies on
 * them.
 */
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/filters/Resample.h"
#include "imaging/filters/ResampleCore.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using PixelColour::pack;

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;
    using Mask = KwRef<KwImageAlphaByte>;

    /** A 2 x 2 picture whose red channel is 0, 101 / 200, 41; the other bytes vary per channel. */
    Rgba twoByTwo()
    {
        // pack takes alpha first, then red, green and blue, and pixels are listed row by row.
        // Every alpha is 255, so a blend of these pixels has to stay opaque.
        return TestPictures::makeFromPixels (2, 2, { pack (255, 0, 10, 255), pack (255, 101, 20, 0),
                                                     pack (255, 200, 30, 0), pack (255, 41, 40, 255) });
    }

    // Fills a mask from a linear congruential generator, so equal sizes and seeds give equal bytes
    // on every run. The arithmetic is unsigned and wraps modulo 2^32, which C++ defines.
    Mask noiseMask (int w, int h, std::uint32_t seed)
    {
        auto mask = KwImageAlphaByte::create (w, h);
        std::uint32_t s = seed * 2654435761u + 1;

        for (std::size_t i = 0; i < mask->getByteCount(); ++i)
        {
            // The byte is taken from the top of the state because the low bits of such a generator
            // repeat after very short cycles and would put visible patterns into the mask.
            s = s * 1664525u + 1013904223u;
            mask->getData()[i] = static_cast<std::uint8_t> (s >> 24);
        }

        return mask;
    }

    // Reads row by row from the top left, the order in which the expected tables are written.
    std::vector<int> redChannel (const KwImageRgbaBytes& image)
    {
        std::vector<int> values;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                values.push_back (PixelColour::red (image.getPixel (x, y)));

        return values;
    }

    std::vector<int> bytesOf (const KwImageAlphaByte& mask)
    {
        // Two pointers cannot become a list of ints, so the braces pick the iterator-range
        // constructor and each byte is widened to an int. Failures then print numbers rather than
        // characters.
        return { mask.getData(), mask.getData() + mask.getByteCount() };
    }

    /** Restores the default band count when a test ends. */
    struct BandLimit
    {
        // Has to be a named local: an unnamed temporary would be destroyed at the end of its own
        // statement and lift the limit before any resampling ran. The destructor also runs when an
        // ASSERT leaves the test early.
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };
}

// Trace of the second bilinear row, source y = 0.5: at x = 0.5 the upper row gives 50 and the
// lower (200 + 41) / 2 = 120.5, cut to 120, so the pixel is (50 + 120) / 2 = 85. Blending without
// the first cuts would give 85.5. At x = 1.5 there is no column to the right, so column 1 stands
// alone.
TEST (Resample, RgbaTwoByTwoToFourByFourByHand)
{
    const auto source = twoByTwo();

    struct Case { int type; std::vector<int> red; };
    const Case cases[] = {
        // kx = 2 / 4: source x = 0, 0.5, 1, 1.5
        { ResampleType::nearest,     { 0, 0, 101, 101,   0, 0, 101, 101,   200, 200, 41, 41,   200, 200, 41, 41 } },
        // Each blend truncates: 101 x 0.5 = 50.5 gives 50, and the middle row mixes the truncated rows.
        { ResampleType::bilinear,    { 0, 50, 101, 101,   100, 85, 71, 71,   200, 120, 41, 41,   200, 120, 41, 41 } },
        { ResampleType::bilinearRgbaOnly, { 0, 50, 101, 101,   100, 85, 71, 71,   200, 120, 41, 41,   200, 120, 41, 41 } },
        // Boxes [0, 0.5) and [0.5, 1) both count source column 0 only.
        { ResampleType::areaAverage, { 0, 0, 101, 101,   0, 0, 101, 101,   200, 200, 41, 41,   200, 200, 41, 41 } },
        { ResampleType::automatic,   { 0, 50, 101, 101,   100, 85, 71, 71,   200, 120, 41, 41,   200, 120, 41, 41 } },
        { 7,                         std::vector<int> (16, 0) },
    };

    for (const auto& c : cases)
    {
        KwImageRgbaBytes dest (4, 4);
        // For colour pictures the right and bottom edges name the last pixel: { 0, 0, 1, 1 } spans
        // two columns and { 0, 0, 3, 3 } four, hence the ratio 2 / 4. Mask rectangles are measured
        // differently, as right minus left.
        resampleRect (dest, *source.get(), { 0, 0, 1, 1 }, { 0, 0, 3, 3 }, c.type);
        EXPECT_EQ (redChannel (dest), c.red) << "type " << c.type;

        // Type 7 matches no resampler, so with unequal spans the new picture keeps its zero bytes,
        // alpha included, and the opacity check cannot apply to it.
        if (c.type != 7)
        {
            EXPECT_EQ (PixelColour::alpha (dest.getPixel (1, 1)), 255) << "type " << c.type;
        }
    }
}

TEST (Resample, MaskTwoByTwoToFourByFourByHand)
{
    const Mask source = TestPictures::makeMask (2, 2, { 0, 101, 200, 41 });

    struct Case { int type; std::vector<int> values; };
    const Case cases[] = {
        { ResampleType::nearest,     { 0, 0, 101, 101,   0, 0, 101, 101,   200, 200, 41, 41,   200, 200, 41, 41 } },
        // 8-bit weights with + 127: (0 x 128 + 101 x 128 + 127) >> 8 = 50.
        { ResampleType::bilinear,    { 0, 50, 101, 101,   100, 85, 71, 71,   200, 120, 41, 41,   200, 120, 41, 41 } },
        { ResampleType::areaAverage, { 0, 0, 101, 101,   0, 0, 101, 101,   200, 200, 41, 41,   200, 200, 41, 41 } },
        { ResampleType::automatic,   { 0, 50, 101, 101,   100, 85, 71, 71,   200, 120, 41, 41,   200, 120, 41, 41 } },
        { ResampleType::bilinearRgbaOnly, std::vector<int> (16, 0) },
    };

    for (const auto& c : cases)
    {
        // resize replaces the mask's contents, so each case starts from its own copy. For
        // bilinearRgbaOnly it still returns true: the mask takes the new size, but no pixels are
        // drawn and the 16 bytes are zero.
        Mask m = source.get()->createCopy();
        ASSERT_TRUE (resize (*m.get(), 4, 4, c.type));
        EXPECT_EQ (bytesOf (*m.get()), c.values) << "type " << c.type;
    }
}

TEST (Resample, MaskSampleKindsAndCubicKernel)
{
    // These are the values of the Catmull-Rom cubic: 1 at the centre, 0 at the other whole
    // distances, negative between 1 and 2. Halfway between pixels the four weights are -0.0625,
    // 0.5625, 0.5625 and -0.0625, which add up to 1, so flat areas keep their value.
    EXPECT_FLOAT_EQ (cubicKernel (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (cubicKernel (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (cubicKernel (-2.0f), 0.0f);
    EXPECT_FLOAT_EQ (cubicKernel (0.5f), 0.5625f);
    EXPECT_FLOAT_EQ (cubicKernel (-1.5f), -0.0625f);

    const Mask m = TestPictures::makeMask (4, 2, { 0, 0, 100, 100,
                                                   7, 8, 9, 10 });
    const auto& mask = *m.get();

    // Bicubic between 0 and 100 with the -0.0625 lobes: 56.25 - 6.25 = 50.
    EXPECT_EQ (sample (mask, 1.5f, 0.0f, ResampleType::bicubicForMasks), 50);
    // A type outside the named ones still returns a pixel. At whole coordinates nearest, bilinear
    // and cubic all agree on 9, so this line does not fix which of them answers.
    EXPECT_EQ (sample (mask, 2.0f, 1.0f, 99), 9);

    // Nearest reads index int(width x y + x); past the buffer it reads 0.
    EXPECT_EQ (sample (mask, 1.0f, 1.0f, ResampleType::nearest), 8);
    EXPECT_EQ (sample (mask, 5.0f, 0.0f, ResampleType::nearest), 8);
    EXPECT_EQ (sample (mask, 0.0f, 2.0f, ResampleType::nearest), 0);

    // Clamped nearest.
    EXPECT_EQ (sample (mask, 9.0f, -3.0f, ResampleType::areaAverage), 100);

    // Bilinear at and past the right edge stays on the row's last byte instead of reading the next
    // row; before the left edge it does not extrapolate.
    EXPECT_EQ (sample (mask, 3.0f, 0.0f, ResampleType::bilinear), 100);
    EXPECT_EQ (sample (mask, 4.0f, 0.0f, ResampleType::bilinear), 100);
    EXPECT_EQ (sample (mask, 3.5f, 1.0f, ResampleType::bilinear), 10);
    EXPECT_EQ (sample (mask, -0.5f, 1.0f, ResampleType::bilinear), 7);
    // Rows 100 and (9 x 128 + 10 x 128 + 127) >> 8 = 9, then (9 x 128 + 100 x 128 + 127) >> 8 = 54.
    EXPECT_EQ (sample (mask, 2.5f, 0.5f, ResampleType::bilinear), 54);
}

TEST (Resample, BilinearMatchesSampleBilinearEverywhere)
{
    const Rgba source = TestPictures::makePhotoLike (37, 23, 5);
    KwImageRgbaBytes dest (64, 41);
    resampleRect (dest, *source.get(), source.get()->getFullRect(), dest.getFullRect(), ResampleType::bilinear);

    // The reference must round as the resampler does, so the ratio is formed first and then
    // multiplied by x or y. 37 / 64 is exact in a float but 23 / 41 is not, and another order of
    // operations could shift a weight enough to change a byte.
    const float kx = 37.0f / 64.0f, ky = 23.0f / 41.0f;

    for (int y = 0; y < dest.getHeight(); ++y)
        for (int x = 0; x < dest.getWidth(); ++x)
            ASSERT_EQ (dest.getPixel (x, y), source.get()->sampleBilinear (static_cast<float> (x) * kx, static_cast<float> (y) * ky)) << x << "," << y;
}

TEST (Resample, ResizeScalesWithPixelCountsPlusOne)
{
    const Rgba photo = TestPictures::makePhotoLike (3000, 2000, 3);
    const Rgba original = photo.get()->createCopy();
    // Stays valid across the resize, which changes the picture object itself and does not hand
    // back a new one.
    KwImageRgbaBytes* image = photo.get();

    ASSERT_TRUE (resize (*image, 1501, 1000, ResampleType::bilinear));
    ASSERT_EQ (image->getWidth(), 1501);
    ASSERT_EQ (image->getHeight(), 1000);

    // The ratio divides whole pixel counts, 3000 / 1501, not last index by last index. Column 1500
    // therefore reads source x of about 2998.0; with 2999 / 1500 it would read 2999. The first,
    // middle and last columns make such a drift show up.
    for (int x : { 0, 1, 2, 750, 1499, 1500 })
        for (int y : { 0, 1, 999 })
            EXPECT_EQ (image->getPixel (x, y), original.get()->sampleBilinear (static_cast<float> (x) * (3000.0f / 1501.0f), static_cast<float> (y) * 2.0f))
                << x << "," << y;
}

TEST (Resample, EqualSpansCopyForEveryType)
{
    const Rgba photo = TestPictures::makePhotoLike (9, 7, 2);
    const Mask mask = noiseMask (9, 7, 4);

    // With equal spans the pixels are copied whatever the type, even for numbers that name no
    // resampler. In the unequal hand-worked case an unknown type draws nothing, so the test for
    // equal spans has to come before the choice by type.
    for (int type : { 0, 1, 2, 3, 4, 5, 50, 99 })
    {
        KwImageRgbaBytes image (9, 7);
        resampleRect (image, *photo.get(), photo.get()->getFullRect(), image.getFullRect(), type);
        EXPECT_TRUE (TestPictures::samePixels (image, *photo.get())) << "type " << type;

        KwImageAlphaByte m (9, 7);
        // Mask spans are right minus left, so the whole 9 x 7 mask is { 0, 0, 9, 7 }, whereas
        // getFullRect serves the colour picture above.
        resampleRect (m, *mask.get(), { 0, 0, 9, 7 }, { 0, 0, 9, 7 }, type);
        EXPECT_TRUE (TestPictures::sameBytes (m, *mask.get())) << "type " << type;

        Rgba resized = photo.get()->createCopy();
        // Type 50 is held to copying only through resampleRect; resize is not asked to keep the
        // pixels for it.
        if (type != 50)
        {
            ASSERT_TRUE (resize (*resized.get(), 9, 7, type));
            EXPECT_TRUE (TestPictures::samePixels (*resized.get(), *photo.get())) << "type " << type;
        }
    }
}

TEST (Resample, ReallocateOnlyGivesZeroBytesOfTheNewSize)
{
    // Starts with every byte at 0xff, so any old content left behind would differ from the zero
    // bytes of a newly made picture.
    Rgba image = TestPictures::makeSolid (5, 5, 0xffffffffu);
    ASSERT_TRUE (resize (*image.get(), 8, 3, ResampleType::reallocateOnly));
    EXPECT_TRUE (TestPictures::samePixels (*image.get(), KwImageRgbaBytes (8, 3)));

    Mask mask = noiseMask (5, 5, 1);
    ASSERT_TRUE (resize (*mask.get(), 2, 9, ResampleType::reallocateOnly));
    EXPECT_TRUE (TestPictures::sameBytes (*mask.get(), KwImageAlphaByte (2, 9)));
}

// 31 x 17 enlarges both sides of the 20 x 12 source. 13 x 17 narrows it but makes it taller, which
// shows that one shrinking side is enough for automatic to choose the area average.
TEST (Resample, AutomaticPicksBilinearToEnlargeAndAreaToShrink)
{
    const Mask source = noiseMask (20, 12, 9);

    auto resized = [&] (int w, int h, int type)
    {
        Mask m = source.get()->createCopy();
        // EXPECT is needed here, since a failing ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE (resize (*m.get(), w, h, type));
        return m;
    };

    // The masks returned by the lambda are temporaries that live until the end of the full
    // expression, so the references taken from them hold for the whole comparison.
    EXPECT_TRUE (TestPictures::sameBytes (*resized (31, 17, 4).get(), *resized (31, 17, 1).get()));
    EXPECT_TRUE (TestPictures::sameBytes (*resized (13, 17, 4).get(), *resized (13, 17, 3).get()));
    // Keeps the line above meaningful: if bilinear and area average agreed on this input, matching
    // type 3 would say nothing about which one automatic chose.
    EXPECT_FALSE (TestPictures::sameBytes (*resized (13, 17, 1).get(), *resized (13, 17, 3).get()));

    const Rgba photo = TestPictures::makePhotoLike (20, 12, 9);
    auto resizedRgba = [&] (int w, int h, int type)
    {
        Rgba image = photo.get()->createCopy();
        EXPECT_TRUE (resize (*image.get(), w, h, type));
        return image;
    };

    EXPECT_TRUE (TestPictures::samePixels (*resizedRgba (31, 17, 4).get(), *resizedRgba (31, 17, 1).get()));
    EXPECT_TRUE (TestPictures::samePixels (*resizedRgba (13, 17, 4).get(), *resizedRgba (13, 17, 3).get()));
}

TEST (Resample, AreaAverageTruncatesAndCountsPixelsOutsideAsTransparentBlack)
{
    // 4 x 4 into 2 x 2: each destination pixel is the truncated mean of a 2 x 2 box.
    const Mask mask = TestPictures::makeMask (4, 4, { 0, 1, 10, 10,
                                                      2, 3, 10, 11,
                                                      255, 255, 0, 0,
                                                      255, 254, 0, 1 });
    KwImageAlphaByte small (2, 2);
    // Sums and means per box: 6 / 4 = 1.5 gives 1, 41 / 4 = 10.25 gives 10, 1019 / 4 = 254.75
    // gives 254 and 1 / 4 gives 0. Rounding to nearest would turn the first into 2 and the third
    // into 255.
    resampleRect (small, *mask.get(), { 0, 0, 4, 4 }, { 0, 0, 2, 2 }, ResampleType::areaAverage);
    EXPECT_EQ (bytesOf (small), (std::vector<int> { 1, 10, 254, 0 }));

    // A source box reaching one pixel left of and above a 2 x 2 picture: 9 counted, 4 inside.
    const Rgba grey = TestPictures::makeSolid (2, 2, pack (255, 200, 200, 200));
    KwImageRgbaBytes one (1, 1);
    // The colour rectangle from -1 to 1 includes both ends, so the box is 3 x 3. Pixels outside
    // add nothing but still count in the divisor: 255 x 4 / 9 = 113.3 gives 113 and 200 x 4 / 9 =
    // 88.9 gives 88.
    resampleRect (one, *grey.get(), { -1, -1, 1, 1 }, { 0, 0, 0, 0 }, ResampleType::areaAverage);
    EXPECT_EQ (one.getPixel (0, 0), pack (113, 88, 88, 88));
}

TEST (Resample, DegenerateSizesAndRectangles)
{
    const Rgba photo = TestPictures::makePhotoLike (7, 5, 1);
    const Mask mask = noiseMask (7, 5, 1);

    // Refused sizes leave the picture as it was.
    for (auto size : { std::pair<int, int> { 0, 4 }, { 4, 0 }, { -3, 2 }, { 1 << 20, 1 << 20 } })
    {
        // The last size asks for 2^40 pixels. That product is 0 in 32-bit unsigned arithmetic, so
        // a size check made in 32 bits could let it through.
        EXPECT_FALSE (resize (*photo.get(), size.first, size.second, 1));
        EXPECT_FALSE (resize (*mask.get(), size.first, size.second, 1));
    }

    EXPECT_EQ (photo.get()->getWidth(), 7);
    EXPECT_EQ (mask.get()->getHeight(), 5);

    // Every type through single rows and columns, in both directions.
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 1 }, { 1, 2 }, { 13, 3 } };

    // resize has to return true for every type and pair of sizes here, including types that draw
    // nothing for one of the two picture kinds. One-pixel rows and columns matter because a blend
    // has no second neighbour to read there.
    for (int type : { 0, 1, 2, 3, 4, 5, 99 })
        for (auto from : sizes)
            for (auto to : sizes)
            {
                Rgba image = TestPictures::makePhotoLike (from.first, from.second, 3);
                ASSERT_TRUE (resize (*image.get(), to.first, to.second, type));
                EXPECT_EQ (image.get()->getWidth(), to.first);

                Mask m = noiseMask (from.first, from.second, 3);
                ASSERT_TRUE (resize (*m.get(), to.first, to.second, type));
                EXPECT_EQ (m.get()->getHeight(), to.second);
            }

    // Rectangles outside the destination, inverted or not finite draw nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting NaN or 1e30 to int is undefined in C++, so rectangles like these have to be
    // rejected or clamped as floats, before any edge becomes an index.
    for (auto rect : { KwFloatRect { 50, 50, 60, 60 }, KwFloatRect { -9, -9, -2, -2 }, KwFloatRect { 3, 3, 1, 1 },
                       KwFloatRect { 0, 0, nan, 4 }, KwFloatRect { 0, 0, 1e30f, 3 } })
    {
        for (int type : { 0, 1, 3 })
        {
            KwImageRgbaBytes dest (4, 4);
            // Each rectangle is tried first as the destination and then as the source, since the
            // two are turned into pixel ranges separately. The loop passes when the calls return;
            // the bytes are not compared.
            resampleRect (dest, *photo.get(), { 0, 0, 2, 2 }, rect, type);
            resampleRect (dest, *photo.get(), rect, { 0, 0, 1, 3 }, type);

            KwImageAlphaByte m (4, 4);
            resampleRect (m, *mask.get(), { 0, 0, 2, 2 }, rect, type);
            resampleRect (m, *mask.get(), rect, { 0, 0, 1, 3 }, type);
        }
    }
}

namespace
{
    /** The area average of src at width x height, each row made on its own from its boxes.
        A mask maps a column as (x x source width) / width, a colour picture as x x the ratio.
    */
    template <int Channels, class Picture>
    std::vector<std::uint8_t> areaAverageRowByRow (const Picture& src, int width, int height)
    {
        const float kx = static_cast<float> (src.getWidth()) / static_cast<float> (width);
        const float ky = static_cast<float> (src.getHeight()) / static_cast<float> (height);
        // The two formulas are equal on paper but round differently. A box edge that lands just
        // above or just below a whole number takes in a different set of pixels, so each picture
        // kind must use its own order of operations. Rows use the ratio for both kinds.
        auto sourceX = [&] (int x)
        {
            return Channels == 1 ? static_cast<float> (x) * static_cast<float> (src.getWidth()) / static_cast<float> (width)
                                 : static_cast<float> (x) * kx;
        };
        std::vector<ResampleCore::AreaTap> columns;

        // The box of column x ends at sourceX (x + 1), the very value the next box starts from, so
        // neighbouring boxes meet without a gap. Column taps do not depend on the row and are made
        // once.
        for (int x = 0; x < width; ++x)
            columns.push_back (ResampleCore::areaTap (sourceX (x), sourceX (x + 1), src.getWidth()));

        const auto rowBytes = static_cast<std::size_t> (width) * Channels;
        std::vector<std::uint8_t> bytes (rowBytes * static_cast<std::size_t> (height));

        // Each row gets its own vertical tap and is averaged from the source afresh, with nothing
        // carried over from the row before. That independence is what makes the result usable as a
        // reference for passes that share work between rows.
        for (int y = 0; y < height; ++y)
            ResampleCore::areaAverageRow<Channels> (src, columns.data(), width,
                                                    ResampleCore::areaTap (static_cast<float> (y) * ky, static_cast<float> (y + 1) * ky, src.getHeight()),
                                                    bytes.data() + rowBytes * static_cast<std::size_t> (y));
        return bytes;
    }

    // Packs the rows tightly, width x Channels bytes each, taking every row's start from
    // getRowPointer. The result has the same layout as areaAverageRowByRow, so the two vectors can
    // be compared directly.
    template <int Channels, class Picture>
    std::vector<std::uint8_t> rowsOf (const Picture& picture)
    {
        std::vector<std::uint8_t> bytes;

        for (int y = 0; y < picture.getHeight(); ++y)
            bytes.insert (bytes.end(), picture.getRowPointer (y), picture.getRowPointer (y) + picture.getWidth() * Channels);

        return bytes;
    }
}

// A destination narrower but far taller than its source (a texture put under a picture one
// pixel wide) gives runs of rows the same source box: each row holds the average of its own box.
TEST (Resample, AreaAverageIntoAFarTallerPictureAveragesEachRowsOwnBox)
{
    const Rgba photo = TestPictures::makePhotoLike (37, 23, 3);
    const Mask mask = noiseMask (37, 23, 3);

    for (const int bands : { 1, 0 })
    {
        BandLimit limit (bands);

        // At 1 x 3000 a source row covers about 130 destination rows: row 129 ends at 130 x 23 /
        // 3000 = 0.997, so rows 0 to 129 all count source row 0 alone, while row 130 straddles
        // rows 0 and 1.
        for (const auto& [width, height] : { std::pair { 1, 3000 }, std::pair { 3, 97 }, std::pair { 20, 61 }, std::pair { 36, 5000 } })
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", bands " + juce::String (bands));

            Rgba image = photo->createCopy();
            ASSERT_TRUE (resize (*image, width, height, ResampleType::areaAverage));
            EXPECT_TRUE (rowsOf<4> (*image) == (areaAverageRowByRow<4> (*photo, width, height)));

            Mask m = mask->createCopy();
            ASSERT_TRUE (resize (*m, width, height, ResampleType::areaAverage));
            EXPECT_TRUE (rowsOf<1> (*m) == (areaAverageRowByRow<1> (*mask, width, height)));
        }
    }
}

// A destination wider than the run of columns a pass works on at once (ResampleCore::
// chunkColumns) holds, pixel for pixel, what the one-pixel rules give: runs end at odd columns,
// at the edges of a rectangle that starts inside the picture, and at the picture's own edge.
TEST (Resample, WideDestinationsEqualThePixelRuleAcrossEveryRunOfColumns)
{
    const int run = ResampleCore::chunkColumns;
    const Rgba photo = TestPictures::makePhotoLike (37, 5, 4);
    const Mask mask = noiseMask (37, 5, 4);

    for (const int bands : { 1, 0 })
    {
        BandLimit limit (bands);

        // Counted from column 0, the first width leaves a last run of a single column and the
        // second leaves 17 columns after two full runs, so both short tails and the joins between
        // runs are covered.
        for (const auto& [width, height] : { std::pair { run + 1, 2 }, std::pair { 2 * run + 17, 3 } })
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", bands " + juce::String (bands));
            const float kx = 37.0f / static_cast<float> (width), ky = 5.0f / static_cast<float> (height);

            KwImageRgbaBytes bilinear (width, height);
            ASSERT_TRUE (resampleRect (bilinear, *photo, photo->getFullRect(), bilinear.getFullRect(), ResampleType::bilinear));
            Mask maskBilinear = mask->createCopy();
            ASSERT_TRUE (resize (*maskBilinear, width, height, ResampleType::bilinear));
            // Mismatches are counted and checked once, so a wrong run of columns is reported as
            // one number and not as thousands of separate failures.
            int differing = 0;

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const float fx = static_cast<float> (x) * kx, fy = static_cast<float> (y) * ky;
                    differing += bilinear.getPixel (x, y) != photo->sampleBilinear (fx, fy);
                    // The mask multiplies by the source size before dividing, while the colour
                    // picture above uses the ready-made ratio. Swapping the two can change a
                    // weight through float rounding.
                    const float maskX = static_cast<float> (x) * 37.0f / static_cast<float> (width);
                    const float maskY = static_cast<float> (y) * 5.0f / static_cast<float> (height);
                    differing += maskBilinear->getRowPointer (y)[x] != sample (*mask, maskX, maskY, ResampleType::bilinear);
                }

            EXPECT_EQ (differing, 0);

            // Area averages of a source wider still.
            const Rgba wide = TestPictures::makePhotoLike (width + 2 * run + 3, height + 2, 6);
            // The source is more than two runs wider than the destination, so the columns feeding
            // one destination run are spread over more than a run of source columns.
            const Mask wideMask = noiseMask (width + 2 * run + 3, height + 2, 6);
            Rgba area = wide->createCopy();
            ASSERT_TRUE (resize (*area, width, height, ResampleType::areaAverage));
            EXPECT_TRUE (rowsOf<4> (*area) == (areaAverageRowByRow<4> (*wide, width, height)));
            Mask maskArea = wideMask->createCopy();
            ASSERT_TRUE (resize (*maskArea, width, height, ResampleType::areaAverage));
            EXPECT_TRUE (rowsOf<1> (*maskArea) == (areaAverageRowByRow<1> (*wideMask, width, height)));
        }
    }

    // A rectangle starting inside a wide picture and running past its right edge: the columns
    // left of it keep their bytes, those in it take the nearest source pixel.
    KwImageAlphaByte out (2 * run + 5, 2);
    // The value 7 marks columns that must not be written. A zero fill would not tell an untouched
    // byte from one that had been cleared.
    std::memset (out.getData(), 7, out.getByteCount());
    // Starts the rectangle three columns before the end of the first run. The picture ends run + 8
    // columns later, well inside the 3 x run span, so the right side is clipped while the ratio
    // stays 37 / (3 x run).
    const int left = run - 3;
    ASSERT_TRUE (resampleRect (out, *mask, { 0.0f, 0.0f, 37.0f, 5.0f }, { float (left), 0.0f, float (left + 3 * run), 2.0f }, ResampleType::nearest));
    int differing = 0;

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < out.getWidth(); ++x)
        {
            const float fx = static_cast<float> (x - left) * 37.0f / static_cast<float> (3 * run);
            // The two rows read source y = 0 and 2.5; nearest cuts the fraction, so the second
            // comes from source row 2.
            const float fy = static_cast<float> (y) * 5.0f / 2.0f;
            const int expected = x < left ? 7 : mask->getRowPointer (static_cast<int> (fy))[static_cast<int> (fx)];
            differing += out.getRowPointer (y)[x] != expected;
        }

    EXPECT_EQ (differing, 0);
}

TEST (Resample, BandsGiveTheSameBytes)
{
    const Rgba photo = TestPictures::makePhotoLike (301, 197, 8);
    const Mask mask = noiseMask (301, 197, 8);

    auto run = [&] (int bands)
    {
        // Lives until the lambda returns, so the limit covers every resample of this pass and is
        // back to the default before the next pass sets its own.
        BandLimit limit (bands);
        std::vector<Rgba> images;
        std::vector<Mask> masks;

        for (int type : { 0, 1, 3 })
            for (auto size : { std::pair<int, int> { 517, 333 }, { 140, 90 } })
            {
                images.push_back (Rgba::adopt (new KwImageRgbaBytes (size.first, size.second)));
                resampleRect (*images.back().get(), *photo.get(), photo.get()->getFullRect(), images.back().get()->getFullRect(), type);
            }

        for (int type : { 0, 1, 2, 3 })
            for (auto size : { std::pair<int, int> { 517, 333 }, { 140, 90 } })
            {
                masks.push_back (mask.get()->createCopy());
                resize (*masks.back().get(), size.first, size.second, type);
            }

        return std::make_pair (images, masks);
    };

    const auto one = run (1);
    const auto many = run (0);

    // Both passes append in the same order, so index i stands for the same type and size in each:
    // i = 3 is type 1 at 140 x 90. A difference here means that a pixel depends on where the bands
    // were cut.
    for (std::size_t i = 0; i < one.first.size(); ++i)
        EXPECT_TRUE (TestPictures::samePixels (*one.first[i].get(), *many.first[i].get())) << i;

    for (std::size_t i = 0; i < one.second.size(); ++i)
        EXPECT_TRUE (TestPictures::sameBytes (*one.second[i].get(), *many.second[i].get())) << i;
}

// The mask's bilinear resample (each source row mixed across once a band, the rows then mixed
// down in vectors) gives, pixel for pixel, the bytes of the one-pixel bilinear sample it is
// built from: whole masks and rectangles inside bigger ones, enlarged by many ratios and
// reduced, with one, two and many bands, on every vector path.
TEST (Resample, MaskBilinearEqualsThePixelSampleForEveryRatioBandAndPath)
{
    struct Case
    {
        int srcW, srcH, dstW, dstH;
        int sl = 0, st = 0, sw = 0, sh = 0, dl = 0, dt = 0, dw = 0, dh = 0;   // zero spans: the whole pictures
    };

    const Case cases[] = {
        { 150, 100, 600, 400 },  { 150, 100, 300, 200 },  { 100, 60, 370, 222 },  { 33, 21, 301, 77 },
        { 1, 1, 17, 9 },         { 1, 7, 40, 30 },        { 9, 1, 61, 5 },        { 301, 197, 517, 333 },
        { 200, 120, 77, 51 },    { 64, 64, 63, 200 },     { 17, 15, 18, 16 },
        { 40, 30, 300, 200, 3, 2, 20, 15, 7, 5, 150, 110 },        // a rectangle into a rectangle
        { 40, 30, 120, 90, 5, 4, 30, 20, -10, -7, 200, 140 },      // running past every edge
    };

    auto reference = [] (const KwImageAlphaByte& src, KwImageAlphaByte& dst, const Case& c)
    {
        const int sw = c.sw > 0 ? c.sw : c.srcW, sh = c.sh > 0 ? c.sh : c.srcH;
        const int dw = c.dw > 0 ? c.dw : c.dstW, dh = c.dh > 0 ? c.dh : c.dstH;

        // The span sets the ratio as right minus left, yet the column and row at the far edge are
        // drawn too when they lie inside the picture: top 5 with height 110 fills rows 5 to 115.
        // Whole-picture cases are cut back to the last row by the min.
        for (int y = std::max (0, c.dt); y <= std::min (c.dstH - 1, c.dt + dh); ++y)
            for (int x = std::max (0, c.dl); x <= std::min (c.dstW - 1, c.dl + dw); ++x)
            {
                // Clipping must not move the mapping, so the distance is measured from the
                // rectangle's own left edge even when that lies outside. In the last case column 0
                // is 10 columns in: 5 + 10 x 30 / 200 = 6.5.
                const float fx = static_cast<float> (c.sl) + static_cast<float> (x - c.dl) * static_cast<float> (sw) / static_cast<float> (dw);
                const float fy = static_cast<float> (c.st) + static_cast<float> (y - c.dt) * static_cast<float> (sh) / static_cast<float> (dh);
                dst.getRowPointer (y)[x] = sample (src, fx, fy, ResampleType::bilinear);
            }
    };

    std::uint32_t seed = 1;

    for (const auto& c : cases)
    {
        const Mask source = noiseMask (c.srcW, c.srcH, ++seed);
        const KwFloatRect from = c.sw > 0 ? KwFloatRect { float (c.sl), float (c.st), float (c.sl + c.sw), float (c.st + c.sh) }
                                          : KwFloatRect { 0.0f, 0.0f, float (c.srcW), float (c.srcH) };
        KwImageAlphaByte expected (c.dstW, c.dstH);
        const KwFloatRect to = c.dw > 0 ? KwFloatRect { float (c.dl), float (c.dt), float (c.dl + c.dw), float (c.dt + c.dh) }
                                        : KwFloatRect { 0.0f, 0.0f, float (c.dstW), float (c.dstH) };
        reference (*source.get(), expected, c);

        // Eight bands are also asked of a destination with only five rows, so the split has to
        // cope with more bands than rows. Each count runs with the wide vectors allowed and
        // refused, against the same expected bytes.
        for (const int bands : { 1, 2, 8 })
            for (const bool refuse : { false, true })
            {
                BandLimit limit (bands);
                // This switch has no guard object, so it is set back by hand straight after the
                // resample. Keep anything that can leave the test early, such as an ASSERT, out of
                // the lines between.
                ResampleCore::refuseWideVectorsForTests (refuse);
                KwImageAlphaByte out (c.dstW, c.dstH);
                resampleRect (out, *source.get(), from, to, ResampleType::bilinear);
                ResampleCore::refuseWideVectorsForTests (false);

                EXPECT_TRUE (TestPictures::sameBytes (out, expected)) << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH
                                                                      << " bands " << bands << (refuse ? " baseline" : " wide");
            }
    }
}

TEST (Resample, ScaleToFillCoversTheTargetCentred)
{
    // A 4 x 2 picture, left half red, right half blue, filling a 4 x 4 square: the covering
    // rectangle is 8 x 4 centred, so the left half-column band shows red and the right blue.
    const std::uint32_t red = pack (255, 255, 0, 0), blue = pack (255, 0, 0, 255);
    Rgba image = TestPictures::makeFromPixels (4, 2, { red, red, blue, blue, red, red, blue, blue });

    ASSERT_TRUE (scaleToFill (*image.get(), { 0, 0, 3, 3 }));
    ASSERT_EQ (image.get()->getWidth(), 4);
    ASSERT_EQ (image.get()->getHeight(), 4);

    // Half of the eight covering columns are cut, two on each side, so column 0 reads source x = 1
    // and column 3 reads 2.5, both clear of the colour change. The inner columns may blend red
    // with blue and are not checked.
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ (image.get()->getPixel (0, y), red);
        EXPECT_EQ (image.get()->getPixel (3, y), blue);
    }

    // The edges are inclusive, so a right edge of -1 with a left edge of 0 spans no columns and
    // the call is refused.
    EXPECT_FALSE (scaleToFill (*image.get(), { 0, 0, -1, 3 }));
}

TEST (Resample, AfterPixelStepEqualsTheStepOnAWholeCopy)
{
    // A colour change that also counts the pixels it is handed.
    std::int64_t seen = 0;
    // The step treats each pixel on its own, without looking at its position or neighbours. It has
    // to, because it may be handed a compact picture of only the rows and columns that are needed,
    // where neither matches the source.
    auto step = [&seen] (KwImageRgbaBytes& picture)
    {
        seen += std::int64_t (picture.getWidth()) * picture.getHeight();

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                std::uint8_t* p = picture.getRowPointer (y) + x * 4;
                p[1] = static_cast<std::uint8_t> (255 - p[1]);
                // The divisions truncate, so stepping after the blend would generally give other
                // bytes than stepping before it, and a wrong order shows up. The largest sum is
                // 127 + 85 = 212, which fits in a byte.
                p[3] = static_cast<std::uint8_t> (p[2] / 2 + p[3] / 3);
            }

        return true;
    };

    const std::pair<std::pair<int, int>, std::pair<int, int>> cases[] = {
        { { 97, 61 }, { 24, 15 } },    // a reduction: only the tapped rows and columns are stepped
        { { 600, 400 }, { 150, 100 } },
        { { 3000, 2400 }, { 700, 500 } },   // the compact copy goes in several chunks of rows
        { { 40, 30 }, { 40, 30 } },    // equal sizes copy
        { { 20, 10 }, { 57, 33 } },    // an enlargement reads every pixel
        { { 300, 7 }, { 11, 3 } },
        { { 5, 9 }, { 1, 1 } },
        { { 1, 1 }, { 3, 2 } },
        { { 97, 5 }, { 20011, 3 } },       // wider than a run of columns: taps made a run at a time
        { { 30011, 3 }, { 17003, 2 } },
    };

    for (const auto& c : cases)
    {
        const auto from = c.first, to = c.second;
        const Rgba source = TestPictures::makePhotoLike (from.first, from.second, 11);
        const Rgba untouched = source->createCopy();

        // The reference takes the long way: step every pixel of a full copy, then resample it
        // bilinearly.
        Rgba stepped = source->createCopy();
        ASSERT_TRUE (step (*stepped));
        KwImageRgbaBytes expected (to.first, to.second);
        resampleRect (expected, *stepped, stepped->getFullRect(), expected.getFullRect(), ResampleType::bilinear);

        // Cleared here because the reference above has already counted the whole picture through
        // the same step.
        seen = 0;
        KwImageRgbaBytes result (to.first, to.second);
        ASSERT_TRUE (resampleAfterPixelStep (result, *source, step));

        const auto label = std::to_string (from.first) + "x" + std::to_string (from.second) + " -> "
                         + std::to_string (to.first) + "x" + std::to_string (to.second);
        EXPECT_TRUE (TestPictures::samePixels (result, expected)) << label;
        EXPECT_TRUE (TestPictures::samePixels (*source, *untouched)) << label;

        // A bilinear pixel reads at most two source columns and two rows. For 97 x 61 to 24 x 15
        // that is at most 48 x 30 = 1440 stepped pixels against a limit of 2958. At exactly half
        // size both ways the taps could reach nearly every pixel, so a new case near that ratio
        // may need another limit.
        if (to.first * 2 <= from.first && to.second * 2 <= from.second)
        {
            EXPECT_LE (seen, std::int64_t (from.first) * from.second / 2) << label;
        }
    }

    KwImageRgbaBytes result (4, 4);
    const Rgba source = TestPictures::makePhotoLike (16, 16, 2);
    // A step that returns false makes the whole call return false, and so does a
    // default-constructed source, even with a step that would succeed.
    EXPECT_FALSE (resampleAfterPixelStep (result, *source, [] (KwImageRgbaBytes&) { return false; }));
    EXPECT_FALSE (resampleAfterPixelStep (result, KwImageRgbaBytes(), step));
}
