#include "imaging/formats/PngFormat.h"

#include "CodecTestHelpers.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/HostileFiles.h"
#include "support/PngFixtures.h"
#include "support/SavedMetadata.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <map>
#include <string>

using namespace CodecTestHelpers;

namespace
{
    juce::File pngSuite()  { return TestFiles::fixture ("pngsuite"); }

    juce::Image loadSuiteFile (const juce::String& name)
    {
        juce::MemoryBlock bytes;
        TestFiles::requireFixture (pngSuite().getChildFile (name + ".png")).loadFileAsData (bytes);
        PNGImageFormat png;
        return decode (png, bytes);
    }

    struct Chunk
    {
        std::string type;
        juce::MemoryBlock data;
    };

    /** The chunks of a PNG file in order (empty when the signature or a length is wrong). */
    std::vector<Chunk> readChunks (const juce::MemoryBlock& file)
    {
        std::vector<Chunk> chunks;
        const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
        std::size_t pos = 8;

        while (pos + 12 <= file.getSize())
        {
            const auto length = bigEndian32 (bytes + pos);

            if (pos + 12 + length > file.getSize())
                return {};

            chunks.push_back ({ std::string ((const char*) bytes + pos + 4, 4), juce::MemoryBlock (bytes + pos + 8, length) });
            pos += 12 + length;
        }

        return chunks;
    }

    void appendChunk (juce::MemoryOutputStream& out, const char* type, const std::vector<std::uint8_t>& data)
    {
        const std::uint32_t length = (std::uint32_t) data.size();
        const std::uint8_t lengthBytes[] = { (std::uint8_t) (length >> 24), (std::uint8_t) (length >> 16), (std::uint8_t) (length >> 8), (std::uint8_t) length };
        out.write (lengthBytes, 4);
        out.write (type, 4);
        out.write (data.data(), data.size());

        auto crc = crc32 (0, (const Bytef*) type, 4);
        if (! data.empty())
            crc = crc32 (crc, data.data(), (uInt) data.size());
        const std::uint8_t crcBytes[] = { (std::uint8_t) (crc >> 24), (std::uint8_t) (crc >> 16), (std::uint8_t) (crc >> 8), (std::uint8_t) crc };
        out.write (crcBytes, 4);
    }
}

TEST (PngFormat, EveryValidSuiteFileOpensWithItsHeaderSizeAndEveryCorruptOneIsRefused)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    const auto files = pngSuite().findChildFiles (juce::File::findFiles, false, "*.png");
    ASSERT_GT (files.size(), 150);
    PNGImageFormat png;

    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto image = decode (png, bytes);

        if (file.getFileName().startsWith ("x"))
        {
            EXPECT_FALSE (image.isValid()) << file.getFileName();
            continue;
        }

        ASSERT_TRUE (image.isValid()) << file.getFileName();
        const auto* header = static_cast<const std::uint8_t*> (bytes.getData()) + 16;
        EXPECT_EQ ((std::uint32_t) image.getWidth(), bigEndian32 (header)) << file.getFileName();
        EXPECT_EQ ((std::uint32_t) image.getHeight(), bigEndian32 (header + 4)) << file.getFileName();

        const int colourType = header[9];
        const bool expectAlpha = (colourType & 4) != 0 || [&] {
            for (const auto& c : readChunks (bytes))
                if (c.type == "tRNS")
                    return true;
            return false;
        }();
        EXPECT_EQ (image.hasAlphaChannel(), expectAlpha) << file.getFileName();
        EXPECT_EQ ((bool) image.getProperties()->getWithDefault ("originalImageHadAlpha", ! expectAlpha), expectAlpha);
    }
}

