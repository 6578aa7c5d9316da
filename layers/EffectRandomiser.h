#pragma once

#include "layers/WatercolorSettings.h"

#include "imaging/pixels/PixelColour.h"

/** A random draw in 0 to 0.9999999 from generator (never 1). The effects' randomisers draw
    from JUCE's system generator on the message thread; tests pass a seeded one.
*/
float randomUnitFloatFrom (juce::Random& generator) noexcept;

/** Randomises the watercolour settings, drawing one number each, in this order: the wash
    (entry int(n x r) of washes), the bloom (likewise), "textureStyle" int(r x 6) (pack papers
    only), "paintAreaSize" 0.25 + r/2, "saturation" 0.125 + r/2, "wetEdgeStrength"
    0.35 + 0.55 r, "wetEdgeDetail" 0.35 + 0.4 r, "washHueShift" r/2, "washStrength"
    0.25 + r/4, "bloomStrength" 0.25 + r/2, "bloomStyle" 1 when r >= 0.5.
    An empty name list keeps the current name (its number is still drawn). "overallStrength" and
    the four flips are left as they are.
*/
void randomiseWatercolorSettings (WatercolorSettings& settings, const juce::StringArray& washes,
                                  const juce::StringArray& blooms, juce::Random& generator);

/** Draws a random main colour, then a random secondary colour (one number each); alphas stay. */
void randomiseTwoToneColours (TwoToneColours& colours, juce::Random& generator);
