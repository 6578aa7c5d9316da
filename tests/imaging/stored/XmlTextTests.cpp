#include "imaging/stored/XmlText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
    juce::String fromBytes (std::initializer_list<unsigned char> bytes)
    {
        std::string s (bytes.begin(), bytes.end());
        return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size()));
    }
}

TEST (XmlText, RefusesMalformedUtf8BeforeTheParserSeesIt)
{
    // Each of these once made the framework's parser read past the end of the text.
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
        EXPECT_EQ (XmlText::parse (text), nullptr) << index;
        ++index;
    }
}

TEST (XmlText, ParsesValidDocumentsAndFiles)
{
    const auto text = juce::String::fromUTF8 ("<plist><key>caf\xc3\xa9 \xf0\x9f\x8e\xa8</key></plist>");
    EXPECT_TRUE (XmlText::isValidUtf8 (text));
    auto xml = XmlText::parse (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElement (0)->getAllSubText(), juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xa8"));

    TestFiles::ScratchFolder folder;
    const auto file = folder.getChildFile ("a.pre");
    ASSERT_TRUE (file.replaceWithText (text));
    EXPECT_NE (XmlText::parseFile (file), nullptr);
    EXPECT_EQ (XmlText::parseFile (file, 10), nullptr);
    EXPECT_EQ (XmlText::parseFile (folder.getChildFile ("missing.pre")), nullptr);

    const char withNul[] = "<a>\0</a>";
    ASSERT_TRUE (file.replaceWithData (withNul, sizeof (withNul) - 1));
    EXPECT_EQ (XmlText::parseFile (file), nullptr);
}

TEST (XmlText, RefusesProcessingInstructionsInsideTheDocument)
{
    // The framework's parser never returned from these.
    for (const char* text : { "<plist><?xml <dict><key>a</key></dict></plist>",
                              "<?xml version=\"1.0\"?>\n<plist><dict><<?xml version=\"1.0\"?><a/></dict></plist>" })
        EXPECT_EQ (XmlText::parse (juce::String (text)), nullptr) << text;

    EXPECT_NE (XmlText::parse ("  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict/></plist>"), nullptr);
    EXPECT_NE (XmlText::parse ("<plist><dict/></plist>"), nullptr);
}

TEST (XmlText, RefusesUnknownEntitiesButKeepsThePlainOnes)
{
    EXPECT_EQ (XmlText::parse ("<F>JJ&JJJjJ\n;;;&J</F>"), nullptr);
    EXPECT_EQ (XmlText::parse ("<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>"), nullptr);

    auto xml = XmlText::parse ("<a>&lt;b&gt; &amp; &quot;&apos; &#65;&#x42;</a>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAllSubText(), "<b> & \"' AB");
}
