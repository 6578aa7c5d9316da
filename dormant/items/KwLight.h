#pragma once

#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** A light over the paper surface: its direction, colour and strength and the shadow it casts.

    The direction is held as fractions: the azimuth of a full turn around the vertical, and the
    elevation between the lower and the upper elevation modifier (in quarter turns).
    computeDirection turns them into a unit vector, which is never stored.

    Stored form (a child set under the caller's key, see DataItemStorage), keys in this order:
    "lightType" (int), "lightDirection.azimuth", "lightDirection.elevation", "lightColor.red",
    "lightColor.green", "lightColor.blue", "lightColor.alpha", "lightStrength", "shadowColor.red",
    "shadowColor.green", "shadowColor.blue", "shadowColor.alpha", "shadowStrength",
    "shadowHeight", "shadowRadius", "featherDistance" (doubles; colour bytes as doubles),
    "selected" (int), "lightElevationLowerModifier", "lightElevationUpperModifier" (doubles).
*/
class KwLight
{
public:
    /** A direction vector. */
    struct Direction
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };

    /** A light with the defaults: azimuth -0.375, elevation 0.5, light colour white at alpha 127,
        type 0, strength 0.5, shadow opaque black of strength 0.6, shadow height 10 and radius
        10, feather distance 0.375, modifiers 0 and 1, not selected; direction computed.
    */
    KwLight() noexcept;

    /** The defaults with the given direction fractions and packed light colour. */
    KwLight (float azimuth, float elevation, std::uint32_t lightColor) noexcept;

    virtual ~KwLight() = default;
    KwLight (const KwLight&) = default;
    KwLight& operator= (const KwLight&) = default;

    //==============================================================================
    /** Stores the light under key of parent. */
    virtual void saveToSet (KwPropertySet& parent, const juce::String& key) const;

    /** Reads the light stored under key; a missing or unparsable value leaves it as it was,
        missing keys take 0 (the upper modifier 1). The direction is not recomputed: call
        updateDirection afterwards.
    */
    virtual void loadFromSet (const KwPropertySet& parent, const juce::String& key);

    /** The unit vector of the azimuth and elevation: with el = ((upper - lower) x elevation +
        lower) x pi / 2 and az = azimuth x 2 pi, (cos az cos el, sin az cos el, sin el) normalised.
    */
    Direction computeDirection() const noexcept;

    /** Stores computeDirection() in direction. */
    void updateDirection() noexcept;

    /** Sets the azimuth and elevation from a point of the light tool's direction disc, given
        relative to the disc centre in disc radii: with (x, y) = point / 1.4142133 and r its
        length, elevation = acos(min(r, 0.99999)) / (pi / 2) and azimuth = atan2(y / r, x / r) / 2 pi.
        At the exact centre the azimuth has no direction and keeps its value (elevation 1).
    */
    void setDirectionFromDiscPoint (float px, float py) noexcept;

    //==============================================================================
    int lightType = 0;
    float azimuth = -0.375f;
    float elevation = 0.5f;
    std::uint32_t lightColor = 0;          ///< packed alpha, red, green, blue
    float lightStrength = 0.5f;
    std::uint32_t shadowColor = 0;         ///< packed
    float shadowStrength = 0.6f;
    float shadowHeight = 10.0f;
    float shadowRadius = 10.0f;
    float featherDistance = 0.375f;
    Direction direction;                   ///< computeDirection's result, never stored
    float workingState[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    bool selected = false;
    float lightElevationLowerModifier = 0.0f;
    float lightElevationUpperModifier = 1.0f;
};
