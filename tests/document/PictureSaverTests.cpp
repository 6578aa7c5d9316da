/*
 * Saves small painted pictures as PNG, JPEG and TIFF and checks the files twice: from outside,
 * with chunk and segment walkers, libpng, libtiff or Pillow, and again through PictureOpener. The
 * outside reading matters because a mistake shared by saver and opener would cancel out in a round
 * trip. The usual path is to paint quadrants, fill a Settings with resolution and metadata
 * properties, copy the picture for later comparison, save, and read back. Properties that
 * PictureOpener returns can go straight into the next Settings, which is how metadata is followed
 * from format to format. Tests that write files make their own scratch folder, so counting its
 * entries also reveals leftovers.
 */
#include "DocumentFixtures.h"
#include "document/PictureOpener.h"
#include "document/PictureSaver.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/pixels/Compositing.h"
#include "support/ExifFixtures.h"
#include "support/HostileFiles.h"
#include "support/PictureFileWalkers.h"
#include "support/SavedMetadata.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

using namespace DocumentFixtures;
using namespace PictureFileWalkers;
using ExifFixtures::Bytes;
using ExifFixtures::cameraExif;
using ExifFixtures::photoMarkers;
using ExifFixtures::readExif;
using ExifFixtures::rgbProfile;

namespace
{
    /** A 40 x 20 picture: quadrants, with the bottom-right pixel fully transparent. */
    KwRef<KwImageRgbaBytes> paintedPicture()
    {
        auto picture = quadrants (40, 20);
        // The colour comes first, then x and y. Its low byte is alpha, which is why the tests mask
        // a pixel with 0xff to see whether it is transparent.
        picture->setPixel (0x00000000u, 39, 19);
        return picture;
    }

    // The two resolutions differ so that swapped axes show up in the checks. The Exif payload says
    // orientation 1 and the same 300 x 150, so the metadata and the dpi fields agree.
    PictureSaver::Settings settingsWithMarkers()
    {
        PictureSaver::Settings settings;
        settings.dpiX = 300.0f;
        settings.dpiY = 150.0f;
        settings.properties = jpegMarkers (exifPayload (1, 300, 150));
        return settings;
    }
}

TEST (PictureSaver, PngRoundTripKeepsPixelsTransparencyAndResolution)
{
    TestFiles::ScratchFolder scratch;
    // The upper-case extension also checks that the kind is chosen without regard to case.
    const auto file = scratch.getChildFile ("painted.PNG");
    auto picture = paintedPicture();
    // Copied before the save, so the expected pixels cannot depend on what the save does to the
    // picture it is given.
    const auto original = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (*picture));

    ASSERT_TRUE (PictureSaver::save (*picture, file, settingsWithMarkers()).wasOk());

    const auto chunks = readPngChunks (load (file));
    ASSERT_FALSE (chunks.empty());
    // A pHYs chunk holds two big-endian 32-bit densities, x then y, followed by a unit byte at
    // offset 8, where 1 means metre.
    const auto phys = std::find_if (chunks.begin(), chunks.end(), [] (const auto& c) { return c.type == "pHYs"; });
    ASSERT_NE (phys, chunks.end());
    // 300 / 0.0254 is 11811.02 and 150 / 0.0254 is 5905.51, so the second value shows that the
    // fraction is dropped, not rounded up.
    EXPECT_EQ (bigEndian32 (phys->data.data()), 11811u);       // 300 dpi in pixels per metre
    EXPECT_EQ (bigEndian32 (phys->data.data() + 4), 5905u);    // 150 dpi
    EXPECT_EQ (phys->data[8], 1);

    const auto reopened = PictureOpener::open (file);
    ASSERT_NE (reopened.fullSize, nullptr);
    // Storing whole pixels per metre loses a little: 5905 * 0.0254 is 149.987, about 0.013 below
    // the 150 that was asked for, hence the tolerance of 0.02.
    EXPECT_NEAR (reopened.dpiX, 300.0f, 0.02f);    // whole pixels per metre
    EXPECT_NEAR (reopened.dpiY, 150.0f, 0.02f);
    EXPECT_EQ (reopened.fullSize->getPixel (39, 19) & 0xff, 0u) << "transparent stays transparent";
    EXPECT_EQ (reopened.fullSize->getPixel (0, 0), original->getPixel (0, 0));
    EXPECT_EQ (reopened.fullSize->getPixel (30, 15), original->getPixel (30, 15));
}

