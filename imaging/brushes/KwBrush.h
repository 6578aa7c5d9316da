#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwSmartPtr.h"

#include <cstdint>

/** The dab generator of the brush tools and the stroke replay: a round mask that is opacity x
    255 inside and fades smoothly to 0 over the outer softness fraction of its radius, optionally
    shaped by a tip picture.

    A brush is owned by the tool or replay that built it and is replaced, not edited, when its
    size, softness or opacity changes. It is never copied. One thread at a time uses a brush;
    the masks it hands out stay owned by it.
*/
class KwBrush
{
public:
    /** The largest dab side a brush builds. Sizes above it (a stored stroke may claim any) are
        treated as this size; no tool makes a brush this large.
    */
    static constexpr int maxSize = 4096;

    /** A brush of the given diameter (limited to 0 .. maxSize) with no dab, no scaled dab and no
        tip. Call buildDab() before use (dabForScale builds it on first use).

        @param size      dab diameter in pixels
        @param softness  fraction of the radius over which the dab fades out, 0 to 1
        @param opacity   the dab's peak value as a fraction of 255, 0 to 1
    */
    explicit KwBrush (int size, float softness = 0.5f, float opacity = 1.0f) noexcept;

    KwBrush (const KwBrush&) = delete;
    KwBrush& operator= (const KwBrush&) = delete;

    //==============================================================================
    /** Replaces the dab by a new one built from the size, softness, opacity and tip.

        The dab is w x w pixels with w = max(1, int(size + 0.99)), or w x max(1, int(w x tip height /
        tip width)) with a tip. Pixel (j, i), measured from its index, at distance d from
        (w / 2, h / 2): opacity inside r0 = R - R x softness (R = size / 2), (3 - 2t) t² x opacity with
        t = (R - d) / (R - r0) between r0 and R, else 0; then int(value x 255), or int(tip byte x
        value) with the tip sampled at the proportional position.

        A tip without pixels (0 wide), or running out of memory, leaves the brush as it was.
    */
    void buildDab();

    /** The dab for a canvas scale: the dab itself when max(1, int(width x scale)) x
        max(1, int(height x scale)) is its size, otherwise a bilinear resample of it to that size,
        made once and kept until another size is asked for. Builds the dab first when there is none.

        @returns the mask, owned by the brush (valid until the next call or the brush's end);
                 nullptr only when memory runs out
    */
    KwImageAlphaByte* dabForScale (float scale);

    /** The byte of the cached scaled dab at (int(x), int(y)); 0 outside it or when there is none.
        Callers ask dabForScale first with a scale other than 1.
    */
    std::uint8_t valueAt (float x, float y) const noexcept;

    //==============================================================================
    /** Sets the picture that shapes the dab (shared, not copied); null for a round dab.
        Takes effect at the next buildDab().
    */
    void setTip (KwRef<KwImageAlphaByte> newTip) noexcept { tip = std::move (newTip); }

    float getSize() const noexcept     { return size; }
    float getSoftness() const noexcept { return softness; }
    float getOpacity() const noexcept  { return opacity; }

    /** The full-size dab, or nullptr before buildDab(). */
    KwImageAlphaByte* getDab() const noexcept { return dab.get(); }

private:
    KwRef<KwImageAlphaByte> dab, scaledDab, tip;
    float size;
    float softness;
    float opacity;
};
