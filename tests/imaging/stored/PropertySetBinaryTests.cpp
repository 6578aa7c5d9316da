/*
 * Checks the binary form of a set's pairs: a four-byte count, then each key and value as UTF-8
 * text ended by a zero byte. The writer leaves out pictures and child sets. The reader adds to
 * what the set already holds, stops at the first pair it can't read whole, and returns whether the
 * claimed number of pairs came. The last test covers the zero-terminated string reader by itself.
 */
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/StreamStrings.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // The bytes are copied out because the stream's memory goes away with the stream.
    Bytes bytesOf (const KwPropertySet& set)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (set.writeBinaryPairs (out));
        auto* data = static_cast<const std::uint8_t*> (out.getData());
        return Bytes (data, data + out.getDataSize());
    }

    juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, juce::String>> list)
    {
        juce::StringPairArray result (false);
        for (auto& [k, v] : list)
            result.set (k, v);
        return result;
    }
}

TEST (PropertySetBinary, WritesCountThenZeroTerminatedKeysAndValues)
{
    KwPropertySet set;
    set.setIntValue ("a", 1);
    set.setStringValue ("b", "x");
    set.setStringValue ("e", "");
    set.setStringValue (juce::String::fromUTF8 ("\xc3\xa9"), juce::String::fromUTF8 ("\xe2\x82\xac"));

    auto picture = TestPictures::makeSolid (1, 1, 1);
    set.addImage (picture.get(), "not written");
    set.addChildSet (KwPropertySet(), "nor this");

    // The count comes first with its lowest byte in front. The empty value of "e" is just its zero
    // byte, so two zeros follow that key.
    EXPECT_EQ (bytesOf (set), Bytes ({ 4, 0, 0, 0, 'a', 0, '1', 0, 'b', 0, 'x', 0, 'e', 0, 0,
                                       0xC3, 0xA9, 0, 0xE2, 0x82, 0xAC, 0 }));
    EXPECT_EQ (bytesOf (KwPropertySet()), Bytes ({ 0, 0, 0, 0 }));
}

TEST (PropertySetBinary, ReadsWholePairsOnlyFromHostileStreams)
{
    struct Case { const char* name; Bytes bytes; juce::StringPairArray expected; bool whole; };

    // Pairs read before the break are kept even when the result is false, so a caller can get data
    // and a failure together. 0x77359400 is two billion, yet the read ends where the bytes do. A
    // pair with an empty key is read past and not stored, and still counts towards the total.
    const Case cases[] = {
        { "one pair", { 1, 0, 0, 0, 'k', 0, 'v', 0 }, pairs ({ { "k", "v" } }), true },
        { "empty key skipped", { 2, 0, 0, 0, 0, 'v', 0, 'k', 0, 'w', 0 }, pairs ({ { "k", "w" } }), true },
        { "three bytes", { 1, 0, 0 }, pairs ({}), false },
        { "count 0 with data", { 0, 0, 0, 0, 'k', 0, 'v', 0 }, pairs ({}), true },
        { "negative count", { 0xFF, 0xFF, 0xFF, 0xFF, 'k', 0, 'v', 0 }, pairs ({}), false },
        { "two billion claimed", { 0x00, 0x94, 0x35, 0x77, 'k', 0, 'v', 0 }, pairs ({ { "k", "v" } }), false },
        { "value cut", { 2, 0, 0, 0, 'k', 0, 'v', 0, 'x', 0, 'y', 'y' }, pairs ({ { "k", "v" } }), false },
        { "key cut", { 2, 0, 0, 0, 'k', 0, 'v', 0, 'x', 'x' }, pairs ({ { "k", "v" } }), false },
        { "value missing", { 2, 0, 0, 0, 'k', 0, 'v', 0, 'x', 0 }, pairs ({ { "k", "v" } }), false },
        { "repeated key", { 2, 0, 0, 0, 'k', 0, 'v', 0, 'k', 0, 'w', 0 }, pairs ({ { "k", "w" } }), true },
        { "bad UTF-8 stops the read", { 2, 0, 0, 0, 'a', 0, 'b', 0, 'k', 0, 0xFF, 0xC3, 0 }, pairs ({ { "a", "b" } }), false },
    };

    for (const auto& c : cases)
    {
        // Passing false makes the stream read the vector's memory in place, so the bytes must
        // outlive it.
        juce::MemoryInputStream in (c.bytes.data(), c.bytes.size(), false);
        KwPropertySet set;
        EXPECT_EQ (set.loadFromBinary (in), c.whole) << c.name;
        EXPECT_EQ (set.getAllProperties(), c.expected) << c.name;
    }
}

TEST (PropertySetBinary, LoadingAddsToTheSetAndLeavesTheStreamAfterThePairs)
{
    KwPropertySet set;
    set.setStringValue ("first", "old");
    set.setStringValue ("kept", "yes");

    const Bytes bytes { 2, 0, 0, 0, 'n', 0, '1', 0, 'f', 'i', 'r', 's', 't', 0, 'n', 'e', 'w', 0, 'T', 'A', 'I', 'L' };
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    EXPECT_TRUE (set.loadFromBinary (in));

    EXPECT_EQ (set.getAllProperties().getAllKeys(), juce::StringArray ({ "first", "kept", "n" }));
    EXPECT_EQ (set.getValue ("first"), "new");
    // 4 bytes of count, 4 for "n" and "1", 6 for "first" and 4 for "new", each text with its zero
    // byte, make 18. What follows the pairs is left for the next reader.
    EXPECT_EQ (in.getPosition(), 18);
}

TEST (PropertySetBinary, LongValuesAndManyPairsRoundTrip)
{
    // A picture text longer than the read buffer and its growth step, between short pairs.
    auto picture = TestPictures::makePhotoLike (400, 300, 9);

    KwPropertySet set;
    set.setStringValue ("before", "b");
    picture->writeToPropertySet (set, "pic", true);
    set.setStringValue ("after", juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac"));

    for (int i = 0; i < 2000; ++i)
        set.setIntValue ("k" + juce::String (i), i);

    // Guards the premise of the test: with a shorter picture text the long-value case would pass
    // without being exercised.
    ASSERT_GT (set.getValue ("pic_data").length(), 2 * 231072);

    juce::MemoryOutputStream out;
    ASSERT_TRUE (set.writeBinaryPairs (out));

    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    KwPropertySet loaded;
    EXPECT_TRUE (loaded.loadFromBinary (in));
    EXPECT_EQ (loaded.getAllProperties(), set.getAllProperties());
}

TEST (StreamStrings, ReadsUpToTheZeroByteAndReportsWhetherItCame)
{
    const char data[] = "alpha\0\0beta";
    // Leaves out the literal's own ending zero, so that "beta" runs into the end of the stream.
    juce::MemoryInputStream in (data, sizeof (data) - 1, false);

    bool whole = false;
    // The 3 does not limit the length, as the five letters of "alpha" come back whole.
    EXPECT_EQ (StreamStrings::readString (in, 3, &whole), "alpha");
    EXPECT_TRUE (whole);
    // The second of the two zero bytes ends an empty string, which counts as whole.
    EXPECT_EQ (StreamStrings::readString (in, 3, &whole), "");
    EXPECT_TRUE (whole);
    EXPECT_EQ (StreamStrings::readString (in, 3, &whole), "beta");
    // The text before the end is still returned; the flag is the one sign that its zero byte never
    // came.
    EXPECT_FALSE (whole);
    EXPECT_TRUE (in.isExhausted());
}
