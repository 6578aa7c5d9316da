/*
 * Checks a set that holds text pairs, reference-counted pictures listed by path, and named child
 * sets. Data goes in through the typed setters, addImage and addChildSet, out through
 * createPlistXml, which folds the pictures into extra pairs, and back in through
 * loadFromPlistText. Loading lists the folded pictures without decoding them; the first read of
 * one decodes it and charges a budget that copies and sets loaded from the same file can share.
 * Many checks therefore depend on order: a budget or reference count is read before or after a
 * certain getImage call on purpose.
 */
#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/StoredNumbers.h"
#include "imaging/stored/ZlibStreams.h"
#include "StoredPairs.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <thread>
#include <vector>

namespace
{
    using Ref = KwRef<KwImageRgbaBytes>;
    using MaskRef = KwRef<KwImageAlphaByte>;

    juce::StringArray keysOf (const KwPropertySet& set)
    {
        return set.getAllKeys();
    }

    // The tree is a temporary that lives until the end of the expression, long enough for
    // toString. One line without a header lets a test compare the whole document with a literal.
    juce::String plistText (const KwPropertySet& set)
    {
        return set.createPlistXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

}

TEST (KwPropertySet, TypedSettersStoreTheirText)
{
    KwPropertySet set;
    set.setBoolValue ("t", true);
    set.setBoolValue ("f", false);
    set.setIntValue ("neg", -42);
    // The most negative int has no positive counterpart, so a writer that negated the number
    // before printing its digits would overflow here.
    set.setIntValue ("min", std::numeric_limits<int>::min());
    set.setStringValue ("s", "text");
    // An empty key is dropped without an error by both setters, so the size below is 5 (t, f, neg,
    // min, s) and not 6.
    set.setBoolValue ("", true);
    set.setStringValue ("", "ignored");

    EXPECT_EQ (set.size(), 5);
    EXPECT_EQ (set.getValue ("t"), "1");
    EXPECT_EQ (set.getValue ("f"), "0");
    EXPECT_EQ (set.getValue ("neg"), "-42");
    EXPECT_EQ (set.getValue ("min"), "-2147483648");
    EXPECT_EQ (set.getValue ("s"), "text");

    struct Case { float value; const char* text; };
    // The text has at most six significant digits: 0.123456789 is cut to 0.123457. The exponent
    // form starts at a million and below 0.0001, so 100000 stays plain while 1000000 becomes 1e+06
    // and 0.00001 becomes 1e-05.
    const Case cases[] = {
        { 0.5f, "0.5" }, { 0.1f, "0.1" }, { 0.123456789f, "0.123457" }, { 1500.0f, "1500" },
        { -2.25f, "-2.25" }, { 0.0f, "0" }, { 1.0e-5f, "1e-05" }, { 1234567.0f, "1.23457e+06" },
        { 100000.0f, "100000" }, { 1000000.0f, "1e+06" },
    };

    for (const auto& c : cases)
    {
        // The same key is written each round, so a value that failed to replace the one before it
        // would show up in the next comparison.
        set.setFloatValue ("k", c.value);
        EXPECT_EQ (set.getValue ("k"), c.text) << c.value;
        // Compared with the number in the text, not with the float put in, because the rounding
        // loses digits: 1234567 is stored as 1.23457e+06 and reads back as 1234570.
        EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("k"), juce::String (c.text).getFloatValue());
    }
}

TEST (KwPropertySet, KeysAreCaseSensitiveAndKeepTheirPositions)
{
    KwPropertySet set;
    set.setIntValue ("a", 1);
    set.setIntValue ("A", 2);
    set.setIntValue ("b", 3);
    // Setting an existing key changes its value in place, so "a" stays first and does not move
    // behind "b".
    set.setIntValue ("a", 4);

    EXPECT_EQ (keysOf (set), juce::StringArray ({ "a", "A", "b" }));
    EXPECT_EQ (set.getIntValue ("a"), 4);
    EXPECT_EQ (set.getIntValue ("A"), 2);
}

