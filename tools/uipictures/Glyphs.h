#pragma once

#include <juce_graphics/juce_graphics.h>

/** The small vocabulary of line glyphs the icons are made of. Each glyph is designed on a
    24 x 24 grid and drawn scaled into a box with the set's one stroke weight, so every icon of
    every size has the same line.
*/
namespace Glyphs
{
    /** Draws the glyph called id into box in colour; returns false for an unknown id. */
    bool draw (juce::Graphics& g, const juce::String& id, juce::Rectangle<float> box, juce::Colour colour);

    /** Every glyph id, for the preview sheet and the tests of the rules. */
    juce::StringArray allIds();
}
