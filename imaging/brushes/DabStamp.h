#pragma once

#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwImageAlphaByte.h"

#include <cstdint>
#include <vector>

/** One dab made ready for stamping: the per-pixel amounts of a paint level or an erase strength
    at one pressure, computed once and reused while the level, strength and pressure stay the
    same (a stroke's points usually share them).

    The single-dab functions and the stroke replay both stamp through this, so they give the
    same bytes. Each thread stamps with its own DabStamp; the dab mask is only read.
*/
class DabStamp
{
public:
    /** Prepares stamps of dab, which must stay alive and unchanged while this is used. */
    explicit DabStamp (const KwImageAlphaByte& dab);

    /** Paint amounts: s = int(int(v x level / 255) x pressure), limited to 0 .. 255, per dab byte v.
        @returns false when the stamp cannot raise any value (level 0, pressure not above 0)
    */
    bool preparePaint (int level, float pressure);

    /** Erase amounts: v x strength x pressure per dab byte v, in single precision.
        @returns false when the stamp cannot lower any value (the product is not above 0 or a
                 factor is not finite)
    */
    bool prepareErase (float strength, float pressure);

    /** The top-left pixel of a dab centred on the point: (int(x - w / 2), int(y - h / 2)).
        @returns false when the position is not finite or so far out that no mask can meet it
    */
    bool placeAt (const KwStrokePoint& point, int& left, int& top) const noexcept;

    /** Stamps the prepared amounts with the dab's top-left at (left, top), into the mask rows
        firstRow .. endRow - 1 only (clipped to the mask): paint makes m + s x (255 - m) / 255
        (integer division), erase int(m - amount) limited to 0 .. 255.
    */
    void stamp (KwImageAlphaByte& mask, int left, int top, int firstRow, int endRow) const noexcept;

    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }

private:
    enum class Mode { none, paint, erase };

    const KwImageAlphaByte& dab;
    const int width, height;
    Mode mode = Mode::none;
    int preparedLevel = -1;
    float preparedStrength = 0.0f, preparedPressure = 0.0f;
    std::vector<std::uint8_t> paintAmounts;
    std::vector<float> eraseAmounts;
};