TEST (KwPropertySet, NumbersReadFromAnyStoredText)
{
    constexpr double inf = std::numeric_limits<double>::infinity();

    // Ordinary text reads as the framework reads it; text that overflows its readers (a long
    // exponent, the most negative int) reads as a defined value.
    struct Case { const char* text; int asInt; double asDouble; };
    // Each text is read twice, by rules that differ. The int reader stops at the first character
    // that is not a digit and takes no plus sign, so "1e3" is 1 and "+2.5" is 0, while the double
    // reader gives 1000 and 2.5. An int too large wraps: 4294967297 is 2^32 + 1 and reads as 1. An
    // exponent without digits is ignored, and a zero mantissa stays 0 however large its exponent.
    const Case cases[] = {
        { "42", 42, 42.0 },                 { "  -7.5px", -7, -7.5 },
        { "+2.5", 0, 2.5 },                 { ".5", 0, 0.5 },
        { "5.", 5, 5.0 },                   { "1e3", 1, 1000.0 },
        { "1e", 1, 1.0 },                   { "2E-2", 2, 0.02 },
        { "abc", 0, 0.0 },                  { "-", 0, 0.0 },
        { "", 0, 0.0 },                     { "0x10", 0, 0.0 },
        { "0000e00101234551505", 0, 0.0 },  { "1e99999999999", 1, inf },
        { "-1e400", -1, -inf },             { "1e-99999999999", 1, 0.0 },
        { "-2147483648", std::numeric_limits<int>::min(), -2147483648.0 },
        { "4294967297", 1, 4294967297.0 },  { "inf", 0, inf },
    };

    KwPropertySet set;

    for (const auto& c : cases)
    {
        set.setStringValue ("n", c.text);
        EXPECT_EQ (set.getIntValue ("n"), c.asInt) << c.text;
        EXPECT_EQ (set.getDoubleValue ("n"), c.asDouble) << c.text;
        // The bool follows the int reading, not the double: ".5" and "inf" are false although
        // their doubles are not zero.
        EXPECT_EQ (set.getBoolValue ("n"), c.asInt != 0) << c.text;
    }

    // NaN is unequal to itself, so it can't be a row of the table, whose doubles are compared with
    // EXPECT_EQ.
    EXPECT_TRUE (std::isnan (StoredNumbers::toDouble ("NaN")));
}

