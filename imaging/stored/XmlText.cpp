/*
 * Checks and parses stored plist documents into plain key and value strings. Bytes pass the size,
 * NUL and UTF-8 checks before pugixml sees them; the finished tree is then checked for depth, and
 * only after that are its elements paired by position and their text copied out. The overload with
 * a pair limit counts markup first and hands what it accepts to the basic overload, which the text
 * and file readers also use. Any failure gives an empty optional, never a partial list.
 */
#include "imaging/stored/XmlText.h"

#include "platform/RegularFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace XmlText
{
namespace
{
    /** Steps through the subtree below root in document order without recursion. */
    class SubtreeWalk
    {
    public:
        // The root itself is not visited. A root without children makes current() null at once, so
        // loops over the walk do not run.
        explicit SubtreeWalk (pugi::xml_node rootNode) noexcept
            : root (rootNode), node (rootNode.first_child()) {}

        pugi::xml_node current() const noexcept { return node; }

        /** Depth of the current node below root (children of root are at 1). */
        int depth() const noexcept { return level; }

        // Goes to the first child if there is one, else climbs to the nearest node with a next
        // sibling. For a holding b, followed by c, the walk gives a at 1, b at 2, c at 1. Call it
        // only while current() is not null: from a null node the climb would never meet root.
        void advance() noexcept
        {
            if (auto child = node.first_child())
            {
                node = child;
                ++level;
                return;
            }

            // Testing for root first keeps the walk inside the subtree. Without it, collecting a
            // key's text would run on into the value element beside it.
            while (node != root && ! node.next_sibling())
            {
                node = node.parent();
                --level;
            }

            node = node != root ? node.next_sibling() : pugi::xml_node();
        }

    private:
        pugi::xml_node root, node;
        int level = 1;
    };

    bool isText (pugi::xml_node node) noexcept
    {
        return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
    }

    bool isWithinDepth (const pugi::xml_document& document) noexcept
    {
        // The document node is the root here, so the document element is at depth 1. Only elements
        // count: text inside an element at depth 64 sits at 65 and is accepted.
        for (SubtreeWalk walk (document); walk.current(); walk.advance())
            if (walk.depth() > maxDepth && walk.current().type() == pugi::node_element)
                return false;

        return true;
    }

    /** All character data inside element, in document order; false when it is not valid UTF-8.
        The document's bytes were checked already, so only text that character references made
        (mayHoldReferences) needs checking again.
    */
    bool allText (pugi::xml_node element, bool mayHoldReferences, juce::String& result)
    {
        const auto only = element.first_child();
        const char* bytes = nullptr;
        std::size_t numBytes = 0;
        std::string joined;

        if (! only)
        {
            result = {};
            return true;
        }

        // The usual case, one run of text, is read straight from the tree without building a
        // joined copy.
        if (! only.next_sibling() && isText (only))
        {
            bytes = only.value();
            numBytes = std::strlen (bytes);
        }
        else
        {
            // Text split by CDATA or child elements is put together: "a", an element holding "b",
            // then "c" give "abc".
            for (SubtreeWalk walk (element); walk.current(); walk.advance())
                if (isText (walk.current()))
                    joined += walk.current().value();

            bytes = joined.data();
            numBytes = joined.size();
        }

        if (mayHoldReferences && ! isValidUtf8 (bytes, numBytes))
            return false;

        // The length fits an int: readPlist refuses larger documents, and an expanded reference is
        // never longer than its source.
        result = juce::String::fromUTF8 (bytes, static_cast<int> (numBytes));
        return true;
    }

    pugi::xml_node firstElementIn (pugi::xml_node parent) noexcept
    {
        // A null parent gives a null result, so readPlist's loop does not run when there is no
        // dictionary.
        auto node = parent.first_child();

        while (node && node.type() != pugi::node_element)
            node = node.next_sibling();

        return node;
    }

    pugi::xml_node elementAfter (pugi::xml_node node) noexcept
    {
        node = node.next_sibling();

        while (node && node.type() != pugi::node_element)
            node = node.next_sibling();

        return node;
    }
}

bool isValidUtf8 (const char* text, std::size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
    std::size_t i = 0;

    while (i < numBytes)
    {
        const juce::uint8 lead = bytes[i];
        int extra = 0;
        juce::uint32 minValue = 0;
        juce::uint32 value = 0;

        // A stray continuation byte (0x80 to 0xbf) or a lead of 0xf8 and above matches none of the
        // patterns and is refused.
        if (lead < 0x80)      { ++i; continue; }
        else if ((lead & 0xe0) == 0xc0) { extra = 1; value = lead & 0x1fu; minValue = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; value = lead & 0x0fu; minValue = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; value = lead & 0x07u; minValue = 0x10000; }
        else return false;

        // The remaining count includes the lead byte, so it must exceed extra; this keeps the loop
        // below from reading past the end.
        if (numBytes - i <= static_cast<std::size_t> (extra))
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const juce::uint8 b = bytes[i + static_cast<std::size_t> (k)];

            if ((b & 0xc0) != 0x80)
                return false;

            // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
            value = (value << 6) | (b & 0x3fu);
        }

        // Refuses c0 80 (value 0, below 0x80, so not the shortest form), ed a0 80 (surrogate
        // 0xd800) and f4 90 80 80 (0x110000).
        if (value < minValue || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += static_cast<std::size_t> (extra) + 1;
    }

    return true;
}

bool isValidUtf8 (const juce::String& text)
{
    const auto numBytes = text.getNumBytesAsUTF8();
    return numBytes <= static_cast<std::size_t> (std::numeric_limits<int>::max())
            && isValidUtf8 (text.toRawUTF8(), numBytes);
}

std::optional<Plist> readPlist (const void* data, std::size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);

    // NUL needs its own test because isValidUtf8 accepts it as a one-byte character, while allText
    // measures a node's text up to its first 0.
    if (numBytes > static_cast<std::size_t> (std::numeric_limits<int>::max())
         || std::memchr (text, 0, numBytes) != nullptr
         || ! isValidUtf8 (text, numBytes))
        return std::nullopt;

    // Character data that is only white space is dropped; line ends are kept as stored, since
    // values are written with their line ends unchanged.
    pugi::xml_document document;
    // Naming the encoding turns off pugixml's detection, so the bytes are parsed as the same UTF-8
    // that was just checked.
    const auto parsed = document.load_buffer (text, numBytes, pugi::parse_cdata | pugi::parse_escapes, pugi::encoding_utf8);

    if (! parsed || ! isWithinDepth (document))
        return std::nullopt;

    const auto root = document.document_element();

    if (! root)
        return std::nullopt;

    // Written as two characters because a string literal would add its closing 0 to the pattern.
    // The named entities expand to ASCII, so only numeric references can produce invalid UTF-8.
    static constexpr char characterReference[] = { '&', '#' };
    const bool mayHoldReferences = std::search (text, text + numBytes, std::begin (characterReference), std::end (characterReference)) != text + numBytes;
    Plist plist;
    const auto dict = firstElementIn (root);
    plist.hasDictionary = static_cast<bool> (dict);

    // Three child elements a, b, c give the pairs (a, b) and (c, empty): a last key without a
    // value is kept.
    for (auto key = firstElementIn (dict); key;)
    {
        const auto value = elementAfter (key);
        std::pair<juce::String, juce::String> pair;

        if (! allText (key, mayHoldReferences, pair.first)
             || (value && ! allText (value, mayHoldReferences, pair.second)))
            return std::nullopt;

        plist.pairs.push_back (std::move (pair));
        key = value ? elementAfter (value) : pugi::xml_node();
    }

    return plist;
}

