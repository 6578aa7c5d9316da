/*
 * Tests the sharpening filter from its parts up to whole pictures. The kernel and the two line
 * blurs are compared with sums done by hand, then applyUnsharpMask is run on flat, photo-like and
 * two-tone pictures. Several tests use both small and large radii. The last one requires the same
 * pixels for different band counts and for a picture sharpened in place, which the earlier tests
 * do not cover.
 */
#include "imaging/pixels/ParallelRows.h"
#include "imaging/filters/UnsharpMask.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using PixelColour::pack;

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;

    // Blurs one line of bytes with the box when box is true, otherwise with the kernel. The output
    // starts as 7s, so a call that writes nothing can be recognised.
    std::vector<int> line (const std::vector<int>& values, const std::vector<double>& kernel, bool box = false, int d = 0, int e = 0)
    {
        std::vector<std::uint8_t> in (values.begin(), values.end()), out (values.size(), 7);
        if (box)
            boxBlurLine (d, e, in.data(), out.data(), static_cast<int> (in.size()), 1);
        else
            gaussianBlurLine (kernel.data(), static_cast<int> (kernel.size()), in.data(), out.data(), static_cast<int> (in.size()), 1);
        return { out.begin(), out.end() };
    }

    // Caps the band count for one scope. The destructor sets the cap to 0 even when an assertion
    // leaves the scope early, so the limit does not leak into later tests.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };
}

TEST (UnsharpMask, KernelShape)
{
    struct Case { double radius; std::size_t length; };
    // The lengths fit 2 x ceil(2 x (|radius| + 1)) + 1: radius 0.3 gives ceil(2.6) = 3 and so 7
    // entries, and the sign of the radius does not matter.
    for (auto c : { Case { 0.0, 5 }, Case { 1.0, 9 }, Case { -1.0, 9 }, Case { 0.3, 7 }, Case { 9.5, 43 } })
    {
        const auto k = buildGaussianKernel (c.radius);
        ASSERT_EQ (k.size(), c.length) << c.radius;
        EXPECT_NEAR (std::accumulate (k.begin(), k.end(), 0.0), 1.0, 1e-12);

        // The two halves must match exactly, not just nearly.
        for (std::size_t i = 0; i < k.size(); ++i)
            EXPECT_EQ (k[i], k[k.size() - 1 - i]);

        for (std::size_t i = k.size() / 2; i + 1 < k.size(); ++i)
            EXPECT_GT (k[i], k[i + 1]);
    }

    // sigma 1, reach 2: the last entry's points run from 1.52 to 2.5 and only those up to 2 count,
    // averaged over all 50.
    const auto k = buildGaussianKernel (0.0);
    double last = 0.0, centre = 0.0, next = 0.0;
    for (int j = 1; j <= 50; ++j)
    {
        const double t2 = 1.5 + 0.02 * j;
        if (t2 <= 2.0) last += std::exp (-(t2 * t2) / 2.0);
        const double t1 = 0.5 + 0.02 * j;
        next += std::exp (-(t1 * t1) / 2.0);
    }
    // The centre entry takes both ends of -0.5 to 0.5, hence 51 points, while its neighbours
    // average 50.
    for (int j = 0; j <= 50; ++j)
        centre += std::exp (-((-0.5 + 0.02 * j) * (-0.5 + 0.02 * j)) / 2.0);
    // Ratios of entries cancel the kernel's normalising factor, so the raw sums can be compared
    // directly.
    EXPECT_NEAR (k[4] / k[3], last / next, 1e-12);
    EXPECT_NEAR (k[2] / k[3], (centre / 51.0) / (next / 50.0), 1e-12);
}

// In the first line the left end is (0 x 0.5 + 100 x 0.25) / 0.75 = 33. In the second, the first
// pixel is (10 x 0.4 + 250 x 0.2) / 0.6 = 90.
TEST (UnsharpMask, LineBlursByHand)
{
    // Ends use only the entries that meet a pixel, scaled by their sum; inner positions scale 1.
    EXPECT_EQ (line ({ 0, 100, 0, 0, 200 }, { 0.25, 0.5, 0.25 }), (std::vector<int> { 33, 50, 25, 50, 133 }));
    // A line shorter than the kernel.
    EXPECT_EQ (line ({ 10, 250 }, { 0.1, 0.2, 0.4, 0.2, 0.1 }), (std::vector<int> { 90, 170 }));
    EXPECT_EQ (line ({ 42 }, { 0.1, 0.2, 0.4, 0.2, 0.1 }), (std::vector<int> { 42 }));

    const std::vector<int> ramp { 0, 30, 60, 90, 120 };
    // A box of 3 centred on the pixel; at the ends it averages the two pixels it meets, (0 + 30) /
    // 2 = 15.
    EXPECT_EQ (line (ramp, {}, true, 3, 0),  (std::vector<int> { 15, 30, 60, 90, 105 }));
    // With an even width the offset picks the side: -1 averages a pixel with its left neighbour, 1
    // with its right one.
    EXPECT_EQ (line (ramp, {}, true, 2, -1), (std::vector<int> { 0, 15, 45, 75, 105 }));
    EXPECT_EQ (line (ramp, {}, true, 2, 1),  (std::vector<int> { 15, 45, 75, 105, 120 }));
    // An even width with offset 0 writes nothing, so the 7s remain.
    EXPECT_EQ (line (ramp, {}, true, 2, 0),  (std::vector<int> (5, 7)));
    // A box wider than the line gives the mean of the line everywhere, 300 / 5 = 60.
    EXPECT_EQ (line (ramp, {}, true, 99, 0), (std::vector<int> (5, 60)));
}

