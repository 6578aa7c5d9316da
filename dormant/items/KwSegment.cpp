/*
 * Geometry of a straight segment: distance to a point or another segment, the crossing test, and
 * storing and loading the ends. The distance and crossing methods read mPt1 and mPt2 directly, so
 * they do not depend on updateGeometry having run; only readers of the cached fields do.
 * distanceToSegment tries intersection first and falls back on four distanceToPoint calls.
 */
#include "dormant/items/KwSegment.h"

#include "imaging/brushes/DataItemStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
    /** Coordinates truncated toward zero for the integer crossing test, limited to +-2^19 (far
        beyond any picture; NaN gives 0) so that every product of the test fits 64 bits.
    */
    std::int64_t truncated (float v) noexcept
    {
        // With ends within 2^19, the differences in intersection reach 2^20 and the c terms 2^39,
        // so its numerators stay within 2^60.
        constexpr float limit = 524288.0f;

        if (! (v == v))
            return 0;

        return static_cast<std::int64_t> (std::clamp (v, -limit, limit));
    }

    bool sameSigns (std::int64_t a, std::int64_t b) noexcept
    {
        return (a < 0) == (b < 0);
    }

    float distance (float ax, float ay, float bx, float by) noexcept
    {
        const float dx = ax - bx, dy = ay - by;
        return std::sqrt (dx * dx + dy * dy);
    }
}

void KwSegment::updateGeometry() noexcept
{
    // The end itself changes, not just the cache, so a later saveToSet writes the nudged value:
    // (0, 5) to (10, 5) becomes (0, 5) to (10, 5.01).
    if (mPt2.x == mPt1.x)
        mPt2.x += 0.01f;

    if (mPt2.y == mPt1.y)
        mPt2.y += 0.01f;

    dx = static_cast<double> (mPt2.x) - static_cast<double> (mPt1.x);
    dy = static_cast<double> (mPt2.y) - static_cast<double> (mPt1.y);
    length = std::sqrt (dx * dx + dy * dy);
    unitX = dx / length;
    unitY = dy / length;
    inverseLength = 1.0 / length;
}

float KwSegment::distanceToPoint (const KwStrokePoint& p) const noexcept
{
    const float x1 = mPt1.x, y1 = mPt1.y, x2 = mPt2.x, y2 = mPt2.y;
    const float ex = x2 - x1, ey = y2 - y1;

    // A segment of no length would make the division below 0 / 0.
    if (ex == 0.0f && ey == 0.0f)
        return distance (p.x, p.y, x1, y1);

    // t places the projection of p along the segment, 0 at mPt1 and 1 at mPt2. For (0, 0) to (10,
    // 0) and p = (3, 4), t is 30 / 100 = 0.3, the foot (3, 0) and the distance 4.
    const float t = ((p.y - y1) * ey + (p.x - x1) * ex) / (ex * ex + ey * ey);

    if (t < 0.0f)
        return distance (p.x, p.y, x1, y1);

    if (t > 1.0f)
        return distance (p.x, p.y, x2, y2);

    return distance (p.x, p.y, x1 + t * ex, y1 + t * ey);
}

bool KwSegment::intersection (const KwSegment& other, KwStrokePoint& crossing) const noexcept
{
    const std::int64_t x1 = truncated (mPt1.x), y1 = truncated (mPt1.y);
    const std::int64_t x2 = truncated (mPt2.x), y2 = truncated (mPt2.y);
    const std::int64_t x3 = truncated (other.mPt1.x), y3 = truncated (other.mPt1.y);
    const std::int64_t x4 = truncated (other.mPt2.x), y4 = truncated (other.mPt2.y);

    // a1 x + b1 y + c1 is 0 on this segment's line, and its sign tells the side; r3 and r4 are its
    // values at the other segment's ends.
    const std::int64_t a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
    const std::int64_t r3 = a1 * x3 + b1 * y3 + c1;
    const std::int64_t r4 = a1 * x4 + b1 * y4 + c1;

    // A value of 0 means an end lies on the line, which must not count as a miss.
    if (r3 != 0 && r4 != 0 && sameSigns (r3, r4))
        return false;

    const std::int64_t a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
    const std::int64_t r1 = a2 * x1 + b2 * y1 + c2;
    const std::int64_t r2 = a2 * x2 + b2 * y2 + c2;

    if (r1 != 0 && r2 != 0 && sameSigns (r1, r2))
        return false;

    // This is also 0 when truncation shrinks a segment to a single point.
    const std::int64_t denom = a1 * b2 - a2 * b1;

    if (denom == 0)
        return false;

    // Adding half the divisor away from zero makes the truncating division round to nearest: 10 /
    // 4 becomes 12 / 4 = 3, and -10 / 4 becomes -3.
    const std::int64_t offset = (denom < 0 ? -denom : denom) / 2;
    std::int64_t num = b1 * c2 - b2 * c1;
    const std::int64_t x = (num < 0 ? num - offset : num + offset) / denom;
    num = a2 * c1 - a1 * c2;
    const std::int64_t y = (num < 0 ? num - offset : num + offset) / denom;

    crossing = KwStrokePoint (static_cast<float> (x), static_cast<float> (y));
    return true;
}

float KwSegment::distanceToSegment (const KwSegment& other) const noexcept
{
    KwStrokePoint crossing;

    // The end distances alone would miss a crossing: the diagonals of a 10 x 10 square cross, yet
    // each end is about 7.07 from the other diagonal.
    if (intersection (other, crossing))
        return 0.0f;

    return std::min ({ distanceToPoint (other.mPt2), distanceToPoint (other.mPt1),
                       other.distanceToPoint (mPt2), other.distanceToPoint (mPt1), 65535.0f });
}

void KwSegment::saveToSet (KwPropertySet& parent, const juce::String& key) const
{
    KwPropertySet child;
    DataItemStorage::setDouble (child, "mPt1.x", mPt1.x);
    DataItemStorage::setDouble (child, "mPt1.y", mPt1.y);
    DataItemStorage::setDouble (child, "mPt2.x", mPt2.x);
    DataItemStorage::setDouble (child, "mPt2.y", mPt2.y);
    DataItemStorage::storeChildSet (parent, key, child);
}

void KwSegment::loadFromSet (const KwPropertySet& parent, const juce::String& key)
{
    const auto child = DataItemStorage::readChildSet (parent, key);

    if (! child.has_value())
        return;

    mPt1.x = DataItemStorage::getFloat (*child, "mPt1.x", 0.0f);
    mPt1.y = DataItemStorage::getFloat (*child, "mPt1.y", 0.0f);
    mPt2.x = DataItemStorage::getFloat (*child, "mPt2.x", 0.0f);
    mPt2.y = DataItemStorage::getFloat (*child, "mPt2.y", 0.0f);
}
