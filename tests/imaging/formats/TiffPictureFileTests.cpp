#include "imaging/formats/TiffPictureFile.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/TiffStructure.h"
#include "CodecTestHelpers.h"
#include "imaging/formats/JpegMarkers.h"
#include "support/AddressSpaceLimit.h"
#include "support/ExifFixtures.h"
#include "support/SavedMetadata.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/PictureFileWalkers.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/HostileFiles.h"
#include "support/TiffFixtures.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
    /** How writeLayout stores a picture. */
    struct Layout
    {
        const char* what;
        std::uint16_t compression = COMPRESSION_NONE;
        std::uint32_t rowsPerStrip = 0;     ///< 0: tiles of 16 x 16
        bool separatePlanes = false;
    };

    /** Writes picture (opaque) as 8-bit RGB in the given layout through libtiff. */
    bool writeLayout (const juce::File& file, const KwImageRgbaBytes& picture, const Layout& layout)
    {
        TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");

        if (tif == nullptr)
            return false;

        const auto width = (std::uint32_t) picture.getWidth(), height = (std::uint32_t) picture.getHeight();
        TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) 8);
        TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, (std::uint16_t) 3);
        TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tif, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField (tif, TIFFTAG_PLANARCONFIG, layout.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);

        const auto sample = [&] (std::uint32_t x, std::uint32_t y, int s)
        {
            return x < width && y < height ? picture.getRowPointer ((int) y)[x * 4 + 1 + (std::uint32_t) s] : (std::uint8_t) 0;
        };

        bool ok = true;

        if (layout.rowsPerStrip == 0)
        {
            const std::uint32_t side = 16;
            TIFFSetField (tif, TIFFTAG_TILEWIDTH, side);
            TIFFSetField (tif, TIFFTAG_TILELENGTH, side);
            std::vector<std::uint8_t> tile (side * side * 3);

            for (std::uint32_t ty = 0; ty < height; ty += side)
                for (std::uint32_t tx = 0; tx < width; tx += side)
                {
                    for (std::uint32_t y = 0; y < side; ++y)
                        for (std::uint32_t x = 0; x < side; ++x)
                            for (int s = 0; s < 3; ++s)
                                tile[(y * side + x) * 3 + (std::uint32_t) s] = sample (tx + x, ty + y, s);

                    ok = ok && TIFFWriteTile (tif, tile.data(), tx, ty, 0, 0) > 0;
                }
        }
        else
        {
            TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
            const int planes = layout.separatePlanes ? 3 : 1;
            std::vector<std::uint8_t> row (width * 3);

            for (int plane = 0; plane < planes; ++plane)
                for (std::uint32_t y = 0; y < height && ok; ++y)
                {
                    for (std::uint32_t x = 0; x < width; ++x)
                        for (int s = 0; s < 3; ++s)
                            if (layout.separatePlanes)
                            {
                                if (s == 0)
                                    row[x] = sample (x, y, plane);
                            }
                            else
                            {
                                row[x * 3 + (std::uint32_t) s] = sample (x, y, s);
                            }

                    ok = TIFFWriteScanline (tif, row.data(), y, (std::uint16_t) plane) == 1;
                }
        }

        TIFFClose (tif);
        return ok;
    }

    TiffPictureFile::Decoded readBytes (const HostileFiles::Bytes& bytes)
    {
        return TiffPictureFile::readFromMemory (bytes.data(), bytes.size());
    }
}

TEST (TiffPictureFile, EveryStoredLayoutOpensWhole)
{
    TestFiles::ScratchFolder scratch;
    const auto picture = TestPictures::makePhotoLike (45, 37, 3);

    const Layout layouts[] = {
        { "one strip", COMPRESSION_NONE, 37 },
        { "a strip a row", COMPRESSION_NONE, 1 },
        { "strips of 8, the last short", COMPRESSION_NONE, 8 },
        { "separate planes", COMPRESSION_NONE, 5, true },
        { "tiles", COMPRESSION_NONE, 0 },
        { "tiles, LZW", COMPRESSION_LZW, 0 },
        { "PackBits strips", COMPRESSION_PACKBITS, 8 },
        { "deflate, separate planes", COMPRESSION_ADOBE_DEFLATE, 4, true },
    };

    for (const auto& layout : layouts)
    {
        const auto file = scratch.getChildFile ("layout.tif");
        file.deleteFile();
        ASSERT_TRUE (writeLayout (file, *picture, layout)) << layout.what;

        const auto decoded = TiffPictureFile::read (file);
        ASSERT_NE (decoded.picture, nullptr) << layout.what;
        EXPECT_TRUE (TestPictures::samePixels (*decoded.picture, *picture)) << layout.what;
    }
}

