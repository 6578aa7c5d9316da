#include "imaging/stored/ImagePropertyPayload.h"

#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/stored/ZlibStreams.h"

#include <cstdint>
#include <new>

namespace
{
    constexpr int compressionLevel = 9;

    /** The text of a float as KwPropertySet::setFloatValue writes it. */
    juce::String sizeText (int value)
    {
        return KwPropertySet::formatFloat (static_cast<float> (value));
    }

    bool writeCompressed (juce::PropertySet& set, const juce::String& baseKey,
                          int width, int height, const std::uint8_t* pixels, std::size_t numBytes)
    {
        const auto dataKey = baseKey + "_data";

        if (width > ImagePropertyPayload::maxStoredSide || height > ImagePropertyPayload::maxStoredSide)
        {
            set.removeValue (dataKey);
            return false;
        }

        const std::uint8_t header[5] = { 0,
                                         std::uint8_t (width & 0xff), std::uint8_t ((width >> 8) & 0xff),
                                         std::uint8_t (height & 0xff), std::uint8_t ((height >> 8) & 0xff) };

        ZlibDeflater deflater (compressionLevel);

        if (! deflater.write (header, sizeof (header))
             || (numBytes > 0 && ! deflater.write (pixels, numBytes))
             || ! deflater.finish())
            return false;

        const auto& compressed = deflater.getOutput();
        set.setValue (dataKey, MemoryBlockText::encode (compressed.getData(), compressed.getDataSize()));
        return true;
    }

    bool writePlain (juce::PropertySet& set, const juce::String& baseKey,
                     int width, int height, const std::uint8_t* pixels, std::size_t numBytes)
    {
        set.setValue (baseKey + "_width", sizeText (width));
        set.setValue (baseKey + "_height", sizeText (height));
        set.setValue (baseKey + "_data", MemoryBlockText::encode (pixels, numBytes));
        return true;
    }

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
        flag = in.read (&flagByte, 1) == 1 && flagByte != 0;

        bool complete = false;
        width = readInt16 (in, complete);

        if (! complete || width <= 0)
            return false;

        height = readInt16 (in, complete);
        return complete && PixelLimits::isAcceptableSize (width, height);
    }

    template <class Image>
    KwRef<Image> decode (juce::StringRef text, int bytesPerPixel)
    {
        if (text.isEmpty())
            return nullptr;

        juce::MemoryBlock compressed;
        MemoryBlockText::decode (text, compressed);

        ZlibInflater in (compressed.getData(), compressed.getSize());
        bool flag = false;
        int width = 0, height = 0;

        KwRef<Image> image;

        if (readHeader (in, flag, width, height))
            image = Image::create (width, height);

        if (image == nullptr)
            return KwRef<Image>::adopt (new (std::nothrow) Image());

        const auto numBytes = static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * (std::size_t) bytesPerPixel;
        std::uint8_t* const pixels = image->getRowPointer (0);
        in.read (pixels, numBytes);

        if (flag && bytesPerPixel == 4)
        {
            std::uint8_t* __restrict p = pixels;

            for (std::size_t i = 0; i < numBytes; i += 4)
            {
                std::swap (p[i], p[i + 3]);
                std::swap (p[i + 1], p[i + 2]);
            }
        }

        return image;
    }
}

bool ImagePropertyPayload::write (juce::PropertySet& set, const juce::String& baseKey, const KwImageRgbaBytes& image, bool plain)
{
    return plain ? writePlain (set, baseKey, image.getWidth(), image.getHeight(), image.getPixels(), image.getByteCount())
                 : writeCompressed (set, baseKey, image.getWidth(), image.getHeight(), image.getPixels(), image.getByteCount());
}

bool ImagePropertyPayload::write (juce::PropertySet& set, const juce::String& baseKey, const KwImageAlphaByte& mask, bool plain)
{
    return plain ? writePlain (set, baseKey, mask.getWidth(), mask.getHeight(), mask.getData(), mask.getByteCount())
                 : writeCompressed (set, baseKey, mask.getWidth(), mask.getHeight(), mask.getData(), mask.getByteCount());
}

KwRef<KwImageRgbaBytes> ImagePropertyPayload::decodeRgba (juce::StringRef text)
{
    return decode<KwImageRgbaBytes> (text, 4);
}

KwRef<KwImageAlphaByte> ImagePropertyPayload::decodeAlpha (juce::StringRef text)
{
    return decode<KwImageAlphaByte> (text, 1);
}

template <>
KwRef<KwImageRgbaBytes> createFromPropertySet<KwImageRgbaBytes> (const juce::PropertySet& set, const juce::String& baseKey)
{
    return ImagePropertyPayload::decodeRgba (set.getValue (baseKey + "_data"));
}

template <>
KwRef<KwImageAlphaByte> createFromPropertySet<KwImageAlphaByte> (const juce::PropertySet& set, const juce::String& baseKey)
{
    return ImagePropertyPayload::decodeAlpha (set.getValue (baseKey + "_data"));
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
