/*
 * Finds, removes and renames the HasExtendedXMP pointers that tie a main XMP packet to its
 * extension segments, and tracks which of those segments were kept or skipped. The packet is
 * scanned as plain text by forEachProperty, which the pointer functions share and which
 * understands only simple attributes and elements. A Tracker is told of segments through kept and
 * skipped, and answers in between whether one more may be kept. mend works from what skipped
 * recorded, so it has to run after the last segment: it removes pointers to incomplete extensions
 * along with the segments left of them.
 */
#include "imaging/formats/ExtendedXmp.h"

#include "imaging/formats/PictureMetadata.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ExtendedXmp
{
namespace
{
    constexpr int app1 = 0xe1;
    constexpr char extensionName[] = "http://ns.adobe.com/xmp/extension/";   // with its zero: 35 bytes
    constexpr std::size_t extensionNameBytes = sizeof (extensionName);
    // Ties the header size to its parts: 35 + 32 + 8 = 75 bytes. segmentGuid relies on this when
    // one size check covers both the name and the GUID.
    static_assert (extensionNameBytes + sizeof (Guid) + 8 == segmentHeaderBytes);

    // The colon makes the search match only names with a prefix. localName leaves it out, so that
    // counting also finds mentions in forms the scan cannot read.
    constexpr std::string_view propertyName = ":HasExtendedXMP";
    constexpr std::string_view localName = propertyName.substr (1);

    // A GUID is 32 characters: a much longer value is no pointer read here, and looking no
    // further keeps a scan of a hostile packet linear in its size.
    constexpr std::size_t maxValueBytes = 128;

    // A colon is no name character here, so the backward scan for the prefix stops at one. Bytes
    // from 0x80 up count as name characters, which keeps UTF-8 names whole.
    bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == '.' || (unsigned char) c >= 0x80;
    }

    bool isBlank (char c) noexcept  { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /** One HasExtendedXMP property found in the packet's text. */
    struct Property
    {
        std::size_t begin = 0, end = 0;     // the bytes it takes, with the blanks before it
        // A view into the scanned text, valid only as long as those bytes are.
        std::string_view value;
    };

    std::size_t skipBlanks (std::string_view text, std::size_t at) noexcept
    {
        while (at < text.size() && isBlank (text[at]))
            ++at;

        return at;
    }

    std::string_view trimmed (std::string_view text) noexcept
    {
        while (! text.empty() && isBlank (text.front()))
            text.remove_prefix (1);

        while (! text.empty() && isBlank (text.back()))
            text.remove_suffix (1);

        return text;
    }

    /** The property whose qualified name ends at nameEnd (the prefix from nameBegin), when it
        is an attribute or an element of simple text; nameBegin > 0.
    */
    bool readProperty (std::string_view text, std::size_t nameBegin, std::size_t nameEnd, Property& property)
    {
        // The character before the prefix tells the forms apart: a blank means an attribute, '<'
        // an element. With anything else, such as the '/' of a closing tag, the name is not read
        // as a property.
        const char before = text[nameBegin - 1];
        auto begin = before == '<' ? nameBegin - 1 : nameBegin;

        while (begin > 0 && isBlank (text[begin - 1]))
            --begin;

        if (isBlank (before))
        {
            // name="value": the blanks before it go with it.
            auto at = skipBlanks (text, nameEnd);

            if (at >= text.size() || text[at] != '=')
                return false;

            at = skipBlanks (text, at + 1);

            if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
                return false;

            // The window holds the longest value and its closing quote, 129 characters. A value of
            // 128 is still found; one of 129 is not.
            const auto length = text.substr (at + 1, maxValueBytes + 1).find (text[at]);

            if (length == std::string_view::npos)
                return false;

            // With the opening quote at 10 and a value of 32 characters, the closing quote is at
            // 43 and the end, which is exclusive, at 44.
            property = { begin, at + length + 2, text.substr (at + 1, length) };
            return true;
        }

        if (before != '<')
            return false;

        // <name>value</name>, or <name/>.
        const auto qualified = text.substr (nameBegin, nameEnd - nameBegin);
        auto at = skipBlanks (text, nameEnd);

        if (text.substr (at, 2) == "/>")
        {
            property = { begin, at + 2, {} };
            return true;
        }

        // An element that carries attributes of its own fails here, as only blanks may stand
        // between the name and '>'.
        if (at >= text.size() || text[at] != '>')
            return false;

        const auto valueBegin = at + 1;
        // Two characters more than the longest value, to leave room for the "</" itself.
        const auto length = text.substr (valueBegin, maxValueBytes + 2).find ("</");

        if (length == std::string_view::npos)
            return false;

        const auto closing = valueBegin + length;

        // The closing tag must repeat the same prefix and name. Requiring '>' after optional
        // blanks then rules out a longer name that merely begins the same way, and also means a
        // value with child elements is not read.
        if (text.substr (closing + 2, qualified.size()) != qualified)
            return false;

        at = skipBlanks (text, closing + 2 + qualified.size());

        if (at >= text.size() || text[at] != '>')
            return false;

        property = { begin, at + 1, trimmed (text.substr (valueBegin, closing - valueBegin)) };
        return true;
    }

    /** Calls fn for each HasExtendedXMP property in the forms read here, in text order. */
    template <class Fn>
    void forEachProperty (std::string_view text, Fn&& fn)
    {
        for (auto found = text.find (propertyName); found != std::string_view::npos; found = text.find (propertyName, found + 1))
        {
            const auto nameEnd = found + propertyName.size();

            // Passes over longer names that only begin with this one, such as HasExtendedXMP2.
            if (nameEnd < text.size() && isNameChar (text[nameEnd]))
                continue;

            auto nameBegin = found;

            while (nameBegin > 0 && isNameChar (text[nameBegin - 1]))
                --nameBegin;

            Property property;

            // The prefix must not be empty, and something must stand before it, because
            // readProperty looks at the character at nameBegin - 1.
            if (nameBegin < found && nameBegin > 0 && readProperty (text, nameBegin, nameEnd, property))
            {
                if (! fn (property))
                    return;

                // The loop searches from found + 1, so the scan goes on exactly at the property's
                // end. An element's closing tag is therefore not visited as a second match.
                found = property.end - 1;
            }
        }
    }

    /** The packet's text: the payload after the XMP name, or nothing when it is no XMP packet. */
    std::string_view packetText (int code, const void* payload, std::size_t numBytes)
    {
        if (PictureMetadata::pieceOf (code, payload, numBytes) != PictureMetadata::Piece::xmp)
            return {};

        return std::string_view (static_cast<const char*> (payload) + PictureMetadata::pieceNameBytes,
                                 numBytes - PictureMetadata::pieceNameBytes);
    }

    bool contains (std::string_view text, const Guid& guid) noexcept
    {
        return text.find (std::string_view (guid.data(), guid.size())) != std::string_view::npos;
    }
}

bool segmentGuid (int code, const void* payload, std::size_t numBytes, Guid& guid) noexcept
{
    // The size test has to stand before memcmp and the copy below. The first segmentHeaderBytes of
    // a segment are enough, so the caller may pass just its head.
    if (code != app1 || numBytes < segmentHeaderBytes || std::memcmp (payload, extensionName, extensionNameBytes) != 0)
        return false;

    std::memcpy (guid.data(), static_cast<const char*> (payload) + extensionNameBytes, guid.size());
    return true;
}

bool pointerGuid (const void* payload, std::size_t numBytes, Guid& guid) noexcept
{
    bool found = false;

    // Looks at the first readable property only, since the callback returns false either way. When
    // its value is not 32 characters long, guid is left as it was and the result is false.
    forEachProperty (packetText (app1, payload, numBytes), [&] (const Property& property)
    {
        if (property.value.size() == guid.size())
        {
            std::memcpy (guid.data(), property.value.data(), guid.size());
            found = true;
        }

        return false;
    });

    return found;
}

namespace
{
    /** The payload with the HasExtendedXMP properties that `goes` picks taken out, the rest byte
        for byte; empty when no property in a form read here is left for a "HasExtendedXMP" that
        remains, or when it is no XMP packet (see withoutPointer).
    */
    template <class Goes>
    juce::MemoryBlock withoutPointers (const void* payload, std::size_t numBytes, Goes&& goes)
    {
        const auto text = packetText (app1, payload, numBytes);

        if (text.empty())
            return {};

        // Starts with the XMP name; the text follows in pieces between the removed properties. If
        // one takes bytes 40 to 90 of a text of 200, then 0 to 40 and 90 to 200 are appended.
        juce::MemoryBlock result (payload, PictureMetadata::pieceNameBytes);
        std::size_t copied = 0;

        forEachProperty (text, [&] (const Property& property)
        {
            if (goes (property))
            {
                result.append (text.data() + copied, property.begin - copied);
                copied = property.end;
            }

            return true;
        });

        result.append (text.data() + copied, text.size() - copied);

        const std::string_view kept (static_cast<const char*> (result.getData()) + PictureMetadata::pieceNameBytes,
                                     result.getSize() - PictureMetadata::pieceNameBytes);
        // Each "HasExtendedXMP" left must belong to a property read here (an element names it twice).
        const auto occurrences = [] (std::string_view where)
        {
            std::size_t count = 0;

            for (auto found = where.find (localName); found != std::string_view::npos; found = where.find (localName, found + 1))
                ++count;

            return count;
        };

        std::size_t read = 0;
        forEachProperty (kept, [&] (const Property& property)
        {
            read += occurrences (kept.substr (property.begin, property.end - property.begin));
            return true;
        });

        // An attribute accounts for one occurrence and an element with a closing tag for two. If
        // the kept text has two occurrences but only one readable attribute, a pointer may remain
        // that could not be judged, so the result is empty.
        if (occurrences (kept) != read)
            return {};

        return result;
    }

    /** Calls fn with the GUID of each pointer in the forms read here (a value of 32 characters). */
    template <class Fn>
    void forEachPointerGuid (std::string_view text, Fn&& fn)
    {
        forEachProperty (text, [&] (const Property& property)
        {
            Guid guid;

            if (property.value.size() == guid.size())
            {
                std::memcpy (guid.data(), property.value.data(), guid.size());
                fn (guid);
            }

            return true;
        });
    }
}

juce::MemoryBlock withoutPointer (const void* payload, std::size_t numBytes)
{
    return withoutPointers (payload, numBytes, [] (const Property&) { return true; });
}

bool renamePointer (void* payload, std::size_t numBytes, const Guid& from, const Guid& to) noexcept
{
    const auto text = packetText (app1, payload, numBytes);
    auto* bytes = static_cast<char*> (payload);
    bool renamed = false;

    forEachProperty (text, [&] (const Property& property)
    {
        if (property.value == std::string_view (from.data(), from.size()))
        {
            // Both GUIDs have the same length, so the packet keeps its size and the views into it
            // stay valid while the scan goes on. text looks at the same bytes as payload, which
            // makes the pointer difference a valid offset.
            std::memcpy (bytes + (property.value.data() - static_cast<const char*> (payload)), to.data(), to.size());
            renamed = true;
        }

        return true;
    });

    return renamed;
}

//==============================================================================
bool Tracker::keepsPastTheCount (int code, const std::uint8_t* head, std::size_t headBytes) const noexcept
{
    Guid guid;
    const auto end = followed.begin() + (std::ptrdiff_t) numFollowed;
    // The cheap tests come first. Nothing passes until kept has seen a main packet with a pointer,
    // so extension segments that come before their packet get no extra room.
    return numFollowed > 0 && segmentsPastTheCount < maxSegmentsPastCount
            && segmentGuid (code, head, headBytes, guid) && std::find (followed.begin(), end, guid) != end;
}

void Tracker::kept (int code, const std::uint8_t* payload, std::size_t numBytes, bool pastTheCount) noexcept
{
    Guid guid;

    // Only extension segments kept beyond the count use up the allowance that keepsPastTheCount
    // checks.
    if (pastTheCount && segmentGuid (code, payload, numBytes, guid))
        ++segmentsPastTheCount;

    // Only the first main packet decides which GUIDs are followed; later ones are ignored here.
    if (! seenMainPacket && PictureMetadata::pieceOf (code, payload, numBytes) == PictureMetadata::Piece::xmp)
    {
        seenMainPacket = true;

        // Every pointer of the packet is followed (a packet names one extension, but nothing
        // stops it from naming more).
        forEachPointerGuid (packetText (code, payload, numBytes), [this] (const Guid& named)
        {
            const auto end = followed.begin() + (std::ptrdiff_t) numFollowed;

            // Repeated GUIDs take no second place, and those beyond maxFollowedGuids are dropped,
            // so their segments get no extra room.
            if (numFollowed < maxFollowedGuids && std::find (followed.begin(), end, named) == end)
                followed[numFollowed++] = named;
        });
    }
}

// Each GUID is recorded once, however many of its segments are skipped. When the list is full,
// skippedMore is set instead.
void Tracker::skipped (int code, const std::uint8_t* head, std::size_t headBytes) noexcept
{
    Guid guid;

    if (! segmentGuid (code, head, headBytes, guid) || wasSkipped (guid))
        return;

    if (numSkippedGuids < maxSkippedGuids)
        skippedGuids[numSkippedGuids++] = guid;
    else
        skippedMore = true;
}

// Once the list has overflowed, the answer is true for every GUID, as it is no longer known which
// ones were lost. mend then removes pointers to intact extensions too rather than keep a broken
// one.
bool Tracker::wasSkipped (const Guid& guid) const noexcept
{
    const auto end = skippedGuids.begin() + (std::ptrdiff_t) numSkippedGuids;
    return skippedMore || std::find (skippedGuids.begin(), end, guid) != end;
}

void Tracker::mend (KeptMarkers& markers) const
{
    if (numSkippedGuids == 0 && ! skippedMore)
        return;

    std::vector<Guid> cut;

    for (auto& [code, payload] : markers)
    {
        const auto text = packetText (code, payload->getData(), payload->getSize());

        // Markers that are no XMP packet give an empty text and are passed over here as well.
        if (text.find (localName) == std::string_view::npos)
            continue;

        // Every pointer is checked: each one whose extension lost a segment goes.
        std::vector<Guid> broken;

        forEachPointerGuid (text, [&] (const Guid& named)
        {
            if (wasSkipped (named))
                broken.push_back (named);
        });

        // A pointer in a form not read here: the skipped extensions the packet names anywhere are cut.
        for (std::size_t i = 0; i < numSkippedGuids; ++i)
            if (contains (text, skippedGuids[i]) && std::find (broken.begin(), broken.end(), skippedGuids[i]) == broken.end())
                broken.push_back (skippedGuids[i]);

        // After an overflow the packet is still rewritten with no GUID found, because a pointer
        // whose value is not 32 characters long must go as well.
        if (broken.empty() && ! skippedMore)
            continue;

        // Collected over all packets, so that the segments of these extensions can be removed in
        // the last pass.
        cut.insert (cut.end(), broken.begin(), broken.end());

        const auto goes = [&] (const Property& property)
        {
            return skippedMore || std::any_of (broken.begin(), broken.end(), [&] (const Guid& guid)
            {
                return property.value == std::string_view (guid.data(), guid.size());
            });
        };

        const auto mended = withoutPointers (payload->getData(), payload->getSize(), goes);
        // Null marks a packet that could not be mended, for instance because its pointer is in a
        // form not read here. It is erased below with the other markers that go, as erasing now
        // would upset the loop.
        payload = mended.isEmpty() ? nullptr : new JpegMarkers::Payload (mended.getData(), mended.getSize());
    }

    const auto goes = [&] (const KeptMarkers::value_type& marker)
    {
        Guid guid;

        // Tested first, because the line below reads through the pointer.
        if (marker.second == nullptr)
            return true;

        return segmentGuid (marker.first, marker.second->getData(), marker.second->getSize(), guid)
                && std::find (cut.begin(), cut.end(), guid) != cut.end();
    };

    // remove_if keeps the remaining markers in their order.
    markers.erase (std::remove_if (markers.begin(), markers.end(), goes), markers.end());
}
}
