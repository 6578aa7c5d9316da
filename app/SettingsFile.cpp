#include "app/SettingsFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <pugixml.hpp>

#include <algorithm>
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

std::string SettingsFile::createDocumentBytes() const
{
    auto& self = const_cast<SettingsFile&> (*this);   // the framework offers no const access
    const juce::ScopedLock sl (getLock());
    const auto& values = self.getAllProperties();

    // The keys in natural order, each with its value: one pass, no lookup of a key among the others.
    std::vector<std::pair<juce::String, juce::String>> pairs;
    pairs.reserve ((std::size_t) values.size());

    for (int i = 0; i < values.size(); ++i)
        pairs.emplace_back (values.getAllKeys()[i], values.getAllValues()[i]);

    std::stable_sort (pairs.begin(), pairs.end(), [] (const auto& a, const auto& b) { return a.first.compareNatural (b.first) < 0; });

    // One line a value: the value's own XML is written as it stands, never re-indented, so a
    // file read and written again keeps its size. Keys and values are written as the bytes they
    // stand for (NativePath::toBytes): a path that is not UTF-8 keeps its own bytes.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (const auto& [key, text] : pairs)
    {
        pugi::xml_document entryDoc;
        auto entry = entryDoc.append_child ("VALUE");
        entry.append_attribute ("name") = NativePath::toBytes (key).c_str();
        const auto value = NativePath::toBytes (text);
        pugi::xml_document valueDoc;

        if (parseValueElement (value, valueDoc))
            entry.append_copy (valueDoc.first_child());
        else
            entry.append_attribute ("val") = value.c_str();

        out << "  ";
        entryDoc.save (out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        out << "\n";
    }

    out << "</PROPERTIES>\n";
    return out.str();
}

bool SettingsFile::save()
{
    stopTimer();

    if (! NativePath::createFolder (file.getParentDirectory()))
        return false;

    const auto text = createDocumentBytes();
    const auto result = AtomicFileWriter::write (file, [&text] (juce::OutputStream& out)
    {
        return out.write (text.data(), text.size());
    });

    if (result.failed())
        return false;

    changed = false;
    return true;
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
