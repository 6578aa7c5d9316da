/*
 * Checks the banded JPEG encoder on generated pictures: byte for byte between thread counts and
 * row sources, by decoded content against libjpeg's own encoder and Pillow, and marker by marker
 * along the file. Most pictures pass through encodeInBands into memory, and decodeWithLibjpeg
 * turns a file back into values that can be compared, because the two encoders' files differ in
 * their restart markers. Sizes are derived from rowsPerBand, so the tests still span several bands
 * if the band height changes. The thread limit is shared state outside any object and is set here
 * only through ScopedMaxBands.
 */
#include "imaging/formats/FinishedRowsSource.h"
#include "imaging/formats/JpegBandEncoder.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/pixels/ParallelRows.h"

#include "CodecTestHelpers.h"
#include "support/PictureFileWalkers.h"
#include "support/SavedMetadata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace
{
    /** The library's own encoder over the whole picture, as the writer worked before its bands:
        defaults, float DCT, optimised tables, one scan without restarts. */
    juce::MemoryBlock libraryEncoderFile (const KwImageRgbaBytes& picture, int quality)
    {
        jpeg_compress_struct cinfo {};
        jpeg_error_mgr err {};
        // The error handler must be in place before the create call, which already reports through
        // it. The standard handler ends the process on a fatal error, so no call below is checked
        // for one.
        cinfo.err = jpeg_std_error (&err);
        jpeg_create_compress (&cinfo);

        // Null and zero make the memory destination allocate a buffer with malloc and enlarge it
        // as needed. The caller owns it: destroying the compressor does not release it.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&cinfo, &buffer, &size);

        cinfo.image_width = (JDIMENSION) picture.getWidth();
        cinfo.image_height = (JDIMENSION) picture.getHeight();
        // Four bytes a pixel with the first one skipped, so rows go in as they lie in the picture
        // and alpha does not reach the file.
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_XRGB;
        // The defaults depend on the input colour space, so that is set first. They also overwrite
        // the DCT method and the table choice, so those are set afterwards.
        jpeg_set_defaults (&cinfo);
        cinfo.dct_method = JDCT_FLOAT;
        cinfo.optimize_coding = TRUE;
        jpeg_set_quality (&cinfo, quality, TRUE);
        jpeg_start_compress (&cinfo, TRUE);

        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW row = const_cast<JSAMPROW> (picture.getRowPointer ((int) cinfo.next_scanline));
            jpeg_write_scanlines (&cinfo, &row, 1);
        }

        // Finishing flushes the last bytes and stores the final buffer address and length, so
        // neither may be read before it.
        jpeg_finish_compress (&cinfo);
        jpeg_destroy_compress (&cinfo);

        juce::MemoryBlock file (buffer, size);
        std::free (buffer);
        return file;
    }

    /** What libjpeg reads from a file: the quantised coefficients of every block of every
        component, and the decoded RGB pixels; warnings counted. */
    struct Decoded
    {
        // One list per component, holding its blocks row by row from left to right with 64 values
        // each.
        std::vector<std::vector<JCOEF>> coefficients;
        std::vector<std::uint8_t> rgb;
        int width = 0, height = 0;
        long warnings = 0;
    };

    // Reads the file twice with separate decompressors, because one pass gives either coefficients
    // or pixels. Coefficients can show a difference in transform or quantisation that rounding to
    // 8-bit pixels would hide.
    Decoded decodeWithLibjpeg (const juce::MemoryBlock& file)
    {
        Decoded result;
        const auto* data = static_cast<const unsigned char*> (file.getData());

        {
            jpeg_decompress_struct cinfo {};
            jpeg_error_mgr err {};
            cinfo.err = jpeg_std_error (&err);
            jpeg_create_decompress (&cinfo);
            jpeg_mem_src (&cinfo, data, (unsigned long) file.getSize());
            jpeg_read_header (&cinfo, TRUE);
            auto* arrays = jpeg_read_coefficients (&cinfo);

            for (int c = 0; c < cinfo.num_components; ++c)
            {
                const auto& comp = cinfo.comp_info[c];
                std::vector<JCOEF> blocks;

                // These block counts leave out the padding blocks that fill up the last MCUs. With
                // chroma halved both ways, a 17 x 33 picture has 3 x 5 luma blocks, although its 2
                // x 3 MCUs hold 4 x 6.
                for (JDIMENSION by = 0; by < comp.height_in_blocks; ++by)
                {
                    // The arrays belong to the decompressor and are released when it finishes, so
                    // each row is copied out before that. FALSE asks for read access only.
                    JBLOCKARRAY row = (*cinfo.mem->access_virt_barray) ((j_common_ptr) &cinfo, arrays[c], by, 1, FALSE);
                    // The blocks of one row lie next to each other, so the row is copied as one
                    // flat run of coefficients.
                    blocks.insert (blocks.end(), &row[0][0][0], &row[0][0][0] + (std::size_t) comp.width_in_blocks * DCTSIZE2);
                }

                result.coefficients.push_back (std::move (blocks));
            }

            jpeg_finish_decompress (&cinfo);
            result.warnings += err.num_warnings;
            jpeg_destroy_decompress (&cinfo);
        }

        jpeg_decompress_struct cinfo {};
        jpeg_error_mgr err {};
        cinfo.err = jpeg_std_error (&err);
        jpeg_create_decompress (&cinfo);
        jpeg_mem_src (&cinfo, data, (unsigned long) file.getSize());
        jpeg_read_header (&cinfo, TRUE);
        // Reading the header picks a default output colour space, so this choice has to come after
        // it and before decompression starts.
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress (&cinfo);
        result.width = (int) cinfo.output_width;
        result.height = (int) cinfo.output_height;
        result.rgb.resize ((std::size_t) result.width * (std::size_t) result.height * 3);

        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW row = result.rgb.data() + (std::size_t) cinfo.output_scanline * (std::size_t) result.width * 3;
            jpeg_read_scanlines (&cinfo, &row, 1);
        }

        jpeg_finish_decompress (&cinfo);
        result.warnings += err.num_warnings;
        jpeg_destroy_decompress (&cinfo);
        return result;
    }

    // Any status but written gives an empty block and drops the bytes already sent, so a failed
    // encode cannot pass for a short file.
    juce::MemoryBlock encodeInBands (PixelRows::Source& rows, const JpegBandEncoder::Settings& settings)
    {
        juce::MemoryOutputStream out;
        const auto status = JpegBandEncoder::encode (rows, settings, out);
        return status == JpegBandEncoder::Status::written ? out.getMemoryBlock() : juce::MemoryBlock();
    }

    juce::MemoryBlock encodeInBands (const KwImageRgbaBytes& picture, int quality)
    {
        PixelRows::PictureSource rows (picture, false);
        JpegBandEncoder::Settings settings;
        settings.quality = quality;
        return encodeInBands (rows, settings);
    }

    /** Limits the pool's passes to a number of bands for its lifetime. */
    struct ScopedMaxBands
    {
        explicit ScopedMaxBands (int bands) { ParallelRows::setMaxBands (bands); }
        // Runs also when a failed ASSERT leaves the test early, so the limit does not carry over
        // into later tests.
        ~ScopedMaxBands() { ParallelRows::setMaxBands (0); }
    };

    struct PictureSize
    {
        int width, height;
    };

    /** One row, one MCU and less, sizes that are no multiple of the MCU, several bands with a
        short last one, a wide picture of short bands. */
    std::vector<PictureSize> testSizes()
    {
        // The band height depends on the width, so it is asked for each wide size. At 700 across,
        // the picture is three full bands and a last one of 7 rows.
        const int bandRows = JpegBandEncoder::rowsPerBand (700, 0);
        return { { 1, 1 }, { 300, 1 }, { 16, 16 }, { 9, 5 }, { 17, 33 }, { 700, 3 * bandRows + 7 },
                 { 4100, 2 * JpegBandEncoder::rowsPerBand (4100, 0) + 16 } };
    }
}