TEST (PictureSaver, JpegRoundTripKeepsDensityAndEveryMarkerAndFlattensOntoWhite)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("painted.jpeg");
    auto picture = paintedPicture();
    // The cleared square covers the first 8 x 8 block of the JPEG's grid, and the later check
    // looks at (2, 2), away from the square's edge, where compression would blur white into the
    // quadrant's colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture->setPixel (0x00000000u, x, y);   // a transparent block comes out white

    ASSERT_TRUE (PictureSaver::save (*picture, file, settingsWithMarkers()).wasOk());

    const auto segments = readJpegSegments (load (file));
    // Five is the JFIF header plus the four metadata segments listed below; fewer would make the
    // checks that index into them pointless.
    ASSERT_GE (segments.size(), 5u);
    EXPECT_EQ (segments[0].marker, 0xe0);
    const auto& jfif = segments[0].payload;
    // The payload is the 5-byte name, a 2-byte version, the unit at 7 and two 16-bit densities at
    // 8 and 10, so twelve bytes are needed before the last one can be read.
    ASSERT_GE (jfif.size(), 12u);
    // The length is given because the name includes its closing zero byte, at which a plain C
    // string would stop.
    EXPECT_EQ (std::string ((const char*) jfif.data(), 5), std::string ("JFIF\0", 5));
    EXPECT_EQ (jfif[7], 1) << "density unit: dots per inch";
    EXPECT_EQ (bigEndian16 (jfif.data() + 8), 300);
    EXPECT_EQ (bigEndian16 (jfif.data() + 10), 150);

    // Gathers APP1 to APP15 and comments in file order. APP0 (0xe0) is left out since the JFIF
    // header is written from the dpi settings, and the comparison of the whole vector also catches
    // markers that are reordered or doubled.
    std::vector<int> kept;
    for (const auto& s : segments)
        if ((s.marker >= 0xe1 && s.marker <= 0xef) || s.marker == 0xfe)
            kept.push_back (s.marker);
    EXPECT_EQ (kept, (std::vector<int> { 0xe1, 0xe2, 0xe1, 0xfe }));

    // Two kept segments are APP1; the Exif block is the first of them, so the first match is the
    // one to read.
    const auto exif = std::find_if (segments.begin(), segments.end(), [] (const auto& s) { return s.marker == 0xe1; });
    EXPECT_EQ (ExifOrientation::readFromPayload (exif->payload.data(), exif->payload.size()), 1);

    const auto reopened = PictureOpener::open (file);
    ASSERT_NE (reopened.fullSize, nullptr);
    // JFIF stores whole dots per inch, so 300 and 150 come back exactly, unlike the PNG's
    // densities.
    EXPECT_EQ (reopened.dpiX, 300.0f);
    EXPECT_EQ (reopened.dpiY, 150.0f);
    // The comparison allows a difference of 8 because JPEG is lossy.
    EXPECT_TRUE (near (reopened.fullSize->getPixel (2, 2), white, 8)) << std::hex << reopened.fullSize->getPixel (2, 2);

    // The encoder reads the flattened rows in place; the file is byte for byte the one a
    // framework picture of the flattened rows gives.
    auto viaFramework = paintedPicture();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            viaFramework->setPixel (0x00000000u, x, y);
    // A pixel that is neither opaque nor clear makes the two flattening paths agree on real
    // blending too. Its alpha is 0xc0, or 192, so the channel 0x40 over white becomes about 64 *
    // 192 / 255 + 63 = 111.
    viaFramework->setPixel (0x40a0b0c0u, 20, 10);
    // Taken before the flattening below: the saver must get the transparent pixels and flatten
    // them itself, while viaFramework is flattened by compositeOntoColour.
    picture = viaFramework->createCopy();

    compositeOntoColour (*viaFramework, 0xffffffffu);
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        // The inner braces end the bitmap's access to the pixels before the image is encoded.
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const auto p = viaFramework->getPixel (x, y);
                // A juce ARGB image holds premultiplied colour, so a pixel with less than full
                // alpha would be changed on the way in and the comparison of bytes would no longer
                // be about the encoder.
                ASSERT_EQ (PixelColour::alpha (p), 255);
                bitmap.setPixelColour (x, y, juce::Colour ((std::uint8_t) PixelColour::red (p), (std::uint8_t) PixelColour::green (p),
                                                           (std::uint8_t) PixelColour::blue (p), (std::uint8_t) 255));
            }
    }
    const auto settings = settingsWithMarkers();
    // The framework's writer takes its metadata from the image's own properties, so the markers
    // and the resolution must be put there to match what the saver gets through its Settings.
    for (const auto& entry : settings.properties)
        image.getProperties()->set (entry.name, entry.value);
    image.getProperties()->set ("resX", 300.0);
    image.getProperties()->set ("resY", 150.0);
    juce::MemoryOutputStream expected;
    JPEGImageFormat jpeg;
    ASSERT_TRUE (jpeg.writeImageToStream (image, expected));

    // The file from the first save is still there, so this also replaces an existing file under
    // the same name.
    ASSERT_TRUE (PictureSaver::save (*picture, file, settings).wasOk());
    EXPECT_EQ (load (file), expected.getMemoryBlock());
}

TEST (PictureSaver, TiffRoundTripWritesResolutionAndUnassociatedAlpha)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("painted.tif");
    auto picture = paintedPicture();
    // Blue is 0xff while alpha is only 0x80. Premultiplied colour could not exceed its alpha, so
    // this pixel tells the two ways of storing it apart.
    picture->setPixel (0xff000080u, 5, 5);   // half-transparent blue
    const auto original = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (*picture));

    ASSERT_TRUE (PictureSaver::save (*picture, file, settingsWithMarkers()).wasOk());

    // The tags are read with libtiff itself, so they are checked apart from PictureOpener's view
    // of the file.
    TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
    ASSERT_NE (tif, nullptr);
    float xRes = 0, yRes = 0;
    std::uint16_t count = 0, samples = 0;
    std::uint16_t* extra = nullptr;
    EXPECT_EQ (TIFFGetField (tif, TIFFTAG_XRESOLUTION, &xRes), 1);
    EXPECT_EQ (TIFFGetField (tif, TIFFTAG_YRESOLUTION, &yRes), 1);
    EXPECT_EQ (TIFFGetField (tif, TIFFTAG_SAMPLESPERPIXEL, &samples), 1);
    EXPECT_EQ (TIFFGetField (tif, TIFFTAG_EXTRASAMPLES, &count, &extra), 1);
    // The array behind extra belongs to the open TIFF, so its first value is copied out before
    // TIFFClose. It is looked at only when the count is 1, since extra stays null if the tag is
    // absent.
    const std::uint16_t firstExtra = count == 1 ? extra[0] : 0;
    TIFFClose (tif);
    EXPECT_EQ (xRes, 300.0f);
    EXPECT_EQ (yRes, 150.0f);
    EXPECT_EQ (samples, 4);
    EXPECT_EQ (count, 1);
    // Unassociated alpha tells other readers that the colours are not multiplied by alpha; with
    // the other kind of tag they would show the half-transparent pixel too bright.
    EXPECT_EQ (firstExtra, EXTRASAMPLE_UNASSALPHA);

    const auto reopened = PictureOpener::open (file);
    ASSERT_NE (reopened.fullSize, nullptr);
    EXPECT_EQ (reopened.dpiX, 300.0f);
    EXPECT_EQ (reopened.fullSize->getPixel (39, 19) & 0xff, 0u) << "transparent stays transparent";
    EXPECT_EQ (reopened.fullSize->getPixel (0, 0), original->getPixel (0, 0));
    // The half-transparent pixel gets a tolerance of 2, whereas the opaque one above must match
    // exactly.
    EXPECT_TRUE (near (reopened.fullSize->getPixel (5, 5), original->getPixel (5, 5), 2)) << std::hex << reopened.fullSize->getPixel (5, 5);
}

