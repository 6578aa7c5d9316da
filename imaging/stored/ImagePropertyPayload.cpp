/*
 * Turns pictures and masks into text values of a property set and back. Writing in the compressed
 * form deflates a five-byte header and the pixels into one stream, then encodes it as text under
 * the "_data" key; the plain form stores raw pixels and puts the sizes in keys of their own.
 * Reading undoes the compressed form: text to bytes, header, size checks, budget, then pixels
 * straight into the new picture. Both image types share these paths and differ only in bytes per
 * pixel.
 */
#include "imaging/stored/ImagePropertyPayload.h"

#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/stored/ZlibStreams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace
{
    // The highest zlib level: the smallest text for the most work.
    constexpr int compressionLevel = 9;

    /** The text of a float as KwPropertySet::setFloatValue writes it. */
    juce::String sizeText (int value)
    {
        return KwPropertySet::formatFloat (static_cast<float> (value));
    }

    // The set receives new data only after the whole stream is finished, so a failed deflate
    // leaves the key as it was.
    bool writeCompressed (KwPropertySet& set, const juce::String& baseKey,
                          int width, int height, const std::uint8_t* pixels, std::size_t numBytes)
    {
        const auto dataKey = baseKey + "_data";

        if (width > ImagePropertyPayload::maxStoredSide || height > ImagePropertyPayload::maxStoredSide)
        {
            // An older picture under this key would no longer match the image, so it is removed
            // when the new one cannot be stored.
            set.removeValue (dataKey);
            return false;
        }

        // A zero flag byte, then both sizes low byte first. A width of 300 is stored as 44, 1,
        // which readInt16 joins again as 44 + 256.
        const std::uint8_t header[5] = { 0,
                                         std::uint8_t (width & 0xff), std::uint8_t ((width >> 8) & 0xff),
                                         std::uint8_t (height & 0xff), std::uint8_t ((height >> 8) & 0xff) };

        ZlibDeflater deflater (compressionLevel);

        // A picture without pixels is stored as a header alone, and its zero width makes decode()
        // return an empty picture. finish() has to come before the output is taken, because
        // deflate holds data back until the stream is closed.
        if (! deflater.write (header, sizeof (header))
             || (numBytes > 0 && ! deflater.write (pixels, numBytes))
             || ! deflater.finish())
            return false;

        const auto& compressed = deflater.getOutput();
        set.setValue (dataKey, MemoryBlockText::encode (compressed.getData(), compressed.getDataSize()));
        return true;
    }

    // There is no side limit here, since the sizes are written as float text and not as 16-bit
    // fields. decode() does not read these two size keys; it looks for the sizes inside the data.
    bool writePlain (KwPropertySet& set, const juce::String& baseKey,
                     int width, int height, const std::uint8_t* pixels, std::size_t numBytes)
    {
        set.setValue (baseKey + "_width", sizeText (width));
        set.setValue (baseKey + "_height", sizeText (height));
        set.setValue (baseKey + "_data", MemoryBlockText::encode (pixels, numBytes));
        return true;
    }

    // The value is signed, so stored bytes above 32767 come out negative and are refused by the
    // size checks.
    std::int16_t readInt16 (ZlibInflater& in, bool& complete)
    {
        std::uint8_t b[2] = {};
        complete = in.read (b, 2) == 2;
        return complete ? static_cast<std::int16_t> (std::uint16_t (b[0] | (b[1] << 8))) : std::int16_t (0);
    }

    /** Reads flag, width and height; false when a size is missing, <= 0 or beyond the cap. */
    bool readHeader (ZlibInflater& in, bool& flag, int& width, int& height)
    {
        std::uint8_t flagByte = 0;
        // A missing flag byte counts as false; the width read that follows then fails as well.
        flag = in.read (&flagByte, 1) == 1 && flagByte != 0;

        bool complete = false;
        width = readInt16 (in, complete);

        if (! complete || width <= 0)
            return false;

        height = readInt16 (in, complete);
        return complete && PixelLimits::isAcceptableSize (width, height);
    }

    /** Deflate packs at most about 1032 bytes into one: a header claiming more pixels than the
        compressed bytes can hold is refused before anything is allocated.
    */
    constexpr std::uint64_t maxInflateRatio = 1040;

    // bytesPerPixel must match Image, as it sets both the budget charge and the number of bytes
    // written into the picture's buffer. Null stands for empty text; text that cannot be decoded
    // gives an empty picture, unless even that allocation fails.
    template <class Image>
    KwRef<Image> decode (juce::StringRef text, int bytesPerPixel, StoredPictureBudget& budget)
    {
        if (text.isEmpty())
            return nullptr;

        juce::MemoryBlock compressed;
        MemoryBlockText::decode (text, compressed);

        ZlibInflater in (compressed.getData(), compressed.getSize());
        bool flag = false;
        int width = 0, height = 0;

        if (! readHeader (in, flag, width, height))
            return KwRef<Image>::adopt (new (std::nothrow) Image());

        // Widened before multiplying, so the product is not formed in int.
        const auto numBytes = static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * (std::size_t) bytesPerPixel;

        // The picture is inflated straight into its own buffer, so it costs its size once. It is
        // allocated only when the compressed bytes can hold it and the budget of the file it
        // comes from can pay for it; a big buffer is a mapping of its own, whose pages cost
        // memory only as the data fills them.
        if ((std::uint64_t) numBytes > (std::uint64_t) compressed.getSize() * maxInflateRatio + 64 || ! budget.take (numBytes))
            return KwRef<Image>::adopt (new (std::nothrow) Image());

        // From here the budget has been charged, so every failing path must give the bytes back.
        // The ratio test ran first, so a header it refuses never reaches the budget: 100
        // compressed bytes allow 104,064, enough for 161 x 161 colour pixels (103,684) but not 162
        // x 162 (104,976).
        auto image = Image::create (width, height);

        // One read fills the whole picture from row 0, which relies on the rows lying back to back
        // without padding. A short read drops the picture instead of keeping a partly filled one.
        if (image == nullptr || in.read (image->getRowPointer (0), numBytes) != numBytes)
        {
            budget.give (numBytes);
            return KwRef<Image>::adopt (new (std::nothrow) Image());
        }

        // A set flag means each pixel's four bytes are stored in reverse order. Masks have one
        // byte a pixel, so the flag has no effect on them.
        if (flag && bytesPerPixel == 4)
        {
            std::uint8_t* __restrict pixels = image->getRowPointer (0);

            for (std::size_t i = 0; i < numBytes; i += 4)
            {
                // The two swaps turn bytes 0, 1, 2, 3 into 3, 2, 1, 0.
                std::swap (pixels[i], pixels[i + 3]);
                std::swap (pixels[i + 1], pixels[i + 2]);
            }
        }

        return image;
    }
}

