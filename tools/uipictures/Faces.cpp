/*
 * Draws the button faces, icons, labels, shadows and panels of a user interface straight into the
 * juce::Graphics it is handed, with colours and sizes mostly taken from UiStyle. The functions
 * keep nothing between calls, so paint order is the caller's: what is drawn later covers what came
 * before. An icon with a round or tile backdrop goes through the same face painter as a plain
 * button, then puts its glyph on top. Clip changes are undone before returning, but the colour,
 * fill or font set last usually stays on the context.
 */
#include "Faces.h"
#include "Glyphs.h"
#include "Style.h"

using namespace UiStyle;

namespace
{
    juce::Colour toneColour (Faces::Tone tone)
    {
        switch (tone)
        {
            case Faces::Tone::turquoise: return turquoise;
            case Faces::Tone::black:     return juce::Colour (24, 24, 24);
            case Faces::Tone::grey:      return juce::Colour (96, 96, 96);
            // Dark leaves the switch and shares panelLight with any value not listed.
            case Faces::Tone::dark:      break;
        }
        return panelLight;
    }
}

void Faces::face (juce::Graphics& g, juce::Rectangle<float> r, Tone tone, State state, float radius)
{
    auto base = toneColour (tone);
    // A turquoise face keeps its colour when active, since blending it with turquoise would change
    // nothing; the thicker frame at the end marks it instead.
    if (state == State::active && tone != Tone::turquoise)
        base = base.interpolatedWith (turquoise, 0.55f);
    if (state == State::hover)
        base = base.brighter (0.25f);
    if (state == State::down)
        base = base.darker (0.45f);
    if (state == State::disabled)
        base = base.withMultipliedSaturation (0.2f).withMultipliedAlpha (0.6f);

    const auto inner = r.reduced (1.0f);
    const bool pressed = state == State::down;
    // Pressing swaps the light: the darker end moves to the top, so the face looks sunk rather
    // than raised.
    g.setGradientFill (juce::ColourGradient (pressed ? base.darker (0.2f) : base.brighter (0.18f), 0, inner.getY(),
                                             pressed ? base.brighter (0.1f) : base.darker (0.22f), 0, inner.getBottom(), false));
    g.fillRoundedRectangle (inner, radius);

    if (pressed)
    {
        // A pressed face shows a shadow under its top edge.
        g.saveState();
        juce::Path clip;
        clip.addRoundedRectangle (inner, radius);
        // Without the rounded clip the rectangle filled below would spill shadow into the cut-off
        // corners. The saved state lifts it again before the outline is drawn.
        g.reduceClipRegion (clip);
        // The shadow is 40% of the face's height, at most 10 pixels: 8 for an inner height of 20,
        // 10 from 25 upwards. Below that the gradient stays transparent.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), 0, inner.getY(),
                                                 juce::Colours::transparentBlack, 0, inner.getY() + juce::jmin (10.0f, inner.getHeight() * 0.4f), false));
        g.fillRect (inner);
        g.restoreState();
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        // The highlight stops 0.7 of the radius short of each side to keep clear of the curved
        // corners.
        g.drawHorizontalLine ((int) inner.getY() + 1, inner.getX() + radius * 0.7f, inner.getRight() - radius * 0.7f);
    }

    g.setColour (state == State::active ? frame : juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (r.reduced (0.5f), radius, state == State::active ? 2.0f : 1.0f);
}

// Paints one piece of a longer picture: the painter draws a strip four times as long as pic,
// shifted so that the wanted part lies under the clip. With a length of 40 the strip is 160 long;
// piece 0 shows 0 to 40, piece 1 the middle 60 to 100, and any other piece 120 to 160.
void Faces::slice (juce::Graphics& g, juce::Rectangle<float> pic, int piece, bool vertical, const Painter& whole)
{
    g.saveState();
    g.reduceClipRegion (pic.toNearestInt());
    const float along = vertical ? pic.getHeight() : pic.getWidth();
    const float offset = piece == 0 ? 0.0f : piece == 1 ? -1.5f * along : -3.0f * along;
    auto strip = vertical ? juce::Rectangle<float> (pic.getX(), pic.getY() + offset, pic.getWidth(), along * 4)
                          : juce::Rectangle<float> (pic.getX() + offset, pic.getY(), along * 4, pic.getHeight());
    whole (g, strip);
    g.restoreState();
}