TEST (PictureSaver, ASaveAsANewFileNumbersInsteadOfReplacingAnythingEvenADanglingLink)
{
    TestFiles::ScratchFolder scratch;
    const auto out = scratch.getChildFile ("out.jpg");

    // Number 0 stands for the name itself. From 1 on, " (n)" goes in front of the extension, or at
    // the end when there is none.
    EXPECT_EQ (PictureSaver::numberedName (out, 0), out);
    EXPECT_EQ (PictureSaver::numberedName (out, 2), scratch.getChildFile ("out (2).jpg"));
    EXPECT_EQ (PictureSaver::numberedName (scratch.getChildFile ("out"), 1), scratch.getChildFile ("out (1)"));
    // An extension is added only to a name without one, so "x.png" stays a PNG even when ".jpg" is
    // offered. The offered extension may come with or without its dot, as the calls further down
    // show.
    EXPECT_EQ (PictureSaver::withExtension (scratch.getChildFile ("out"), ".jpg"), out);
    EXPECT_EQ (PictureSaver::withExtension (scratch.getChildFile ("x.png"), ".jpg"), scratch.getChildFile ("x.png"));

    // The rule that splits a name at its extension is the one that numbers it: ".png" is all
    // extension, so it keeps it and its numbered names are "stem (n).png" with an empty stem.
    const auto dotted = NativePath::child (scratch.get(), ".png");
    EXPECT_EQ (PictureSaver::withExtension (dotted, "jpg"), dotted);
    EXPECT_EQ (PictureSaver::numberedName (dotted, 1), NativePath::child (scratch.get(), " (1).png"));
    // A leading "~" is part of the name here. The path is built with NativePath::child because
    // juce's getChildFile takes a name that starts with "~" for an absolute path.
    EXPECT_EQ (PictureSaver::withExtension (NativePath::child (scratch.get(), "~out"), "jpg"), NativePath::child (scratch.get(), "~out.jpg"));

    // The name is free: taken as it is.
    juce::File written;
    auto picture = paintedPicture();
    // The last argument receives the file that was really written, which the caller cannot know
    // beforehand when numbering steps in.
    ASSERT_TRUE (PictureSaver::saveAsNewFile (*picture, out, {}, written).wasOk());
    EXPECT_EQ (written, out);

    // The name and (1) are taken, (1) by a link to nothing: (2) is written and neither is touched.
    const auto dangling = scratch.getChildFile ("out (1).jpg");
    // An existence check that follows links reports a dangling link as absent, so a saver relying
    // on one would think the name free and create the link's target. The target is relative, so it
    // would appear in the scratch folder, where it is looked for below.
    ASSERT_EQ (::symlink ("nowhere.jpg", dangling.getFullPathName().toRawUTF8()), 0);
    const auto firstSize = out.getSize();

    picture = paintedPicture();
    ASSERT_TRUE (PictureSaver::saveAsNewFile (*picture, out, {}, written).wasOk());
    EXPECT_EQ (written, scratch.getChildFile ("out (2).jpg"));
    EXPECT_EQ (out.getSize(), firstSize);
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_FALSE (scratch.getChildFile ("nowhere.jpg").exists()) << "the link was written through";
    EXPECT_NE (PictureOpener::open (written).fullSize, nullptr);

    // A failure names no file.
    picture = paintedPicture();
    // written still holds "out (2).jpg" from the save before, so the next check proves that a
    // failure clears it.
    EXPECT_TRUE (PictureSaver::saveAsNewFile (*picture, scratch.getChildFile ("missing/out.jpg"), {}, written).failed());
    EXPECT_EQ (written, juce::File());
    // The three entries are out.jpg, the link and "out (2).jpg". Hidden files are counted too,
    // because no flag leaves them out.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "no temporary left";
}

TEST (PictureSaver, FailedSavesSayWhyAndLeaveNothingBehind)
{
    TestFiles::ScratchFolder scratch;
    const auto existing = scratch.getChildFile ("keep.png");
    // This file is not one of the targets; it has to come through the failures next to it
    // unchanged.
    existing.replaceWithText ("the old file");

    // Each target is paired with words its message must contain: two unknown extensions, one of
    // which merely ends in the letters "png", a folder that does not exist, and a name already
    // held by a folder.
    const std::pair<juce::File, const char*> targets[] = {
        { scratch.getChildFile ("picture.bmp"), "must end in" },
        { scratch.getChildFile ("picture.notapng"), "must end in" },
        { scratch.getChildFile ("missing/picture.png"), "No such file or directory" },
        { scratch.getChildFile ("folder.png"), "folder" },
    };
    // Made before the loop runs, so that the last target meets a folder where its file should go.
    scratch.getChildFile ("folder.png").createDirectory();

    for (const auto& [target, reason] : targets)
    {
        // A new picture for each target, so one failed save cannot affect what the next one is
        // given.
        auto picture = paintedPicture();
        const auto result = PictureSaver::save (*picture, target, {});
        EXPECT_TRUE (result.failed()) << target.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().contains (reason)) << result.getErrorMessage();
    }

    EXPECT_EQ (existing.loadFileAsString(), "the old file");
    // Two entries are expected, keep.png and folder.png. The first count skips hidden files and
    // the second includes them, so a leftover with a hidden name would fail only the second.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary left";
}

namespace
{
    /** A photo's metadata: a camera's Exif block for its 6000 x 4000 pixels with a thumbnail of
        the photo (flat red), a wide-gamut RGB profile, an XMP packet and a comment. */
    struct PhotoMetadata
    {
        // The profile and the packet have default initialisers, so they are already filled when
        // this body uses them to build the markers.
        PhotoMetadata()
        {
            // 160 x 107 is the 6000 x 4000 photo scaled to 160 pixels wide: 160 * 4000 / 6000 is
            // 106.7, rounded up.
            auto red = KwImageRgbaBytes::create (160, 107);
            red->fill (0xffff0000u);
            juce::MemoryOutputStream out;
            JPEGImageFormat jpeg;
            // The thumbnail is embedded in the Exif block as a plain JPEG stream, without a JFIF
            // header of its own.
            jpeg.setWritesJfifHeader (false);
            // An EXPECT, because GoogleTest's ASSERT macros return from the function and so cannot
            // be used in a constructor.
            EXPECT_TRUE (jpeg.writePicture (*red, {}, out));
            photoThumbnail.assign (static_cast<const std::uint8_t*> (out.getData()),
                                   static_cast<const std::uint8_t*> (out.getData()) + out.getDataSize());

            settings.dpiX = settings.dpiY = 300.0f;
            // The Exif block is given the full photo's size, which differs from the painted
            // pictures' sizes, so a size that was not updated on saving is noticed.
            settings.properties = photoMarkers (cameraExif (6000, 4000, photoThumbnail), profile, xmp.toStdString());
        }

