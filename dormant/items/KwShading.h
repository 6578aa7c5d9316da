#pragma once

#include "dormant/items/KwLight.h"
#include "dormant/items/KwShadingSurface.h"
#include "imaging/pixels/KwFloatMap.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** How a paper surface is lit: an ambient colour, caustic and highlight settings, two switches
    and an ordered list of lights, which the shading owns; and the passes that light a picture
    with it: cast shadows over a relief, per-pixel surface lighting.

    The stored fields are followed by working values that a product fills before lighting (the
    picture size for spot lights, a tint, the relief depth, ambient factors and a gain); they are
    never stored. A new shading has ambient (0, 0, 0, 0), no lights, gain 1, ambient factors 1
    and relief depth 1.

    Stored form (a child set under the caller's key, see DataItemStorage), keys in this order:
    "ambientLight.red", "ambientLight.green", "ambientLight.blue", "ambientLight.alpha" (bytes as
    doubles), "caustic", "highlightWidth" (doubles), "edgeIlliminate", "illuminateAsTranslucent"
    (bools), "lightCount" (int), then each light i stored by KwLight::saveToSet under "light<i>"
    of the child set.

    The passes read the shading and never change it; one shading may light several pictures
    at once from different threads.
*/
class KwShading
{
public:
    /** The most lights a loaded shading takes. */
    static constexpr int maxLights = 64;

    /** The longest shadow march, in steps. */
    static constexpr int maxMarchSteps = 260;

    /** A surface normal, (x, y) across the picture and z out of it. */
    struct Normal
    {
        float x = 0.0f, y = 0.0f, z = 1.0f;
    };

    /** A march step in map pixels. */
    struct Step
    {
        float dx = 0.0f, dy = 0.0f;
    };

    KwShading() = default;
    virtual ~KwShading() = default;

    KwShading (const KwShading&) = delete;
    KwShading& operator= (const KwShading&) = delete;

    //==============================================================================
    /** Stores the shading and its lights under key of parent. */
    virtual void saveToSet (KwPropertySet& parent, const juce::String& key) const;

    /** Reads the shading stored under key. A missing or unparsable value leaves it as it was.
        Otherwise the stored values replace the shading's (missing keys 0) and the lights are
        replaced: the old ones are deleted, then for each of "lightCount" entries a default
        KwLight reads "light<i>" and is appended, its direction computed. Reading stops at the
        first index with no stored light, and after maxLights lights.
    */
    virtual void loadFromSet (const KwPropertySet& parent, const juce::String& key);

    //==============================================================================
    /** Appends a light, which the shading then owns; returns it. */
    KwLight& addLight (std::unique_ptr<KwLight> light);

    /** Takes the light out of the list and hands it back to the caller; nullptr (and no change)
        when it is not in the list.
    */
    std::unique_ptr<KwLight> removeLight (const KwLight* light);

    /** Takes every light out of the list, first to last, and hands them back; an empty list
        gives an empty result.
    */
    std::vector<std::unique_ptr<KwLight>> clearLights();

    int getNumLights() const noexcept { return static_cast<int> (lights.size()); }

    /** Light index, or nullptr out of range. */
    KwLight* getLight (int index) const noexcept;

    //==============================================================================
    /** The step of light lightIndex's shadow march at scale s: with its azimuth a, elevation e
        and modifiers, lo = max(lower, 0.35), e' = (upper - lo) x e + lo and
        t = min(tan((1 - e') x pi / 2), 10) (pi taken as 3.141592), the step is
        (cos(2 pi a) x t x s, sin(2 pi a) x t x s). (0, 0) for an index out of range.
    */
    Step shadowMarchStep (int lightIndex, float scale) const noexcept;

    /** Draws the shadows every light casts over relief A into the picture.

        The region is the whole map, or the rectangle when it is given and not empty
        (KwFloatRect::isEmpty), limited to the map and truncated. The picture's region takes
        one factor a side (picture width / W across, picture height / H down), limited to the
        picture; without a rectangle it is the whole picture. With (lo, hi) the range of A and
        R = hi - lo, for each light in order: a ray is marched from every map pixel of the region
        towards the light in steps of shadowMarchStep (i, R x 0.021568628 x strength x
        max(W, H) / 1024), climbing R / 255 a step (a step shorter than one pixel is made one
        pixel long and the climb grows by the same factor); step k lies k steps from the start.
        Heights are compared quantised to int(v x 255): the pixel is in shadow when the ray
        meets A or B again (within twice the climb) while more than six climbs from A and B at
        its start, and above the floor (ShadowMarch::isShadowed). The shadow mask is resampled
        to the picture region and the light's shadow colour, its alpha int(shadow strength x
        255) scaled by the mask, is drawn over the picture (BlendPixels::blendPixel).

        A light straight above (a step of length 0, or one that is not a finite number) casts
        nothing; a flat map (R = 0) casts nothing. Every march ends: besides leaving the map or
        climbing past hi (255 steps at most), it stops after maxMarchSteps steps, which only
        heights too large for their range to be climbed in float steps ever reach.

        Runs in fixed row bands; the bytes do not depend on the band count.

        @param picture      drawn in place
        @param heights      relief A, at least 1 x 1
        @param baseHeights  relief B, of A's size (a map of another size draws nothing)
        @param strength     scales the march step (longer shadows)
        @param region       null for everything, else the map rectangle to shade
    */
    void castShadows (KwImageRgbaBytes& picture, const KwFloatMap& heights, const KwFloatMap& baseHeights,
                      float strength, const KwFloatRect* region) const;

    /** Lights the target in place over a relief.

        For every pixel (x, y) of the rectangle (truncated, clipped to the target) whose mask
        value mm (255 without a mask; 0 outside the mask) is not 0: the height h is the map at
        (x, y) limited to the map, minus the surface's paperHeight when it has a paper texture
        and a paper strength; the normal is (h(x - 1, y) - h(x + 1, y), h(x, y - 1) - h(x, y + 1),
        relief depth x 0.5), neighbours limited to the target, normalised (a zero vector stays
        zero); the base is the tint with alpha int(tint alpha x mm / 255) when useTint is set,
        else the target pixel; shadePixel with blend factor mm / 255 x strength gives the new
        pixel, whose alpha is the base's unless illuminateAsTranslucent is set.

        Runs in fixed row bands; the bytes do not depend on the band count.

        @param source   the refraction source and the scale of the reflection lookup; may be
                        null (no refraction, no reflection) or the target itself (it is copied)
    */
    void lightSurface (const KwImageRgbaBytes* source, KwImageRgbaBytes& target, const KwImageAlphaByte* mask,
                       const KwFloatMap& heights, const KwShadingSurface& surface, float strength,
                       const KwFloatRect& rect) const;

    /** One pixel of the lighting: pixel (packed) at position (x, y) with the given normal and
        height, moved towards its lit colour by blend.

        In order: the tint over the pixel (useTint); refraction (source sampled at (x - z nx r,
        y - z ny r), r the refraction strength > 0); reflection (the reflection picture sampled
        by the normal, mixed by the reflection strength; needs source); sheen (the sheen picture,
        by the sheen strength); then ambient (the channels times the ambient factors), every
        directional light (diffuse, specular C^shininess x specular factor x 2 x specular
        strength, and the caustic term when caustic > 0) and the spot lights' coverage (full
        within half the feather reach max(picture width, picture height) x feather distance,
        smooth to 0 at the reach; a feather of 0 covers nothing), times the gain. A light's
        colour is (alpha, red, green, blue) / 255 x its strength. The lit colour's channels are
        int(max(v, 0) x 255) limited to 0 .. 255, the alpha from the lit weight plus the pixel's
        alpha; the result is blendPixelTowards (pixel, lit, blend).
    */
    std::uint32_t shadePixel (const KwImageRgbaBytes* source, std::uint32_t pixel, const Normal& normal,
                              const KwShadingSurface& surface, float blend, float height, float x, float y) const;

    //==============================================================================
    std::uint32_t ambientLight = 0;      ///< packed alpha, red, green, blue
    float caustic = 0.0f;
    float highlightWidth = 0.0f;
    bool edgeIlliminate = false;
    bool illuminateAsTranslucent = false;

    // Working values, never stored.
    float pictureWidth = 0.0f;           ///< the lit picture's size, for the spot lights
    float pictureHeight = 0.0f;
    std::uint32_t tint = 0;              ///< packed; laid over the base before lighting
    bool useTint = false;                ///< the tint replaces the target pixel as base
    float reliefDepth = 1.0f;            ///< the normal's z before normalising is relief depth x 0.5
    float ambientFactors[4] = { 1.0f, 1.0f, 1.0f, 1.0f };    ///< alpha, red, green, blue
    float gain = 1.0f;

private:
    std::vector<std::unique_ptr<KwLight>> lights;
};

/** Whether two heights quantise alike: |int(a x 255) - int(b x 255)| <= int(tolerance x 255),
    integer parts (values past the int range are limited first).
*/
bool shadowHeightsMatch (float a, float b, float tolerance) noexcept;
