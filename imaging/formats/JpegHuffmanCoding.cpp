#include "imaging/formats/JpegHuffmanCoding.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace JpegHuffmanCoding
{
void Counts::add (const Counts& other) noexcept
{
    for (int t = 0; t < numTables; ++t)
        for (int s = 0; s < 256; ++s)
            counts[t][s] += other.counts[t][s];
}

Table optimalTable (const std::uint64_t counts[256]) noexcept
{
    // Code lengths may grow to 32 before they are folded back to 16.
    constexpr int maxLength = 32;
    constexpr int reserved = 256;

    std::uint64_t frequency[257];
    int codeSize[257] = {};
    int others[257];

    for (int i = 0; i < 256; ++i)
        frequency[i] = counts[i];

    // The reserved symbol: the longest code goes to it, so no real code is all ones.
    frequency[reserved] = 1;

    for (auto& o : others)
        o = -1;

    for (;;)
    {
        // The two least frequent symbols still in play; of equal ones, the higher symbol.
        int c1 = -1, c2 = -1;
        auto least = ~std::uint64_t (0);

        for (int i = 0; i <= reserved; ++i)
            if (frequency[i] != 0 && frequency[i] <= least)
            {
                least = frequency[i];
                c1 = i;
            }

        least = ~std::uint64_t (0);

        for (int i = 0; i <= reserved; ++i)
            if (frequency[i] != 0 && frequency[i] <= least && i != c1)
            {
                least = frequency[i];
                c2 = i;
            }

        if (c2 < 0)
            break;

        // Join the two trees: every symbol of both gets one bit longer.
        frequency[c1] += frequency[c2];
        frequency[c2] = 0;

        ++codeSize[c1];

        while (others[c1] >= 0)
        {
            c1 = others[c1];
            ++codeSize[c1];
        }

        others[c1] = c2;
        ++codeSize[c2];

        while (others[c2] >= 0)
        {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }

    int lengthCounts[maxLength + 1] = {};

    for (int i = 0; i <= reserved; ++i)
        if (codeSize[i] > 0)
            ++lengthCounts[codeSize[i] > maxLength ? maxLength : codeSize[i]];

    // Fold lengths above 16 back: a pair of the longest codes gives way to one code a bit
    // shorter, and one shorter code splits into two.
    for (int i = maxLength; i > 16; --i)
    {
        while (lengthCounts[i] > 0)
        {
            int j = i - 2;

            while (lengthCounts[j] == 0)
                --j;

            lengthCounts[i] -= 2;
            ++lengthCounts[i - 1];
            lengthCounts[j + 1] += 2;
            --lengthCounts[j];
        }
    }

    // Drop the reserved symbol's code, one of the longest.
    int longest = 16;

    while (longest > 0 && lengthCounts[longest] == 0)
        --longest;

    if (longest > 0)
        --lengthCounts[longest];

    Table table;

    for (int length = 1; length <= 16; ++length)
        table.codesOfLength[length] = (std::uint8_t) lengthCounts[length];

    // Symbols in order of their unfolded code lengths, then of their value.
    for (int length = 1; length <= maxLength; ++length)
        for (int symbol = 0; symbol < 256; ++symbol)
            if (codeSize[symbol] == length)
                table.symbols[table.numSymbols++] = (std::uint8_t) symbol;

    return table;
}

Codes codesOf (const Table& table) noexcept
{
    Codes codes;
    unsigned int code = 0;
    int k = 0;

    for (int length = 1; length <= 16; ++length)
    {
        for (int i = 0; i < table.codesOfLength[length] && k < table.numSymbols; ++i, ++k)
        {
            codes.code[table.symbols[k]] = (std::uint16_t) code++;
            codes.length[table.symbols[k]] = (std::uint8_t) length;
        }

        code <<= 1;
    }

    return codes;
}

Bytes::~Bytes()
{
    std::free (bytes);
}

Bytes::Bytes (Bytes&& other) noexcept
    : bytes (other.bytes), used (other.used), capacity (other.capacity)
{
    other.bytes = nullptr;
    other.used = other.capacity = 0;
}

Bytes& Bytes::operator= (Bytes&& other) noexcept
{
    std::swap (bytes, other.bytes);
    std::swap (used, other.used);
    std::swap (capacity, other.capacity);
    return *this;
}

bool Bytes::reserve (std::size_t count) noexcept
{
    if (used + count <= capacity)
        return true;

    const std::size_t grown = std::max (used + count, capacity + capacity / 2);
    auto* bigger = static_cast<std::uint8_t*> (std::realloc (bytes, grown));

    if (bigger == nullptr)
        return false;

    bytes = bigger;
    capacity = grown;
    return true;
}

namespace
{
    /** Bits gathered most significant first and handed out 32 at a time, with a zero byte after
        every 0xFF, into room the caller made (at most 8 bytes a call of put()). */
    class BitWriter
    {
    public:
        BitWriter (std::uint8_t* start, std::uint64_t& bufferToUse, int& filledToUse) noexcept
            : out (start), buffer (bufferToUse), filled (filledToUse) {}

        /** Appends the low count bits of bits (count at most 32). */
        void put (std::uint32_t bits, int count) noexcept
        {
            buffer = buffer << count | bits;
            filled += count;

            if (filled >= 32)
            {
                filled -= 32;
                emitWord ((std::uint32_t) (buffer >> filled));
            }
        }

        /** Fills the last byte up with 1 bits and hands out every whole byte. */
        void padToByte() noexcept
        {
            if (filled % 8 != 0)
            {
                const int pad = 8 - filled % 8;
                buffer = buffer << pad | ((1u << pad) - 1u);
                filled += pad;
            }

            while (filled > 0)
            {
                filled -= 8;
                emitByte ((std::uint8_t) (buffer >> filled));
            }
        }

        /** A marker, written as it is (after padToByte). */
        void marker (int code) noexcept
        {
            *out++ = 0xff;
            *out++ = (std::uint8_t) code;
        }

        std::uint8_t* position() const noexcept { return out; }

    private:
        void emitByte (std::uint8_t byte) noexcept
        {
            *out++ = byte;

            if (byte == 0xff)
                *out++ = 0;
        }

        void emitWord (std::uint32_t word) noexcept
        {
            // No byte is 0xFF exactly when no byte of the complement is zero.
            const std::uint32_t inverted = ~word;

            if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0)
            {
                out[0] = (std::uint8_t) (word >> 24);
                out[1] = (std::uint8_t) (word >> 16);
                out[2] = (std::uint8_t) (word >> 8);
                out[3] = (std::uint8_t) word;
                out += 4;
                return;
            }

            for (int shift = 24; shift >= 0; shift -= 8)
                emitByte ((std::uint8_t) (word >> shift));
        }

        std::uint8_t* out;
        std::uint64_t& buffer;
        int& filled;
    };

    // Entries written between two checks of the room left, and the most bytes one can take
    // (a code and its extra bits fill at most four bytes, each of which may need a zero after
    // it; a restart marker, up to five bytes of bits before it and itself take fewer).
    constexpr std::size_t entriesPerCheck = 4096;
    constexpr std::size_t maxBytesPerEntry = 8;
    constexpr std::size_t finishBytes = 16;
}

BandWriter::BandWriter (const Codes (&codes)[numTables], Bytes& outToUse) noexcept
    : out (outToUse)
{
    for (int t = 0; t < numTables; ++t)
        for (int symbol = 0; symbol < 256; ++symbol)
            packed[t][symbol] = (std::uint32_t) codes[t].code[symbol] << 8 | (std::uint32_t) (codes[t].length[symbol] + (symbol & 15));
}

bool BandWriter::write (const Entry* entries, std::size_t numEntries) noexcept
{
    for (std::size_t first = 0; first < numEntries; first += entriesPerCheck)
    {
        const std::size_t end = std::min (numEntries, first + entriesPerCheck);

        if (! out.reserve ((end - first) * maxBytesPerEntry + finishBytes))
            return false;

        BitWriter writer (out.end(), buffer, filled);

        for (std::size_t i = first; i < end; ++i)
        {
            const Entry entry = entries[i];

            if ((entry & restartFlag) != 0)
            {
                writer.padToByte();
                writer.marker (0xd0 + (int) (entry & 7));
                continue;
            }

            const std::uint32_t code = packed[(entry >> 24) & 3][(entry >> 16) & 0xff];
            const int size = (int) (entry >> 16) & 15;
            writer.put ((code >> 8) << size | (entry & 0xffff), (int) (code & 0xff));
        }

        out.setEnd (writer.position());
    }

    return true;
}

bool BandWriter::finish() noexcept
{
    if (! out.reserve (finishBytes))
        return false;

    BitWriter writer (out.end(), buffer, filled);
    writer.padToByte();
    out.setEnd (writer.position());
    return true;
}
}
