/*
 * Checks the picture cache file and the stream reader for compressed pictures. A cache file is the
 * width and height as two 16-bit fields followed by the raw pixel bytes; a stream holds the same
 * bytes zlib-compressed, either bare or behind an IMAG tag and a 32-bit length. The helpers build
 * both forms byte by byte, so the tests compare with a fixed layout and not just with what the
 * writer produces. Tests with named files redirect HOME to a scratch folder for their duration.
 */
#include "imaging/stored/ImageCacheFile.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;
    using Ref = KwRef<KwImageRgbaBytes>;

    // Each side takes two bytes, low byte first: 3 becomes 3, 0. A negative side keeps its two's
    // complement bits, so -3 becomes FD, FF and is negative again when read as a signed 16-bit
    // value.
    Bytes sizes (int w, int h)
    {
        return { std::uint8_t (w & 0xff), std::uint8_t ((w >> 8) & 0xff), std::uint8_t (h & 0xff), std::uint8_t ((h >> 8) & 0xff) };
    }

    Bytes operator+ (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // The inner block matters: the deflater writes its last data and the checksum when it is
    // destroyed, so the output may only be read after that.
    Bytes zlib (const Bytes& data)
    {
        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream deflater (out, 9);
            deflater.write (data.data(), data.size());
        }
        auto* p = static_cast<const std::uint8_t*> (out.getData());
        return Bytes (p, p + out.getDataSize());
    }

    // The declared length is separate from the real one so that cases can make the two disagree.
    // It is stored low byte first; -1 becomes four FF bytes.
    Bytes block (const Bytes& compressed, int declaredLength)
    {
        return Bytes { 'I', 'M', 'A', 'G' } + Bytes { std::uint8_t (declaredLength), std::uint8_t (declaredLength >> 8),
                                                      std::uint8_t (declaredLength >> 16), std::uint8_t (declaredLength >> 24) } + compressed;
    }

    Bytes pixelBytes (const KwImageRgbaBytes& image)
    {
        return Bytes (image.getPixels(), image.getPixels() + image.getByteCount());
    }

    /** Points the per-user folders at a scratch folder for one test. */
    struct ScratchHome
    {
        TestFiles::ScratchFolder folder;
        // Member initialisers run before the constructor body, so this catches the old value
        // before HOME is changed. The environment belongs to the whole process, so no other thread
        // may depend on HOME while this object lives.
        juce::String oldHome { std::getenv ("HOME") };

        ScratchHome()  { ::setenv ("HOME", folder.get().getFullPathName().toRawUTF8(), 1); }
        // Runs before the folder member is destroyed, so HOME never points at a scratch folder
        // that has already gone.
        ~ScratchHome() { ::setenv ("HOME", oldHome.toRawUTF8(), 1); }
    };
}

TEST (ImageCacheFile, SaveThenLoadKeepsSizeAndPixelsExactly)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("cache.tmp");
    auto picture = TestPictures::makePhotoLike (3, 2, 5);

    ASSERT_TRUE (saveToCacheFile (*picture, file));

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored));
    auto* p = static_cast<const std::uint8_t*> (stored.getData());
    // The whole file is compared: 4 size bytes and 3 x 2 x 4 = 24 pixel bytes, with nothing
    // before, between or after.
    EXPECT_EQ (Bytes (p, p + stored.getSize()), sizes (3, 2) + pixelBytes (*picture));

    // Starts with another size, so the load has to replace the dimensions as well as the pixels.
    KwImageRgbaBytes loaded (7, 7);
    ASSERT_TRUE (loadFromCacheFile (loaded, file));
    EXPECT_TRUE (TestPictures::samePixels (loaded, *picture));
    EXPECT_TRUE (loaded.ownsBuffer());
}

