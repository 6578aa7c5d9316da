/*
 * Moves the settings of two effects between plain structs and the key-value set that stores them.
 * Saving writes the fields as they stand, with no range check; loading turns stored doubles into
 * values the fields can hold, through small read helpers, and reduces file names to pack names.
 * Each key is spelled out in both directions, so the save and load lists must stay in step.
 */
#include "layers/WatercolorSettings.h"

#include "imaging/stored/KwPropertySet.h"
#include "imaging/pixels/PixelColour.h"

#include <limits>

namespace
{
    // Every float setting lives in 0 to 1 (the panel's range). A stored value outside it, or
    // NaN, would size the paint-area window without bound, so it is clamped on read.
    float readFloat (const KwPropertySet& set, const char* key, double fallback)
    {
        const double v = set.getDoubleValue (key, fallback);

        // The negated test also catches NaN, which fails every comparison; v <= 0.0 would let it
        // through to the cast. A stored 1.7 gives 1, and -0.2 gives 0.
        if (! (v > 0.0))
            return 0.0f;

        return v >= 1.0 ? 1.0f : static_cast<float> (v);
    }

    // Stored numbers are hostile: a huge or NaN double must not overflow the conversion to int.
    int readTruncated (const KwPropertySet& set, const char* key, int lowest, int highest)
    {
        const double v = set.getDoubleValue (key, 0.0);

        // NaN ends here as lowest. Past both tests v fits an int, so the cast just drops the
        // fraction: with limits 0 and 6, 2.9 gives 2 and 9.7 gives 6.
        if (! (v >= static_cast<double> (lowest)))
            return lowest;

        if (v >= static_cast<double> (highest))
            return highest;

        return static_cast<int> (v);
    }

    bool readFlag (const KwPropertySet& set, const char* key)
    {
        return set.getDoubleValue (key, 0.0) != 0.0;
    }
}

juce::String cleanEffectAssetName (const juce::String& stored, const juce::String& firstEntry)
{
    juce::String name = stored;

    if (name.endsWithIgnoreCase (".jpg") || name.endsWithIgnoreCase (".png"))
        name = name.dropLastCharacters (4);

    // Tested after the cut, so "a-none.jpg" and a bare ".png" also give the first entry. This
    // comparison is case-sensitive, and one ending at most is removed: "A10.jpg.png" becomes
    // "A10.jpg".
    if (name == "a-none" || name.isEmpty())
        return firstEntry;

    return name;
}

void WatercolorSettings::resetToDefaults()
{
    // The values come from the struct's member initialisers, so a setting added there is reset
    // without a change here; one that should survive must be copied into fresh before the
    // assignment.
    WatercolorSettings fresh;
    fresh.washFlippedHorizontal  = washFlippedHorizontal;
    fresh.washFlippedVerticle    = washFlippedVerticle;
    fresh.bloomFlippedHorizontal = bloomFlippedHorizontal;
    fresh.bloomFlippedVerticle   = bloomFlippedVerticle;
    *this = fresh;
}

void WatercolorSettings::saveTo (KwPropertySet& set) const
{
    set.setFloatValue ("overallStrength", overallStrength);
    set.setFloatValue ("paintAreaSize", paintAreaSize);
    set.setFloatValue ("saturation", saturation);
    set.setFloatValue ("wetEdgeStrength", wetEdgeStrength);
    set.setFloatValue ("wetEdgeDetail", wetEdgeDetail);
    set.setIntValue ("textureStyle", textureStyle);

    // With an empty name the key is left alone, so a value that set already holds under it stays.
    if (washFile.isNotEmpty())
        set.setStringValue ("washFile", washFile);

    set.setFloatValue ("washHueShift", washHueShift);
    set.setFloatValue ("washStrength", washStrength);
    set.setFloatValue ("washFlippedHorizontal", washFlippedHorizontal ? 1.0f : 0.0f);
    set.setFloatValue ("washFlippedVerticle", washFlippedVerticle ? 1.0f : 0.0f);

    if (bloomFile.isNotEmpty())
        set.setStringValue ("bloomFile", bloomFile);

    set.setFloatValue ("bloomStrength", bloomStrength);
    set.setIntValue ("bloomStyle", bloomStyle);
    set.setFloatValue ("bloomFlippedHorizontal", bloomFlippedHorizontal ? 1.0f : 0.0f);
    set.setFloatValue ("bloomFlippedVerticle", bloomFlippedVerticle ? 1.0f : 0.0f);
}

