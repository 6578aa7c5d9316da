#include "document/ProjectFile.h"

#include "imaging/formats/JpegFormat.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/ImageCacheFile.h"
#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/ZlibStreams.h"
#include "imaging/stored/MemoryBlockText.h"
#include "layers/BuiltInStyles.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypeList.h"
#include "layers/LayerSettingsText.h"
#include "layers/StaticImageLayer.h"
#include "layers/Watercolor.h"
#include "support/CraftedStoredFiles.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    void registerWatercolor()
    {
        if (gLayerEffectRegistry.findByClassName (Watercolor().getClassName()) == nullptr)
            gLayerEffectRegistry.add (std::make_unique<Watercolor>());
    }

    /** A stack of the photo and one watercolour layer set to built-in style 5. */
    KwPropertySet makeStackState()
    {
        registerWatercolor();
        int count = 0;
        const auto* styles = getBuiltInStyles (StyleEffect::watercolor, count);
        KwPropertySet style;
        EXPECT_TRUE (style.loadFromPlistText (createBuiltInStylePlist (StyleEffect::watercolor, styles[4])));

        LayerManager stack;
        stack.appendLayer (std::make_unique<StaticImageLayer>());
        auto* layer = stack.appendLayer (std::make_unique<Watercolor>());
        layer->loadSettings (style, {});
        KwPropertySet state;
        stack.saveState (state, {});
        state.setValue ("totalColors", "1");
        state.setValue ("ColorRed0", "12");
        return state;
    }

    bool samePixels (const KwImageRgbaBytes& a, const KwImageRgbaBytes& b)
    {
        return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight()
            && std::memcmp (a.getPixels(), b.getPixels(), a.getByteCount()) == 0;
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    std::int32_t int32At (const juce::MemoryBlock& block, std::size_t offset)
    {
        return (std::int32_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    /** A "VER3" file with the given pairs and no thumbnail. */
    juce::MemoryBlock containerOf (const KwPropertySet& pairs, const char* tag = "VER3")
    {
        juce::MemoryOutputStream out;
        out.write (tag, 4);

        if (juce::String (tag) == "VER3")
        {
            out.writeInt (0);
            out.writeInt (0);
        }

        pairs.writeBinaryPairs (out);
        return out.getMemoryBlock();
    }

    /** The compressed picture text with the given header, and a few pixel bytes. */
    juce::String storedPicture (int width, int height, int pixelBytes)
    {
        juce::MemoryOutputStream raw;
        raw.writeByte (0);
        raw.writeShort ((short) width);
        raw.writeShort ((short) height);

        for (int i = 0; i < pixelBytes; ++i)
            raw.writeByte ((char) i);

        ZlibDeflater deflater (9);
        deflater.write (raw.getData(), raw.getDataSize());
        deflater.finish();
        return MemoryBlockText::encode (deflater.getOutput().getData(), deflater.getOutput().getDataSize());
    }
}

// A project written and read back gives the same picture, the same settings and its resolution;
// the container's offsets frame a 400 x 400 JPEG to the end of the file.
TEST (ProjectFile, RoundTripKeepsPictureStackAndResolution)
{
    TestFiles::ScratchFolder scratch;
    auto state = makeStackState();
    const auto photo = TestPictures::makePhotoLike (301, 97, 7);
    const auto composed = TestPictures::makePhotoLike (301, 97, 8);
    const auto file = scratch.getChildFile ("work.mvd");

    ASSERT_TRUE (ProjectFile::write (file, state, *photo, 300.0, 150.0, composed.get()).wasOk());

    const auto bytes = bytesOf (file);
    ASSERT_GT (bytes.getSize(), 12u);
    EXPECT_EQ (std::memcmp (bytes.getData(), "VER3", 4), 0);
    const auto offset = int32At (bytes, 4);
    const auto length = int32At (bytes, 8);
    EXPECT_EQ ((std::size_t) offset + (std::size_t) length, bytes.getSize());

    juce::MemoryInputStream thumbnailStream (static_cast<const char*> (bytes.getData()) + offset, (std::size_t) length, false);
    juce::NamedValueSet properties;
    const auto thumbnail = JPEGImageFormat::decodePicture (thumbnailStream, properties);
    ASSERT_NE (thumbnail, nullptr);
    EXPECT_EQ (thumbnail->getWidth(), 400);
    EXPECT_EQ (thumbnail->getHeight(), 400);

    ProjectFile::Contents contents;
    ASSERT_TRUE (ProjectFile::read (file, contents).wasOk());
    EXPECT_EQ (contents.form, ProjectFile::Form::ver3);
    ASSERT_NE (contents.picture, nullptr);
    EXPECT_TRUE (samePixels (*contents.picture, *photo));
    EXPECT_TRUE (contents.hasResolution);
    EXPECT_EQ (contents.dpiX, 300.0f);
    EXPECT_EQ (contents.dpiY, 150.0f);

    for (auto& key : state.getAllKeys())
        EXPECT_EQ (contents.payload.getValue (key), state.getValue (key)) << key;

    // The stack restored from the file saves the same state again.
    LayerManager stack;
    stack.appendLayer (std::make_unique<StaticImageLayer>());
    stack.restoreState (contents.payload, nullptr, {}, false);
    KwPropertySet again;
    stack.saveState (again, {});
    EXPECT_EQ (again.getValue ("ClassName1"), state.getValue ("ClassName1"));
    EXPECT_EQ (again.getValue ("EffectDictionary1"), state.getValue ("EffectDictionary1"));

    // The same payload in the "VER2" form reads the same.
    juce::MemoryOutputStream ver2;
    ver2.write ("VER2", 4);
    ver2.write (static_cast<const char*> (bytes.getData()) + 12, (std::size_t) offset - 12);
    ProjectFile::Contents fromVer2;
    ASSERT_TRUE (ProjectFile::readFromMemory (ver2.getData(), ver2.getDataSize(), fromVer2).wasOk());
    EXPECT_EQ (fromVer2.form, ProjectFile::Form::ver2);
    EXPECT_TRUE (samePixels (*fromVer2.picture, *photo));
    EXPECT_EQ (fromVer2.payload.getAllKeys(), contents.payload.getAllKeys());
    EXPECT_EQ (fromVer2.payload.getAllValues(), contents.payload.getAllValues());
}

// The older untagged form: an int32, the settings as NUL-ended plist XML, then an image block.
TEST (ProjectFile, ReadsTheUntaggedForm)
{
    TestFiles::ScratchFolder scratch;
    const auto photo = TestPictures::makePhotoLike (40, 30, 3);
    const auto cache = scratch.getChildFile ("cache.tmp");
    ASSERT_TRUE (saveToCacheFile (*photo, cache));
    const auto cacheBytes = bytesOf (cache);
    ZlibDeflater deflater (6);
    ASSERT_TRUE (deflater.write (cacheBytes.getData(), cacheBytes.getSize()) && deflater.finish());

    KwPropertySet settings;
    settings.setValue ("LayerCount", "0");
    juce::MemoryOutputStream out;
    out.writeInt (1);
    out << settings.createPlistXml()->toString();
    out.writeByte (0);
    out.writeInt (ImageCacheFile::blockTag);
    out.writeInt ((int) deflater.getOutput().getDataSize());
    out.write (deflater.getOutput().getData(), deflater.getOutput().getDataSize());

    ProjectFile::Contents contents;
    const auto result = ProjectFile::readFromMemory (out.getData(), out.getDataSize(), contents);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (contents.form, ProjectFile::Form::untagged);
    EXPECT_FALSE (contents.hasResolution);
    EXPECT_TRUE (samePixels (*contents.picture, *photo));
    EXPECT_EQ (contents.payload.getValue ("LayerCount"), "0");
}

// Files that are empty, cut short, random or lie about their picture are refused with a reason.
TEST (ProjectFile, DamagedFilesAreRefused)
{
    TestFiles::ScratchFolder scratch;
    const auto photo = TestPictures::makePhotoLike (64, 48, 5);
    const auto file = scratch.getChildFile ("good.mvd");
    ASSERT_TRUE (ProjectFile::write (file, makeStackState(), *photo, 72.0, 72.0, photo.get()).wasOk());
    const auto good = bytesOf (file);
    const auto offset = (std::size_t) int32At (good, 4);

    struct Case { const char* name; juce::MemoryBlock bytes; };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {} });
    cases.push_back ({ "tag only", juce::MemoryBlock ("VER3", 4) });
    cases.push_back ({ "header cut", juce::MemoryBlock (good.getData(), 10) });
    cases.push_back ({ "payload cut", juce::MemoryBlock (good.getData(), offset / 2) });

    juce::Random random (42);
    juce::MemoryBlock noise (5000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    cases.push_back ({ "random", noise });

    juce::MemoryBlock hostileCount (good.getData(), 12);
    hostileCount.append ("\xff\xff\xff\x7f", 4);
    cases.push_back ({ "hostile count", hostileCount });

    const std::pair<const char*, juce::String> pictures[] = {
        { "zero wide", storedPicture (0, 10, 0) },
        { "negative (int16 sign)", storedPicture (-2, 40000, 16) },
        { "beyond the cap", storedPicture (32767, 32767, 16) },
        { "more pixels than the data can hold", storedPicture (8000, 8000, 16) },
        { "not a memory block", "garbage" },
    };

    for (auto& [name, text] : pictures)
    {
        KwPropertySet pairs;
        pairs.setValue ("LayerCount", "0");
        pairs.setValue ("ORIG_IMAGE_data", text);
        cases.push_back ({ name, containerOf (pairs) });
    }

    KwPropertySet noPicture;
    noPicture.setValue ("LayerCount", "0");
    cases.push_back ({ "no picture", containerOf (noPicture, "VER2") });

    for (auto& c : cases)
    {
        ProjectFile::Contents contents;
        const auto result = ProjectFile::readFromMemory (c.bytes.getData(), c.bytes.getSize(), contents);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.name;
    }

    // A missing file fails too, and a refused read leaves the good file as it was.
    ProjectFile::Contents contents;
    EXPECT_TRUE (ProjectFile::read (scratch.getChildFile ("missing.mvd"), contents).failed());
    EXPECT_EQ (bytesOf (file), good);
}

// A path that names no regular file fails at once, however it would read: a fifo nobody
// writes, a link to a device that never ends, a folder.
TEST (ProjectFile, OnlyARegularFileIsRead)
{
    TestFiles::ScratchFolder scratch;
    const auto fifo = scratch.getChildFile ("fifo.mvd");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = scratch.getChildFile ("zero.mvd");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));

    for (const auto& file : { fifo, zero, scratch.get() })
    {
        const auto started = juce::Time::getMillisecondCounter();
        ProjectFile::Contents contents;
        const auto result = ProjectFile::read (file, contents);
        EXPECT_EQ (result.getErrorMessage(), "The project " + file.getFullPathName() + " is not a regular file");

        KwPropertySet settings;
        EXPECT_FALSE (ProjectFile::readSettingsFile (file, settings));
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u) << file.getFileName();
    }
}

