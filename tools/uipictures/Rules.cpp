/*
 * Turns a picture name into a PictureSpec: the stored name, a pixel size, the encoding and a
 * painter to run later. parse first splits the name into a base and a state; describePicture then
 * walks one long list of tests on the base and returns at the first that fits, so exact names and
 * narrow prefixes have to stand above broad ones such as "share_", "tab_" and "tool_". The helpers
 * in between pair a size with a lambda that draws through Faces and Glyphs. Nothing is drawn while
 * a name is being described, so the lambdas hold copies of what they need.
 */
#include "Faces.h"
#include "Glyphs.h"
#include "Pictures.h"
#include "Style.h"

#include <utility>
#include <vector>

// The naming rules of the picture set. A name says what a picture is (a tool icon, a tab icon,
// a button face or one slice of it, a bar, a shadow, a panel piece, a large page) and which state
// it shows (hover, down, active, a light variant); the rules turn that into a size and a drawing.
// Sizes are twice the size the interface shows: the toolbar icons are 48 px (shown 24), the tab
// icons 64 and 80 px, check boxes 32 px, the tool button 102 x 60 and so on.

using namespace UiStyle;
using Faces::Backdrop;
using Faces::State;
using Faces::Tone;

namespace
{
    // What parse learns from a name. The original spelling is not kept here; describePicture
    // passes it on separately, because the stored name must stay as it was given.
    struct Parsed
    {
        juce::String base;   // lower case, state words removed
        State state = State::normal;
        bool light = false;
    };

    // Cuts the first occurrence of token out of s, wherever it stands and not just at the end, and
    // tells whether it was there. When it is missing, s stays unchanged. For example
    // "tool_pan-hover" without "-hover" becomes "tool_pan".
    bool removeToken (juce::String& s, const char* token)
    {
        const int at = s.indexOf (token);
        if (at < 0)
            return false;
        s = s.substring (0, at) + s.substring (at + (int) std::strlen (token));
        return true;
    }

    // Strips the state words one group after another. Each group that matches overwrites the state
    // set before it, so disabled beats down, down beats hover and hover beats active. Later tests
    // compare the base exactly, so a state word added here also changes which names those tests
    // see.
    Parsed parse (const juce::String& name)
    {
        Parsed p;
        p.base = name.toLowerCase().replace (" ", "");
        // A "_light" ending after a tool's own name ("tool_save-preset_light") marks the variant for
        // light backgrounds; after a bare prefix ("tool_light", "tab_light") it names the lamp.
        if (p.base.endsWith ("_light") && p.base.dropLastCharacters (6).fromLastOccurrenceOf ("_", false, false).contains ("-"))
        {
            // Six is the length of "_light". For "tool_save-preset_light" the part after the last
            // underscore is "save-preset", whose hyphen makes this a variant; for "tool_light"
            // that part is "tool", so the word stays in the base and can choose a glyph.
            p.base = p.base.dropLastCharacters (6);
            p.light = true;
        }
        // This has to go first: "_inactive" contains "active", and the bare token below would
        // otherwise match inside it. The flag also keeps the state from becoming active.
        const bool inactive = removeToken (p.base, "_inactive");
        // The forms with a separator come before the bare word, so that the separator disappears
        // too: "tool_pan_active" becomes "tool_pan", not "tool_pan_". Names like "activity-window"
        // are left alone because they contain "activi", not "active".
        for (auto* t : { "-active", "_active", "active", "_selected" })
            if (! inactive && removeToken (p.base, t)) { p.state = State::active; break; }
        for (auto* t : { "-hover", "_hover", "-over" })
            if (removeToken (p.base, t)) { p.state = State::hover; break; }
        // Names starting with "ui_arrow" keep their "_down", since there the word can be a
        // direction. describePicture works out their pressed look from the original name instead.
        for (auto* t : { "-pressed", "_down", "-down" })
            if (! p.base.startsWith ("ui_arrow") && removeToken (p.base, t)) { p.state = State::down; break; }
        if (removeToken (p.base, "disabled"))
            p.state = State::disabled;
        // Limited to "tool_" names because "-clear" means something else elsewhere:
        // "butn_tool-clear" is a picture of its own and must reach describePicture unchanged.
        if (p.base.startsWith ("tool_"))
            removeToken (p.base, "-clear");   // "tool_pan-clear" is the pan tool at rest
        return p;
    }

    /** The glyph a tool or tab name shows; the first rule whose key the name contains wins. */
    juce::String glyphFor (const juce::String& base)
    {
        // Order carries the meaning, since a key matches anywhere in the name. Longer and more
        // specific keys must precede the short ones they contain: "texture" before "text",
        // "spotlight" before "light", "unlock" before "lock", "zoom-in" before "zoom". The general
        // words "delete", "add", "color", "image" and "get" sit near the end for the same reason.
        // "ellipse_add" thus gives "ellipse-plus" and not "plus". Before adding a key, check which
        // existing names contain it.
        static const std::vector<std::pair<const char*, const char*>> rules {
            { "ellipseadd", "ellipse-plus" }, { "ellipse_add", "ellipse-plus" }, { "ellipsedelete", "ellipse-minus" },
            { "ellipse_delete", "ellipse-minus" }, { "ellipse_apply", "ellipse-check" }, { "ellipse", "ellipse" },
            { "object-reset", "object-reset" }, { "object-add", "object-plus" }, { "object-placement", "object-placement" },
            { "funobject", "object" },
            { "image-reset", "image-reset" }, { "image-add", "image-plus" }, { "image-placement", "image-placement" },
            { "add-photo", "image-plus" }, { "clear-photo", "image-cross" }, { "selection_image", "selection-image" },
            { "background_layer", "image" }, { "content", "image" }, { "segment_image", "image" },
            { "text-placement", "text-placement" }, { "text-add", "text-plus" }, { "text_add", "text-plus" },
            { "text_delete", "text-minus" }, { "text_wrap", "text-wrap" }, { "texture", "texture" }, { "text", "text" },
            { "brush-reset", "brush-reset" }, { "brush-restore", "brush-restore" }, { "brush_restore", "brush-restore" },
            { "brush_orig", "brush-restore" }, { "brush-off", "brush-off" }, { "brush-on", "brush-plus" },
            { "brushcolor", "brush-colour" }, { "brush", "brush" },
            // "preset" holds "reset": the preset tools come first.
            { "save-preset", "save-preset" }, { "delete-preset", "delete-preset" }, { "append_preset", "append-preset" },
            { "reset-all", "reset-all" }, { "reset", "reset" },
            { "random-style", "random-style" },
            { "flip-h", "flip-h" }, { "flip-v", "flip-v" }, { "spotlight", "spotlight" },
            { "lighting_add", "bulb-plus" }, { "light_add", "bulb-plus" }, { "lighting_remove", "bulb-minus" },
            { "light_delete", "bulb-minus" }, { "light-bulb", "bulb" }, { "light", "light" },
            { "smudge-erase", "smudge-erase" }, { "smudge", "smudge" }, { "erase", "eraser" },
            { "eye_dropper", "eye-dropper" }, { "eye-dropper", "eye-dropper" }, { "select-color", "colour-chip" },
            { "info", "info" }, { "news", "news" }, { "products", "products" }, { "print", "print" },
            { "take-pict", "camera" }, { "get-photo", "get-photo" }, { "b-get", "get-photo" },
            { "move", "move" }, { "pan", "hand" }, { "placement", "placement" }, { "rotate", "rotate" },
            { "lasso", "lasso" }, { "crop", "crop" }, { "zoom-in", "zoom-in" }, { "zoom-out", "zoom-out" }, { "zoom", "zoom" },
            { "diagnol_delete", "diagonal-minus" }, { "diagnol", "diagonal" }, { "undo", "undo" }, { "redo", "redo" },
            { "random", "dice" }, { "orig", "original" }, { "save", "save" }, { "invert", "invert" },
            { "add-vert", "split-vertical-plus" }, { "add-horz", "split-horizontal-plus" },
            { "select-vert", "select-vertical" }, { "select-horz", "select-horizontal" }, { "swap", "swap" },
            { "add-tile", "tiles-plus" }, { "grid", "grid" }, { "puzzle", "puzzle" }, { "colorpalette", "palette" },
            { "cloud", "cloud" }, { "to-back", "to-back" }, { "to-front", "to-front" },
            { "blackwhite", "contrast" }, { "vintage", "camera" }, { "luminescent", "sun" },
            { "adjust", "adjust" }, { "texture", "texture" }, { "layer_duplicate", "duplicate" }, { "duplicate", "duplicate" },
            { "unlock", "unlock" }, { "lock", "lock" }, { "holiday", "tree" }, { "hallows", "moon" }, { "home", "home" },
            { "overlay", "overlay" }, { "border", "border" }, { "vignette", "vignette" }, { "quor", "quor" },
            { "snowflake", "snowflake" }, { "spotlight", "spotlight" }, { "style", "style" }, { "selection", "selection" },
            { "layer_fx", "fx" }, { "delete", "trash" }, { "add", "plus" },
            { "brighten", "sun" }, { "focus", "focus" }, { "taper", "taper" }, { "freeform", "freeform" },
            { "contrast", "contrast" }, { "rain", "rain-drops" }, { "embed", "layers" }, { "paper", "document" },
            { "color", "drop" }, { "share", "send-to" }, { "image", "image" }, { "get", "get-photo" },
        };
        for (const auto& [key, glyph] : rules)
            if (base.contains (key))
                return glyph;
        // A name that matches no key still gets a glyph id, so callers need not handle an empty
        // result.
        return "dot";
    }

