/*
 * Converts pictures between a host's interleaved plane rows and the application's four-byte
 * pixels, and moves them through exchange files. readImage() reads the header, checks it, then
 * reads the pixel and mask blocks and converts them. The raw bytes stay in HostRecord, because
 * buildWriteBackBlock() lays the painted result over them in the same layout. writeBack() then
 * stores that block and signals the host. The selection is held inverted with respect to the
 * host's mask, so both directions subtract from 255.
 */
#include "document/HostImageExchange.h"

#include "imaging/pixels/PixelLimits.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <limits>

namespace HostImageExchange
{
namespace
{
    constexpr std::int64_t maxBlockBytes = std::numeric_limits<std::int32_t>::max();

    /** More planes than any host sends (colour, alpha and a few spot or mask channels). */
    constexpr std::int64_t maxPlanes = 64;

    // Keeps the low 16 bits as a signed value: 0x0000FFFF gives -1 and 0x00010005 gives 5.
    int low16 (std::int32_t v) noexcept { return static_cast<std::int16_t> (static_cast<std::uint16_t> (v & 0xffff)); }

    // Low byte first and unsigned, so 00 80 gives 32768 and the largest result is 65535.
    int sample16 (const std::uint8_t* p) noexcept { return p[0] | (p[1] << 8); }

    void store16 (std::uint8_t* p, int v) noexcept
    {
        p[0] = static_cast<std::uint8_t> (v & 0xff);
        p[1] = static_cast<std::uint8_t> ((v >> 8) & 0xff);
    }

    // A 16-bit host sample (32768 = full) as a byte. Hosts may send values above 32768;
    // they are clamped rather than wrapped.
    int byteFrom16 (int sample) noexcept
    {
        // The fraction is cut off: 16384 gives 127.5 and so 127, while 40000 gives about 311 and
        // is clamped to 255.
        const int v = static_cast<int> (static_cast<float> (sample) * (1.0f / 32768.0f) * 255.0f);
        return std::min (255, std::max (0, v));
    }

    int sixteenFromByte (int value) noexcept
    {
        // The result is cut to a whole number: 255 gives 32768 and 128 gives 16448.
        return static_cast<int> ((static_cast<float> (value) / 255.0f) * 32768.0f);
    }

    /** The bytes one row of a picture takes in the host's layout: width x bytes per pixel, and
        for a layout the exchange does not convert at least a byte for each plane.
    */
    std::int64_t rowLengthOf (const HostRecord& r) noexcept
    {
        const int bpp = r.getBytesPerPixel();
        return std::int64_t (r.getWidth()) * (bpp > 0 ? bpp : r.getPlanes());
    }

    /** Whether a block of `count` bytes holds `height` rows of `rowLength` bytes spaced `stride`
        apart and no more than height strides. The stride must also fit into the block, so that
        the block written back (height x stride bytes) stays within twice what came in.
    */
    bool blockHoldsRows (std::int64_t count, std::int64_t height, std::int64_t rowLength, std::int64_t stride) noexcept
    {
        // With 3 rows of 10 bytes at stride 12, counts from 34 to 36 pass: the last row may come
        // with or without its padding. For a single row the count must equal the stride.
        return stride >= rowLength && count >= stride
            && count >= (height - 1) * stride + rowLength && count <= height * stride;
    }

    /** The header's sizes checked against each other and the caps, before any block is read. */
    bool headerIsSound (const HostRecord& r) noexcept
    {
        const std::int64_t w = r.getWidth(), h = r.getHeight(), planes = r.getPlanes();

        if (! PixelLimits::isAcceptableSize (w, h) || r.lowPlane < 0 || planes < 1 || planes > maxPlanes)
            return false;

        // h is 64-bit, so the product cannot overflow before it is compared with the cap.
        if (r.rowBytes < rowLengthOf (r) || h * r.rowBytes > maxBlockBytes)
            return false;

        // Without a mask its rectangle and row bytes may hold anything, as they are not used.
        if (! r.maskPresent)
            return true;

        // The mask block is read with the picture's height, so its byte limit uses h and not
        // maskHeight.
        const std::int64_t maskWidth = r.maskRight - r.maskLeft, maskHeight = r.maskBottom - r.maskTop;
        return maskWidth >= 0 && maskHeight >= 0 && maskWidth <= w && maskHeight <= h
            && r.maskRowBytes >= 0 && h * std::int64_t (r.maskRowBytes) <= maxBlockBytes;
    }

