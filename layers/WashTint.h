#pragma once

#include "imaging/pixels/BlendPixels.h"

#include <cstdint>

/** The wash's tint in the watercolour render: each wash pixel's hue rotated (a round trip
    through the 0..255 HSL scale with the shifted hue) and then moved towards opaque white.

    The tint is a function of the wash pixel alone. tint() is the reference, one pixel at a time;
    tintRow() tints a whole row, eight pixels at a time where the processor has AVX2 (sixteen
    where it has AVX-512 with its byte permutes), and gives the same bytes as tint() for every
    pixel. A wash enlarged from the pack's size holds nearly as many colours as pixels, so the
    rows are computed rather than looked up.
*/
class WashTint
{
public:
    /** @param hueShiftAmount  the hue shift as stored in the settings (100 hue units a unit)
        @param towardsWhite    how far the shifted pixel moves towards opaque white (0..1 from
                               usual settings; any value gives the bytes of blendPixelTowards)
    */
    WashTint (float hueShiftAmount, float towardsWhite) noexcept;

    /** The hue-shifted, tinted wash pixel (packed A, R, G, B). */
    std::uint32_t tint (std::uint32_t wash) const noexcept;

    /** The ways to tint a row; scalar runs everywhere. */
    enum class Kernel { scalar, avx2, avx512 };

    /** True when this build has the kernel and this processor runs it. */
    static bool isAvailable (Kernel kernel) noexcept;

    /** The fastest available kernel. */
    static Kernel fastest() noexcept;

    /** Tints width wash pixels (4 bytes each, A, R, G, B) into width packed colours, with the
        kernel (which must be available). Thread-safe; wash and out must not overlap.
    */
    void tintRow (const std::uint8_t* wash, std::uint32_t* out, int width, Kernel kernel) const noexcept;

    /** Tints a row with the fastest kernel. */
    void tintRow (const std::uint8_t* wash, std::uint32_t* out, int width) const noexcept { tintRow (wash, out, width, fastest()); }

    /** The hue-to-colour half of the tint over count colours (hues, saturations and lightnesses
        0..255) into the red, green and blue bytes of count (A, R, G, B) pixels, alpha kept:
        pixelFromHsl255 for each, with the kernel (which must be available). The row kernels
        use the same steps; tests compare it with pixelFromHsl255 over every colour.
    */
    static void hslToPixels (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                             int count, std::uint8_t* pixels, Kernel kernel) noexcept;

private:
    BlendPixels::HueShift hueShift;
    float towardsWhite;
    std::int32_t shiftedHue[256];       // hueShift's table, widened for the AVX2 gathers
    std::uint8_t shiftedHueBytes[256];  // hueShift's table, for the AVX-512 byte lookups
    std::uint8_t whiteBytes[256];       // the blend towards white of each byte value

    /** The p and q bytes of pixelFromHsl255 for every saturation s and lightness l (the bytes
        of the flat parts of its channel ramp), p | q << 8 at s x 256 + l, with one spare entry
        so that a four-byte read of the last stays inside. Made once, on first use.
    */
    static const std::uint16_t* flatBytes() noexcept;

    void tintRowAvx2 (const std::uint8_t* wash, std::uint32_t* out, int width) const noexcept;
    void tintRowAvx512 (const std::uint8_t* wash, std::uint32_t* out, int width) const noexcept;
    static void hslToPixelsAvx2 (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                                 int count, std::uint8_t* pixels) noexcept;
    static void hslToPixelsAvx512 (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                                   int count, std::uint8_t* pixels) noexcept;
};
