#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one look every interface picture shares. Pictures are drawn at twice the size at which
    the interface shows them, so 2 picture pixels make 1 screen pixel.
*/
namespace UiStyle
{
    // Palette, taken from the look-and-feels.
    const juce::Colour panelFill   { 40, 40, 40 };
    const juce::Colour panelRaised { 58, 58, 58 };
    const juce::Colour panelLight  { 66, 66, 66 };
    const juce::Colour panelDeep   { 32, 32, 32 };
    const juce::Colour edge        { 94, 94, 94 };
    const juce::Colour text        { 250, 250, 250 };
    const juce::Colour glyphInk    { 214, 214, 214 };
    const juce::Colour glyphDim    { 140, 140, 140 };
    const juce::Colour glyphDark   { 64, 64, 64 };
    const juce::Colour turquoise   { 79, 195, 212 };
    const juce::Colour frame       { 78, 191, 208 };
    const juce::Colour turquoiseDeep { 38, 120, 134 };
    const juce::Colour gold        { 212, 195, 79 };
    const juce::Colour shadow      { 0, 0, 0 };

    /** Stroke of every drawn line glyph, in picture pixels (1.5 screen pixels). */
    constexpr float stroke = 3.0f;

    /** Corner radius of every button, panel and tile face, in picture pixels. */
    constexpr float corner = 6.0f;
}
