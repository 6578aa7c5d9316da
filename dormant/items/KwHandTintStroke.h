#pragma once

#include "imaging/brushes/KwStroke.h"

#include <cstdint>
#include <vector>

/** A hand-tint stroke: a KwStroke with a diameter per point, the colours of its colour mask and
    a hue variance.

    Stored form: the KwStroke keys, then "count" (int), per colour i "colorMaskColor<i>.red",
    ".green", ".blue", ".alpha" (ints), "hueVariance" (double) and "brushDiameterList" (the
    diameters, writeDiameterList).
*/
class KwHandTintStroke : public KwStroke
{
public:
    using KwStroke::KwStroke;

    /** The KwStroke rescale, then every per-point diameter scaled by the width ratio. */
    void rescale (const KwStrokePoint& newSize, const KwStrokePoint& oldSize) override;

    void saveToSet (KwPropertySet& parent, const juce::String& key) const override;

    /** Reads the stroke keys, then the colours (reading stops at the first colour none of whose
        keys is stored; a colour with only some keys gets 0 for the others), the hue variance and
        the diameters. A diameter list that is missing, empty or shorter than the points is
        filled up with the stroke's diameter, so there is one diameter a point.
    */
    void loadFromSet (const KwPropertySet& parent, const juce::String& key) override;

    //==============================================================================
    std::vector<std::uint32_t> colorMaskColors;   ///< packed colours
    float hueVariance = 0.0f;
    std::vector<float> brushDiameters;            ///< one per point
};
