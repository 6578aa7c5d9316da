#pragma once

#include <cstddef>
#include <cstdint>

/** The Huffman coding of baseline JPEG scans: symbols counted while blocks are read, tables made
    from the counts, and the symbols written as entropy-coded bytes.

    A band of a scan is kept between the two steps as a list of entries, one 32-bit word a
    symbol: the table it is coded with, the symbol, and its extra bits; or a restart marker. So
    the statistics of every band can be merged into one set of optimal tables before any band is
    written, and each band is then written on its own.

    Thread: pure functions and plain values; distinct objects are independent.
*/
namespace JpegHuffmanCoding
{
    /** The four tables of a colour scan: DC and AC of the luma, DC and AC of the two chroma components. */
    enum TableIndex { lumaDc = 0, lumaAc = 1, chromaDc = 2, chromaAc = 3, numTables = 4 };

    /** Symbol counts of the four tables (each symbol 0 to 255). */
    struct Counts
    {
        std::uint64_t counts[numTables][256] = {};

        /** Adds another band's counts. */
        void add (const Counts& other) noexcept;
    };

    /** A table as a DHT segment holds it: how many codes of each length 1 to 16, then the
        symbols in order of their codes. */
    struct Table
    {
        std::uint8_t codesOfLength[17] = {};    ///< [0] unused
        std::uint8_t symbols[256] = {};
        int numSymbols = 0;
    };

    /** The optimal table for the counts, as the JPEG standard's Annex K.2 builds it: one code
        point is reserved so that no code is all ones, and lengths above 16 are folded back
        (K.3). Symbols never counted get no code.
    */
    Table optimalTable (const std::uint64_t counts[256]) noexcept;

    /** The code of every symbol of a table, assigned in the standard's canonical order. */
    struct Codes
    {
        std::uint16_t code[256] = {};
        std::uint8_t length[256] = {};    ///< 0 for a symbol with no code
    };

    Codes codesOf (const Table& table) noexcept;

    //==============================================================================
    /** One entry of a band: a symbol, or a restart marker. */
    using Entry = std::uint32_t;

    constexpr Entry restartFlag = 0x80000000u;

    /** A symbol of table t with its extra bits (already cut to the symbol's size). */
    inline Entry symbolEntry (int table, int symbol, unsigned int extraBits) noexcept
    {
        return (Entry) table << 24 | (Entry) symbol << 16 | (Entry) extraBits;
    }

    /** Restart marker RSTn (n from 0 to 7). */
    inline Entry restartEntry (int n) noexcept  { return restartFlag | (Entry) n; }

    /** The number of bits needed for |value| (0 for 0). */
    inline int sizeOf (int value) noexcept
    {
        const unsigned int magnitude = (unsigned int) (value < 0 ? -value : value);
        return magnitude == 0 ? 0 : 32 - __builtin_clz (magnitude);
    }

    /** The extra bits of a value of that size: the value, or for a negative one value - 1, cut to size bits. */
    inline unsigned int extraBitsOf (int value, int size) noexcept
    {
        return (unsigned int) (value < 0 ? value - 1 : value) & ((1u << size) - 1u);
    }

    /** Bytes in plain heap memory, grown with realloc (so it may be filled where nothing may throw). */
    class Bytes
    {
    public:
        Bytes() = default;
        ~Bytes();
        Bytes (const Bytes&) = delete;
        Bytes& operator= (const Bytes&) = delete;
        Bytes (Bytes&& other) noexcept;
        Bytes& operator= (Bytes&& other) noexcept;

        /** Makes room for at least count more bytes; false when memory runs out. */
        bool reserve (std::size_t count) noexcept;

        std::uint8_t* data() const noexcept        { return bytes; }
        std::size_t size() const noexcept          { return used; }
        std::uint8_t* end() const noexcept         { return bytes + used; }

        /** Says that the bytes up to newEnd (within the reserved room) are filled. */
        void setEnd (std::uint8_t* newEnd) noexcept { used = (std::size_t) (newEnd - bytes); }

    private:
        std::uint8_t* bytes = nullptr;
        std::size_t used = 0, capacity = 0;
    };

    /** Writes a band's entries as entropy-coded bytes: codes of the four tables with their
        extra bits, a 0xFF byte followed by 0x00, and before each restart marker (and at the
        end) the last byte filled up with 1 bits.
    */
    class BandWriter
    {
    public:
        /** A writer appending to out with the codes of the four tables; every symbol the entries
            hold must have a code. */
        BandWriter (const Codes (&codes)[numTables], Bytes& out) noexcept;

        /** Writes the next entries of the band; false when memory runs out. */
        bool write (const Entry* entries, std::size_t numEntries) noexcept;

        /** Ends the band: fills its last byte up with 1 bits. False when memory runs out. */
        bool finish() noexcept;

    private:
        // Each table's code with its length plus the symbol's size: code << 8 | length + size.
        std::uint32_t packed[numTables][256];
        Bytes& out;
        std::uint64_t buffer = 0;
        int filled = 0;
    };
}