TEST (JpegBandEncoder, ParallelBandsGiveTheSameBytesWithAnyNumberOfThreads)
{
    for (const auto size : testSizes())
    {
        const auto picture = TestPictures::makePhotoLike (size.width, size.height, 5);
        juce::MemoryBlock first;

        for (const int threads : { 1, 2, 8 })
        {
            const ScopedMaxBands bands (threads);
            const auto file = encodeInBands (*picture, 85);
            ASSERT_GT (file.getSize(), 0u) << size.width << " x " << size.height;

            // Only the single-threaded run finds this empty, as the assertion above rules out
            // empty files. Its bytes are the reference for 2 and 8 threads.
            if (first.isEmpty())
                first = file;
            else
                EXPECT_EQ (file, first) << size.width << " x " << size.height << " on " << threads << " threads";
        }
    }
}

// Rows handed out as a painter finishes them give the bytes of the whole picture's write.
TEST (JpegBandEncoder, RowsFinishedOnAnotherThreadGiveTheWholePicturesBytesInParallel)
{
    const int height = 5 * JpegBandEncoder::rowsPerBand (640, 0) + 3;
    const auto picture = TestPictures::makePhotoLike (640, height, 9);
    const auto whole = encodeInBands (*picture, 90);

    PixelRows::FinishedRowsSource rows (640, height, false);
    JpegBandEncoder::Settings settings;
    settings.quality = 90;
    juce::MemoryBlock overlapped;
    // The thread works on these locals by reference, so they must outlive it, and the result may
    // be read only after the join.
    std::thread writer ([&] { overlapped = encodeInBands (rows, settings); });

    // Steps of 37 rows end inside MCU rows (37 is two of 16 and 5 more), so the encoder meets
    // partly finished ones. The loop stops short of the height, which leaves the last rows to the
    // call after it.
    for (int y = 0; y < height; y += 37)
        rows.publish (*picture, y);

    rows.publish (*picture, height);
    writer.join();
    EXPECT_EQ (overlapped, whole);
}

