/*
 * Checks the reader that turns plist text or a file into a list of key and value pairs without
 * building on tag names. Text passes through several gates, namely valid UTF-8, well-formed
 * markup, nesting depth and size, and a document that fails one gives no result instead of part of
 * one. The helpers flatten a result to a short string, so that a table can hold expected pairs and
 * refusals side by side.
 */
#include "imaging/stored/XmlText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
    // The malformed bytes reach the string unrepaired, which the UTF-8 test depends on.
    juce::String fromBytes (std::initializer_list<unsigned char> bytes)
    {
        std::string s (bytes.begin(), bytes.end());
        return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size()));
    }

    /** The pairs of a document as "key=value;" text, or "refused". */
    juce::String pairsText (const juce::String& xml)
    {
        // A refusal gets a word of its own, because a readable document without pairs gives an
        // empty string.
        const auto plist = XmlText::readPlist (xml);

        if (! plist.has_value())
            return "refused";

        juce::String text;

        for (const auto& [key, value] : plist->pairs)
            text << key << "=" << value << ";";

        return text;
    }

    juce::String nested (int depth, const juce::String& inner)
    {
        return juce::String::repeatedString ("<a>", depth) + inner + juce::String::repeatedString ("</a>", depth);
    }
}

TEST (XmlText, RefusesMalformedUtf8BeforeParsing)
{
    const juce::String hostile[] = {
        fromBytes ({ '<', 'a', '>', '<', 0xff, 0xff, 'm', 'l', ' ', 'v', '>' }),
        fromBytes ({ '<', '?', 'x', 'm', 'l', 0xff, 0xff, 0xff, '"', '?', '>', '\r', '\n', '"', 'U', '\n' }),
        fromBytes ({ '<', 'a', '>', 0xf0, 0x9f }),                  // sequence cut by the end
        fromBytes ({ '<', 'a', '>', 0xed, 0xa0, 0x80, '<', '/', 'a', '>' }), // surrogate
    };

    int index = 0;

    for (const auto& text : hostile)
    {
        EXPECT_FALSE (XmlText::isValidUtf8 (text)) << index;
        EXPECT_FALSE (XmlText::readPlist (text).has_value()) << index;
        ++index;
    }
}

