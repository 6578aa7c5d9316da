#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <vector>

/** Palette operations: nearest-colour mapping and a grid of swatches. */

/** The index of the palette colour nearest to colour.

    Distance = int((dr x 0.3)^2 + (dg x 0.59)^2 + (db x 0.11)^2) over the red, green and blue
    differences (float); alpha plays no part. The smallest distance wins, the first on ties.

    @returns the index, or 0 for an empty palette
*/
int nearestPaletteIndex (std::uint32_t colour, const std::vector<std::uint32_t>& palette) noexcept;

/** Replaces every pixel (all four bytes) by its nearest palette colour (nearestPaletteIndex).
    Runs in row bands; the same bytes for any band count.

    @returns false (nothing changes) for an empty picture or an empty palette
*/
bool quantizeToPalette (KwImageRgbaBytes& self, const std::vector<std::uint32_t>& palette) noexcept;

/** Fills self with opaque black and lays the colours out as a grid of equal cells.

    With n colours, k = int(sqrt(n)) rows of c = n / k cells (one row more when k x c < n);
    cells are width / c by height / rows pixels (integer division), and colour i fills the cell
    in column i % c, row i / c. No colours, or cells of zero size, leave the black fill.

    @param colours  taken over by the call
*/
void fillWithColourGrid (KwImageRgbaBytes& self, std::vector<std::uint32_t> colours) noexcept;
