/*
 * Holds a stroke's values, scales them to a new picture size and converts them to and from a child
 * property set. saveToSet and loadFromSet wrap writeStrokeKeys and readStrokeKeys, which must
 * agree on key names and number forms. New strokes start from one process-wide default opacity,
 * which loading then overwrites.
 */
#include "imaging/brushes/KwStroke.h"

#include "imaging/brushes/DataItemStorage.h"
#include "imaging/brushes/PointListBlob.h"
#include "imaging/pixels/PixelColour.h"

#include <atomic>
#include <cmath>

namespace
{
    // Relaxed access is enough because the number stands alone: no other data is published through
    // it.
    std::atomic<float> defaultStrokeOpacity { 1.0f };
}

float KwStroke::getDefaultOpacity() noexcept
{
    return defaultStrokeOpacity.load (std::memory_order_relaxed);
}

void KwStroke::setDefaultOpacity (float newOpacity) noexcept
{
    defaultStrokeOpacity.store (newOpacity, std::memory_order_relaxed);
}

KwStroke::KwStroke (std::vector<KwStrokePoint>& pointsToTake, std::uint32_t colorToUse)
    : points (std::move (pointsToTake)),
      color (colorToUse),
      opacity (getDefaultOpacity())
{
    // The constructor consumes its argument, so the caller finds an empty list whatever state the
    // move left.
    pointsToTake.clear();
}

KwStroke::KwStroke()
    : opacity (getDefaultOpacity())
{
}

bool KwStroke::rescaleFactors (const KwStrokePoint& newSize, const KwStrokePoint& oldSize, float& fx, float& fy) noexcept
{
    // Both factors are written even when the result is false, so callers must test the result
    // before using them.
    fx = newSize.x / oldSize.x;
    fy = newSize.y / oldSize.y;
    return std::isfinite (fx) && std::isfinite (fy);
}

void KwStroke::rescale (const KwStrokePoint& newSize, const KwStrokePoint& oldSize)
{
    float fx = 0.0f, fy = 0.0f;

    if (! rescaleFactors (newSize, oldSize, fx, fy))
        return;

    for (auto& p : points)
    {
        p.x *= fx;
        p.y *= fy;
    }

    // The diameter follows the width alone: going from 1000 x 800 to 500 x 800 halves it, from 50
    // to 25, while y positions stay.
    diameter *= fx;
}

void KwStroke::writeStrokeKeys (KwPropertySet& child) const
{
    child.setStringValue ("mLine", writePointList (points));
    child.setIntValue ("mColor.red", PixelColour::red (color));
    child.setIntValue ("mColor.green", PixelColour::green (color));
    child.setIntValue ("mColor.blue", PixelColour::blue (color));
    child.setIntValue ("mColor.alpha", PixelColour::alpha (color));
    // These values are rounded to six significant digits as text, whereas the points above keep
    // their exact float bits.
    DataItemStorage::setDouble (child, "mOpacity", opacity);
    DataItemStorage::setDouble (child, "mDiameter", diameter);
    DataItemStorage::setDouble (child, "mSoftness", softness);
    child.setIntValue ("strokeStyle", strokeStyle);
}

void KwStroke::readStrokeKeys (const KwPropertySet& child)
{
    // The old points are dropped even when the stored text yields none.
    readPointList (child.getValue ("mLine"), points);
    color = PixelColour::pack (DataItemStorage::getByte (child, "mColor.alpha", 255),
                               DataItemStorage::getByte (child, "mColor.red", 255),
                               DataItemStorage::getByte (child, "mColor.green", 255),
                               DataItemStorage::getByte (child, "mColor.blue", 255));
    // A missing opacity loads as 1, not as the shared default the constructors use.
    opacity = DataItemStorage::getFloat (child, "mOpacity", 1.0f);
    diameter = DataItemStorage::getFloat (child, "mDiameter", 50.0f);
    softness = DataItemStorage::getFloat (child, "mSoftness", 1.0f);
    strokeStyle = child.getIntValue ("strokeStyle", 0);
}

void KwStroke::saveToSet (KwPropertySet& parent, const juce::String& key) const
{
    KwPropertySet child;
    writeStrokeKeys (child);
    DataItemStorage::storeChildSet (parent, key, child);
}

void KwStroke::loadFromSet (const KwPropertySet& parent, const juce::String& key)
{
    if (const auto child = DataItemStorage::readChildSet (parent, key))
        readStrokeKeys (*child);
}
