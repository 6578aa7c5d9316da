#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/KwPropertySet.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace
{
    using Ref = KwRef<KwImageRgbaBytes>;
    using MaskRef = KwRef<KwImageAlphaByte>;

    juce::StringArray keysOf (const KwPropertySet& set)
    {
        return const_cast<KwPropertySet&> (set).getAllProperties().getAllKeys();
    }

    juce::String plistText (const KwPropertySet& set)
    {
        return set.createPlistXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        EXPECT_NE (xml, nullptr) << text;
        return xml;
    }
}

TEST (KwPropertySet, TypedSettersStoreTheirText)
{
    KwPropertySet set;
    set.setBoolValue ("t", true);
    set.setBoolValue ("f", false);
    set.setIntValue ("neg", -42);
    set.setIntValue ("min", std::numeric_limits<int>::min());
    set.setStringValue ("s", "text");
    set.setBoolValue ("", true);
    set.setStringValue ("", "ignored");

    EXPECT_EQ (set.getAllProperties().size(), 5);
    EXPECT_EQ (set.getValue ("t"), "1");
    EXPECT_EQ (set.getValue ("f"), "0");
    EXPECT_EQ (set.getValue ("neg"), "-42");
    EXPECT_EQ (set.getValue ("min"), "-2147483648");
    EXPECT_EQ (set.getValue ("s"), "text");

    struct Case { float value; const char* text; };
    const Case cases[] = {
        { 0.5f, "0.5" }, { 0.1f, "0.1" }, { 0.123456789f, "0.123457" }, { 1500.0f, "1500" },
        { -2.25f, "-2.25" }, { 0.0f, "0" }, { 1.0e-5f, "1e-05" }, { 1234567.0f, "1.23457e+06" },
        { 100000.0f, "100000" }, { 1000000.0f, "1e+06" },
    };

    for (const auto& c : cases)
    {
        set.setFloatValue ("k", c.value);
        EXPECT_EQ (set.getValue ("k"), c.text) << c.value;
        EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("k"), juce::String (c.text).getFloatValue());
    }
}

TEST (KwPropertySet, KeysAreCaseSensitiveAndKeepTheirPositions)
{
    KwPropertySet set;
    set.setIntValue ("a", 1);
    set.setIntValue ("A", 2);
    set.setIntValue ("b", 3);
    set.setIntValue ("a", 4);

    EXPECT_EQ (keysOf (set), juce::StringArray ({ "a", "A", "b" }));
    EXPECT_EQ (set.getIntValue ("a"), 4);
    EXPECT_EQ (set.getIntValue ("A"), 2);
}

