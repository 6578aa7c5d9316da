/*
 * Checks that a JPEG encoded while its rows are still being painted has the same bytes as one
 * written from the finished picture. The test copies rows from a reference photo into a second
 * picture and tells the encoder after each block how many are done; the encoder's callback writes
 * the file from those rows. finish then gives the result of that write, which is compared with the
 * reference file or, after abandon, with the old contents.
 */
#include "imaging/formats/FinishedRowsSource.h"
#include "imaging/formats/ImageFormats.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// The rows of a picture painted on one thread in blocks, encoded on another as they come: the
// file holds the bytes of a write of the whole picture; a painter that gives up leaves no file
// (and the write says it failed when asked for it afterwards).
TEST (FinishedRowsSource, RowsFromAnotherThreadWriteTheWholePictureBytes)
{
    TestFiles::ScratchFolder scratch;
    const auto photo = TestPictures::makePhotoLike (61, 90, 9);
    const juce::File whole = scratch.get().getChildFile ("whole.jpg");
    ASSERT_TRUE (writePictureToFile (*photo, {}, whole).wasOk());

    struct Case
    {
        const char* name;
        int rowsPerBlock;
        bool abandonHalfway;
    };

    for (const auto& c : { Case { "blocks of 16", 16, false }, Case { "one row at a time", 1, false },
                           Case { "abandoned", 16, true } })
    {
        const juce::File target = scratch.get().getChildFile (juce::String (c.name) + ".jpg");
        // The target exists beforehand, so an abandoned write can be seen to leave the old text in
        // place and not just to leave no new file.
        ASSERT_TRUE (target.replaceWithText ("kept"));

        auto painted = KwImageRgbaBytes::create (61, 90);
        PixelRows::OverlappedWrite encoder (61, 90, false, [&] (PixelRows::Source& rows) { return writeJpegRowsToFile (rows, {}, target); });
        ASSERT_TRUE (encoder.isRunning());

        for (int y0 = 0; y0 < 90; y0 += c.rowsPerBlock)
        {
            // With blocks of 16 the first y0 at or past 45 is 48, so the encoder has already been
            // given 48 rows when the painter gives up.
            if (c.abandonHalfway && y0 >= 45)
            {
                encoder.abandon();
                break;
            }

            // 90 is no multiple of 16: the last block starts at 80 and is clipped from 96 to 90.
            const int y1 = std::min (90, y0 + c.rowsPerBlock);
            for (int y = y0; y < y1; ++y)
                std::memcpy (painted->getRowPointer (y), photo->getRowPointer (y), 61 * 4);

            encoder.rowsFinished (*painted, y1);
            EXPECT_EQ (encoder.getPicture(), painted.get());
        }

        const auto written = encoder.finish (*painted);

        if (c.abandonHalfway)
        {
            EXPECT_TRUE (written.failed()) << c.name;
            EXPECT_EQ (target.loadFileAsString(), "kept") << c.name;
        }
        else
        {
            EXPECT_TRUE (written.wasOk()) << c.name << ": " << written.getErrorMessage();
            juce::MemoryBlock expected, actual;
            ASSERT_TRUE (whole.loadFileAsData (expected));
            ASSERT_TRUE (target.loadFileAsData (actual));
            EXPECT_EQ (actual, expected) << c.name;
        }
    }

    // No row is ever reported to this source, so the refusal of the .png name has to come without
    // waiting for one.
    PixelRows::FinishedRowsSource rows (8, 8, false);
    EXPECT_TRUE (writeJpegRowsToFile (rows, {}, scratch.get().getChildFile ("rows.png")).failed());
    EXPECT_FALSE (scratch.get().getChildFile ("rows.png").exists());
}
