#include "imaging/formats/GifFormat.h"

#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"

#include <cstdint>
#include <cstring>

namespace
{
    // The cost rules of the class notes.
    constexpr int minRowFractionDenominator = 8;
    constexpr std::int64_t maxLzwPixelsPerByte = 2730;
    constexpr std::int64_t maxUncheckedPixelsPerByte = 1024;

    constexpr int maxCodes = 4096;        // codes are at most 12 bits
    constexpr int maxCodeWidth = 12;

    int littleEndian16 (const std::uint8_t* p) noexcept  { return p[0] | (p[1] << 8); }

    /** The 256 colours an index may name: the table read from the file, opaque black beyond it. */
    struct ColourTable
    {
        std::uint32_t colours[256];

        ColourTable() noexcept
        {
            for (auto& c : colours)
                c = PixelColour::pack (255, 0, 0, 0);
        }

        /** Reads a table of 2 << sizeBits entries of red, green, blue; false when the stream ends. */
        bool read (juce::InputStream& input, int sizeBits)
        {
            const int count = 2 << (sizeBits & 7);
            std::uint8_t rgb[3 * 256];

            if (input.read (rgb, 3 * count) != 3 * count)
                return false;

            for (int i = 0; i < count; ++i)
                colours[i] = PixelColour::pack (255, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);

            return true;
        }
    };

    /** Reads sub-blocks (a length byte, then that many bytes) until an empty one; false when
        the stream ends first.
    */
    bool skipSubBlocks (juce::InputStream& input)
    {
        std::uint8_t block[255];

        for (;;)
        {
            std::uint8_t length = 0;

            if (input.read (&length, 1) != 1)
                return false;

            if (length == 0)
                return true;

            if (input.read (block, length) != length)
                return false;
        }
    }

    /** Reads an extension after its introducer; a graphic control extension sets or clears the
        transparent index of the image that follows. False when the stream ends inside it.
    */
    bool readExtension (juce::InputStream& input, int& transparent)
    {
        std::uint8_t label = 0;

        if (input.read (&label, 1) != 1)
            return false;

        if (label == 0xf9)
        {
            std::uint8_t length = 0, block[255];

            if (input.read (&length, 1) != 1)
                return false;

            if (length == 0)
                return true;

            if (input.read (block, length) != length)
                return false;

            if (length >= 4)
                transparent = (block[0] & 1) != 0 ? block[3] : -1;
        }

        return skipSubBlocks (input);
    }

    //==============================================================================
    /** The image data's sub-blocks as one run of bits, least significant bit first. */
    class SubBlockBits
    {
    public:
        explicit SubBlockBits (juce::InputStream& in) noexcept : input (in) {}

        /** Takes the next code of width bits.
            @returns false when the data ended first (an empty sub-block or the stream's end)
        */
        bool read (int width, int& code)
        {
            while (bitCount < width)
            {
                if (position == available && ! nextBlock())
                    return false;

                bits |= (std::uint32_t) block[position++] << bitCount;
                bitCount += 8;
            }

            code = (int) (bits & ((1u << width) - 1));
            bits >>= width;
            bitCount -= width;
            return true;
        }

    private:
        bool nextBlock()
        {
            std::uint8_t length = 0;

            if (ended || input.read (&length, 1) != 1 || length == 0)
            {
                ended = true;
                return false;
            }

            const int got = input.read (block, length);
            ended = got < length;
            available = juce::jmax (0, got);
            position = 0;
            return available > 0;
        }

        juce::InputStream& input;
        std::uint8_t block[255] {};
        int available = 0, position = 0;
        std::uint32_t bits = 0;
        int bitCount = 0;
        bool ended = false;
    };

    /** Puts colour indices into the picture in the order the image stores its pixels. */
    class PixelWriter
    {
    public:
        PixelWriter (KwImageRgbaBytes& p, const ColourTable& table, bool isInterlaced) noexcept
            : picture (p), colours (table.colours), width (p.getWidth()), height (p.getHeight()),
              interlaced (isInterlaced), row (p.getRowPointer (0))
        {
        }

