#include "app/SettingsFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
constexpr auto parseOptions = pugi::parse_default & ~pugi::parse_doctype;

/** How deep an element below a value may lie: the element itself is depth 1. */
int elementDepth (pugi::xml_node element)
{
    struct DepthWalker : pugi::xml_tree_walker
    {
        int deepest = 0;

        bool for_each (pugi::xml_node& node) override
        {
            if (node.type() == pugi::node_element)
                deepest = std::max (deepest, depth() + 1);

            return true;
        }
    } walker;

    element.traverse (walker);
    return walker.deepest + 1;
}

/** An entry written with this attribute holds its key and value escaped: "percent-escaped" (the
    one form there is) says every byte that XML text cannot hold, and every "%", is written as
    "%" and two upper-case hex digits. An entry without it holds its bytes as they stand, as
    every entry did before there was an escaped form.
*/
constexpr const char* bytesAttribute = "bytes";
constexpr const char* percentEscaped = "percent-escaped";

/** A character that XML 1.0 text may hold. */
bool isXmlCharacter (juce::juce_wchar c) noexcept
{
    return c == 0x9 || c == 0xa || c == 0xd
        || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

/** True when the text's bytes cannot stand in the file as they are: a kept byte (a name that
    is not UTF-8) or a character XML does not allow (a control character).
*/
bool needsEscaping (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! isXmlCharacter (p.getAndAdvance()))
            return true;

    return false;
}

/** The text's bytes with every byte of a character XML does not allow (a kept byte is one
    byte), and every "%", written as "%XX".
*/
std::string escapeBytes (const juce::String& text)
{
    std::string escaped;
    escaped.reserve (text.getNumBytesAsUTF8() + 16);

    const auto appendEscaped = [&escaped] (unsigned char byte)
    {
        constexpr const char* hex = "0123456789ABCDEF";
        escaped += '%';
        escaped += hex[byte >> 4];
        escaped += hex[byte & 0xf];
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto start = p.getAddress();
        const auto c = p.getAndAdvance();
        const auto numBytes = (std::size_t) (p.getAddress() - start);

        if (const auto kept = NativePath::keptByte (c); kept >= 0)
            appendEscaped ((unsigned char) kept);
        else if (c == '%' || ! isXmlCharacter (c))
            for (std::size_t i = 0; i < numBytes; ++i)
                appendEscaped ((unsigned char) start[i]);
        else
            escaped.append (start, numBytes);
    }

    return escaped;
}

/** The bytes escapeBytes wrote; false for a "%" without two hex digits after it, or one
    standing for a 0 byte.
*/
bool unescapeBytes (const char* text, std::string& bytes)
{
    bytes.clear();

    for (const char* c = text; *c != 0; ++c)
    {
        if (*c != '%')
        {
            bytes += *c;
            continue;
        }

        const int high = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c[1]);
        const int low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c[2]) : -1;

        if (low < 0 || (high | low) == 0)
            return false;

        bytes += (char) ((high << 4) | low);
        c += 2;
    }

    return true;
}

/** The value is XML text itself when it parses as one element. */
bool parseValueElement (const std::string& text, pugi::xml_document& doc)
{
    if (text.empty() || text.front() != '<')
        return false;

    return doc.load_buffer (text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)
        && doc.first_child().type() == pugi::node_element;
}