    // The common way to fill a PictureSpec. The name goes in as given, and the picture is a PNG
    // unless the caller asks for JPEG.
    PictureSpec make (const juce::String& name, int w, int h, Faces::Painter paint, bool jpeg = false)
    {
        return { name, w, h, jpeg, std::move (paint) };
    }

    // A square icon. The glyph, the parsed name and the backdrop are copied into the painter,
    // because it runs after the locals of describePicture are gone. Pictures that are not square
    // call make directly with Faces::icon.
    PictureSpec iconSpec (const juce::String& name, int size, const juce::String& glyph, const Parsed& p, Backdrop backdrop)
    {
        return make (name, size, size, [glyph, p, backdrop] (juce::Graphics& g, juce::Rectangle<float> r)
                     { Faces::icon (g, r, glyph, p.state, p.light, backdrop); });
    }

    /** A button face sliced into left cap, middle and right cap. */
    PictureSpec faceSlice (const juce::String& name, int w, int h, int piece, Tone tone, State state, float radius)
    {
        // piece is 0 for the left cap, 1 for the middle and 2 for the right cap. The inner lambda
        // paints a complete face into whatever rectangle Faces::slice hands it, so the three
        // pieces come from one and the same drawing and must be given the same tone, state and
        // radius to fit together.
        return make (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
                     { Faces::slice (g, r, piece, false, [=] (juce::Graphics& gg, juce::Rectangle<float> whole)
                                     { Faces::face (gg, whole, tone, state, radius); }); });
    }

