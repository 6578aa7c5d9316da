#pragma once

#include <cstdint>

/** The random generator of one render: a 64-bit state stepped by splitmix64.

    Each render owns its generator, so renders on different threads never share one, and a
    test can seed it to get the same picture twice. Operations that cut their work into bands
    give each band its own generator from stream(), so the draws do not depend on the band count.
*/
struct RenderRandom
{
    std::uint64_t state = 0;

    RenderRandom() noexcept = default;
    explicit RenderRandom (std::uint64_t seed) noexcept : state (seed) {}

    /** Mixes 64 bits into 64 well-spread bits (the splitmix64 finaliser). */
    static std::uint64_t mix (std::uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** The next 64 random bits. */
    std::uint64_t nextBits() noexcept
    {
        state += 0x9e3779b97f4a7c15ull;
        return mix (state);
    }

    /** The next float in 0 .. 0.9999999 (24 random bits, never 1). */
    float nextUnitFloat() noexcept
    {
        const float f = static_cast<float> (nextBits() >> 40) * (1.0f / 16777216.0f);
        return f < 0.9999999f ? f : 0.9999999f;
    }

    /** An independent generator for sub-stream `index` of this one; this one is not advanced. */
    RenderRandom stream (std::uint64_t index) const noexcept
    {
        return RenderRandom (mix (state ^ mix (index + 0x632be59bd9b4e019ull)));
    }
};