bool ImagePropertyPayload::write (KwPropertySet& set, const juce::String& baseKey, const KwImageRgbaBytes& image, bool plain)
{
    return plain ? writePlain (set, baseKey, image.getWidth(), image.getHeight(), image.getPixels(), image.getByteCount())
                 : writeCompressed (set, baseKey, image.getWidth(), image.getHeight(), image.getPixels(), image.getByteCount());
}

bool ImagePropertyPayload::write (KwPropertySet& set, const juce::String& baseKey, const KwImageAlphaByte& mask, bool plain)
{
    return plain ? writePlain (set, baseKey, mask.getWidth(), mask.getHeight(), mask.getData(), mask.getByteCount())
                 : writeCompressed (set, baseKey, mask.getWidth(), mask.getHeight(), mask.getData(), mask.getByteCount());
}

KwRef<KwImageRgbaBytes> ImagePropertyPayload::decodeRgba (juce::StringRef text, StoredPictureBudget& budget)
{
    return decode<KwImageRgbaBytes> (text, 4, budget);
}

KwRef<KwImageAlphaByte> ImagePropertyPayload::decodeAlpha (juce::StringRef text, StoredPictureBudget& budget)
{
    return decode<KwImageAlphaByte> (text, 1, budget);
}

KwRef<KwImageRgbaBytes> ImagePropertyPayload::decodeRgba (juce::StringRef text)
{
    // A fresh budget for each call: pictures decoded this way do not count against one another. To
    // limit the pictures of one file together, pass the same budget to the overload above.
    StoredPictureBudget budget;
    return decodeRgba (text, budget);
}

KwRef<KwImageAlphaByte> ImagePropertyPayload::decodeAlpha (juce::StringRef text)
{
    StoredPictureBudget budget;
    return decodeAlpha (text, budget);
}

// Only the "_data" key is consulted, because the compressed stream carries its own sizes.
template <>
KwRef<KwImageRgbaBytes> createFromPropertySet<KwImageRgbaBytes> (const KwPropertySet& set, const juce::String& baseKey, StoredPictureBudget& budget)
{
    return ImagePropertyPayload::decodeRgba (set.getValue (baseKey + "_data"), budget);
}

template <>
KwRef<KwImageAlphaByte> createFromPropertySet<KwImageAlphaByte> (const KwPropertySet& set, const juce::String& baseKey, StoredPictureBudget& budget)
{
    return ImagePropertyPayload::decodeAlpha (set.getValue (baseKey + "_data"), budget);
}

template <>
KwRef<KwImageRgbaBytes> createFromPropertySet<KwImageRgbaBytes> (const KwPropertySet& set, const juce::String& baseKey)
{
    StoredPictureBudget budget;
    return createFromPropertySet<KwImageRgbaBytes> (set, baseKey, budget);
}

template <>
KwRef<KwImageAlphaByte> createFromPropertySet<KwImageAlphaByte> (const KwPropertySet& set, const juce::String& baseKey)
{
    StoredPictureBudget budget;
    return createFromPropertySet<KwImageAlphaByte> (set, baseKey, budget);
}

//==============================================================================
void KwImageRgbaBytes::writeToPropertySet (KwPropertySet& set, const juce::String& baseKey, bool plain) const
{
    ImagePropertyPayload::write (set, baseKey, *this, plain);
}

void KwImageAlphaByte::writeToPropertySet (KwPropertySet& set, const juce::String& baseKey, bool plain) const
{
    ImagePropertyPayload::write (set, baseKey, *this, plain);
}