TEST (KwPropertySet, FloatTextIgnoresACommaDecimalLocale)
{
    // Build a comma-decimal locale when the system has none installed.
    const char* candidates[] = { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8" };
    locale_t comma = nullptr;

    for (auto* name : candidates)
        if ((comma = newlocale (LC_ALL_MASK, name, nullptr)) != nullptr)
            break;

    // Declared outside the block below, so that the folder is still there when the locale compiled
    // into it is used.
    TestFiles::ScratchFolder scratch;

    if (comma == nullptr)
    {
        juce::ChildProcess localedef;
        // The folder's last name part has to be the locale name passed to newlocale below, because
        // LOCPATH names the parent folder in which that name is looked up.
        const auto target = scratch.getChildFile ("de_DE.UTF-8").getFullPathName();

        if (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", target }))
        {
            // The result of localedef is not looked at: if it failed or ran past its 60 seconds,
            // newlocale returns null and the test is skipped.
            localedef.waitForProcessToFinish (60000);
            ::setenv ("LOCPATH", scratch.get().getFullPathName().toRawUTF8(), 1);
            // LOCPATH is set just around this call, so that later locale lookups in the process
            // search the system's own folders again.
            comma = newlocale (LC_ALL_MASK, "de_DE.UTF-8", nullptr);
            ::unsetenv ("LOCPATH");
        }
    }

    if (comma == nullptr)
        GTEST_SKIP() << "no comma-decimal locale can be made here";

    // uselocale changes the calling thread alone. The results are gathered into locals and checked
    // after the old locale is back, so a failed check can't leave the comma locale active for the
    // tests that follow.
    const locale_t previous = uselocale (comma);
    char probe[32];
    std::snprintf (probe, sizeof (probe), "%g", 0.5);
    // Proves that printf really writes a comma in this locale. Without this the test would pass
    // even if the locale had never taken effect.
    const bool localeActive = juce::String (probe) == "0,5";

    KwPropertySet set;
    set.setFloatValue ("k", 0.5f);
    set.setFloatValue ("big", 1234567.0f);
    const auto text = plistText (set);
    set.setStringValue ("read", "2.75");
    const double readBack = set.getDoubleValue ("read");

    // The old locale must be back before the other is freed, because freeing a locale that a
    // thread still uses is undefined.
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

    // Held by pointer so that it can be destroyed in the middle of the test while its copy lives
    // on.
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
    // One reference each for the local handle, the original and the copy. A copy that cloned the
    // picture would leave this at 2.
    EXPECT_EQ (picture->getReferenceCount(), 3);

    // Pixels are shared, not copied.
    copy.getImage (0)->fill (0xFFFFFFFFu);
    EXPECT_EQ (original->getImage (0)->getPixel (1, 1), 0xFFFFFFFFu);

    // The last set holding a picture keeps it alive.
    original.reset();
    // Destroying the original gave back its one reference, 3 to 2.
    EXPECT_EQ (picture->getReferenceCount(), 2);
    // handOver empties the handle without lowering the count, so the release by hand is what drops
    // that reference. The count goes from 2 to 1, and the copy is then the sole owner.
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
    // The assignment released the picture the target held before, which leaves the local handle's
    // reference.
    EXPECT_EQ (first->getReferenceCount(), 1);
    // Held by the local handle, the source and the target.
    EXPECT_EQ (second->getReferenceCount(), 3);
    EXPECT_EQ (keysOf (target), juce::StringArray ({ "new" }));
    EXPECT_EQ (target.getNumImages(), 1);
    EXPECT_EQ (target.findImage ("y"), second.get());
    EXPECT_FALSE (target.hasChildSet ("oldChild"));

    // The alias is the same object as the target, so an assignment that cleared its left side
    // before copying would lose the picture. A count still at 3 shows that no reference was
    // dropped or taken twice.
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
    // A path already listed is refused, and so is a null picture under a new path. A refused
    // picture must not be retained, which is why the count of the second one stays at 1 below.
    EXPECT_FALSE (set.addImage (second.get(), "p"));
    EXPECT_FALSE (set.addImage (nullptr, "q"));
    EXPECT_EQ (set.getNumImages(), 1);
    EXPECT_EQ (set.findImage ("p"), first.get());
    EXPECT_EQ (second->getReferenceCount(), 1);
    // An index past the end gives null, so callers can probe without asking for the count first.
    EXPECT_EQ (set.getImage (5), nullptr);

    KwPropertySet childA, childB;
    childA.setIntValue ("which", 1);
    childB.setIntValue ("which", 2);
    set.addChildSet (childA, "c");
    // addChildSet reports nothing when the name is taken; the later set is dropped and the first
    // stays, as the value 1 read back shows.
    set.addChildSet (childB, "c");
    EXPECT_EQ (set.getNumChildSets(), 1);
    EXPECT_EQ (set.getChildSet ("c").getIntValue ("which"), 1);

    // Child names are case-sensitive too. An unknown name gives an empty set, so hasChildSet is
    // needed to tell a missing child from an empty one.
    auto missing = set.getChildSet ("C");
    EXPECT_EQ (missing.size(), 0);
    EXPECT_EQ (missing.getNumImages(), 0);
}

//==============================================================================
TEST (KwPropertySetPlist, WritesKeyAndStringElementsInOrder)
{
    KwPropertySet set;
    set.setIntValue ("a", 1);
    set.setStringValue ("b", "x");
    // Child sets have no place in the plist, so the document below holds the two pairs and no
    // trace of this one.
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
    // The pictures are folded into the document alone. If the set kept those pairs, its size would
    // be 7 here.
    EXPECT_EQ (set.size(), 1) << "the set itself is not changed";

    // The set's own pairs come first, then the pictures, then the masks. Each of the two groups
    // starts with its count, followed by a data and a path pair for each entry.
    const juce::StringArray expectedKeys { "own", "propertyImageCount", "propertyImage0_data", "propertyPath0",
                                           "propertyAlphaImageCount", "propertyAlphaImage0_data", "propertyAlphaPath0" };

    juce::StringArray treeKeys;
    // Keys and values alternate as siblings, so two steps lead from one key to the next. This
    // needs an even number of elements; a key without a value element would make the second step
    // go through null.
    for (auto* e = tree->getChildElement (0)->getFirstChildElement(); e != nullptr; e = e->getNextElement()->getNextElement())
        treeKeys.add (e->getAllSubText());
    EXPECT_EQ (treeKeys, expectedKeys);

    // Through the document text, as a file would go.
    KwPropertySet loaded;
    ASSERT_TRUE (loaded.loadFromPlistText (tree->toString()));

    ASSERT_EQ (loaded.getNumImages(), 1);
    ASSERT_EQ (loaded.getNumAlphaImages(), 1);
    EXPECT_EQ (loaded.getImagePath (0), "p");
    EXPECT_EQ (loaded.getAlphaImagePath (0), "m");
    EXPECT_TRUE (TestPictures::samePixels (*loaded.getImage (0), *picture));
    EXPECT_TRUE (TestPictures::sameBytes (*loaded.getAlphaImage (0), *mask));
    // The loaded set is the sole owner of the decoded picture, so decoding left no extra reference
    // behind.
    EXPECT_EQ (loaded.getImage (0)->getReferenceCount(), 1);
    // Loading takes the path pairs out, since the picture list now holds the paths, but leaves the
    // count and data pairs among the ordinary ones.
    EXPECT_EQ (keysOf (loaded), juce::StringArray ({ "own", "propertyImageCount", "propertyImage0_data",
                                                     "propertyAlphaImageCount", "propertyAlphaImage0_data" }));
    EXPECT_EQ (loaded.getValue ("propertyImageCount"), "1");

    // Writing a loaded set again replaces the folded pairs in place.
    auto again = loaded.createPlistXml();
    juce::StringArray againKeys;
    for (auto* e = again->getChildElement (0)->getFirstChildElement(); e != nullptr; e = e->getNextElement()->getNextElement())
        againKeys.add (e->getAllSubText());
    // Pairs that survived loading are overwritten where they stand. The path pairs were taken out
    // by the load, so they are new keys and land at the end, which gives a different order from
    // the first document.
    EXPECT_EQ (againKeys, juce::StringArray ({ "own", "propertyImageCount", "propertyImage0_data",
                                               "propertyAlphaImageCount", "propertyAlphaImage0_data",
                                               "propertyPath0", "propertyAlphaPath0" }));
}

TEST (KwPropertySetPlist, ReadsPairsByPositionWhateverTheTags)
{
    struct Case { const char* xml; juce::StringPairArray expected; bool ok; };

    // Passing false makes the framework's array tell keys apart by case, as the set does.
    juce::StringPairArray aOneBEmpty (false);
    aOneBEmpty.set ("a", "1");
    aOneBEmpty.set ("b", "");

    juce::StringPairArray typed (false);
    typed.set ("n", "0.25");
    typed.set ("amp", "x&y <z>");

    // The first child of the root is read as the dictionary, and its children as key, value, key,
    // value, whatever they are called. A last key without a value gets an empty text, and a pair
    // with an empty key is skipped. A root without children returns false.
    const Case cases[] = {
        { "<plist><dict><key>a</key><string>1</string><key>b</key></dict></plist>", aOneBEmpty, true },
        { "<r><anything><x>a</x><y>1</y><z>b</z></anything><ignored/></r>", aOneBEmpty, true },
        { "<plist><dict><key>n</key><real>0.25</real><key></key><string>empty key</string>"
          "<key>amp</key><string>x&amp;y &lt;z&gt;</string></dict></plist>", typed, true },   // no empty key
        { "<plist/>", juce::StringPairArray (false), false },
    };

    for (const auto& c : cases)
    {
        KwPropertySet set;
        // The old pair has to go in each case, even for "<plist/>", where the load returns false:
        // the document was readable, so the pairs were cleared.
        set.setStringValue ("stale", "gone");
        EXPECT_EQ (set.loadFromPlistText (c.xml), c.ok) << c.xml;
        EXPECT_EQ (pairsOf (set), c.expected) << c.xml;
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
    // Loading replaces the pairs but adds to the pictures, so the rule that the first picture of a
    // path stays also holds between a file's picture and one already in the set.
    target.loadFromPlistText (tree->toString());

    EXPECT_EQ (target.getNumImages(), 1);
    EXPECT_EQ (target.findImage ("same"), existing.get()) << "a picture with a listed path is dropped";
    EXPECT_TRUE (target.hasChildSet ("child"));
}

TEST (KwPropertySetPlist, HostileImageCountsStopAtTheFirstMissingPicture)
{
    auto picture = TestPictures::makeSolid (2, 1, 0x11223344u);
    KwPropertySet withOne;
    withOne.addImage (picture.get(), "p");
    // Index 3 is the picture's data text: the elements are the count's key and value at 0 and 1,
    // then the data's key and value at 2 and 3.
    const auto goodData = withOne.createPlistXml()->getChildElement (0)->getChildElement (3)->getAllSubText();

    // An empty data0 or a null data1 leaves that pair out of the document. The last two members
    // are the number of pictures listed and the width of the first.
    struct Case { const char* count; juce::String data0; const char* data1; int images; int width0; };
    // The claimed count is an upper limit; the listing ends at the first index without a data
    // pair. With a count of 2000000000 and data at index 0 alone, index 1 is missing and one
    // picture is listed. Data that can't be decoded still takes its place as a picture of width 0,
    // so the good one after it is reached.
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

        // The second picture needs a path of its own. Without one both would have the same path,
        // and the duplicate rule would drop the later one.
        if (c.data1 != nullptr)
            xml << "<key>propertyImage1_data</key><string>" << c.data1 << "</string><key>propertyPath1</key><string>q</string>";

        xml << "</dict></plist>";

        KwPropertySet set;
        EXPECT_TRUE (set.loadFromPlistText (xml)) << xml;
        // Has to stop the test on a mismatch, because the first picture is dereferenced below
        // whenever one is expected.
        ASSERT_EQ (set.getNumImages(), c.images) << xml;

        // A picture that failed to decode is an empty object, not null, so callers check its size
        // or isValid.
        for (int i = 0; i < set.getNumImages(); ++i)
            EXPECT_NE (set.getImage (i), nullptr);

        if (c.images > 0)
        {
            EXPECT_EQ (set.getImage (0)->getWidth(), c.width0) << xml;
        }
    }
}

//==============================================================================
TEST (KwPropertySet, KeysAreCaseSensitiveAndKeepTheirOrder)
{
    KwPropertySet set;
    set.setStringValue ("a", "1");
    set.setStringValue ("A", "2");
    set.setStringValue ("b", "3");
    set.setStringValue ("c", "4");
    set.setStringValue ("a", "5");
    set.removeValue ("b");
    // Removing a key that isn't there changes nothing.
    set.removeValue ("missing");

    EXPECT_EQ (keysOf (set), juce::StringArray ({ "a", "A", "c" }));
    EXPECT_EQ (set.getAllValues(), juce::StringArray ({ "5", "2", "4" }));
    EXPECT_TRUE (set.containsKey ("A"));
    EXPECT_FALSE (set.containsKey ("C"));
    EXPECT_EQ (set.getIntValue ("c"), 4);
    // The second argument is returned when the key is absent; here "b" has just been removed.
    EXPECT_EQ (set.getIntValue ("b", -1), -1);
    EXPECT_TRUE (set.getBoolValue ("a"));
    EXPECT_DOUBLE_EQ (set.getDoubleValue ("x", 0.5), 0.5);

    set.setStringValue ("b", "new");
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "a", "A", "c", "b" })) << "a removed key comes back at the end";
    EXPECT_EQ (set.getValue ("c"), "4") << "the index follows the pairs that moved up";

    set.clear();
    EXPECT_EQ (set.size(), 0);
    EXPECT_FALSE (set.containsKey ("a"));
}

