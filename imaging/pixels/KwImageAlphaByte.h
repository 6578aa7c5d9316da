#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwPixelBuffer.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class KwImageRgbaBytes;
class KwPropertySet;

/** An 8-bit single-channel picture: masks, brushes, grey pictures and edge maps.

    One byte a pixel, rows top to bottom with a stride of width bytes. Shared by reference
    count like KwImageRgbaBytes; a refused size or a failed allocation leaves an empty mask.
    The buffer, its size and its allocation are KwPixelBuffer's.
*/
class KwImageAlphaByte : public KwPixelBuffer<KwImageAlphaByte, 1>
{
public:
    /** An empty mask: no buffer, width and height 0. */
    KwImageAlphaByte() noexcept = default;

    /** A new mask of width x height bytes, all 0; empty when the size is refused. */
    KwImageAlphaByte (int width, int height);

    /** A copy with its own buffer. */
    KwImageAlphaByte (const KwImageAlphaByte& other);

    /** The grey of an RGBA picture: (red + green + blue) / 3, truncated; alpha ignored. */
    explicit KwImageAlphaByte (const KwImageRgbaBytes& rgba);

    KwImageAlphaByte& operator= (const KwImageAlphaByte&) = delete;

    //==============================================================================
    std::uint8_t* getData() noexcept             { return pixels; }
    const std::uint8_t* getData() const noexcept { return pixels; }

    /** The byte at (x, y), or 0 outside the mask. */
    std::uint8_t getValue (int x, int y) const noexcept { return contains (x, y) ? getRowPointer (y)[x] : std::uint8_t (0); }

    //==============================================================================
    /** Every byte = value. */
    void fill (std::uint8_t value) noexcept;

    /** Rows int(top)..int(bottom) and columns int(left)..int(right), inclusive, = value.
        The rectangle is not clipped; the caller keeps it inside.
    */
    void fillRect (const KwFloatRect& rect, std::uint8_t value) noexcept;

    /** Every byte v becomes 255 - v. */
    void invert() noexcept;

    /** v becomes v + (255 - v) x o / 255 (truncated); other is at least as large. */
    void unionWith (const KwImageAlphaByte& other) noexcept;

    /** d = int(amount x 256); v becomes (o x d + v x (256 - d) + 127) >> 8. */
    void blendWith (const KwImageAlphaByte& other, float amount) noexcept;

    /** Every non-zero v becomes int(v x factor) clamped to 0..255; zeros stay 0. */
    void scaleNonZero (float factor) noexcept;

    /** Takes the RGBA picture's size and fills each byte with its grey (r + g + b) / 3.
        @returns false (mask left empty) when the size is refused or memory runs out
    */
    bool setFromRgba (const KwImageRgbaBytes& rgba);

    /** Stores the mask in a property set under baseKey (compressed unless plain). */
    void writeToPropertySet (KwPropertySet& set, const juce::String& baseKey, bool plain) const;
};
