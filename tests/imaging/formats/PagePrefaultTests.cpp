#include "imaging/formats/PagePrefault.h"
#include "imaging/pixels/PixelLimits.h"

#include <gtest/gtest.h>

#include <cstdint>

// The helper never changes a byte: a buffer filled while it runs (from any start, big or too
// small to start it, and let go of early) holds exactly what was written.
TEST (PagePrefault, BufferFilledBesideItHoldsWhatWasWritten)
{
    constexpr std::size_t bytes = PagePrefault::minimumBytes + 12345;

    struct Case
    {
        std::size_t offset, length, written;
    };

    const Case cases[] = {
        { 0, bytes, bytes },                                  // the whole buffer, filled to the end
        { 1, bytes - 1, 4096 },                               // an unaligned start, stopped early
        { 0, PagePrefault::minimumBytes - 1, 1 << 20 },       // too small: no helper
    };

    std::uint8_t value = 1;

    for (const auto& c : cases)
    {
        std::uint8_t* buffer = PixelLimits::allocateZeroedBytes (bytes);   // fresh pages each time
        ASSERT_NE (buffer, nullptr);

        {
            const PagePrefault prefault (buffer + c.offset, c.length);

            for (std::size_t i = 0; i < c.written; ++i)
                buffer[c.offset + i] = static_cast<std::uint8_t> (value + i % 251);
        }

        std::size_t differing = 0;

        for (std::size_t i = 0; i < c.written; ++i)
            differing += buffer[c.offset + i] != static_cast<std::uint8_t> (value + i % 251);

        EXPECT_EQ (differing, 0u) << "offset " << c.offset << " length " << c.length;
        ++value;
        PixelLimits::freeBuffer (buffer, bytes);
    }
}