    /** A whole button face with an optional glyph or caption. */
    PictureSpec button (const juce::String& name, int w, int h, Tone tone, State state, juce::String glyph = {}, juce::String caption = {})
    {
        return make (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            Faces::face (g, r, tone, state, corner);
            // The margin is 18 % of the height on all four sides. When pressed, the content moves
            // down 2 px, which is 1 px as shown, while the face itself stays in place.
            auto inner = r.reduced ((float) h * 0.18f).translated (0.0f, state == State::down ? 2.0f : 0.0f);
            // On a turquoise face the ink is dark whatever the state. On the other tones an active
            // button shows turquoise ink and the remaining states use the normal text colour.
            const auto ink = tone == Tone::turquoise ? panelDeep : (state == State::active ? turquoise : text);
            if (glyph.isNotEmpty() && caption.isNotEmpty())
            {
                // removeFromLeft cuts a square off inner and shrinks it, so the caption gets what
                // is left. For the 240 x 80 "get-photo" button inner is 211.2 x 51.2: the glyph
                // takes 51.2 x 51.2 and the caption a strip 160 wide with 28.8 px text.
                Glyphs::draw (g, glyph, inner.removeFromLeft (inner.getHeight()), ink);
                Faces::label (g, inner, caption, (float) h * 0.36f, ink);
            }
            else if (glyph.isNotEmpty())
                Glyphs::draw (g, glyph, inner, ink);
            else if (caption.isNotEmpty())
                Faces::label (g, inner, caption, (float) h * 0.38f, ink);
        });
    }

    /** A segment of a segmented control: left cap, middle, right cap or a divider edge. */
    PictureSpec segment (const juce::String& name, int w, int h, const juce::String& part, State state)
    {
        // Active is the one state that changes a segment, turning it turquoise. Hover, down and
        // disabled look like normal.
        const bool active = state == State::active;
        return make (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto fill = [active] (juce::Graphics& gg, juce::Rectangle<float> whole)
            { Faces::face (gg, whole, active ? Tone::turquoise : Tone::dark, State::normal, corner); };
            // The two edge parts are cut from the middle like a plain segment and differ from it
            // in the divider line drawn afterwards.
            if (part == "left")
                Faces::slice (g, r, 0, false, fill);
            else if (part == "right")
                Faces::slice (g, r, 2, false, fill);
            else
                Faces::slice (g, r, 1, false, fill);
            // Inner edges meet a neighbour: a divider line on that side.
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            // The divider is 2 px wide and stops 1 px short of the top and bottom, which leaves
            // the outline of the face unbroken there.
            if (part == "edge-right")
                g.fillRect (r.removeFromRight (2.0f).reduced (0.0f, 1.0f));
            if (part == "edge-left")
                g.fillRect (r.removeFromLeft (2.0f).reduced (0.0f, 1.0f));
        });
    }

    // The same as make but without the encoding choice, so what is built through it is a PNG and
    // may be transparent.
    PictureSpec strip (const juce::String& name, int w, int h, Faces::Painter paint) { return make (name, w, h, std::move (paint)); }

    // side and strength go straight to Faces::shadowEdge; the callers choose the side to suit the
    // place of the piece.
    PictureSpec shadowPiece (const juce::String& name, int w, int h, int side, float strength)
    {
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r) { Faces::shadowEdge (g, r, side, strength); });
    }

    /** A corner of the document shadow: a quarter of a soft rounded shadow. */
    PictureSpec shadowCorner (const juce::String& name, int size, bool right, bool lower)
    {
        return strip (name, size, size, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // The dark centre of the gradient sits in the corner that touches the document: a
            // right piece uses its left edge and a lower piece its top edge. From there the shadow
            // falls from 0.5 to nothing over one picture width, so for the 24 px lower right piece
            // it is darkest at (0, 0) and gone 24 px away.
            const auto c = juce::Point<float> (right ? r.getX() : r.getRight(), lower ? r.getY() : r.getBottom());
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), c.x, c.y,
                                                     juce::Colours::black.withAlpha (0.0f), c.x + r.getWidth(), c.y, true));
            g.fillRect (r);
        });
    }

    /** A piece of the rounded panel frame: row 0 top, 1 body, 2 bottom; column 0 left, 1 centre, 2 right. */
    PictureSpec panelPiece (const juce::String& name, int w, int h, int row, int column, bool inset)
    {
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.saveState();
            g.reduceClipRegion (r.toNearestInt());
            // The frame is drawn far larger than the piece and placed so that just the wanted part
            // falls inside it. A piece of 8 x 54 gets a frame of 216 x 216.
            const float big = 4.0f * juce::jmax (r.getWidth(), r.getHeight());
            auto whole = juce::Rectangle<float> (0, 0, big, big);
            // Column 0 lines up the left edges and column 2 the right edges. Column 1 centres the
            // frame, which pushes both side edges far outside: for a piece 8 wide the frame starts
            // at x = -104. The rows work the same way vertically, so row 0 with column 1 shows a
            // top edge and no corner.
            whole.setX (column == 0 ? r.getX() : column == 1 ? r.getCentreX() - big / 2 : r.getRight() - big);
            whole.setY (row == 0 ? r.getY() : row == 1 ? r.getCentreY() - big / 2 : r.getBottom() - big);
            if (inset)
            {
                g.setColour (panelDeep);
                g.fillRoundedRectangle (whole, corner);
                // The inner shadow belongs to the top row. The other rows pass a strength of 0,
                // and the height is capped at 12 px so that it stays near the upper edge.
                Faces::shadowEdge (g, r.withHeight (juce::jmin (r.getHeight(), 12.0f)), 0, row == 0 ? 0.55f : 0.0f);
            }
            else
                Faces::panel (g, whole, true);
            g.restoreState();
        });
    }

    /** The check boxes: a square or a circle, empty or ticked in turquoise. */
    PictureSpec checkBox (const juce::String& name, bool circle, bool ticked)
    {
        return strip (name, 32, 32, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // Three pixels of margin leave a box of 26 x 26 within the 32 px picture, which gives
            // the 2 px outline room.
            const auto box = r.reduced (3.0f);
            g.setColour (panelDeep);
            if (circle) g.fillEllipse (box); else g.fillRoundedRectangle (box, corner);
            g.setColour (ticked ? frame : edge.brighter (0.4f));
            if (circle) g.drawEllipse (box.reduced (1.0f), 2.0f); else g.drawRoundedRectangle (box.reduced (1.0f), corner, 2.0f);
            if (ticked)
            {
                if (circle)
                {
                    g.setColour (turquoise);
                    // The mark in a ticked circle is a dot 12 px across (26 less 7 on both sides);
                    // the square uses the check glyph instead.
                    g.fillEllipse (box.reduced (7.0f));
                }
                else
                    Glyphs::draw (g, "check", box.reduced (3.0f), turquoise);
            }
        });
    }

    PictureSpec textPicture (const juce::String& name, int w, int h, const juce::String& caption, float height, juce::Colour colour)
    {
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r) { Faces::label (g, r, caption, height, colour); });
    }

    /** A large drop area: dashed frame, a picture glyph and a caption. */
    PictureSpec dropBox (const juce::String& name, int w, int h, const juce::String& caption)
    {
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (panelDeep.withAlpha (0.85f));
            g.fillRoundedRectangle (r.reduced (4.0f), corner * 2.0f);
            Faces::dashedFrame (g, r.reduced (6.0f), edge.brighter (0.5f));
            auto inner = r.reduced (r.getWidth() * 0.12f, r.getHeight() * 0.14f);
            // The caption strip is taken off the bottom before the glyph is drawn, so the two
            // cannot overlap. With an empty caption inner stays whole and the glyph fills it. In
            // the 400 x 300 box inner is 304 x 216 and the caption gets about 60 px of that
            // height.
            const auto captionArea = caption.isEmpty() ? juce::Rectangle<float>() : inner.removeFromBottom (inner.getHeight() * 0.28f);
            Glyphs::draw (g, "image-plus", inner, glyphDim.brighter (0.3f));
            // Text is 70 % of the strip's height but at most 32 px. The 400 x 300 box reaches that
            // cap, while the 240 x 180 one gets about 25 px.
            if (caption.isNotEmpty())
                Faces::label (g, captionArea, caption, juce::jmin (32.0f, captionArea.getHeight() * 0.7f), glyphInk);
        });
    }

    /** A rounded, see-through message window. */
    PictureSpec messageWindow (const juce::String& name, int w, int h, float alpha)
    {
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (juce::Colours::black.withAlpha (alpha));
            // The radius is capped at half the height, so a low window such as the 40 px one is
            // not asked for corners larger than it can hold. The outline below uses the same
            // radius so that it follows the fill.
            g.fillRoundedRectangle (r.reduced (2.0f), juce::jmin (corner * 3.0f, r.getHeight() * 0.5f));
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.drawRoundedRectangle (r.reduced (2.5f), juce::jmin (corner * 3.0f, r.getHeight() * 0.5f), 1.0f);
        });
    }

    /** The spinning activity indicator: twelve spokes, fading round (or all alike when still). */
    PictureSpec spinner (const juce::String& name, bool still)
    {
        return strip (name, 64, 64, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto c = r.getCentre();
            for (int i = 0; i < 12; ++i)
            {
                // The spokes stand 30 degrees apart, starting at the top and going clockwise.
                const float a = (float) i * juce::MathConstants<float>::twoPi / 12.0f;
                // In the spinning picture opacity climbs from 0.2 at the top spoke to 1.0 at the
                // twelfth, just left of the top, which looks like a tail running round. The still
                // version gives the spokes one opacity of 0.55.
                g.setColour (text.withAlpha (still ? 0.55f : 0.2f + 0.8f * (float) i / 11.0f));
                juce::Path spoke;
                // A spoke is built around the origin, from 28 to 15 px above it, and then turned
                // and moved to the centre. In the 64 px picture that leaves a margin of 4 px.
                spoke.addRoundedRectangle (-2.5f, -28.0f, 5.0f, 13.0f, 2.5f);
                spoke.applyTransform (juce::AffineTransform::rotation (a).translated (c.x, c.y));
                g.fillPath (spoke);
            }
        });
    }

    /** A number badge: a filled circle with a light ring. */
    PictureSpec badge (const juce::String& name, int size, juce::Colour fill)
    {
        // Draws the disc and the ring but no digits, so the same picture serves for whatever
        // number is put on it.
        return strip (name, size, size, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (fill);
            g.fillEllipse (r.reduced (2.0f));
            g.setColour (text);
            g.drawEllipse (r.reduced (3.0f), 2.0f);
        });
    }

    /** A tab of the style bar (left piece has a divider on its right, right piece on its left). */
    PictureSpec styleTab (const juce::String& name, int w, int h, int piece, State state, juce::Colour tint)
    {
        // piece decides the dividers: 0 has one on the right, 2 one on the left, 3 both and 1
        // none. Active is the one state that alters the drawing.
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const bool active = state == State::active;
            g.setGradientFill (juce::ColourGradient (tint.brighter (0.12f), 0, r.getY(), tint.darker (0.25f), 0, r.getBottom(), false));
            g.fillRect (r);
            if (active)
            {
                g.setColour (turquoise.withAlpha (0.22f));
                g.fillRect (r);
                g.setColour (turquoise);
                // removeFromBottom also shortens r by 6 px, so the dividers drawn next end above
                // the turquoise bar. On an inactive tab r keeps its full height and the dividers
                // run to the bottom.
                g.fillRect (r.removeFromBottom (6.0f));
            }
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            if (piece == 0 || piece == 3) g.fillRect (r.withLeft (r.getRight() - 2.0f));
            if (piece == 2 || piece == 3) g.fillRect (r.withWidth (2.0f));
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillRect (r.withHeight (2.0f));
        });
    }

    /** A wizard page: a dark page with a title, a before/after pair and a hint line. */
    PictureSpec wizardPage (const juce::String& name, int w, int h, bool jpeg)
    {
        return make (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setGradientFill (juce::ColourGradient (panelRaised, 0, 0, panelDeep, 0, r.getBottom(), false));
            g.fillRect (r);
            // The page is laid out by cutting pieces off this area in a fixed order: title from
            // the top, hint from the bottom, then the two boxes. The percentages refer to what is
            // left at the time, so changing the order changes the sizes.
            auto area = r.reduced (r.getWidth() * 0.06f);
            Faces::label (g, area.removeFromTop (area.getHeight() * 0.14f), "Welcome", juce::jmin (48.0f, (float) h * 0.07f), text, juce::Justification::centred, true);
            auto hint = area.removeFromBottom (area.getHeight() * 0.16f);
            Faces::label (g, hint, "Open a photo, choose a style, paint.", juce::jmin (30.0f, (float) h * 0.045f), glyphInk);
            // The boxes are stacked when the remaining area is taller than wide and stand side by
            // side otherwise. On the 320 x 480 page about 282 x 319 is left, so they are stacked;
            // on the 800 x 500 page it is 704 x 292, so they are not.
            const bool tall = area.getHeight() > area.getWidth();
            // After this cut area holds just the second half, which is why the code below draws
            // the photo in first and the brush in area.
            auto first = tall ? area.removeFromTop (area.getHeight() * 0.5f) : area.removeFromLeft (area.getWidth() * 0.5f);
            for (auto box : { first.reduced (12.0f), area.reduced (12.0f) })
            {
                g.setColour (panelDeep);
                g.fillRoundedRectangle (box, corner);
                g.setColour (frame);
                g.drawRoundedRectangle (box, corner, 2.0f);
            }
            Glyphs::draw (g, "image", first.reduced (first.getHeight() * 0.22f), glyphInk);
            Glyphs::draw (g, "brush", area.reduced (area.getHeight() * 0.22f), turquoise);
        }, jpeg);
    }
}

