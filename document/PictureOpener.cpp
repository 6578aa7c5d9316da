#include "document/PictureOpener.h"

#include "document/ExifResolution.h"
#include "document/PictureRef.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/TiffPictureFile.h"
#include "imaging/pixels/PixelLimits.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace PictureOpener
{
namespace
{
    /** True when the stream, from its start, is a PNG or JPEG whose header claims more pixels
        than the shared cap: what its reader refused it for. Reads at most the first 64 KB.
    */
    bool claimsTooManyPixels (juce::InputStream& input)
    {
        if (! input.setPosition (0))
            return false;

        std::vector<std::uint8_t> bytes (65536);
        const int got = input.read (bytes.data(), (int) bytes.size());
        const std::uint8_t* const head = bytes.data();
        const auto big = [&] (int at, int count)
        {
            std::int64_t v = 0;
            for (int i = 0; i < count; ++i)
                v = (v << 8) | head[at + i];
            return v;
        };
        const auto tooMany = [] (std::int64_t width, std::int64_t height)
        {
            return width > 0 && height > 0 && width * height > PixelLimits::maxPixels;
        };

        static constexpr std::uint8_t pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

        if (got >= 24 && std::memcmp (head, pngSignature, sizeof (pngSignature)) == 0)
            return tooMany (big (16, 4), big (20, 4));

        if (got < 4 || head[0] != 0xff || head[1] != 0xd8)
            return false;

        // The JPEG's segments up to its frame header (SOF0 .. SOF15 but DHT, JPG and DAC).
        for (int at = 2; at + 9 <= got && head[at] == 0xff;)
        {
            const int code = head[at + 1];

            if (code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc)
                return tooMany (big (at + 7, 2), big (at + 5, 2));

            if (code == 0xd9 || code == 0xda)
                return false;

            at += 2 + (int) big (at + 2, 2);
        }

        return false;
    }
}

Opened open (const juce::File& file)
{
    Opened result;
    const auto stream = RegularFile::open (file, maxPictureFileBytes, result.fileStatus);

    if (stream == nullptr)
        return result;

    const bool isTiff = TiffPictureFile::canUnderstand (*stream);
    stream->setPosition (0);

    if (isTiff)
    {
        auto tiff = TiffPictureFile::readFromStream (*stream);
        result.fullSize = std::move (tiff.picture);
        result.dpiX = tiff.dpiX;
        result.dpiY = tiff.dpiY;
        result.tooLarge = tiff.tooLarge;

        if (result.fullSize != nullptr)
            result.properties = std::move (tiff.metadata);

        return result;
    }

    juce::BufferedInputStream buffered (*stream, 65536);
    const bool isJpeg = dynamic_cast<JPEGImageFormat*> (findImageFormatForStream (buffered)) != nullptr;
    auto picture = takePicture (loadPictureFromStream (buffered, &result.properties));

    if (picture == nullptr || ! picture->isValid())
    {
        result.properties.clear();
        result.tooLarge = claimsTooManyPixels (*stream);
        return result;
    }

    result.dpiX = (float) (double) result.properties.getWithDefault ("resX", 72.0);
    result.dpiY = (float) (double) result.properties.getWithDefault ("resY", 72.0);

    if (isJpeg)
    {
        const int orientation = ExifOrientation::readFromProperties (result.properties);

        if (orientation >= 2 && orientation <= 8)
        {
            picture = ExifOrientation::turnUpright (std::move (picture), orientation);

            if (picture == nullptr)
            {
                result.properties.clear();
                return result;
            }

            ExifOrientation::resetInProperties (result.properties);
        }

        const auto exif = ExifResolution::readFromProperties (result.properties);

        if (exif.x > 0.0 || exif.y > 0.0)
        {
            result.dpiX = (float) (exif.x > 0.0 ? exif.x : exif.y);
            result.dpiY = (float) (exif.y > 0.0 ? exif.y : exif.x);
        }
    }
    else
    {
        // Only a JPEG is turned by its Exif orientation: any other picture's pixels are shown as
        // they are stored, so its kept Exif block must say so.
        ExifOrientation::resetInProperties (result.properties);
    }

    result.fullSize = std::move (picture);
    return result;
}
}
