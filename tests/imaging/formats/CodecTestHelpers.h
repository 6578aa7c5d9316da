#pragma once

#include "imaging/filters/RowBoxReducer.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/ReducedDecode.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <vector>

/** Shared helpers of the codec tests. */
namespace CodecTestHelpers
{
    /** What a reduced decode must give for a whole decode: the picture itself when it fits
        within maxEdge, else its box average (RowBoxReducer) at ReducedDecode::reducedSize.
    */
    inline KwRef<KwImageRgbaBytes> wholeReducedTo (const KwImageRgbaBytes& whole, int maxEdge)
    {
        const auto size = ReducedDecode::reducedSize (whole.getWidth(), whole.getHeight(), maxEdge);
        auto reduced = KwImageRgbaBytes::create (size.x, size.y);
        RowBoxReducer reducer (whole.getWidth(), whole.getHeight(), *reduced);

        for (int y = 0; y < whole.getHeight(); ++y)
            reducer.addRow (whole.getRowPointer (y));

        return reduced;
    }

    /** An output stream that accepts `limit` bytes, then refuses every write. */
    class FailingOutputStream : public juce::OutputStream
    {
    public:
        explicit FailingOutputStream (std::size_t limitToUse) : limit (limitToUse) {}

        bool write (const void*, size_t numBytes) override
        {
            if (numBytes > limit - written)
                return false;

            written += numBytes;
            return true;
        }

        void flush() override {}
        juce::int64 getPosition() override { return (juce::int64) written; }
        bool setPosition (juce::int64) override { return false; }

    private:
        std::size_t limit, written = 0;
    };

    /** An output stream that keeps no byte and allocates nothing, yet moves as a file does
        (within what was written).
    */
    class DiscardingOutputStream : public juce::OutputStream
    {
    public:
        bool write (const void*, size_t numBytes) override
        {
            position += (juce::int64) numBytes;
            size = std::max (size, position);
            return true;
        }

        void flush() override {}
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            if (newPosition < 0 || newPosition > size)
                return false;

            position = newPosition;
            return true;
        }

    private:
        juce::int64 position = 0, size = 0;
    };

    /** A photo-like framework picture of the given format. */
    inline juce::Image makeFrameworkPicture (int width, int height, juce::Image::PixelFormat format, std::uint32_t seed = 7)
    {
        auto photo = TestPictures::makePhotoLike (width, height, seed);
        juce::Image image;
        toImage (*photo, image);
        return image.convertedToFormat (format);
    }

    inline juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        const bool ok = format.writeImageToStream (image, out);
        return ok ? out.getMemoryBlock() : juce::MemoryBlock();
    }

    inline juce::Image decode (juce::ImageFileFormat& format, const void* data, std::size_t size)
    {
        juce::MemoryInputStream in (data, size, false);
        return format.decodeImage (in);
    }

    inline juce::Image decode (juce::ImageFileFormat& format, const juce::MemoryBlock& block)
    {
        return decode (format, block.getData(), block.getSize());
    }

    /** True when both framework pictures have the same size and the same pixel colours. */
    inline bool sameColours (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }

    inline std::uint32_t bigEndian32 (const std::uint8_t* p)
    {
        return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
    }
}