        // The readers hand back profiles as memory blocks, so this gives the expected bytes in the
        // same type.
        juce::MemoryBlock profileBlock() const { return juce::MemoryBlock (profile.data(), profile.size()); }

        // Kept apart from the markers so that a test can show the saved thumbnail is no longer
        // this one.
        Bytes photoThumbnail;
        const Bytes profile = rgbProfile ("Adobe RGB (1998) compatible, test");
        // The packet names no extension, so the tests expect it back unchanged from JPEG, PNG and
        // TIFF alike.
        const juce::String xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>";
        PictureSaver::Settings settings;
    };

    /** The thumbnail shows the painted quadrants (drawn onto white), not the red photo. */
    void expectThumbnailOfPainting (const Bytes& thumbnail, const KwImageRgbaBytes& painted)
    {
        // The false means the stream reads the caller's bytes without copying them, so thumbnail
        // must outlive it.
        juce::MemoryInputStream in (thumbnail.data(), thumbnail.size(), false);
        juce::NamedValueSet properties;
        const auto decoded = JPEGImageFormat::decodePicture (in, properties);
        // A failed ASSERT leaves this helper only; the calling test carries on with its next
        // statement.
        ASSERT_NE (decoded, nullptr);
        // The size fits a picture with sides of 2 to 1: the 320 x 160 paintings of both callers,
        // halved. Another shape would need other numbers here.
        EXPECT_EQ (decoded->getWidth(), 160);
        EXPECT_EQ (decoded->getHeight(), 80);
        EXPECT_EQ (JpegMarkers::getCount (properties), 0) << "a bare JPEG stream";

        // All four quadrants are compared, so a flat image or a thumbnail of the wrong picture
        // cannot pass by matching a single colour.
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx)
                EXPECT_TRUE (near (quadrantColour (*decoded, qx, qy), quadrantColour (painted, qx, qy)))
                    << std::hex << quadrantColour (*decoded, qx, qy) << " " << quadrantColour (painted, qx, qy);
    }
}

TEST (PictureSaver, ASavedJpegsExifThumbnailShowsThePaintingAndItsSizeIsTheCroppedSize)
{
    TestFiles::ScratchFolder scratch;
    const PhotoMetadata photo;
    const auto file = scratch.getChildFile ("painted.jpg");
    auto picture = quadrants (320, 160);   // cropped from the photo's 6000 x 4000
    // The thumbnail is compared with this copy, which is made before the save gets the picture.
    const auto painted = picture->createCopy();

    ASSERT_TRUE (PictureSaver::save (*picture, file, photo.settings).wasOk());

    const auto segments = readJpegSegments (load (file));
    // The pointers refer to elements of segments, which must stay alive and unchanged while they
    // are used. XMP packets are APP1 segments as well, so it is the six bytes "Exif" and two zeros
    // that decide the list, not the marker.
    std::vector<const JpegSegment*> exifs, others;
    for (const auto& s : segments)
        if (s.marker == 0xe1 && s.payload.size() > 6 && std::memcmp (s.payload.data(), "Exif\0\0", 6) == 0)
            exifs.push_back (&s);
        else if ((s.marker >= 0xe1 && s.marker <= 0xef) || s.marker == 0xfe)
            others.push_back (&s);

    ASSERT_EQ (exifs.size(), 1u);
    const auto exif = readExif (juce::MemoryBlock (exifs[0]->payload.data(), exifs[0]->payload.size()));
    // Both records of the size, the Exif pixel dimensions and the main directory's width and
    // length, must change from 6000 x 4000 to the saved 320 x 160.
    EXPECT_EQ (exif.pixelX, 320u);
    EXPECT_EQ (exif.pixelY, 160u);
    EXPECT_EQ (exif.imageWidth, 320u);
    EXPECT_EQ (exif.imageLength, 160u);
    // The second directory is where Exif keeps the thumbnail, so without it the two checks that
    // follow would have nothing to look at.
    ASSERT_TRUE (exif.hasSecondIfd);
    EXPECT_NE (exif.thumbnail, photo.photoThumbnail);
    expectThumbnailOfPainting (exif.thumbnail, *painted);

    // The profile, the XMP packet and the comment are written as they came.
    ASSERT_EQ (others.size(), 4u);
    // The remaining markers start at number 2 in the settings: i = 0 is compared with marker 2 and
    // i = 3 with marker 5.
    for (std::size_t i = 0; i < others.size(); ++i)
        EXPECT_EQ (juce::MemoryBlock (others[i]->payload.data(), others[i]->payload.size()),
                   JpegMarkers::getPayload (photo.settings.properties, (int) i + 2)) << i;

    // Streamed while it is painted, the metadata goes out first: the photo's thumbnail is
    // dropped, never kept.
    PixelRows::PictureSource rows (*painted, true);
    juce::File streamed;
    // painted.jpg exists from the first save, so this one has to settle on another name, and
    // streamed tells which file to read.
    ASSERT_TRUE (PictureSaver::saveJpegRowsAsNewFile (rows, file, photo.settings, streamed).wasOk());
    const auto streamedSegments = readJpegSegments (load (streamed));
    const auto streamedExif = std::find_if (streamedSegments.begin(), streamedSegments.end(), [] (const auto& s) { return s.marker == 0xe1; });
    ASSERT_NE (streamedExif, streamedSegments.end());
    const auto summary = readExif (juce::MemoryBlock (streamedExif->payload.data(), streamedExif->payload.size()));
    // Dropping the thumbnail must not drop the rest: the block is still there and carries the new
    // width.
    EXPECT_FALSE (summary.hasSecondIfd);
    EXPECT_EQ (summary.pixelX, 320u);
}

