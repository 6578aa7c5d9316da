#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** The directories of a TIFF structure held in memory: a TIFF file's header and IFDs, or the
    TIFF part of a JPEG's Exif block.

    Everything comes from outside: every offset and count is checked against the bytes before it
    is used, in 64-bit arithmetic, and a directory is read entry by entry up to the first entry
    that does not fit. Nothing here follows a link by itself, so a structure whose links form a
    loop costs no more than one that does not.

    Thread: a view over the caller's bytes; it owns nothing.
*/
class TiffStructure
{
public:
    /** TIFF field types. */
    enum Type : std::uint16_t
    {
        byteType = 1, asciiType = 2, shortType = 3, longType = 4, rationalType = 5, sbyteType = 6,
        undefinedType = 7, sshortType = 8, slongType = 9, srationalType = 10, floatType = 11, doubleType = 12
    };

    /** One directory entry, with where its value lies. */
    struct Entry
    {
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::size_t entryOffset = 0;     ///< the 12-byte entry itself
        std::size_t valueOffset = 0;     ///< its value: inside the entry when it fits in 4 bytes
        std::size_t valueBytes = 0;      ///< count x the type's size; 0 for an unknown type
        bool valueInside = false;        ///< the value lies within the bytes (checked); never for an unknown type
    };

    /** One directory. */
    struct Directory
    {
        std::size_t offset = 0;
        std::vector<Entry> entries;
        std::size_t nextLinkOffset = 0;  ///< where the link to the next directory lies; 0 when outside

        /** The entry with this tag, or null. */
        const Entry* find (std::uint16_t tag) const noexcept;
    };

    /** A view over a TIFF header and what follows it; isValid() is false unless the bytes start
        with "II*\0" or "MM\0*".
    */
    TiffStructure (std::uint8_t* data, std::size_t size) noexcept;

    bool isValid() const noexcept        { return valid; }
    bool isBigEndian() const noexcept    { return bigEndian; }
    std::size_t getSize() const noexcept { return size; }
    std::uint8_t* getData() const noexcept { return data; }

    /** The offset of the first directory (from the header). */
    std::uint32_t firstDirectoryOffset() const noexcept { return valid ? read32 (4) : 0; }

    /** Reads the directory at offset.
        @returns false when the offset is below the header or its count does not fit; a directory
                 whose later entries do not fit keeps the entries that do
    */
    bool readDirectory (std::size_t offset, Directory& out) const;

    /** The size of one value of a type; 0 for a type this reader does not know. */
    static std::size_t typeSize (std::uint16_t type) noexcept;

    /** Value index of an integer entry (BYTE, SHORT, LONG and their signed forms) as an unsigned
        number; false when the entry is of another type or index lies outside it.
    */
    bool readInteger (const Entry& entry, std::uint32_t index, std::uint32_t& value) const noexcept;

    /** Value index of any numeric entry as a double (rationals divided; a zero denominator
        gives false).
    */
    bool readNumber (const Entry& entry, std::uint32_t index, double& value) const noexcept;

    /** Writes one number into a SHORT or LONG entry of count 1; a SHORT entry too small for the
        value becomes a LONG one. Other entries are left alone.
        @returns true when the entry now holds the value
    */
    bool writeSingleInteger (const Entry& entry, std::uint32_t value) noexcept;

    bool has (std::size_t offset, std::size_t bytes) const noexcept { return offset <= size && bytes <= size - offset; }
    std::uint16_t read16 (std::size_t offset) const noexcept;
    std::uint32_t read32 (std::size_t offset) const noexcept;
    void write16 (std::size_t offset, std::uint16_t value) noexcept;
    void write32 (std::size_t offset, std::uint32_t value) noexcept;

private:
    std::uint8_t* data;
    std::size_t size;
    bool bigEndian = false;
    bool valid = false;
};