TEST (JpegBandEncoder, DecodesToTheCoefficientsAndPixelsOfTheLibrarysOwnEncoder)
{
    for (const int quality : { 85, 92, 100 })
    {
        for (const auto size : testSizes())
        {
            SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height) + " at " + juce::String (quality));
            const auto picture = TestPictures::makePhotoLike (size.width, size.height, 11);
            const auto bands = decodeWithLibjpeg (encodeInBands (*picture, quality));
            const auto reference = decodeWithLibjpeg (libraryEncoderFile (*picture, quality));

            // libjpeg repairs damaged data and merely counts a warning, so matching sizes alone
            // would not prove the stream sound.
            EXPECT_EQ (bands.warnings, 0);
            ASSERT_EQ (bands.width, size.width);
            ASSERT_EQ (bands.height, size.height);
            EXPECT_TRUE (bands.coefficients == reference.coefficients);
            EXPECT_TRUE (bands.rgb == reference.rgb);
        }
    }
}

TEST (JpegBandEncoder, PillowReadsThePixelsLibjpegReads)
{
    TestFiles::ScratchFolder scratch;
    const int height = 3 * JpegBandEncoder::rowsPerBand (333, 0) + 9;
    const auto picture = TestPictures::makePhotoLike (333, height, 4);
    const auto file = scratch.getChildFile ("bands.jpg");
    const auto bytes = encodeInBands (*picture, 85);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto pillow = SavedMetadata::readWithPillow (file);
    ASSERT_TRUE (pillow.read) << pillow.error;
    ASSERT_EQ (pillow.width, 333);
    ASSERT_EQ (pillow.height, height);

    const auto libjpeg = decodeWithLibjpeg (bytes);
    int differing = 0;

    // Pillow's pixels take 4 bytes and libjpeg's 3, so pixel 2 starts at byte 8 in one and byte 6
    // in the other. Alpha is not compared.
    for (std::size_t i = 0; i < (std::size_t) 333 * (std::size_t) height; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            differing += pillow.rgba[i * 4 + c] != libjpeg.rgb[i * 3 + c] ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST (JpegBandEncoder, WritesEveryMarkerInOrderAndARestartAfterEveryMcuRow)
{
    const int height = 2 * JpegBandEncoder::rowsPerBand (200, 0) + 40;
    const auto picture = TestPictures::makePhotoLike (200, height, 2);
    PixelRows::PictureSource rows (*picture, false);

    const std::uint8_t exif[] = { 'E', 'x', 'i', 'f', 0, 0, 1, 2, 3 };
    const std::uint8_t comment[] = { 'h', 'i' };
    const std::uint8_t icc[] = { 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1, 9 };
    // The last entry has no data at all and must still come out as a segment with an empty
    // payload.
    const JpegBandEncoder::Marker markers[] = { { 0xe1, exif, sizeof (exif) }, { 0xfe, comment, sizeof (comment) },
                                                { 0xe2, icc, sizeof (icc) }, { 0xef, nullptr, 0 } };
    JpegBandEncoder::Settings settings;
    settings.dpiX = 300;
    settings.dpiY = 150;
    settings.markers = markers;
    settings.numMarkers = 4;
    const auto file = encodeInBands (rows, settings);

    const auto segments = PictureFileWalkers::readJpegSegments (file);
    std::vector<int> order;

    for (const auto& s : segments)
        order.push_back (s.marker);

    // After the JFIF header come the caller's four markers in the order given, then two
    // quantisation tables, the baseline frame, four Huffman tables, the restart interval and the
    // start of scan.
    EXPECT_EQ (order, (std::vector<int> { 0xe0, 0xe1, 0xfe, 0xe2, 0xef, 0xdb, 0xdb, 0xc0, 0xc4, 0xc4, 0xc4, 0xc4, 0xdd, 0xda }));
    // Stops the test here if segments are missing, since the checks below index up to segment 12.
    ASSERT_EQ (segments.size(), order.size());
    // After the name come version 1.1 and unit 1 (per inch), then the densities high byte first: 1
    // and 44 are 256 + 44 = 300, 0 and 150 are 150. The two zeros mean no thumbnail.
    EXPECT_EQ (segments[0].payload, (std::vector<std::uint8_t> { 'J', 'F', 'I', 'F', 0, 1, 1, 1, 1, 44, 0, 150, 0, 0 }));
    EXPECT_EQ (segments[1].payload, std::vector<std::uint8_t> (exif, exif + sizeof (exif)));
    EXPECT_EQ (segments[2].payload, std::vector<std::uint8_t> (comment, comment + sizeof (comment)));
    EXPECT_EQ (segments[3].payload, std::vector<std::uint8_t> (icc, icc + sizeof (icc)));
    EXPECT_TRUE (segments[4].payload.empty());

    // The restart interval is one MCU row: 13 MCUs of 16 pixels across 200.
    EXPECT_EQ (segments[12].payload, (std::vector<std::uint8_t> { 0, 13 }));

    // After the start of scan: RST0 to RST7 in turn, one after every MCU row but the last, then EOI.
    const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
    std::size_t pos = 0;

    // Each segment takes two marker bytes, two length bytes and its payload: the JFIF header's 14
    // make 18. The 2 added afterwards is the start-of-image marker, which is not in the list.
    for (const auto& s : segments)
        pos += 4 + s.payload.size();

    pos += 2;
    std::vector<int> restarts;
    int endMarkers = 0;

    for (; pos + 1 < file.getSize(); ++pos)
    {
        // Inside the scan, 0xff followed by 0 is a data byte of 0xff and not a marker.
        if (bytes[pos] != 0xff || bytes[pos + 1] == 0)
            continue;

        if (bytes[pos + 1] >= 0xd0 && bytes[pos + 1] <= 0xd7)
            restarts.push_back (bytes[pos + 1] - 0xd0);
        else if (bytes[pos + 1] == 0xd9 && pos + 2 == file.getSize())
            ++endMarkers;
        else
            ADD_FAILURE() << "marker " << (int) bytes[pos + 1] << " inside the scan";
    }

    // Rounds up, so a partly filled last MCU row counts: 33 rows give 48 / 16 = 3, and so two
    // restarts.
    const int mcuRows = (height + 15) / 16;
    ASSERT_EQ ((int) restarts.size(), mcuRows - 1);

    for (int i = 0; i < mcuRows - 1; ++i)
        EXPECT_EQ (restarts[(std::size_t) i], i % 8);

    EXPECT_EQ (endMarkers, 1);
}

TEST (JpegBandEncoder, FailuresAreToldApart)
{
    const auto picture = TestPictures::makePhotoLike (100, 40, 1);
    JpegBandEncoder::Settings settings;

    {
        // A stream that stops taking bytes part of the way.
        PixelRows::PictureSource rows (*picture, false);
        CodecTestHelpers::FailingOutputStream out (700);
        EXPECT_EQ (JpegBandEncoder::encode (rows, settings, out), JpegBandEncoder::Status::writeFailed);
    }

    {
        // Rows that stop coming: nothing is written.
        PixelRows::FinishedRowsSource rows (100, 40, false);
        // 20 of the 40 rows complete one MCU row and 4 rows of the next. Even that finished MCU
        // row must not reach the stream.
        rows.publish (*picture, 20);
        rows.abandon();
        juce::MemoryOutputStream out;
        EXPECT_EQ (JpegBandEncoder::encode (rows, settings, out), JpegBandEncoder::Status::rowsMissing);
        EXPECT_EQ (out.getDataSize(), 0u);
    }

    {
        // A marker longer than a segment holds.
        std::vector<std::uint8_t> big (65534, 7);
        // A segment's 16-bit length counts its own two bytes, so a payload holds at most 65535 - 2
        // = 65533 bytes, and this one is a byte too long.
        const JpegBandEncoder::Marker marker { 0xe1, big.data(), big.size() };
        settings.markers = &marker;
        settings.numMarkers = 1;
        PixelRows::PictureSource rows (*picture, false);
        juce::MemoryOutputStream out;
        EXPECT_EQ (JpegBandEncoder::encode (rows, settings, out), JpegBandEncoder::Status::refused);
    }
}