// A photo whose Exif thumbnail claims the whole block, in a JPEG's APP1 or a PNG's eXIf chunk,
// was once saved with an all-zero Exif block. Other programs now read the saved Exif whole: the
// saved size, and no thumbnail.
TEST (PictureSaver, AnExifThumbnailOverTheWholeBlockIsLeftOutAndTheSavedExifReadsWhole)
{
    TestFiles::ScratchFolder scratch;
    // The thumbnail is just a few letters between a JPEG's start and end markers; its content does
    // not matter, only the region it is said to occupy.
    const auto camera = cameraExif (6000, 4000, Bytes { 0xff, 0xd8, 'o', 'l', 'd', 0xff, 0xd9 });
    // The region starts at offset 0 and is as long as the block without its 6-byte "Exif" prefix,
    // so it covers the header and directories as well. Clearing that region would wipe out the
    // whole block.
    const auto hostile = ExifFixtures::withThumbnailRegion (camera, 0, (std::uint32_t) camera.size() - 6);
    ASSERT_FALSE (hostile.empty());

    juce::NamedValueSet properties;
    // The first six bytes are the JPEG prefix; addExifTiff is given the TIFF data that follows it.
    PictureMetadata::addExifTiff (properties, hostile.data() + 6, hostile.size() - 6);
    const auto photo = quadrants (48, 32);

    for (const auto* source : { "photo.jpg", "photo.png" })
    {
        // The source carries the block as it is: written by the formats' writers, not a save.
        juce::MemoryOutputStream encoded;
        ASSERT_TRUE (juce::String (source).endsWith ("jpg") ? JPEGImageFormat().writePicture (*photo, properties, encoded)
                                                            : PNGImageFormat::writePicture (*photo, properties, encoded));
        ASSERT_TRUE (scratch.getChildFile (source).replaceWithData (encoded.getData(), encoded.getDataSize()));

        const auto opened = PictureOpener::open (scratch.getChildFile (source));
        ASSERT_NE (opened.fullSize, nullptr) << source;
        // Opening must hand over the block unchanged. Otherwise the saves below would start from a
        // block already put right, and would show nothing about the saver.
        ASSERT_EQ (PictureMetadata::exifTiff (opened.properties), juce::MemoryBlock (hostile.data() + 6, hostile.size() - 6)) << source;

        PictureSaver::Settings settings;
        settings.properties = opened.properties;

        for (const auto* target : { "out.jpg", "out.png", "out.tif" })
        {
            // Gives names such as "photo.jpg-out.png", where the last extension alone decides the
            // format; every pair of source and target gets a file of its own.
            const auto file = scratch.getChildFile (juce::String (source) + "-" + target);
            auto picture = opened.fullSize->createCopy();
            ASSERT_TRUE (PictureSaver::save (*picture, file, settings).wasOk()) << file.getFileName();

            // Pillow reads the block independently of the code that wrote it, so a block that only
            // the project's own reader accepts would fail here.
            const auto pillow = SavedMetadata::readWithPillow (file);
            ASSERT_TRUE (pillow.read) << pillow.error;
            EXPECT_TRUE (pillow.exifParsed) << file.getFileName();
            EXPECT_EQ (pillow.exifImageWidth, 48u) << file.getFileName();
            EXPECT_EQ (pillow.exifPixelX, 48u) << file.getFileName();

            if (! juce::String (target).endsWith ("tif"))   // a TIFF's second directory would be a page
            {
                EXPECT_EQ (pillow.exifThumbnailTags, 0) << file.getFileName();
            }
        }
    }
}

TEST (PictureSaver, PngAndTiffCarryTheProfileExifAndXmpOfAWideGamutPhoto)
{
    TestFiles::ScratchFolder scratch;
    const PhotoMetadata photo;

    // libpng's own reading of the chunks.
    {
        const auto file = scratch.getChildFile ("painted.png");
        auto picture = quadrants (320, 160);
        const auto painted = picture->createCopy();
        ASSERT_TRUE (PictureSaver::save (*picture, file, photo.settings).wasOk());

        const auto png = SavedMetadata::readPng (file);
        ASSERT_TRUE (png.read);
        // The profile is compared byte for byte with the one that went in, as libpng returns it.
        EXPECT_EQ (png.icc, photo.profileBlock());
        EXPECT_EQ (png.xmp, photo.xmp);
        // A PNG's Exif chunk holds the TIFF data without the "Exif" prefix that a JPEG segment
        // has, which is what the false says.
        const auto exif = readExif (png.exif, false);
        EXPECT_EQ (exif.pixelX, 320u);
        EXPECT_EQ (exif.pixelY, 160u);
        expectThumbnailOfPainting (exif.thumbnail, *painted);

        const auto pillow = SavedMetadata::readWithPillow (file);
        ASSERT_TRUE (pillow.read) << pillow.error;
        EXPECT_EQ (pillow.icc, photo.profileBlock());
        // Pillow works the dpi out from whole pixels per metre, so it comes back slightly off 300.
        EXPECT_NEAR (pillow.dpiX, 300.0, 0.1);
        EXPECT_TRUE (pillow.hasExif);
        EXPECT_EQ (pillow.rgba, png.rgba) << "PIL and libpng read the same pixels";
    }

    // libtiff's own reading of the tags.
    {
        const auto file = scratch.getChildFile ("painted.tif");
        auto picture = quadrants (320, 160);
        ASSERT_TRUE (PictureSaver::save (*picture, file, photo.settings).wasOk());

        const auto tiff = SavedMetadata::readTiff (file);
        ASSERT_TRUE (tiff.read);
        EXPECT_EQ (tiff.icc, photo.profileBlock());
        EXPECT_EQ (tiff.xmp, photo.xmp);
        EXPECT_EQ (tiff.make, "Camera");
        // TIFF puts the Exif fields in a directory of their own, so the values after this can only
        // be read if that directory was written and linked.
        ASSERT_TRUE (tiff.hasExifDirectory);
        EXPECT_EQ (tiff.pixelX, 320u);
        EXPECT_EQ (tiff.pixelY, 160u);
        EXPECT_EQ (tiff.isoSpeed, 200u);
        // The exposure time is stored as a fraction and comes back in floating point, so it is
        // compared with 0.004 within a small tolerance.
        EXPECT_NEAR (tiff.exposureTime, 1.0 / 250.0, 1e-7);
        EXPECT_EQ (tiff.dateTaken, "2024:05:06 07:08:09");

        const auto pillow = SavedMetadata::readWithPillow (file);
        ASSERT_TRUE (pillow.read) << pillow.error;
        EXPECT_EQ (pillow.icc, photo.profileBlock());
        EXPECT_EQ (pillow.width, 320);
        EXPECT_NEAR (pillow.dpiX, 300.0, 0.1);

        const auto reopened = PictureOpener::open (file);
        ASSERT_NE (reopened.fullSize, nullptr);
        // The expected pixel comes from a freshly painted picture, since the one above was already
        // handed to the saver.
        EXPECT_EQ (reopened.fullSize->getPixel (0, 0), quadrants (320, 160)->getPixel (0, 0));
    }

    // A profile that is not for RGB data, or no profile, leaves the chunk and tag out.
    auto settings = photo.settings;
    // There is no Exif block here, and the profile is 200 bytes of the value 7, which is not a
    // valid RGB profile. The packet is kept minimal so that the profile is what the test is about.
    settings.properties = photoMarkers ({}, Bytes (200, 7), "<x/>");
    for (const auto* name : { "grey.png", "grey.tif" })
    {
        auto picture = quadrants (8, 8);
        ASSERT_TRUE (PictureSaver::save (*picture, scratch.getChildFile (name), settings).wasOk()) << name;
    }
    // An empty block from the reader means the file has no profile at all.
    EXPECT_EQ (SavedMetadata::readPng (scratch.getChildFile ("grey.png")).icc.getSize(), 0u);
    EXPECT_EQ (SavedMetadata::readTiff (scratch.getChildFile ("grey.tif")).icc.getSize(), 0u);
}