TEST (TiffPictureFile, DataThatCannotHoldTheClaimedRowsIsRefusedBeforeItCosts)
{
    struct Case { const char* what; HostileFiles::Bytes bytes; };
    const Case cases[] = {
        // 266 KB of raw rows claiming 16000 x 16000 (768 MB of rows): past the 1,024 pixels a
        // byte that a compressed file may claim unchecked, but raw rows are never compressed.
        { "raw, 266 KB claiming 16000 x 16000", HostileFiles::tiffClaimingRawRows (16000, 266 * 1024) },
        { "raw, 16 bytes claiming 16000 x 16000", HostileFiles::tiffClaimingRawRows (16000, 16) },
        // 1,600 strips of which only the first lies in the file.
        { "raw strips beyond the end", HostileFiles::tiffStripsBeyondTheEnd (1600, false) },
        { "PackBits strips beyond the end", HostileFiles::tiffStripsBeyondTheEnd (1600, true) },
    };

    for (const auto& c : cases)
    {
        PixelLimits::ScopedRefusal watch (1);
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_EQ (readBytes (c.bytes).picture, nullptr) << c.what;
        EXPECT_EQ (PixelLimits::pendingRefusals(), 1) << c.what << ": pixel memory was asked for";
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u) << c.what;
    }

    // The same layouts hold a whole picture when their data is all there.
    const auto whole = readBytes (HostileFiles::tiffClaimingRawRows (40, 40 * 40 * 3));
    ASSERT_NE (whole.picture, nullptr);
    EXPECT_EQ (whole.picture->getPixel (39, 39), PixelColour::pack (255, 0x55, 0x55, 0x55));
    EXPECT_NE (readBytes (HostileFiles::tiffStripsBeyondTheEnd (1, true)).picture, nullptr);
    EXPECT_NE (readBytes (HostileFiles::tiffStripsBeyondTheEnd (1, false)).picture, nullptr);

    // One row short, the file's data ends early past an eighth of its rows: it keeps the rows of
    // the strips it holds whole (libtiff reads one raw strip as strips of 6 rows), the rest filled.
    const auto cut = readBytes (HostileFiles::tiffClaimingRawRows (400, 400 * 400 * 3 - 1200));
    ASSERT_NE (cut.picture, nullptr);
    EXPECT_EQ (cut.rows.read, 396);
    EXPECT_EQ (cut.rows.height, 400);
    EXPECT_EQ (cut.picture->getPixel (399, 395), PixelColour::pack (255, 0x55, 0x55, 0x55));
    EXPECT_EQ (cut.picture->getPixel (0, 396), PixelColour::pack (255, 0, 0, 0));
}

TEST (TiffPictureFile, AStripThatFailsToDecodeRefusesTheFile)
{
    // 4 KB of noise under each compression: an unknown code, and codecs the noise breaks.
    for (const std::uint16_t compression : std::initializer_list<std::uint16_t> { 12345, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_DEFLATE,
                                                                                   COMPRESSION_JPEG, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4 })
        EXPECT_EQ (readBytes (HostileFiles::tiffNoiseUnderCompression (compression, 4096)).picture, nullptr) << compression;
}

namespace
{
    /** Writes a blank (all white) one-bit picture, deflated. */
    void writeBlankTiff (const juce::File& file, std::uint32_t width, std::uint32_t height)
    {
        TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE (tif, nullptr);
        TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) 1);
        TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, (std::uint16_t) 1);
        TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField (tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, std::min<std::uint32_t> (height, 2048));
        std::vector<std::uint8_t> row ((width + 7) / 8, 0xff);
        for (std::uint32_t y = 0; y < height; ++y)
            ASSERT_EQ (TIFFWriteScanline (tif, row.data(), y, 0), 1);
        TIFFClose (tif);
    }
}

TEST (TiffPictureFile, HeaderIsTrustedPastAThousandPixelsAByteOnlyWhenItsDataDecodes)
{
    // 2048 x 2048 one-bit pixels, all white, deflated to a few hundred bytes: thousands of
    // pixels a file byte, so the reader decodes the data once before it trusts the header.
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("blank.tif");
    const std::uint32_t side = 2048;
    writeBlankTiff (file, side, side);
    ASSERT_LT (file.getSize() * 1024, (juce::int64) side * side);

    const auto opened = TiffPictureFile::read (file);
    ASSERT_NE (opened.picture, nullptr);
    EXPECT_EQ (opened.picture->getWidth(), (int) side);
    EXPECT_EQ (opened.picture->getPixel (1000, 2000), 0xffffffffu);

    // The same file with its stored data spoilt is refused before any pixel memory is asked
    // for, from a file and from memory (libtiff puts the data before the directory).
    auto bytes = PictureFileWalkers::load (file);
    std::memset (static_cast<char*> (bytes.getData()) + 8, 0, 16);
    const auto spoilt = scratch.getChildFile ("spoilt.tif");
    ASSERT_TRUE (spoilt.replaceWithData (bytes.getData(), bytes.getSize()));
    PixelLimits::ScopedRefusal watch (2);
    EXPECT_EQ (TiffPictureFile::read (spoilt).picture, nullptr);
    EXPECT_EQ (TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize()).picture, nullptr);
    EXPECT_EQ (PixelLimits::pendingRefusals(), 2) << "pixel memory was asked for";
}

