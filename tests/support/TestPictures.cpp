/*
 * Pictures are made from arithmetic alone, so a test needs no image file and gets the same content
 * for the same size and seed. The photo-like maker draws all its random shapes first and then
 * works out each pixel from its position, the shapes and a hash. The simpler makers fill an image
 * from one colour or a list. The two comparisons look at size first and then at raw bytes, so one
 * differing bit is a difference.
 */
#include "support/TestPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TestPictures
{
namespace
{
    /** A small xorshift generator: deterministic on every platform. */
    struct Rng
    {
        std::uint32_t s;
        // A state of 0 would stay 0 for ever, since shifting and xoring zero gives zero, so seed 0
        // is swapped for a fixed non-zero one.
        explicit Rng (std::uint32_t seed) : s (seed == 0 ? 0x9e3779b9u : seed) {}
        std::uint32_t next() { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; }
        // Keeps the top 24 bits, as many as a float holds exactly, and divides by 2^24. The result
        // runs from 0 to 16777215/16777216 and never reaches 1.
        float unit() { return static_cast<float> (next() >> 8) / 16777216.0f; }
    };

    // Has no state, unlike Rng: the grain of a pixel depends on its position and the seed, not on
    // the order in which pixels are visited.
    std::uint32_t hash (std::uint32_t x)
    {
        x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
        return x;
    }
}

KwRef<KwImageRgbaBytes> makePhotoLike (int width, int height, std::uint32_t seed)
{
    auto image = KwImageRgbaBytes::create (width, height);

    if (image == nullptr)
        return nullptr;

    Rng rng (seed);

    struct Blob { float cx, cy, r, cr, cg, cb; };
    Blob blobs[12];

    const float fw = static_cast<float> (width), fh = static_cast<float> (height);

    // Values in braces are evaluated from left to right, so the draws have a fixed order. Adding,
    // removing or moving one changes every shape after it, and with it any result a test expects
    // for a seed. Radii lie between 0.08 and 0.33 of the longer side.
    for (auto& b : blobs)
        b = { rng.unit() * fw, rng.unit() * fh, (0.08f + 0.25f * rng.unit()) * std::max (fw, fh),
              rng.unit() * 255.0f, rng.unit() * 255.0f, rng.unit() * 255.0f };

    // A few hard-edged rectangles (buildings, windows) over the soft background.
    struct Box { int x0, y0, x1, y1; int r, g, b; };
    Box boxes[6];

    for (auto& b : boxes)
    {
        const int x0 = static_cast<int> (rng.unit() * fw);
        const int y0 = static_cast<int> (rng.unit() * fh);
        // The added 1 keeps a box at least one pixel wide and high. With width 100 and two draws
        // of 0.5, x0 is 50 and x1 is 50 + 1 + 15 = 66. A box may reach past the picture, as it is
        // only compared with pixel positions.
        b = { x0, y0, x0 + 1 + static_cast<int> (rng.unit() * fw * 0.3f), y0 + 1 + static_cast<int> (rng.unit() * fh * 0.3f),
              static_cast<int> (rng.unit() * 255), static_cast<int> (rng.unit() * 255), static_cast<int> (rng.unit() * 255) };
    }

    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = image->getRowPointer (y);
        // A picture one row high would divide by zero here, so it takes the top of the gradient.
        const float fy = height > 1 ? static_cast<float> (y) / static_cast<float> (height - 1) : 0.0f;

        for (int x = 0; x < width; ++x)
        {
            const float fx = width > 1 ? static_cast<float> (x) / static_cast<float> (width - 1) : 0.0f;

            // Sky-to-ground gradient.
            float r = 90.0f + 110.0f * (1.0f - fy) + 30.0f * fx;
            float g = 120.0f + 80.0f * (1.0f - fy);
            float b = 200.0f * (1.0f - fy) + 40.0f;
            // The gradient counts with weight 1 and each blob with its own falloff, and dividing
            // by the sum gives a weighted mean. At the centre of a blob far from the others the
            // sum is 2: half gradient, half blob colour.
            float wsum = 1.0f;

            for (const auto& bl : blobs)
            {
                const float dx = static_cast<float> (x) - bl.cx, dy = static_cast<float> (y) - bl.cy;
                const float w = std::exp (-(dx * dx + dy * dy) / (bl.r * bl.r));
                r += bl.cr * w; g += bl.cg * w; b += bl.cb * w; wsum += w;
            }

            r /= wsum; g /= wsum; b /= wsum;

            for (const auto& bx : boxes)
                if (x >= bx.x0 && x < bx.x1 && y >= bx.y0 && y < bx.y1)
                {
                    // No break here: where boxes overlap, the last one in the array wins.
                    r = static_cast<float> (bx.r); g = static_cast<float> (bx.g); b = static_cast<float> (bx.b);
                }

            // Fine texture (foliage, grain).
            const float n = static_cast<float> (static_cast<int> (hash (static_cast<std::uint32_t> (x) * 73856093u ^ static_cast<std::uint32_t> (y) * 19349663u ^ seed) & 31u) - 16);
            // The offset lies between -16 and 15 and is the same for all three channels, so the
            // grain changes brightness and not hue.
            r += n; g += n; b += n;

            // The bytes are alpha, red, green, blue. Grain can push a channel out of range (250 +
            // 15 = 265), hence the clamp before narrowing, which would otherwise wrap to 9.
            row[x * 4 + 0] = 255;
            row[x * 4 + 1] = static_cast<std::uint8_t> (std::clamp (static_cast<int> (r), 0, 255));
            row[x * 4 + 2] = static_cast<std::uint8_t> (std::clamp (static_cast<int> (g), 0, 255));
            row[x * 4 + 3] = static_cast<std::uint8_t> (std::clamp (static_cast<int> (b), 0, 255));
        }
    }

    return image;
}

KwRef<KwImageRgbaBytes> makeSolid (int width, int height, std::uint32_t colour)
{
    auto image = KwImageRgbaBytes::create (width, height);

    if (image != nullptr)
        image->fill (colour);

    return image;
}

KwRef<KwImageRgbaBytes> makeFromPixels (int width, int height, std::initializer_list<std::uint32_t> pixels)
{
    auto image = KwImageRgbaBytes::create (width, height);
    int i = 0;

    for (auto p : pixels)
    {
        // Surplus values are ignored; with too few, the remaining pixels stay as create left them.
        if (i >= width * height)
            break;

        // In a picture 2 wide, the third value (i = 2) lands at x = 0, y = 1.
        image->setPixel (p, i % width, i / width);
        ++i;
    }

    return image;
}

KwRef<KwImageAlphaByte> makeMask (int width, int height, std::initializer_list<std::uint8_t> values)
{
    auto mask = KwImageAlphaByte::create (width, height);
    int i = 0;

    for (auto v : values)
    {
        if (i >= width * height)
            break;

        mask->getData()[i++] = v;
    }

    return mask;
}

bool samePixels (const KwImageRgbaBytes& a, const KwImageRgbaBytes& b)
{
    // The size test comes first because a 2 x 3 and a 3 x 2 picture can hold identical bytes. It
    // also makes one byte count valid for both buffers.
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight()
        && (a.getByteCount() == 0 || std::memcmp (a.getPixels(), b.getPixels(), a.getByteCount()) == 0);
}

bool sameBytes (const KwImageAlphaByte& a, const KwImageAlphaByte& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight()
        && (a.getByteCount() == 0 || std::memcmp (a.getData(), b.getData(), a.getByteCount()) == 0);
}
}
