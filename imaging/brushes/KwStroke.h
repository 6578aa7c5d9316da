#pragma once

#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** A recorded brush stroke: its points with the colour, opacity, diameter, softness and style it
    was drawn with, so it can be replayed into a mask at any resolution and stored.

    A plain value: copying copies every field with the whole point list. Owned by its creator
    (an add-on's stroke list); no stroke is shared between threads.

    Stored form (a child set under the caller's key, see DataItemStorage), keys in this order:
    "mLine" (the points, writePointList), "mColor.red", "mColor.green", "mColor.blue",
    "mColor.alpha" (ints), "mOpacity", "mDiameter", "mSoftness" (doubles), "strokeStyle" (int).
*/
class KwStroke
{
public:
    /** Takes the caller's points (the list is emptied) and the packed colour; style 0 (paint),
        opacity the current default stroke opacity (see setDefaultOpacity), diameter 50 and
        softness 1 until the creator sets them.
    */
    KwStroke (std::vector<KwStrokePoint>& points, std::uint32_t color);

    /** A stroke without points, of colour 0, made to be loaded. */
    KwStroke();

    KwStroke (const KwStroke&) = default;
    KwStroke& operator= (const KwStroke&) = default;
    virtual ~KwStroke() = default;

    //==============================================================================
    /** Scales every point's x by newSize.x / oldSize.x and y by newSize.y / oldSize.y, and the
        diameter by the width ratio. newSize and oldSize hold a width and a height in x and y.
        Nothing changes when a ratio is not finite (an old size of 0).
    */
    virtual void rescale (const KwStrokePoint& newSize, const KwStrokePoint& oldSize);

    /** Stores the stroke under key of parent (the child-set form above). */
    virtual void saveToSet (KwPropertySet& parent, const juce::String& key) const;

    /** Reads the stroke stored under key. A missing or unparsable value leaves the stroke as it
        was; a missing key takes its default: no points, white (255 in every byte), opacity 1,
        diameter 50, softness 1, style 0.
    */
    virtual void loadFromSet (const KwPropertySet& parent, const juce::String& key);

    /** True when the stroke lowers the mask (style 1) rather than raising it. */
    bool erases() const noexcept { return strokeStyle == 1; }

    //==============================================================================
    /** The opacity new strokes take: the point-list brush add-ons' shared stroke opacity,
        1.0 until one of them changes it. Safe to read and set from any thread.
    */
    static float getDefaultOpacity() noexcept;
    static void setDefaultOpacity (float opacity) noexcept;

    //==============================================================================
    std::vector<KwStrokePoint> points;
    std::uint32_t color = 0;     ///< packed: alpha | red << 8 | green << 16 | blue << 24
    float opacity = 1.0f;        ///< at most 1 a fraction, above 1 a 0-255 level
    float diameter = 50.0f;      ///< brush diameter in picture pixels
    float softness = 1.0f;       ///< 0 to 1, see KwBrush
    int strokeStyle = 0;         ///< 1 erases, any other value paints

protected:
    /** The two scale factors of rescale; false when either is not finite. */
    static bool rescaleFactors (const KwStrokePoint& newSize, const KwStrokePoint& oldSize, float& fx, float& fy) noexcept;

    /** Writes the stroke keys, in order, into a child set. */
    void writeStrokeKeys (KwPropertySet& child) const;

    /** Reads the stroke keys from a child set, each with its default. */
    void readStrokeKeys (const KwPropertySet& child);
};