namespace
{
    /** Writes a bilevel drawing with fax coding (CCITT group 4), white with a black line across
        every 1000th row and down every 1000th column: a scanned drawing's thousands of pixels a
        file byte.
    */
    void writeFaxDrawing (const juce::File& file, std::uint32_t width, std::uint32_t height)
    {
        TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE (tif, nullptr);
        TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) 1);
        TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, (std::uint16_t) 1);
        TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField (tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, height);
        std::vector<std::uint8_t> blank ((width + 7) / 8, 0), line ((width + 7) / 8, 0xff);

        for (std::uint32_t x = 0; x < width; x += 1000)
            blank[x / 8] |= (std::uint8_t) (0x80 >> (x % 8));

        for (std::uint32_t y = 0; y < height; ++y)
            ASSERT_EQ (TIFFWriteScanline (tif, (y % 1000 == 0 ? line : blank).data(), y, 0), 1);

        TIFFClose (tif);
    }
}

TEST (TiffPictureFile, APictureWhoseDataDecodesOpensUpToTheCapHoweverFewBytesItTakes)
{
    // 8200 x 8200 bilevel pixels (67 megapixels, 269 MB as a picture) in some 10 KB: far past a
    // thousand pixels a file byte, and its data decodes, so it opens as its header says.
    TestFiles::ScratchFolder scratch;
    const auto drawing = scratch.getChildFile ("drawing.tif");
    const std::uint32_t side = 8200;
    writeFaxDrawing (drawing, side, side);
    ASSERT_LT (drawing.getSize() * 1024, (juce::int64) side * side);

    {
        const auto opened = TiffPictureFile::read (drawing);
        ASSERT_NE (opened.picture, nullptr);
        EXPECT_FALSE (opened.tooLarge);
        EXPECT_EQ (opened.picture->getWidth(), (int) side);
        EXPECT_EQ (opened.picture->getHeight(), (int) side);
        EXPECT_EQ (opened.picture->getPixel (8000, 7000), PixelColour::pack (255, 0, 0, 0));
        EXPECT_EQ (opened.picture->getPixel (7999, 7001), 0xffffffffu);
        EXPECT_EQ (opened.picture->getPixel ((int) side - 1, (int) side - 1), 0xffffffffu);
    }

    // A reader of its own smaller cap refuses it for its size, before any pixel memory is asked for.
    PixelLimits::ScopedRefusal watch (2);
    const auto capped = TiffPictureFile::read (drawing, std::int64_t (1) << 25);
    EXPECT_EQ (capped.picture, nullptr);
    EXPECT_TRUE (capped.tooLarge);

    // A header past the shared cap is refused as too large.
    const auto hugeBytes = HostileFiles::tiffClaimingRawRows (20000, 4096);
    const auto huge = TiffPictureFile::readFromMemory (hugeBytes.data(), hugeBytes.size());
    EXPECT_EQ (huge.picture, nullptr);
    EXPECT_TRUE (huge.tooLarge);

    EXPECT_EQ (PixelLimits::pendingRefusals(), 2) << "pixel memory was asked for";
}

TEST (TiffPictureFile, APictureOfExactlyTheCapOpensAndOnePixelMoreIsTooLarge)
{
    // The cap counts pixels, whatever the shape: under a cap of 4096, 4096 of them open and
    // 4097 are too large (the shared cap of 2^28 is held at the header in the opener's tests).
    struct Case { int width, height; bool opens; };
    const Case cases[] = { { 64, 64, true }, { 4096, 1, true }, { 1, 4096, true }, { 17, 241, false }, { 4097, 1, false } };

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (TiffPictureFile::write (*TestPictures::makePhotoLike (c.width, c.height), 72.0f, 72.0f, bytes));

        const auto read = TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize(), 4096);
        EXPECT_EQ (read.picture != nullptr, c.opens) << c.width << " x " << c.height;
        EXPECT_EQ (read.tooLarge, ! c.opens) << c.width << " x " << c.height;
    }
}