// Saving replaces an existing project whole; a refused save leaves the old file untouched.
// A project in a folder named with a byte that is not UTF-8 or a leading "~", itself named
// "~work": written (its folder made) and read back under those bytes.
TEST (ProjectFile, FoldersAndNamesAreTheSystemsBytes)
{
    TestFiles::ScratchFolder scratch;
    const auto photo = TestPictures::makePhotoLike (30, 20, 3);

    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto path = RawNames::join (scratch.get(), name) + "/~work.mvd";
        ASSERT_TRUE (ProjectFile::write (RawNames::file (path), {}, *photo, 72.0, 72.0, nullptr).wasOk()) << name;
        EXPECT_EQ (RawNames::read (path).substr (0, 4), "VER3") << name;

        ProjectFile::Contents contents;
        ASSERT_TRUE (ProjectFile::read (RawNames::file (path), contents).wasOk()) << name;
        EXPECT_TRUE (samePixels (*contents.picture, *photo)) << name;
    }
}

TEST (ProjectFile, SavesReplaceWholeOrNotAtAll)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("work.mvd");
    const auto big = TestPictures::makePhotoLike (120, 80, 1);
    const auto small = TestPictures::makePhotoLike (20, 10, 2);

    ASSERT_TRUE (ProjectFile::write (file, {}, *big, 72.0, 72.0, big.get()).wasOk());
    ASSERT_TRUE (ProjectFile::write (file, {}, *small, 72.0, 72.0, small.get()).wasOk());
    const auto smallBytes = bytesOf (file);
    EXPECT_EQ ((std::size_t) int32At (smallBytes, 4) + (std::size_t) int32At (smallBytes, 8), smallBytes.getSize());

    ProjectFile::Contents contents;
    ASSERT_TRUE (ProjectFile::read (file, contents).wasOk());
    EXPECT_TRUE (samePixels (*contents.picture, *small));

    // Too wide for the int16 size fields: refused with a reason, the old file untouched.
    const auto wide = KwImageRgbaBytes::create (32768, 1);
    ASSERT_NE (wide, nullptr);
    const auto refused = ProjectFile::write (file, {}, *wide, 72.0, 72.0, nullptr);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("32767"));
    EXPECT_EQ (bytesOf (file), smallBytes);

    // A folder in the way: a failed result, nothing replaced.
    const auto folder = scratch.getChildFile ("folder.mvd");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (ProjectFile::write (folder, {}, *small, 72.0, 72.0, nullptr).failed());
    EXPECT_TRUE (folder.isDirectory());

    // No temporaries stay behind.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
}

