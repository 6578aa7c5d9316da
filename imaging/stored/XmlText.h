#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** Reading of the XML that comes from outside (presets, property sets, layer stacks, pack
    indexes, projects).

    Every stored XML document is a plist: a root element whose first child element is the
    dictionary, whose child elements alternate key and value by position (tags play no part).
    Documents are parsed with pugixml, which expands only the five named entities and character
    references and never recurses while parsing. On top of that:
    - the bytes must be valid UTF-8 without NUL bytes, and so must every text taken out of the
      tree (a character reference can name a surrogate or a code point past U+10FFFF);
    - a document nested deeper than maxDepth elements is refused, and every walk of the tree is
      iterative, so a deeply nested document costs no stack.
*/
namespace XmlText
{
    /** The deepest element nesting a stored document may have (a plist needs three). */
    constexpr int maxDepth = 64;

    /** True when numBytes bytes are valid UTF-8 (shortest forms, no surrogates, <= U+10FFFF). */
    bool isValidUtf8 (const char* bytes, std::size_t numBytes) noexcept;

    /** True when the text's bytes are valid UTF-8 (checked against its exact byte length). */
    bool isValidUtf8 (const juce::String& text);

    /** The pairs of a plist document, in document order (a key may repeat). */
    struct Plist
    {
        /** False when the root element has no child element. */
        bool hasDictionary = false;

        /** Each key with the text of the element after it (empty when there is none). The text
            of an element is all the character data inside it, in document order.
        */
        std::vector<std::pair<juce::String, juce::String>> pairs;
    };

    /** Parses a plist document from bytes.
        @returns nothing when the bytes are not valid UTF-8, hold a NUL byte, are not well-formed
                 XML with a root element, nest deeper than maxDepth, or carry text that is not
                 valid UTF-8 once references are expanded
    */
    std::optional<Plist> readPlist (const void* data, std::size_t numBytes);

    /** The same for a text. */
    std::optional<Plist> readPlist (const juce::String& text);

    /** readPlist for a document that may hold at most maxPairs pairs: one with more gives
        nothing. The document ends at its first NUL byte (what follows is not read). A document
        whose markup is more than that many pairs could need (more than 4 x maxPairs + 16 '<'
        characters: a pair is two elements, each a start and an end tag) is refused before it is
        parsed, as soon as the count passes that, so a huge one costs no more than one pass over
        the bytes up to there.
        @param tooLarge  when not null, tells whether the document was refused for its size
    */
    std::optional<Plist> readPlist (const void* data, std::size_t numBytes, std::size_t maxPairs, bool* tooLarge);

    /** Reads a file (at most maxBytes) and parses it; nothing when it cannot be read, is not a
        regular file (RegularFile::read, which never blocks on a fifo or device) or is larger,
        or as readPlist.
    */
    std::optional<Plist> readPlistFile (const juce::File& file, juce::int64 maxBytes = 64 * 1024 * 1024);
}
