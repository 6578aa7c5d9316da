/*
 * Carries a stroke's mask colours, hue variance and per-point diameters through rescaling, saving
 * and loading, on top of what KwStroke handles. Saving gathers everything in one child set and
 * hands it to the parent last. Loading takes the base keys first, because the final step sizes the
 * diameter list by the points they bring in.
 */
#include "dormant/items/KwHandTintStroke.h"

#include "imaging/brushes/DataItemStorage.h"
#include "imaging/brushes/PointListBlob.h"
#include "imaging/pixels/PixelColour.h"

namespace
{
    // Saving and loading both build their keys here, so the spelling stays the same; index 0 with
    // "red" gives "colorMaskColor0.red".
    juce::String colourKey (int index, const char* channel)
    {
        return "colorMaskColor" + juce::String (index) + "." + channel;
    }

    // saveToSet pairs these names with its values by position, so the order must match the array
    // there.
    constexpr const char* channels[] = { "red", "green", "blue", "alpha" };
}

void KwHandTintStroke::rescale (const KwStrokePoint& newSize, const KwStrokePoint& oldSize)
{
    float fx = 0.0f, fy = 0.0f;

    // Without usable factors nothing changes, so the points and diameters cannot end up at
    // different scales.
    if (! rescaleFactors (newSize, oldSize, fx, fy))
        return;

    KwStroke::rescale (newSize, oldSize);

    for (auto& d : brushDiameters)
        d *= fx;
}

void KwHandTintStroke::saveToSet (KwPropertySet& parent, const juce::String& key) const
{
    KwPropertySet child;
    writeStrokeKeys (child);
    child.setIntValue ("count", static_cast<int> (colorMaskColors.size()));

    for (std::size_t i = 0; i < colorMaskColors.size(); ++i)
    {
        const auto c = colorMaskColors[i];
        const int values[] = { PixelColour::red (c), PixelColour::green (c), PixelColour::blue (c), PixelColour::alpha (c) };

        for (int k = 0; k < 4; ++k)
            child.setIntValue (colourKey (static_cast<int> (i), channels[k]), values[k]);
    }

    DataItemStorage::setDouble (child, "hueVariance", hueVariance);
    child.setStringValue ("brushDiameterList", writeDiameterList (brushDiameters));
    DataItemStorage::storeChildSet (parent, key, child);
}

void KwHandTintStroke::loadFromSet (const KwPropertySet& parent, const juce::String& key)
{
    const auto child = DataItemStorage::readChildSet (parent, key);

    if (! child.has_value())
        return;

    readStrokeKeys (*child);

    colorMaskColors.clear();
    const int count = child->getIntValue ("count", 0);

    for (int i = 0; i < count; ++i)
    {
        bool anyStored = false;

        for (const char* channel : channels)
            anyStored = anyStored || child->containsKey (colourKey (i, channel));

        // This bounds a count larger than the stored data: a count of 1000 with three colours
        // stored stops at i = 3.
        if (! anyStored)
            break;

        colorMaskColors.push_back (PixelColour::pack (DataItemStorage::getByte (*child, colourKey (i, "alpha"), 0),
                                                      DataItemStorage::getByte (*child, colourKey (i, "red"), 0),
                                                      DataItemStorage::getByte (*child, colourKey (i, "green"), 0),
                                                      DataItemStorage::getByte (*child, colourKey (i, "blue"), 0)));
    }

    hueVariance = DataItemStorage::getFloat (*child, "hueVariance", 0.0f);

    const auto diameterText = child->getValue ("brushDiameterList");

    if (diameterText.isEmpty())
        brushDiameters.clear();
    else
        readDiameterList (diameterText, brushDiameters);

    // Only missing entries are added: with 5 points and 3 diameters read, entries 3 and 4 take the
    // stroke's diameter.
    if (brushDiameters.size() < points.size())
        brushDiameters.resize (points.size(), diameter);
}
