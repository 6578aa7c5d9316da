/*
 * Reads and writes pictures stored as a short header followed by raw pixel rows. The decoders and
 * the size query start with readHeader, which refuses bad sizes and streams known to be too short
 * before pixel memory is allocated. The three decoders then share readRows, which asks one
 * callback where a row goes and tells another when bytes have arrived; they differ in whether rows
 * are converted to a full picture, averaged into a reduced one, or kept as stored. The writer uses
 * the same row length calculation, so both directions agree on the padding.
 */
#include "imaging/formats/JraFormat.h"

#include "imaging/formats/PixelRows.h"
#include "imaging/formats/ScatteredBoxReducer.h"
#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/PixelLimits.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace
{
    // Without alpha the row is rounded up to a multiple of 4: width 5 gives 15 bytes, and (15 + 3)
    // with the low two bits cleared is 16. With alpha the same width gives 20, which needs no
    // padding.
    std::size_t jraRowBytes (int width, bool hasAlpha)
    {
        const auto w = (std::size_t) juce::jmax (1, width);
        return hasAlpha ? 4 * w : (3 * w + 3) & ~(std::size_t) 3;
    }

    // What readHeader learns. On a refusal the fields may be partly filled: rowBytes stays 0
    // unless the size was accepted and pixel data follows.
    struct JraHeader
    {
        int width = 0, height = 0;
        bool hasAlpha = false;
        std::size_t rowBytes = 0;
        bool tooLarge = false;      // refused for its size: above the shared pixel cap
    };

    /** Reads and checks the header; false when the picture is refused before allocating. */
    bool readHeader (juce::InputStream& input, JraHeader& header)
    {
        char signature[3];

        if (input.read (signature, 3) != 3)
            return false;

        // The order must match writeImageToStream: width, height, alpha flag. A stream that ends
        // here yields zeros from readInt, which the checks below turn into a refusal.
        header.width = input.readInt();
        header.height = input.readInt();
        header.hasAlpha = input.readInt() != 0;

        if (! PixelLimits::isAcceptableSize (header.width, header.height))
        {
            // A zero or negative side is a malformed header and not a large picture, so it leaves
            // the flag false.
            header.tooLarge = header.width > 0 && header.height > 0;
            return false;
        }

        // Catches a stream with no pixel bytes, including one that cannot tell its length and so
        // passes the test below.
        if (input.isExhausted())
            return false;

        header.rowBytes = jraRowBytes (header.width, header.hasAlpha);
        const auto remaining = input.getNumBytesRemaining();

        // A negative remainder means the length is unknown; readRows then applies the rule to the
        // rows it gets. Otherwise, for 16 x 16 without alpha, rows are 48 bytes and the picture
        // 768, so at least 96 bytes must remain. Multiplying in 64 bits avoids both rounding and
        // overflow.
        return remaining < 0
            || (std::uint64_t) remaining * TruncationRule::minRowFractionDenominator >= (std::uint64_t) header.rowBytes * (std::uint64_t) header.height;
    }

    /** Reads the rows through readRow (y, destination of rowBytes) until the stream ends.
        @param rowsRead  when not null, receives the rows read whole
        @returns false when the stream ended before the truncation rule's eighth of the rows, or
                 stop (when not null) was set
    */
    template <class RowDestination, class RowDone>
    bool readRows (juce::InputStream& input, const JraHeader& header, RowDestination&& destination, RowDone&& done,
                   const std::atomic<bool>* stop = nullptr, int* rowsRead = nullptr)
    {
        int wholeRows = 0;
        bool anyRead = false;

        for (int y = 0; y < header.height; ++y)
        {
            // Looked at once a row, so a stop takes effect after the current row's read. Relaxed
            // order is enough because the flag guards no other data. rowsRead is left unset on
            // this path.
            if (stop != nullptr && stop->load (std::memory_order_relaxed))
                return false;

            auto* row = destination (y);
            const auto got = input.read (row, (int) header.rowBytes);

            // A row cut short is still handed on, so its destination must already hold zeros past
            // the bytes read.
            if (got > 0)
            {
                anyRead = true;
                done (y);
            }

            // A short read counts as the end of the stream, and the partial row is left out of
            // wholeRows.
            if (got < (int) header.rowBytes)
                break;

            ++wholeRows;
        }

        if (rowsRead != nullptr)
            *rowsRead = wholeRows;

        // Partial rows do not help here: with 20 rows, 2 whole ones give 16 and are refused, while
        // 3 give 24 and pass.
        return anyRead && (std::int64_t) wholeRows * TruncationRule::minRowFractionDenominator >= (std::int64_t) header.height;
    }
}

juce::String RAWJuceImageFormat::getFormatName()                       { return "JRA"; }
bool RAWJuceImageFormat::usesFileExtension (const juce::File& file)    { return file.hasFileExtension ("jra"); }

// Moves the stream past the three bytes it tests. The decoders start at the "JRA" itself, so the
// position must be set back before one is called.
bool RAWJuceImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[3];
    return input.read (header, 3) == 3 && header[0] == 'J' && header[1] == 'R' && header[2] == 'A';
}

// width and height are left untouched when the header is refused.
bool RAWJuceImageFormat::readPictureSize (juce::InputStream& input, int& width, int& height)
{
    JraHeader header;

    if (! readHeader (input, header))
        return false;

    width = header.width;
    height = header.height;
    return true;
}

