/*
 * Tests the layer that picks a picture format and loads or saves through it. Loading goes by
 * content: the format registry is searched for the one that recognises the stream. Saving goes by
 * the file's extension. There are two parallel paths, one for framework images and one for the
 * program's own RGBA pictures, and the tests hold them to the same results and error messages.
 * They also check what a failure leaves behind: targets, temporary files and the caller's
 * properties.
 */
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JraFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/ExifFixtures.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the test goes on with whatever bytes were written.
    juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (format.writeImageToStream (image, out));
        return out.getMemoryBlock();
    }

    // Goes through toImage first and converts afterwards, so the same source picture serves for
    // RGB and ARGB.
    juce::Image makeFrameworkPicture (int width, int height, juce::Image::PixelFormat format)
    {
        KwRef<KwImageRgbaBytes> photo = TestPictures::makePhotoLike (width, height, 7);
        juce::Image image;
        toImage (*photo, image);
        return image.convertedToFormat (format);
    }
}

TEST (ImageFormats, ListHoldsPngJpegGifJraInOrder)
{
    auto* const* list = getImageFormatRegistry();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list[0]->getFormatName(), "PNG");
    EXPECT_EQ (list[1]->getFormatName(), "JPEG");
    EXPECT_EQ (list[2]->getFormatName(), "GIF");
    EXPECT_EQ (list[3]->getFormatName(), "JRA");
    // The list has no count; a null pointer marks its end, and code that walks it relies on that.
    EXPECT_EQ (list[4], nullptr);
    // A second call must return the same list, not a new one.
    EXPECT_EQ (getImageFormatRegistry(), list);
}

TEST (ImageFormats, EachStreamIsClaimedByItsOwnFormat)
{
    const auto rgb = makeFrameworkPicture (9, 5, juce::Image::RGB);
    PNGImageFormat png;
    JPEGImageFormat jpeg;
    RAWJuceImageFormat jra;

    struct Case { juce::MemoryBlock bytes; const char* name; };
    const Case cases[] = { { encode (png, rgb), "PNG" }, { encode (jpeg, rgb), "JPEG" }, { encode (jra, rgb), "JRA" } };

    for (const auto& c : cases)
    {
        juce::MemoryInputStream in (c.bytes, false);
        in.setPosition (0);
        auto* format = findImageFormatForStream (in);
        ASSERT_NE (format, nullptr) << c.name;
        EXPECT_EQ (format->getFormatName(), c.name);
        // Looking for the format reads from the stream, so the position must be put back, or a
        // decoder reading on from there would miss the start of the file.
        EXPECT_EQ (in.getPosition(), 0);

        const auto decoded = loadImageFromMemory (c.bytes.getData(), c.bytes.getSize());
        ASSERT_TRUE (decoded.isValid()) << c.name;
        EXPECT_EQ (decoded.getWidth(), 9);
        EXPECT_EQ (decoded.getHeight(), 5);
    }
}

TEST (ImageFormats, UnknownOrTinyBytesGiveNoPicture)
{
    const char text[] = "this is no picture at all";
    // sizeof counts the closing zero, so 26 bytes are offered.
    EXPECT_FALSE (loadImageFromMemory (text, sizeof (text)).isValid());
    // Three bytes that look like the start of a known format but have nothing after them.
    EXPECT_FALSE (loadImageFromMemory ("JRA", 3).isValid());
    // A null pointer must be refused whatever size is given with it.
    EXPECT_FALSE (loadImageFromMemory (nullptr, 100).isValid());

    juce::MemoryInputStream in (text, sizeof (text), false);
    EXPECT_EQ (findImageFormatForStream (in), nullptr);
}

TEST (ImageFormats, WriteImageToFileReplacesTargetAndKeepsItOnFailure)
{
    TestFiles::ScratchFolder scratch;
    const auto image = makeFrameworkPicture (6, 4, juce::Image::ARGB);

    const auto pngFile = scratch.getChildFile ("a.png");
    ASSERT_TRUE (pngFile.replaceWithText ("old contents that are longer than nothing"));
    ASSERT_TRUE (writeImageToFile (image, pngFile));
    juce::NamedValueSet properties;
    KwRef<KwImageRgbaBytes> back = loadPictureFile (pngFile, &properties);
    ASSERT_TRUE (back);
    EXPECT_EQ (back->getWidth(), 6);
    // Shows that the load filled the properties, which the last check of this test depends on.
    EXPECT_TRUE (properties.contains ("resX"));

    const auto unknown = scratch.getChildFile ("a.bmp");
    EXPECT_FALSE (writeImageToFile (image, unknown));
    EXPECT_FALSE (unknown.exists());

    // A folder that does not exist cannot take the temporary file: the write fails cleanly.
    EXPECT_FALSE (writeImageToFile (image, scratch.getChildFile ("missing/x.jpg")));
    // The properties still hold the values from a.png here, so a size of 0 afterwards means that a
    // failed load empties them and leaves no stale entries.
    EXPECT_FALSE (loadPictureFile (scratch.getChildFile ("nothing.png"), &properties));
    EXPECT_EQ (properties.size(), 0);
}

