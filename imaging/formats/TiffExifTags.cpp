#include "imaging/formats/TiffExifTags.h"

#include "imaging/formats/TiffStructure.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace TiffExifTags
{
namespace
{
    constexpr std::uint16_t exifIfdTag = 0x8769, gpsIfdTag = 0x8825;
    constexpr std::uint16_t interoperabilityIfdTag = 0xa005, makerNoteTag = 0x927c;

    constexpr std::uint16_t descriptiveTags[] = { TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE,
                                                  TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT };

    /** A copy of the block to walk (TiffStructure views mutable bytes). */
    struct Block
    {
        explicit Block (const juce::MemoryBlock& exifTiff)
            : bytes (static_cast<const std::uint8_t*> (exifTiff.getData()),
                     static_cast<const std::uint8_t*> (exifTiff.getData()) + exifTiff.getSize()),
              tiff (bytes.data(), bytes.size())
        {
            haveFirst = tiff.isValid() && tiff.readDirectory (tiff.firstDirectoryOffset(), first);
        }

        /** The directory a pointer entry of the first IFD leads to. */
        bool readSubDirectory (std::uint16_t pointerTag, TiffStructure::Directory& out) const
        {
            const auto* pointer = haveFirst ? first.find (pointerTag) : nullptr;
            std::uint32_t offset = 0;
            return pointer != nullptr && tiff.readInteger (*pointer, 0, offset) && tiff.readDirectory (offset, out);
        }

        /** An ASCII entry's text up to its first zero. */
        std::string text (const TiffStructure::Entry& e) const
        {
            const auto* start = reinterpret_cast<const char*> (bytes.data() + e.valueOffset);
            return std::string (start, strnlen (start, e.valueBytes));
        }

        std::vector<std::uint8_t> bytes;
        TiffStructure tiff;
        TiffStructure::Directory first;
        bool haveFirst = false;
    };

    /** Value i of an entry stored into dest as the element libtiff's field holds. */
    bool storeElement (const Block& block, const TiffStructure::Entry& e, std::uint32_t i, TIFFDataType type, int size,
                       std::uint8_t* dest)
    {
        const bool rawBytes = (e.type == TiffStructure::byteType || e.type == TiffStructure::undefinedType
                                || e.type == TiffStructure::sbyteType)
                              && size == 1;

        if (rawBytes)
        {
            *dest = block.bytes[e.valueOffset + i];
            return true;
        }

        double v = 0.0;

        if (! block.tiff.readNumber (e, i, v))
            return false;

        const auto put = [dest] (auto value) { std::memcpy (dest, &value, sizeof (value)); };

        // A stored number out of the field's range (a negative or huge value, or NaN from a
        // rational of 0 / 0) is limited to it before the conversion, which is undefined outside.
        const auto fitted = [v] (auto zero)
        {
            using T = decltype (zero);

            if (! (v == v))
                return zero;

            if (v <= static_cast<double> (std::numeric_limits<T>::lowest()))
                return std::numeric_limits<T>::lowest();

            if (v >= static_cast<double> (std::numeric_limits<T>::max()))
                return std::numeric_limits<T>::max();

            return static_cast<T> (v);
        };

        switch (type)
        {
            case TIFF_RATIONAL: case TIFF_SRATIONAL: case TIFF_FLOAT: case TIFF_DOUBLE:
                if (size == 8) put (v); else put ((float) v);
                return true;

            case TIFF_SBYTE: case TIFF_SSHORT: case TIFF_SLONG: case TIFF_SLONG8:
                if (size == 1) put (fitted (std::int8_t {})); else if (size == 2) put (fitted (std::int16_t {}));
                else if (size == 4) put (fitted (std::int32_t {})); else put (fitted (std::int64_t {}));
                return true;

            case TIFF_NOTYPE: case TIFF_BYTE: case TIFF_ASCII: case TIFF_SHORT: case TIFF_LONG: case TIFF_UNDEFINED:
            case TIFF_IFD: case TIFF_LONG8: case TIFF_IFD8:
            default:
                if (size == 1) put (fitted (std::uint8_t {})); else if (size == 2) put (fitted (std::uint16_t {}));
                else if (size == 4) put (fitted (std::uint32_t {})); else put (fitted (std::uint64_t {}));
                return true;
        }
    }

    /** Hands one entry to libtiff as its field for the tag wants it. */
    void setField (TIFF* tif, const Block& block, const TiffStructure::Entry& e)
    {
        const TIFFField* field = TIFFFindField (tif, e.tag, TIFF_ANY);

        if (field == nullptr || TIFFFieldIsAnonymous (field) || ! e.valueInside || e.count == 0)
            return;

        const auto type = TIFFFieldDataType (field);
        const bool passCount = TIFFFieldPassCount (field) != 0;
        const int writeCount = TIFFFieldWriteCount (field);

        if (type == TIFF_ASCII)
        {
            if (e.type == TiffStructure::asciiType && ! passCount)
                TIFFSetField (tif, e.tag, block.text (e).c_str());
            return;
        }

        const int size = TIFFFieldSetGetSize (field);

        if (size <= 0 || size > 8 || (! passCount && writeCount != 1 && (writeCount <= 0 || (std::uint32_t) writeCount != e.count)))
            return;

        std::vector<std::uint8_t> values ((std::size_t) e.count * (std::size_t) size);

        for (std::uint32_t i = 0; i < e.count; ++i)
            if (! storeElement (block, e, i, type, size, values.data() + (std::size_t) i * (std::size_t) size))
                return;

        if (passCount)
        {
            if (TIFFFieldSetGetCountSize (field) == 2)
            {
                if (e.count <= 0xffff)
                    TIFFSetField (tif, e.tag, (int) e.count, values.data());
            }
            else
            {
                TIFFSetField (tif, e.tag, (std::uint32_t) e.count, values.data());
            }

            return;
        }

        if (writeCount != 1)
        {
            TIFFSetField (tif, e.tag, values.data());
            return;
        }

        // One value, passed as C's variable arguments promote it.
        double number = 0.0;
        std::uint64_t whole = 0;
        std::memcpy (&whole, values.data(), (std::size_t) size);

        switch (type)
        {
            case TIFF_RATIONAL: case TIFF_SRATIONAL: case TIFF_FLOAT: case TIFF_DOUBLE:
                if (size == 8) std::memcpy (&number, values.data(), 8);
                else { float f; std::memcpy (&f, values.data(), 4); number = f; }
                TIFFSetField (tif, e.tag, number);
                return;

            case TIFF_LONG8: case TIFF_SLONG8: case TIFF_IFD8:
                TIFFSetField (tif, e.tag, whole);
                return;

            case TIFF_LONG: case TIFF_SLONG: case TIFF_IFD:
                TIFFSetField (tif, e.tag, (std::uint32_t) whole);
                return;

            case TIFF_SBYTE:  TIFFSetField (tif, e.tag, (int) (std::int8_t) whole);  return;
            case TIFF_SSHORT: TIFFSetField (tif, e.tag, (int) (std::int16_t) whole); return;

            case TIFF_NOTYPE: case TIFF_BYTE: case TIFF_ASCII: case TIFF_SHORT: case TIFF_UNDEFINED:
            default:          TIFFSetField (tif, e.tag, (int) whole);                return;
        }
    }

    /** Writes one custom directory from a block's IFD; 0 when it has nothing libtiff keeps. */
    std::uint64_t writeDirectory (TIFF* tif, const Block& block, std::uint16_t pointerTag, bool gps, bool& created)
    {
        TiffStructure::Directory directory;

        if (! block.readSubDirectory (pointerTag, directory) || directory.entries.empty())
            return 0;

        created = true;

        if ((gps ? TIFFCreateGPSDirectory (tif) : TIFFCreateEXIFDirectory (tif)) != 0)
            return 0;

        for (const auto& e : directory.entries)
            if (e.tag != interoperabilityIfdTag && e.tag != makerNoteTag)
                setField (tif, block, e);

        // Writing leaves the directory's values allocated: they are freed here, or they leak.
        std::uint64_t offset = 0;
        const bool written = TIFFWriteCustomDirectory (tif, &offset) == 1;
        TIFFFreeDirectory (tif);
        return written ? offset : 0;
    }
}

Offsets writeDirectories (TIFF* tif, const juce::MemoryBlock& exifTiff)
{
    Offsets offsets;
    const Block block (exifTiff);

    if (! block.haveFirst)
        return offsets;

    bool created = false;
    offsets.exif = writeDirectory (tif, block, exifIfdTag, false, created);
    offsets.gps = writeDirectory (tif, block, gpsIfdTag, true, created);

    if (created)
    {
        TIFFFreeDirectory (tif);
        TIFFCreateDirectory (tif);
    }

    return offsets;
}

bool setMainTags (TIFF* tif, const juce::MemoryBlock& exifTiff, const Offsets& offsets)
{
    const Block block (exifTiff);

    if (block.haveFirst)
        for (const auto tag : descriptiveTags)
            if (const auto* e = block.first.find (tag); e != nullptr && e->type == TiffStructure::asciiType && e->valueInside)
                TIFFSetField (tif, tag, block.text (*e).c_str());

    return (offsets.exif == 0 || TIFFSetField (tif, TIFFTAG_EXIFIFD, offsets.exif) == 1)
        && (offsets.gps == 0 || TIFFSetField (tif, TIFFTAG_GPSIFD, offsets.gps) == 1);
}
}
