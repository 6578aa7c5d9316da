#include "imaging/formats/JpegBandDecoder.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/pixels/ParallelRows.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    /** How a test file is made with libjpeg itself. */
    struct Recipe
    {
        int width = 320, height = 200;
        int hSample = 2, vSample = 2;       // the luma's factors; chroma 1 x 1
        bool grey = false;
        int restartRows = 1;                // restart_in_rows, when restartMcus is 0
        int restartMcus = 0;                // restart_interval
        std::uint32_t seed = 3;
    };

    juce::MemoryBlock makeFile (const Recipe& r)
    {
        const auto picture = TestPictures::makePhotoLike (r.width, r.height, r.seed);

        jpeg_compress_struct cinfo {};
        jpeg_error_mgr err {};
        cinfo.err = jpeg_std_error (&err);
        jpeg_create_compress (&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&cinfo, &buffer, &size);

        cinfo.image_width = (JDIMENSION) r.width;
        cinfo.image_height = (JDIMENSION) r.height;
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_XRGB;
        jpeg_set_defaults (&cinfo);

        if (r.grey)
            jpeg_set_colorspace (&cinfo, JCS_GRAYSCALE);

        cinfo.comp_info[0].h_samp_factor = r.hSample;
        cinfo.comp_info[0].v_samp_factor = r.vSample;
        cinfo.restart_interval = (unsigned int) r.restartMcus;
        cinfo.restart_in_rows = r.restartMcus == 0 ? r.restartRows : 0;
        jpeg_set_quality (&cinfo, 90, TRUE);
        jpeg_start_compress (&cinfo, TRUE);

        const std::uint8_t comment[] = { 'b', 'a', 'n', 'd', 's' };
        jpeg_write_marker (&cinfo, JPEG_COM, comment, sizeof (comment));

        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW row = const_cast<JSAMPROW> (picture->getRowPointer ((int) cinfo.next_scanline));
            jpeg_write_scanlines (&cinfo, &row, 1);
        }

        jpeg_finish_compress (&cinfo);
        jpeg_destroy_compress (&cinfo);
        juce::MemoryBlock file (buffer, size);
        std::free (buffer);
        return file;
    }

    /** The library's header of a file, set up as the reader sets it up. */
    struct Header
    {
        explicit Header (const juce::MemoryBlock& file)
        {
            cinfo.err = jpeg_std_error (&err);
            jpeg_create_decompress (&cinfo);
            jpeg_mem_src (&cinfo, static_cast<const unsigned char*> (file.getData()), (unsigned long) file.getSize());
            jpeg_read_header (&cinfo, TRUE);
            cinfo.out_color_space = JCS_EXT_ARGB;
            jpeg_calc_output_dimensions (&cinfo);
        }

        ~Header() { jpeg_destroy_decompress (&cinfo); }

        jpeg_decompress_struct cinfo {};
        jpeg_error_mgr err {};
    };

    /** The file decoded by the reader, with bands allowed or not. */
    KwRef<KwImageRgbaBytes> readFile (const juce::MemoryBlock& file, int maxBands)
    {
        ParallelRows::setMaxBands (maxBands);
        juce::MemoryInputStream in (file, false);
        juce::NamedValueSet properties;
        auto picture = JPEGImageFormat::decodePicture (in, properties);
        ParallelRows::setMaxBands (0);
        return picture;
    }

    bool samePixels (const KwImageRgbaBytes* a, const KwImageRgbaBytes* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;

        return a->getWidth() == b->getWidth() && a->getHeight() == b->getHeight()
                && std::memcmp (a->getPixels(), b->getPixels(), a->getByteCount()) == 0;
    }

    /** The file decoded in bands straight (whatever its size), or null when it is refused. */
    KwRef<KwImageRgbaBytes> decodeInBands (const juce::MemoryBlock& file)
    {
        const Header header (file);

        if (! JpegBandDecoder::suits (header.cinfo, 0))
            return {};

        auto picture = KwImageRgbaBytes::create ((int) header.cinfo.output_width, (int) header.cinfo.output_height);
        std::size_t end = 0;

        if (! JpegBandDecoder::decode (static_cast<const std::uint8_t*> (file.getData()), file.getSize(), header.cinfo, *picture, end))
            return {};

        EXPECT_EQ (end, file.getSize());
        return picture;
    }
}

// Every layout of restart markers the bands can cut at gives the rows of one pass of the library.
TEST (JpegBandDecoder, BandsGiveTheRowsOfOnePass)
{
    std::vector<Recipe> recipes;
    auto add = [&] (auto change) { Recipe r; change (r); recipes.push_back (r); };

    add ([] (Recipe&) {});                                                      // 4:2:0, a restart every row
    add ([] (Recipe& r) { r.height = 203; r.width = 317; });                     // rows and columns beyond the MCUs
    add ([] (Recipe& r) { r.restartRows = 3; r.height = 250; });                 // every third row
    add ([] (Recipe& r) { r.restartMcus = 10; });                                // twice a row (20 MCUs a row)
    add ([] (Recipe& r) { r.restartMcus = 40; });                                // every second row
    add ([] (Recipe& r) { r.hSample = 1; r.vSample = 1; });                      // 4:4:4
    add ([] (Recipe& r) { r.hSample = 2; r.vSample = 1; r.height = 131; });      // 4:2:2
    add ([] (Recipe& r) { r.hSample = 1; r.vSample = 2; });                      // 4:4:0
    add ([] (Recipe& r) { r.grey = true; r.height = 77; });                      // one component
    add ([] (Recipe& r) { r.width = 16; r.height = 16 * 9 + 1; });               // one MCU across

    for (const auto& r : recipes)
    {
        SCOPED_TRACE (juce::String (r.width) + " x " + juce::String (r.height) + " sampled " + juce::String (r.hSample)
                      + "x" + juce::String (r.vSample) + " restarts " + juce::String (r.restartRows) + "/" + juce::String (r.restartMcus));
        const auto file = makeFile (r);
        const auto onePass = readFile (file, 1);
        ASSERT_NE (onePass, nullptr);

        for (const int threads : { 2, 8 })
        {
            ParallelRows::setMaxBands (threads);
            const auto bands = decodeInBands (file);
            ParallelRows::setMaxBands (0);
            ASSERT_NE (bands, nullptr) << threads;
            EXPECT_TRUE (samePixels (bands.get(), onePass.get())) << threads;
        }
    }
}