        /** Writes the next pixel.
            @returns false when that was the picture's last pixel
        */
        bool put (std::uint8_t index) noexcept
        {
            PixelColour::store (row + 4 * x, colours[index]);

            if (++x < width)
                return true;

            x = 0;
            ++rowsDone;

            if (! advanceRow())
                return false;

            row = picture.getRowPointer (y);
            return true;
        }

        /** Rows written in full, over every pass. */
        std::int64_t getRowsDone() const noexcept { return rowsDone; }

    private:
        bool advanceRow() noexcept
        {
            if (! interlaced)
                return ++y < height;

            // Four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
            static constexpr int passStart[] = { 0, 4, 2, 1 };
            static constexpr int passStep[] = { 8, 8, 4, 2 };
            y += passStep[pass];

            while (y >= height)
            {
                if (++pass == 4)
                    return false;

                y = passStart[pass];
            }

            return true;
        }

        KwImageRgbaBytes& picture;
        const std::uint32_t* colours;
        const int width, height;
        const bool interlaced;
        std::uint8_t* row;
        int x = 0, y = 0, pass = 0;
        std::int64_t rowsDone = 0;
    };

    /** Counts the pixels the data gives, up to a target, without writing them anywhere. */
    class PixelCounter
    {
    public:
        explicit PixelCounter (std::int64_t targetPixels) noexcept : target (targetPixels) {}

        /** @returns false once the target is reached */
        bool put (std::uint8_t) noexcept { return ++count < target; }

    private:
        std::int64_t target, count = 0;
    };

    enum class LzwEnd { pictureFull, dataEnded, corrupt };

    /** Decodes the LZW codes into out (a PixelWriter or a PixelCounter) until it is full or the
        data ends. Every code is checked against the dictionary built so far: a code the decoder
        does not have yet (beyond the next free one) is corrupt, so no chain can loop or leave the
        tables.
    */
    template <class Output>
    LzwEnd decodeLzw (SubBlockBits& bits, int minCodeSize, Output& out)
    {
        const int clearCode = 1 << minCodeSize;
        const int endCode = clearCode + 1;

        // Entry c stands for the string of prefix[c] followed by suffix[c]; first[c] is its
        // first index. Prefixes always name older entries, so a chain is at most maxCodes long.
        std::uint16_t prefix[maxCodes];
        std::uint8_t suffix[maxCodes], first[maxCodes];
        std::uint8_t stack[maxCodes + 1];

        for (int i = 0; i < clearCode; ++i)
        {
            prefix[i] = 0;
            suffix[i] = first[i] = (std::uint8_t) i;
        }

        int next = clearCode + 2, width = minCodeSize + 1, previous = -1;

        for (;;)
        {
            int code = 0;

            if (! bits.read (width, code))
                return LzwEnd::dataEnded;

            if (code == clearCode)
            {
                next = clearCode + 2;
                width = minCodeSize + 1;
                previous = -1;
                continue;
            }

            if (code == endCode)
                return LzwEnd::dataEnded;

            if (previous < 0 ? code >= clearCode : code > next)
                return LzwEnd::corrupt;

            // The string, last index first.
            int depth = 0, c = code;

            if (code == next)
            {
                stack[depth++] = first[previous];
                c = previous;
            }

            while (c >= clearCode)
            {
                stack[depth++] = suffix[c];
                c = prefix[c];
            }

            stack[depth++] = (std::uint8_t) c;

            while (depth > 0)
                if (! out.put (stack[--depth]))
                    return LzwEnd::pictureFull;

            if (previous >= 0 && next < maxCodes)
            {
                prefix[next] = (std::uint16_t) previous;
                suffix[next] = (std::uint8_t) c;
                first[next] = first[previous];

                if (++next == (1 << width) && width < maxCodeWidth)
                    ++width;
            }

            previous = code;
        }
    }
}

//==============================================================================
juce::String GIFImageFormat::getFormatName()                       { return "GIF"; }
bool GIFImageFormat::usesFileExtension (const juce::File& file)    { return file.hasFileExtension ("gif"); }