std::optional<Plist> readPlist (const void* data, std::size_t numBytes, std::size_t maxPairs, bool* tooLarge)
{
    const auto* text = static_cast<const char*> (data);
    // For 100 pairs the limit is 416; the count stops at 417, which marks the document as refused.
    const auto maxTags = maxPairs * 4 + 16;
    const auto* end = text + numBytes;
    std::size_t tags = 0;

    // Counted up to the first NUL, which ends the document, and no further than the count allows.
    for (const auto* p = text; p != end && tags <= maxTags;)
    {
        const auto* tag = static_cast<const char*> (std::memchr (p, '<', (std::size_t) (end - p)));

        // The search for NUL goes only as far as the next '<', so a tag after the NUL is not
        // counted and no stretch is searched for NUL twice.
        if (const auto* zero = std::memchr (p, 0, (std::size_t) ((tag != nullptr ? tag : end) - p)))
        {
            end = static_cast<const char*> (zero);
            break;
        }

        if (tag == nullptr)
            break;

        ++tags;
        p = tag + 1;
    }

    // Passing the shortened length leaves the NUL out, which the basic overload would otherwise
    // refuse.
    auto plist = tags <= maxTags ? readPlist (data, (std::size_t) (end - text)) : std::nullopt;
    // The tag count alone is not enough: a self-closing element has one '<', so a pair may need
    // only two. A malformed document within the limits gives nothing but is not reported as too
    // large.
    const bool refused = tags > maxTags || (plist.has_value() && plist->pairs.size() > maxPairs);

    if (tooLarge != nullptr)
        *tooLarge = refused;

    return refused ? std::nullopt : plist;
}

std::optional<Plist> readPlist (const juce::String& text)
{
    return readPlist (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::optional<Plist> readPlistFile (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;

    if (RegularFile::read (file, maxBytes, bytes) != RegularFile::Status::ok)
        return std::nullopt;

    // Here a NUL anywhere in the file refuses it, unlike the overload with a pair limit, which
    // stops reading there.
    return readPlist (bytes.getData(), bytes.getSize());
}
}