TEST (TiffPictureFile, TheFuzzTargetsBombIsRefusedByItsDataAndByASmallerCap)
{
    // Some hundred bytes that once asked for 613 MB: its fax data ends long before the rows its
    // header claims (the codec makes up the rest as white, with a warning), and the fuzz
    // target's own cap refuses it for its size first.
    const auto bomb = PictureFileWalkers::load (TestFiles::sourceDir().getChildFile ("fuzz/corpus/fuzz_tiff_reader/oom-fa448515cbcf23fb7ba6f4a922c58b9261fe1c21"));
    ASSERT_GT (bomb.getSize(), 0u);

    PixelLimits::ScopedRefusal watch (2);
    const auto shared = TiffPictureFile::readFromMemory (bomb.getData(), bomb.getSize());
    EXPECT_EQ (shared.picture, nullptr);
    EXPECT_FALSE (shared.tooLarge);

    const auto capped = TiffPictureFile::readFromMemory (bomb.getData(), bomb.getSize(), std::int64_t (1) << 25);
    EXPECT_EQ (capped.picture, nullptr);
    EXPECT_TRUE (capped.tooLarge);
    EXPECT_EQ (PixelLimits::pendingRefusals(), 2) << "pixel memory was asked for";
}

TEST (TiffPictureFile, KnowsItsSignaturesAndOpensOnlyRegularFiles)
{
    struct Case { const char* bytes; bool tiff; };
    const Case cases[] = { { "II*\0", true }, { "MM\0*", true }, { "II+\0", true }, { "MM\0+", true },
                           { "II\0*", false }, { "MM*\0", false }, { "\x89PNG", false } };

    for (const auto& c : cases)
    {
        juce::MemoryInputStream in (c.bytes, 4, false);
        EXPECT_EQ (TiffPictureFile::canUnderstand (in), c.tiff) << c.bytes;
    }

    juce::MemoryInputStream tooShort ("II*", 3, false);
    EXPECT_FALSE (TiffPictureFile::canUnderstand (tooShort));

    TestFiles::ScratchFolder scratch;
    const auto fifo = scratch.getChildFile ("fifo.tif");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (TiffPictureFile::read (fifo).picture, nullptr);
    EXPECT_EQ (TiffPictureFile::read (juce::File ("/dev/zero")).picture, nullptr);
    EXPECT_EQ (TiffPictureFile::read (scratch.get()).picture, nullptr);
}

TEST (TiffPictureFile, HostileExifEntriesAreLeftOutAndTheRestIsWritten)
{
    // An Exif IFD whose entries have an unknown type with a huge count, a count reaching past the
    // block, a text tag stored as a number, and one sound entry.
    ExifFixtures::TiffLayout layout;
    layout.ifds.push_back ({ { 0x010f, 2, 0x7fffffff, { 'M', 'a', 'k', 'e' } }, { 0x8769, 4, 1, {} } });
    layout.ifds.push_back ({ { 0x829a, 99, 0xffffffffu, layout.number (1, 4) },
                             { 0x8827, 3, 0x40000000u, layout.number (8, 4) },
                             { 0x9003, 4, 1, layout.number (7, 4) },
                             { 0xa002, 4, 1, layout.number (5, 4) } });
    layout.exifIfdIndex = 1;
    const auto tiff = layout.build();

    juce::NamedValueSet properties;
    PictureMetadata::addExifTiff (properties, tiff.data(), tiff.size());
    const auto picture = TestPictures::makePhotoLike (6, 4, 1);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (TiffPictureFile::write (*picture, 72.0f, 72.0f, properties, bytes));

    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("hostile.tif");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto read = SavedMetadata::readTiff (file);
    ASSERT_TRUE (read.hasExifDirectory);
    EXPECT_EQ (read.pixelX, 5u);
    EXPECT_EQ (read.isoSpeed, 0u);
    EXPECT_EQ (read.make, "") << "a text whose count reaches past the block is left out";
    EXPECT_NE (TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize()).picture, nullptr);
}

