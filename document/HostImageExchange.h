#pragma once

#include "document/HostExchangeFile.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <vector>

/** The picture exchange with an image editor's plug-in (the host).

    The host's plug-in writes ".QuorImg.dat" (category name, earlier state, header, pixel block
    and selection mask); after painting, the application rewrites it with its name, the effect
    state and a pixel block in the host's layout, then writes ".QuorData.dat" last.
    Everything here is message-thread code without any widget.
*/
namespace HostImageExchange
{
    /** Host kinds. Kinds 2, 9 and 10 use the exchange files; 3, 4 and 8 edit a file in place. */
    enum HostKind
    {
        standalone = 0, anyHost = 1, photoEditor = 2, managerA = 3, catalogue = 4,
        photosApp = 8, paintEditor = 9, designEditor = 10, groupOf5And6 = 7
    };

    /** The names of the four exchange files. */
    inline constexpr const char* imageFileName  = ".QuorImg.dat";
    inline constexpr const char* flagFileName   = ".QuorFlag.dat";
    inline constexpr const char* doneFileName   = ".QuorData.dat";
    inline constexpr const char* actionFileName = ".QuorActionData.dat";

    /** Largest category name or effect-state text accepted from a host (bytes). */
    constexpr std::int64_t maxStringBytes = 16 * 1024 * 1024;

    /** True when `kind` matches the current host kind: 1 asks for any host, 7 for kinds 5 or 6. */
    bool isHostKind (int currentKind, int kind) noexcept;

    /** The host kind for the path of the program that started us (first matching test wins):
        "lightroom" 4, "photoshop" 2, "paintshop" 9 (any letter case), a file named exactly
        "Photo" 10, "affinity" 10 (any case); 0 otherwise.
    */
    int detectHostKind (const juce::String& hostPath);

    /** The header part: what the start-up reads before the picture. */
    struct Header
    {
        juce::String categoryName;
        std::int32_t stateByteCount = 0;   ///< non-zero: an earlier effect state is handed over
    };

    /** Everything the host wrote about its picture. */
    struct HostRecord
    {
        int highPlane = 0, lowPlane = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        int mode = 0;
        std::int32_t rowBytes = 0;
        bool maskPresent = false;
        int maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0;
        std::int32_t maskRowBytes = 0;
        std::vector<std::uint8_t> pixels, mask;

        int getWidth() const noexcept  { return right - left; }
        int getHeight() const noexcept { return bottom - top; }
        int getPlanes() const noexcept { return highPlane - lowPlane + 1; }

        /** Bytes a pixel takes in the host's layout, or 0 for a mode and plane count that the
            exchange does not convert (the picture then stays transparent black). */
        int getBytesPerPixel() const noexcept;
    };

    /** A host picture after conversion. */
    struct HostPicture
    {
        Header header;
        HostRecord record;
        KwRef<KwImageRgbaBytes> picture;
        KwRef<KwImageAlphaByte> selection;
    };

    /** Reads the category name and the state byte count. @returns false on a short or bad file */
    bool readHeader (HostExchangeFile& file, Header& header);

    /** Reads the whole image file from an open exchange file and converts its pixels.

        The file comes from another program. Before a block is read the header is checked: the
        rectangle gives a picture within the pixel cap, the plane range 1 to 64 planes from plane
        0 up, the row bytes at least a row of pixels (width x bytes per pixel; width x planes for a
        layout that is not converted), the mask rectangle no larger than the picture. Each
        block's count must then hold its rows (height - 1 strides and a row, at least a stride)
        and no more than height strides, within the file. Anything else gives false and leaves
        `out` without picture; nothing larger than the file is ever allocated.
    */
    bool readImage (HostExchangeFile& file, HostPicture& out);

    /** Opens `imageFile` for reading and reads it with readImage. The file is left as it is. */
    bool readImageFile (const juce::File& imageFile, HostPicture& out);

    /** Builds the write-back block (height x row bytes bytes) in the host's layout from `result`
        and the host selection mask (same size as the host's picture; 255 where the host's
        selection leaves a pixel out).

        The block starts as the host's own bytes (record.pixels), so what is not written keeps
        them: the padding at row ends, every pixel of a layout the exchange does not convert, and
        each pixel the selection leaves out entirely (its exact samples, which an 8-bit round trip
        would change in 16-bit layouts). Without the host's bytes those start as zeros.
        @returns an empty block when the picture's size does not match the record or the record's
                 sizes are not sound
    */
    std::vector<std::uint8_t> buildWriteBackBlock (const HostRecord& record, const KwImageRgbaBytes& result,
                                                   const KwImageAlphaByte* selection);

    /** How a write-back ended. */
    enum class WriteBackResult
    {
        written,              ///< the image file holds the painted picture and the done file follows it
        pictureNotWritten,    ///< the image file is as the host left it; no done file
        doneFileNotWritten    ///< the image file holds the painted picture, but there is no done file
    };

    /** Writes the image file (application name, effect state, pixel block) and then the done
        file (one int32 32).

        The done file is removed first; the image file is written to a temporary file beside it
        that replaces it only once complete, and the done file is written only after that. A
        failure up to the replacement leaves the host's image file as it was; a failure of the
        done file leaves the painted picture in the image file, with no done file.
    */
    WriteBackResult writeBack (const juce::File& imageFile, const juce::File& doneFile, const juce::String& applicationName,
                               const juce::String& effectStateText, const std::vector<std::uint8_t>& block);

    /** What the host plug-in reads back: the write-back image file. */
    struct WriteBackContent
    {
        juce::String applicationName, effectState;
        std::vector<std::uint8_t> block;
    };

    /** Reads a written-back image file (the host side; used to check the exchange). */
    bool readWriteBack (HostExchangeFile& file, WriteBackContent& out);
}