TEST (ImageCacheFile, NamedFilesLiveInTheCacheFolderWhichIsNotCreated)
{
    ScratchHome home;
    const auto folder = home.folder.get().getChildFile (".cache/Morvane");
    EXPECT_EQ (ImageCacheFile::getFile (ImageCacheFile::defaultName), folder.getChildFile ("origBeforeEdit.tmp"));
    // Only the last part of the given path counts, so a name cannot lead out of the cache folder.
    EXPECT_EQ (ImageCacheFile::getFile ("../../escape.tmp"), folder.getChildFile ("escape.tmp"));

    auto picture = TestPictures::makeSolid (2, 2, 0x80402010u);
    // Saving fails while the folder is absent and must not create it; the caller has to do that
    // first.
    EXPECT_FALSE (saveToCacheFile (*picture, juce::String (ImageCacheFile::defaultName)));
    EXPECT_FALSE (folder.exists());

    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (saveToCacheFile (*picture, juce::String (ImageCacheFile::defaultName)));
    EXPECT_EQ (folder.getChildFile ("origBeforeEdit.tmp").getSize(), 4 + 16);

    KwImageRgbaBytes loaded;
    EXPECT_TRUE (loadFromCacheFile (loaded, juce::String (ImageCacheFile::defaultName)));
    EXPECT_TRUE (TestPictures::samePixels (loaded, *picture));

    deleteCacheFile (ImageCacheFile::defaultName);
    // The second call finds no file and must pass quietly.
    deleteCacheFile (ImageCacheFile::defaultName);
    EXPECT_FALSE (folder.getChildFile ("origBeforeEdit.tmp").exists());
    // Nothing else may be left behind either, such as a helper file from the save.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (ImageCacheFile, WriterRefusesWhatTheSizeFieldsCannotHoldAndKeepsTheOldFile)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("cache.tmp");
    ASSERT_TRUE (file.replaceWithText ("old"));

    // One pixel over the limit is still a valid picture in memory; only the file format cannot
    // describe it.
    auto wide = KwImageRgbaBytes::create (ImageCacheFile::maxSide + 1, 1);
    ASSERT_NE (wide, nullptr);
    EXPECT_FALSE (saveToCacheFile (*wide, file));
    EXPECT_FALSE (saveToCacheFile (KwImageRgbaBytes(), file));
    // The refusals have to come before the target is opened for writing, or the old content would
    // be lost.
    EXPECT_EQ (file.loadFileAsString(), "old");

    // The limit itself must work, and the full round trip shows that the size field reads back
    // unchanged.
    auto widest = KwImageRgbaBytes::create (ImageCacheFile::maxSide, 2);
    widest->fill (0x01020304u);
    EXPECT_TRUE (saveToCacheFile (*widest, file));
    KwImageRgbaBytes loaded;
    EXPECT_TRUE (loadFromCacheFile (loaded, file));
    EXPECT_TRUE (TestPictures::samePixels (loaded, *widest));

    EXPECT_FALSE (saveToCacheFile (*widest, scratch.getChildFile ("missing/cache.tmp")));
}

TEST (ImageCacheFile, HostileCacheFilesFailWithoutAllocating)
{
    struct Case { const char* name; Bytes bytes; bool result; int width; int height; };

    // A failed load keeps the picture at 1 x 1, so those rows expect the starting size. Missing
    // pixels alone are no failure once some are there: 2 x 2 needs 16 bytes, and 5 are enough for
    // true. With no pixel bytes at all the load fails. 32767 x 32767 would be over a thousand
    // million pixels, about 4 GB.
    const Case cases[] = {
        { "empty file", {}, false, 1, 1 },
        { "one byte", { 3 }, false, 1, 1 },
        { "width only", { 3, 0 }, false, 1, 1 },
        { "width and one height byte", { 3, 0, 2 }, false, 1, 1 },
        { "zero width", sizes (0, 2) + Bytes (8, 1), false, 1, 1 },
        { "negative width", sizes (-3, 2) + Bytes (8, 1), false, 1, 1 },
        { "negative height", sizes (3, -2) + Bytes (8, 1), false, 1, 1 },
        { "over the pixel cap", sizes (32767, 32767) + Bytes (8, 1), false, 1, 1 },
        { "sizes without pixels", sizes (3, 2), false, 1, 1 },
        { "pixels cut short", sizes (2, 2) + Bytes { 9, 8, 7, 6, 5 }, true, 2, 2 },
    };

    TestFiles::ScratchFolder scratch;

    for (const auto& c : cases)
    {
        const auto file = scratch.getChildFile ("hostile.tmp");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        KwImageRgbaBytes picture (1, 1);
        // White is the opposite of the zeros checked below, so a zero there must come from the
        // load.
        picture.fill (0xFFFFFFFFu);
        EXPECT_EQ (loadFromCacheFile (picture, file), c.result) << c.name;
        EXPECT_EQ (picture.getWidth(), c.width) << c.name;
        EXPECT_EQ (picture.getHeight(), c.height) << c.name;

        if (c.width > 1)
        {
            EXPECT_EQ (picture.getPixel (c.width - 1, c.height - 1), 0u) << c.name << ": pixels not in the file stay 0";
        }
    }

    KwImageRgbaBytes untouched (1, 1);
    EXPECT_FALSE (loadFromCacheFile (untouched, scratch.getChildFile ("does-not-exist.tmp")));
}

