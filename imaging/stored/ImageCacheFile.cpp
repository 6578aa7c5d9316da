#include "imaging/stored/ImageCacheFile.h"

#include <algorithm>

#include "imaging/pixels/PixelLimits.h"
#include "imaging/stored/ZlibStreams.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    bool fitsInt16Sizes (const KwImageRgbaBytes& image) noexcept
    {
        return image.isValid() && image.getWidth() <= ImageCacheFile::maxSide && image.getHeight() <= ImageCacheFile::maxSide;
    }

    /** Reads an int16 size; 0 unless exactly two bytes came. */
    template <class ReadFn>
    int readSize (ReadFn&& read)
    {
        std::uint8_t b[2] = {};

        if (read (b, 2) != 2)
            return 0;

        return static_cast<std::int16_t> (std::uint16_t (b[0] | (b[1] << 8)));
    }

    bool writeAll (int fd, const std::uint8_t* bytes, std::size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            size -= (std::size_t) written;
        }

        return true;
    }

    /** The largest cache file a reader accepts: the sizes and the pixel cap's pixels. */
    constexpr std::int64_t maxCacheFileBytes = 4 + (std::int64_t) PixelLimits::maxPixels * 4;
}

juce::File ImageCacheFile::getFolder()
{
    return AppFolders::getCacheFolder();
}

juce::File ImageCacheFile::getFile (const juce::String& fileName)
{
    auto bare = juce::File::createLegalFileName (fileName.fromLastOccurrenceOf ("/", false, false));

    if (bare.isEmpty() || bare == "." || bare == "..")
        bare = defaultName;

    return NativePath::child (getFolder(), bare);
}

//==============================================================================
bool saveToCacheFile (const KwImageRgbaBytes& self, const juce::String& fileName)
{
    return saveToCacheFile (self, ImageCacheFile::getFile (fileName));
}

bool saveToCacheFile (const KwImageRgbaBytes& self, const juce::File& file)
{
    if (! fitsInt16Sizes (self) || ! NativePath::isFolder (file.getParentDirectory()) || NativePath::isFolder (file))
        return false;

    // A temporary copy that is deleted at quit needs no durability: it is written to a hidden
    // file beside the target and renamed over it, without the syncs a kept file gets (they cost
    // about a second for a full-size picture).
    const auto target = NativePath::toBytes (file);
    auto temporary = NativePath::toBytes (file.getParentDirectory()) + "/." + NativePath::toBytes (file.getFileName()) + "-XXXXXX";
    const int fd = ::mkostemp (temporary.data(), O_CLOEXEC);

    if (fd < 0)
        return false;

    const std::uint8_t sizes[4] = { (std::uint8_t) self.getWidth(), (std::uint8_t) (self.getWidth() >> 8),
                                    (std::uint8_t) self.getHeight(), (std::uint8_t) (self.getHeight() >> 8) };
    const bool written = writeAll (fd, sizes, sizeof (sizes))
                      && writeAll (fd, static_cast<const std::uint8_t*> (self.getPixels()), self.getByteCount());

    if (::close (fd) != 0 || ! written || ::rename (temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink (temporary.c_str());
        return false;
    }

    return true;
}

bool loadFromCacheFile (KwImageRgbaBytes& self, const juce::String& fileName)
{
    return loadFromCacheFile (self, ImageCacheFile::getFile (fileName));
}

bool loadFromCacheFile (KwImageRgbaBytes& self, const juce::File& file)
{
    auto status = RegularFile::Status::ok;
    const auto in = RegularFile::open (file, maxCacheFileBytes, status);
    return in != nullptr && loadFromCacheStream (self, *in);
}

bool loadFromCacheStream (KwImageRgbaBytes& self, juce::InputStream& in)
{
    auto read = [&in] (void* dest, int n) { return in.read (dest, n); };
    const int width = readSize (read);

    if (width <= 0)
        return false;

    const int height = readSize (read);

    // Checked against the pixel cap and against what the file still holds before anything is
    // allocated: a file must carry at least an eighth of the pixels its sizes claim (a cut one
    // keeps the rest at 0), so a header claiming far more than the file holds costs nothing and
    // leaves the picture as it was.
    if (! PixelLimits::isAcceptableSize (width, height))
        return false;

    const auto remaining = in.getNumBytesRemaining();

    if (remaining >= 0 && remaining < std::max<juce::int64> (1, (juce::int64) width * (juce::int64) height * 4 / 8))
        return false;

    if (! self.reallocate (width, height))
        return false;

    return in.read (self.getPixels(), (int) self.getByteCount()) > 0;
}

void deleteCacheFile (const juce::String& fileName)
{
    NativePath::removeFile (ImageCacheFile::getFile (fileName));
}

//==============================================================================
KwRef<KwImageRgbaBytes> readFromStream (juce::InputStream& in)
{
    const auto start = in.getPosition();
    std::uint8_t tagBytes[4] = {};
    const bool tagged = in.read (tagBytes, 4) == 4 && (int) juce::ByteOrder::littleEndianInt (tagBytes) == ImageCacheFile::blockTag;

    std::int64_t sourceLimit = -1;

    if (tagged)
    {
        std::uint8_t lengthBytes[4] = {};

        if (in.read (lengthBytes, 4) != 4)
            return nullptr;

        // The length is hostile: it only limits how far the inflater reads, it is never allocated.
        sourceLimit = std::max (0, (int) juce::ByteOrder::littleEndianInt (lengthBytes));
    }
    else if (! in.setPosition (start))
    {
        return nullptr;
    }

    // Deflate never packs more than about 1032 bytes into one: pixels beyond what the compressed
    // bytes could hold are refused before anything is allocated.
    auto available = in.getNumBytesRemaining();
    if (tagged && (available < 0 || available > sourceLimit))
        available = sourceLimit;

    KwRef<KwImageRgbaBytes> image;

    {
        ZlibInflater inflater (in, sourceLimit);
        auto read = [&inflater] (void* dest, int n) { return (int) inflater.read (dest, (std::size_t) n); };

        const int width = readSize (read);
        const int height = width > 0 ? readSize (read) : 0;

        const bool couldHoldThePixels = available < 0
                                         || (juce::int64) width * (juce::int64) height * 4 <= available * 1032 + 1024;

        if (PixelLimits::isAcceptableSize (width, height) && couldHoldThePixels)
        {
            image = KwImageRgbaBytes::create (width, height);

            if (image != nullptr)
                inflater.read (image->getPixels(), image->getByteCount());
        }
    }

    // The inflater stops once it has the pixels, before the zlib stream's Adler-32 trailer; the
    // block's whole length is consumed so the next field is read from the right place.
    if (tagged)
    {
        const auto blockEnd = start + 8 + sourceLimit;
        const auto position = in.getPosition();

        if (position < blockEnd && ! in.setPosition (blockEnd))
            in.skipNextBytes (blockEnd - in.getPosition());
    }

    return image;
}