TEST (PngFormat, SuiteVariantsOfOnePictureDecodeToTheSameColours)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    // Interlaced against plain, every compression level, split image data,
    // and palette / grey / RGB encodings of the same picture must agree pixel for pixel.
    const std::vector<std::vector<const char*>> groups = {
        { "basn0g01", "basi0g01" }, { "basn0g02", "basi0g02" }, { "basn0g04", "basi0g04" },
        { "basn0g08", "basi0g08" }, { "basn0g16", "basi0g16", "oi1n0g16", "oi2n0g16", "oi4n0g16", "oi9n0g16" },
        { "basn2c08", "basi2c08" }, { "basn2c16", "basi2c16", "oi1n2c16", "oi2n2c16", "oi4n2c16", "oi9n2c16" },
        { "basn3p01", "basi3p01" }, { "basn3p02", "basi3p02" }, { "basn3p04", "basi3p04" }, { "basn3p08", "basi3p08" },
        { "basn4a08", "basi4a08" }, { "basn6a08", "basi6a08" }, { "basn6a16", "basi6a16" },
        { "z00n2c08", "z03n2c08", "z06n2c08", "z09n2c08" },
        { "s01n3p01", "s01i3p01" }, { "s07n3p02", "s07i3p02" }, { "s35n3p04", "s35i3p04" }, { "s40n3p04", "s40i3p04" },
    };

    for (const auto& group : groups)
    {
        const auto reference = loadSuiteFile (group[0]);
        ASSERT_TRUE (reference.isValid()) << group[0];

        for (std::size_t i = 1; i < group.size(); ++i)
            EXPECT_TRUE (sameColours (reference, loadSuiteFile (group[i]))) << group[0] << " vs " << group[i];
    }
}

namespace
{
    /** A reduced decode of the bytes gives what the whole decode and a box average give, or
        nothing where the whole decode gives nothing. */
    void expectReducedDecodeMatchesWhole (const juce::String& what, const void* data, std::size_t size, int maxEdge)
    {
        juce::MemoryInputStream wholeIn (data, size, false), reducedIn (data, size, false);
        juce::NamedValueSet properties;
        const auto whole = PNGImageFormat::decodePicture (wholeIn, properties);
        bool hasAlpha = true;
        const auto reduced = PNGImageFormat::decodeReducedPicture (reducedIn, maxEdge, hasAlpha);

        ASSERT_EQ (reduced != nullptr, whole != nullptr) << what;

        if (whole != nullptr)
        {
            EXPECT_TRUE (TestPictures::samePixels (*reduced, *wholeReducedTo (*whole, maxEdge))) << what;
            EXPECT_EQ (hasAlpha, (bool) properties["originalImageHadAlpha"]) << what;
        }
    }

    /** The reduced decode of a whole file and of the file cut short anywhere (the truncation
        rule judges the rows alike, the passes' rows included).
        @returns true when the file is interlaced
    */
    bool expectReducedDecodesMatchWhole (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        for (const int maxEdge : { 5, 600 })
            expectReducedDecodeMatchesWhole (name + " within " + juce::String (maxEdge), bytes.getData(), bytes.getSize(), maxEdge);

        for (int i = 1; i < 16; ++i)
            expectReducedDecodeMatchesWhole (name + " cut at " + juce::String (i) + "/16", bytes.getData(), bytes.getSize() * (std::size_t) i / 16, 7);

        return bytes.getSize() > 28 && static_cast<const std::uint8_t*> (bytes.getData())[28] == 1;
    }
}

// A reduced decode gives what the whole decode and a box average give, for every kind of PNG (the
// passes of an interlaced file scattered over their rows included) and for files cut short
// anywhere, and refuses what the whole decode refuses.
TEST (PngFormat, AReducedDecodeGivesTheWholeDecodesBoxAverage)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    int interlaced = 0;

    for (const auto& file : pngSuite().findChildFiles (juce::File::findFiles, false, "*.png"))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        interlaced += expectReducedDecodesMatchWhole (file.getFileName(), bytes) ? 1 : 0;
    }

    EXPECT_GT (interlaced, 20);

    // Stopped by another thread: nothing.
    const std::atomic<bool> stop { true };
    juce::MemoryBlock bytes;
    ASSERT_TRUE (pngSuite().getChildFile ("basi2c08.png").loadFileAsData (bytes));
    juce::MemoryInputStream in (bytes, false);
    bool hasAlpha = true;
    EXPECT_EQ (PNGImageFormat::decodeReducedPicture (in, 5, hasAlpha, &stop), nullptr);
}