TEST (KwPropertySet, FloatTextIgnoresACommaDecimalLocale)
{
    // Build a comma-decimal locale when the system has none installed.
    const char* candidates[] = { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8" };
    locale_t comma = nullptr;

    for (auto* name : candidates)
        if ((comma = newlocale (LC_ALL_MASK, name, nullptr)) != nullptr)
            break;

    TestFiles::ScratchFolder scratch;

    if (comma == nullptr)
    {
        juce::ChildProcess localedef;
        const auto target = scratch.getChildFile ("de_DE.UTF-8").getFullPathName();

        if (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", target }))
        {
            localedef.waitForProcessToFinish (60000);
            ::setenv ("LOCPATH", scratch.get().getFullPathName().toRawUTF8(), 1);
            comma = newlocale (LC_ALL_MASK, "de_DE.UTF-8", nullptr);
            ::unsetenv ("LOCPATH");
        }
    }

    if (comma == nullptr)
        GTEST_SKIP() << "no comma-decimal locale can be made here";

    const locale_t previous = uselocale (comma);
    char probe[32];
    std::snprintf (probe, sizeof (probe), "%g", 0.5);
    const bool localeActive = juce::String (probe) == "0,5";

    KwPropertySet set;
    set.setFloatValue ("k", 0.5f);
    set.setFloatValue ("big", 1234567.0f);
    const auto text = plistText (set);
    set.setStringValue ("read", "2.75");
    const double readBack = set.getDoubleValue ("read");

    uselocale (previous);
    freelocale (comma);

    EXPECT_TRUE (localeActive) << probe;
    EXPECT_EQ (set.getValue ("k"), "0.5");
    EXPECT_EQ (set.getValue ("big"), "1.23457e+06");
    EXPECT_TRUE (text.contains ("<string>0.5</string>")) << text;
    EXPECT_EQ (readBack, 2.75);
}

TEST (KwPropertySet, CopiesSharePicturesAndCopyPairsAndChildren)
{
    auto picture = TestPictures::makeSolid (2, 2, 0xFF0000FFu);
    auto mask = TestPictures::makeMask (1, 1, { 7 });

    KwPropertySet child;
    child.setIntValue ("depth", 1);

    auto original = std::make_unique<KwPropertySet>();
    original->setIntValue ("a", 1);
    EXPECT_TRUE (original->addImage (picture.get(), "p"));
    EXPECT_TRUE (original->addAlphaImage (mask.get(), "m"));
    original->addChildSet (child, "c");

    KwPropertySet copy (*original);
    copy.setIntValue ("a", 2);
    copy.setIntValue ("only", 3);

    EXPECT_EQ (original->getIntValue ("a"), 1);
    EXPECT_FALSE (original->containsKey ("only"));
    EXPECT_EQ (copy.getImage (0), picture.get());
    EXPECT_EQ (copy.getImagePath (0), "p");
    EXPECT_EQ (copy.findAlphaImage ("m"), mask.get());
    EXPECT_EQ (copy.getChildSet ("c").getIntValue ("depth"), 1);
    EXPECT_EQ (picture->getReferenceCount(), 3);

    // Pixels are shared, not copied.
    copy.getImage (0)->fill (0xFFFFFFFFu);
    EXPECT_EQ (original->getImage (0)->getPixel (1, 1), 0xFFFFFFFFu);

    // The last set holding a picture keeps it alive.
    original.reset();
    EXPECT_EQ (picture->getReferenceCount(), 2);
    auto* raw = picture.handOver();
    raw->release();
    EXPECT_EQ (copy.getImage (0)->getReferenceCount(), 1);
    EXPECT_EQ (copy.getImage (0)->getWidth(), 2);
}

TEST (KwPropertySet, AssignmentReplacesEverythingAndSelfAssignmentKeepsIt)
{
    auto first = TestPictures::makeSolid (1, 1, 1);
    auto second = TestPictures::makeSolid (1, 1, 2);

    KwPropertySet target, source;
    target.setIntValue ("old", 1);
    target.addImage (first.get(), "x");
    target.addChildSet (KwPropertySet(), "oldChild");
    source.setIntValue ("new", 2);
    source.addImage (second.get(), "y");

    target = source;
    EXPECT_EQ (first->getReferenceCount(), 1);
    EXPECT_EQ (second->getReferenceCount(), 3);
    EXPECT_EQ (keysOf (target), juce::StringArray ({ "new" }));
    EXPECT_EQ (target.getNumImages(), 1);
    EXPECT_EQ (target.findImage ("y"), second.get());
    EXPECT_FALSE (target.hasChildSet ("oldChild"));

    auto& alias = target;
    target = alias;
    EXPECT_EQ (second->getReferenceCount(), 3);
    EXPECT_EQ (target.getNumImages(), 1);
}

TEST (KwPropertySet, DuplicatePathsAndChildNamesKeepTheFirst)
{
    auto first = TestPictures::makeSolid (1, 1, 1);
    auto second = TestPictures::makeSolid (1, 1, 2);

    KwPropertySet set;
    EXPECT_TRUE (set.addImage (first.get(), "p"));
    EXPECT_FALSE (set.addImage (second.get(), "p"));
    EXPECT_FALSE (set.addImage (nullptr, "q"));
    EXPECT_EQ (set.getNumImages(), 1);
    EXPECT_EQ (set.findImage ("p"), first.get());
    EXPECT_EQ (second->getReferenceCount(), 1);
    EXPECT_EQ (set.getImage (5), nullptr);

    KwPropertySet childA, childB;
    childA.setIntValue ("which", 1);
    childB.setIntValue ("which", 2);
    set.addChildSet (childA, "c");
    set.addChildSet (childB, "c");
    EXPECT_EQ (set.getNumChildSets(), 1);
    EXPECT_EQ (set.getChildSet ("c").getIntValue ("which"), 1);

    auto missing = set.getChildSet ("C");
    EXPECT_EQ (missing.getAllProperties().size(), 0);
    EXPECT_EQ (missing.getNumImages(), 0);
}

//==============================================================================
TEST (KwPropertySetPlist, WritesKeyAndStringElementsInOrder)
{
    KwPropertySet set;
    set.setIntValue ("a", 1);
    set.setStringValue ("b", "x");
    set.addChildSet (KwPropertySet(), "notStored");

    EXPECT_EQ (plistText (set), "<plist><dict><key>a</key><string>1</string><key>b</key><string>x</string></dict></plist>");
}

TEST (KwPropertySetPlist, FoldsPicturesInAfterTheOwnPairsAndReadsThemBack)
{
    auto picture = TestPictures::makePhotoLike (7, 5, 3);
    auto mask = TestPictures::makeMask (3, 2, { 0, 1, 127, 128, 254, 255 });

    KwPropertySet set;
    set.setStringValue ("own", "v");
    set.addImage (picture.get(), "p");
    set.addAlphaImage (mask.get(), "m");

    auto tree = set.createPlistXml();
    EXPECT_EQ (set.getAllProperties().size(), 1) << "the set itself is not changed";

    const juce::StringArray expectedKeys { "own", "propertyImageCount", "propertyImage0_data", "propertyPath0",
                                           "propertyAlphaImageCount", "propertyAlphaImage0_data", "propertyAlphaPath0" };

    juce::StringArray treeKeys;
    for (auto* e = tree->getChildElement (0)->getFirstChildElement(); e != nullptr; e = e->getNextElement()->getNextElement())
        treeKeys.add (e->getAllSubText());
    EXPECT_EQ (treeKeys, expectedKeys);

    // Through the document text, as a file would go.
    auto reparsed = parse (tree->toString());
    KwPropertySet loaded;
    ASSERT_TRUE (loaded.loadFromPlistXml (*reparsed));

    ASSERT_EQ (loaded.getNumImages(), 1);
    ASSERT_EQ (loaded.getNumAlphaImages(), 1);
    EXPECT_EQ (loaded.getImagePath (0), "p");
    EXPECT_EQ (loaded.getAlphaImagePath (0), "m");
    EXPECT_TRUE (TestPictures::samePixels (*loaded.getImage (0), *picture));
    EXPECT_TRUE (TestPictures::sameBytes (*loaded.getAlphaImage (0), *mask));
    EXPECT_EQ (loaded.getImage (0)->getReferenceCount(), 1);
    EXPECT_EQ (keysOf (loaded), juce::StringArray ({ "own", "propertyImageCount", "propertyImage0_data",
                                                     "propertyAlphaImageCount", "propertyAlphaImage0_data" }));
    EXPECT_EQ (loaded.getValue ("propertyImageCount"), "1");

    // Writing a loaded set again replaces the folded pairs in place.
    auto again = loaded.createPlistXml();
    juce::StringArray againKeys;
    for (auto* e = again->getChildElement (0)->getFirstChildElement(); e != nullptr; e = e->getNextElement()->getNextElement())
        againKeys.add (e->getAllSubText());
    EXPECT_EQ (againKeys, juce::StringArray ({ "own", "propertyImageCount", "propertyImage0_data",
                                               "propertyAlphaImageCount", "propertyAlphaImage0_data",
                                               "propertyPath0", "propertyAlphaPath0" }));
}

TEST (KwPropertySetPlist, ReadsPairsByPositionWhateverTheTags)
{
    struct Case { const char* xml; juce::StringPairArray expected; bool ok; };

    juce::StringPairArray aOneBEmpty (false);
    aOneBEmpty.set ("a", "1");
    aOneBEmpty.set ("b", "");

    juce::StringPairArray typed (false);
    typed.set ("n", "0.25");
    typed.set ("", "empty key");
    typed.set ("amp", "x&y <z>");

    const Case cases[] = {
        { "<plist><dict><key>a</key><string>1</string><key>b</key></dict></plist>", aOneBEmpty, true },
        { "<r><anything><x>a</x><y>1</y><z>b</z></anything><ignored/></r>", aOneBEmpty, true },
        { "<plist><dict><key>n</key><real>0.25</real><key></key><string>empty key</string>"
          "<key>amp</key><string>x&amp;y &lt;z&gt;</string></dict></plist>", typed, true },
        { "<plist/>", juce::StringPairArray (false), false },
    };

    for (const auto& c : cases)
    {
        KwPropertySet set;
        set.setStringValue ("stale", "gone");
        auto xml = parse (c.xml);
        EXPECT_EQ (set.loadFromPlistXml (*xml), c.ok) << c.xml;
        EXPECT_EQ (set.getAllProperties(), c.expected) << c.xml;
    }
}

TEST (KwPropertySetPlist, LoadingKeepsPicturesAndChildrenAlreadyThere)
{
    auto existing = TestPictures::makeSolid (1, 1, 5);
    auto incoming = TestPictures::makeSolid (1, 1, 6);

    KwPropertySet source;
    source.addImage (incoming.get(), "same");
    auto tree = source.createPlistXml();

    KwPropertySet target;
    target.addImage (existing.get(), "same");
    target.addChildSet (KwPropertySet(), "child");
    target.loadFromPlistXml (*tree);

    EXPECT_EQ (target.getNumImages(), 1);
    EXPECT_EQ (target.findImage ("same"), existing.get()) << "a picture with a listed path is dropped";
    EXPECT_TRUE (target.hasChildSet ("child"));
}

TEST (KwPropertySetPlist, HostileImageCountsStopAtTheFirstMissingPicture)
{
    auto picture = TestPictures::makeSolid (2, 1, 0x11223344u);
    KwPropertySet withOne;
    withOne.addImage (picture.get(), "p");
    const auto goodData = withOne.createPlistXml()->getChildElement (0)->getChildElement (3)->getAllSubText();

    struct Case { const char* count; juce::String data0; const char* data1; int images; int width0; };
    const Case cases[] = {
        { "2000000000", goodData, nullptr, 1, 2 },    // one stored, two billion claimed
        { "-5", goodData, nullptr, 0, 0 },
        { "3", {}, nullptr, 0, 0 },                     // nothing stored at index 0
        { "2", "not a picture", nullptr, 1, 0 },       // undecodable: an empty picture, then stop
        { "2", goodData, "2000000000.AB", 2, 2 },       // huge declared block size, two characters
        { "2", "2.zz", goodData.toRawUTF8(), 2, 0 },     // not a zlib stream, then a good one
    };

    for (const auto& c : cases)
    {
        juce::String xml = "<plist><dict><key>propertyImageCount</key><string>" + juce::String (c.count) + "</string>";

        if (c.data0.isNotEmpty())
            xml << "<key>propertyImage0_data</key><string>" << c.data0 << "</string>";

        if (c.data1 != nullptr)
            xml << "<key>propertyImage1_data</key><string>" << c.data1 << "</string><key>propertyPath1</key><string>q</string>";

        xml << "</dict></plist>";

        KwPropertySet set;
        set.loadFromPlistXml (*parse (xml));
        ASSERT_EQ (set.getNumImages(), c.images) << xml;

        for (int i = 0; i < set.getNumImages(); ++i)
            EXPECT_NE (set.getImage (i), nullptr);

        if (c.images > 0)
        {
            EXPECT_EQ (set.getImage (0)->getWidth(), c.width0) << xml;
        }
    }
}
