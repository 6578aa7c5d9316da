#pragma once

#include "dormant/items/KwLight.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** How a paper surface is lit: an ambient colour, caustic and highlight settings, two switches
    and an ordered list of lights, which the shading owns.

    Stored form (a child set under the caller's key, see DataItemStorage), keys in this order:
    "ambientLight.red", "ambientLight.green", "ambientLight.blue", "ambientLight.alpha" (bytes as
    doubles), "caustic", "highlightWidth" (doubles), "edgeIlliminate", "illuminateAsTranslucent"
    (bools), "lightCount" (int), then each light i stored by KwLight::saveToSet under "light<i>"
    of the child set.
*/
class KwShading
{
public:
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
        first index with no stored light.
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
    std::uint32_t ambientLight = 0;      ///< packed alpha, red, green, blue
    float caustic = 0.0f;
    float highlightWidth = 0.0f;
    bool edgeIlliminate = false;
    bool illuminateAsTranslucent = false;

private:
    std::vector<std::unique_ptr<KwLight>> lights;
};