/** The pairs of a document, a repeated key taking its last value; keys and values as
    NativePath::toText reads them.
*/
bool parseDocument (const char* bytes, std::size_t numBytes, std::unordered_map<juce::String, juce::String>& pairs)
{
    pugi::xml_document doc;

    if (! doc.load_buffer (bytes, numBytes, parseOptions, pugi::encoding_utf8))
        return false;

    const auto root = doc.child ("PROPERTIES");

    if (root.empty())
        return false;

    for (auto entry = root.child ("VALUE"); entry; entry = entry.next_sibling ("VALUE"))
    {
        // An escaped entry of a form not known here, or broken, is dropped: its key reads its default.
        if (const auto form = entry.attribute (bytesAttribute))
        {
            std::string name, value;

            if (std::strcmp (form.value(), percentEscaped) == 0
                 && unescapeBytes (entry.attribute ("name").value(), name)
                 && unescapeBytes (entry.attribute ("val").value(), value)
                 && ! name.empty())
                pairs[NativePath::toText (name.data(), name.size())] = NativePath::toText (value.data(), value.size());

            continue;
        }

        const auto name = NativePath::toText (entry.attribute ("name").value());

        if (name.isEmpty())
            continue;

        juce::String value;

        if (const auto child = entry.find_child ([] (pugi::xml_node n) { return n.type() == pugi::node_element; }))
        {
            if (elementDepth (child) > SettingsFile::maxValueDepth)
                continue;

            std::ostringstream out;
            child.print (out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
            const auto printed = out.str();
            value = NativePath::toText (printed.data(), printed.size());
        }
        else
        {
            value = NativePath::toText (entry.attribute ("val").value());
        }

        pairs[name] = value;
    }

    return true;
}

/** The saved entries, one "VALUE" element each, written one after another. */
struct Entries
{
    std::string bytes;
    std::vector<std::size_t> ends;   // where each entry ends in bytes
};

/** A pugixml writer that appends to a string. */
struct AppendingWriter : pugi::xml_writer
{
    explicit AppendingWriter (std::string& s) : out (s) {}
    void write (const void* data, std::size_t size) override { out.append (static_cast<const char*> (data), size); }
    std::string& out;
};

/** The entries of the values, keys in natural order: one pass, no lookup of a key among the
    others. A value's own XML is written as it stands, never re-indented, so a file read and
    written again keeps its size. Keys and values are written as the bytes they stand for
    (NativePath::toBytes); an entry whose key or value holds bytes that XML text cannot hold
    (a path that is not UTF-8) is written escaped (escapeBytes) instead.
*/
Entries writeEntries (const juce::StringPairArray& values)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    pairs.reserve ((std::size_t) values.size());
    std::size_t estimate = 0;

    for (int i = 0; i < values.size(); ++i)
    {
        pairs.emplace_back (values.getAllKeys()[i], values.getAllValues()[i]);
        estimate += pairs.back().first.getNumBytesAsUTF8() + pairs.back().second.getNumBytesAsUTF8() + 32;
    }

    std::stable_sort (pairs.begin(), pairs.end(), [] (const auto& a, const auto& b) { return a.first.compareNatural (b.first) < 0; });

    Entries entries;
    entries.bytes.reserve (estimate + estimate / 16);
    entries.ends.reserve (pairs.size());
    AppendingWriter writer (entries.bytes);

    for (const auto& [key, text] : pairs)
    {
        pugi::xml_document entryDoc;
        auto entry = entryDoc.append_child ("VALUE");

        if (needsEscaping (key) || needsEscaping (text))
        {
            entry.append_attribute ("name") = escapeBytes (key).c_str();
            entry.append_attribute ("val") = escapeBytes (text).c_str();
            entry.append_attribute (bytesAttribute) = percentEscaped;
        }
        else
        {
            entry.append_attribute ("name") = NativePath::toBytes (key).c_str();
            const auto value = NativePath::toBytes (text);
            pugi::xml_document valueDoc;

            if (parseValueElement (value, valueDoc))
                entry.append_copy (valueDoc.first_child());
            else
                entry.append_attribute ("val") = value.c_str();
        }

        entryDoc.save (writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        entries.ends.push_back (entries.bytes.size());
    }

    return entries;
}

/** The document: one entry a line, indented, or (compact) all on one line. */
std::string assembleDocument (const Entries& entries, bool compact)
{
    const std::string head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"), tail ("</PROPERTIES>\n");
    std::string document;
    document.reserve (head.size() + entries.bytes.size() + tail.size() + (compact ? 0 : 1 + 3 * entries.ends.size()));
    document += head;

    if (compact)
    {
        document += entries.bytes;
    }
    else
    {
        document += '\n';
        std::size_t start = 0;

        for (const auto end : entries.ends)
        {
            document += "  ";
            document.append (entries.bytes, start, end - start);
            document += '\n';
            start = end;
        }
    }

    document += tail;
    return document;
}
}

