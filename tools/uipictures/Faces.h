#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** The drawing vocabulary beyond glyphs: button faces and their slices, icon states, bars,
    shadows and labels. Every function draws into the picture's own rectangle.
*/
namespace Faces
{
    enum class State { normal, hover, down, active, disabled };
    enum class Tone { dark, turquoise, black, grey };

    /** Where a glyph icon sits: bare, on a round button, or on a rounded tile. */
    enum class Backdrop { none, round, tile };

    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    /** A rounded button face with the set's gradient and edge; hover is lighter, down is pressed
        (darker, inner shadow), active carries the turquoise accent. */
    void face (juce::Graphics& g, juce::Rectangle<float> r, Tone tone, State state, float radius);

    /** One piece of a picture stretched by the interface: the whole is drawn over a strip four
        pictures long and the piece's quarter is kept (0 start cap, 1 middle, 2 end cap). */
    void slice (juce::Graphics& g, juce::Rectangle<float> pic, int piece, bool vertical, const Painter& whole);

    /** A glyph icon in one of its states; light icons sit on light backgrounds. */
    void icon (juce::Graphics& g, juce::Rectangle<float> pic, const juce::String& glyph, State state,
               bool light, Backdrop backdrop);

    /** A line of text in the set's font. */
    void label (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, float height,
                juce::Colour colour, juce::Justification just = juce::Justification::centred, bool bold = false);

    /** A soft shadow along the inside of r, darkest at the side given (0 top, 1 right, 2 bottom, 3 left). */
    void shadowEdge (juce::Graphics& g, juce::Rectangle<float> r, int side, float strength);

    /** A soft shadow around a rounded rectangle, spreading spread pixels. */
    void softShadow (juce::Graphics& g, juce::Rectangle<float> r, float spread, float strength);

    /** A dark panel with the set's frame and corner. */
    void panel (juce::Graphics& g, juce::Rectangle<float> r, bool raised);

    /** A dashed rounded frame (drop boxes). */
    void dashedFrame (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour);
}