TEST (KwPropertySetPlist, ManyDistinctKeysLoadInOrder)
{
    // 300,000 keys: the framework's pair store compared every new key with every stored one.
    constexpr int count = 300000;
    juce::MemoryOutputStream xml;
    xml << "<plist><dict>";

    for (int i = 0; i < count; ++i)
        xml << "<key>k" << i << "</key><string>" << (count - i) << "</string>";

    xml << "<key>k7</key><string>again</string></dict></plist>";

    KwPropertySet set;
    ASSERT_TRUE (set.loadFromPlistText (xml.toString()));
    // The document has 300,001 pairs, but the last repeats k7, so it adds no entry.
    ASSERT_EQ (set.size(), count);
    EXPECT_EQ (set.getAllKeys()[0], "k0");
    EXPECT_EQ (set.getAllKeys()[count - 1], "k" + juce::String (count - 1));
    EXPECT_EQ (set.getValue ("k7"), "again") << "a repeated key keeps its place and takes the last value";
    EXPECT_EQ (set.getAllKeys()[7], "k7");
    // Values count down from 300,000, so key 150000 holds 300000 - 150000 = 150000. A value stored
    // against a neighbouring key would differ.
    EXPECT_EQ (set.getIntValue ("k150000"), 150000);

    auto written = set.createPlistXml();
    // Two elements, a key and a string, for each pair.
    EXPECT_EQ (written->getChildElement (0)->getNumChildElements(), 2 * count);
}