TEST (UnsharpMask, AmountZeroAndFlatPicturesAreUnchanged)
{
    const Rgba photo = TestPictures::makePhotoLike (40, 30, 2);
    const Rgba flat = TestPictures::makeSolid (40, 30, pack (200, 10, 128, 255));

    for (double radius : { 0.0, 2.0, 9.9, 10.0, 15.0, 16.5 })
    {
        // Starts empty, so the filter has to give it the size of the source.
        KwImageRgbaBytes out;
        ASSERT_TRUE (applyUnsharpMask (out, *photo.get(), radius, 0.0));
        EXPECT_TRUE (TestPictures::samePixels (out, *photo.get())) << radius;

        // Blurring a flat picture changes nothing, so there is no difference for the amount of 3
        // to enlarge.
        ASSERT_TRUE (applyUnsharpMask (out, *flat.get(), radius, 3.0));
        EXPECT_TRUE (TestPictures::samePixels (out, *flat.get())) << radius;
    }
}

TEST (UnsharpMask, SharpensEdgesInEveryByteAlphaIncluded)
{
    // Left half 100, right half 150 in every byte: the edge gets an undershoot and an overshoot,
    // the same in alpha as in the colours; far from the edge nothing changes.
    const std::uint32_t dark = pack (100, 100, 100, 100), light = pack (150, 150, 150, 150);
    Rgba picture = KwImageRgbaBytes::create (80, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 80; ++x)
            picture.get()->setPixel (x < 40 ? dark : light, x, y);

    for (double radius : { 1.0, 12.0 })
    {
        KwImageRgbaBytes out (80, 6);
        ASSERT_TRUE (applyUnsharpMask (out, *picture.get(), radius, 1.0));

        for (int y = 0; y < 6; ++y)
        {
            const std::uint32_t before = out.getPixel (39, y), after = out.getPixel (40, y);
            EXPECT_LT (PixelColour::alpha (before), 100) << radius;
            EXPECT_GT (PixelColour::alpha (after), 150) << radius;
            // Alpha must move by the same amount as the three colours.
            EXPECT_EQ (before, pack (PixelColour::alpha (before), PixelColour::alpha (before), PixelColour::alpha (before), PixelColour::alpha (before)));
            EXPECT_EQ (out.getPixel (0, y), dark);
        }
    }
}

TEST (UnsharpMask, InPlaceDegenerateSizesAndBands)
{
    const Rgba photo = TestPictures::makePhotoLike (211, 157, 6);

    for (double radius : { 3.0, 12.0 })
    {
        KwImageRgbaBytes single, many;
        {
            BandLimit limit (1);
            applyUnsharpMask (single, *photo.get(), radius, 0.8);
        }
        {
            BandLimit limit (6);
            applyUnsharpMask (many, *photo.get(), radius, 0.8);
        }
        EXPECT_TRUE (TestPictures::samePixels (single, many)) << radius;

        // Source and destination are the same picture here, so pixels still needed for the blur
        // must not be read after they are overwritten.
        Rgba self = photo.get()->createCopy();
        ASSERT_TRUE (applyUnsharpMask (*self.get(), *self.get(), radius, 0.8));
        EXPECT_TRUE (TestPictures::samePixels (*self.get(), single)) << radius;
    }

    // Lines of one pixel, and lines far shorter than the blur of radius 30, must still succeed.
    for (auto size : { std::pair<int, int> { 1, 1 }, { 1, 13 }, { 13, 1 } })
        for (double radius : { 0.5, 30.0 })
        {
            const Rgba p = TestPictures::makePhotoLike (size.first, size.second, 4);
            KwImageRgbaBytes out;
            EXPECT_TRUE (applyUnsharpMask (out, *p.get(), radius, 2.0));
            EXPECT_EQ (out.getWidth(), size.first);
        }

    KwImageRgbaBytes out;
    // An empty source and a radius that is not a number are reported by returning false.
    EXPECT_FALSE (applyUnsharpMask (out, KwImageRgbaBytes(), 2.0, 1.0));
    EXPECT_FALSE (applyUnsharpMask (out, *photo.get(), std::nan (""), 1.0));
}