// A wide picture's thumbnail shows its middle square with no grey or black border.
TEST (ProjectFile, ThumbnailCoversTheSquare)
{
    const auto wide = TestPictures::makeSolid (300, 100, PixelColour::pack (255, 250, 10, 10));
    const auto jpeg = ProjectFile::makeThumbnail (wide.get());
    juce::MemoryInputStream in (jpeg, false);
    juce::NamedValueSet properties;
    const auto picture = JPEGImageFormat::decodePicture (in, properties);
    ASSERT_NE (picture, nullptr);
    ASSERT_EQ (picture->getWidth(), 400);

    for (const auto& [x, y] : { std::pair (0, 0), std::pair (399, 0), std::pair (0, 399), std::pair (399, 399), std::pair (200, 200) })
    {
        const auto c = picture->getPixel (x, y);
        EXPECT_GT (PixelColour::red (c), 200) << x << "," << y;
        EXPECT_LT (PixelColour::green (c), 60) << x << "," << y;
    }

    EXPECT_EQ (ProjectFile::withProjectExtension (juce::File ("/tmp/a/name.txt")).getFullPathName(), "/tmp/a/name.mvd");
    EXPECT_EQ (ProjectFile::withProjectExtension (juce::File ("/tmp/a/name")).getFullPathName(), "/tmp/a/name.mvd");
    EXPECT_EQ (NativePath::toBytes (ProjectFile::withProjectExtension (RawNames::file ("/tmp/~caf\xe9/~name.txt"))),
               "/tmp/~caf\xe9/~name.mvd");
}