TEST (PngFormat, ExpandsLowBitGreyAndTransparencyToTheRightValues)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    // 1-bit grey expands to black and white only.
    const auto grey1 = loadSuiteFile ("basn0g01");
    std::map<juce::uint32, int> seen;

    for (int y = 0; y < grey1.getHeight(); ++y)
        for (int x = 0; x < grey1.getWidth(); ++x)
            ++seen[grey1.getPixelAt (x, y).getARGB()];

    EXPECT_EQ (seen.size(), 2u);
    EXPECT_TRUE (seen.count (0xff000000u) == 1 && seen.count (0xffffffffu) == 1);

    // A tRNS colour key makes exactly the matching pixels transparent; the rest stay opaque.
    for (const char* name : { "tbrn2c08", "tbbn3p08", "tbwn0g16" })
    {
        const auto image = loadSuiteFile (name);
        int transparent = 0, opaque = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                (image.getPixelAt (x, y).getAlpha() == 0 ? transparent : opaque) += 1;

        EXPECT_GT (transparent, 0) << name;
        EXPECT_GT (opaque, 0) << name;
    }
}

TEST (PngFormat, ReadsPhysInDotsPerInchOnlyForTheMetreUnit)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    const auto perMetre = loadSuiteFile ("cdun2c08");    // 1000 x 1000 pixels per metre
    EXPECT_EQ ((double) perMetre.getProperties()->getWithDefault ("resX", 0.0), (double) (1000.0f / 39.3701f));
    EXPECT_EQ ((double) perMetre.getProperties()->getWithDefault ("resY", 0.0), (double) (1000.0f / 39.3701f));

    for (const char* name : { "cdfn2c08", "cdsn2c08", "basn2c08" })    // unit 0, or no pHYs
    {
        const auto image = loadSuiteFile (name);
        EXPECT_FALSE (image.getProperties()->contains ("resX")) << name;
        EXPECT_FALSE (image.getProperties()->contains ("resY")) << name;
    }
}

TEST (PngFormat, WritesPhysBeforeTheImageDataAndReadsItBack)
{
    struct Case { const juce::var resX, resY; std::uint32_t ppmX, ppmY; double readX, readY; };
    const Case cases[] = {
        { {}, {}, 2834, 2834, 71.983566, 71.983566 },                   // absent: 72 dpi
        { 300.0, 300.0, 11811, 11811, 299.99927, 299.99927 },
        { 300, 150.0, 11811, 5905, 299.99927, 149.986923 },
    };

    PNGImageFormat png;

    for (const auto& c : cases)
    {
        auto image = makeFrameworkPicture (5, 3, juce::Image::RGB);

        if (! c.resX.isVoid())
        {
            image.getProperties()->set ("resX", c.resX);
            image.getProperties()->set ("resY", c.resY);
        }

        const auto bytes = encode (png, image);
        const auto chunks = readChunks (bytes);
        ASSERT_GE (chunks.size(), 4u);
        EXPECT_EQ (chunks.front().type, "IHDR");
        EXPECT_EQ (chunks.back().type, "IEND");

        std::size_t physAt = 0, firstIdat = 0;

        for (std::size_t i = 0; i < chunks.size(); ++i)
        {
            if (chunks[i].type == "pHYs" && physAt == 0)
                physAt = i;
            if (chunks[i].type == "IDAT" && firstIdat == 0)
                firstIdat = i;
        }

        ASSERT_GT (physAt, 0u);
        EXPECT_LT (physAt, firstIdat);
        const auto* phys = static_cast<const std::uint8_t*> (chunks[physAt].data.getData());
        EXPECT_EQ (bigEndian32 (phys), c.ppmX);
        EXPECT_EQ (bigEndian32 (phys + 4), c.ppmY);
        EXPECT_EQ (phys[8], 1);

        const auto back = decode (png, bytes);
        EXPECT_NEAR ((double) back.getProperties()->getWithDefault ("resX", 0.0), c.readX, 1.0e-5);
        EXPECT_NEAR ((double) back.getProperties()->getWithDefault ("resY", 0.0), c.readY, 1.0e-5);
    }
}

