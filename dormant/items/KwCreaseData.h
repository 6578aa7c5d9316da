#pragma once

#include "dormant/items/KwSegment.h"
#include "imaging/filters/ValueNoise.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

/** The stored look of one paper crease or fold drawn along a segment: the crease tool keeps one
    per segment, in a list parallel to its segments.

    Besides the stored parameters it carries working values set up by configureCreaseNoise: the
    segment's geometry and a value-noise generator. They are copied with the record and never
    stored.

    Stored form (a child set under the caller's key, see DataItemStorage), keys in this order:
    "mCreaseType" (int), "mDepth", "mWidth" (doubles), "mWayup" (int), "mFrequency" (double),
    "mSeed" (int), "mUneven", "mBumps" (doubles); every default 0.
*/
class KwCreaseData
{
public:
    /** The working geometry of the crease's segment. */
    struct Geometry
    {
        double inverseLength = 0.0;
        double length = 0.0;
        float sign = -1.0f;           ///< +1 when mWayup is non-zero, else -1
        double normalX = 0.0, normalY = 0.0;
        double unitX = 0.0, unitY = 0.0;
    };

    KwCreaseData() noexcept = default;
    virtual ~KwCreaseData() = default;
    KwCreaseData (const KwCreaseData&) = default;
    KwCreaseData& operator= (const KwCreaseData&) = default;

    /** Stores the eight parameters under key of parent. */
    virtual void saveToSet (KwPropertySet& parent, const juce::String& key) const;

    /** Reads the eight parameters stored under key; a missing or unparsable value leaves the
        record as it was. The working values are not touched.
    */
    virtual void loadFromSet (const KwPropertySet& parent, const juce::String& key);

    //==============================================================================
    int mCreaseType = 0;      ///< 0 a crease, 1 a fold (the relief also knows 2 and 9, ramps)
    float mDepth = 0.0f;
    float mWidth = 0.0f;
    int mWayup = 0;           ///< 0 down, 1 up
    float mFrequency = 0.0f;
    int mSeed = 0;
    float mUneven = 0.0f;     ///< the tool's "Crinkle"
    float mBumps = 0.0f;

    Geometry geometry;
    ValueNoise noise;
};

/** Sets up a crease's working values for its segment: the geometry (1 / length, length, the sign
    of mWayup, the unit normal and unit direction, from the segment's ends with the nudge of
    KwSegment::updateGeometry so the length is never 0) and the noise: seed 34 x mSeed (wrapping
    like 32-bit arithmetic), scale mFrequency / 25 x 0.5, detail 1, seven octaves.

    The result depends only on the crease's stored keys and its segment, never on where the
    crease sits in its list. The crease tool's owner and the crease relief both call this.
*/
void configureCreaseNoise (KwCreaseData& crease, const KwSegment& segment);
