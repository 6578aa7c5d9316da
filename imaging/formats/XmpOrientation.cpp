/*
 * Finds orientation digits in XMP text and overwrites them with 1, first in single packets and
 * then across all the kept markers of a picture. makeUpright() collects the accepted prefixes,
 * then tests each occurrence of the local name with valueDigit(). makeUprightInProperties() works
 * on copies of the payloads: it edits the main packets, groups the extension segments by GUID, and
 * lets rewriteExtension() join, edit and split each group. An edited extension gets a new digest,
 * so its segments and the packets pointing to it must change together. Only payloads marked as
 * changed are written back.
 */
#include "imaging/formats/XmpOrientation.h"

#include "imaging/formats/ExtendedXmp.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/Md5.h"
#include "imaging/formats/PictureMetadata.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace XmpOrientation
{
namespace
{
    constexpr std::string_view localName = "Orientation";
    constexpr std::string_view tiffNamespace = "http://ns.adobe.com/tiff/1.0/";
    constexpr std::string_view usualPrefix = "tiff";

    // A value of one digit with some blanks around it: looking no further keeps a scan of a
    // hostile packet linear in its size.
    constexpr std::size_t maxValueBytes = 64;

    // Prefixes bound to the namespace that are looked for; a packet binds one.
    constexpr std::size_t maxPrefixes = 8;

    // Every byte from 0x80 up counts as part of a name, so UTF-8 prefixes are taken whole without
    // decoding. A colon is not included, which is what stops the backward walks between prefix and
    // local name.
    bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == '.' || (unsigned char) c >= 0x80;
    }

    bool isBlank (char c) noexcept  { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    std::size_t skipBlanks (std::string_view text, std::size_t at) noexcept
    {
        while (at < text.size() && isBlank (text[at]))
            ++at;

        return at;
    }

    /** Where the one digit of a value lies (blanks around it aside); npos for any other value. */
    std::size_t digitOf (std::string_view text, std::size_t begin, std::size_t end) noexcept
    {
        begin = skipBlanks (text, begin);

        if (begin >= end || text[begin] < '0' || text[begin] > '9')
            return std::string_view::npos;

        // Anything but blanks after the digit disqualifies the value: " 6 " gives the position of
        // the 6, while "66" and "6a" give npos.
        return skipBlanks (text, begin + 1) >= end ? begin : std::string_view::npos;
    }

    /** The prefixes the packet binds to the tiff namespace (xmlns:P="..."), and "tiff". */
    std::vector<std::string_view> tiffPrefixes (std::string_view text)
    {
        std::vector<std::string_view> prefixes { usualPrefix };

        for (auto found = text.find (tiffNamespace); found != std::string_view::npos && prefixes.size() < maxPrefixes;
             found = text.find (tiffNamespace, found + 1))
        {
            // xmlns:P = "namespace", back from the quote before the namespace.
            if (found == 0 || (text[found - 1] != '"' && text[found - 1] != '\''))
                continue;

            auto at = found - 1;

            while (at > 0 && isBlank (text[at - 1]))
                --at;

            if (at == 0 || text[at - 1] != '=')
                continue;

            --at;

            while (at > 0 && isBlank (text[at - 1]))
                --at;

            const auto nameEnd = at;

            while (at > 0 && isNameChar (text[at - 1]))
                --at;

            constexpr std::string_view declaration = "xmlns:";

            // The size test comes first so that the subtraction cannot wrap near the start of the
            // text. An empty prefix is refused by at < nameEnd.
            if (at >= declaration.size() && text.substr (at - declaration.size(), declaration.size()) == declaration && at < nameEnd)
            {
                const auto prefix = text.substr (at, nameEnd - at);

                if (std::find (prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
                    prefixes.push_back (prefix);
            }
        }

        return prefixes;
    }

    /** The digit of the orientation property whose local name starts at found; npos when it is
        no such property in a form read here.
    */
    std::size_t valueDigit (std::string_view text, std::size_t found, const std::vector<std::string_view>& prefixes) noexcept
    {
        const auto nameEnd = found + localName.size();

        // A longer name such as OrientationX is not this property. At least one prefix character
        // and the colon must come before the name, hence found < 2.
        if ((nameEnd < text.size() && isNameChar (text[nameEnd])) || found < 2 || text[found - 1] != ':')
            return std::string_view::npos;

        auto nameBegin = found - 1;

        while (nameBegin > 0 && isNameChar (text[nameBegin - 1]))
            --nameBegin;

        const auto prefix = text.substr (nameBegin, found - 1 - nameBegin);

        // The character before the prefix decides between the two forms below, so a name at the
        // very start of the text has nothing to be judged by.
        if (nameBegin == 0 || std::find (prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
            return std::string_view::npos;

        const char before = text[nameBegin - 1];
        auto at = skipBlanks (text, nameEnd);

        if (isBlank (before))
        {
            // P:Orientation="6"
            if (at >= text.size() || text[at] != '=')
                return std::string_view::npos;

            at = skipBlanks (text, at + 1);

            if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
                return std::string_view::npos;

            // The value ends at the same kind of quote that opened it, and that quote must come
            // within maxValueBytes.
            const auto length = text.substr (at + 1, maxValueBytes).find (text[at]);
            return length == std::string_view::npos ? length : digitOf (text, at + 1, at + 1 + length);
        }

        // The closing tag also contains the local name, but a slash comes before its prefix, so it
        // is turned away here.
        if (before != '<' || at >= text.size() || text[at] != '>')
            return std::string_view::npos;

        // <P:Orientation>6</P:Orientation>
        const auto valueBegin = at + 1;
        // In <tiff:Orientation>6</tiff:Orientation> the value begins at 18 and "</" is at 19, so
        // length is 1, closing is 21 and the digit returned is at 18.
        const auto length = text.substr (valueBegin, maxValueBytes).find ("</");

        if (length == std::string_view::npos)
            return length;

        const auto closing = valueBegin + length + 2;
        const auto qualified = text.substr (nameBegin, nameEnd - nameBegin);

        if (text.substr (closing, qualified.size()) != qualified)
            return std::string_view::npos;

        const auto end = skipBlanks (text, closing + qualified.size());

        if (end >= text.size() || text[end] != '>')
            return std::string_view::npos;

        return digitOf (text, valueBegin, valueBegin + length);
    }

    std::uint32_t bigEndian32 (const std::uint8_t* p) noexcept
    {
        return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
    }

    /** An extension segment met in the properties. */
    struct Segment
    {
        int index;
        ExtendedXmp::Guid guid;
        std::uint32_t fullLength, offset;
        juce::MemoryBlock payload;

        // Relies on the payload being at least as long as the segment header; a shorter one would
        // make the subtraction wrap.
        std::size_t pieceBytes() const noexcept { return payload.getSize() - ExtendedXmp::segmentHeaderBytes; }
    };

    /** Joins one extension's segments (sorted by offset), says 1 in its orientation, and when
        that changed a byte, names it again in every segment.
        @returns the new GUID, or nothing when the extension is not whole or nothing changed
    */
    bool rewriteExtension (std::vector<Segment*>& segments, ExtendedXmp::Guid& renamed)
    {
        const auto fullLength = segments.front()->fullLength;
        std::uint64_t expected = 0;

        for (const auto* s : segments)
        {
            // Each piece must start where the one before it ended: pieces of 65400 and 10000 bytes
            // need offsets 0 and 65400 and a full length of 75400. A gap, an overlap or a repeated
            // piece breaks the chain.
            if (s->fullLength != fullLength || s->offset != expected)
                return false;

            expected += s->pieceBytes();
        }

        if (expected != fullLength)
            return false;

        std::vector<char> whole;
        // The reservation comes after the length check, so a claimed length that the pieces do not
        // add up to never reaches it.
        whole.reserve (fullLength);

        for (const auto* s : segments)
        {
            const auto* piece = static_cast<const char*> (s->payload.getData()) + ExtendedXmp::segmentHeaderBytes;
            whole.insert (whole.end(), piece, piece + s->pieceBytes());
        }

        if (! makeUpright (whole.data(), whole.size()))
            return false;

        const auto digest = Md5::upperHex (Md5::of (whole.data(), whole.size()));
        std::copy (digest.begin(), digest.end(), renamed.begin());
        // The header ends with the 32-character GUID, the 4-byte full length and the 4-byte
        // offset, so the GUID starts 40 bytes before the piece.
        constexpr std::size_t guidAt = ExtendedXmp::segmentHeaderBytes - 8 - 32;

        for (auto* s : segments)
        {
            auto* bytes = static_cast<char*> (s->payload.getData());
            std::memcpy (bytes + guidAt, renamed.data(), renamed.size());
            // The edit kept the length, so each piece goes back to its own range and the length
            // and offset fields stay right.
            std::memcpy (bytes + ExtendedXmp::segmentHeaderBytes, whole.data() + s->offset, s->pieceBytes());
        }

        return true;
    }
}

bool makeUpright (char* text, std::size_t numBytes)
{
    if (text == nullptr || numBytes == 0)
        return false;

    const std::string_view view (text, numBytes);
    const auto prefixes = tiffPrefixes (view);
    bool changed = false;

    // The view covers the bytes being edited. Replacing one digit by another moves nothing, so
    // found and the prefixes stay usable throughout the loop.
    for (auto found = view.find (localName); found != std::string_view::npos; found = view.find (localName, found + 1))
    {
        const auto digit = valueDigit (view, found, prefixes);

        if (digit != std::string_view::npos && text[digit] >= '2' && text[digit] <= '8')
        {
            text[digit] = '1';
            changed = true;
        }
    }

    return changed;
}

bool makeUprightInProperties (juce::NamedValueSet& properties)
{
    // Payloads are copied here with their marker index, so properties is left unmodified until the
    // walk over its markers has finished.
    std::vector<std::pair<int, juce::MemoryBlock>> packets;
    std::vector<bool> packetChanged;
    std::vector<Segment> segments;

    JpegMarkers::forEach (properties, [&] (const JpegMarkers::Marker& marker)
    {
        ExtendedXmp::Guid guid;

        if (PictureMetadata::pieceOf (marker.code, marker.data, marker.size) == PictureMetadata::Piece::xmp)
        {
            juce::MemoryBlock payload (marker.data, marker.size);
            // The text starts after the piece's name, which must stay as it is for the marker to
            // be recognised again.
            const bool changed = makeUpright (static_cast<char*> (payload.getData()) + PictureMetadata::pieceNameBytes,
                                              payload.getSize() - PictureMetadata::pieceNameBytes);
            packets.emplace_back (marker.index, std::move (payload));
            packetChanged.push_back (changed);
        }
        else if (ExtendedXmp::segmentGuid (marker.code, marker.data, marker.size, guid))
        {
            const auto* header = marker.data + ExtendedXmp::segmentHeaderBytes - 8;
            segments.push_back ({ marker.index, guid, bigEndian32 (header), bigEndian32 (header + 4),
                                  juce::MemoryBlock (marker.data, marker.size) });
        }

        return true;
    });

    // Each extension's segments, in the order of their offsets.
    std::vector<Segment*> order;

    // These pointers lead into segments, which must not grow from here on.
    for (auto& s : segments)
        order.push_back (&s);

    std::stable_sort (order.begin(), order.end(), [] (const Segment* a, const Segment* b)
    {
        // Sorting by GUID first makes each extension one unbroken run, which the loop below cuts
        // out; sorting by offset puts its pieces in joining order.
        return a->guid != b->guid ? a->guid < b->guid : a->offset < b->offset;
    });

    std::vector<bool> segmentChanged (segments.size(), false);

    for (auto first = order.begin(); first != order.end();)
    {
        const auto last = std::find_if (first, order.end(), [first] (const Segment* s) { return s->guid != (*first)->guid; });
        std::vector<Segment*> extension (first, last);
        ExtendedXmp::Guid renamed;

        if (rewriteExtension (extension, renamed))
        {
            for (auto* s : extension)
                segmentChanged[(std::size_t) (s - segments.data())] = true;

            // rewriteExtension() changed the GUID in the payload bytes only, so the guid field
            // still holds the old name to look for. Without this step a packet would point to an
            // extension that no longer exists under that name. A packet with no orientation of its
            // own can become changed here.
            for (std::size_t i = 0; i < packets.size(); ++i)
                if (ExtendedXmp::renamePointer (packets[i].second.getData(), packets[i].second.getSize(), (*first)->guid, renamed))
                    packetChanged[i] = true;
        }

        first = last;
    }

    bool changed = false;

    for (std::size_t i = 0; i < packets.size(); ++i)
    {
        if (packetChanged[i])
        {
            JpegMarkers::setPayload (properties, packets[i].first, packets[i].second.getData(), packets[i].second.getSize());
            changed = true;
        }
    }

    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        if (segmentChanged[i])
        {
            JpegMarkers::setPayload (properties, segments[i].index, segments[i].payload.getData(), segments[i].payload.getSize());
            changed = true;
        }
    }

    return changed;
}
}