TEST (PngFormat, RoundTripKeepsOpaqueColoursExactlyAndAlpha)
{
    PNGImageFormat png;
    const auto rgb = makeFrameworkPicture (17, 9, juce::Image::RGB);
    const auto rgbBack = decode (png, encode (png, rgb));
    EXPECT_EQ (rgbBack.getFormat(), juce::Image::RGB);
    EXPECT_TRUE (sameColours (rgb, rgbBack));
    EXPECT_EQ ((bool) rgbBack.getProperties()->getWithDefault ("originalImageHadAlpha", true), false);

    auto straight = TestPictures::makeFromPixels (3, 1, { 0x000000FFu, 0x80FF0000u | 0x80u, 0x00000000u });
    juce::Image argb;
    toImage (*straight, argb);
    const auto argbBack = decode (png, encode (png, argb));
    ASSERT_EQ (argbBack.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE ((bool) argbBack.getProperties()->getWithDefault ("originalImageHadAlpha", false));

    // Un-premultiplying and premultiplying again may move a translucent colour by a step.
    for (int x = 0; x < 3; ++x)
    {
        const auto a = argb.getPixelAt (x, 0), b = argbBack.getPixelAt (x, 0);
        EXPECT_EQ (a.getAlpha(), b.getAlpha()) << x;
        EXPECT_NEAR (a.getRed(), b.getRed(), 2) << x;
        EXPECT_NEAR (a.getGreen(), b.getGreen(), 2) << x;
        EXPECT_NEAR (a.getBlue(), b.getBlue(), 2) << x;
    }
}

TEST (PngFormat, TruncatedFilesGiveNullOrTheRowsReadSoFar)
{
    PNGImageFormat png;
    const auto original = makeFrameworkPicture (256, 192, juce::Image::RGB, 3);
    const auto bytes = encode (png, original);
    const auto full = decode (png, bytes);

    int partial = 0;

    for (int i = 1; i <= 20; ++i)
    {
        const auto cut = bytes.getSize() * (std::size_t) i / 21;
        const auto image = decode (png, bytes.getData(), cut);

        if (! image.isValid())
            continue;

        ++partial;
        ASSERT_EQ (image.getWidth(), 256);
        ASSERT_EQ (image.getHeight(), 192);
        EXPECT_TRUE (sameColours (image, decode (png, bytes.getData(), cut))) << "not deterministic at " << cut;

        // The first row is whole; rows the stream did not reach are black.
        for (int x = 0; x < 256; ++x)
        {
            EXPECT_EQ (image.getPixelAt (x, 0), full.getPixelAt (x, 0));
        }

        if (cut < bytes.getSize() / 2)
        {
            for (int x = 0; x < 256; ++x)
                EXPECT_EQ (image.getPixelAt (x, 191).getARGB(), 0xff000000u) << "cut " << cut;
        }
    }

    EXPECT_GT (partial, 5);
}

TEST (PngFormat, RefusesPicturesAbovePixelCapBeforeDecoding)
{
    // Past the cap the refusal is for the size, whatever side holds it: even a side that
    // libpng's default limits (1,000,000) would have refused as a broken header first. So is a
    // row longer than libpng's row buffers may be (19,173,952 pixels); one that long is refused
    // only for the data the file does not hold.
    struct Case { std::uint32_t width, height; bool accepted, tooLarge; };
    const Case cases[] = { { 16384, 16385, false, true }, { 100000, 100000, false, true }, { 0x7fffffff, 1, false, true },
                           { 1, (1u << 28) + 1, false, true }, { 19173953, 1, false, true }, { 19173952, 1, false, false },
                           { 2, 2, true, false } };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        out.write (signature, 8);
        const auto w = c.width, h = c.height;
        appendChunk (out, "IHDR", { (std::uint8_t) (w >> 24), (std::uint8_t) (w >> 16), (std::uint8_t) (w >> 8), (std::uint8_t) w,
                                    (std::uint8_t) (h >> 24), (std::uint8_t) (h >> 16), (std::uint8_t) (h >> 8), (std::uint8_t) h,
                                    8, 0, 0, 0, 0 });

        // Two rows of two grey bytes, each with filter byte 0.
        std::vector<std::uint8_t> raw = { 0, 10, 20, 0, 30, 40 };
        std::vector<std::uint8_t> compressed (64);
        uLongf size = (uLongf) compressed.size();
        ASSERT_EQ (compress (compressed.data(), &size, raw.data(), (uLong) raw.size()), Z_OK);
        compressed.resize (size);
        appendChunk (out, "IDAT", compressed);
        appendChunk (out, "IEND", {});

        PNGImageFormat png;
        const auto image = decode (png, out.getData(), out.getDataSize());
        EXPECT_EQ (image.isValid(), c.accepted) << c.width << " x " << c.height;

        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        juce::NamedValueSet properties;
        bool tooLarge = ! c.tooLarge;
        EXPECT_EQ (PNGImageFormat::decodePicture (in, properties, &tooLarge) != nullptr, c.accepted);
        EXPECT_EQ (tooLarge, c.tooLarge) << c.width << " x " << c.height;

        if (c.accepted)
        {
            EXPECT_EQ (image.getPixelAt (1, 1).getRed(), 40);
        }
    }
}

