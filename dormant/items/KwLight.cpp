/*
 * Turns a light's azimuth and elevation fractions into a unit vector, derives those fractions from
 * a point on a disc, and stores the light's settings. The constructors finish by computing the
 * vector, but loading and setting from the disc change only the fractions. After either of these,
 * or a direct change to a fraction or modifier, updateDirection has to run before direction is
 * read.
 */
#include "dormant/items/KwLight.h"

#include "imaging/brushes/DataItemStorage.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr float discRadius = 1.4142133f;

    const char* const channelNames[] = { "red", "green", "blue", "alpha" };

    // The channels go in as doubles, which is why readColour fetches them with getByteFromDouble
    // and not as ints.
    void writeColour (KwPropertySet& set, const juce::String& prefix, std::uint32_t c)
    {
        const int values[] = { PixelColour::red (c), PixelColour::green (c), PixelColour::blue (c), PixelColour::alpha (c) };

        for (int i = 0; i < 4; ++i)
            DataItemStorage::setDouble (set, prefix + "." + channelNames[i], values[i]);
    }

    std::uint32_t readColour (const KwPropertySet& set, const juce::String& prefix)
    {
        const auto byte = [&] (const char* channel) { return DataItemStorage::getByteFromDouble (set, prefix + "." + channel, 0.0); };
        // pack takes alpha first, although the stored order starts with red.
        return PixelColour::pack (byte ("alpha"), byte ("red"), byte ("green"), byte ("blue"));
    }
}

KwLight::KwLight() noexcept
    : KwLight (-0.375f, 0.5f, PixelColour::pack (127, 255, 255, 255))
{
}

KwLight::KwLight (float azimuthToUse, float elevationToUse, std::uint32_t colour) noexcept
    : azimuth (azimuthToUse),
      elevation (elevationToUse),
      lightColor (colour),
      shadowColor (PixelColour::pack (255, 0, 0, 0))
{
    // By now the elevation modifiers hold their in-class defaults, which computeDirection needs.
    updateDirection();
}

void KwLight::saveToSet (KwPropertySet& parent, const juce::String& key) const
{
    KwPropertySet child;
    child.setIntValue ("lightType", lightType);
    DataItemStorage::setDouble (child, "lightDirection.azimuth", azimuth);
    DataItemStorage::setDouble (child, "lightDirection.elevation", elevation);
    writeColour (child, "lightColor", lightColor);
    DataItemStorage::setDouble (child, "lightStrength", lightStrength);
    writeColour (child, "shadowColor", shadowColor);
    DataItemStorage::setDouble (child, "shadowStrength", shadowStrength);
    DataItemStorage::setDouble (child, "shadowHeight", shadowHeight);
    DataItemStorage::setDouble (child, "shadowRadius", shadowRadius);
    DataItemStorage::setDouble (child, "featherDistance", featherDistance);
    child.setIntValue ("selected", selected ? 1 : 0);
    DataItemStorage::setDouble (child, "lightElevationLowerModifier", lightElevationLowerModifier);
    DataItemStorage::setDouble (child, "lightElevationUpperModifier", lightElevationUpperModifier);
    DataItemStorage::storeChildSet (parent, key, child);
}

void KwLight::loadFromSet (const KwPropertySet& parent, const juce::String& key)
{
    const auto child = DataItemStorage::readChildSet (parent, key);

    if (! child.has_value())
        return;

    // A key missing from a set that was found does not bring back the constructor's default: an
    // absent lightStrength becomes 0, not 0.5.
    const auto& set = *child;
    lightType = set.getIntValue ("lightType", 0);
    azimuth = DataItemStorage::getFloat (set, "lightDirection.azimuth", 0.0f);
    elevation = DataItemStorage::getFloat (set, "lightDirection.elevation", 0.0f);
    lightColor = readColour (set, "lightColor");
    lightStrength = DataItemStorage::getFloat (set, "lightStrength", 0.0f);
    shadowColor = readColour (set, "shadowColor");
    shadowStrength = DataItemStorage::getFloat (set, "shadowStrength", 0.0f);
    shadowHeight = DataItemStorage::getFloat (set, "shadowHeight", 0.0f);
    shadowRadius = DataItemStorage::getFloat (set, "shadowRadius", 0.0f);
    featherDistance = DataItemStorage::getFloat (set, "featherDistance", 0.0f);
    selected = set.getIntValue ("selected", 0) != 0;
    lightElevationLowerModifier = DataItemStorage::getFloat (set, "lightElevationLowerModifier", 0.0f);
    // The fallback is 1 because with both modifiers at 0 every elevation would give the same flat
    // direction.
    lightElevationUpperModifier = DataItemStorage::getFloat (set, "lightElevationUpperModifier", 1.0f);
}

KwLight::Direction KwLight::computeDirection() const noexcept
{
    const double lower = lightElevationLowerModifier;
    const double upper = lightElevationUpperModifier;
    // With the default light, elevation 0.5 between 0 and 1 gives el = pi / 4, and azimuth -0.375
    // gives az = -3 pi / 4, so the vector is about (-0.5, -0.5, 0.707).
    const double el = ((upper - lower) * static_cast<double> (elevation) + lower) * pi / 2.0;
    const double az = static_cast<double> (azimuth) * 2.0 * pi;
    const double x = std::cos (az) * std::cos (el);
    const double y = std::sin (az) * std::cos (el);
    const double z = std::sin (el);
    // The length is already 1 apart from rounding, so for finite input the division only tidies
    // the result and cannot divide by zero.
    const double length = std::sqrt (x * x + y * y + z * z);
    return { static_cast<float> (x / length), static_cast<float> (y / length), static_cast<float> (z / length) };
}

void KwLight::updateDirection() noexcept
{
    direction = computeDirection();
}

void KwLight::setDirectionFromDiscPoint (float px, float py) noexcept
{
    const float x = px / discRadius;
    const float y = py / discRadius;
    const float r = std::sqrt (x * x + y * y);
    // The limit keeps acos within its domain for points beyond the rim. Such points all get an
    // elevation of about 0.003, so it never quite reaches 0.
    const float c = std::clamp (r, 0.0f, 0.99999f);

    elevation = static_cast<float> (std::acos (static_cast<double> (c)) / (pi / 2.0));

    // The unclamped r is used so that (x / r, y / r) has unit length. The azimuth falls within
    // -0.5 to 0.5: the point (0, 0.7071) gives r of about 0.5, azimuth 0.25 and elevation about
    // 0.667.
    if (r > 0.0f)
        azimuth = static_cast<float> (std::atan2 (static_cast<double> (y / r), static_cast<double> (x / r)) / (2.0 * pi));
}