TEST (KwPropertySetPlist, RefusesDeepDocumentsAndLeavesTheSetAsItWas)
{
    KwPropertySet set;
    set.setStringValue ("kept", "1");
    // The tags are balanced, so the depth is what gets the document refused.
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);
    // A refused document must leave the pairs alone. This differs from a readable document without
    // a dictionary, which also returns false but clears them.
    EXPECT_FALSE (set.loadFromPlistText (deep));
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "kept" }));
}

TEST (KwPropertySetPlist, FoldedPicturesOfOneFileShareItsBudget)
{
    // Eight folded pictures that each claim the largest storable size in a few bytes: every one
    // is refused cheaply (this preset once took 37 s and 4.9 GB).
    juce::String hostile = "<plist><dict><key>propertyImageCount</key><string>8</string>";
    // Declared outside the block so that the compressed bytes outlive the deflater that made them.
    juce::MemoryBlock claim;
    {
        // These five bytes are the whole content; no pixel data follows them.
        const std::uint8_t header[] = { 0, 0xff, 0x7f, 0x00, 0x20 };
        ZlibDeflater deflater (9);
        deflater.write (header, sizeof (header));
        deflater.finish();
        claim = deflater.getOutput().getMemoryBlock();
    }

    for (int i = 0; i < 8; ++i)
        hostile << "<key>propertyImage" << i << "_data</key><string>"
                << MemoryBlockText::encode (claim.getData(), claim.getSize()) << "</string>";

    hostile << "</dict></plist>";

    KwPropertySet set;
    ASSERT_TRUE (set.loadFromPlistText (hostile));
    // None of the eight has a path pair, so they count as duplicates of one another and the first
    // is kept.
    ASSERT_EQ (set.getNumImages(), 1) << "empty pictures share one path";
    // Asking for the picture is what triggers the decoding, so this must come before the budget is
    // read below.
    EXPECT_FALSE (set.getImage (0)->isValid());
    // A refused picture leaves the budget untouched, so a false claim can't use up the share of
    // the good pictures in the same file.
    EXPECT_EQ (set.getPictureBudget()->getRemaining(), StoredPictureBudget::defaultBytes);

    // Two sets read from one file with one budget: the second picture no longer fits.
    auto picture = TestPictures::makePhotoLike (8, 8, 1);
    KwPropertySet source;
    source.addImage (picture.get(), "p");
    const auto text = source.createPlistXml()->toString();

    // The budget is 266 bytes. The first picture takes 8 * 8 * 4 = 256 and leaves 10, too few for
    // the second.
    auto budget = std::make_shared<StoredPictureBudget> (8 * 8 * 4 + 10);
    KwPropertySet first, second;
    ASSERT_TRUE (first.loadFromPlistText (text, budget));
    ASSERT_TRUE (second.loadFromPlistText (text, budget));
    // The order of these two checks matters: pictures are charged when first read, so whichever
    // set is asked first gets the budget.
    EXPECT_TRUE (TestPictures::samePixels (*first.getImage (0), *picture));
    EXPECT_FALSE (second.getImage (0)->isValid());
    EXPECT_EQ (second.getPictureBudget(), budget);
    EXPECT_EQ (KwPropertySet (second).getPictureBudget(), budget) << "copies keep the file's budget";
}

