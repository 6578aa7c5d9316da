#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdint>

/** Shared fixtures of the pixel-pass tests: pictures with every alpha and mask value, and the
    one-band against many-bands comparison.
*/
namespace PixelPassTesting
{
    /** A photo-like picture whose alpha runs through every value (0 and 255 included). */
    inline KwRef<KwImageRgbaBytes> photoWithAlpha (int width, int height, std::uint32_t seed)
    {
        auto picture = TestPictures::makePhotoLike (width, height, seed);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture->getRowPointer (y)[x * 4] = static_cast<std::uint8_t> ((x * 7 + y * 13 + static_cast<int> (seed)) & 255);

        return picture;
    }

    /** A mask with every value, zeros in wide stripes. */
    inline KwRef<KwImageAlphaByte> stripedMask (int width, int height)
    {
        auto mask = KwImageAlphaByte::create (width, height);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x / 9) % 3 == 0 ? 0 : (x * 5 + y * 3) & 255);

        return mask;
    }

    /** Runs pass (KwImageRgbaBytes&) on two copies of start, once forced onto one band and once
        with the default band count, and checks that both give the same bytes (and that the pass
        changed something, so that a pass doing nothing cannot pass).
    */
    template <typename Pass>
    ::testing::AssertionResult sameForOneAndManyBands (const KwImageRgbaBytes& start, Pass&& pass)
    {
        KwImageRgbaBytes single (start), many (start);

        ParallelRows::setMaxBands (1);
        pass (single);
        ParallelRows::setMaxBands (0);
        pass (many);

        if (TestPictures::samePixels (single, start))
            return ::testing::AssertionFailure() << "the pass changed nothing";

        if (! TestPictures::samePixels (single, many))
            return ::testing::AssertionFailure() << "the band count changed the result";

        return ::testing::AssertionSuccess();
    }
}
