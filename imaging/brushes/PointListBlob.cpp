/*
 * Converts point and diameter lists to binary blobs kept as text, and reads them back along with
 * two older point forms. Writing produces only the tagged point form; reading tries XML first,
 * then decodes the text and lets the leading integer choose the record layout. Both readers empty
 * the caller's list first and pass the stored count through recordsPresent, except for the XML
 * form, which stops at the first absent item.
 */
#include "imaging/brushes/PointListBlob.h"

#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/StoredNumbers.h"
#include "imaging/stored/XmlText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace
{
    // Reads four bytes without checking, so the caller must have tested the size; the byte order
    // is fixed whatever the machine.
    std::int32_t readInt32 (const std::uint8_t* p) noexcept
    {
        return static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (p));
    }

    float readFloat32 (const std::uint8_t* p) noexcept
    {
        const auto bits = juce::ByteOrder::littleEndianInt (p);
        float value;
        // Copying the bits keeps the stored float exact, NaN included, without reading an integer
        // object through a float pointer.
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    /** How many whole records of recordBytes the bytes after offset hold, at most count. */
    std::size_t recordsPresent (std::int64_t count, std::size_t size, std::size_t offset, std::size_t recordBytes) noexcept
    {
        // Without the size test the unsigned subtraction below would wrap to a huge number when
        // the header is not complete.
        if (count <= 0 || size <= offset)
            return 0;

        // The division drops a partial last record: 60 bytes with an 8-byte header and 24-byte
        // records hold 2 points, even if the count says 5. The result also bounds the callers'
        // reserve, so a huge count cannot ask for more memory than the bytes justify.
        return static_cast<std::size_t> (std::min<std::int64_t> (count, static_cast<std::int64_t> ((size - offset) / recordBytes)));
    }

    /** The oldest form: the pairs of a plist, read as a set reads them (a repeated key keeps its
        last value), without the pictures a set would fold in.
    */
    void readPlistPoints (const XmlText::Plist& plist, std::vector<KwStrokePoint>& points)
    {
        std::unordered_map<juce::String, juce::String> values;

        // Assignment rather than insertion lets a later pair replace an earlier one with the same
        // key.
        for (const auto& [key, value] : plist.pairs)
            values[key] = value;

        const auto find = [&values] (const juce::String& key) -> const juce::String*
        {
            const auto it = values.find (key);
            return it != values.end() ? &it->second : nullptr;
        };

        const auto* countText = find ("Count");
        const int count = countText != nullptr ? StoredNumbers::toInt (*countText) : 0;

        for (int i = 0; i < count; ++i)
        {
            const auto* xText = find ("Item=" + juce::String (i) + "ValueX");
            const auto* yText = find ("Item=" + juce::String (i) + "ValueY");

            // This also bounds the loop when Count is far too large: with items 0 to 2 present and
            // a Count of 1000000, it ends at i = 3.
            if (xText == nullptr && yText == nullptr)
                break;

            points.emplace_back (xText != nullptr ? static_cast<float> (StoredNumbers::toDouble (*xText)) : 0.0f,
                                 yText != nullptr ? static_cast<float> (StoredNumbers::toDouble (*yText)) : 0.0f);
        }
    }

    void readBlobPoints (const juce::MemoryBlock& block, std::vector<KwStrokePoint>& points)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
        const std::size_t size = block.getSize();
        const bool tagged = size >= 4 && readInt32 (bytes) == pointListFormatTag;

        if (tagged)
        {
            // The tag alone takes 4 bytes, so a blob of 4 to 7 bytes has no complete count and
            // gives no points.
            const std::int32_t count = size >= 8 ? readInt32 (bytes + 4) : 0;
            const auto n = recordsPresent (count, size, 8, 24);
            points.reserve (n);

            for (std::size_t k = 0; k < n; ++k)
            {
                const auto* p = bytes + 8 + 24 * k;
                points.emplace_back (readFloat32 (p), readFloat32 (p + 4), readFloat32 (p + 8),
                                     readFloat32 (p + 12), readFloat32 (p + 16), readFloat32 (p + 20));
            }
        }
        else
        {
            // Here the first integer is the count itself, so records start at byte 4 and hold only
            // x and y.
            const std::int32_t count = size >= 4 ? readInt32 (bytes) : 0;
            const auto n = recordsPresent (count, size, 4, 8);
            points.reserve (n);

            for (std::size_t k = 0; k < n; ++k)
            {
                const auto* p = bytes + 4 + 8 * k;
                points.emplace_back (readFloat32 (p), readFloat32 (p + 4));
            }
        }
    }
}

juce::String writePointList (const std::vector<KwStrokePoint>& points)
{
    // The size is exact, so the stream need not grow: two points take 8 + 48 = 56 bytes. JUCE
    // streams write these numbers little-endian, which is what readInt32 and readFloat32 expect.
    juce::MemoryOutputStream out (8 + 24 * points.size());
    out.writeInt (pointListFormatTag);
    out.writeInt (static_cast<int> (points.size()));

    for (const auto& p : points)
        for (float v : { p.x, p.y, p.extra0, p.extra1, p.extra2, p.extra3 })
            out.writeFloat (v);

    return MemoryBlockText::encode (out.getData(), out.getDataSize());
}

void readPointList (const juce::String& text, std::vector<KwStrokePoint>& points)
{
    points.clear();

    // XML must be tried before decoding, and a document that parses settles the form even if it
    // yields no points.
    if (const auto plist = XmlText::readPlist (text))
    {
        readPlistPoints (*plist, points);
        return;
    }

    if (text.isEmpty())
        return;

    juce::MemoryBlock block;

    if (MemoryBlockText::decode (text, block))
        readBlobPoints (block, points);
}

juce::String writeDiameterList (const std::vector<float>& diameters)
{
    juce::MemoryOutputStream out (4 + 4 * diameters.size());
    out.writeInt (static_cast<int> (diameters.size()));

    for (float d : diameters)
        out.writeFloat (d);

    return MemoryBlockText::encode (out.getData(), out.getDataSize());
}

void readDiameterList (const juce::String& text, std::vector<float>& diameters)
{
    diameters.clear();
    juce::MemoryBlock block;

    if (! MemoryBlockText::decode (text, block))
        return;

    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const std::size_t size = block.getSize();
    // There is no tag here, only a count and 4-byte values: 16 bytes with a count of 5 give 3
    // diameters.
    const auto n = recordsPresent (size >= 4 ? readInt32 (bytes) : 0, size, 4, 4);
    diameters.reserve (n);

    for (std::size_t k = 0; k < n; ++k)
        diameters.push_back (readFloat32 (bytes + 4 + 4 * k));
}
