#include "imaging/embedded/ImageResourceRegistry.h"

#include <gtest/gtest.h>

// The registry keeps registration order and the first registration of a name; the named-resource
// table finds a resource by its name's hash and never hands out another name's bytes.

TEST (ImageResourceRegistry, KeepsOrderAndFirstRegistrationOfAName)
{
    static const unsigned char a[] = { 1, 2, 3 }, b[] = { 4, 5 };
    ImageResourceRegistry registry;
    registry.add ("first", a, 3);
    registry.add ("second", b, 2);
    registry.add ("first", b, 2);

    ASSERT_EQ (registry.size(), 2);
    EXPECT_EQ (registry.getEntry (0).name, "first");
    EXPECT_EQ (registry.getEntry (0).data, a);
    EXPECT_EQ (registry.getEntry (1).byteCount, 2);
    EXPECT_EQ (registry.find ("first").byteCount, 3);

    for (int index : { -1, 2, 1000 })
        EXPECT_EQ (registry.getEntry (index).data, nullptr) << index;
    EXPECT_EQ (registry.find ("third").data, nullptr);
    EXPECT_EQ (registry.find ("third").byteCount, 0);

    registry.clear();
    EXPECT_EQ (registry.size(), 0);
    EXPECT_EQ (registry.find ("first").data, nullptr);
}

TEST (ImageResourceRegistry, NameHashMultipliesBy31OverSignedBytes)
{
    const struct { const char* name; int32_t hash; } cases[] = {
        { "", 0 },
        { "a", 97 },
        { "icon_png", -737592989 },               // wraps around in 32 bits
        { "Morvane_entitlements", -572273805 },
        { "\xc3\xa9", -1978 },                    // bytes above 127 count as negative
    };
    for (const auto& c : cases)
        EXPECT_EQ (embeddedResourceNameHash (c.name), c.hash) << c.name;
}

TEST (ImageResourceRegistry, NamedResourceLookupComparesTheNameAfterTheHash)
{
    static const unsigned char bytes[] = { 9, 8, 7, 6 };
    addEmbeddedResource ("test_resource_png", bytes, 4);

    int count = -1;
    EXPECT_EQ (lookupEmbeddedResource ("test_resource_png", count), bytes);
    EXPECT_EQ (count, 4);

    // "test_resource_poH" has the same hash as "test_resource_png" ('n','g' and 'o','H' add up
    // alike), yet it is another name: nothing is found.
    ASSERT_EQ (embeddedResourceNameHash ("test_resource_poH"), embeddedResourceNameHash ("test_resource_png"));
    count = -1;
    EXPECT_EQ (lookupEmbeddedResource ("test_resource_poH", count), nullptr);
    EXPECT_EQ (count, 0);

    count = -1;
    EXPECT_EQ (lookupEmbeddedResource (nullptr, count), nullptr);
    EXPECT_EQ (count, 0);
}