// Only a JPEG holds an XMP extension, in segments of its own; PNG and TIFF hold the packet whole.
// A packet that names an extension reaches them without its pointer, and is read back so.
TEST (PictureSaver, PngAndTiffCarryAnXmpPacketWithoutAPointerToAnExtension)
{
    TestFiles::ScratchFolder scratch;
    // head stops inside the start tag of rdf:Description and tail goes on with another attribute,
    // so text put between them becomes one more attribute of that tag.
    const std::string head = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                             "<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\"";
    const std::string tail = " dc:format=\"image/jpeg\"/></rdf:RDF></x:xmpmeta>";
    // The leading space belongs to the pointer. Taking the pointer out must take the space as
    // well, or the result would not equal head + tail.
    const std::string pointer = " xmpNote:HasExtendedXMP=\"2B3F4A1C9D8E7F60514233241506F7E8\"";

    // stored is what the file must hold for the given packet; an empty string means no packet is
    // written.
    struct Case { const char* name; std::string packet; std::string stored; };
    const Case cases[] = {
        { "a pointer", head + pointer + tail, head + tail },
        { "no pointer", head + tail, head + tail },
        // A pointer in a form that cannot be taken out leaves the packet out.
        { "an unreadable pointer", head + "><xmpNote:HasExtendedXMP rdf:parseType=\"Resource\"/></rdf:Description></rdf:RDF></x:xmpmeta>", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PictureSaver::Settings settings;
        settings.properties = photoMarkers ({}, {}, c.packet);

        for (const auto* name : { "painted.png", "painted.tif" })
        {
            const auto file = scratch.getChildFile (name);
            auto picture = quadrants (8, 8);
            ASSERT_TRUE (PictureSaver::save (*picture, file, settings).wasOk()) << name;

            // The packet is read back by libpng or libtiff first, and only then through
            // PictureOpener, so a pointer that was written and merely hidden on opening would
            // still be found.
            const auto stored = juce::String (name).endsWith ("png") ? SavedMetadata::readPng (file).xmp : SavedMetadata::readTiff (file).xmp;
            EXPECT_EQ (stored.toStdString(), c.stored) << name;

            const auto opened = PictureOpener::open (file);
            ASSERT_NE (opened.fullSize, nullptr) << name;
            EXPECT_EQ (PictureMetadata::xmpPacket (opened.properties).toString().toStdString(), c.stored) << name;
            // Both names are used again for the next case, so the file is removed to keep an old
            // one from standing in for a save that wrote nothing.
            EXPECT_TRUE (file.deleteFile());
        }
    }
}

// A PNG or TIFF made by another program may carry a packet that names an extension, though such a
// file cannot hold one: it opens without the pointer, and no picture saved from it names the
// extension, a JPEG least of all (whose kept markers are written as they are).
TEST (PictureSaver, APngOrTiffMadeElsewhereWithAPointerToAnExtensionOpensAndSavesWithoutIt)
{
    TestFiles::ScratchFolder scratch;
    const std::string head = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                             "<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\"";
    const std::string tail = " dc:format=\"image/png\"/></rdf:RDF></x:xmpmeta>";
    const std::string packet = head + " xmpNote:HasExtendedXMP=\"2B3F4A1C9D8E7F60514233241506F7E8\"" + tail;
    const std::string stored = head + tail;

    // A PNG with the packet in its iTXt chunk, after the header.
    const auto png = scratch.getChildFile ("elsewhere.png");
    {
        const auto plain = HostileFiles::pngBlack (8, 8);
        // The chunk's type comes first, then its keyword. The five zero bytes end the keyword, say
        // "not compressed" in two bytes, and end an empty language tag and an empty translated
        // keyword; the text follows directly.
        std::string chunk = std::string ("iTXt") + "XML:com.adobe.xmp" + std::string (5, '\0') + packet;
        // A PNG checksum covers the type and the data but not the length, so it is taken over the
        // whole of chunk.
        const auto crc = (std::uint32_t) crc32 (0, reinterpret_cast<const Bytef*> (chunk.data()), (uInt) chunk.size());
        const auto big32 = [] (std::uint32_t v) { return std::string { (char) (v >> 24), (char) (v >> 16), (char) (v >> 8), (char) v }; };
        const std::string bytes (plain.begin(), plain.end());
        // The new chunk goes in at byte 33: 8 bytes of signature plus the header chunk's 4 for
        // length, 4 for type, 13 of data and 4 of checksum. The length field counts data only, so
        // the 4 letters of the type are subtracted.
        const auto made = bytes.substr (0, 33) + big32 ((std::uint32_t) chunk.size() - 4) + chunk + big32 (crc) + bytes.substr (33);
        ASSERT_TRUE (png.replaceWithData (made.data(), made.size()));
        // Makes sure the pointer really is in the file; if the chunk were malformed, the later
        // checks could pass for the wrong reason.
        ASSERT_EQ (SavedMetadata::readPng (png).xmp.toStdString(), packet);
    }

    // A TIFF with the packet as its tag 700.
    const auto tiff = scratch.getChildFile ("elsewhere.tif");
    {
        // Written with libtiff directly, because a file saved by PictureSaver would already have
        // lost the pointer.
        TIFF* tif = TIFFOpen (tiff.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE (tif, nullptr);
        TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, 8u);
        TIFFSetField (tif, TIFFTAG_IMAGELENGTH, 8u);
        TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) 8);
        TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, (std::uint16_t) 3);
        TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, 8u);
        TIFFSetField (tif, TIFFTAG_XMLPACKET, (std::uint32_t) packet.size(), packet.data());
        // One row of 8 pixels with 3 bytes each, reused for all eight rows of the strip.
        std::vector<std::uint8_t> row (8 * 3, 90);
        for (std::uint32_t y = 0; y < 8; ++y)
            ASSERT_EQ (TIFFWriteScanline (tif, row.data(), y, 0), 1);
        // Closing is what finishes the file's directory, so it has to come before the file is read
        // back.
        TIFFClose (tif);
        ASSERT_EQ (SavedMetadata::readTiff (tiff).xmp.toStdString(), packet);
    }

    // The name that opens an XMP segment is 28 characters and a zero byte, and the length of 29
    // keeps that zero in the string. An extension segment has another name, so it does not match.
    const std::string xmpName ("http://ns.adobe.com/xap/1.0/\0", 29);

    for (const auto& input : { png, tiff })
    {
        SCOPED_TRACE (input.getFileName());
        const auto opened = PictureOpener::open (input);
        ASSERT_NE (opened.fullSize, nullptr);
        EXPECT_EQ (PictureMetadata::xmpPacket (opened.properties).toString().toStdString(), stored);

        PictureSaver::Settings settings;
        settings.properties = opened.properties;

        const auto jpeg = scratch.getChildFile ("painted.jpg");
        ASSERT_TRUE (PictureSaver::save (*opened.fullSize, jpeg, settings).wasOk());
        std::vector<std::string> packets;

        for (const auto& segment : readJpegSegments (load (jpeg)))
        {
            const std::string payload (segment.payload.begin(), segment.payload.end());

            // rfind with position 0 can match only at the start, so this asks whether the payload
            // begins with the name.
            if (segment.marker == 0xe1 && payload.rfind (xmpName, 0) == 0)
                packets.push_back (payload.substr (xmpName.size()));
        }

        // Exactly one packet is allowed, equal to the one without the pointer; a second copy would
        // fail as much as a pointer that stayed.
        EXPECT_EQ (packets, std::vector<std::string> { stored });

        for (const auto* name : { "painted.png", "painted.tif" })
        {
            const auto file = scratch.getChildFile (name);
            // The same opened picture is saved three times. That suits this test, which compares
            // packets and not pixels.
            ASSERT_TRUE (PictureSaver::save (*opened.fullSize, file, settings).wasOk()) << name;
            const auto xmp = juce::String (name).endsWith ("png") ? SavedMetadata::readPng (file).xmp : SavedMetadata::readTiff (file).xmp;
            EXPECT_EQ (xmp.toStdString(), stored) << name;
        }
    }
}

