/*
 * Tests points against a rotated ellipse, renders soft-edged dithered masks of one or more
 * ellipses, and finds their handles and boxes. Rendering first refreshes the cached sines, cosines
 * and inverse radii, then copies them with the random state into a MaskFrame that the row bands
 * only read. Each row is computed from that frame and its own row number, so bands can run in
 * parallel without sharing mutable state. Handles and corners work from the orientation directly
 * and do not need the cached terms.
 */
#include "dormant/items/KwEllipse.h"

#include "dormant/items/GeometryHelpers.h"
#include "imaging/pixels/MaskRows.h"
#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace
{
    constexpr double minimumRadius = 0.001;

    double inverseRadius (float r) noexcept
    {
        // The sign of a radius is dropped. A radius that is tiny, NaN or infinite counts as 0.001,
        // so the inverse never exceeds 1000 and no division by 0 occurs.
        const double size = std::abs (static_cast<double> (r));
        return 1.0 / (size >= minimumRadius && std::isfinite (size) ? size : minimumRadius);
    }
}

KwEllipse::KwEllipse (const KwStrokePoint& c, const KwStrokePoint& r, double theta, double inner) noexcept
    : center (c), radii (r), orientation (theta), innerFraction (inner)
{
    computeEllipseTerms();
}

void KwEllipse::computeEllipseTerms() noexcept
{
    cosA = std::cos (orientation);
    sinA = std::sin (orientation);
    cosNegA = std::cos (-orientation);
    sinNegA = std::sin (-orientation);
    inverseRadiusX = inverseRadius (radii.x);
    inverseRadiusY = inverseRadius (radii.y);
}

double KwEllipse::ellipticalDistance (const KwStrokePoint& point) const noexcept
{
    double a = static_cast<double> (point.x) - center.x;
    double b = static_cast<double> (point.y) - center.y;

    if (orientation != 0.0)
    {
        const double ra = a * cosA + b * sinA;
        b = b * cosA - a * sinA;
        a = ra;
    }

    const double sb = b * inverseRadiusY, sa = a * inverseRadiusX;
    return std::sqrt (sb * sb + sa * sa);
}

bool KwEllipse::isInsideEllipse (const KwStrokePoint& point) const noexcept
{
    // The cap of 0.999 keeps the divisor 1 - inner above 0. The result turns on v staying below 1,
    // so a point on the rim counts as outside and the inner fraction does not move that limit.
    const double inner = std::isnan (innerFraction) ? 0.0 : std::min (innerFraction, 0.999);
    const double v = std::clamp ((ellipticalDistance (point) - inner) / (1.0 - inner), 0.0, 1.0);
    return 1.0 - v > 0.0;
}

namespace
{
    /** What the pixel loop of an ellipse mask reads, copied out of the ellipse. */
    struct MaskFrame
    {
        double inner, fadeWidth, cx, cy, c, s, ix, iy;
        bool rotated, invert;
        RenderRandom dither;

        /** Half the width and height of a box around the ellipse, a pixel larger on each side;
            NaN when the values are not finite (every pixel then takes the full path).
        */
        double halfWidth, halfHeight;
    };

