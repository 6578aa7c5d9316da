#include "layers/TwoToneMap.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/ColourConversions.h"

namespace
{
    constexpr std::uint32_t opaqueBlack = 0x000000ffu;
    constexpr std::uint32_t opaqueWhite = 0xffffffffu;

    // The ramp value of a channel sum depends only on the sum (0 to 765), so both ramps are
    // tabulated once per call.
    void buildRamp (std::uint32_t colour, std::uint32_t* ramp) noexcept
    {
        for (int sum = 0; sum <= 765; ++sum)
        {
            const float t = static_cast<float> (sum) / 765.0f;

            if (t <= 0.5f)
            {
                const float m = static_cast<float> (2.0 * static_cast<double> (t));
                ramp[sum] = blendPixelTowards (opaqueBlack, colour, m);
            }
            else
            {
                const float m = 1.0f - 2.0f * (t - 0.5f);
                ramp[sum] = blendPixelTowards (opaqueWhite, colour, m);
            }
        }
    }
}

void applyTwoToneMap (KwImageRgbaBytes& picture, std::uint32_t mainColour, std::uint32_t secondaryColour,
                      int numBands) noexcept
{
    if (! picture.isValid())
        return;

    std::uint32_t mainRamp[766];
    std::uint32_t secondRamp[766];
    buildRamp (mainColour, mainRamp);
    buildRamp (secondaryColour, secondRamp);

    const int width = picture.getWidth();

    ParallelRows::run (picture.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict p = picture.getRowPointer (y);

            for (int x = 0; x < width; ++x, p += 4)
            {
                const int r = p[1], g = p[2], b = p[3];
                const int sum = r + g + b;
                const float o = 0.125f * static_cast<float> (r) + 0.125f * static_cast<float> (g)
                              + 0.75f * static_cast<float> (b);

                std::uint32_t mapped = mainRamp[sum];

                if (o > 0.0f)
                    mapped = blendPixelTowards (mapped, secondRamp[sum], o / 255.0f);

                const std::uint8_t a = p[0];
                PixelColour::store (p, mapped);
                p[0] = a;
            }
        }
    }, numBands);
}

std::uint32_t randomTwoToneColour (float r, std::uint32_t keepAlphaFrom) noexcept
{
    // The two lightness terms of saturation 84/255 and lightness 150/255.
    constexpr double t1 = 0.4525951557093426;
    constexpr double t2 = 0.7238754325259515;

    const int h = static_cast<int> (r * 360.0f);
    return PixelColour::pack (PixelColour::alpha (keepAlphaFrom),
                              hueToChannelByte (t1, t2, h + 120),
                              hueToChannelByte (t1, t2, h),
                              hueToChannelByte (t1, t2, h - 120));
}