TEST (PictureSaver, AProfileTravelsFromEveryFormatIntoEveryOther)
{
    TestFiles::ScratchFolder scratch;
    const PhotoMetadata photo;

    for (const auto* source : { "photo.png", "photo.tif" })
    {
        auto picture = quadrants (64, 32);
        ASSERT_TRUE (PictureSaver::save (*picture, scratch.getChildFile (source), photo.settings).wasOk());

        const auto opened = PictureOpener::open (scratch.getChildFile (source));
        ASSERT_NE (opened.fullSize, nullptr) << source;
        // Checked before the second round of saves, so a profile lost on the way in is told apart
        // from one lost on the way out.
        EXPECT_EQ (PictureMetadata::iccProfile (opened.properties), photo.profileBlock()) << source;
        EXPECT_EQ (PictureMetadata::xmpPacket (opened.properties).toString(), photo.xmp) << source;

        PictureSaver::Settings settings;
        settings.properties = opened.properties;

        for (const auto* target : { "out.jpg", "out.png", "out.tif" })
        {
            // Each target gets its own copy, so the order of the formats cannot influence the
            // result.
            auto copy = opened.fullSize->createCopy();
            const auto file = scratch.getChildFile (juce::String (source) + "-" + target);
            ASSERT_TRUE (PictureSaver::save (*copy, file, settings).wasOk()) << file.getFileName();

            const auto pillow = SavedMetadata::readWithPillow (file);
            ASSERT_TRUE (pillow.read) << pillow.error;
            EXPECT_EQ (pillow.icc, photo.profileBlock()) << file.getFileName();
        }
    }

    // A PNG's Exif block is kept, and says the pixels are upright, as they are shown.
    PictureSaver::Settings turned;
    // Orientation 6 asks a viewer for a quarter turn, while the pixels handed to the saver are
    // already as they should be seen.
    turned.properties = jpegMarkers (exifPayload (6, 300, 300));
    auto picture = quadrants (64, 32);
    ASSERT_TRUE (PictureSaver::save (*picture, scratch.getChildFile ("turned.png"), turned).wasOk());
    const auto opened = PictureOpener::open (scratch.getChildFile ("turned.png"));
    ASSERT_NE (opened.fullSize, nullptr);
    // A quarter turn would give a width of 32. Staying at 64 shows that the old orientation was
    // applied neither on saving nor on opening.
    EXPECT_EQ (opened.fullSize->getWidth(), 64);
    EXPECT_EQ (ExifOrientation::readFromProperties (opened.properties), 1);
}