    /** Row i of an ellipse mask into out (width bytes). */
    void renderMaskRow (const MaskFrame& frame, int i, int width, std::uint8_t* __restrict out) noexcept
    {
        // Copied into locals: the byte stores could otherwise alias what the pixel loop reads.
        const double inner = frame.inner, fadeWidth = frame.fadeWidth, cx = frame.cx;
        const double c = frame.c, s = frame.s, ix = frame.ix, iy = frame.iy;
        const bool rotated = frame.rotated, invert = frame.invert;
        // Deriving the stream from the row number gives a row the same dither whichever band
        // renders it, and leaves the shared frame untouched.
        RenderRandom dither = frame.dither.stream (static_cast<std::uint64_t> (i));
        const double b0 = static_cast<double> (i) - frame.cy;
        std::uint64_t bits = 0;

        // One 64-bit draw dithers four pixels, 16 bits each (r from 0 to 65535 / 65536); the
        // value lies in -1.5 .. 256.5, so limiting the truncated int is branch-free.
        const auto put = [&] (int j, double w)
        {
            // The bits are refilled at every fourth column, so put must be called for each j from
            // 0 upwards without gaps; this is why the flat areas go through it too. With w = 0.5
            // the value runs from 126 to just under 129, giving bytes 126 to 128.
            if ((j & 3) == 0)
                bits = dither.nextBits();

            const float r = static_cast<float> (bits & 0xffff) * (1.0f / 65536.0f);
            bits >>= 16;
            const double value = static_cast<double> ((r - 0.5f) * 3.0f) + w * 255.0;
            out[j] = static_cast<std::uint8_t> (std::min (std::max (static_cast<int> (value), 0), 255));
        };

        // Outside the box the pixels are outside the rim: v is 1 there whatever the rounding.
        int first = 0, end = width;

        if (! std::isnan (frame.halfWidth) && ! std::isnan (frame.halfHeight))
        {
            // The whole row lies above or below the box, so the first loop below fills it and the
            // other two do nothing.
            if (std::abs (b0) > frame.halfHeight)
                first = end = width;
            else
            {
                // Limiting to the row before the conversion keeps a far-off centre from
                // overflowing the int. With cx = 50 and halfWidth = 11 in a wide enough row,
                // columns 39 to 61 take the full path.
                first = static_cast<int> (std::clamp (std::floor (cx - frame.halfWidth), 0.0, static_cast<double> (width)));
                end = static_cast<int> (std::clamp (std::ceil (cx + frame.halfWidth) + 1.0, static_cast<double> (first), static_cast<double> (width)));
            }
        }

        // The mask is 0 in the core and full outside the rim; invert swaps the two.
        const double outsideW = invert ? 0.0 : 1.0;

        for (int j = 0; j < first; ++j)
            put (j, outsideW);

        for (int j = first; j < end; ++j)
        {
            double a = static_cast<double> (j) - cx;
            double b = b0;

            if (rotated)
            {
                const double ra = a * c + b * s;
                b = b * c - a * s;
                a = ra;
            }

            const double sb = b * iy, sa = a * ix;
            const double q = sb * sb + sa * sa;
            double w = 1.0;

            // Beyond the rim v clamps to 1 whatever the rounding, so the root is not needed.
            if (q < 1.0)
            {
                // v runs from 0 at the inner fraction to 1 at the rim, and the cubic flattens both
                // ends of the fade. With inner = 0.5 and q = 0.5625 the root is 0.75, so v = 0.5
                // and w = 0.5.
                const double v = std::min (std::max ((std::sqrt (q) - inner) / fadeWidth, 0.0), 1.0);
                w = (3.0 - 2.0 * v) * v * v;
            }

            put (j, invert ? 1.0 - w : w);
        }

        for (int j = end; j < width; ++j)
            put (j, outsideW);
    }

    /** The mask frame of an ellipse whose derived values are current; random is advanced once. */
    MaskFrame maskFrameOf (const KwEllipse& e, bool invert, RenderRandom& random) noexcept
    {
        const double inner = std::isnan (e.innerFraction) ? 0.0 : std::min (e.innerFraction, 0.999);
        const double rx = 1.0 / e.inverseRadiusX, ry = 1.0 / e.inverseRadiusY;
        const double c = e.cosA, s = e.sinA;
        const bool rotated = e.orientation != 0.0;
        // This is the extent of a rotated ellipse along the picture axes: radii 30 and 10 at a
        // quarter turn give a half width of about 10 + 1 and a half height of about 30 + 1.
        // Inverting the cached inverses carries over the sign and minimum rules of inverseRadius.
        double halfWidth = (rotated ? std::sqrt (rx * rx * c * c + ry * ry * s * s) : rx) + 1.0;
        double halfHeight = (rotated ? std::sqrt (rx * rx * s * s + ry * ry * c * c) : ry) + 1.0;

        if (! std::isfinite (halfWidth) || ! std::isfinite (halfHeight) || ! std::isfinite (e.center.x) || ! std::isfinite (e.center.y))
            halfWidth = halfHeight = std::numeric_limits<double>::quiet_NaN();

        const MaskFrame frame { inner, 1.0 - inner, e.center.x, e.center.y, c, s, e.inverseRadiusX, e.inverseRadiusY,
                                rotated, invert, random, halfWidth, halfHeight };
        // Must follow the copy into the frame: the next frame then starts from a different state
        // and gets its own dither.
        random.nextBits();
        return frame;
    }
}

void KwEllipse::renderEllipseMask (KwImageAlphaByte& mask, bool invert, RenderRandom& random) noexcept
{
    computeEllipseTerms();
    const auto frame = maskFrameOf (*this, invert, random);
    const int width = mask.getWidth();

    ParallelRows::run (mask.getHeight(), [&mask, &frame, width] (int, int y0, int y1)
    {
        for (int i = y0; i < y1; ++i)
            renderMaskRow (frame, i, width, mask.getRowPointer (i));
    }, KwImageAlphaByte::bandsForRows (mask.getHeight()));
}