// Tests the cleaned base from special cases down to broad prefixes and returns at the first match.
// A new special name must go above the broader rule that would otherwise claim it. The name itself
// is passed on unchanged, with its state words, as the stored name.
PictureSpec describePicture (const juce::String& name)
{
    const auto p = parse (name);
    // b refers into the local p, yet lambdas that capture it by value copy the string itself, so
    // they stay valid after this function returns.
    const auto& b = p.base;
    const auto s = p.state;

    // Pictures whose size and role the drawing code states.
    if (b == "ui_slider_thumb_phone" || b == "ui_slider-thumb" || b == "hueselection" || b == "ui_slider_thumb_pointer")
    {
        // The phone thumb is 38 px and the others are 44 px wide. The pointer is also 48 px high,
        // which makes it the one picture of this group that is not square.
        const int size = b == "ui_slider_thumb_phone" ? 38 : 44;
        const bool pointer = b == "ui_slider_thumb_pointer";
        const bool ring = b == "hueselection";
        return strip (name, size, pointer ? 48 : size, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            if (pointer)
            {
                juce::Path tri;
                // With 44 x 48 px the corners are (6, 4), (38, 4) and (22, 44): a flat top and a
                // point at the bottom.
                tri.addTriangle (r.getX() + 6, r.getY() + 4, r.getRight() - 6, r.getY() + 4, r.getCentreX(), r.getBottom() - 4);
                g.setColour (text); g.fillPath (tri);
                g.setColour (juce::Colours::black.withAlpha (0.5f)); g.strokePath (tri, juce::PathStrokeType (1.5f));
                return;
            }
            const auto disc = r.reduced (3.0f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillEllipse (disc.translated (0.0f, 1.5f));
            // The ring leaves before the grey disc is filled, so its middle holds nothing but the
            // translucent shadow and what lies behind can show through.
            if (ring)
            {
                g.setColour (text); g.drawEllipse (disc.reduced (2.0f), 4.0f);
                g.setColour (juce::Colours::black.withAlpha (0.6f)); g.drawEllipse (disc.reduced (5.0f), 1.5f);
                return;
            }
            g.setGradientFill (juce::ColourGradient (text, 0, disc.getY(), juce::Colour (190, 190, 190), 0, disc.getBottom(), false));
            g.fillEllipse (disc);
            g.setColour (frame);
            // The coloured dot is about a third of the disc: 38 px across less 34 % on both sides
            // leaves roughly 12 px.
            g.fillEllipse (disc.reduced (disc.getWidth() * 0.34f));
        });
    }
    // The shape comes from the name and the tick from the state, so both the "active" and the
    // "_selected" spellings give a ticked box.
    if (b.startsWith ("check_box_"))
        return checkBox (name, b.contains ("circle"), s == State::active);
    // Just the pressed state has a look of its own; hover, active and disabled are drawn like the
    // normal face.
    if (b == "butn_tool" || b == "tool_main_button")
        return strip (name, 102, 60, [s] (juce::Graphics& g, juce::Rectangle<float> r)
                      { Faces::face (g, r.reduced (2.0f), Tone::dark, s == State::down ? State::down : State::normal, corner); });
    if (b == "butn_tool-clear")
        return strip (name, 102, 60, [] (juce::Graphics& g, juce::Rectangle<float> r)
                      { g.setColour (juce::Colours::white.withAlpha (0.06f)); g.fillRoundedRectangle (r.reduced (2.0f), corner); });
    if (b.startsWith ("button_"))
    {
        // A name with neither "left" nor "center" counts as the right cap. Active is drawn with
        // the pressed face, and other states fall back to normal.
        const int piece = b.contains ("left") ? 0 : b.contains ("center") ? 1 : 2;
        return faceSlice (name, 12, 54, piece, b.contains ("cyan") ? Tone::turquoise : Tone::dark, s == State::active ? State::down : State::normal, corner);
    }
    if (b == "bar_top-shadow")
        return shadowPiece (name, 82, 16, 0, 0.6f);
    if (b.startsWith ("crop-circle-"))
    {
        // Corner handles: a ring with the quarter that faces into the crop filled.
        const bool upper = b.contains ("-u."), rightSide = b.endsWith (".r");
        return strip (name, 40, 40, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto disc = r.reduced (5.0f);
            g.setColour (juce::Colours::black.withAlpha (0.5f)); g.fillEllipse (disc.expanded (2.0f));
            g.setColour (text); g.fillEllipse (disc);
            g.setColour (turquoise);
            juce::Path q;
            const float a0 = (upper ? 0.0f : 1.0f) * juce::MathConstants<float>::pi + (upper == rightSide ? 0.0f : 0.5f * juce::MathConstants<float>::pi);
            q.addPieSegment (disc.reduced (4.0f), a0, a0 + juce::MathConstants<float>::halfPi, 0.0f);
            g.fillPath (q);
        });
    }
    // The picture is 50 x 40, so it calls Faces::icon through make instead of using iconSpec,
    // which makes squares.
    if (b == "butn_calender")
        return make (name, 50, 40, [p] (juce::Graphics& g, juce::Rectangle<float> r)
                     { Faces::icon (g, r, "calendar", p.state, p.light, Backdrop::none); });
    // The glyph id is built from the ending, so "align_left" asks for "align-left". An ending for
    // which Glyphs has no id would leave the icon without its glyph.
    if (b.startsWith ("align_"))
        return iconSpec (name, 32, "align-" + b.fromFirstOccurrenceOf ("_", false, false), p, Backdrop::none);
    if (b == "activity-window_small") return messageWindow (name, 300, 40, 0.7f);
    if (b == "activity-window2")      return messageWindow (name, 480, 160, 0.75f);
    if (b == "activity-window")       return messageWindow (name, 400, 240, 0.75f);
    if (b == "butn_blu-dialog-r" || b == "bluebutton")
        return button (name, 194, 62, Tone::turquoise, s, {}, {});
    if (b == "butn_blk-dialog-r")     return button (name, 194, 62, Tone::black, s);
    if (b == "butn_blk-dialog-long")  return button (name, 386, 62, Tone::black, s);
    if (b == "butn_iphone-dialog")    return button (name, 184, 62, Tone::dark, s);
    if (b == "layer_hide" || b == "layer_show")
    {
        // The visibility dot: turquoise when shown, dark when hidden.
        const bool shown = b == "layer_show";
        return strip (name, 40, 40, [shown] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // The dark disc is 24 px across and the dot inside it 16 px, so a dark rim shows round
            // the dot in both states.
            g.setColour (panelDeep); g.fillEllipse (r.reduced (8.0f));
            g.setColour (shown ? turquoise : edge); g.fillEllipse (r.reduced (12.0f));
            g.setColour (juce::Colours::black.withAlpha (0.6f)); g.drawEllipse (r.reduced (8.0f), 1.5f);
        });
    }
    // Six characters are "layer_": "layer_unlock" asks for the glyph "unlock". These names are
    // handled here because a later fallback would give them another size.
    if (b == "layer_lock" || b == "layer_unlock" || b == "layer_link")
        return iconSpec (name, 40, b == "layer_link" ? "link" : b.substring (6), p, Backdrop::none);
    // Both spellings are listed because parse removes "_active" but knows no word for normal: the
    // active picture arrives as "swipe_dot", the resting one as "swipe_dot_normal".
    if (b == "swipe_dot_normal" || b == "swipe_dot")
        return strip (name, 20, 20, [s] (juce::Graphics& g, juce::Rectangle<float> r)
                      { g.setColour (s == State::active ? turquoise : edge); g.fillEllipse (r.reduced (4.0f)); });

    // Arrows of the side panels and scrollers.
    if (b.startsWith ("ui_arrow"))
    {
        // Down is what remains when the name contains none of the other three directions.
        juce::String dir = b.contains ("right") ? "right" : b.contains ("left") ? "left" : b.contains ("up") ? "up" : "down";
        const bool grey = b.contains ("grey");
        // Reads the original name, because parse neither strips "_down" from these names nor sets
        // the state for them. "ui_arrow_right_down" therefore gives a right chevron on a pressed
        // face.
        const bool down = name.endsWith ("_down");
        return strip (name, 82, 60, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            Faces::face (g, r.reduced (6.0f, 4.0f), Tone::dark, down ? State::down : State::normal, corner);
            Glyphs::draw (g, "chevron-" + dir, r.reduced (20.0f, 12.0f).translated (0.0f, down ? 2.0f : 0.0f), grey ? glyphDim : text);
        });
    }
    // The size of 40 x 80 rules out iconSpec. The light flag is passed as false, so these arrows
    // have no variant for light backgrounds.
    if (b.startsWith ("butn_arrow_scroll_"))
        return make (name, 40, 80, [p, b] (juce::Graphics& g, juce::Rectangle<float> r)
                     { Faces::icon (g, r, b.contains ("left") ? "chevron-left" : "chevron-right", p.state, false, Backdrop::none); });
    if (b == "butn_arrow_menu")
        return iconSpec (name, 48, "chevron-down", p, Backdrop::none);
    // "arrowl" marks the left one and other endings point right. This has to come before the
    // general "tool_" rule, which would pick a glyph by keyword instead of a chevron.
    if (b.startsWith ("tool_arrow") || b.startsWith ("buttonarrow"))
        return iconSpec (name, 60, b.contains ("arrowl") ? "chevron-left" : "chevron-right", p, Backdrop::none);
    // These are the two end caps of a button face, 24 x 60 each, and just the pressed state
    // changes them.
    if (b == "tool_button-l" || b == "tool_button-r")
        return faceSlice (name, 24, 60, b.endsWith ("l") ? 0 : 2, Tone::dark, s == State::down ? State::down : State::normal, corner);

    // Segmented controls: large, small and phone slices.
    if (b.startsWith ("seg_"))
    {
        // Small segments are 16 x 48, phone segments 24 x 72 and the large ones 20 x 60. The
        // pieces of one control must share a height to join up.
        const int w = b.startsWith ("seg_small") ? 16 : b.startsWith ("seg_phone") ? 24 : 20;
        const int h = b.startsWith ("seg_small") ? 48 : b.startsWith ("seg_phone") ? 72 : 60;
        juce::String part = "middle";
        // The outer caps are tested first, because their names also end in "_left" or "_right".
        // "seg_l_left" is the left cap and "seg_r_right" the right cap, while "seg_l_right" and
        // "seg_r_left" are the inner edges where two segments meet.
        if (b.endsWith ("l_left")) part = "left";
        else if (b.endsWith ("r_right")) part = "right";
        else if (b.endsWith ("_right")) part = "edge-right";
        else if (b.endsWith ("_left")) part = "edge-left";
        return segment (name, w, h, part, s);
    }
    // Encoded as JPEG, so the 2 px margin round the face has to be filled with the panel colour
    // instead of staying transparent.
    if (b == "segment-button")
        return make (name, 120, 60, [s] (juce::Graphics& g, juce::Rectangle<float> r)
                     { g.fillAll (panelFill); Faces::face (g, r.reduced (2.0f), Tone::dark, s, corner); }, true);

    // Style bar tabs: "-l" pieces are followed by another tab, "-r" pieces close the row.
    if (b.startsWith ("butn-style-bar"))
    {
        const auto tint = b.contains ("_multi") ? juce::Colour (52, 60, 62) : b.contains ("_mac") ? juce::Colour (72, 72, 72) : panelRaised;
        // The stretch piece is tested before the left and right pieces. It is 8 px wide, carries
        // no divider and ignores the state, so it has no active picture.
        if (b.contains ("stretch"))
            return styleTab (name, 8, 56, 1, State::normal, tint);
        // A name with neither "-l" nor "-r" is a tab standing alone and gets a divider on both
        // sides.
        const int piece = b.contains ("-l") ? 0 : b.contains ("-r") ? 2 : 3;
        return styleTab (name, 240, 56, piece, s, tint);
    }
    // The mapping is the other way round from the style bar tabs: "-l" has its divider on the
    // left, and other names have it on the right.
    if (b.startsWith ("tab-app-name-"))
        return styleTab (name, 24, 56, b.endsWith ("-l") ? 2 : 0, s, panelRaised);
    // Matches by ending alone, so it takes fillers of whatever prefix that get this far. It stands
    // above the "tab_" rule, which would turn such a name into an 80 px icon.
    if (b.endsWith ("-filler"))
        return styleTab (name, 8, 60, 1, State::normal, panelFill);
    if (b == "tab-grain" || b == "tab-tint" || b == "tab-style" || b == "tab-adjust")
    {
        const auto glyph = b == "tab-grain" ? "texture" : b == "tab-tint" ? "drop" : b == "tab-style" ? "style" : "adjust";
        // The caption comes from the name itself: "tab-grain" gives "grain", written as "Grain"
        // when drawn.
        const auto caption = b.fromFirstOccurrenceOf ("-", false, false);
        return strip (name, 160, 60, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setGradientFill (juce::ColourGradient (panelRaised, 0, 0, panelFill, 0, r.getBottom(), false));
            // The rectangle is extended below the picture by one corner radius, so the lower round
            // corners fall outside and the tab ends in a straight edge.
            g.fillRoundedRectangle (r.withTrimmedBottom (-corner), corner);
            const auto ink = s == State::active ? turquoise : glyphInk;
            // In the 160 x 60 picture inner is 136 x 36: the glyph takes the first 36 px and the
            // caption the remaining 100.
            auto inner = r.reduced (12.0f, 12.0f);
            Glyphs::draw (g, glyph, inner.removeFromLeft (inner.getHeight()), ink);
            Faces::label (g, inner, caption.substring (0, 1).toUpperCase() + caption.substring (1), 22.0f, ink);
            if (s == State::active) { g.setColour (turquoise); g.fillRect (r.removeFromBottom (4.0f)); }
        });
    }
    if (b == "notifytab_tab")
        return strip (name, 120, 40, [] (juce::Graphics& g, juce::Rectangle<float> r)
                      { g.setColour (turquoise); g.fillRoundedRectangle (r.withTrimmedBottom (-corner), corner); });

    // Bars, lines, separators and shadows.
    if (b == "ui_butn-bar" || b == "ui_butn-bar_preset" || b == "text-bar" || b == "mainscreen_bottom_grey_bar_flat")
    {
        const bool preset = b.contains ("preset");
        // The main screen bar is 16 px wide and the others are 640 px; they share the height of 88
        // px and the light and dark edge lines.
        return strip (name, b.startsWith ("main") ? 16 : 640, 88, [preset] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setGradientFill (juce::ColourGradient (preset ? panelLight : panelRaised, 0, 0, panelFill, 0, r.getBottom(), false));
            g.fillRect (r);
            g.setColour (juce::Colours::white.withAlpha (0.12f)); g.fillRect (r.withHeight (2.0f));
            g.setColour (juce::Colours::black.withAlpha (0.5f)); g.fillRect (r.withTop (r.getBottom() - 2.0f));
        });
    }
    if (b == "ui_butn-bar_shadowtop")    return shadowPiece (name, 16, 4, 0, 0.5f);
    if (b == "ui_butn-bar_shadowbottom") return shadowPiece (name, 16, 4, 0, 0.35f);
    if (b.startsWith ("ui_bar-") || b == "tab_breaker_bar_gradient" || b == "layer_bar_top" || b == "layer_bar_footer")
    {
        const bool gradient = b.contains ("gradient");
        const bool end = b.endsWith ("-end");
        // Layer bars are 512 x 60, the tab breaker is 8 x 12 and the "ui_bar-" pieces are 8 x 44.
        const int w = b.startsWith ("layer_") ? 512 : 8, h = b.startsWith ("layer_") ? 60 : (b.startsWith ("tab_") ? 12 : 44);
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setGradientFill (juce::ColourGradient (gradient ? turquoiseDeep : panelLight, 0, 0, gradient ? panelDeep : panelFill, 0, r.getBottom(), false));
            g.fillRect (r);
            if (end) { g.setColour (juce::Colours::black.withAlpha (0.5f)); g.fillRect (r.withLeft (r.getRight() - 2.0f)); }
            g.setColour (juce::Colours::white.withAlpha (0.1f)); g.fillRect (r.withHeight (2.0f));
        });
    }
    if (b == "tab_breaker_bar_dot")
        return badge (name, 12, turquoise);
    // "divider" is accepted anywhere in the name, so this rule has to come before the broad "tab_"
    // and "tool_" rules, which would make icons of such names.
    if (b.contains ("divider") || b.startsWith ("ui_butn-line") || b.startsWith ("breaker-bar") || b == "swipe_bars")
    {
        const bool horizontal = b.startsWith ("breaker-bar") || b.startsWith ("ui_butn-line") || b == "swipe_bars";
        // The general size is 588 x 4 lying or 4 x 60 standing. The lines below replace it for
        // single names, so their order after this one matters.
        int w = horizontal ? 588 : 4, h = horizontal ? 4 : 60;
        if (b == "breaker-bar_share") w = 520;
        if (b.startsWith ("ui_butn-line")) { w = 16; h = 8; }
        if (b == "swipe_bars") { w = 48; h = 16; }
        if (b == "icon_vert_divider") h = 80;
        const bool accent = s == State::active;
        return strip (name, w, h, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            if (b == "swipe_bars")
            {
                g.setColour (edge);
                // Three bars 2 px high at y = 2, 7 and 12 leave equal 2 px margins above and below
                // in the 16 px picture.
                for (int i = 0; i < 3; ++i) g.fillRoundedRectangle (r.getX() + 6, r.getY() + 2.0f + 5.0f * (float) i, r.getWidth() - 12, 2.0f, 1.0f);
                return;
            }
            // The line is two halves side by side, dark first and then light, which reads as a
            // groove. A 4 px divider gets 2 px of each. When active, the halves become turquoise
            // and a darker turquoise.
            const auto half = horizontal ? r.withHeight (r.getHeight() * 0.5f) : r.withWidth (r.getWidth() * 0.5f);
            g.setColour (accent ? turquoise : juce::Colours::black.withAlpha (0.6f)); g.fillRect (half);
            g.setColour (accent ? turquoise.darker (0.4f) : juce::Colours::white.withAlpha (0.14f));
            g.fillRect (horizontal ? r.withTrimmedTop (half.getHeight()) : r.withTrimmedLeft (half.getWidth()));
        });
    }
    if (b.startsWith ("doc_shadow-"))
    {
        // Opposite pieces take opposite side numbers: 2 for the top and 0 for the bottom, 1 for
        // the left and 3 for the right. The top and bottom pieces are 8 px wide, the side pieces 8
        // px high.
        if (b.contains ("cntr-t")) return shadowPiece (name, 8, 24, 2, 0.45f);
        if (b.contains ("cntr-b")) return shadowPiece (name, 8, 24, 0, 0.45f);
        if (b.contains ("cntr-l")) return shadowPiece (name, 24, 8, 1, 0.45f);
        if (b.contains ("cntr-r")) return shadowPiece (name, 24, 8, 3, 0.45f);
        // A name without "cntr-" is a corner: "-r" at the end makes it a right one, "low" a lower
        // one.
        return shadowCorner (name, 24, b.endsWith ("-r"), b.contains ("low"));
    }
    if (b == "shadow-preset" || b == "shadow-image-list")
        return strip (name, 120, 120, [] (juce::Graphics& g, juce::Rectangle<float> r) { Faces::softShadow (g, r.reduced (12.0f), 10.0f, 0.8f); });
    if (b == "imagelistborder")
        return strip (name, 120, 120, [] (juce::Graphics& g, juce::Rectangle<float> r)
                      { g.setColour (frame); g.drawRoundedRectangle (r.reduced (2.0f), corner, 4.0f); });

    // Panel frames (top and bottom bands of three tiles, a body band, insets).
    if (b.startsWith ("ui_rpanel-") || b.startsWith ("ui_bpanel-") || b.startsWith ("ui_inset-rpanel-") || b.startsWith ("ui_bpanel"))
    {
        // Position comes from the words: "top" or "bottom" gives the row and the ending "left" or
        // "right" the column. A name that has none of them is the centre of the body.
        const int row = b.contains ("top") ? 0 : b.contains ("bottom") ? 2 : 1;
        const int column = b.endsWith ("left") ? 0 : b.endsWith ("right") ? 2 : 1;
        const bool inset = b.startsWith ("ui_inset");
        // The middle column shows no corner, so 8 px of width is enough, while the outer columns
        // get 54 px. Inset pieces are 64 px wide in whichever column.
        return panelPiece (name, inset ? 64 : (column == 1 ? 8 : 54), 54, row, column, inset);
    }
    // "ui_slider-thumb" shares this prefix and would be drawn as a track piece had it not been
    // handled at the top.
    if (b.startsWith ("ui_slider-"))
    {
        const bool blue = b.contains ("blue");
        const int piece = b.endsWith ("-l") ? 0 : b.endsWith ("-c") ? 1 : 2;
        return strip (name, 12, 16, [=] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            Faces::slice (g, r, piece, false, [blue] (juce::Graphics& gg, juce::Rectangle<float> whole)
            {
                // The track is 8 px high, centred in the 16 px picture. A radius of 4 makes its
                // ends half circles, which the "-l" and right-hand pieces show, while "-c" is the
                // straight part.
                const auto track = whole.withSizeKeepingCentre (whole.getWidth(), 8.0f);
                gg.setColour (blue ? turquoise : panelDeep); gg.fillRoundedRectangle (track, 4.0f);
                gg.setColour (juce::Colours::black.withAlpha (0.5f)); gg.drawRoundedRectangle (track.reduced (0.5f), 4.0f, 1.0f);
            });
        });
    }

    // Badges, cursors, spinners, drop areas, labels, backgrounds.
    if (b == "notify_number_circle")    return badge (name, 36, juce::Colour (200, 70, 60));
    if (b == "thumbnail_number-circle") return badge (name, 40, turquoiseDeep);
    if (b.startsWith ("open_circle_"))
    {
        const int n = b.getTrailingIntValue();
        return strip (name, 48, 48, [n] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // The number at the end of the name sets the radius, 6 px for each step: 1 gives a
            // ring 12 px across, 2 gives 24 and 3 gives 36. At 4 the ring would reach the
            // picture's edge and half its stroke would be cut off.
            const auto ring = r.reduced (24.0f - 6.0f * (float) n);
            g.setColour (text); g.drawEllipse (ring, 3.0f);
            g.setColour (juce::Colours::black.withAlpha (0.5f)); g.drawEllipse (ring.expanded (2.0f), 1.0f);
        });
    }
    if (b == "eyedropper_cursor")
        return strip (name, 32, 32, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // A black copy one pixel lower and to the right is drawn first, so the light cursor
            // stays visible on light pictures.
            Glyphs::draw (g, "eye-dropper", r.translated (1.0f, 1.0f), juce::Colours::black);
            Glyphs::draw (g, "eye-dropper", r, text);
        });
    if (b == "activity_indicator")      return spinner (name, false);
    if (b == "activity_indicator_still") return spinner (name, true);
    if (b == "box_small")               return dropBox (name, 120, 120, {});
    if (b == "box_big")                 return dropBox (name, 400, 300, {});
    if (b == "box_big_drag_here" || b == "drag-image-here") return dropBox (name, 400, 300, "Drag an image here");
    if (b == "drag-image-here_smaller") return dropBox (name, 240, 180, "Drag an image here");
    if (b == "get-photo")               return button (name, 240, 80, Tone::dark, s, "get-photo", "Get Photo");
    if (b == "getphotolabel")           return textPicture (name, 240, 40, "Get Photo", 26.0f, text);
    if (b == "randomizelabel")          return textPicture (name, 240, 40, "Randomize", 26.0f, text);
    if (b == "phone_layer_background_text") return textPicture (name, 300, 48, "Background", 28.0f, glyphInk);
    if (b == "phone_layer_foreground_text") return textPicture (name, 300, 48, "Foreground", 28.0f, glyphInk);
    if (b == "backgroundtile" || b == "share_brushed_metal")
    {
        const bool metal = b.startsWith ("share");
        return strip (name, metal ? 128 : 64, metal ? 128 : 64, [metal] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.fillAll (metal ? panelLight : panelFill);
            // Fixed seeds give the same grain on each run. They feed a single sequence, so
            // changing the cell size or loop order changes the whole texture.
            juce::Random rng (metal ? 7 : 11);
            // Brushed metal uses streaks of 16 x 1 px, 1024 of them in the 128 px tile; the plain
            // background uses 4 x 4 px dots, 256 of them in the 64 px tile. White at no more than
            // 5 % or 2.5 % opacity keeps either grain faint.
            for (int y = 0; y < (int) r.getHeight(); y += metal ? 1 : 4)
                for (int x = 0; x < (int) r.getWidth(); x += metal ? 16 : 4)
                {
                    g.setColour (juce::Colours::white.withAlpha (rng.nextFloat() * (metal ? 0.05f : 0.025f)));
                    g.fillRect ((float) x, (float) y, metal ? 16.0f : 4.0f, metal ? 1.0f : 4.0f);
                }
        });
    }
    if (b == "layerbackground" || b == "layer_layer" || b == "layer_layer_large" || b == "sublayer_fx" || b == "phone_layer")
    {
        const int w = b == "sublayer_fx" ? 516 : 512;
        // Height tells the layer rows apart: 72 for the effect row, 100 for the large one, 120 for
        // the phone and 82 for the rest.
        const int h = b == "sublayer_fx" ? 72 : b == "layer_layer_large" ? 100 : b == "phone_layer" ? 120 : 82;
        // The phone layer has no unselected look: it is drawn as selected whatever its state.
        // Selected means a turquoise gradient and a 6 px bar at the left.
        const bool selected = s == State::active || b == "phone_layer";
        return strip (name, w, h, [selected] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setGradientFill (juce::ColourGradient (selected ? turquoiseDeep : panelRaised, 0, 0, selected ? turquoiseDeep.darker (0.4f) : panelFill, 0, r.getBottom(), false));
            g.fillRect (r);
            g.setColour (juce::Colours::black.withAlpha (0.6f)); g.fillRect (r.withTop (r.getBottom() - 2.0f));
            g.setColour (juce::Colours::white.withAlpha (0.08f)); g.fillRect (r.withHeight (2.0f));
            if (selected) { g.setColour (turquoise); g.fillRect (r.withWidth (6.0f)); }
        });
    }
    if (b == "layer_thumbnail" || b == "layer_dim")
    {
        const bool dim = b == "layer_dim";
        return strip (name, 80, 80, [dim] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // The dim picture is a filled translucent veil; the thumbnail is an outline whose
            // middle stays transparent.
            if (dim) { g.setColour (juce::Colours::black.withAlpha (0.55f)); g.fillRoundedRectangle (r.reduced (4.0f), corner); return; }
            g.setColour (text); g.drawRoundedRectangle (r.reduced (4.0f), corner, 3.0f);
        });
    }
    if (b == "layer_name_bkgnd")
        return strip (name, 200, 40, [] (juce::Graphics& g, juce::Rectangle<float> r)
                      { g.setColour (panelDeep); g.fillRoundedRectangle (r.reduced (2.0f), corner); g.setColour (edge); g.drawRoundedRectangle (r.reduced (2.5f), corner, 1.0f); });
    if (b == "layer_grippers")
        return make (name, 24, 40, [] (juce::Graphics& g, juce::Rectangle<float> r) { Glyphs::draw (g, "gripper", r, glyphDim); });
    if (b == "phone_layer_add_photo")
        return dropBox (name, 120, 120, {});
    // These exact names must come before the general "share_" rule, which would show
    // "share_closebutton" as the fallback app tile. The "butn" and "fun" ones are 46 px, the
    // others 48 px.
    if (b == "phone_layer_close" || b == "share_closebutton" || b == "butn_close" || b == "funstuff-close")
        return iconSpec (name, b.startsWith ("butn") || b.startsWith ("fun") ? 46 : 48, "cross", p, Backdrop::round);
    if (b == "funstuffrotate")
        return iconSpec (name, 46, "rotate-handle", p, Backdrop::round);
    if (b.startsWith ("text-editor_"))
    {
        const bool panelPart = b.endsWith ("panel");
        return strip (name, 640, panelPart ? 120 : 400, [panelPart] (juce::Graphics& g, juce::Rectangle<float> r) { Faces::panel (g, r, panelPart); });
    }
    // Handled here because the keyword lookup would find "texture" in "butn-textured" and draw an
    // icon instead of a button face.
    if (b == "butn-textured" || b == "butn-top")
        return button (name, 118, 50, b == "butn-top" ? Tone::grey : Tone::dark, s);
    // The ending picks the format: the phone page is 320 x 480, the iPad page 768 x 576 and other
    // names 800 x 500. The iPad page is a PNG, the other two are JPEGs.
    if (b.startsWith ("tavrel_wizard_page_1"))
    {
        if (b.endsWith ("_phone")) return wizardPage (name, 320, 480, true);
        if (b.endsWith ("_ipad"))  return wizardPage (name, 768, 576, false);
        return wizardPage (name, 800, 500, true);
    }
    if (b == "ellipse_new_toolbar")
        return strip (name, 160, 48, [s] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            Faces::face (g, r.reduced (2.0f), Tone::dark, s, corner);
            auto inner = r.reduced (10.0f, 8.0f);
            const auto ink = s == State::active ? turquoise : text;
            Glyphs::draw (g, "ellipse-plus", inner.removeFromLeft (inner.getHeight()), ink);
            Faces::label (g, inner, "New", 22.0f, ink);
        });

    // Share menu: backgrounds and the menu's icons.
    if (b == "sharetablebutton_normal" || b == "sharetablebutton")
        return button (name, 520, 80, Tone::dark, s == State::down ? State::active : State::normal);
    if (b == "share_button_background")
        return button (name, 560, 88, Tone::dark, State::normal);
    if (b.startsWith ("share_scrollview_background") || b == "share_titlebar_top")
    {
        // The title bar is 60 px high, the repeating background 40 px and the "_top" and "_bottom"
        // ends 20 px. All are 560 px wide so that they line up.
        const int h = b == "share_titlebar_top" ? 60 : b.endsWith ("background") ? 40 : 20;
        return strip (name, 560, h, [b] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            if (b == "share_titlebar_top")
            {
                g.setGradientFill (juce::ColourGradient (panelLight, 0, 0, panelRaised, 0, r.getBottom(), false));
                g.fillRoundedRectangle (r.withTrimmedBottom (-corner), corner);
                return;
            }
            g.fillAll (panelFill);
            g.setColour (edge);
            g.fillRect (r.withWidth (2.0f)); g.fillRect (r.withLeft (r.getRight() - 2.0f));
            if (b.endsWith ("_top")) Faces::shadowEdge (g, r, 0, 0.4f);
            if (b.endsWith ("_bottom")) Faces::shadowEdge (g, r, 2, 0.4f);
        });
    }
    if (b.startsWith ("share_"))
    {
        // Unlike the keyword rules above, these keys must equal the whole rest of the name. The
        // order is therefore free, and an unlisted "share_" name keeps the "app" glyph.
        static const std::vector<std::pair<const char*, const char*>> shareGlyphs {
            { "flkr", "overlay" }, { "print", "print" }, { "contact", "person" }, { "info", "info" }, { "fb", "people" },
            { "mail", "mail" }, { "unknown_app_icon", "app" }, { "tmblr", "document" }, { "mms", "speech-picture" },
            { "instagram", "camera" }, { "tweet", "speech" }, { "save", "save" }, { "settings", "gear" },
            { "newsletter", "newsletter" }, { "send_to", "send-to" }, { "preset", "preset" }, { "quor-site", "globe" } };
        juce::String glyph = "app";
        for (const auto& [key, g] : shareGlyphs)
            if (b == juce::String ("share_") + key)
                glyph = g;
        return iconSpec (name, 64, glyph, p, Backdrop::tile);
    }

    // Icons: toolbar tools, mobile tabs, tabs, phone buttons, small handles.
    if (b.startsWith ("butn_") || b.startsWith ("butn-"))
    {
        if (b.contains ("phone") || b.startsWith ("butn_b-") || b.startsWith ("butn_b_"))
        {
            // The prefix and "_phone" are cut away before the lookup, so "butn_b-undo" and
            // "butn_undo_phone" both ask for "undo".
            auto g = glyphFor (b.replace ("butn_b-", "").replace ("butn_b_", "").replace ("butn_", "").replace ("_phone", ""));
            if (b.contains ("edit_crop")) g = "crop";
            return iconSpec (name, 88, g, p, Backdrop::round);
        }
        // Exact names again. A "butn" name missing from this table leaves the block, matches no
        // later prefix and ends as a plain 48 px icon.
        static const std::vector<std::pair<const char*, const char*>> small {
            { "butn_edit", "edit" }, { "butn_clone", "clone" }, { "butn_lock", "lock" }, { "butn_unlock", "unlock" },
            { "butn_reset", "reset" }, { "butn_favorite", "star" }, { "butn_randcolor", "colour-chip" },
            { "butn_add_custom", "plus" }, { "butn_keyboard", "keyboard" }, { "butn_clear-text", "clear-text" },
            { "butn-text-color", "text-colour" } };
        for (const auto& [key, g] : small)
            if (b == key)
            {
                // The favourite button changes its glyph with the state, from an outline star to a
                // filled one. The other buttons here keep theirs.
                const juce::String glyph = (b == "butn_favorite" && s == State::active) ? "star-filled" : g;
                const int size = b == "butn_keyboard" || b == "butn-text-color" ? 50 : 46;
                return iconSpec (name, size, glyph, p, b == "butn_keyboard" || b == "butn-text-color" ? Backdrop::tile : Backdrop::round);
            }
    }
    // Thirteen characters are "icon_segment_". A "2" at the end marks a second picture with the
    // same glyph and is dropped before the lookup.
    if (b.startsWith ("icon_segment_"))
        return iconSpec (name, 48, glyphFor (b.substring (13).trimCharactersAtEnd ("2")), p, Backdrop::none);
    // Must precede the "tool_" rule, which would also match "tool_m_" names but make them 48 px
    // instead of 64. "tool_move" is not caught, since the underscore after the m is part of the
    // prefix.
    if (b.startsWith ("icon_mtab_") || b.startsWith ("tool_m_"))
        return iconSpec (name, 64, glyphFor (b.fromFirstOccurrenceOf (b.startsWith ("tool_m_") ? "tool_m_" : "icon_mtab_", false, false)), p, Backdrop::none);
    if (b.startsWith ("icon_tab") || b.startsWith ("tab_") || b.startsWith ("icon-"))
    {
        // The prefix goes before the lookup so that its letters cannot match a key. What remains
        // of "icon_tab" names may start with an underscore, which does no harm as keys match
        // anywhere.
        auto rest = b.startsWith ("icon_tab") ? b.substring (8) : b.startsWith ("tab_") ? b.substring (4) : b.substring (5);
        return iconSpec (name, 80, glyphFor (rest), p, Backdrop::tile);
    }
    if (b.startsWith ("tool_") || b.startsWith ("icon_tool_"))
    {
        // The same cut serves both prefixes: "tool_pan" and "icon_tool_pan" both leave "pan".
        auto rest = b.fromFirstOccurrenceOf ("tool_", false, false);
        juce::String glyph = glyphFor (rest);
        if (rest.startsWith ("reset-blue") || rest.startsWith ("reset-grey"))
        {
            const bool blue = rest.startsWith ("reset-blue");
            const bool second = rest.endsWith ("-2");
            // The colour of these two comes from the name and not from the state, so the glyph is
            // drawn directly instead of through Faces::icon. An ending of "-2" means the 40 px
            // size.
            return make (name, second ? 40 : 48, second ? 40 : 48, [blue] (juce::Graphics& g, juce::Rectangle<float> r)
                         { Glyphs::draw (g, "reset", r.reduced (r.getWidth() * 0.12f), blue ? turquoise : glyphDim); });
        }
        if (rest == "lasso" || rest == "text-placement") glyph = glyphFor (rest);
        return iconSpec (name, 48, glyph, p, Backdrop::none);
    }
    if (b == "huesel")
        return iconSpec (name, 40, "hue", p, Backdrop::none);

    // Anything else: a plain icon from its name, so a new name never breaks the set.
    return iconSpec (name, 48, glyphFor (b), p, Backdrop::none);
}
