#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <vector>

/** Whole rows and columns of a picture as packed colours. */

/** Copies row y into out (resized to the width). A row outside the picture gives zeros. */
void getRow (const KwImageRgbaBytes& self, int y, std::vector<std::uint32_t>& out);

/** Writes the first width colours of in into row y.
    @returns false (nothing changes) for a row outside the picture or an array shorter than a row
*/
bool setRow (KwImageRgbaBytes& self, int y, const std::vector<std::uint32_t>& in) noexcept;

/** Copies column x into out (resized to the height). A column outside the picture gives zeros. */
void getColumn (const KwImageRgbaBytes& self, int x, std::vector<std::uint32_t>& out);

/** Writes the first height colours of in into column x.
    @returns false (nothing changes) for a column outside the picture or an array shorter than a column
*/
bool setColumn (KwImageRgbaBytes& self, int x, const std::vector<std::uint32_t>& in) noexcept;