TEST (KwPropertySetPlist, FoldedPicturesAreDecodedOnceWhenFirstAskedForFromAnyThread)
{
    auto picture = TestPictures::makePhotoLike (8, 8, 3);
    auto mask = KwImageAlphaByte::create (8, 8);
    mask->getData()[5] = 200;
    KwPropertySet source;
    source.setIntValue ("a", 1);
    source.addImage (picture.get(), "p");
    source.addAlphaImage (mask.get(), "m");
    const auto text = source.createPlistXml()->toString();

    auto budget = std::make_shared<StoredPictureBudget> (4096);
    KwPropertySet loaded;
    ASSERT_TRUE (loaded.loadFromPlistText (text, budget));
    EXPECT_EQ (budget->getRemaining(), 4096u) << "listed, not decoded";
    EXPECT_EQ (loaded.getNumImages(), 1);
    EXPECT_EQ (loaded.getImagePath (0), "p");
    // The path pair was already taken out by the load, before any picture was decoded.
    EXPECT_FALSE (loaded.containsKey ("propertyPath0"));

    // Copies made before the first read, read on threads of their own at once: one decode, one
    // charge, the same picture everywhere, and each set holding its own reference.
    std::vector<KwPropertySet> copies (4, loaded);
    // Sized before the threads start, and each thread writes just its own element, so the results
    // need no lock. They are read after the joins below.
    std::vector<KwImageRgbaBytes*> pictures (copies.size());
    std::vector<KwImageAlphaByte*> masks (copies.size());
    std::vector<std::thread> readers;

    for (size_t i = 0; i < copies.size(); ++i)
        readers.emplace_back ([&, i] { pictures[i] = copies[i].findImage ("p"); masks[i] = copies[i].findAlphaImage ("m"); });

    for (auto& reader : readers)
        reader.join();

    ASSERT_NE (pictures[0], nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*pictures[0], *picture));
    EXPECT_EQ (masks[0]->getData()[5], 200);

    for (size_t i = 1; i < copies.size(); ++i)
    {
        EXPECT_EQ (pictures[i], pictures[0]);
        EXPECT_EQ (masks[i], masks[0]);
    }

    // 4096 - 256 - 64 = 3776: four bytes a pixel for the picture, one for the mask. Decoding once
    // per copy would have cost four times as much.
    EXPECT_EQ (budget->getRemaining(), 4096u - 8 * 8 * 4 - 8 * 8);
    // The set the copies came from had not been asked until now, yet it gets the same picture.
    // This call also takes its reference, so it must come before the count below.
    EXPECT_EQ (loaded.getImage (0), pictures[0]);
    // One reference for each of the four copies and one for the set they were copied from.
    EXPECT_EQ (pictures[0]->getReferenceCount(), 5);

    // Written again, a read picture is encoded anew and reads back the same.
    KwPropertySet again;
    ASSERT_TRUE (again.loadFromPlistText (copies[2].createPlistXml()->toString()));
    EXPECT_TRUE (TestPictures::samePixels (*again.getImage (0), *picture));
}
