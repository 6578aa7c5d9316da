#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parsing of XML that comes from outside (presets, property sets, pack indexes, projects).

    JUCE's XML parser walks multi-byte UTF-8 sequences without checking the end of the text, so
    malformed UTF-8 makes it read past the buffer. Every stored XML text goes through here: the
    text is checked to be valid UTF-8 first and refused otherwise.
*/
namespace XmlText
{
    /** True when the text's bytes are valid UTF-8 (checked against its exact byte length). */
    bool isValidUtf8 (const juce::String& text);

    /** True when the only processing instruction is an XML declaration at the start. */
    bool hasOnlyLeadingDeclaration (const juce::String& text);

    /** True when every '&' starts one of the five named entities or a character reference. */
    bool hasOnlyPlainEntities (const juce::String& text);

    /** Parses a document; nullptr when the text is not valid UTF-8, carries a processing
        instruction anywhere but at its start, or is not well-formed XML.
    */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Reads a file (at most maxBytes) and parses it; nullptr when it cannot be read, is larger,
        is not valid UTF-8 or is not well-formed XML.
    */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes = 64 * 1024 * 1024);
}