TEST (TiffPictureFile, TheExifDirectoriesKeepEveryValueAsItCameInEitherByteOrder)
{
    // A camera's block: rationals that a float cannot hold (1/160), unreduced (28/10) or signed,
    // a GPS position, an interoperability IFD, entries out of tag order, a tag nobody knows and
    // a maker's note; its first IFD gives the resolution in centimetres.
    for (const bool bigEndian : { false, true })
    {
        ExifFixtures::TiffLayout layout;
        layout.bigEndian = bigEndian;
        const auto n = [&layout] (std::uint32_t v, int bytes) { return layout.number (v, bytes); };
        const auto rationals = [&layout] (std::initializer_list<std::uint32_t> parts)
        {
            ExifFixtures::Bytes b;
            for (const auto v : parts)
                layout.put (b, v, 4);
            return b;
        };
        const ExifFixtures::Bytes dateTaken { '2', '0', '2', '4', ':', '0', '5', ':', '0', '6', ' ', '0', '7', ':', '0', '8', ':', '0', '9', 0 };

        layout.ifds.push_back ({ { 0x010f, 2, 4, { 'C', 'a', 'm', 0 } },
                                 { 0x011a, 5, 1, rationals ({ 118, 1 }) },
                                 { 0x011b, 5, 1, rationals ({ 118, 1 }) },
                                 { 0x0128, 3, 1, n (3, 2) },
                                 { 0x8769, 4, 1, {} },
                                 { 0x8825, 4, 1, {} } });
        layout.ifds.push_back ({ { 0x8827, 3, 1, n (200, 2) },
                                 { 0x829a, 5, 1, rationals ({ 1, 160 }) },
                                 { 0x829d, 5, 1, rationals ({ 28, 10 }) },
                                 { 0x9003, 2, 20, dateTaken },
                                 { 0x9202, 5, 1, rationals ({ 10, 1 }) },
                                 { 0x9204, 10, 1, rationals ({ (std::uint32_t) -2, 3 }) },
                                 { 0x927c, 7, 8, { 'N', 'i', 'k', 'o', 'n', 0, 1, 2 } },
                                 { 0xa002, 3, 1, n (6, 2) },
                                 { 0xa005, 4, 1, {} },
                                 { 0xc000, 4, 1, n (7, 4) } });
        layout.ifds.push_back ({ { 0x0001, 2, 4, { 'R', '9', '8', 0 } },
                                 { 0x0002, 7, 4, { '0', '1', '0', '0' } } });
        layout.ifds.push_back ({ { 0x0000, 1, 4, { 2, 3, 0, 0 } },
                                 { 0x0002, 5, 3, rationals ({ 51, 1, 30, 1, 1234, 100 }) } });
        layout.exifIfdIndex = 1;
        layout.interopIfdIndex = 2;
        layout.gpsIfdIndex = 3;
        auto block = layout.build();

        juce::NamedValueSet properties;
        PictureMetadata::addExifTiff (properties, block.data(), block.size());
        const auto picture = TestPictures::makePhotoLike (6, 4, 1);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (TiffPictureFile::write (*picture, 118.0f * 2.54f, 118.0f * 2.54f, properties, bytes));

        // Every directory of the block is found in the file, each entry with its type, count and
        // value bytes as they came; only the maker's note is left out.
        std::vector<std::uint8_t> file (static_cast<const std::uint8_t*> (bytes.getData()),
                                        static_cast<const std::uint8_t*> (bytes.getData()) + bytes.getSize());
        TiffStructure written (file.data(), file.size()), source (block.data(), block.size());
        ASSERT_TRUE (written.isValid());
        EXPECT_EQ (written.isBigEndian(), bigEndian);

        TiffStructure::Directory image, from[4];
        ASSERT_TRUE (written.readDirectory (written.firstDirectoryOffset(), image));
        ASSERT_TRUE (source.readDirectory (source.firstDirectoryOffset(), from[0]));

        const auto linked = [] (const TiffStructure& tiff, const TiffStructure::Directory& ifd, std::uint16_t tag, TiffStructure::Directory& out)
        {
            // libtiff stores its pointers as the type IFD (13), the block as LONG.
            const auto* e = ifd.find (tag);
            const auto offset = e != nullptr && (e->type == 4 || e->type == 13) && e->count == 1 ? tiff.read32 (e->valueOffset) : 0;
            return offset != 0 && tiff.readDirectory (offset, out);
        };

        TiffStructure::Directory exif, interop, gps;
        ASSERT_TRUE (linked (written, image, 0x8769, exif)) << bigEndian;
        ASSERT_TRUE (linked (written, exif, 0xa005, interop)) << bigEndian;
        ASSERT_TRUE (linked (written, image, 0x8825, gps)) << bigEndian;
        ASSERT_TRUE (linked (source, from[0], 0x8769, from[1]));
        ASSERT_TRUE (linked (source, from[1], 0xa005, from[2]));
        ASSERT_TRUE (linked (source, from[0], 0x8825, from[3]));

        const std::pair<const TiffStructure::Directory*, const TiffStructure::Directory*> pairs[] = {
            { &from[1], &exif }, { &from[2], &interop }, { &from[3], &gps } };

        for (const auto& [was, now] : pairs)
        {
            for (const auto& e : was->entries)
            {
                const auto* kept = now->find (e.tag);

                if (e.tag == 0x927c || e.tag == 0xa005)
                {
                    EXPECT_EQ (kept == nullptr, e.tag == 0x927c) << std::hex << e.tag;
                    continue;
                }

                ASSERT_NE (kept, nullptr) << std::hex << e.tag << (bigEndian ? " big-endian" : "");

                // A pixel size as a SHORT becomes a LONG, the type libtiff reads.
                if (e.tag == 0xa002)
                {
                    std::uint32_t width = 0;
                    EXPECT_EQ (kept->type, TiffStructure::longType);
                    EXPECT_TRUE (written.readInteger (*kept, 0, width) && width == 6u);
                    continue;
                }

                EXPECT_EQ (kept->type, e.type) << std::hex << e.tag;
                ASSERT_EQ (kept->count, e.count) << std::hex << e.tag;
                ASSERT_TRUE (kept->valueInside);
                EXPECT_EQ (std::memcmp (file.data() + kept->valueOffset, block.data() + e.valueOffset, e.valueBytes), 0)
                    << std::hex << e.tag << (bigEndian ? " big-endian" : "");
            }

            for (std::size_t i = 1; i < now->entries.size(); ++i)
                EXPECT_LT (now->entries[i - 1].tag, now->entries[i].tag) << "entries in tag order";
        }

        // The image's own directory gives its resolution in the unit the block gave it in.
        std::uint32_t unit = 0;
        double xResolution = 0.0;
        ASSERT_NE (image.find (0x0128), nullptr);
        ASSERT_TRUE (written.readInteger (*image.find (0x0128), 0, unit));
        EXPECT_EQ (unit, 3u);
        ASSERT_TRUE (written.readNumber (*image.find (0x011a), 0, xResolution));
        EXPECT_NEAR (xResolution, 118.0, 1e-4);

        // libtiff reads it all back, and the picture too.
        TestFiles::ScratchFolder scratch;
        const auto path = scratch.getChildFile ("exact.tif");
        ASSERT_TRUE (path.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto read = SavedMetadata::readTiff (path);
        ASSERT_TRUE (read.hasExifDirectory);
        EXPECT_EQ (read.isoSpeed, 200u);
        EXPECT_EQ (read.pixelX, 6u);
        EXPECT_EQ (read.make, "Cam");
        EXPECT_EQ (read.dateTaken, "2024:05:06 07:08:09");
        const auto back = TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize());
        ASSERT_NE (back.picture, nullptr);
        EXPECT_EQ (back.picture->getPixel (3, 2), picture->getPixel (3, 2));
        EXPECT_NEAR (back.dpiX, 118.0 * 2.54, 1e-3);
    }
}