TEST (PictureSaver, TheKindIsTheWholeExtensionAndNumberedNamesFitTheSystemsLimit)
{
    using SaveKind = PictureSaver::Kind;
    // The kind comes from the file name's own last extension, in upper or lower case. A folder
    // called "a.png" does not count, and neither does a known extension followed by another one.
    const std::pair<const char*, SaveKind> kinds[] = {
        { "out.png", SaveKind::png }, { "/a/b/OUT.PnG", SaveKind::png }, { "out.tif", SaveKind::tiff }, { "out.TIFF", SaveKind::tiff },
        { "out.jpg", SaveKind::jpeg }, { "out.Jpeg", SaveKind::jpeg }, { "a.png/out.jpg", SaveKind::jpeg },
        // Endings that merely end in a known one, and names without an extension.
        { "out.notapng", SaveKind::none }, { "out.xjpg", SaveKind::none }, { "out.motif", SaveKind::none }, { "outpng", SaveKind::none },
        { "png", SaveKind::none }, { "a.png/out", SaveKind::none }, { "out.png.bak", SaveKind::none }, { "", SaveKind::none },
    };

    for (const auto& [path, kind] : kinds)
        EXPECT_EQ (PictureSaver::kindOf (path), kind) << path;

    // A name at the system's limit gives way in its stem, whole characters at a time (2-byte
    // ones here), so each numbered name fits; the extension and the number stay.
    const juce::File folder ("/tmp/folder");
    const auto e = juce::String::fromUTF8 ("\xc3\xa9");
    // Both stems are 251 bytes, 251 single letters or 125 two-byte letters and an "x", so ".png"
    // brings the name to exactly 255 bytes.
    const juce::String longStems[] = { juce::String::repeatedString ("x", 251), juce::String::repeatedString (e, 125) + "x" };

    for (const auto& stem : longStems)
    {
        const auto target = folder.getChildFile (stem + ".png");
        ASSERT_EQ (target.getFileName().getNumBytesAsUTF8(), 255u);

        // The numbers take up 1, 2 and 7 digits, so the stem has to give way by different amounts.
        for (const int n : { 1, 12, 1000000 })
        {
            const auto name = PictureSaver::numberedName (target, n).getFileName();
            const auto ending = " (" + juce::String (n) + ").png";
            EXPECT_TRUE (name.endsWith (ending)) << name;
            EXPECT_LE (name.getNumBytesAsUTF8(), 255u) << name;
            // Cutting by whole characters may waste one byte but no more. For the two-byte stem, "
            // (1).png" takes 8 bytes and leaves 247, which 123 letters fill to 246, giving 254; "
            // (12).png" leaves 246 and the name is exactly 255.
            EXPECT_GT (name.getNumBytesAsUTF8(), 255u - 2) << name;
            // What remains of the stem must be a beginning of the original, which a character cut
            // in half would not be.
            EXPECT_TRUE (stem.startsWith (name.dropLastCharacters (ending.length()))) << name;
        }
    }

    // A name with room to spare keeps its whole stem.
    EXPECT_EQ (PictureSaver::numberedName (folder.getChildFile ("short.png"), 3), folder.getChildFile ("short (3).png"));
}

// A JPEG wider or higher than its encoder takes is refused before anything is encoded, in words
// that name the limit; the encoder really takes the limit itself, and every kind holds what the
// readers take.
TEST (PictureSaver, ASizeTheKindCannotHoldIsRefusedNamingTheLimitAndTheLimitItselfIsWritten)
{
    using PictureSaver::Kind;
    // says holds words the refusal must contain, or null where the size is accepted.
    struct Case { Kind kind; int width, height; const char* says; };
    // Two limits are probed on both sides. A JPEG side may be 65,500 but not 65,501. The total may
    // be 268,435,456 pixels, which is 1 << 28 and also 16384 x 16384, while 16385 x 16384 has
    // 16,384 too many. A file of no known kind gets no complaint, since its extension is refused
    // elsewhere.
    const Case cases[] = {
        { Kind::jpeg, 65500, 1, nullptr }, { Kind::jpeg, 1, 65500, nullptr }, { Kind::jpeg, 65500, 4096, nullptr },
        { Kind::jpeg, 65501, 1, "a JPEG holds at most 65,500 pixels a side, and the picture is 65,501 x 1" },
        { Kind::jpeg, 1, 1048576, "a JPEG holds at most 65,500 pixels a side, and the picture is 1 x 1,048,576" },
        { Kind::png, 1, 1 << 28, nullptr }, { Kind::png, 1 << 28, 1, nullptr }, { Kind::png, 16384, 16384, nullptr },
        { Kind::tiff, 1, 1 << 28, nullptr }, { Kind::tiff, 1 << 28, 1, nullptr }, { Kind::tiff, 16384, 16384, nullptr },
        { Kind::png, 16385, 16384, "at most 268,435,456 pixels" },
        { Kind::tiff, 1 << 30, 1, "at most 268,435,456 pixels" },
        { Kind::none, 70000, 1, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto why = PictureSaver::whyKindCannotHold (c.kind, c.width, c.height);
        SCOPED_TRACE (juce::String ((int) c.kind) + ": " + juce::String (c.width) + " x " + juce::String (c.height));

        if (c.says == nullptr)
            EXPECT_TRUE (why.isEmpty()) << why;
        else
            EXPECT_TRUE (why.contains (c.says)) << why;
    }

    // The encoder takes the longest side allowed; one more is refused before anything is written.
    TestFiles::ScratchFolder scratch;

    // The other side is only 2, so the longest allowed side is encoded for real with just 131,000
    // pixels, once across and once down.
    for (const auto& [width, height] : { std::pair { 65500, 2 }, std::pair { 2, 65500 } })
    {
        const auto file = scratch.getChildFile ("long.jpg");
        auto picture = KwImageRgbaBytes::create (width, height);
        picture->fill (0xff336699u);
        ASSERT_TRUE (PictureSaver::save (*picture, file, {}).wasOk());

        const auto read = PictureOpener::open (file);
        ASSERT_NE (read.fullSize, nullptr);
        EXPECT_EQ (read.fullSize->getWidth(), width);
        EXPECT_EQ (read.fullSize->getHeight(), height);
        // Removed so that the folder is empty again for the count at the end of the test.
        ASSERT_TRUE (file.deleteFile());
    }

    // One pixel beyond the limit in width, and in nothing else.
    auto tooWide = KwImageRgbaBytes::create (65501, 2);
    juce::File written;
    const auto refused = PictureSaver::saveAsNewFile (*tooWide, scratch.getChildFile ("wide.jpg"), {}, written);
    EXPECT_TRUE (refused.failed());
    // The message starts with the file's name, in front of the wording that whyKindCannotHold
    // gives for the size.
    EXPECT_TRUE (refused.getErrorMessage().contains ("wide.jpg: a JPEG holds at most 65,500 pixels a side")) << refused.getErrorMessage();
    EXPECT_EQ (written, juce::File());
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing, not even a temporary";
}