TEST (PngFormat, WriterReportsEveryFailedStreamWrite)
{
    PNGImageFormat png;
    const auto image = makeFrameworkPicture (40, 30, juce::Image::ARGB);
    const auto size = encode (png, image).getSize();
    ASSERT_GT (size, 100u);

    for (std::size_t limit : { (std::size_t) 0, (std::size_t) 8, (std::size_t) 40, size / 2, size - 1 })
    {
        FailingOutputStream out (limit);
        EXPECT_FALSE (png.writeImageToStream (image, out)) << limit;
    }

    FailingOutputStream enough (size);
    EXPECT_TRUE (png.writeImageToStream (image, enough));
    EXPECT_FALSE (png.writeImageToStream (juce::Image(), enough));
}

namespace
{
    /** A grey 8-bit PNG of width x height whose image data is stored uncompressed (deflate
        level 0), so the file's bytes grow with the rows; row y holds the value y.
    */
    juce::MemoryBlock makeStoredGreyPng (std::uint32_t width, std::uint32_t height)
    {
        juce::MemoryOutputStream out;
        const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        out.write (signature, 8);
        appendChunk (out, "IHDR", { (std::uint8_t) (width >> 24), (std::uint8_t) (width >> 16), (std::uint8_t) (width >> 8), (std::uint8_t) width,
                                    (std::uint8_t) (height >> 24), (std::uint8_t) (height >> 16), (std::uint8_t) (height >> 8), (std::uint8_t) height,
                                    8, 0, 0, 0, 0 });

        std::vector<std::uint8_t> raw;

        for (std::uint32_t y = 0; y < height; ++y)
        {
            raw.push_back (0);
            raw.insert (raw.end(), width, (std::uint8_t) y);
        }

        std::vector<std::uint8_t> compressed (compressBound ((uLong) raw.size()));
        uLongf size = (uLongf) compressed.size();
        EXPECT_EQ (compress2 (compressed.data(), &size, raw.data(), (uLong) raw.size(), 0), Z_OK);
        compressed.resize (size);
        appendChunk (out, "IDAT", compressed);
        appendChunk (out, "IEND", {});
        return out.getMemoryBlock();
    }

    KwRef<KwImageRgbaBytes> decodePicture (const void* data, std::size_t size, juce::NamedValueSet* properties = nullptr)
    {
        juce::MemoryInputStream in (data, size, false);
        juce::NamedValueSet ignored;
        return PNGImageFormat::decodePicture (in, properties != nullptr ? *properties : ignored);
    }
}