TEST (TiffPictureFile, AFileAnotherThreadShortensWhileItIsReadIsRefusedAndNothingElse)
{
    // Another program may cut a file short while it is read. The reader once mapped the file,
    // and touching a page past the new end killed the process (SIGBUS).
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("cut.tif");

    for (const bool tiled : { false, true })
    {
        const auto bytes = HostileFiles::tiffDirectoryFirst (256, tiled);
        const auto write = [&] { return file.replaceWithData (bytes.data(), bytes.size()); };
        ASSERT_TRUE (write());

        const auto whole = TiffPictureFile::read (file);
        ASSERT_NE (whole.picture, nullptr) << tiled;
        EXPECT_EQ (whole.picture->getPixel (255, 255), PixelColour::pack (255, 0x80, 0x80, 0x80));

        // Cut by a second thread once the file is open, to a page that keeps the directory.
        {
            RegularFile::Status status;
            const auto stream = RegularFile::open (file, maxPictureFileBytes, status);
            ASSERT_NE (stream, nullptr);
            std::thread cutter ([&] { ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 4096), 0); });
            cutter.join();
            EXPECT_EQ (TiffPictureFile::readFromStream (*stream).picture, nullptr) << tiled;
        }

        // Uncompressed tiles were once read from a copy of the whole file, refused past 64 MB:
        // a small picture at the start of a large file opens.
        if (tiled)
        {
            ASSERT_TRUE (write());
            ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 80 << 20), 0);
            const auto padded = TiffPictureFile::read (file);
            ASSERT_NE (padded.picture, nullptr);
            EXPECT_EQ (padded.picture->getPixel (255, 255), PixelColour::pack (255, 0x80, 0x80, 0x80));
        }

        // Cut while the read runs, wherever it is: the whole picture or nothing.
        for (const off_t keep : { 0, 16, 4096, 65536 })
        {
            ASSERT_TRUE (write());
            std::atomic<bool> reading { false };
            TiffPictureFile::Decoded decoded;
            std::thread reader ([&] { reading = true; decoded = TiffPictureFile::read (file); });

            while (! reading)
                std::this_thread::yield();

            ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), keep), 0);
            reader.join();

            // Cut before the read opened it, a file of strips keeps the rows its data holds whole
            // (the truncation rule), the rest filled: never a row the file did not hold.
            if (decoded.picture != nullptr)
            {
                ASSERT_GT (decoded.rows.read, 0) << keep;
                EXPECT_EQ (decoded.picture->getPixel (255, decoded.rows.read - 1), PixelColour::pack (255, 0x80, 0x80, 0x80)) << keep;
                EXPECT_TRUE (! decoded.rows.endsEarly() || ! tiled) << keep;
            }
        }
    }
}