void Faces::icon (juce::Graphics& g, juce::Rectangle<float> pic, const juce::String& glyph, State state,
                  bool light, Backdrop backdrop)
{
    const auto square = pic.withSizeKeepingCentre (juce::jmin (pic.getWidth(), pic.getHeight()),
                                                   juce::jmin (pic.getWidth(), pic.getHeight()));
    // The margin is taken from both sides: in a square of 100 the glyph gets 76 without a backdrop
    // and 52 with one.
    auto glyphBox = square.reduced (square.getWidth() * (backdrop == Backdrop::none ? 0.12f : 0.24f));

    juce::Colour ink = light ? glyphDark : glyphInk;
    if (state == State::hover)    ink = light ? turquoiseDeep : text;
    if (state == State::down)     ink = light ? juce::Colours::black : glyphDim;
    if (state == State::active)   ink = light ? turquoiseDeep : turquoise;
    if (state == State::disabled) ink = ink.withAlpha (0.35f);

    if (backdrop == Backdrop::round || backdrop == Backdrop::tile)
    {
        const auto face = square.reduced (square.getWidth() * 0.06f);
        const float radius = backdrop == Backdrop::round ? face.getWidth() * 0.5f : corner;
        // Active is passed on as normal, because the face would otherwise blend itself towards
        // turquoise; here only the frame drawn below and the glyph's ink show it.
        Faces::face (g, face, Tone::dark, state == State::active ? State::normal : state, radius);
        if (state == State::active)
        {
            g.setColour (frame);
            g.drawRoundedRectangle (face.reduced (1.0f), radius, 2.0f);
        }
    }
    else if (state == State::hover)
    {
        // Hover: a soft turquoise light behind the glyph.
        const auto c = square.getCentre();
        // The radial gradient reaches zero exactly at the circle's rim, so the light has no
        // visible edge.
        g.setGradientFill (juce::ColourGradient (turquoise.withAlpha (0.30f), c.x, c.y,
                                                 turquoise.withAlpha (0.0f), c.x + square.getWidth() * 0.5f, c.y, true));
        g.fillEllipse (square);
    }
    else if (state == State::down)
    {
        const auto well = square.reduced (square.getWidth() * 0.04f);
        g.setColour (light ? juce::Colour (190, 190, 190) : juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (well, corner);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawRoundedRectangle (well.reduced (0.5f), corner, 1.0f);
    }

    // The glyph sinks 2 pixels with the pressed face, whatever the backdrop.
    if (state == State::down)
        glyphBox = glyphBox.translated (0.0f, 2.0f);
    Glyphs::draw (g, glyph, glyphBox, ink);
}

void Faces::label (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& s, float height,
                   juce::Colour colour, juce::Justification just, bool bold)
{
    g.setColour (colour);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain));
    // Text may wrap to two lines and be squeezed to 85% of its width before it is cut short.
    g.drawFittedText (s, r.toNearestInt(), just, 2, 0.85f);
}

// The side is where the shadow is darkest: 0 top, 1 right, 2 bottom, anything else left. It fades
// across the whole of r, so the depth of r sets its length.
void Faces::shadowEdge (juce::Graphics& g, juce::Rectangle<float> r, int side, float strength)
{
    const auto dark = juce::Colours::black.withAlpha (strength);
    const auto clear = juce::Colours::black.withAlpha (0.0f);
    juce::ColourGradient grad;
    switch (side)
    {
        case 0:  grad = juce::ColourGradient (dark, 0, r.getY(), clear, 0, r.getBottom(), false); break;
        case 1:  grad = juce::ColourGradient (dark, r.getRight(), 0, clear, r.getX(), 0, false); break;
        case 2:  grad = juce::ColourGradient (dark, 0, r.getBottom(), clear, 0, r.getY(), false); break;
        default: grad = juce::ColourGradient (dark, r.getX(), 0, clear, r.getRight(), 0, false); break;
    }
    g.setGradientFill (grad);
    g.fillRect (r);
}

void Faces::softShadow (juce::Graphics& g, juce::Rectangle<float> r, float spread, float strength)
{
    // Concentric rounded outlines fading outwards approximate a blurred shadow.
    const int steps = juce::jmax (1, (int) spread);
    for (int i = steps; i >= 1; --i)
    {
        const float t = (float) i / (float) steps;
        // The fills are solid and overlap, so their strengths add up towards r. The squares of (1
        // - t) average about a third over many steps, and the factor 3 brings the sum near
        // strength: with 8 steps it is about 0.82 of it. The area of r is darkened too, so its
        // content must be drawn afterwards.
        g.setColour (juce::Colours::black.withAlpha (strength * (1.0f - t) * (1.0f - t) / (float) steps * 3.0f));
        g.fillRoundedRectangle (r.expanded ((float) i), corner + (float) i);
    }
}

void Faces::panel (juce::Graphics& g, juce::Rectangle<float> r, bool raised)
{
    const auto fill = raised ? panelRaised : panelFill;
    g.setGradientFill (juce::ColourGradient (fill.brighter (0.08f), 0, r.getY(), fill.darker (0.1f), 0, r.getBottom(), false));
    g.fillRoundedRectangle (r.reduced (1.0f), corner);
    g.setColour (edge.withAlpha (0.8f));
    // Insets of 1.5 and 0.5 put two one-pixel lines side by side, the edge colour inside the black
    // one, without overlap.
    g.drawRoundedRectangle (r.reduced (1.5f), corner, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r.reduced (0.5f), corner + 1.0f, 1.0f);
}

void Faces::dashedFrame (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    juce::Path outline, dashed;
    outline.addRoundedRectangle (r, corner * 2.0f);
    const float dashes[] = { 10.0f, 7.0f };
    // The dashes, 10 long with gaps of 7, come back as closed shapes, which is why the path is
    // filled and not stroked. The line is centred on r, so half its thickness falls outside.
    juce::PathStrokeType (stroke).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (colour);
    g.fillPath (dashed);
}
