/*
 * Provides the float planes and noise functions from which textures are built. Integer hashes give
 * each lattice point a repeatable value; lattice noise blends these, and fractal noise sums
 * several turned layers of it. The plane functions add such noise, blur, resize, shade or rescale,
 * mostly row by row through forRows. Noise depends only on position and seed, never on earlier
 * calls, so rows may be computed in any order with the same result.
 */
#include "Fields.h"

#include <algorithm>
#include <cmath>

namespace AssetGen
{
    Plane::Plane (int w, int h, float fill)
        : width (w), height (h), values (static_cast<std::size_t> (w) * static_cast<std::size_t> (h), fill)
    {
    }

    // Coordinates outside the plane read the nearest edge pixel, so callers can look at neighbours
    // without checking borders. The plane must hold at least one pixel.
    float Plane::at (int x, int y) const noexcept
    {
        x = std::clamp (x, 0, width - 1);
        y = std::clamp (y, 0, height - 1);
        return row (y)[x];
    }

    // Bilinear reading between the four surrounding pixels, with the position first clamped to the
    // plane. x = 2.25 takes three quarters of column 2 and one quarter of column 3.
    float Plane::sample (float x, float y) const noexcept
    {
        x = std::clamp (x, 0.0f, static_cast<float> (width - 1));
        y = std::clamp (y, 0.0f, static_cast<float> (height - 1));
        const int x0 = static_cast<int> (x);
        const int y0 = static_cast<int> (y);
        // In the last column there is no right-hand neighbour, so the pixel is blended with itself
        // instead of reading past the row.
        const int x1 = std::min (x0 + 1, width - 1);
        const int y1 = std::min (y0 + 1, height - 1);
        const float fx = x - static_cast<float> (x0);
        const float fy = y - static_cast<float> (y0);
        const float top = lerp (row (y0)[x0], row (y0)[x1], fx);
        const float bottom = lerp (row (y1)[x0], row (y1)[x1], fx);
        return lerp (top, bottom, fy);
    }