TEST (TiffPictureFile, OnlyWhatTheFirstPageNeedsIsRead)
{
    // A small first page in uncompressed tiles, then a 72 MB page: the first page is the
    // picture, and reading it from a file costs its own bytes, not the file's.
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("two pages.tif");
    const auto first = TestPictures::makePhotoLike (45, 37, 3);
    ASSERT_TRUE (TiffFixtures::writeTwoPages (file, *first, 4000, 6000));
    ASSERT_GT (file.getSize(), 72000000);

    /** A file's stream that counts the bytes read through it. */
    struct CountingStream : juce::InputStream
    {
        explicit CountingStream (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}
        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 p) override { return source->setPosition (p); }
        int read (void* buffer, int bytes) override { const int n = source->read (buffer, bytes); bytesRead += juce::jmax (0, n); return n; }

        std::unique_ptr<juce::InputStream> source;
        juce::int64 bytesRead = 0;
    };

    RegularFile::Status status;
    CountingStream stream (RegularFile::open (file, maxPictureFileBytes, status));
    ASSERT_NE (stream.source, nullptr);
    const auto decoded = TiffPictureFile::readFromStream (stream);
    ASSERT_NE (decoded.picture, nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*decoded.picture, *first));
    EXPECT_LT (stream.bytesRead, 64 * 1024) << "bytes read for a picture of " << 45 * 37 * 3 << " bytes";

    // Every way in gives the first page.
    const auto opened = TiffPictureFile::read (file);
    ASSERT_NE (opened.picture, nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*opened.picture, *first));
    const auto bytes = PictureFileWalkers::load (file);
    const auto fromMemory = TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize());
    ASSERT_NE (fromMemory.picture, nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*fromMemory.picture, *first));
}