TEST (PngFormat, FilesHoldingLessThanAnEighthOfTheirRowsAreRefused)
{
    // A 260-byte file claiming 16384 x 16384: refused from its size before anything is allocated.
    juce::MemoryBlock claim;
    ASSERT_TRUE (TestFiles::sourceDir().getChildFile ("fuzz/corpus/fuzz_png_reader/regression-claims-16384x16384.png").loadFileAsData (claim));
    EXPECT_EQ (decodePicture (claim.getData(), claim.getSize()), nullptr);

    // Stored rows: the cut decides how many rows the data holds (1001 bytes a row; libpng reads
    // the image data in 8 KiB pieces, so a row counts once its piece is whole).
    const auto bytes = makeStoredGreyPng (1000, 64);
    const std::size_t headerBytes = 8 + 25 + 8 + 2 + 5;     // signature, IHDR, IDAT head, zlib head, first block head

    struct Case { int rowsHeld; bool accepted; };
    const Case cases[] = { { 0, false }, { 5, false }, { 7, false }, { 20, true }, { 40, true } };

    for (const auto& c : cases)
    {
        const auto picture = decodePicture (bytes.getData(), headerBytes + (std::size_t) c.rowsHeld * 1001);
        EXPECT_EQ (picture != nullptr, c.accepted) << c.rowsHeld;

        if (picture != nullptr)
        {
            EXPECT_EQ (picture->getPixel (999, 1), PixelColour::pack (255, 1, 1, 1));
            EXPECT_EQ (picture->getPixel (0, 63), PixelColour::pack (255, 0, 0, 0)) << "rows not reached are opaque black";
        }
    }

    EXPECT_NE (decodePicture (bytes.getData(), bytes.getSize()), nullptr);
}

TEST (PngFormat, APictureOfOneRowOpensHoweverWide)
{
    // libpng's two row buffers grow with the width alone, past the picture's own size for a
    // single row, and its default limit is 1,000,000 a side; such a picture is read all the
    // same, up to what the buffers may take beside it.
    const int width = 1 << 21;
    const auto black = HostileFiles::pngBlack ((std::uint32_t) width, 1);
    const auto wide = decodePicture (black.data(), black.size());
    ASSERT_NE (wide, nullptr);
    EXPECT_EQ (wide->getWidth(), width);
    EXPECT_EQ (wide->getHeight(), 1);
    EXPECT_EQ (wide->getPixel (0, 0), PixelColour::pack (255, 0, 0, 0));
    EXPECT_EQ (wide->getPixel (width - 1, 0), PixelColour::pack (255, 0, 0, 0));
}

TEST (PngFormat, PicturesPastAMillionPixelsASideAreWrittenAndReadBack)
{
    // libpng's writer would refuse a side above 1,000,000 as a broken header.
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("long.png");
    const std::pair<int, int> sizes[] = { { 1048577, 1 }, { 1, 1048577 } };

    for (const auto& [width, height] : sizes)
    {
        auto picture = KwImageRgbaBytes::create (width, height);
        ASSERT_NE (picture, nullptr);
        picture->setPixel (PixelColour::pack (255, 10, 20, 30), 0, 0);
        picture->setPixel (PixelColour::pack (128, 200, 100, 50), width - 1, height - 1);

        ASSERT_TRUE (writePictureToFile (*picture, {}, file).wasOk()) << width << " x " << height;
        const auto back = loadPictureFile (file);
        ASSERT_NE (back, nullptr) << width << " x " << height;
        EXPECT_EQ (back->getWidth(), width);
        EXPECT_EQ (back->getHeight(), height);
        EXPECT_EQ (back->getPixel (0, 0), PixelColour::pack (255, 10, 20, 30));
        EXPECT_EQ (back->getPixel (width - 1, height - 1), PixelColour::pack (128, 200, 100, 50));
        EXPECT_EQ (back->getPixel (width / 2, height / 2), 0u);
    }
}

TEST (PngFormat, PicturePathKeepsStraightAlphaExactly)
{
    // Straight colours go to the file and come back with no premultiplying on the way: every
    // translucent colour survives exactly; a fully transparent pixel is four zero bytes.
    auto straight = TestPictures::makeFromPixels (4, 1, {
        PixelColour::pack (128, 255, 0, 0), PixelColour::pack (1, 200, 100, 50),
        PixelColour::pack (0, 9, 8, 7), PixelColour::pack (255, 1, 2, 3) });

    juce::NamedValueSet properties;
    properties.set ("resX", 300.0);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (PNGImageFormat::writePicture (*straight, properties, out));

    juce::NamedValueSet read;
    const auto back = decodePicture (out.getData(), out.getDataSize(), &read);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getPixel (0, 0), PixelColour::pack (128, 255, 0, 0));
    EXPECT_EQ (back->getPixel (1, 0), PixelColour::pack (1, 200, 100, 50));
    EXPECT_EQ (back->getPixel (2, 0), 0u);
    EXPECT_EQ (back->getPixel (3, 0), PixelColour::pack (255, 1, 2, 3));
    EXPECT_TRUE ((bool) read["originalImageHadAlpha"]);
    EXPECT_NEAR ((double) read["resX"], 299.99927, 1.0e-5);

    // The framework path decodes the same file to the framework's premultiplied pixels.
    PNGImageFormat png;
    const auto image = decode (png, out.getMemoryBlock());
    ASSERT_EQ (image.getFormat(), juce::Image::ARGB);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const std::uint8_t expected[] = { 0, 0, 127, 128 };                 // (255 x 128 + 127) >> 8
    EXPECT_EQ (std::memcmp (bitmap.getLinePointer (0), expected, 4), 0);
    EXPECT_FALSE (PNGImageFormat::writePicture (KwImageRgbaBytes(), properties, out));
}