TEST (XmlText, ReadsPairsByPositionWithTheirWholeText)
{
    struct Case { const char* xml; const char* pairs; };
    // Text between elements is skipped, while text inside a value is joined across nested elements
    // and CDATA. A value of blanks alone becomes empty, but a line break inside text stays as
    // "\r\n". Character references are resolved, so "&#65;&#x42;" gives AB; one that names no
    // valid character refuses the whole document, whereas an unknown entity is kept as written.
    const Case cases[] = {
        { "<plist><dict><key>a</key><string>1</string><key>b</key></dict></plist>", "a=1;b=;" },
        { "<r><d><x>a</x>stray<y>1</y></d><ignored/></r>", "a=1;" },
        { "  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist>\n  <dict>\n    <key>k</key>\n"
          "    <string> </string>\n  </dict>\n</plist>\n", "k=;" },
        { "<p><d><k>k</k><v>one<b>two</b><![CDATA[<three>]]></v></d></p>", "k=onetwo<three>;" },
        { "<p><d><k>k</k><v>line\r\nend</v></d></p>", "k=line\r\nend;" },
        { "<p><d><k>&lt;b&gt; &amp; &quot;&apos; &#65;&#x42;</k></d></p>", "<b> & \"' AB=;" },
        { "<p><d><k>JJ&JJJjJ;;;&J</k></d></p>", "JJ&JJJjJ;;;&J=;" },       // a bare '&' stays text
        { "<p><d><k>&e;</k></d></p>", "&e;=;" },                          // unknown: kept as text
        { "<!DOCTYPE p [<!ENTITY e \"<b/>\">]><p><d><k>&e;</k></d></p>", "&e;=;" },   // never expanded
        { "<p><d><k>&#xD800;</k></d></p>", "refused" },                   // surrogate by reference
        { "<p><d><k>&#x110000;</k></d></p>", "refused" },                 // past U+10FFFF
        { "<plist><?xml <dict><key>a</key></dict></plist>", "refused" },
        { "<plist><dict><<?xml version=\"1.0\"?><a/></dict></plist>", "refused" },
        { "<plist><dict><key>a</key>", "refused" },
        { "", "refused" },
        { "no markup", "refused" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pairsText (juce::String::fromUTF8 (c.xml)), juce::String::fromUTF8 (c.pairs)) << c.xml;

    // Both documents are readable; the flag tells a root without children from one whose
    // dictionary is empty.
    EXPECT_FALSE (XmlText::readPlist ("<plist/>")->hasDictionary);
    EXPECT_TRUE (XmlText::readPlist ("<plist><dict/></plist>")->hasDictionary);
}

TEST (XmlText, RefusesDeepNestingQuicklyWithoutRecursion)
{
    // The limit is inclusive: exactly maxDepth open elements pass, and one more is refused.
    EXPECT_TRUE (XmlText::readPlist (nested (XmlText::maxDepth, "x")).has_value());
    EXPECT_FALSE (XmlText::readPlist (nested (XmlText::maxDepth + 1, "x")).has_value());

    // 100,000 levels once overflowed the stack of the framework's recursive parser.
    EXPECT_FALSE (XmlText::readPlist (nested (100000, {})).has_value());
    // The depth also counts inside a value, where the text of nested elements is being gathered.
    EXPECT_FALSE (XmlText::readPlist ("<p><d><k>k</k><v>" + nested (100000, "x") + "</v></d></p>").has_value());
}

TEST (XmlText, ReadsFilesWithinTheirSizeLimit)
{
    const auto text = juce::String::fromUTF8 ("<plist><d><key>caf\xc3\xa9 \xf0\x9f\x8e\xa8</key></d></plist>");

    TestFiles::ScratchFolder folder;
    const auto file = folder.getChildFile ("a.pre");
    ASSERT_TRUE (file.replaceWithText (text));
    const auto plist = XmlText::readPlistFile (file);
    ASSERT_TRUE (plist.has_value());
    ASSERT_EQ (plist->pairs.size(), 1u);
    EXPECT_EQ (plist->pairs[0].first, juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xa8"));

    // The file is longer than the 10 bytes allowed here, though the same file was read under the
    // default limit above.
    EXPECT_FALSE (XmlText::readPlistFile (file, 10).has_value());
    EXPECT_FALSE (XmlText::readPlistFile (folder.getChildFile ("missing.pre")).has_value());
    // A folder is refused just like a missing file.
    EXPECT_FALSE (XmlText::readPlistFile (folder.get()).has_value());

    const char withNul[] = "<a><b>\0</b></a>";
    // The length drops the literal's own ending zero but keeps the one between the tags, which is
    // what gets the file refused.
    ASSERT_TRUE (file.replaceWithData (withNul, sizeof (withNul) - 1));
    EXPECT_FALSE (XmlText::readPlistFile (file).has_value());
}

// A document held to a number of pairs: as many pass, one more is refused as too large, and so
// is markup that could hold more before it is parsed; what is refused for another reason is not
// called too large.
TEST (XmlText, ADocumentOfMorePairsThanAllowedIsRefusedAsTooLarge)
{
    // The extra markup goes inside the dictionary, ahead of the pairs. All pairs have the same
    // key, and the reader lists repeats separately, so 100 of them still count as 100.
    const auto plistOf = [] (int pairs, const juce::String& extra = {})
    {
        return "<?xml version=\"1.0\"?><plist><dict>" + extra
               + juce::String::repeatedString ("<key>k</key><string>v</string>", pairs) + "</dict></plist>";
    };

    struct Case { const char* what; juce::String text; bool read, tooLarge; };
    // With a limit of 100, the 150 self-closed pairs are short enough to be parsed and are then
    // counted. The fourth document has just three pairs, but its 420 comments outnumber the 400
    // tags that 100 full pairs take. The last is cut inside its closing tag, so it is refused as
    // malformed with the flag off.
    const Case cases[] = {
        { "as many as allowed", plistOf (100), true, false },
        { "one more", plistOf (101), false, true },
        { "self-closed pairs, parsed then counted", "<plist><dict>" + juce::String::repeatedString ("<k/><v/>", 150) + "</dict></plist>", false, true },
        { "markup beyond what 100 pairs need", plistOf (3, juce::String::repeatedString ("<!-- -->", 420)), false, true },
        { "malformed", plistOf (100).dropLastCharacters (3), false, false },
    };

    for (const auto& c : cases)
    {
        // Starts as the opposite of what is expected, so the check passes only if the reader
        // writes the flag in both outcomes.
        bool tooLarge = ! c.tooLarge;
        const auto plist = XmlText::readPlist (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8(), 100, &tooLarge);
        EXPECT_EQ (plist.has_value(), c.read) << c.what;
        EXPECT_EQ (tooLarge, c.tooLarge) << c.what;

        if (plist.has_value())
        {
            EXPECT_EQ (plist->pairs.size(), 100u);
        }
    }
}