// The writer streams into its output, which must move back over what it holds; a stream that
// refuses bytes or moves is a failed write, not memory running out. libtiff's own allocations
// running out (here its copy of an 8 MB XMP packet, in a process whose address space is held to
// what it uses and 12 MB more) are counted as memory running out.
TEST (TiffPictureFile, MemoryRunningOutInsideLibtiffIsCountedAndAStreamsRefusalIsNot)
{
    const auto picture = TestPictures::makePhotoLike (64, 64, 3);
    const int failuresBefore = PixelLimits::failedAllocations();
    CodecTestHelpers::FailingOutputStream staysPut (std::size_t (1) << 30), full (1000);
    EXPECT_FALSE (TiffPictureFile::write (*picture, 72.0f, 72.0f, {}, staysPut)) << "a stream that cannot move";
    EXPECT_FALSE (TiffPictureFile::write (*picture, 72.0f, 72.0f, {}, full)) << "a stream that refuses bytes";
    EXPECT_EQ (PixelLimits::failedAllocations(), failuresBefore);

    if (AddressSpaceLimit::underSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory does not run under an address-space limit";

    juce::MemoryBlock xmp ("http://ns.adobe.com/xap/1.0/", 29);
    xmp.setSize (xmp.getSize() + (std::size_t (8) << 20), true);
    juce::NamedValueSet metadata;
    metadata.set (JpegMarkers::codeKey (1), 0xe1);
    metadata.set (JpegMarkers::dataKey (1), JpegMarkers::payloadValue (xmp.getData(), xmp.getSize()));
    metadata.set ("markerCount", 1);

    const AddressSpaceLimit::OneArenaChildren oneArena;
    EXPECT_EXIT (
    {
        AddressSpaceLimit::holdTo (std::uint64_t (12) << 20);
        CodecTestHelpers::DiscardingOutputStream out;
        const bool written = TiffPictureFile::write (*picture, 72.0f, 72.0f, metadata, out);
        std::fprintf (stderr, "%s\n", written ? "written" : "not written");
        std::_Exit (! written && PixelLimits::failedAllocations() > failuresBefore ? 0 : 1);
    }, ::testing::ExitedWithCode (0), "not written");
}

// libtiff's own steps can fail while the stream takes every byte: its strip write when it cannot
// allocate the strips' offset table, its flush when it cannot allocate the directory it writes.
// The test program stands in for libtiff's allocator (libtiff calls it through its own exported
// symbols), which passes every request through unless the test arms a failure.
namespace
{
    /** What libtiff's allocator does now. */
    std::atomic<bool> failStripTable { false }, failEveryAllocation { false };
    std::atomic<int> refusedAllocations { 0 };

    template <class Function>
    Function realLibtiff (const char* name)
    {
        return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
    }
}

extern "C" void* _TIFFmalloc (tmsize_t size)
{
    static const auto real = realLibtiff<void* (*) (tmsize_t)> ("_TIFFmalloc");

    if (failEveryAllocation)
    {
        ++refusedAllocations;
        return nullptr;
    }

    return real (size);
}

// libtiff declares it only in its own private header.
extern "C" void* _TIFFCheckMalloc (TIFF* tif, tmsize_t count, tmsize_t elementSize, const char* what);

extern "C" void* _TIFFCheckMalloc (TIFF* tif, tmsize_t count, tmsize_t elementSize, const char* what)
{
    static const auto real = realLibtiff<void* (*) (TIFF*, tmsize_t, tmsize_t, const char*)> ("_TIFFCheckMalloc");

    if (failEveryAllocation || (what != nullptr && std::strstr (what, "StripOffsets") != nullptr && failStripTable.exchange (false)))
    {
        ++refusedAllocations;
        return nullptr;
    }

    return real (tif, count, elementSize, what);
}

TEST (TiffPictureFile, AFailureInsideLibtiffsStripWriteOrFlushIsReportedAndLeavesNothing)
{
    // Three strips: the first one's write fails, or the flush after the last.
    const auto picture = TestPictures::makePhotoLike (512, 300, 5);
    const auto pixelBytes = (juce::int64) picture->getWidth() * picture->getHeight() * 4;

    /** Passes everything to the file's stream; once the whole picture has gone through, every
        allocation of libtiff's fails (when asked to). */
    struct PassingStream : juce::OutputStream
    {
        PassingStream (juce::OutputStream& s, juce::int64 armAfter) : out (s), armAt (armAfter) {}

        bool write (const void* data, size_t bytes) override
        {
            const bool ok = out.write (data, bytes);
            passed += (juce::int64) bytes;

            if (armAt > 0 && passed >= armAt)
                failEveryAllocation = true;

            return ok;
        }

        void flush() override                          { out.flush(); }
        juce::int64 getPosition() override             { return out.getPosition(); }
        bool setPosition (juce::int64 p) override      { return out.setPosition (p); }

        juce::OutputStream& out;
        const juce::int64 armAt;
        juce::int64 passed = 0;
    };

    struct Case { const char* where; bool stripTable; juce::int64 armAfter; };
    const Case cases[] = { { "the strip write", true, 0 }, { "the flush", false, 8 + pixelBytes } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        TestFiles::ScratchFolder scratch;
        const auto file = scratch.getChildFile ("painted.tif");
        ASSERT_TRUE (file.replaceWithText ("the old bytes"));

        const int memoryFailuresBefore = PixelLimits::failedAllocations();
        refusedAllocations = 0;
        failStripTable = c.stripTable;

        const auto written = AtomicFileWriter::write (file, [&] (juce::OutputStream& out)
        {
            PassingStream passing (out, c.armAfter);
            return TiffPictureFile::write (*picture, 72.0f, 72.0f, {}, passing);
        }, "the picture could not be encoded");

        failEveryAllocation = false;
        failStripTable = false;

        EXPECT_GT (refusedAllocations.load(), 0) << "libtiff asked for no memory there";
        EXPECT_TRUE (written.failed());
        EXPECT_EQ (file.loadFileAsString(), "the old bytes");
        EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary is left";
        EXPECT_GT (PixelLimits::failedAllocations(), memoryFailuresBefore) << "counted as memory running out";
    }

    // With nothing armed the same write goes through libtiff's allocator and reads back.
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("painted.tif");
    ASSERT_TRUE (AtomicFileWriter::write (file, [&] (juce::OutputStream& out)
    {
        return TiffPictureFile::write (*picture, 72.0f, 72.0f, {}, out);
    }).wasOk());
    const auto read = TiffPictureFile::read (file);
    ASSERT_NE (read.picture, nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*read.picture, *picture));
}
