#pragma once

#include "imaging/pixels/KwFloatMap.h"

#include <vector>

/** The march behind KwShading::castShadows: a ray from a map pixel climbs towards a light over
    two reliefs, A and B, quantised to whole 255ths so that every comparison is an integer one.
*/
namespace ShadowMarch
{
    /** int(v x 255), truncated; limited to +-2^29 (NaN gives 0) so that differences fit an int. */
    int quantise (float v) noexcept;

    /** Both reliefs quantised, side by side a pixel, with the range of each in tiles of three
        sizes (8, 32 and 128 pixels square on a map of up to 2047 pixels, doubled with every
        doubling of the map beyond it, as the shadows grow with the map).

        Built in fixed row bands; read by any number of marches at once.
    */
    class Relief
    {
    public:
        /** a and b of one size (the caller checks). @throws std::bad_alloc when memory runs out */
        Relief (const KwFloatMap& a, const KwFloatMap& b);

        int getWidth() const noexcept  { return width; }
        int getHeight() const noexcept { return height; }

        /** The quantised A and B of pixel (x, y). */
        const int* at (int x, int y) const noexcept
        {
            return heights.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 2;
        }

        /** The range of quantised A and of quantised B in one tile. */
        struct Range
        {
            int lowestA, highestA, lowestB, highestB;
        };

        /** The tiles of one size. */
        struct Tiles
        {
            int shift = 0, columns = 0, rows = 0;
            std::vector<Range> ranges;

            const Range& at (int x, int y) const noexcept
            {
                return ranges[static_cast<std::size_t> (y >> shift) * static_cast<std::size_t> (columns) + static_cast<std::size_t> (x >> shift)];
            }
        };

        /** The tile sizes, largest first. */
        const Tiles& tiles (int level) const noexcept { return tileLevels[level]; }
        static constexpr int tileLevelCount = 3;

    private:
        int width = 0, height = 0;
        std::vector<int> heights;
        Tiles tileLevels[tileLevelCount];
    };

    /** One light's march: the step (in map pixels a step), the climb a step, the contact and
        far tolerances (quantised), the relief's highest height and quantised lowest height.
    */
    struct Ray
    {
        float dx = 0.0f, dy = 0.0f;
        float climb = 0.0f;
        int tolerance = 0;
        int farTolerance = 0;
        float highest = 0.0f;
        int quantisedLowest = 0;
        int maxSteps = 0;
    };

    /** Whether the ray from map pixel (x, y), starting at height h0, finds a shadow.

        Step k is at (x + k dx, y + k dy) with height h0 + k x climb; it samples A and B there
        (inside the map; outside, the last samples stay). The march stops when the ray is in
        contact (its quantised height within the tolerance of A's or B's sample) while far from
        its start (more than the far tolerance from A and B at the start), when it climbs to the
        highest height, leaves the map, or reaches the step limit. The pixel is shadowed when the
        march stopped in contact, far and more than the tolerance above the lowest height.

        Steps that can end nothing are crossed in one go: those within the far tolerance of the
        start, and those over a tile whose heights all lie more than the tolerance below or
        above the ray; the result is the one step by step gives.
    */
    bool isShadowed (const Ray& ray, const Relief& relief, float h0, int x, int y) noexcept;
}