// The committed seeds of the reader's fuzz target are good projects.
TEST (ProjectFile, FuzzSeedsAreGoodProjects)
{
    for (auto name : { "ver3.mvd", "ver2.mvd" })
    {
        ProjectFile::Contents contents;
        const auto result = ProjectFile::read (TestFiles::sourceDir().getChildFile ("fuzz/corpus/fuzz_project_file").getChildFile (name), contents);
        EXPECT_TRUE (result.wasOk()) << name << ": " << result.getErrorMessage();
        EXPECT_EQ (contents.dpiX, 300.0f);
    }
}

// The trial's 2.7 MB project: its full-size picture and the pictures folded into its stored
// effect settings had a budget each (3.1 GB between them). One budget serves the whole file,
// and a folded picture no reader asks for is never decoded.
TEST (ProjectFile, OneBudgetServesEveryPictureOfTheFile)
{
    const auto bytes = CraftedStoredFiles::projectWithNestedPictures (64, 48, 2, 32, 16);
    ProjectFile::Contents contents;
    ASSERT_TRUE (ProjectFile::readFromMemory (bytes.getData(), bytes.getSize(), contents).wasOk());
    ASSERT_EQ (contents.picture->getWidth(), 64);

    const auto budget = contents.payload.getPictureBudget();
    ASSERT_NE (budget, nullptr);
    const auto afterPicture = StoredPictureBudget::defaultBytes - 64 * 48 * 4;
    EXPECT_EQ (budget->getRemaining(), afterPicture);

    // Restored as the window restores a project's effect.
    KwPropertySet stored;
    ASSERT_TRUE (LayerSettingsText::fromPlistText (contents.payload.getValue ("EffectDictionary1"), stored, budget));
    Watercolor layer;
    layer.loadSettings (stored, {});
    EXPECT_EQ (budget->getRemaining(), afterPicture) << "no folded picture is decoded for an effect that uses none";

    ASSERT_EQ (stored.getNumImages(), 2);
    EXPECT_EQ (stored.getImage (1)->getWidth(), 32);
    EXPECT_EQ (budget->getRemaining(), afterPicture - 32 * 16 * 4) << "charged to the file's one budget";
}