void WatercolorSettings::loadFrom (const KwPropertySet& set, const juce::String& firstWash, const juce::String& firstBloom)
{
    // These fallbacks differ from a new layer's values: without "paintAreaSize" the result is 0,
    // not 0.5. Every field is assigned, so nothing of the earlier settings survives a load.
    overallStrength = readFloat (set, "overallStrength", 1.0);
    paintAreaSize   = readFloat (set, "paintAreaSize", 0.0);
    saturation      = readFloat (set, "saturation", 0.0);
    wetEdgeStrength = readFloat (set, "wetEdgeStrength", 0.0);
    wetEdgeDetail   = readFloat (set, "wetEdgeDetail", 0.0);
    textureStyle    = readTruncated (set, "textureStyle", 0, flatPaperStyle);

    washFile = cleanEffectAssetName (set.getValue ("washFile"), firstWash);
    washHueShift = readFloat (set, "washHueShift", 0.0);
    washStrength = readFloat (set, "washStrength", 0.0);
    washFlippedHorizontal = readFlag (set, "washFlippedHorizontal");
    washFlippedVerticle   = readFlag (set, "washFlippedVerticle");

    bloomFile = cleanEffectAssetName (set.getValue ("bloomFile"), firstBloom);
    bloomStrength = readFloat (set, "bloomStrength", 0.0);
    // The limits are those of int itself, so a stored 7 stays 7 and readers of bloomStyle can meet
    // values other than 0 and 1.
    bloomStyle    = readTruncated (set, "bloomStyle", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    bloomFlippedHorizontal = readFlag (set, "bloomFlippedHorizontal");
    bloomFlippedVerticle   = readFlag (set, "bloomFlippedVerticle");
}

TwoToneColours TwoToneColours::defaults() noexcept
{
    return { PixelColour::pack (255, 200, 125, 25), PixelColour::pack (255, 255, 245, 82) };
}

void TwoToneColours::saveTo (KwPropertySet& set) const
{
    const std::uint32_t colours[2] = { mainColour, secondaryColour };
    const char* const keys[2][4] = { { "color1.red", "color1.green", "color1.blue", "color1.alpha" },
                                     { "color2.red", "color2.green", "color2.blue", "color2.alpha" } };

    for (int i = 0; i < 2; ++i)
    {
        set.setFloatValue (keys[i][0], static_cast<float> (PixelColour::red (colours[i])));
        set.setFloatValue (keys[i][1], static_cast<float> (PixelColour::green (colours[i])));
        set.setFloatValue (keys[i][2], static_cast<float> (PixelColour::blue (colours[i])));
        set.setFloatValue (keys[i][3], static_cast<float> (PixelColour::alpha (colours[i])));
    }
}

void TwoToneColours::loadFrom (const KwPropertySet& set)
{
    // A channel is truncated and kept in its byte; a hostile huge value must not overflow the int.
    auto channel = [&set] (const char* key)
    {
        const double v = set.getDoubleValue (key, 0.0);
        if (! (v > -2147483648.0 && v < 2147483647.0))
            return 0;
        // The mask keeps the low eight bits and does not clamp: 255.9 gives 255, 300 gives 44 and
        // -1 gives 255.
        return static_cast<int> (v) & 0xff;
    };

    mainColour = PixelColour::pack (channel ("color1.alpha"), channel ("color1.red"),
                                    channel ("color1.green"), channel ("color1.blue"));
    secondaryColour = PixelColour::pack (channel ("color2.alpha"), channel ("color2.red"),
                                         channel ("color2.green"), channel ("color2.blue"));
}