    // Relies on r.pixels having passed blockHoldsRows(), as nothing is bounds-checked here.
    // Selection bytes are written only for five-plane layouts.
    void convertPixels (const HostRecord& r, KwImageRgbaBytes& picture, KwImageAlphaByte& selection)
    {
        const int w = r.getWidth(), h = r.getHeight(), planes = r.getPlanes(), bpp = r.getBytesPerPixel();

        if (bpp == 0)
            return;

        for (int i = 0; i < h; ++i)
        {
            // Rows start rowBytes apart, which steps over padding; size_t keeps the offset from
            // overflowing an int.
            const std::uint8_t* src = r.pixels.data() + static_cast<std::size_t> (i) * static_cast<std::size_t> (r.rowBytes);
            std::uint8_t* dst = picture.getRowPointer (i);
            std::uint8_t* sel = selection.getRowPointer (i);

            for (int j = 0; j < w; ++j, src += bpp, dst += 4)
            {
                // Layouts without an alpha plane come out opaque.
                int a = 255, red = 0, green = 0, blue = 0;

                if (r.mode == 1)
                {
                    red = green = blue = src[0];
                    if (planes == 2)
                        a = src[1];
                }
                else if (r.mode == 10)
                {
                    // 16384 gives 128; full scale, 32768, would give 256 and is limited to 255.
                    red = green = blue = std::min (255, sample16 (src) / 128);
                }
                else if (r.mode == 3)
                {
                    red = src[0]; green = src[1]; blue = src[2];
                    if (planes >= 4)
                        a = src[3];
                    // The fifth plane is the host's mask: 255 there becomes 0 in the selection,
                    // meaning fully selected.
                    if (planes == 5)
                        sel[j] = static_cast<std::uint8_t> (255 - src[4]);
                }
                else // 11
                {
                    red = byteFrom16 (sample16 (src)); green = byteFrom16 (sample16 (src + 2)); blue = byteFrom16 (sample16 (src + 4));
                    if (planes >= 4)
                        a = byteFrom16 (sample16 (src + 6));
                    if (planes == 5)
                        sel[j] = static_cast<std::uint8_t> (255 - byteFrom16 (sample16 (src + 8)));
                }

                // Alpha is stored first, then red, green and blue; buildWriteBackBlock() reads the
                // same order.
                dst[0] = static_cast<std::uint8_t> (a);
                dst[1] = static_cast<std::uint8_t> (red);
                dst[2] = static_cast<std::uint8_t> (green);
                dst[3] = static_cast<std::uint8_t> (blue);
            }
        }
    }
}

bool isHostKind (int currentKind, int kind) noexcept
{
    // Kinds 0, 5, 6 and 7 do not count as any host. Both group values also match a current kind
    // equal to themselves.
    if (kind == anyHost)
        return currentKind == 1 || currentKind == 2 || currentKind == 3 || currentKind == 4
            || currentKind == 8 || currentKind == 9 || currentKind == 10;

    if (kind == groupOf5And6)
        return currentKind == 5 || currentKind == 6 || currentKind == 7;

    return kind == currentKind;
}

int detectHostKind (const juce::String& hostPath)
{
    if (hostPath.isEmpty())
        return standalone;

    // These tests search the whole path, so a folder name is enough to match. Their order decides
    // when a path holds more than one of the words.
    if (hostPath.containsIgnoreCase ("lightroom"))   return catalogue;
    if (hostPath.containsIgnoreCase ("photoshop"))   return photoEditor;
    if (hostPath.containsIgnoreCase ("paintShop"))   return paintEditor;

    // Cutting at both separators handles either path style: C:\Apps\Photo.exe gives "Photo".
    const auto baseName = hostPath.fromLastOccurrenceOf ("/", false, false)
                                  .fromLastOccurrenceOf ("\\", false, false)
                                  .upToLastOccurrenceOf (".", false, false);
    const auto bare = hostPath.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);

    // An exact, case-sensitive comparison, because the word is too common to search for:
    // "PhotoViewer.exe" does not match.
    if ((bare.containsChar ('.') ? baseName : bare) == "Photo")
        return designEditor;

    if (hostPath.containsIgnoreCase ("Affinity"))
        return designEditor;

    return standalone;
}

int HostRecord::getBytesPerPixel() const noexcept
{
    const int planes = getPlanes();

    // Mode 11 with 4 planes gives 8 bytes, and mode 3 with 2 planes gives 0. A mode added here
    // also needs its own branch in convertPixels() and buildWriteBackBlock(), whose last else
    // takes whatever is left as mode 11.
    switch (mode)
    {
        case 1:  return planes == 1 ? 1 : (planes == 2 ? 2 : 0);
        case 10: return 2;
        case 3:  return (planes >= 3 && planes <= 5) ? planes : 0;
        case 11: return (planes >= 3 && planes <= 5) ? planes * 2 : 0;
        default: return 0;
    }
}

