#include "app/SettingsFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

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
    clear();

    juce::MemoryBlock bytes;

    if (RegularFile::read (file, maxFileBytes, bytes) != RegularFile::Status::ok)
        return;

    juce::StringPairArray values;

    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize())
         || ! parseDocumentText (bytes.toString(), values))
        return;

    for (int i = 0; i < values.size(); ++i)
        setValue (values.getAllKeys()[i], values.getAllValues()[i]);

    changed = false;
}

bool SettingsFile::parseDocumentText (const juce::String& text, juce::StringPairArray& values)
{
    pugi::xml_document doc;
    const auto utf8 = text.toStdString();

    if (! doc.load_buffer (utf8.data(), utf8.size(), parseOptions, pugi::encoding_utf8))
        return false;

    const auto root = doc.child ("PROPERTIES");

    if (root.empty())
        return false;

    juce::StringPairArray result (false);

    for (auto entry = root.child ("VALUE"); entry; entry = entry.next_sibling ("VALUE"))
    {
        const juce::String name (juce::CharPointer_UTF8 (entry.attribute ("name").value()));

        if (name.isEmpty())
            continue;

        if (const auto child = entry.find_child ([] (pugi::xml_node n) { return n.type() == pugi::node_element; }))
        {
            if (elementDepth (child) > maxValueDepth)
                continue;

            std::ostringstream out;
            child.print (out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
            result.set (name, juce::String (juce::CharPointer_UTF8 (out.str().c_str())));
        }
        else
        {
            result.set (name, juce::String (juce::CharPointer_UTF8 (entry.attribute ("val").value())));
        }
    }

    values.addArray (result);
    return true;
}

juce::String SettingsFile::createDocumentText() const
{
    auto& self = const_cast<SettingsFile&> (*this);   // the framework offers no const access
    const juce::ScopedLock sl (getLock());
    const auto& values = self.getAllProperties();
    auto keys = values.getAllKeys();
    keys.sortNatural();

    // One line a value: the value's own XML is written as it stands, never re-indented, so a
    // file read and written again keeps its size.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (const auto& key : keys)
    {
        pugi::xml_document entryDoc;
        auto entry = entryDoc.append_child ("VALUE");
        entry.append_attribute ("name") = key.toRawUTF8();
        const auto value = values[key].toStdString();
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
    return juce::String (juce::CharPointer_UTF8 (out.str().c_str()));
}

bool SettingsFile::save()
{
    stopTimer();

    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto text = createDocumentText().toStdString();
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
