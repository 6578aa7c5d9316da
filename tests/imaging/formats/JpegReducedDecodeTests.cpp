#include "imaging/filters/Resample.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JpegReducedDecode.h"
#include "imaging/formats/ReducedDecode.h"

#include "support/HostileFiles.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock jpegOf (const KwImageRgbaBytes& picture)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (JPEGImageFormat().writePicture (picture, {}, out));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock corpusFile (const char* name)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (TestFiles::sourceDir().getChildFile ("fuzz/corpus/fuzz_jpeg_reader").getChildFile (name).loadFileAsData (bytes)) << name;
        return bytes;
    }

    KwRef<KwImageRgbaBytes> reducedDecode (const juce::MemoryBlock& bytes, int maxEdge, const std::atomic<bool>* stop = nullptr,
                                           std::int64_t maxCoefficientBytes = JpegReducedDecode::defaultMaxCoefficientBytes,
                                           juce::Point<int>* librarySize = nullptr)
    {
        juce::MemoryInputStream in (bytes, false);
        return JpegReducedDecode::decode (in, maxEdge, stop, maxCoefficientBytes, librarySize);
    }

    KwRef<KwImageRgbaBytes> fullDecode (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        juce::NamedValueSet properties;
        return JPEGImageFormat::decodePicture (in, properties);
    }

    /** The mean difference of the bytes of two pictures of one size. */
    double meanDifference (const KwImageRgbaBytes& a, const KwImageRgbaBytes& b)
    {
        double sum = 0.0;
        const auto count = (std::size_t) a.getWidth() * (std::size_t) a.getHeight() * 4;

        for (std::size_t i = 0; i < count; ++i)
            sum += std::abs ((int) a.getPixels()[i] - (int) b.getPixels()[i]);

        return sum / (double) count;
    }
}

// A file within the edge gives the bytes the reader gives it, whatever its kind.
TEST (JpegReducedDecode, AFileWithinTheEdgeDecodesAsTheReaderDecodesIt)
{
    const juce::MemoryBlock files[] = { jpegOf (*TestPictures::makePhotoLike (200, 200, 1)),
                                        jpegOf (*TestPictures::makePhotoLike (400, 400, 2)),
                                        jpegOf (*TestPictures::makePhotoLike (600, 337, 3)),
                                        corpusFile ("cmyk8x8.jpg"), corpusFile ("progressive8x8.jpg") };

    for (const auto& bytes : files)
    {
        const auto full = fullDecode (bytes);
        const auto reduced = reducedDecode (bytes, 600);
        ASSERT_NE (full, nullptr);
        ASSERT_NE (reduced, nullptr) << full->getWidth();
        EXPECT_TRUE (TestPictures::samePixels (*reduced, *full)) << full->getWidth() << " x " << full->getHeight();
    }
}

// A larger file keeps its shape within the edge and shows what the whole picture shows: the
// library's own reduction (by 2, 4 or 8, the strongest that keeps the target's size) and the box
// average after it agree with an area average of the whole decode.
TEST (JpegReducedDecode, ALargerFileKeepsItsShapeAndItsColoursWithinTheEdge)
{
    struct Case { int width, height, maxEdge, expectedWidth, expectedHeight; juce::Point<int> library; };
    const Case cases[] = {
        { 2400, 1600, 600, 600, 400, { 600, 400 } },     // a quarter: the library alone
        { 2000, 1500, 600, 600, 450, { 1000, 750 } },    // a half, then the box
        { 1200, 4999, 600, 144, 600, { 150, 625 } },     // upright, an eighth
        { 6000, 8, 600, 600, 1, { 750, 1 } },            // a sliver keeps one row
    };

    for (const auto& c : cases)
    {
        const auto bytes = jpegOf (*TestPictures::makePhotoLike (c.width, c.height, 5));
        juce::Point<int> librarySize;
        const auto reduced = reducedDecode (bytes, c.maxEdge, nullptr, JpegReducedDecode::defaultMaxCoefficientBytes, &librarySize);
        ASSERT_NE (reduced, nullptr) << c.width;
        EXPECT_EQ (librarySize, c.library) << c.width << ": the library's own reduction";
        EXPECT_EQ (reduced->getWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ (reduced->getHeight(), c.expectedHeight) << c.width;
        EXPECT_EQ (ReducedDecode::reducedSize (c.width, c.height, c.maxEdge), juce::Point<int> (c.expectedWidth, c.expectedHeight));

        auto reference = fullDecode (bytes);
        ASSERT_TRUE (resize (*reference, c.expectedWidth, c.expectedHeight, ResampleType::areaAverage));
        EXPECT_LT (meanDifference (*reduced, *reference), 3.0) << c.width;
    }

    // The inks of a CMYK file are turned into colour before the box takes them.
    const auto cmyk = corpusFile ("cmyk8x8.jpg");
    const auto reduced = reducedDecode (cmyk, 4);
    auto reference = fullDecode (cmyk);
    ASSERT_NE (reduced, nullptr);
    ASSERT_TRUE (resize (*reference, 4, 4, ResampleType::areaAverage));
    EXPECT_LT (meanDifference (*reduced, *reference), 3.0);

    // A 16000 x 16000 file costs a thumbnail: the library gives 2000 x 2000, the box 600 x 600.
    const auto flat = HostileFiles::jpegFlatGrey (16000, 16000);
    juce::Point<int> librarySize;
    const auto big = reducedDecode (juce::MemoryBlock (flat.data(), flat.size()), 600, nullptr,
                                    JpegReducedDecode::defaultMaxCoefficientBytes, &librarySize);
    ASSERT_NE (big, nullptr);
    EXPECT_EQ (librarySize, juce::Point<int> (2000, 2000));
    EXPECT_TRUE (TestPictures::samePixels (*big, *TestPictures::makeSolid (600, 600, PixelColour::pack (255, 128, 128, 128))));
}

// What the reader refuses is refused here too; a file of several scans whose coefficients would
// pass the cap, and a decode asked to stop, give nothing.
TEST (JpegReducedDecode, RefusesWhatTheReaderRefusesAndWhatWouldCostTooMuch)
{
    for (const char* name : { "regression-claims-16384x16384.jpg", "regression-progressive-claims-3072x19201.jpg" })
        EXPECT_EQ (reducedDecode (corpusFile (name), 600), nullptr) << name;

    const auto photo = jpegOf (*TestPictures::makePhotoLike (64, 1024, 6));
    EXPECT_EQ (reducedDecode (juce::MemoryBlock (photo.getData(), 16), 600), nullptr);
    EXPECT_EQ (reducedDecode (juce::MemoryBlock (photo.getData(), photo.getSize() / 20), 600), nullptr) << "before an eighth of the rows";
    EXPECT_NE (reducedDecode (juce::MemoryBlock (photo.getData(), photo.getSize() / 2), 600), nullptr) << "the rest is filled";
    EXPECT_EQ (reducedDecode (juce::MemoryBlock ("not a picture at all", 20), 600), nullptr);

    // 8 x 8 in three components: three blocks, 384 bytes of coefficients.
    const auto progressive = corpusFile ("progressive8x8.jpg");
    EXPECT_NE (reducedDecode (progressive, 600, nullptr, 384), nullptr);
    EXPECT_EQ (reducedDecode (progressive, 600, nullptr, 383), nullptr);

    const std::atomic<bool> stop { true };
    EXPECT_EQ (reducedDecode (photo, 600, &stop), nullptr);
}
