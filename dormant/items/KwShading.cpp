/*
 * Stores and loads a shading and manages the lights it owns. Saving writes the settings and then
 * each light under a numbered key of one child set; loading reads the same keys back and rebuilds
 * the list. The order of the list is the order of the stored indices, and the unique_ptr entries
 * are the sole owners until removeLight or clearLights hands them out.
 */
#include "dormant/items/KwShading.h"

#include "imaging/brushes/DataItemStorage.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>

namespace
{
    juce::String lightKey (int index)
    {
        return "light" + juce::String (index);
    }
}

void KwShading::saveToSet (KwPropertySet& parent, const juce::String& key) const
{
    KwPropertySet child;
    DataItemStorage::setDouble (child, "ambientLight.red", PixelColour::red (ambientLight));
    DataItemStorage::setDouble (child, "ambientLight.green", PixelColour::green (ambientLight));
    DataItemStorage::setDouble (child, "ambientLight.blue", PixelColour::blue (ambientLight));
    DataItemStorage::setDouble (child, "ambientLight.alpha", PixelColour::alpha (ambientLight));
    DataItemStorage::setDouble (child, "caustic", caustic);
    DataItemStorage::setDouble (child, "highlightWidth", highlightWidth);
    child.setBoolValue ("edgeIlliminate", edgeIlliminate);
    child.setBoolValue ("illuminateAsTranslucent", illuminateAsTranslucent);
    child.setIntValue ("lightCount", getNumLights());

    // Indices run from 0 without gaps, which loadFromSet relies on because it stops at the first
    // missing key.
    for (int i = 0; i < getNumLights(); ++i)
        lights[static_cast<std::size_t> (i)]->saveToSet (child, lightKey (i));

    DataItemStorage::storeChildSet (parent, key, child);
}

void KwShading::loadFromSet (const KwPropertySet& parent, const juce::String& key)
{
    const auto child = DataItemStorage::readChildSet (parent, key);

    if (! child.has_value())
        return;

    const auto& set = *child;
    const auto byte = [&set] (const char* name) { return DataItemStorage::getByteFromDouble (set, name, 0.0); };
    ambientLight = PixelColour::pack (byte ("ambientLight.alpha"), byte ("ambientLight.red"),
                                      byte ("ambientLight.green"), byte ("ambientLight.blue"));
    caustic = DataItemStorage::getFloat (set, "caustic", 0.0f);
    highlightWidth = DataItemStorage::getFloat (set, "highlightWidth", 0.0f);
    edgeIlliminate = set.getIntValue ("edgeIlliminate", 0) != 0;
    illuminateAsTranslucent = set.getIntValue ("illuminateAsTranslucent", 0) != 0;

    // This deletes the old lights, so pointers obtained earlier from getLight are invalid from
    // here on.
    lights.clear();
    const int count = set.getIntValue ("lightCount", 0);

    // A stored count is not enough by itself: a count of 5 with only light0 and light1 present
    // gives two lights, and a negative count gives none.
    for (int i = 0; i < count && i < maxLights && set.containsKey (lightKey (i)); ++i)
    {
        auto light = std::make_unique<KwLight>();
        light->loadFromSet (set, lightKey (i));
        // This has to follow loadFromSet, since the direction is worked out from the light's
        // current values and the lighting pass reads it for lights of type 0.
        light->updateDirection();
        lights.push_back (std::move (light));
    }
}

KwLight& KwShading::addLight (std::unique_ptr<KwLight> light)
{
    // The light must not be null: it is dereferenced on return, and the passes dereference each
    // entry unchecked.
    jassert (light != nullptr);
    lights.push_back (std::move (light));
    return *lights.back();
}

std::unique_ptr<KwLight> KwShading::removeLight (const KwLight* light)
{
    const auto it = std::find_if (lights.begin(), lights.end(), [light] (const auto& l) { return l.get() == light; });

    if (it == lights.end())
        return nullptr;

    // Ownership moves out before the erase, which would otherwise delete the light; the remaining
    // lights keep their order.
    auto taken = std::move (*it);
    lights.erase (it);
    return taken;
}

std::vector<std::unique_ptr<KwLight>> KwShading::clearLights()
{
    std::vector<std::unique_ptr<KwLight>> taken;
    // Swapping with an empty vector hands over all lights at once and leaves the shading with
    // none.
    taken.swap (lights);
    return taken;
}

KwLight* KwShading::getLight (int index) const noexcept
{
    // The pointer is only borrowed; the shading still owns the light.
    return index >= 0 && index < getNumLights() ? lights[static_cast<std::size_t> (index)].get() : nullptr;
}
