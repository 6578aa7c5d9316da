#pragma once

#include "imaging/brushes/DataItemStorage.h"
#include "imaging/stored/KwPropertySet.h"

#include <gtest/gtest.h>

/** Helpers of the data-item storage tests: the child set a data item stored, read back the way a
    reader of the stored file would see it.
*/
namespace StoredChildSets
{
    /** The child set stored under key of parent (an empty set, and a test failure, when there is
        none).
    */
    inline KwPropertySet childOf (const KwPropertySet& parent, const juce::String& key)
    {
        auto child = DataItemStorage::readChildSet (parent, key);
        EXPECT_TRUE (child.has_value()) << "no child set under " << key;
        return child.value_or (KwPropertySet());
    }

    /** The keys of that child set, in stored order. */
    inline juce::StringArray keysOf (const KwPropertySet& parent, const juce::String& key)
    {
        return childOf (parent, key).getAllKeys();
    }

    /** A parent set holding child under key, stored as a data item stores it. */
    inline KwPropertySet parentWith (const juce::String& key, const KwPropertySet& child)
    {
        KwPropertySet parent;
        DataItemStorage::storeChildSet (parent, key, child);
        return parent;
    }
}