// Both writers must fail with the same text: the full path of the target followed by the reason.
// The reason for the missing folder is the system's own wording.
TEST (ImageFormats, WritersNeverReplaceAFolderAndSayWhy)
{
    TestFiles::ScratchFolder scratch;
    const auto image = makeFrameworkPicture (6, 4, juce::Image::RGB);
    const auto picture = TestPictures::makePhotoLike (6, 4, 3);
    const juce::NamedValueSet properties;

    struct Case { juce::File target; const char* reason; };
    const Case cases[] = {
        { scratch.getChildFile ("folder.png"), "it is a folder" },        // an empty folder is left alone
        { scratch.getChildFile ("missing/x.jpg"), "No such file or directory" },
        { scratch.getChildFile ("a.bmp"), "unknown picture format \".bmp\"" },
    };

    ASSERT_TRUE (cases[0].target.createDirectory());

    for (const auto& c : cases)
    {
        // Both writes run before either result is checked, so the second one also meets whatever
        // the first left behind.
        for (const auto& result : { writeImageToFile (image, c.target), writePictureToFile (*picture, properties, c.target) })
        {
            EXPECT_TRUE (result.failed());
            EXPECT_EQ (result.getErrorMessage(), "Cannot write " + c.target.getFullPathName() + ": " + c.reason);
        }
    }

    EXPECT_TRUE (cases[0].target.isDirectory());
    // The name is a valid .png, so the only thing left to object to is the picture without pixels.
    EXPECT_EQ (writePictureToFile (KwImageRgbaBytes(), properties, scratch.getChildFile ("empty.png")).getErrorMessage(),
               "Cannot write " + scratch.getChildFile ("empty.png").getFullPathName() + ": the picture is empty");

    // Each format the picture path writes reads back; no temporary file stays behind.
    for (const char* name : { "p.png", "p.jpg", "p.jra" })
    {
        const auto file = scratch.getChildFile (name);
        ASSERT_TRUE (writePictureToFile (*picture, properties, file).wasOk()) << name;
        const auto back = loadPictureFile (file);
        ASSERT_NE (back, nullptr) << name;
        EXPECT_EQ (back->getWidth(), 6);
    }

    // PNG loses nothing, so its pixels must match exactly; for the three formats together only the
    // width is compared, as JPEG changes pixels.
    EXPECT_TRUE (TestPictures::samePixels (*loadPictureFile (scratch.getChildFile ("p.png")), *picture));
    // The pattern matches names that start with a dot, so hidden temporary files would be counted
    // here.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST (ImageFormats, ThePicturePathDecodesEveryFormatAndNothingUnderARefusedAllocation)
{
    // A translucent framework picture: the picture path gives what converting the framework
    // path's picture gives, for each format.
    auto translucent = TestPictures::makePhotoLike (9, 5, 2);

    // Gives the 45 pixels varied alphas: 0, 37, 74 and so on up to 222, then 259 wraps to 3.
    for (int i = 0; i < 45; ++i)
        translucent->getPixels()[i * 4] = (std::uint8_t) (i * 37);

    juce::Image argb;
    toImage (*translucent, argb);
    // JPEG has no alpha channel, so it gets the opaque version; JRA is tried with both.
    const auto rgb = argb.convertedToFormat (juce::Image::RGB);

    PNGImageFormat png;
    JPEGImageFormat jpeg;
    RAWJuceImageFormat jra;
    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "PNG", encode (png, argb) }, { "JPEG", encode (jpeg, rgb) },
        { "JRA with alpha", encode (jra, argb) }, { "JRA", encode (jra, rgb) },
    };

    for (const auto& c : cases)
    {
        juce::NamedValueSet properties;
        const auto picture = loadPictureFromMemory (c.bytes.getData(), c.bytes.getSize(), &properties);
        ASSERT_NE (picture, nullptr) << c.name;

        const auto image = loadImageFromMemory (c.bytes.getData(), c.bytes.getSize());
        ASSERT_TRUE (image.isValid()) << c.name;
        // The two paths must report the same properties for the same bytes, not only the same
        // pixels.
        EXPECT_TRUE (ExifFixtures::sameProperties (properties, *image.getProperties())) << c.name;

        if (c.name[0] != 'P')   // a PNG's translucent colours are exact on the picture path only
        {
            EXPECT_TRUE (TestPictures::samePixels (*picture, KwImageRgbaBytes (image))) << c.name;
        }

        {
            // These bytes decoded a moment ago, so the null picture can only come from the refused
            // allocation. The block ends the refusal before the next case is loaded.
            PixelLimits::ScopedRefusal refusal (1);
            // An entry put in beforehand shows that a refused load clears the set and does not
            // merely add nothing to it.
            properties.set ("stale", 1);
            EXPECT_EQ (loadPictureFromMemory (c.bytes.getData(), c.bytes.getSize(), &properties), nullptr) << c.name;
            EXPECT_EQ (properties.size(), 0) << c.name;
        }
    }
}
