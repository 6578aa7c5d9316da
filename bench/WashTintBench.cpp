#include "imaging/pixels/PixelColour.h"
#include "layers/WashTint.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
    constexpr int washRowWidth = 6000;
    constexpr int washRowCount = 16;

    /** Wash rows as the render meets them: a pack picture a quarter of the width enlarged, so
        neighbouring pixels are close but nearly every one is a colour of its own.
    */
    std::vector<std::uint8_t> makeWashRows()
    {
        std::mt19937 random (5);
        std::vector<std::uint8_t> rows (std::size_t (washRowWidth) * washRowCount * 4);

        for (int y = 0; y < washRowCount; ++y)
        {
            std::uint8_t left[4], right[4];
            PixelColour::store (right, static_cast<std::uint32_t> (random()) | 0xffu);

            for (int x = 0; x < washRowWidth; ++x)
            {
                if (x % 4 == 0)
                {
                    std::memcpy (left, right, 4);
                    PixelColour::store (right, static_cast<std::uint32_t> (random()) | 0xffu);
                }

                std::uint8_t* p = rows.data() + (std::size_t (y) * washRowWidth + std::size_t (x)) * 4;

                for (int c = 0; c < 4; ++c)
                    p[c] = static_cast<std::uint8_t> ((left[c] * (4 - x % 4) + right[c] * (x % 4)) / 4);
            }
        }

        return rows;
    }

    /** The direct-mapped cache of tinted colours the render used before the row kernels, kept
        here as the baseline.
    */
    class CachedTint
    {
    public:
        explicit CachedTint (const WashTint& t) : tint (t), keys (size, 0), tinted (size) {}

        std::uint32_t get (std::uint32_t wash) noexcept
        {
            const std::size_t slot = (wash * 2654435761u) >> (32 - bits);
            const std::uint64_t key = std::uint64_t (wash) | (std::uint64_t (1) << 32);

            if (keys[slot] != key)
            {
                keys[slot] = key;
                tinted[slot] = tint.tint (wash);
            }

            return tinted[slot];
        }

    private:
        static constexpr int bits = 12;
        static constexpr std::size_t size = std::size_t (1) << bits;
        const WashTint& tint;
        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> tinted;
    };

    /** Tints one 6000-pixel wash row an iteration, taking the 16 rows in turn. Argument: 0 the
        cache baseline, 1 the scalar row, 2 the AVX2 row, 3 the AVX-512 row.
    */
    void tintWashRows (benchmark::State& state)
    {
        const auto rows = makeWashRows();
        const WashTint tint (0.35f, 1.0f - 0.6f * 0.85f);
        CachedTint cache (tint);
        std::vector<std::uint32_t> out (washRowWidth);
        const auto way = state.range (0);

        const WashTint::Kernel kernel = way == 1 ? WashTint::Kernel::scalar : way == 2 ? WashTint::Kernel::avx2 : WashTint::Kernel::avx512;

        if (way != 0 && ! WashTint::isAvailable (kernel))
        {
            state.SkipWithError ("not on this processor");
            return;
        }

        int y = 0;

        for (auto _ : state)
        {
            const std::uint8_t* wash = rows.data() + std::size_t (y) * washRowWidth * 4;
            y = (y + 1) % washRowCount;

            if (way == 0)
            {
                for (int x = 0; x < washRowWidth; ++x)
                    out[std::size_t (x)] = cache.get (PixelColour::load (wash + x * 4));
            }
            else
            {
                tint.tintRow (wash, out.data(), washRowWidth, kernel);
            }

            benchmark::DoNotOptimize (out.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * washRowWidth);
    }
}

static void BM_WashTintRow (benchmark::State& state) { tintWashRows (state); }
BENCHMARK (BM_WashTintRow)->Arg (0)->Arg (1)->Arg (2)->Arg (3);