TEST (ImageCacheFile, ReadsTaggedBlocksAndBareStreams)
{
    auto picture = TestPictures::makePhotoLike (4, 3, 11);
    const Bytes inflated = sizes (4, 3) + pixelBytes (*picture);
    const Bytes compressed = zlib (inflated);
    // Cut after the 4 size bytes and 20 of the 48 pixel bytes, which is five whole pixels.
    const Bytes shortData = zlib (Bytes (inflated.begin(), inflated.begin() + 4 + 20));

    // A width of 0 means that no picture is expected. The first goodBytes bytes must match the
    // original and the rest be zero; -1 leaves the pixels unchecked.
    struct Case { const char* name; Bytes stream; int width; int height; int goodBytes; };

    // A declared length limits what the inflater may see: with 6 bytes not even the sizes come
    // out, so the result is null. A length beyond the end just reads what is there. With 20
    // compressed bytes cut off, the sizes survive, but how many pixels do depends on the
    // compressor, hence -1.
    const Case cases[] = {
        { "tagged block", block (compressed, (int) compressed.size()) + Bytes { 'x', 'y' }, 4, 3, 48 },
        { "bare zlib stream", compressed, 4, 3, 48 },
        { "inflates short", block (shortData, (int) shortData.size()), 4, 3, 20 },
        { "length below the data", block (compressed, 6), 0, 0, 0 },
        { "length of two billion", block (compressed, 2000000000), 4, 3, 48 },
        { "negative length", block (compressed, -1), 0, 0, 0 },
        { "compressed data cut", block (Bytes (compressed.begin(), compressed.end() - 20), (int) compressed.size()), 4, 3, -1 },
        { "tag only", { 'I', 'M', 'A', 'G' }, 0, 0, 0 },
        { "three bytes", { 1, 2, 3 }, 0, 0, 0 },
        { "garbage", Bytes (100, 0xAB), 0, 0, 0 },
        { "zero width", zlib (sizes (0, 5)), 0, 0, 0 },
        { "negative height", zlib (sizes (5, -5) + Bytes (100, 1)), 0, 0, 0 },
        { "over the pixel cap", zlib (sizes (30000, 30000)), 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // The stream only borrows the bytes, which stay alive in the case table.
        juce::MemoryInputStream in (c.stream.data(), c.stream.size(), false);
        auto image = readFromStream (in);

        if (c.width == 0)
        {
            EXPECT_EQ (image, nullptr) << c.name;
            continue;
        }

        ASSERT_NE (image, nullptr) << c.name;
        EXPECT_EQ (image->getWidth(), c.width) << c.name;
        EXPECT_EQ (image->getHeight(), c.height) << c.name;
        // The caller receives the only reference, so dropping it frees the picture.
        EXPECT_EQ (image->getReferenceCount(), 1);

        const auto got = pixelBytes (*image);
        const auto want = pixelBytes (*picture);

        if (c.goodBytes >= 0)
        {
            EXPECT_TRUE (std::equal (got.begin(), got.begin() + c.goodBytes, want.begin())) << c.name;
            EXPECT_TRUE (std::all_of (got.begin() + c.goodBytes, got.end(), [] (auto b) { return b == 0; })) << c.name;
        }
    }
}

TEST (ImageCacheFile, ATaggedBlockIsConsumedWholeWithItsTrailer)
{
    // Noise does not compress, so the big block's zlib stream is longer than the inflater's
    // 32 KiB reads and its Adler-32 trailer lies beyond the last piece the pixels need.
    auto noise = KwImageRgbaBytes::create (96, 96);
    // The fixed seed gives the same noise in each run. 96 x 96 x 4 = 36864 bytes is above 32 KiB
    // even before the sizes are added.
    juce::Random random (12);

    for (std::size_t i = 0; i < noise->getByteCount(); ++i)
        noise->getPixels()[i] = (std::uint8_t) random.nextInt (256);

    const auto small = TestPictures::makePhotoLike (4, 3, 2);

    for (const auto* picture : { noise.get(), small.get() })
    {
        const Bytes compressed = zlib (sizes (picture->getWidth(), picture->getHeight()) + pixelBytes (*picture));
        // The extra text stands for whatever follows in the same stream and shows where the reader
        // stopped.
        const Bytes stream = block (compressed, (int) compressed.size()) + Bytes { 'N', 'E', 'X', 'T' };

        juce::MemoryInputStream in (stream.data(), stream.size(), false);
        auto image = readFromStream (in);
        ASSERT_NE (image, nullptr);
        EXPECT_TRUE (TestPictures::samePixels (*image, *picture));
        // 4 tag bytes, 4 length bytes and the compressed data. Stopping once the pixels are
        // complete would leave the position short and spoil the next read.
        EXPECT_EQ (in.getPosition(), (juce::int64) (8 + compressed.size())) << compressed.size();
        EXPECT_EQ (in.readString(), "NEXT");
    }
}