bool readHeader (HostExchangeFile& file, Header& header)
{
    // Stops right after the count, before the state bytes, so readImage() cannot carry on from
    // here; it reads the name and count again itself.
    return file.readString (header.categoryName, maxStringBytes)
        && file.readInt (header.stateByteCount);
}

bool readImage (HostExchangeFile& file, HostPicture& out)
{
    out.picture = nullptr;
    out.selection = nullptr;

    std::int32_t skipped = 0;

    // The earlier state's bytes are passed over; only their count is kept.
    if (! file.readString (out.header.categoryName, maxStringBytes) || ! file.skipCountedBytes (skipped))
        return false;

    out.header.stateByteCount = skipped;

    std::int32_t v[14] = {};
    for (auto& value : v)
        if (! file.readInt (value))
            return false;

    auto& r = out.record;
    // Clears blocks left from an earlier read into the same object.
    r = {};
    r.highPlane = low16 (v[0]);  r.lowPlane = low16 (v[1]);
    r.left = low16 (v[2]);       r.top = low16 (v[3]);
    r.right = low16 (v[4]);      r.bottom = low16 (v[5]);
    r.mode = low16 (v[6]);
    r.rowBytes = v[7];
    // Only the lowest byte counts as the flag.
    r.maskPresent = (v[8] & 0xff) != 0;
    r.maskLeft = low16 (v[9]);   r.maskTop = low16 (v[10]);
    r.maskRight = low16 (v[11]); r.maskBottom = low16 (v[12]);
    r.maskRowBytes = v[13];

    if (! headerIsSound (r))
        return false;

    const std::int64_t w = r.getWidth(), h = r.getHeight();
    std::int32_t count = 0;

    // Each block's count is checked against the header before a byte of it is allocated.
    if (! file.readInt (count) || ! blockHoldsRows (count, h, rowLengthOf (r), r.rowBytes)
         || ! file.readRawBlock (r.pixels, count))
        return false;

    // The mask count is in the file even when the header announces no mask.
    if (! file.readInt (count) || count < 0)
        return false;

    // An announced mask with count 0 is accepted and treated as no mask.
    const bool useMask = r.maskPresent && count > 0;

    if (useMask)
    {
        // Mask rows must span the full picture width, because the loop below reads w bytes from
        // the start of each.
        if (! blockHoldsRows (count, h, w, r.maskRowBytes) || ! file.readRawBlock (r.mask, count))
            return false;
    }
    else if (! file.skipBytes (count))
    {
        return false;
    }

    // The pictures are created only after both blocks have been read, so a short file fails before
    // this memory is taken.
    auto picture = KwImageRgbaBytes::create (static_cast<int> (w), static_cast<int> (h));
    auto selection = KwImageAlphaByte::create (static_cast<int> (w), static_cast<int> (h));

    if (picture == nullptr || selection == nullptr)
        return false;

    // convertPixels() writes nothing for a layout it does not convert, so the picture must already
    // be blank.
    picture->clear();
    convertPixels (r, *picture, *selection);

    // Runs after convertPixels(), so a separate mask replaces any selection taken from a fifth
    // plane.
    if (useMask)
        for (int i = 0; i < h; ++i)
        {
            const auto* src = r.mask.data() + static_cast<std::size_t> (i) * static_cast<std::size_t> (r.maskRowBytes);
            auto* dst = selection->getRowPointer (i);

            for (int j = 0; j < w; ++j)
                dst[j] = static_cast<std::uint8_t> (255 - src[j]);
        }

    // Assigned last, so that every failure above leaves both pointers null.
    out.picture = picture;
    out.selection = selection;
    return true;
}

bool readImageFile (const juce::File& imageFile, HostPicture& out)
{
    HostExchangeFile file (imageFile, "rb");
    return file.isOpen() && readImage (file, out);
}

