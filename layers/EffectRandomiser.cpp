/*
 * Draws random settings for the two effects from a caller-supplied generator, scaling the
 * watercolour values into their own ranges. Draws happen in a fixed order, so reordering them
 * changes what a given seed produces.
 */
#include "layers/EffectRandomiser.h"

#include "layers/TwoToneMap.h"

// Caps the draw just below 1, so that 6 x r truncates to at most 5.
float randomUnitFloatFrom (juce::Random& generator) noexcept
{
    const float r = generator.nextFloat();
    return r < 0.9999999f ? r : 0.9999999f;
}

namespace
{
    // Five entries and r = 0.5 give 2.5, so index 2. An empty list leaves name as it was.
    void pickEntry (juce::String& name, const juce::StringArray& entries, float r)
    {
        const int index = static_cast<int> (static_cast<float> (entries.size()) * r);

        if (index >= 0 && index < entries.size())
            name = entries[index];
    }
}

void randomiseWatercolorSettings (WatercolorSettings& s, const juce::StringArray& washes,
                                  const juce::StringArray& blooms, juce::Random& generator)
{
    auto draw = [&generator] { return randomUnitFloatFrom (generator); };

    // The draw is made even for an empty list, so later values do not shift.
    pickEntry (s.washFile, washes, draw());
    pickEntry (s.bloomFile, blooms, draw());
    s.textureStyle    = static_cast<int> (draw() * 6.0f);
    s.paintAreaSize   = draw() * 0.5f + 0.25f;
    s.saturation      = draw() * 0.5f + 0.125f;
    s.wetEdgeStrength = draw() * 0.55f + 0.35f;
    s.wetEdgeDetail   = draw() * 0.4f + 0.35f;
    s.washHueShift    = draw() * 0.5f;
    s.washStrength    = draw() * 0.25f + 0.25f;
    s.bloomStrength   = draw() * 0.5f + 0.25f;
    s.bloomStyle      = draw() >= 0.5f ? 1 : 0;
}

void randomiseTwoToneColours (TwoToneColours& colours, juce::Random& generator)
{
    colours.mainColour = randomTwoToneColour (randomUnitFloatFrom (generator), colours.mainColour);
    colours.secondaryColour = randomTwoToneColour (randomUnitFloatFrom (generator), colours.secondaryColour);
}