    std::uint32_t hash3 (std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept
    {
        // Each input has its own odd multiplier, so swapping x and y gives a different value. The
        // shifts and multiplications after it spread every input bit over the whole result, so
        // neighbouring cells look unrelated.
        std::uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ c * 0xcb1ab31fu;
        h ^= h >> 16;
        h *= 0x7feb352du;
        h ^= h >> 15;
        h *= 0x846ca68bu;
        h ^= h >> 16;
        return h;
    }

    std::uint64_t Rng::next() noexcept
    {
        // This is the SplitMix64 generator. The state only steps by an odd constant, so it passes
        // through all 64-bit values before repeating, and a seed of zero works as well as another.
        // The lines below scramble a copy, not the state.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    float smoothstep (float edge0, float edge1, float x) noexcept
    {
        // The edges must differ, since their distance is the divisor. Outside them the result is
        // flat at 0 or 1. A quarter of the way in, t = 0.25 gives 0.156.
        const float t = clamp01 ((x - edge0) / (edge1 - edge0));
        return t * t * (3.0f - 2.0f * t);
    }

    //==============================================================================
    float LatticeNoise::sample (float x, float y) const noexcept
    {
        const float px = x * inverseCell;
        const float py = y * inverseCell;
        // floor, not truncation, keeps the fraction between 0 and 1 for negative positions, which
        // the turned octaves produce: -0.25 lies in cell -1 at 0.75.
        const float cx = std::floor (px);
        const float cy = std::floor (py);
        const float fx = px - cx;
        const float fy = py - cy;
        // Going through a signed integer gives negative cells a defined wrapped value. Cell -1
        // becomes the largest unsigned number, and adding 1 wraps to 0, so adjoining cells still
        // share their corners.
        const auto ix = static_cast<std::uint32_t> (static_cast<std::int32_t> (cx));
        const auto iy = static_cast<std::uint32_t> (static_cast<std::int32_t> (cy));
        // These weights have zero slope at the cell borders, which hides the creases that plain
        // linear blending would show.
        const float sx = fx * fx * (3.0f - 2.0f * fx);
        const float sy = fy * fy * (3.0f - 2.0f * fy);
        const float a = hashUnit (ix, iy, seed);
        const float b = hashUnit (ix + 1, iy, seed);
        const float c = hashUnit (ix, iy + 1, seed);
        const float d = hashUnit (ix + 1, iy + 1, seed);
        return lerp (lerp (a, b, sx), lerp (c, d, sx), sy);
    }

    FractalNoise::FractalNoise (float baseCell, int octaves, float persistence, std::uint32_t seed)
    {
        float cell = baseCell;
        float amplitude = 1.0f;
        float total = 0.0f;

        for (int i = 0; i < octaves; ++i)
        {
            layers.emplace_back (cell, hash3 (seed, static_cast<std::uint32_t> (i), 0x51ed27u));
            amplitudes.push_back (amplitude);
            total += amplitude;
            // Slightly less than half, so the cell borders of successive octaves do not fall on
            // each other.
            cell *= 0.4871f;
            amplitude *= persistence;
        }

        // Makes the weights sum to 1, so the result keeps the range of a single layer whatever the
        // octave count. Four octaves at persistence 0.55 total about 2.02, so the first weighs
        // about 0.495.
        for (auto& a : amplitudes)
            a /= total;
    }

    float FractalNoise::sample (float x, float y) const noexcept
    {
        float sum = 0.0f;

        // Each octave is turned by a further ~37 degrees so that lattice axes never line up.
        float c = 1.0f, s = 0.0f;
        constexpr float stepCos = 0.7986355f, stepSin = 0.6018150f;

        for (std::size_t i = 0; i < layers.size(); ++i)
        {
            // Turning alone would leave the origin fixed, with a lattice point of every octave on
            // it. The shift per octave moves them apart.
            const float rx = x * c - y * s + static_cast<float> (i) * 113.7f;
            const float ry = x * s + y * c + static_cast<float> (i) * 71.3f;
            sum += layers[i].sample (rx, ry) * amplitudes[i];
            // The new cosine waits in nc, because the sine on the next line still needs the old
            // one.
            const float nc = c * stepCos - s * stepSin;
            s = c * stepSin + s * stepCos;
            c = nc;
        }

        return sum;
    }

    //==============================================================================
    void addNoise (Plane& plane, const FractalNoise& noise, float amplitude, float scale)
    {
        // Subtracting 0.5 centres the noise, so the plane's average hardly moves and amplitude is
        // the full swing: 1.0 adds about -0.5 to 0.5. A larger scale makes the features smaller.
        forRows (plane.height, [&] (int y)
        {
            float* out = plane.row (y);
            const float fy = static_cast<float> (y) * scale;

            for (int x = 0; x < plane.width; ++x)
                out[x] += amplitude * (noise.sample (static_cast<float> (x) * scale, fy) - 0.5f);
        });
    }

    void addCoarseNoise (Plane& plane, const FractalNoise& noise, float amplitude, int factor)
    {
        // One grid point every factor pixels, plus one beyond the end for interpolation. Width
        // 1500 with factor 4 gives 376 points: pixel 1499 falls at 374.75 and needs points 374 and
        // 375. Detail finer than factor pixels is lost, so this suits noise with large cells.
        const int cw = (plane.width + factor - 1) / factor + 1;
        const int ch = (plane.height + factor - 1) / factor + 1;
        Plane coarse (cw, ch);
        const float step = static_cast<float> (factor);

        forRows (ch, [&] (int y)
        {
            float* out = coarse.row (y);
            for (int x = 0; x < cw; ++x)
                out[x] = amplitude * (noise.sample (static_cast<float> (x) * step, static_cast<float> (y) * step) - 0.5f);
        });

        const float inverse = 1.0f / step;

        forRows (plane.height, [&] (int y)
        {
            float* out = plane.row (y);
            const float fy = static_cast<float> (y) * inverse;

            for (int x = 0; x < plane.width; ++x)
                out[x] += coarse.sample (static_cast<float> (x) * inverse, fy);
        });
    }

    void addWhiteNoise (Plane& plane, std::uint32_t seed, float amplitude)
    {
        forRows (plane.height, [&] (int y)
        {
            float* out = plane.row (y);

            // Each pixel hashes its own coordinates with no blending between neighbours, which
            // gives a fine, hard grain.
            for (int x = 0; x < plane.width; ++x)
                out[x] += amplitude * (hashUnit (static_cast<std::uint32_t> (x), static_cast<std::uint32_t> (y), seed) - 0.5f);
        });
    }

    namespace
    {
        void blurRows (Plane& plane, int radius)
        {
            const float scale = 1.0f / static_cast<float> (2 * radius + 1);

            forRows (plane.height, [&] (int y)
            {
                float* row = plane.row (y);
                const int w = plane.width;
                // The row is overwritten as the window moves, while the sum still needs original
                // values behind it, so they are copied first.
                std::vector<float> source (row, row + w);
                auto src = [&] (int x) { return source[static_cast<std::size_t> (std::clamp (x, 0, w - 1))]; };

                // Held in double, because thousands of additions and subtractions in float would
                // drift visibly along a row.
                double sum = 0.0;
                for (int k = -radius; k <= radius; ++k)
                    sum += src (k);

                for (int x = 0; x < w; ++x)
                {
                    row[x] = static_cast<float> (sum) * scale;
                    // Slides the window by one pixel, so the cost does not grow with the radius.
                    // With radius 1 at x = 5, the window 4 to 6 becomes 5 to 7 by adding 7 and
                    // dropping 4.
                    sum += src (x + radius + 1) - src (x - radius);
                }
            });
        }

        void blurColumns (Plane& plane, int radius)
        {
            constexpr int stripeWidth = 64;
            // Columns are handled in stripes of 64, so memory is read along rows and the sums fit
            // a small fixed array. Width 1500 makes 24 stripes, the last one 28 columns wide. Each
            // stripe writes only its own columns.
            const int stripes = (plane.width + stripeWidth - 1) / stripeWidth;
            const float scale = 1.0f / static_cast<float> (2 * radius + 1);
            // All stripes read from this copy, since the plane itself is changed while the sums
            // still need the old rows.
            const Plane source = plane;

            forRows (stripes, [&] (int stripe)
            {
                const int x0 = stripe * stripeWidth;
                const int x1 = std::min (plane.width, x0 + stripeWidth);
                const int h = plane.height;
                double sums[stripeWidth] {};
                auto src = [&] (int x, int y) { return source.row (std::clamp (y, 0, h - 1))[x]; };

                for (int x = x0; x < x1; ++x)
                    for (int k = -radius; k <= radius; ++k)
                        sums[x - x0] += src (x, k);

                for (int y = 0; y < h; ++y)
                {
                    float* out = plane.row (y);

                    for (int x = x0; x < x1; ++x)
                    {
                        out[x] = static_cast<float> (sums[x - x0]) * scale;
                        sums[x - x0] += src (x, y + radius + 1) - src (x, y - radius);
                    }
                }
            });
        }
    }

    void boxBlur (Plane& plane, int radius, int passes)
    {
        // A radius of zero or less leaves the plane unchanged. Several passes of the flat window
        // approach a Gaussian blur.
        if (radius <= 0)
            return;

        for (int p = 0; p < passes; ++p)
        {
            blurRows (plane, radius);
            blurColumns (plane, radius);
        }
    }

    Plane resized (const Plane& source, int width, int height)
    {
        Plane out (width, height);
        const float sx = static_cast<float> (source.width) / static_cast<float> (width);
        const float sy = static_cast<float> (source.height) / static_cast<float> (height);

        forRows (height, [&] (int y)
        {
            float* row = out.row (y);
            // Matches pixel centres, not corners, so the picture does not shift. Halving a
            // 100-pixel side puts output pixel 0 at source position 0.5, midway between the first
            // two pixels. Only the four nearest pixels are read, however strong the reduction.
            const float fy = (static_cast<float> (y) + 0.5f) * sy - 0.5f;

            for (int x = 0; x < width; ++x)
                row[x] = source.sample ((static_cast<float> (x) + 0.5f) * sx - 0.5f, fy);
        });

        return out;
    }

    void fillCellular (Plane& plane, float cellSize, std::uint32_t seed)
    {
        const float inverse = 1.0f / cellSize;
        // The jittered point of every cell, with a border of one cell all round.
        const int cellsX = static_cast<int> (static_cast<float> (plane.width) * inverse) + 3;
        // The three extra cells cover the border before, the border after and a partly filled last
        // cell. With a height of 100 and cells of 30 there are 6; the last row falls in index 4
        // and its search ends at 5.
        const int cellsY = static_cast<int> (static_cast<float> (plane.height) * inverse) + 3;
        std::vector<float> pointX (static_cast<std::size_t> (cellsX * cellsY));
        std::vector<float> pointY (pointX.size());

        for (int j = 0; j < cellsY; ++j)
            for (int i = 0; i < cellsX; ++i)
            {
                // Index 0 holds cell -1, which wraps to a large unsigned number; the hash accepts
                // it like any other.
                const auto ui = static_cast<std::uint32_t> (i - 1);
                const auto uj = static_cast<std::uint32_t> (j - 1);
                const auto k = static_cast<std::size_t> (j * cellsX + i);
                pointX[k] = static_cast<float> (i - 1) + hashUnit (ui, uj, seed);
                // The altered seed gives the vertical offset its own values; with the same seed
                // all points would sit on the cell diagonals.
                pointY[k] = static_cast<float> (j - 1) + hashUnit (ui, uj, seed ^ 0x9e3779b9u);
            }

        forRows (plane.height, [&] (int y)
        {
            float* out = plane.row (y);
            const float py = (static_cast<float> (y) + 0.5f) * inverse;
            const int cy = static_cast<int> (py) + 1;

            for (int x = 0; x < plane.width; ++x)
            {
                const float px = (static_cast<float> (x) + 0.5f) * inverse;
                const int cx = static_cast<int> (px) + 1;
                // Squared distance in cell units. The point in the pixel's own cell is nearer than
                // this, at most 2 when squared, so the start value is always replaced.
                float best = 4.0f;

                for (int j = cy - 1; j <= cy + 1; ++j)
                {
                    const auto base = static_cast<std::size_t> (j * cellsX);

                    for (int i = cx - 1; i <= cx + 1; ++i)
                    {
                        const float dx = pointX[base + static_cast<std::size_t> (i)] - px;
                        const float dy = pointY[base + static_cast<std::size_t> (i)] - py;
                        best = std::min (best, dx * dx + dy * dy);
                    }
                }

                out[x] = std::sqrt (best);
            }
        });
    }

    Plane shade (const Plane& height, float strength)
    {
        Plane out (height.width, height.height);

        forRows (height.height, [&] (int y)
        {
            float* row = out.row (y);

            for (int x = 0; x < height.width; ++x)
            {
                const float dx = height.at (x + 1, y) - height.at (x - 1, y);
                const float dy = height.at (x, y + 1) - height.at (x, y - 1);
                // Slopes rising to the right or downwards come out brighter than 1, falling ones
                // darker, and flat ground is exactly 1. The factor 0.7071 projects onto the
                // diagonal. Strength 2 with dx = 0.1 and dy = 0 gives about 1.14.
                row[x] = 1.0f + strength * 0.7071f * (dx + dy);
            }
        });

        return out;
    }

    void normalise (Plane& plane, float lo, float hi)
    {
        if (plane.values.empty())
            return;

        const auto [mn, mx] = std::minmax_element (plane.values.begin(), plane.values.end());
        // Copied out before the rows are rewritten, because the iterators point into the very
        // values being changed.
        const float minimum = *mn;
        const float range = *mx - minimum;
        // A plane of one constant value has no range to stretch, so the scale becomes 0 and every
        // pixel ends at lo instead of dividing by zero. Otherwise values from 2 to 6 mapped to 0
        // to 1 turn 3 into 0.25.
        const float scale = range > 0.0f ? (hi - lo) / range : 0.0f;

        forRows (plane.height, [&] (int y)
        {
            float* row = plane.row (y);

            for (int x = 0; x < plane.width; ++x)
                row[x] = lo + (row[x] - minimum) * scale;
        });
    }
}
