#include "imaging/formats/GifFormat.h"

#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/ScatteredBoxReducer.h"
#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
    // The cost rules of the class notes.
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

    /** The rows of a whole picture, written in place. */
    class PictureRows
    {
    public:
        explicit PictureRows (KwImageRgbaBytes& p) noexcept : picture (p) {}

        std::uint8_t* start (int y) noexcept     { return picture.getRowPointer (y); }
        bool finished (int) noexcept             { return true; }

    private:
        KwImageRgbaBytes& picture;
    };

    /** Rows written one at a time into the reducer's source row and added as each is done. */
    class ReducedRows
    {
    public:
        ReducedRows (ScatteredBoxReducer& r, int rowWidth, const std::atomic<bool>* stopFlag) noexcept
            : reducer (r), width (rowWidth), stop (stopFlag)
        {
        }

        std::uint8_t* start (int y) noexcept
        {
            std::memset (reducer.sourceRow(), 0, (std::size_t) width * 4);
            current = y;
            return reducer.sourceRow();
        }

        /** Adds the row; false when a stop is asked. */
        bool finished (int y) noexcept
        {
            reducer.addRow (y, reducer.sourceRow());
            current = -1;
            stopped = stop != nullptr && stop->load (std::memory_order_relaxed);
            return ! stopped;
        }

        /** Adds the row the data ended in, its missing pixels zero as in a whole picture. */
        void finishPartialRow() noexcept
        {
            if (current >= 0)
                reducer.addRow (current, reducer.sourceRow());
        }

        bool stopped = false;

    private:
        ScatteredBoxReducer& reducer;
        const int width;
        const std::atomic<bool>* stop;
        int current = -1;
    };

    /** Puts colour indices into rows (PictureRows or ReducedRows) in the order the image stores
        its pixels.
    */
    template <class Rows>
    class PixelWriter
    {
    public:
        PixelWriter (Rows& r, int pictureWidth, int pictureHeight, const ColourTable& table, bool isInterlaced) noexcept
            : rows (r), colours (table.colours), width (pictureWidth), height (pictureHeight),
              interlaced (isInterlaced), row (rows.start (0))
        {
        }

        /** Writes the next pixel.
            @returns false when that was the picture's last pixel (or the rows asked to stop)
        */
        bool put (std::uint8_t index) noexcept
        {
            PixelColour::store (row + 4 * x, colours[index]);

            if (++x < width)
                return true;

            x = 0;
            ++rowsDone;

            if (! rows.finished (y) || ! advanceRow())
                return false;

            row = rows.start (y);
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

        Rows& rows;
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

namespace
{
    /** What the blocks before a GIF's first image say about it. */
    struct GifImage
    {
        int width = 0, height = 0;
        ColourTable table;
        int transparent = -1;
        bool interlaced = false;
        std::uint8_t minCodeSize = 0;
        std::int64_t rowsNeeded = 0;        // the truncation rule's eighth
        bool tooLarge = false;              // refused for its size: above the shared pixel cap
    };

    /** How far readImageHeader reads. */
    enum class HeaderPart
    {
        size,           ///< up to the image descriptor and the check of its size
        whole           ///< up to the image data, with every check before the picture is allocated
    };

    /** Reads a GIF stream up to its first image's data, with every check of the class notes
        that comes before the picture is allocated (or, for HeaderPart::size, only as far as the
        image's size and its check against the cap; nothing of the image data is read).
        @param maxPixels  when above 0, the most pixels the image may declare
        @returns false when the stream is refused
    */
    bool readImageHeader (juce::InputStream& input, GifImage& image, std::int64_t maxPixels = 0,
                          HeaderPart part = HeaderPart::whole)
    {
        std::uint8_t screen[13];

        if (input.read (screen, 13) != 13
             || (std::memcmp (screen, "GIF87a", 6) != 0 && std::memcmp (screen, "GIF89a", 6) != 0))
            return false;

        ColourTable globalTable;

        if ((screen[10] & 0x80) != 0 && ! globalTable.read (input, screen[10]))
            return false;

        // Blocks up to the first image; stray bytes between blocks are passed over.
        for (;;)
        {
            std::uint8_t introducer = 0;

            if (input.read (&introducer, 1) != 1 || introducer == ';')
                return false;

            if (introducer == ',')
                break;

            if (introducer == '!' && ! readExtension (input, image.transparent))
                return false;
        }

        std::uint8_t descriptor[9];

        if (input.read (descriptor, 9) != 9)
            return false;

        image.width = littleEndian16 (descriptor + 4);
        image.height = littleEndian16 (descriptor + 6);
        image.interlaced = (descriptor[8] & 0x40) != 0;

        if (! PixelLimits::isAcceptableSize (image.width, image.height))
        {
            image.tooLarge = image.width > 0 && image.height > 0;
            return false;
        }

        if (maxPixels > 0 && (std::int64_t) image.width * image.height > maxPixels)
            return false;

        if (part == HeaderPart::size)
            return true;

        const bool hasLocalTable = (descriptor[8] & 0x80) != 0;

        if (hasLocalTable && ! image.table.read (input, descriptor[8]))
            return false;

        if (! hasLocalTable)
            image.table = globalTable;

        if (image.transparent >= 0)
            image.table.colours[image.transparent] = 0;

        if (input.read (&image.minCodeSize, 1) != 1 || image.minCodeSize < 1 || image.minCodeSize > 8)
            return false;

        // What the rest of the stream could hold at LZW's best, against the rows the rule needs.
        image.rowsNeeded = ((std::int64_t) image.height + TruncationRule::minRowFractionDenominator - 1) / TruncationRule::minRowFractionDenominator;

        if (const auto total = input.getTotalLength(); total >= 0)
        {
            const auto dataStart = input.getPosition();
            const auto dataBytes = total - dataStart;

            if (dataBytes * maxLzwPixelsPerByte < image.rowsNeeded * image.width)
                return false;

            // A claim far beyond what photographs pack into a byte: the data must first prove, by
            // decoding, that it reaches the rows the rule needs.
            if ((std::int64_t) image.width * image.height > dataBytes * maxUncheckedPixelsPerByte)
            {
                SubBlockBits proof (input);
                PixelCounter counter (image.rowsNeeded * image.width);

                if (decodeLzw (proof, image.minCodeSize, counter) != LzwEnd::pictureFull || ! input.setPosition (dataStart))
                    return false;
            }
        }

        return true;
    }

    /** Decodes the image data into rows.
        @returns false when the data is corrupt or ends before the truncation rule's eighth
        @param complete  receives whether every pixel was decoded
        @param rowsDone  when not null, receives the rows written whole (of every pass, for an
                         interlaced image)
    */
    template <class Rows>
    bool decodeImageData (juce::InputStream& input, const GifImage& image, Rows& rows, bool& complete,
                          std::int64_t* rowsDone = nullptr)
    {
        SubBlockBits bits (input);
        PixelWriter<Rows> writer (rows, image.width, image.height, image.table, image.interlaced);
        const auto end = decodeLzw (bits, image.minCodeSize, writer);
        complete = end == LzwEnd::pictureFull;

        if (rowsDone != nullptr)
            *rowsDone = complete ? image.height : writer.getRowsDone();

        return end != LzwEnd::corrupt && (end != LzwEnd::dataEnded || writer.getRowsDone() >= image.rowsNeeded);
    }
}

KwRef<KwImageRgbaBytes> GIFImageFormat::decodePicture (juce::InputStream& input, juce::NamedValueSet& properties,
                                                       bool* refusedForSize, TruncationRule::RowsRead* rowsRead)
{
    properties.clear();

    if (rowsRead != nullptr)
        *rowsRead = {};

    GifImage image;
    const bool headerRead = readImageHeader (input, image);

    if (refusedForSize != nullptr)
        *refusedForSize = image.tooLarge;

    if (! headerRead)
        return {};

    auto picture = KwImageRgbaBytes::create (image.width, image.height);

    if (picture == nullptr)
        return {};

    PictureRows rows (*picture);
    bool complete = false;
    std::int64_t rowsDone = 0;

    if (! decodeImageData (input, image, rows, complete, &rowsDone))
        return {};

    if (rowsRead != nullptr)
        *rowsRead = { (int) rowsDone, image.height };

    // Pixels never written are still zero: transparent black, or made opaque black here.
    if (! complete && image.transparent < 0)
    {
        auto* p = picture->getPixels();

        for (std::size_t i = 0; i < picture->getByteCount(); i += 4)
            p[i] = 255;
    }

    properties.set ("originalImageHadAlpha", image.transparent >= 0);
    return picture;
}

bool GIFImageFormat::readPictureSize (juce::InputStream& input, int& width, int& height)
{
    GifImage image;

    if (! readImageHeader (input, image, 0, HeaderPart::size))
        return false;

    width = image.width;
    height = image.height;
    return true;
}

KwRef<KwImageRgbaBytes> GIFImageFormat::decodeReducedPicture (juce::InputStream& input, int maxEdge, bool& hasAlpha,
                                                              const std::atomic<bool>* stop, std::int64_t maxSourcePixels)
{
    hasAlpha = false;
    GifImage image;

    if (! readImageHeader (input, image, maxSourcePixels))
        return {};

    const auto reducer = ScatteredBoxReducer::create (image.width, image.height, maxEdge);

    if (reducer == nullptr)
        return {};

    ReducedRows rows (*reducer, image.width, stop);
    bool complete = false;

    if (! decodeImageData (input, image, rows, complete) || rows.stopped)
        return {};

    rows.finishPartialRow();
    hasAlpha = image.transparent >= 0;
    return reducer->finish (! hasAlpha);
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