TEST (PngFormat, BandsCompressedInParallelMakeOneValidFileWhateverTheThreads)
{
    // Large enough to span many bands.
    TestFiles::ScratchFolder scratch;

    for (const bool alpha : { false, true })
    {
        auto picture = TestPictures::makePhotoLike (1200, 700, 3);
        picture->setPixel (0x00000000u, 5, 5);
        picture->setPixel (0x80102030u, 600, 400);

        std::vector<juce::MemoryBlock> files;
        for (const int bands : { 1, 3, 8 })
        {
            ParallelRows::setMaxBands (bands);
            juce::MemoryOutputStream out;
            ASSERT_TRUE (alpha ? PNGImageFormat::writePicture (*picture, {}, out)
                               : PNGImageFormat().writeImageToStream (toSoftwareImage (*picture, false), out));
            files.push_back (out.getMemoryBlock());
        }
        ParallelRows::setMaxBands (0);

        EXPECT_EQ (files[0], files[1]) << "one thread and three give the same bytes";
        EXPECT_EQ (files[0], files[2]);
        EXPECT_LT (files[0].getSize(), (std::size_t) 1200 * 700 * (alpha ? 4 : 3)) << "compressed";

        // libpng (checking every CRC and the stream's checksum) and PIL read the same pixels.
        const auto file = scratch.getChildFile (alpha ? "rgba.png" : "rgb.png");
        ASSERT_TRUE (file.replaceWithData (files[0].getData(), files[0].getSize()));
        const auto png = SavedMetadata::readPng (file);
        ASSERT_TRUE (png.read);
        ASSERT_EQ (png.rgba.size(), (std::size_t) 1200 * 700 * 4);

        for (int y = 0; y < 700; y += 7)
            for (int x = 0; x < 1200; x += 13)
            {
                const auto* p = picture->getRowPointer (y) + x * 4;   // alpha, red, green, blue
                const auto* q = png.rgba.data() + ((std::size_t) y * 1200 + (std::size_t) x) * 4;
                ASSERT_EQ (q[0], p[1]) << x << "," << y;
                ASSERT_EQ (q[1], p[2]) << x << "," << y;
                ASSERT_EQ (q[2], p[3]) << x << "," << y;
                ASSERT_EQ (q[3], alpha ? p[0] : 255) << x << "," << y;
            }

        const auto pillow = SavedMetadata::readWithPillow (file);
        ASSERT_TRUE (pillow.read) << pillow.error;
        EXPECT_EQ (pillow.mode, alpha ? "RGBA" : "RGB");
        EXPECT_EQ (pillow.rgba, png.rgba);
    }
}