std::vector<std::uint8_t> buildWriteBackBlock (const HostRecord& r, const KwImageRgbaBytes& result,
                                               const KwImageAlphaByte* selection)
{
    const std::int64_t w = r.getWidth(), h = r.getHeight();
    const int bpp = r.getBytesPerPixel();

    // The record's fields are public and may have changed since reading, so its sizes are checked
    // again before they set the allocation and the row offsets.
    if (! headerIsSound (r) || result.getWidth() != w || result.getHeight() != h
        || (selection != nullptr && (selection->getWidth() != w || selection->getHeight() != h)))
        return {};

    // Sized in whole strides. Where the host left out the last row's padding, say 34 bytes for 3
    // rows at stride 12, the block still has 36 and the final two stay zero.
    std::vector<std::uint8_t> block (static_cast<std::size_t> (h * r.rowBytes), 0);
    const bool hasOriginal = ! r.pixels.empty()
                              && static_cast<std::int64_t> (r.pixels.size()) >= (h - 1) * r.rowBytes + rowLengthOf (r);

    if (hasOriginal)
        std::copy_n (r.pixels.begin(), std::min (r.pixels.size(), block.size()), block.begin());

    // For an unconverted layout the host gets its own bytes back, without the painting.
    if (bpp == 0)
        return block;

    const int planes = r.getPlanes();

    for (int i = 0; i < h; ++i)
    {
        const std::uint8_t* src = result.getRowPointer (i);
        const std::uint8_t* sel = selection != nullptr ? selection->getRowPointer (i) : nullptr;
        std::uint8_t* dst = block.data() + static_cast<std::size_t> (i) * static_cast<std::size_t> (r.rowBytes);

        for (int j = 0; j < w; ++j, src += 4, dst += bpp)
        {
            // Undoes the inversion made on reading. Without a selection this is 255, so every
            // pixel is written.
            const int hostMask = 255 - (sel != nullptr ? sel[j] : 0);   // the host's own mask value

            // Only a mask of exactly 0 keeps the host's samples; a partly selected pixel, such as
            // mask 200, takes the full result without blending. When the host's bytes are missing
            // the pixel is written anyway, since it would otherwise stay zero.
            if (hasOriginal && hostMask == 0)
                continue;   // left out of the selection: the host's own samples stay

            const int a = src[0], red = src[1], green = src[2], blue = src[3];
            // A plain average, cut to a whole number: 10, 20 and 40 give 23.
            const int grey = (red + green + blue) / 3;

            if (r.mode == 1)
            {
                dst[0] = static_cast<std::uint8_t> (grey);
                if (planes == 2)
                    dst[1] = static_cast<std::uint8_t> (a);
            }
            else if (r.mode == 10)
            {
                // Matches the division by 128 on reading: grey 200 is stored as 25600 and reads
                // back as 200.
                store16 (dst, grey * 128);
            }
            else if (r.mode == 3)
            {
                dst[0] = static_cast<std::uint8_t> (red);
                dst[1] = static_cast<std::uint8_t> (green);
                dst[2] = static_cast<std::uint8_t> (blue);
                if (planes >= 4)
                    dst[3] = static_cast<std::uint8_t> (a);
                // The fifth plane gets the host's mask value back, not the inverted selection.
                if (planes == 5)
                    dst[4] = static_cast<std::uint8_t> (hostMask);
            }
            else // 11
            {
                store16 (dst, sixteenFromByte (red));
                store16 (dst + 2, sixteenFromByte (green));
                store16 (dst + 4, sixteenFromByte (blue));
                if (planes >= 4)
                    store16 (dst + 6, sixteenFromByte (a));
                if (planes == 5)
                    store16 (dst + 8, sixteenFromByte (hostMask));
            }
        }
    }

    return block;
}

WriteBackResult writeBack (const juce::File& imageFile, const juce::File& doneFile, const juce::String& applicationName,
                           const juce::String& effectStateText, const std::vector<std::uint8_t>& block)
{
    // A done file left from before would tell the host to take a picture that is not there yet.
    if (NativePath::isFolder (doneFile) || ! NativePath::removeFile (doneFile))
        return WriteBackResult::pictureNotWritten;

    // The picture goes through a temporary file so that a failed write never leaves a
    // half-written exchange file for the host to take.
    const auto picture = AtomicFileWriter::write (imageFile, [&] (juce::OutputStream& stream)
    {
        // The order of these fields is what readWriteBack() expects. Closing inside the callback
        // lets a failed write reach AtomicFileWriter as false.
        HostExchangeFile out (stream);
        return out.writeString (applicationName) && out.writeEffectState (effectStateText)
            && out.writeBlock (block.data(), block.size()) && out.close();
    });

    // Returning here leaves the done file absent, so the host gets no signal for a picture that
    // was not replaced.
    if (picture.failed())
        return WriteBackResult::pictureNotWritten;

    // The done file is the host's signal: written last, and only whole.
    return AtomicFileWriter::write (doneFile, [] (juce::OutputStream& stream)
    {
        HostExchangeFile done (stream);
        return done.writeInt (32) && done.close();
    }).wasOk() ? WriteBackResult::written : WriteBackResult::doneFileNotWritten;
}

bool readWriteBack (HostExchangeFile& file, WriteBackContent& out)
{
    // Each step runs only if the one before succeeded, so after a failure the later fields of
    // `out` keep their earlier contents.
    return file.readString (out.applicationName, maxStringBytes)
        && file.readString (out.effectState, maxStringBytes)
        && file.readBytes (out.block, maxBlockBytes);
}
}