void KwEllipse::rescaleEllipse (const KwStrokePoint& newSize, const KwStrokePoint& oldSize) noexcept
{
    rescalePoint (center, newSize, oldSize, RescaleMode::stretch);
    rescalePoint (radii, newSize, oldSize, RescaleMode::stretch);
}

// The forward turn that ellipticalDistance undoes: at a quarter turn, local (10, 0) lands 10 along
// y from the centre.
KwStrokePoint KwEllipse::localToPicture (double a, double b) const noexcept
{
    if (orientation == 0.0)
        return { static_cast<float> (center.x + a), static_cast<float> (center.y + b) };

    const double c = std::cos (orientation), s = std::sin (orientation);
    return { static_cast<float> (center.x + (a * c - b * s)), static_cast<float> (center.y + (a * s + b * c)) };
}

KwStrokePoint KwEllipse::ellipseHandle (int index) const noexcept
{
    const double rx = radii.x, ry = radii.y;

    switch (index)
    {
        case 0:  return localToPicture (0.0, -ry);
        case 1:  return localToPicture (rx, 0.0);
        case 2:  return localToPicture (0.0, ry);
        case 3:  return localToPicture (-rx, 0.0);
        default: return {};
    }
}

KwStrokePoint KwEllipse::ellipseCorner (int index) const noexcept
{
    const double rx = radii.x, ry = radii.y;
    // Bit 0 picks the side in x and the upper bit the side in y, so the corners run row by row,
    // not around the outline.
    return localToPicture ((index & 1) != 0 ? rx : -rx, index < 2 ? -ry : ry);
}

KwFloatRect KwEllipse::ellipseBoundingBox() const noexcept
{
    // All four corners are needed because any of them can be outermost after rotation. The box
    // encloses the rotated rectangle around the ellipse, so it can be larger than the ellipse
    // itself.
    return wholePixelBox ({ ellipseCorner (0), ellipseCorner (1), ellipseCorner (2), ellipseCorner (3) });
}

bool renderEllipses (KwImageAlphaByte& mask, const std::vector<KwEllipse>& ellipses, bool invert, RenderRandom& random)
{
    if (ellipses.empty() || ! mask.isValid())
        return true;

    std::vector<MaskFrame> frames;
    frames.reserve (ellipses.size());

    // Each ellipse is copied, so the caller's radii stay as they are. The terms must be computed
    // after the enlargement: a radius of 100 with inner fraction 0.5 fades from 60 to 120. Frames
    // are made in list order, which fixes the random state each one receives.
    for (auto e : ellipses)
    {
        e.radii.x *= 1.2f;
        e.radii.y *= 1.2f;
        e.computeEllipseTerms();
        frames.push_back (maskFrameOf (e, invert, random));
    }

    const int width = mask.getWidth();

    if (frames.size() == 1)
    {
        ParallelRows::run (mask.getHeight(), [&] (int, int y0, int y1)
        {
            for (int i = y0; i < y1; ++i)
                renderMaskRow (frames.front(), i, width, mask.getRowPointer (i));
        }, KwImageAlphaByte::bandsForRows (mask.getHeight()));

        return true;
    }

    // Each ellipse's row is merged at once, byte for byte as a whole mask of it merged with
    // KwImageAlphaByte::unionWith would be, in list order.
    std::atomic<bool> failed { false };

    // A band has its own scratch row, since bands may run at the same time.
    ParallelRows::run (mask.getHeight(), [&] (int, int y0, int y1)
    {
        std::vector<std::uint8_t> single;

        try
        {
            single.resize (static_cast<std::size_t> (width));
        }
        catch (const std::bad_alloc&)
        {
            // The exception is caught inside the band and reported through the atomic flag. This
            // band's rows stay unmerged while others may finish, so a false result can leave the
            // mask partly rendered.
            failed = true;
            return;
        }

        for (int i = y0; i < y1; ++i)
        {
            std::uint8_t* __restrict v = mask.getRowPointer (i);
            const std::uint8_t* __restrict o = single.data();

            for (const auto& frame : frames)
            {
                renderMaskRow (frame, i, width, single.data());
                MaskRows::unionRow (v, o, width);
            }
        }
    }, KwImageAlphaByte::bandsForRows (mask.getHeight()));

    return ! failed;
}
