/*
 * Fetches an embedded interface picture by name and, when its size differs from the one asked for,
 * hands out a rescaled copy kept for later calls.
 */
#include "panels/PresetManagerPictures.h"

#include "imaging/embedded/ImageResourceRegistry.h"

#include <map>

juce::Image PresetManagerPictures::get (const juce::String& name, int width, int height)
{
    auto picture = getInterfaceImage (name);

    if (! picture.isValid() || (picture.getWidth() == width && picture.getHeight() == height))
        return picture;

    // Rescaled once per role and size (message thread), shared like the cached originals.
    static std::map<juce::String, juce::Image> rescaled;
    const auto key = name + "@" + juce::String (width) + "x" + juce::String (height);
    // A first request inserts a null image here, which the check below takes as not yet rescaled.
    auto& entry = rescaled[key];

    if (! entry.isValid())
        entry = picture.rescaled (width, height, juce::Graphics::highResamplingQuality);

    return entry;
}
