/*
 * Stores a crease's parameters as a child property set, reads them back, and derives the geometry
 * and noise that are not stored. Loading does not refresh the derived values, so
 * configureCreaseNoise has to run after a load, or after a change of mSeed, mFrequency, mWayup or
 * the segment, before they are used.
 */
#include "dormant/items/KwCreaseData.h"

#include "imaging/brushes/DataItemStorage.h"

#include <cstdint>

void KwCreaseData::saveToSet (KwPropertySet& parent, const juce::String& key) const
{
    KwPropertySet child;
    child.setIntValue ("mCreaseType", mCreaseType);
    DataItemStorage::setDouble (child, "mDepth", mDepth);
    DataItemStorage::setDouble (child, "mWidth", mWidth);
    child.setIntValue ("mWayup", mWayup);
    DataItemStorage::setDouble (child, "mFrequency", mFrequency);
    child.setIntValue ("mSeed", mSeed);
    DataItemStorage::setDouble (child, "mUneven", mUneven);
    DataItemStorage::setDouble (child, "mBumps", mBumps);
    DataItemStorage::storeChildSet (parent, key, child);
}

void KwCreaseData::loadFromSet (const KwPropertySet& parent, const juce::String& key)
{
    const auto child = DataItemStorage::readChildSet (parent, key);

    // Without a child set every field keeps its value. Once one is found all eight are replaced,
    // with 0 for a key it lacks.
    if (! child.has_value())
        return;

    mCreaseType = child->getIntValue ("mCreaseType", 0);
    mDepth = DataItemStorage::getFloat (*child, "mDepth", 0.0f);
    mWidth = DataItemStorage::getFloat (*child, "mWidth", 0.0f);
    mWayup = child->getIntValue ("mWayup", 0);
    mFrequency = DataItemStorage::getFloat (*child, "mFrequency", 0.0f);
    mSeed = child->getIntValue ("mSeed", 0);
    mUneven = DataItemStorage::getFloat (*child, "mUneven", 0.0f);
    mBumps = DataItemStorage::getFloat (*child, "mBumps", 0.0f);
}

void configureCreaseNoise (KwCreaseData& crease, const KwSegment& segment)
{
    // Built from the two ends alone, so derived values already held by the caller's segment play
    // no part and that segment stays unchanged.
    KwSegment s (segment.mPt1, segment.mPt2);
    s.updateGeometry();

    auto& g = crease.geometry;
    g.length = s.length;
    g.inverseLength = s.inverseLength;
    g.sign = crease.mWayup != 0 ? 1.0f : -1.0f;
    g.unitX = s.unitX;
    g.unitY = s.unitY;
    g.normalX = -s.unitY;
    g.normalY = s.unitX;

    // The unsigned product wraps where a signed one would overflow with undefined behaviour; an
    // mSeed of -1 still gives -34.
    const auto seed = static_cast<std::int32_t> (static_cast<std::uint32_t> (crease.mSeed) * 34u);
    crease.noise.init (seed);
    crease.noise.setScale (crease.mFrequency / 25.0f * 0.5f);
    crease.noise.setDetail (1.0f);
    crease.noise.setSevenOctaves();
}
