#pragma once

#include "imaging/stored/KwPropertySet.h"

/** The set's pairs as a framework pair array, for comparing small sets in tests. */
inline juce::StringPairArray pairsOf (const KwPropertySet& set)
{
    juce::StringPairArray pairs (false);
    const auto keys = set.getAllKeys();
    const auto values = set.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
        pairs.set (keys[i], values[i]);

    return pairs;
}