// Every kind of PNG, written here, decodes to its samples: each colour type at each bit depth,
// plain and interlaced, tRNS colour keys (at the file's depth) and palette alphas, pHYs; and a
// reduced decode of each, whole or cut short, gives the whole decode's box average.
TEST (PngFormat, EveryColourTypeAndDepthDecodesToItsSamples)
{
    PNGImageFormat png;
    int interlaced = 0;

    for (const auto& kind : PngFixtures::everyKind())
    {
        const auto what = PngFixtures::describe (kind);
        const auto bytes = PngFixtures::write (kind);
        ASSERT_GT (bytes.getSize(), 0u) << what;

        juce::NamedValueSet properties;
        const auto picture = decodePicture (bytes.getData(), bytes.getSize(), &properties);
        ASSERT_NE (picture, nullptr) << what;
        ASSERT_EQ (picture->getWidth(), kind.width) << what;
        ASSERT_EQ (picture->getHeight(), kind.height) << what;

        EXPECT_EQ (PngFixtures::differences (*picture, kind), "") << what;

        const bool alpha = (kind.colourType & 4) != 0 || kind.transparency;    // types 4 and 6 hold alpha
        EXPECT_EQ ((bool) properties["originalImageHadAlpha"], alpha) << what;
        EXPECT_EQ (properties.contains ("resX"), kind.physUnit == 1) << what;
        EXPECT_EQ (properties.contains ("resY"), kind.physUnit == 1) << what;

        if (kind.physUnit == 1)
        {
            EXPECT_NEAR ((double) properties["resX"], 72.009, 1.0e-3) << what;
            EXPECT_NEAR ((double) properties["resY"], 150.012, 1.0e-3) << what;
        }

        const auto image = decode (png, bytes);
        ASSERT_TRUE (image.isValid()) << what;
        EXPECT_EQ (image.getWidth(), kind.width) << what;
        EXPECT_EQ (image.hasAlphaChannel(), alpha) << what;

        interlaced += expectReducedDecodesMatchWhole (what, bytes) ? 1 : 0;
    }

    EXPECT_GT (interlaced, 15);

    // Stopped by another thread: nothing.
    PngFixtures::Kind kind;
    kind.interlaced = true;
    const auto bytes = PngFixtures::write (kind);
    juce::MemoryInputStream in (bytes, false);
    const std::atomic<bool> stop { true };
    bool hasAlpha = true;
    EXPECT_EQ (PNGImageFormat::decodeReducedPicture (in, 5, hasAlpha, &stop), nullptr);
}

TEST (PngFormat, DamagedFilesAreRefused)
{
    PNGImageFormat png;

    for (const auto& damaged : PngFixtures::damagedFiles())
    {
        EXPECT_EQ (decodePicture (damaged.bytes.getData(), damaged.bytes.getSize()), nullptr) << damaged.what;
        EXPECT_FALSE (decode (png, damaged.bytes).isValid()) << damaged.what;

        juce::MemoryInputStream in (damaged.bytes, false);
        bool hasAlpha = true;
        EXPECT_EQ (PNGImageFormat::decodeReducedPicture (in, 5, hasAlpha), nullptr) << damaged.what;
    }
}

// Rows wider than the run of pixels the writer filters at once (8192) go to the file exactly:
// the runs meet at pixels whose left and upper-left neighbours lie in the run before, with one
// row and no row above, with the row above, and in bands that start below the first row.
TEST (PngFormat, RowsWiderThanTheWritersRunComeBackExactly)
{
    for (const auto& [width, height] : { std::pair { 2 * 8192 + 5, 1 }, std::pair { 2 * 8192 + 5, 3 }, std::pair { 8192 + 1, 70 } })
        for (const bool alpha : { false, true })
        {
            auto picture = TestPictures::makePhotoLike (width, height, 9);
            picture->setPixel (PixelColour::pack (128, 16, 32, 48), 8192, height - 1);
            juce::MemoryOutputStream out;
            ASSERT_TRUE (alpha ? PNGImageFormat::writePicture (*picture, {}, out)
                               : PNGImageFormat().writeImageToStream (toSoftwareImage (*picture, false), out));

            const auto back = decodePicture (out.getData(), out.getDataSize());
            ASSERT_NE (back, nullptr);
            ASSERT_EQ (back->getWidth(), width);
            ASSERT_EQ (back->getHeight(), height);
            int differing = 0;

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const std::uint32_t p = picture->getPixel (x, y);
                    const std::uint32_t opaque = PixelColour::pack (255, PixelColour::red (p), PixelColour::green (p), PixelColour::blue (p));
                    differing += back->getPixel (x, y) != (alpha ? p : opaque);
                }

            EXPECT_EQ (differing, 0) << width << " x " << height << (alpha ? " with alpha" : "");
        }
}