TEST (JpegBandDecoder, LayoutsTheBandsCannotCutAtAreLeftToOnePass)
{
    const auto suits = [] (const Recipe& r) { return JpegBandDecoder::suits (Header (makeFile (r)).cinfo, 0); };

    Recipe noRestarts;
    noRestarts.restartRows = 0;
    EXPECT_FALSE (suits (noRestarts));

    Recipe everyFifthRow;
    everyFifthRow.restartRows = 5;
    EXPECT_FALSE (suits (everyFifthRow));

    Recipe offTheRows;
    offTheRows.restartMcus = 7;     // 20 MCUs a row: a marker starts a row every seventh row only
    EXPECT_FALSE (suits (offTheRows));

    Recipe fewRows;
    fewRows.height = 16 * 7;
    EXPECT_FALSE (suits (fewRows));

    EXPECT_TRUE (suits (Recipe()));
    EXPECT_FALSE (JpegBandDecoder::suits (Header (makeFile (Recipe())).cinfo));   // too small by default
}

// A damaged file read with bands allowed gives what one pass gives: the bands say no to it.
TEST (JpegBandDecoder, DamagedFilesReadAsOnePassReadsThem)
{
    Recipe r;
    r.width = 1024;
    r.height = 640;     // big enough for the reader's bands
    const auto good = makeFile (r);
    ASSERT_TRUE (samePixels (readFile (good, 8).get(), readFile (good, 1).get()));
    ASSERT_NE (decodeInBands (good), nullptr);

    const auto* bytes = static_cast<const std::uint8_t*> (good.getData());
    std::vector<std::size_t> restarts;

    for (std::size_t i = 0; i + 1 < good.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] >= 0xd0 && bytes[i + 1] <= 0xd7)
            restarts.push_back (i);

    ASSERT_GT (restarts.size(), 30u);
    const auto middle = restarts[restarts.size() / 2];

    // Each damaged copy, and whether its structure alone keeps it from the bands.
    std::vector<std::pair<juce::MemoryBlock, bool>> damaged;
    auto change = [&] (bool refused, auto edit)
    {
        juce::MemoryBlock copy (good);
        edit (static_cast<std::uint8_t*> (copy.getData()), copy);
        damaged.push_back ({ copy, refused });
    };

    change (true,  [&] (std::uint8_t* b, juce::MemoryBlock&) { b[middle + 1] = (std::uint8_t) (0xd0 + ((b[middle + 1] + 3) & 7)); });   // a restart out of turn
    change (true,  [&] (std::uint8_t* b, juce::MemoryBlock&) { b[middle] = 0x12; b[middle + 1] = 0x34; });        // a restart missing
    change (true,  [&] (std::uint8_t*, juce::MemoryBlock& m) { m.setSize (m.getSize() * 3 / 4); });               // cut short
    change (true,  [&] (std::uint8_t*, juce::MemoryBlock& m) { m.setSize (m.getSize() - 2); });                   // no end marker
    change (true,  [&] (std::uint8_t* b, juce::MemoryBlock&) { b[middle + 1] = 0xfe; });                          // another marker in the scan
    change (false, [&] (std::uint8_t* b, juce::MemoryBlock&) { for (std::size_t i = 1; i < 40; ++i) b[middle - 200 + i] ^= 0x5a; });   // bad data
    change (false, [&] (std::uint8_t* b, juce::MemoryBlock&) { b[middle - 1] = 0xff; b[middle - 2] = 0xff; });    // fill bytes before a restart

    for (std::size_t i = 0; i < damaged.size(); ++i)
    {
        const auto& [file, refused] = damaged[i];
        EXPECT_TRUE (samePixels (readFile (file, 8).get(), readFile (file, 1).get())) << "case " << i;

        if (refused)
        {
            EXPECT_EQ (decodeInBands (file), nullptr) << "case " << i;
        }
    }
}

// Through the reader: the properties and the stream's position are those of one pass.
TEST (JpegBandDecoder, ReaderInBandsKeepsMarkersAndLeavesTheStreamBehindTheFile)
{
    Recipe r;
    r.width = 1200;
    r.height = 700;
    auto file = makeFile (r);
    const auto fileSize = file.getSize();
    const char trailer[] = "after the file";
    file.append (trailer, sizeof (trailer));

    for (const int threads : { 1, 8 })
    {
        ParallelRows::setMaxBands (threads);
        juce::MemoryInputStream in (file, false);
        juce::NamedValueSet properties;
        const auto picture = JPEGImageFormat::decodePicture (in, properties);
        ParallelRows::setMaxBands (0);

        ASSERT_NE (picture, nullptr);
        EXPECT_EQ (in.getPosition(), (juce::int64) fileSize) << threads;
        EXPECT_EQ ((int) properties["markerCount"], 2) << threads;      // JFIF and the comment
        EXPECT_EQ ((int) properties["Marker2"], JPEG_COM);
        EXPECT_EQ ((int) properties["resX"], 72);
    }
}