KwRef<KwImageRgbaBytes> RAWJuceImageFormat::decodePicture (juce::InputStream& input, bool* refusedForSize,
                                                           TruncationRule::RowsRead* rowsRead)
{
    // Cleared first, so that a failure does not leave the caller with counts from an earlier
    // picture.
    if (rowsRead != nullptr)
        *rowsRead = {};

    JraHeader header;
    const bool headerRead = readHeader (input, header);

    // Set before the early return, since a refused header is the case it reports.
    if (refusedForSize != nullptr)
        *refusedForSize = header.tooLarge;

    if (! headerRead)
        return {};

    auto picture = KwImageRgbaBytes::create (header.width, header.height);

    if (picture == nullptr)
        return {};

    // Rows are read into one scratch row (zeroed for a short read) and converted into the picture.
    juce::HeapBlock<std::uint8_t> scratch (header.rowBytes, true);
    const int width = header.width;
    int rowsReached = 0, wholeRows = 0;

    const bool ok = readRows (input, header,
        [&] (int) { std::memset (scratch, 0, header.rowBytes); return scratch.get(); },
        [&] (int y) {
            // Counts a partial row too, unlike wholeRows. If the data ends inside the fourth row,
            // rowsReached is 4 and wholeRows 3, so the fill below starts after the partial row and
            // does not overwrite it.
            rowsReached = y + 1;

            if (header.hasAlpha)
                PixelRows::frameworkArgbToStraight (scratch, picture->getRowPointer (y), width);
            else
                PixelRows::frameworkRgbToStraight (scratch, picture->getRowPointer (y), width);
        }, nullptr, &wholeRows);

    if (! ok)
        return {};

    if (rowsRead != nullptr)
        *rowsRead = { wholeRows, header.height };

    // Rows the stream did not reach: opaque black without alpha (transparent black already).
    if (! header.hasAlpha)
    {
        // The scratch row may still hold the last pixels read, so it is zeroed again before it
        // serves as the black row.
        std::memset (scratch, 0, header.rowBytes);

        for (int y = rowsReached; y < header.height; ++y)
            PixelRows::frameworkRgbToStraight (scratch, picture->getRowPointer (y), width);
    }

    return picture;
}

KwRef<KwImageRgbaBytes> RAWJuceImageFormat::decodeReducedPicture (juce::InputStream& input, int maxEdge, bool& hasAlpha,
                                                                   const std::atomic<bool>* stop)
{
    hasAlpha = false;
    JraHeader header;

    if (! readHeader (input, header))
        return {};

    // Not zeroed here, because the destination callback clears it before each read. A failed
    // allocation is caught on the next line, which then makes no reducer.
    juce::HeapBlock<std::uint8_t> stored (header.rowBytes);
    const auto reducer = stored != nullptr ? ScatteredBoxReducer::create (header.width, header.height, maxEdge) : nullptr;

    if (reducer == nullptr)
        return {};

    // Rows the stream does not reach add nothing: transparent black, or opaque black below.
    const bool ok = readRows (input, header,
        [&] (int) { std::memset (stored, 0, header.rowBytes); return stored.get(); },
        [&] (int y) {
            // The reducer lends the row to convert into, so the full-width pixels need no second
            // buffer here. Conversion comes first, so the average is taken over straight colours.
            const auto converted = reducer->sourceRow();

            if (header.hasAlpha)
                PixelRows::frameworkArgbToStraight (stored, converted, header.width);
            else
                PixelRows::frameworkRgbToStraight (stored, converted, header.width);

            reducer->addRow (y, converted);
        }, stop);

    if (! ok)
        return {};

    // Set after the rows are accepted, so it is false whenever null is returned from a check
    // above.
    hasAlpha = header.hasAlpha;
    return reducer->finish (! hasAlpha);
}

juce::Image RAWJuceImageFormat::decodeImage (juce::InputStream& input)
{
    JraHeader header;

    if (! readHeader (input, header))
        return {};

    // The final true clears the memory, which gives rows the stream does not reach, and the tail
    // of a partial row, their zeros.
    juce::Image image (header.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, header.width, header.height, true);

    if (! image.isValid())
        return {};

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    // readRows writes rowBytes at each line pointer, so a shorter stride would make rows run into
    // one another.
    if ((std::size_t) bitmap.lineStride < header.rowBytes)
        return {};

    // Rows land directly in the image's memory with no conversion, so there is nothing to do when
    // one arrives.
    const bool ok = readRows (input, header, [&] (int y) { return bitmap.getLinePointer (y); }, [] (int) {});
    return ok ? image : juce::Image();
}

bool RAWJuceImageFormat::writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream)
{
    if (! sourceImage.isValid())
        return false;

    // Only RGB and ARGB memory has the layout this format describes.
    const juce::Image image = sourceImage.getFormat() == juce::Image::SingleChannel
                                  ? sourceImage.convertedToFormat (juce::Image::ARGB)
                                  : sourceImage;
    // Taken from the converted image, so a single-channel source is written as having alpha.
    const bool hasAlpha = image.getFormat() != juce::Image::RGB;

    // The chain stops at the first failed write, which may leave part of a header in the stream.
    if (! (destStream.writeByte ('J') && destStream.writeByte ('R') && destStream.writeByte ('A')
            && destStream.writeInt (image.getWidth()) && destStream.writeInt (image.getHeight())
            && destStream.writeInt (hasAlpha ? 1 : 0)))
        return false;

    const auto rowBytes = jraRowBytes (image.getWidth(), hasAlpha);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

    if ((std::size_t) bitmap.lineStride < rowBytes)
        return false;

    // Writes rowBytes and not the stride, so extra padding in the image's memory stays out of the
    // stream. A failure midway leaves the rows already written.
    for (int y = 0; y < image.getHeight(); ++y)
        if (! destStream.write (bitmap.getLinePointer (y), rowBytes))
            return false;

    return true;
}