bool GIFImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[4];
    return input.read (header, 4) == 4 && header[0] == 'G' && header[1] == 'I' && header[2] == 'F';
}

KwRef<KwImageRgbaBytes> GIFImageFormat::decodePicture (juce::InputStream& input, juce::NamedValueSet& properties)
{
    properties.clear();

    std::uint8_t screen[13];

    if (input.read (screen, 13) != 13
         || (std::memcmp (screen, "GIF87a", 6) != 0 && std::memcmp (screen, "GIF89a", 6) != 0))
        return {};

    ColourTable globalTable;

    if ((screen[10] & 0x80) != 0 && ! globalTable.read (input, screen[10]))
        return {};

    // Blocks up to the first image; stray bytes between blocks are passed over.
    int transparent = -1;

    for (;;)
    {
        std::uint8_t introducer = 0;

        if (input.read (&introducer, 1) != 1 || introducer == ';')
            return {};

        if (introducer == ',')
            break;

        if (introducer == '!' && ! readExtension (input, transparent))
            return {};
    }

    std::uint8_t descriptor[9];

    if (input.read (descriptor, 9) != 9)
        return {};

    const int width = littleEndian16 (descriptor + 4);
    const int height = littleEndian16 (descriptor + 6);

    if (! PixelLimits::isAcceptableSize (width, height))
        return {};

    ColourTable localTable;
    const bool hasLocalTable = (descriptor[8] & 0x80) != 0;

    if (hasLocalTable && ! localTable.read (input, descriptor[8]))
        return {};

    auto table = hasLocalTable ? localTable : globalTable;

    if (transparent >= 0)
        table.colours[transparent] = 0;

    std::uint8_t minCodeSize = 0;

    if (input.read (&minCodeSize, 1) != 1 || minCodeSize < 1 || minCodeSize > 8)
        return {};

    // What the rest of the stream could hold at LZW's best, against the rows the rule needs.
    const auto rowsNeeded = ((std::int64_t) height + minRowFractionDenominator - 1) / minRowFractionDenominator;

    if (const auto total = input.getTotalLength(); total >= 0)
    {
        const auto dataStart = input.getPosition();
        const auto dataBytes = total - dataStart;

        if (dataBytes * maxLzwPixelsPerByte < rowsNeeded * width)
            return {};

        // A claim far beyond what photographs pack into a byte: the data must first prove, by
        // decoding, that it reaches the rows the rule needs.
        if ((std::int64_t) width * height > dataBytes * maxUncheckedPixelsPerByte)
        {
            SubBlockBits proof (input);
            PixelCounter counter (rowsNeeded * width);

            if (decodeLzw (proof, minCodeSize, counter) != LzwEnd::pictureFull || ! input.setPosition (dataStart))
                return {};
        }
    }

    auto picture = KwImageRgbaBytes::create (width, height);

    if (picture == nullptr)
        return {};

    SubBlockBits bits (input);
    PixelWriter writer (*picture, table, (descriptor[8] & 0x40) != 0);
    const auto end = decodeLzw (bits, minCodeSize, writer);

    if (end == LzwEnd::corrupt
         || (end == LzwEnd::dataEnded && writer.getRowsDone() < rowsNeeded))
        return {};

    // Pixels never written are still zero: transparent black, or made opaque black here.
    if (end != LzwEnd::pictureFull && transparent < 0)
    {
        auto* p = picture->getPixels();

        for (std::size_t i = 0; i < picture->getByteCount(); i += 4)
            p[i] = 255;
    }

    properties.set ("originalImageHadAlpha", transparent >= 0);
    return picture;
}

juce::Image GIFImageFormat::decodeImage (juce::InputStream& input)
{
    juce::NamedValueSet properties;
    const auto picture = decodePicture (input, properties);
    return toSoftwareImageWithProperties (picture.get(), (bool) properties["originalImageHadAlpha"], properties);
}

bool GIFImageFormat::writeImageToStream (const juce::Image&, juce::OutputStream&)
{
    return false;
}