SettingsFile::SettingsFile (const juce::File& f, int delay)
    : juce::PropertySet (false), file (f), saveDelayMs (delay)
{
    reload();
}

SettingsFile::~SettingsFile()
{
    stopTimer();
    saveIfNeeded();
}

void SettingsFile::reload()
{
    const juce::ScopedValueSetter<bool> quiet (loading, true);
    const juce::ScopedLock sl (getLock());
    clear();

    juce::MemoryBlock bytes;
    std::unordered_map<juce::String, juce::String> values;

    if (RegularFile::read (file, maxFileBytes, bytes) != RegularFile::Status::ok
         || ! parseDocument (static_cast<const char*> (bytes.getData()), bytes.getSize(), values))
        return;

    // Filled in one pass: setting the pairs one by one looks every key up in all the others.
    getAllProperties().addUnorderedMap (values);
    changed = false;
}

bool SettingsFile::parseDocumentText (const juce::String& text, juce::StringPairArray& values)
{
    const auto bytes = NativePath::toBytes (text);
    std::unordered_map<juce::String, juce::String> parsed;

    if (! parseDocument (bytes.data(), bytes.size(), parsed))
        return false;

    values.addUnorderedMap (parsed);
    return true;
}

juce::String SettingsFile::createDocumentText() const
{
    const auto bytes = createDocumentBytes();
    return NativePath::toText (bytes.data(), bytes.size());
}

std::string SettingsFile::createDocumentBytes (bool compact) const
{
    auto& self = const_cast<SettingsFile&> (*this);   // the framework offers no const access
    const juce::ScopedLock sl (getLock());
    return assembleDocument (writeEntries (self.getAllProperties()), compact);
}

bool SettingsFile::save()
{
    stopTimer();

    // A file the next start would refuse to read loses every key: the values go on one line
    // when one a line would pass the cap, and when even that would, the old file stays.
    Entries entries;
    {
        const juce::ScopedLock sl (getLock());
        entries = writeEntries (getAllProperties());
    }

    auto text = assembleDocument (entries, false);

    if ((juce::int64) text.size() > maxFileBytes)
        text = assembleDocument (entries, true);

    entries = {};

    if ((juce::int64) text.size() > maxFileBytes)
        return reportUnsaved ("Cannot write " + file.getFullPathName() + ": the settings would take " + juce::String ((juce::int64) text.size())
                              + " bytes, more than the " + juce::String (maxFileBytes) + " a settings file may hold");

    if (! NativePath::createFolder (file.getParentDirectory()))
        return reportUnsaved ("Cannot make the folder " + file.getParentDirectory().getFullPathName());

    const auto result = AtomicFileWriter::write (file, [&text] (juce::OutputStream& out)
    {
        return out.write (text.data(), text.size());
    });

    if (result.failed())
        return reportUnsaved (result.getErrorMessage());

    changed = false;
    reportedFailure.clear();
    return true;
}

bool SettingsFile::reportUnsaved (const juce::String& reason)
{
    // Once, not at every change of a running window: a settings file linked to /dev/null is a
    // choice, not news.
    if (reason != reportedFailure)
        juce::Logger::writeToLog ("The settings are not saved. " + reason);

    reportedFailure = reason;
    return false;
}

bool SettingsFile::saveIfNeeded()
{
    return ! changed || save();
}

void SettingsFile::propertyChanged()
{
    if (loading)
        return;

    changed = true;

    if (saveDelayMs <= 0)
        save();
    else
        startTimer (saveDelayMs);
}

void SettingsFile::timerCallback()
{
    stopTimer();
    saveIfNeeded();
}
