#pragma once

#include <cstdint>
#include <vector>

/** The float planes and noise the material generator draws with.

    Everything is a pure function of its seed and the pixel position, and every threaded pass
    works in row bands whose rows do not depend on each other, so the pictures come out
    byte-identical on any machine and with any thread count.
*/
namespace AssetGen
{
    /** A width x height plane of floats, rows top to bottom. */
    struct Plane
    {
        int width = 0;
        int height = 0;
        std::vector<float> values;

        Plane() = default;
        Plane (int w, int h, float fill = 0.0f);

        float* row (int y) noexcept             { return values.data() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width); }
        const float* row (int y) const noexcept { return values.data() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width); }

        /** The value at (x, y) with the coordinates clamped into the plane. */
        float at (int x, int y) const noexcept;

        /** Bilinear sample at (x, y) in pixel units, clamped at the borders. */
        float sample (float x, float y) const noexcept;
    };

    /** A well-mixed 32-bit hash of three values. */
    std::uint32_t hash3 (std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept;

    /** hash3 mapped to 0 (inclusive) to 1 (exclusive). */
    inline float hashUnit (std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept
    {
        return static_cast<float> (hash3 (a, b, c) >> 8) * (1.0f / 16777216.0f);
    }

    /** A small deterministic generator for choices made per material (not per pixel). */
    class Rng
    {
    public:
        explicit Rng (std::uint64_t seed) noexcept : state (seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
        std::uint64_t next() noexcept;
        /** 0 (inclusive) to 1 (exclusive). */
        float unit() noexcept { return static_cast<float> (next() >> 40) * (1.0f / 16777216.0f); }
        float range (float lo, float hi) noexcept { return lo + (hi - lo) * unit(); }
        int integer (int lo, int hiInclusive) noexcept { return lo + static_cast<int> (next() % static_cast<std::uint64_t> (hiInclusive - lo + 1)); }

    private:
        std::uint64_t state;
    };

    /** Smooth value noise on a lattice of cellSize pixels: hashed values 0 to 1 at the lattice
        points, interpolated with the smoothstep. sample() takes pixel coordinates.
    */
    class LatticeNoise
    {
    public:
        LatticeNoise (float cellSize, std::uint32_t noiseSeed) noexcept : inverseCell (1.0f / cellSize), seed (noiseSeed) {}
        float sample (float x, float y) const noexcept;

    private:
        float inverseCell;
        std::uint32_t seed;
    };

    /** Sum of octaves of LatticeNoise: cell sizes shrink by 2 (with a small irrational twist so
        the lattices never line up), amplitudes by persistence; normalised to 0..1 around 0.5.
    */
    class FractalNoise
    {
    public:
        FractalNoise (float baseCell, int octaves, float persistence, std::uint32_t seed);
        float sample (float x, float y) const noexcept;

    private:
        std::vector<LatticeNoise> layers;
        std::vector<float> amplitudes;
    };

    /** Runs fn (y) for every row of a plane of the given height, in parallel bands. */
    template <typename Fn>
    void forRows (int height, Fn&& fn);

    /** plane += amplitude x (noise(x, y) - 0.5) over every pixel (x, y scaled by `scale`). */
    void addNoise (Plane& plane, const FractalNoise& noise, float amplitude, float scale = 1.0f);

    /** addNoise computed on a grid `factor` times coarser and added bilinearly enlarged: for
        noise whose finest octave spans many pixels.
    */
    void addCoarseNoise (Plane& plane, const FractalNoise& noise, float amplitude, int factor);

    /** plane += amplitude x (white noise - 0.5), one independent value a pixel. */
    void addWhiteNoise (Plane& plane, std::uint32_t seed, float amplitude);

    /** Box blur of the given radius in both directions, repeated `passes` times (3 passes are
        close to a Gaussian of sigma radius x 1.0). Edges are clamped.
    */
    void boxBlur (Plane& plane, int radius, int passes);

    /** The plane resized bilinearly to width x height (pixel centres aligned). */
    Plane resized (const Plane& source, int width, int height);

    /** F1 cellular noise: the distance, in cells, from each pixel to the nearest of the
        jittered points of a grid of cellSize pixels (0 at a point, about 0.5 to 1 between).
    */
    void fillCellular (Plane& plane, float cellSize, std::uint32_t seed);

    /** Lambert shading of a height map lit from the upper left: 1 + strength x (slope toward
        the light). Returns a new plane.
    */
    Plane shade (const Plane& height, float strength);

    /** Scales and offsets so that the plane's values span lo..hi (percentile-free, min/max). */
    void normalise (Plane& plane, float lo, float hi);

    float smoothstep (float edge0, float edge1, float x) noexcept;
    inline float lerp (float a, float b, float t) noexcept { return a + (b - a) * t; }
    inline float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}

#include "Fields.inl"
