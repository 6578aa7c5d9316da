#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <initializer_list>

/** Small generated pictures for tests and benchmarks. */
namespace TestPictures
{
    /** A deterministic photo-like opaque picture: smooth gradients and soft shapes, hard edges
        and fine texture, so that filters see the kind of content a photograph has.
        @returns a new picture (never null for sane sizes)
    */
    KwRef<KwImageRgbaBytes> makePhotoLike (int width, int height, std::uint32_t seed = 1);

    /** A width x height picture filled with one packed colour. */
    KwRef<KwImageRgbaBytes> makeSolid (int width, int height, std::uint32_t colour);

    /** A picture whose pixels are the given packed colours, row by row. */
    KwRef<KwImageRgbaBytes> makeFromPixels (int width, int height, std::initializer_list<std::uint32_t> pixels);

    /** A mask whose bytes are the given values, row by row. */
    KwRef<KwImageAlphaByte> makeMask (int width, int height, std::initializer_list<std::uint8_t> values);

    /** True when both pictures have the same size and bytes. */
    bool samePixels (const KwImageRgbaBytes& a, const KwImageRgbaBytes& b);

    /** True when both masks have the same size and bytes. */
    bool sameBytes (const KwImageAlphaByte& a, const KwImageAlphaByte& b);
}
