/*
 * Draws small named icons as vector shapes. A caller passes an id, a box and a colour to
 * Glyphs::draw, which finds the matching function in a map and hands it a Pen. The function
 * describes its shape on a 24 by 24 grid with y growing downwards, and the Pen maps each path into
 * the box before stroking or filling it. Shared shapes such as the brush, the bulb and the corner
 * badges are plain functions that several map entries combine. The map is built once, and
 * Glyphs::allIds lists the ids from that same map.
 */
#include "Glyphs.h"
#include "Style.h"

#include <functional>
#include <map>

namespace
{
    using juce::Path;
    using juce::Point;

    /** Draws on the 24-unit grid of a glyph; lines keep the set's stroke in picture pixels. */
    struct Pen
    {
        // Borrowed, not owned: the context must outlive the pen. Drawing changes its current
        // colour and does not put the old one back.
        juce::Graphics& g;
        // Takes grid units to picture pixels. It is applied to paths, not to the graphics context,
        // so anything drawn straight on g must be transformed by hand, as the moon's clip is.
        juce::AffineTransform toBox;
        juce::Colour colour;
        // In picture pixels, not grid units. draw replaces this default for boxes under 40 px: at
        // 20 px the line is half the set's stroke, but never thinner than 1.5 px.
        float weight = UiStyle::stroke;

        // The path is transformed first and stroked afterwards, so the box size stretches the
        // shape but not the line. In a 48 px box the scale is 2: a line from x 4 to 20 becomes 32
        // px long while its thickness stays at weight.
        void strokePath (const Path& p, bool round = true) const
        {
            // Works on a copy because transforming changes a path in place and the caller's path
            // is const.
            Path q (p);
            q.applyTransform (toBox);
            g.setColour (colour);
            g.strokePath (q, juce::PathStrokeType (weight, juce::PathStrokeType::curved,
                                                  round ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt));
        }

        // No outline is added, so weight has no effect here. A filled shape ends exactly on its
        // path, while a stroked one reaches half a line width further out.
        void fillPath (const Path& p) const
        {
            Path q (p);
            q.applyTransform (toBox);
            g.setColour (colour);
            g.fillPath (q);
        }

        void line (float x1, float y1, float x2, float y2) const
        {
            Path p;
            p.startNewSubPath (x1, y1);
            p.lineTo (x2, y2);
            strokePath (p);
        }

        // Takes a flat list of x, y pairs. The three-point check mark passes six numbers: the
        // first pair starts the path and the loop adds pairs at index 2 and 4, giving two
        // segments.
        void poly (std::initializer_list<float> xy, bool closed = false) const
        {
            Path p;
            auto it = xy.begin();
            // The first pair is read without looking at the size, so the list must hold at least
            // two numbers.
            p.startNewSubPath (it[0], it[1]);
            // Testing i + 1 keeps the read of the y value inside the list; an odd number left at
            // the end is ignored.
            for (size_t i = 2; i + 1 < xy.size(); i += 2)
                p.lineTo (it[i], it[i + 1]);
            // Closing joins the last edge to the first with a proper corner instead of leaving two
            // separate line ends there.
            if (closed)
                p.closeSubPath();
            strokePath (p);
        }

        // Same list format and minimum length as poly, but the shape is always closed and is
        // filled instead of outlined.
        void fillPoly (std::initializer_list<float> xy) const
        {
            Path p;
            auto it = xy.begin();
            p.startNewSubPath (it[0], it[1]);
            for (size_t i = 2; i + 1 < xy.size(); i += 2)
                p.lineTo (it[i], it[i + 1]);
            p.closeSubPath();
            fillPath (p);
        }

        // The radius runs to the middle of the line, so the ring looks half a line width larger
        // than r.
        void circle (float cx, float cy, float r) const
        {
            Path p;
            p.addEllipse (cx - r, cy - r, 2 * r, 2 * r);
            strokePath (p);
        }

        // The radius is in grid units, so dots grow and shrink with the box while line weights
        // follow their own rule. In a 48 px box a dot of radius 1.5 is 6 px across.
        void dot (float cx, float cy, float r) const
        {
            Path p;
            p.addEllipse (cx - r, cy - r, 2 * r, 2 * r);
            fillPath (p);
        }

        // Unlike circle, this takes the top left corner and the size, not the centre.
        void ellipse (float x, float y, float w, float h) const
        {
            Path p;
            p.addEllipse (x, y, w, h);
            strokePath (p);
        }

        // The corner radius is in grid units and defaults to 1.5. Filled shapes that lie on such a
        // frame pass 1.5 to fillRect so that their corners match.
        void rect (float x, float y, float w, float h, float r = 1.5f) const
        {
            Path p;
            p.addRoundedRectangle (x, y, w, h, r);
            strokePath (p);
        }

        // Corners are square unless a radius is given, the opposite of rect's default.
        void fillRect (float x, float y, float w, float h, float r = 0.0f) const
        {
            Path p;
            p.addRoundedRectangle (x, y, w, h, r);
            fillPath (p);
        }

        /** An open arc of the circle (cx, cy, r) from angle a0 to a1 (radians, clockwise from 12 o'clock). */
        void arc (float cx, float cy, float r, float a0, float a1) const
        {
            // Passing true starts a new sub-path, so no line is drawn to the arc from elsewhere.
            // When a1 is below a0 the arc runs anticlockwise. A bag handle, centre (12, 8), radius
            // 4, from -pi/2 to pi/2, goes from (8, 8) over (12, 4) to (16, 8).
            Path p;
            p.addCentredArc (cx, cy, r, r, 0.0f, a0, a1, true);
            strokePath (p);
        }

        /** An arrow head with its tip at (x, y) pointing along angle (radians, 0 = up, clockwise). */
        void head (float x, float y, float angle, float size = 4.5f) const
        {
            // The two barb ends are turned around the origin and only then moved to the tip, so
            // the tip stays put at any angle. A head at (19, 9) pointing right with size 4.5 gets
            // its barbs at (14.5, 4.5) and (14.5, 13.5).
            const auto rot = juce::AffineTransform::rotation (angle);
            Point<float> a (-size, size), b (size, size);
            a.applyTransform (rot);
            b.applyTransform (rot);
            poly ({ x + a.x, y + a.y, x, y, x + b.x, y + b.y });
        }

        /** A circular arrow: an arc ending in a head, as used by undo, reset and rotate. */
        void circularArrow (float cx, float cy, float r, float a0, float a1) const
        {
            // The end angle a1 carries the head, so the order of the angles sets the direction of
            // the arrow.
            arc (cx, cy, r, a0, a1);
            // Angles start at 12 o'clock, so sine gives x and minus cosine gives y; this lands on
            // the last point of the arc.
            const float tipX = cx + r * std::sin (a1), tipY = cy - r * std::cos (a1);
            // The head follows the tangent: a quarter turn ahead of a1 when the arc runs
            // clockwise, a quarter turn behind it otherwise. Its size is fixed at 4 grid units,
            // whatever the radius.
            head (tipX, tipY, a1 + (a1 > a0 ? juce::MathConstants<float>::halfPi : -juce::MathConstants<float>::halfPi), 4.0f);
        }

        /** A bold letter, for the few glyphs that are letters. */
        void letter (const juce::String& s, float x, float y, float w, float h) const
        {
            // The text is turned into outlines and filled like any other shape. Drawing it
            // directly on g would skip toBox, and the letter would neither scale nor move with the
            // glyph. The height h is therefore in grid units too, and the text stays on one line.
            Path p;
            juce::GlyphArrangement ga;
            ga.addFittedText (juce::Font (h, juce::Font::bold), s, x, y, w, h, juce::Justification::centred, 1);
            ga.createPath (p);
            fillPath (p);
        }
    };

    constexpr float pi = juce::MathConstants<float>::pi;

    void arrow (const Pen& p, float angle)
    {
        // A long arrow through the centre, pointing along angle.
        const auto rot = juce::AffineTransform::rotation (angle, 12.0f, 12.0f);
        // These ends describe an upward arrow, which is then turned around the grid's centre. For
        // angle pi/2 the tail moves from (12, 20) to (4, 12) and the tip from (12, 4.5) to (19.5,
        // 12), so the arrow points right. The head gets the same angle to stay in line with the
        // shaft.
        Point<float> tail (12.0f, 20.0f), tip (12.0f, 4.5f);
        tail.applyTransform (rot);
        tip.applyTransform (rot);
        p.line (tail.x, tail.y, tip.x, tip.y);
        p.head (tip.x, tip.y, angle, 6.0f);
    }

    void chevron (const Pen& p, float angle)
    {
        const auto rot = juce::AffineTransform::rotation (angle, 12.0f, 12.0f);
        // The unturned shape points up. Turned by pi, its corner goes from (12, 8.5) to (12, 15.5)
        // and its ends from y 15 to y 9, which points it down.
        Point<float> a (6.0f, 15.0f), b (12.0f, 8.5f), c (18.0f, 15.0f);
        a.applyTransform (rot); b.applyTransform (rot); c.applyTransform (rot);
        p.poly ({ a.x, a.y, b.x, b.y, c.x, c.y });
    }

    // The three badges share the centre (19, 18), in the lower right of the grid. A glyph that
    // takes a badge should keep that corner clear, which is why the badged variants mostly use
    // smaller or shifted shapes.
    void badgePlus (const Pen& p)  { p.line (19, 14, 19, 22); p.line (15, 18, 23, 18); }
    void badgeMinus (const Pen& p) { p.line (15, 18, 23, 18); }
    void badgeCross (const Pen& p) { p.line (16, 15, 22, 21); p.line (22, 15, 16, 21); }

    // Draws a framed landscape at any size, so one function serves the full icon, the smaller
    // badged ones and the selection picture.
    void picture (const Pen& p, float x, float y, float w, float h)
    {
        p.rect (x, y, w, h);
        // The inner points are fractions of the frame and scale with it, while the ends keep a
        // fixed inset so that the ridge does not touch the frame. For x 3, y 4, w 18, h 16 the
        // ridge starts at (4.5, 18) and its first peak is at about (9.8, 11.2).
        p.poly ({ x + 1.5f, y + h - 2, x + w * 0.38f, y + h * 0.45f, x + w * 0.62f, y + h * 0.72f,
                  x + w * 0.75f, y + h * 0.58f, x + w - 1.5f, y + h - 2 });
        p.dot (x + w * 0.72f, y + h * 0.3f, 1.4f);
    }

    // Lies along the diagonal from upper right to lower left, leaving the lower right corner free
    // for badges and small arrows.
    void brush (const Pen& p)
    {
        p.line (20, 4, 12, 12);
        p.fillPoly ({ 13.5f, 9.0f, 15.0f, 10.5f, 11.0f, 15.0f, 9.0f, 13.0f });
        // The tip starts at (9, 13) and ends at (11, 15), the two lower corners of the filled
        // piece above it, so the parts meet without a gap.
        Path tip;
        tip.startNewSubPath (9, 13);
        tip.quadraticTo (4, 13, 4, 20);
        tip.quadraticTo (9, 20, 11, 15);
        tip.closeSubPath();
        p.fillPath (tip);
    }

    void eraser (const Pen& p)
    {
        p.poly ({ 4, 15, 13, 6, 20, 13, 11, 22 }, true);
        // This line joins the midpoints of two opposite sides of the block, (8.5, 10.5) and (15.5,
        // 17.5). The fill that follows uses the same two points, so it covers exactly the lower
        // left half.
        p.line (8.5f, 10.5f, 15.5f, 17.5f);
        p.fillPoly ({ 4, 15, 8.5f, 10.5f, 15.5f, 17.5f, 11, 22 });
        p.line (11, 21, 20, 21);
    }

    // Both states share the body and the left side of the shackle, so swapping the icons moves
    // only the right leg: it stops at y 6.5 when open and reaches the body at y 11 when closed.
    void lockBody (const Pen& p, bool open)
    {
        p.fillRect (5, 11, 14, 10, 2);
        if (open)
            p.poly ({ 8, 11, 8, 7, 8.5f, 5.2f, 10, 4, 12, 3.6f, 14, 4, 15.5f, 5.2f, 16, 6.5f });
        else
            p.poly ({ 8, 11, 8, 7, 8.5f, 5.2f, 10, 4, 12, 3.6f, 14, 4, 15.5f, 5.2f, 16, 7, 16, 11 });
    }

    void star (const Pen& p, bool filled)
    {
        Path s;
        // Five points with inner radius 4 and outer radius 9, the first pointing straight up. The
        // centre sits at y 12.5 because the lower points reach less far than the top one: the star
        // spans from y 3.5 to about 19.8.
        s.addStar ({ 12.0f, 12.5f }, 5, 4.0f, 9.0f, 0.0f);
        if (filled) p.fillPath (s); else p.strokePath (s);
    }

    // The lens is centred on (10, 10), not on the grid, and the zoom signs are drawn around that
    // point. The handle starts just outside the rim, which crosses the diagonal at about (14.2,
    // 14.2).
    void magnifier (const Pen& p)
    {
        p.circle (10, 10, 6);
        p.line (14.5f, 14.5f, 20.5f, 20.5f);
    }

    // The curves are mirrored around x 12, so a change on one side needs its twin on the other.
    // Closing the path draws the flat neck at y 16. Variants put their signs at the upper right,
    // around (20, 4.5), not where the shared badges go.
    void bulb (const Pen& p)
    {
        Path b;
        b.startNewSubPath (9, 16);
        b.cubicTo (9, 13, 5.5f, 12, 5.5f, 8.5f);
        b.cubicTo (5.5f, 5, 8.5f, 2.5f, 12, 2.5f);
        b.cubicTo (15.5f, 2.5f, 18.5f, 5, 18.5f, 8.5f);
        b.cubicTo (18.5f, 12, 15, 13, 15, 16);
        b.closeSubPath();
        p.strokePath (b);
        p.line (9, 19, 15, 19);
        p.line (10, 22, 14, 22);
    }

    void reset (const Pen& p)
    {
        // The sweep is 1.6 pi, or 288 degrees clockwise, which leaves a gap at the upper right.
        // The tip lands near (10.8, 4.6), pointing almost straight right.
        p.circularArrow (12, 12, 7.5f, 0.35f * pi, 1.95f * pi);
    }

    void ellipseShape (const Pen& p)
    {
        p.ellipse (3, 6, 16, 11);
    }

    void layers (const Pen& p)
    {
        p.poly ({ 12, 4, 21, 9, 12, 14, 3, 9 }, true);
        // Only the lower edge of the second sheet is drawn, 4.5 units below the first, as if the
        // upper sheet hid the rest.
        p.poly ({ 3, 13.5f, 12, 18.5f, 21, 13.5f });
    }

    void sliders (const Pen& p)
    {
        p.line (4, 6, 20, 6); p.line (4, 12, 20, 12); p.line (4, 18, 20, 18);
        p.dot (15, 6, 2.6f); p.dot (8, 12, 2.6f); p.dot (13, 18, 2.6f);
    }

    // Scale changes the sizes but not the heights: the head stays centred at y 8 and the shoulder
    // arc at y 21. Two people at x 8.5 and 16 with scale 0.8 therefore stand level, with separate
    // heads and overlapping shoulders.
    void person (const Pen& p, float cx, float scale)
    {
        p.circle (cx, 8, 3.5f * scale);
        p.arc (cx, 21, 7.0f * scale, -0.45f * pi, 0.45f * pi);
    }

    void cloud (const Pen& p)
    {
        Path c;
        c.startNewSubPath (7, 18);
        c.cubicTo (3, 18, 3, 12, 7, 12);
        c.cubicTo (7, 7, 14, 6, 15.5f, 10);
        c.cubicTo (19, 9, 21.5f, 12, 20.5f, 14.5f);
        c.cubicTo (22, 16, 21, 18, 18.5f, 18);
        // Closing the path draws the flat base along y 18.
        c.closeSubPath();
        p.strokePath (c);
    }

    void sun (const Pen& p, bool rays)
    {
        p.circle (12, 12, 4.2f);
        if (rays)
            for (int i = 0; i < 8; ++i)
            {
                // Eight steps of 45 degrees. At i = 2 the angle is pi/2 and the ray runs from (19,
                // 12) to (21.5, 12), clear of the disc's radius of 4.2.
                const float a = (float) i * pi / 4.0f;
                p.line (12 + 7 * std::sin (a), 12 - 7 * std::cos (a), 12 + 9.5f * std::sin (a), 12 - 9.5f * std::cos (a));
            }
    }

    void drop (const Pen& p, bool filled)
    {
        Path d;
        d.startNewSubPath (12, 3);
        d.cubicTo (15, 8, 18.5f, 11, 18.5f, 14.5f);
        d.cubicTo (18.5f, 18.5f, 15.5f, 21, 12, 21);
        d.cubicTo (8.5f, 21, 5.5f, 18.5f, 5.5f, 14.5f);
        // The last curve returns to (12, 3), where the first began, so the two sides meet in a
        // point at the top.
        d.cubicTo (5.5f, 11, 9, 8, 12, 3);
        d.closeSubPath();
        if (filled) p.fillPath (d); else p.strokePath (d);
    }

    using GlyphFn = std::function<void (const Pen&)>;

    // Maps each id to its drawing function. The functions keep no state of their own and draw
    // through the Pen they are given, so one table serves every call.
    const std::map<juce::String, GlyphFn>& table()
    {
        // Built on the first call and kept until the program ends, so returning a reference is
        // sound. Ids must be unique: when a list repeats a key the map keeps just one entry,
        // without an error. The map sorts by id, so the order written here has no effect.
        static const std::map<juce::String, GlyphFn> glyphs {
            { "arrow-left",  [] (const Pen& p) { arrow (p, -pi / 2); } },
            { "arrow-right", [] (const Pen& p) { arrow (p, pi / 2); } },
            { "arrow-up",    [] (const Pen& p) { arrow (p, 0); } },
            { "arrow-down",  [] (const Pen& p) { arrow (p, pi); } },
            { "chevron-left",  [] (const Pen& p) { chevron (p, -pi / 2); } },
            { "chevron-right", [] (const Pen& p) { chevron (p, pi / 2); } },
            { "chevron-up",    [] (const Pen& p) { chevron (p, 0); } },
            { "chevron-down",  [] (const Pen& p) { chevron (p, pi); } },
            { "plus",  [] (const Pen& p) { p.line (12, 4, 12, 20); p.line (4, 12, 20, 12); } },
            { "minus", [] (const Pen& p) { p.line (4, 12, 20, 12); } },
            { "cross", [] (const Pen& p) { p.line (6, 6, 18, 18); p.line (18, 6, 6, 18); } },
            { "check", [] (const Pen& p) { p.poly ({ 4.5f, 12.5f, 9.5f, 17.5f, 19.5f, 6.5f }); } },
            { "flip-h", [] (const Pen& p) {
                // The mirror axis is drawn as three dashes, with an outlined triangle on one side
                // and its filled reflection around x 12 on the other.
                p.line (12, 3, 12, 5.5f); p.line (12, 9, 12, 15); p.line (12, 18.5f, 12, 21);
                p.poly ({ 9, 5, 9, 19, 3, 19 }, true);
                p.fillPoly ({ 15, 5, 15, 19, 21, 19 }); } },
            { "flip-v", [] (const Pen& p) {
                // The same figure as flip-h with x and y exchanged, so the reflection is around y
                // 12. Change both together to keep them a pair.
                p.line (3, 12, 5.5f, 12); p.line (9, 12, 15, 12); p.line (18.5f, 12, 21, 12);
                p.poly ({ 5, 9, 19, 9, 19, 3 }, true);
                p.fillPoly ({ 5, 15, 19, 15, 19, 21 }); } },
            { "rotate", [] (const Pen& p) {
                // The arc and the square below share the centre (12, 13). The arrow covers 1.35
                // pi, or 243 degrees clockwise.
                p.circularArrow (12, 13, 7.5f, -0.75f * pi, 0.6f * pi);
                p.fillRect (9.5f, 10.5f, 5, 5, 1); } },
            { "undo", [] (const Pen& p) {
                // The path starts at the arrow's tip, and the head is then placed on that start,
                // pointing left.
                Path a; a.startNewSubPath (5, 9); a.lineTo (14, 9);
                a.cubicTo (22, 9, 22, 20, 14, 20); a.lineTo (9, 20);
                p.strokePath (a); p.head (5, 9, -pi / 2, 4.5f); } },
            { "redo", [] (const Pen& p) {
                // Mirrors undo around x 12: 5 becomes 19, 14 becomes 10 and 22 becomes 2.
                Path a; a.startNewSubPath (19, 9); a.lineTo (10, 9);
                a.cubicTo (2, 9, 2, 20, 10, 20); a.lineTo (15, 20);
                p.strokePath (a); p.head (19, 9, pi / 2, 4.5f); } },
            { "reset", reset },
            { "reset-all", [] (const Pen& p) { reset (p); p.dot (12, 12, 2.5f); } },
            { "brush", brush },
            { "brush-plus", [] (const Pen& p) { brush (p); badgePlus (p); } },
            { "brush-off", [] (const Pen& p) { brush (p); p.line (4, 4, 20, 20); } },
            { "brush-reset", [] (const Pen& p) { brush (p); p.circularArrow (18, 18, 3.8f, 0.3f * pi, 1.9f * pi); } },
            { "brush-restore", [] (const Pen& p) { brush (p); p.arc (18, 18, 3.8f, -0.5f * pi, pi); p.head (18, 14.2f, pi / 2, 2.5f); } },
            { "brush-colour", [] (const Pen& p) { brush (p); p.fillRect (14, 17, 8, 5, 1.5f); } },
            { "eraser", eraser },
            { "eye-dropper", [] (const Pen& p) {
                p.line (4, 20, 13, 11);
                // The collar crosses the tube at a right angle, with its middle on the tube's end
                // at (13, 11).
                p.poly ({ 10.5f, 8.5f, 15.5f, 13.5f });
                p.fillPoly ({ 14, 5, 16.5f, 3.5f, 20.5f, 7.5f, 19, 10, 17, 12, 12, 7 });
                p.dot (4, 20, 1.8f); } },
            { "lock",   [] (const Pen& p) { lockBody (p, false); } },
            { "unlock", [] (const Pen& p) { lockBody (p, true); } },
            { "star",   [] (const Pen& p) { star (p, false); } },
            { "star-filled", [] (const Pen& p) { star (p, true); } },
            { "trash", [] (const Pen& p) {
                p.line (4, 6.5f, 20, 6.5f); p.poly ({ 9.5f, 6.5f, 9.5f, 3.5f, 14.5f, 3.5f, 14.5f, 6.5f });
                p.poly ({ 6, 6.5f, 7, 21, 17, 21, 18, 6.5f });
                p.line (10, 10, 10, 17.5f); p.line (14, 10, 14, 17.5f); } },
            { "info", [] (const Pen& p) { p.circle (12, 12, 9); p.dot (12, 7.5f, 1.6f); p.line (12, 11, 12, 17); } },
            { "crop", [] (const Pen& p) { p.poly ({ 7, 2.5f, 7, 17, 21.5f, 17 }); p.poly ({ 2.5f, 7, 17, 7, 17, 21.5f }); } },
            { "zoom-in",  [] (const Pen& p) { magnifier (p); p.line (7, 10, 13, 10); p.line (10, 7, 10, 13); } },
            { "zoom-out", [] (const Pen& p) { magnifier (p); p.line (7, 10, 13, 10); } },
            { "zoom",     magnifier },
            { "hand", [] (const Pen& p) {
                Path h;
                // Each finger is 3 units wide and shares its edge with the next one. The curve at
                // a fingertip rises only halfway to its control point: between (7, 6.5) and (10,
                // 6.5) with the control at y 5, the top is at y 5.75.
                h.startNewSubPath (7, 13); h.lineTo (7, 6.5f); h.quadraticTo (8.5f, 5, 10, 6.5f); h.lineTo (10, 11);
                h.lineTo (10, 4.5f); h.quadraticTo (11.5f, 3, 13, 4.5f); h.lineTo (13, 11);
                h.lineTo (13, 5.5f); h.quadraticTo (14.5f, 4, 16, 5.5f); h.lineTo (16, 12);
                h.lineTo (16, 8.5f); h.quadraticTo (17.5f, 7, 19, 8.5f); h.lineTo (19, 15);
                h.quadraticTo (19, 21, 13, 21); h.lineTo (12, 21); h.quadraticTo (8, 21, 4.5f, 14.5f);
                h.quadraticTo (5.5f, 12.5f, 7, 13.5f);
                p.strokePath (h); } },
            { "move", [] (const Pen& p) {
                p.line (12, 3, 12, 21); p.line (3, 12, 21, 12);
                p.head (12, 3, 0, 3.5f); p.head (12, 21, pi, 3.5f); p.head (3, 12, -pi / 2, 3.5f); p.head (21, 12, pi / 2, 3.5f); } },
            { "bulb", bulb },
            { "bulb-plus",  [] (const Pen& p) { bulb (p); p.line (20, 1.5f, 20, 7.5f); p.line (17, 4.5f, 23, 4.5f); } },
            { "bulb-minus", [] (const Pen& p) { bulb (p); p.line (17, 4.5f, 23, 4.5f); } },
            { "light", [] (const Pen& p) {
                bulb (p);
                p.line (1.5f, 8.5f, 3, 8.5f); p.line (21, 8.5f, 22.5f, 8.5f); p.line (4, 2, 5, 3); p.line (20, 2, 19, 3); } },
            { "text", [] (const Pen& p) { p.line (5, 5, 19, 5); p.line (12, 5, 12, 20); p.line (9, 20, 15, 20); } },
            { "text-plus",  [] (const Pen& p) { p.line (3, 5, 15, 5); p.line (9, 5, 9, 19); badgePlus (p); } },
            { "text-minus", [] (const Pen& p) { p.line (3, 5, 15, 5); p.line (9, 5, 9, 19); badgeMinus (p); } },
            { "text-placement", [] (const Pen& p) {
                p.line (7, 7, 17, 7); p.line (12, 7, 12, 16);
                p.poly ({ 3, 7, 3, 3, 7, 3 }); p.poly ({ 17, 3, 21, 3, 21, 7 });
                p.poly ({ 3, 17, 3, 21, 7, 21 }); p.poly ({ 17, 21, 21, 21, 21, 17 }); } },
            { "text-wrap", [] (const Pen& p) {
                p.line (4, 6, 20, 6);
                Path a; a.startNewSubPath (4, 12); a.lineTo (16, 12); a.cubicTo (21, 12, 21, 18, 16, 18); a.lineTo (12, 18);
                p.strokePath (a); p.head (12, 18, -pi / 2, 3.0f);
                // The line stops at x 8, short of the arrow tip at x 12, so the two stay apart.
                p.line (4, 18, 8, 18); } },
            { "text-colour", [] (const Pen& p) { p.poly ({ 6, 16, 12, 3, 18, 16 }); p.line (8.5f, 11, 15.5f, 11); p.fillRect (4, 18.5f, 16, 3.5f, 1); } },
            { "align-left",   [] (const Pen& p) { p.line (4, 5, 20, 5); p.line (4, 10, 14, 10); p.line (4, 15, 20, 15); p.line (4, 20, 12, 20); } },
            { "align-center", [] (const Pen& p) { p.line (4, 5, 20, 5); p.line (7, 10, 17, 10); p.line (4, 15, 20, 15); p.line (8, 20, 16, 20); } },
            { "align-right",  [] (const Pen& p) { p.line (4, 5, 20, 5); p.line (10, 10, 20, 10); p.line (4, 15, 20, 15); p.line (12, 20, 20, 20); } },
            { "save", [] (const Pen& p) {
                p.poly ({ 4, 14, 4, 20, 20, 20, 20, 14 });
                p.line (12, 3, 12, 15); p.head (12, 15, pi, 5.0f); } },
            { "save-preset", [] (const Pen& p) {
                p.poly ({ 4, 14, 4, 20, 20, 20, 20, 14 });
                p.line (12, 3, 12, 13); p.head (12, 13, pi, 4.5f); p.dot (18.5f, 4.5f, 2.2f); } },
            { "delete-preset", [] (const Pen& p) { p.circle (12, 12, 8.5f); p.line (8, 12, 16, 12); } },
            { "folder", [] (const Pen& p) {
                p.poly ({ 3, 19, 3, 5, 9, 5, 11, 7.5f, 21, 7.5f, 21, 19 }, true);
                p.line (3, 10.5f, 21, 10.5f); } },
            { "get-photo", [] (const Pen& p) {
                p.poly ({ 3, 19, 3, 5, 9, 5, 11, 7.5f, 21, 7.5f, 21, 19 }, true);
                // The shaft stops half a unit below the tip and the head covers the rest.
                p.line (12, 17, 12, 11); p.head (12, 10.5f, 0, 3.0f); } },
            { "print", [] (const Pen& p) {
                p.poly ({ 7, 9, 7, 3, 17, 3, 17, 9 });
                p.rect (3, 9, 18, 8); p.rect (7, 14, 10, 7, 0.5f); p.dot (18, 11.5f, 1); } },
            { "camera", [] (const Pen& p) {
                p.poly ({ 3, 8, 7, 8, 9, 5, 15, 5, 17, 8, 21, 8, 21, 19, 3, 19 }, true);
                p.circle (12, 13, 3.8f); } },
            { "dice", [] (const Pen& p) {
                p.rect (3.5f, 3.5f, 17, 17, 3.5f);
                p.dot (8, 8, 1.6f); p.dot (16, 8, 1.6f); p.dot (12, 12, 1.6f); p.dot (8, 16, 1.6f); p.dot (16, 16, 1.6f); } },
            { "random-style", [] (const Pen& p) {
                // The last control point of each curve has the same y as its end, so both curves
                // arrive level and heads pointing straight right fit them.
                Path a; a.startNewSubPath (3, 17); a.cubicTo (9, 17, 12, 7, 19, 7);
                Path b; b.startNewSubPath (3, 7); b.cubicTo (9, 7, 12, 17, 19, 17);
                p.strokePath (a); p.strokePath (b); p.head (20.5f, 7, pi / 2, 3.5f); p.head (20.5f, 17, pi / 2, 3.5f); } },
            { "grid", [] (const Pen& p) {
                // A step of 6 with squares of 4.5 leaves gaps of 1.5, and the nine squares span
                // 3.5 to 20.
                for (int j = 0; j < 3; ++j) for (int i = 0; i < 3; ++i) p.fillRect (3.5f + 6.0f * (float) i, 3.5f + 6.0f * (float) j, 4.5f, 4.5f, 1); } },
            { "tiles-plus", [] (const Pen& p) {
                // The fourth tile is left out to make room for the plus.
                p.fillRect (3, 3, 7, 7, 1); p.fillRect (12, 3, 7, 7, 1); p.fillRect (3, 12, 7, 7, 1); badgePlus (p); } },
            { "puzzle", [] (const Pen& p) {
                Path z;
                // The knob bulges three quarters of the way to its control points: with the edge
                // at y 7 and the controls at y 3, it peaks at y 4.
                z.startNewSubPath (4, 7); z.lineTo (9, 7); z.cubicTo (8, 3, 14, 3, 13, 7); z.lineTo (18, 7); z.lineTo (18, 11);
                z.cubicTo (22, 10, 22, 16, 18, 15); z.lineTo (18, 20); z.lineTo (4, 20); z.closeSubPath();
                p.strokePath (z); } },
            { "ellipse", ellipseShape },
            { "ellipse-plus", [] (const Pen& p) { p.ellipse (2, 4, 15, 10); badgePlus (p); } },
            { "ellipse-minus", [] (const Pen& p) { p.ellipse (2, 4, 15, 10); badgeMinus (p); } },
            { "ellipse-check", [] (const Pen& p) { p.ellipse (2, 4, 15, 10); p.poly ({ 14, 18, 17, 21, 22, 15 }); } },
            { "lasso", [] (const Pen& p) {
                p.ellipse (3, 3, 18, 12);
                // The tail starts at (7, 14), which lies on the rim of the loop, so the two join.
                Path t; t.startNewSubPath (7, 14); t.cubicTo (4, 17, 9, 19, 7, 22);
                p.strokePath (t); } },
            { "bag", [] (const Pen& p) { p.poly ({ 4, 8, 20, 8, 19, 21, 5, 21 }, true); p.arc (12, 8, 4, -0.5f * pi, 0.5f * pi); } },
            { "news", [] (const Pen& p) {
                p.rect (3, 4, 18, 16); p.fillRect (6, 7, 5, 5, 0.5f);
                p.line (13.5f, 8, 18, 8); p.line (13.5f, 11.5f, 18, 11.5f); p.line (6, 15.5f, 18, 15.5f); } },
            { "original", [] (const Pen& p) { p.rect (3, 5, 18, 14); p.fillRect (3, 5, 9, 14, 1.5f); } },
            { "image", [] (const Pen& p) { picture (p, 3, 4, 18, 16); } },
            { "image-plus", [] (const Pen& p) { picture (p, 2, 2, 15, 13); badgePlus (p); } },
            { "image-cross", [] (const Pen& p) { picture (p, 2, 2, 15, 13); badgeCross (p); } },
            { "image-reset", [] (const Pen& p) { picture (p, 2, 2, 15, 13); p.circularArrow (18, 18, 3.8f, 0.3f * pi, 1.9f * pi); } },
            { "image-placement", [] (const Pen& p) { picture (p, 2, 2, 15, 13); p.circle (18, 18, 3.5f); p.dot (18, 18, 1.2f); } },
            { "object", [] (const Pen& p) { p.circle (12, 12, 9); p.dot (9, 10, 1.4f); p.dot (15, 10, 1.4f); p.arc (12, 12, 5, 0.6f * pi, 1.4f * pi); } },
            { "object-plus", [] (const Pen& p) { p.circle (10, 10, 7.5f); p.dot (7.5f, 8.5f, 1.2f); p.dot (12.5f, 8.5f, 1.2f); badgePlus (p); } },
            { "object-reset", [] (const Pen& p) { p.circle (10, 10, 7.5f); p.dot (7.5f, 8.5f, 1.2f); p.dot (12.5f, 8.5f, 1.2f); p.circularArrow (18, 18, 3.8f, 0.3f * pi, 1.9f * pi); } },
            { "object-placement", [] (const Pen& p) { p.circle (10, 10, 7.5f); p.dot (7.5f, 8.5f, 1.2f); p.dot (12.5f, 8.5f, 1.2f); p.circle (18, 18, 3.5f); p.dot (18, 18, 1.2f); } },
            { "placement", [] (const Pen& p) {
                p.circle (12, 12, 6.5f); p.dot (12, 12, 1.8f);
                p.line (12, 2, 12, 5); p.line (12, 19, 12, 22); p.line (2, 12, 5, 12); p.line (19, 12, 22, 12); } },
            { "diagonal", [] (const Pen& p) { p.rect (3.5f, 3.5f, 17, 17); p.line (6, 18, 18, 6); p.line (6, 12, 12, 6); p.line (12, 18, 18, 12); } },
            { "diagonal-minus", [] (const Pen& p) { p.rect (2.5f, 2.5f, 14, 14); p.line (5, 14, 14, 5); badgeMinus (p); } },
            { "layers", layers },
            { "fx", [] (const Pen& p) { p.letter ("fx", 2, 3, 20, 18); } },
            { "duplicate", [] (const Pen& p) { p.rect (3, 3, 12, 12); p.fillRect (9, 9, 12, 12, 1.5f); } },
            { "to-front", [] (const Pen& p) { p.rect (3, 3, 11, 11); p.fillRect (10, 10, 11, 11, 1.5f); p.line (19, 3, 19, 7); p.head (19, 3, 0, 2.5f); } },
            { "to-back", [] (const Pen& p) { p.fillRect (3, 3, 11, 11, 1.5f); p.rect (10, 10, 11, 11); p.line (5, 21, 5, 17); p.head (5, 21, pi, 2.5f); } },
            { "home", [] (const Pen& p) { p.poly ({ 3, 11.5f, 12, 3.5f, 21, 11.5f }); p.poly ({ 6, 9.5f, 6, 20, 18, 20, 18, 9.5f }); p.rect (10, 14, 4, 6, 0.5f); } },
            { "palette", [] (const Pen& p) {
                Path a; a.startNewSubPath (12, 3); a.cubicTo (20, 3, 22, 9, 21, 12); a.cubicTo (20, 15, 15, 13, 15, 17);
                a.cubicTo (15, 20, 14, 21, 12, 21); a.cubicTo (6, 21, 3, 17, 3, 12); a.cubicTo (3, 7, 7, 3, 12, 3); a.closeSubPath();
                p.strokePath (a); p.dot (8, 9, 1.6f); p.dot (12.5f, 7, 1.6f); p.dot (17, 9, 1.6f); p.dot (7.5f, 14, 1.6f); } },
            { "cloud", cloud },
            { "snowflake", [] (const Pen& p) {
                // Each line runs through the centre and makes two opposite arms, so three steps of
                // 60 degrees give six arms.
                for (int i = 0; i < 3; ++i)
                {
                    const float a = (float) i * pi / 3.0f;
                    p.line (12 - 9 * std::sin (a), 12 - 9 * std::cos (a), 12 + 9 * std::sin (a), 12 + 9 * std::cos (a));
                }
                // Only the upright arms get barbs.
                p.poly ({ 9.5f, 3.5f, 12, 6, 14.5f, 3.5f }); p.poly ({ 9.5f, 20.5f, 12, 18, 14.5f, 20.5f }); } },
            { "spotlight", [] (const Pen& p) { p.fillRect (9, 2.5f, 6, 4, 1); p.poly ({ 9, 7.5f, 4, 18 }); p.poly ({ 15, 7.5f, 20, 18 }); p.ellipse (4, 16, 16, 5); } },
            { "vignette", [] (const Pen& p) { p.rect (3, 4, 18, 16); p.ellipse (7, 7.5f, 10, 9); } },
            { "border", [] (const Pen& p) { p.rect (3, 3, 18, 18); p.rect (7.5f, 7.5f, 9, 9, 0.5f); } },
            { "texture", [] (const Pen& p) {
                p.rect (3.5f, 3.5f, 17, 17);
                // The middle row is shifted by 1.5, because j % 2 is 1 for j = 1 alone: its dots
                // sit at x 9, 13.5 and 18 instead of 7.5, 12 and 16.5.
                for (int j = 0; j < 3; ++j) for (int i = 0; i < 3; ++i) p.dot (7.5f + 4.5f * (float) i + (float) (j % 2) * 1.5f, 7.5f + 4.5f * (float) j, 1.1f); } },
            { "overlay", [] (const Pen& p) { p.circle (9, 12, 6.5f); p.circle (15, 12, 6.5f); } },
            { "adjust", sliders },
            { "style", [] (const Pen& p) {
                Path s; s.startNewSubPath (3, 16); s.cubicTo (7, 4, 11, 22, 15, 10); s.cubicTo (16.5f, 6, 19, 6, 21, 8);
                p.strokePath (s); p.dot (3.5f, 19.5f, 1.4f); } },
            { "selection", [] (const Pen& p) {
                // The dashes are laid out by hand as separate lines. Round ends lengthen each by
                // half a line width at both ends, so a gap of 3 units looks narrower by one full
                // line width; smaller gaps could close up in small boxes.
                p.line (3, 3, 7, 3); p.line (10, 3, 14, 3); p.line (17, 3, 21, 3); p.line (21, 6.5f, 21, 9.5f);
                p.line (21, 13, 21, 17); p.line (21, 21, 17, 21); p.line (14, 21, 10, 21); p.line (7, 21, 3, 21);
                p.line (3, 17, 3, 13); p.line (3, 9.5f, 3, 6.5f); } },
            { "selection-image", [] (const Pen& p) {
                p.line (3, 3, 6, 3); p.line (9, 3, 12, 3); p.line (3, 6, 3, 9); p.line (3, 12, 3, 15);
                picture (p, 8, 8, 13, 12); } },
            { "smudge", [] (const Pen& p) {
                Path s; s.startNewSubPath (3, 14); s.cubicTo (6, 9, 9, 19, 12, 14); s.cubicTo (15, 9, 18, 19, 21, 14);
                p.strokePath (s); p.circle (12, 7, 3); } },
            { "smudge-erase", [] (const Pen& p) {
                Path s; s.startNewSubPath (3, 18); s.cubicTo (6, 13, 9, 23, 12, 18);
                p.strokePath (s); p.poly ({ 10, 10, 16, 4, 21, 9, 15, 15 }, true); } },
            { "swap", [] (const Pen& p) {
                p.line (4, 8, 19, 8); p.head (20, 8, pi / 2, 3.5f);
                p.line (20, 16, 5, 16); p.head (4, 16, -pi / 2, 3.5f); } },
            { "invert", [] (const Pen& p) { p.rect (3.5f, 3.5f, 17, 17); p.fillPoly ({ 3.5f, 20.5f, 20.5f, 3.5f, 20.5f, 20.5f }); } },
            { "contrast", [] (const Pen& p) {
                p.circle (12, 12, 8.5f);
                // Builds the right half of the disc: the arc runs clockwise from top to bottom and
                // closing it adds the straight edge along x 12. It needs its own path because
                // Pen::arc only strokes.
                Path h; h.addCentredArc (12, 12, 8.5f, 8.5f, 0, 0, pi, true); h.closeSubPath(); p.fillPath (h); } },
            { "split-vertical", [] (const Pen& p) { p.rect (3, 4, 18, 16); p.line (12, 4, 12, 20); } },
            { "split-horizontal", [] (const Pen& p) { p.rect (3, 4, 18, 16); p.line (3, 12, 21, 12); } },
            { "split-vertical-plus", [] (const Pen& p) { p.rect (2, 2, 15, 13); p.line (9.5f, 2, 9.5f, 15); badgePlus (p); } },
            { "split-horizontal-plus", [] (const Pen& p) { p.rect (2, 2, 15, 13); p.line (2, 8.5f, 17, 8.5f); badgePlus (p); } },
            { "select-vertical", [] (const Pen& p) { p.rect (3, 4, 18, 16); p.fillRect (3, 4, 9, 16, 1.5f); } },
            { "select-horizontal", [] (const Pen& p) { p.rect (3, 4, 18, 16); p.fillRect (3, 4, 18, 8, 1.5f); } },
            { "drop", [] (const Pen& p) { drop (p, false); } },
            { "drop-filled", [] (const Pen& p) { drop (p, true); } },
            { "sun", [] (const Pen& p) { sun (p, true); } },
            { "focus", [] (const Pen& p) {
                p.poly ({ 3, 8, 3, 3, 8, 3 }); p.poly ({ 16, 3, 21, 3, 21, 8 });
                p.poly ({ 3, 16, 3, 21, 8, 21 }); p.poly ({ 16, 21, 21, 21, 21, 16 }); p.dot (12, 12, 2.5f); } },
            { "taper", [] (const Pen& p) { p.poly ({ 3, 12, 21, 5, 21, 19 }, true); } },
            { "freeform", [] (const Pen& p) {
                Path f; f.startNewSubPath (6, 18); f.cubicTo (1, 12, 6, 3, 12, 6); f.cubicTo (17, 8, 22, 5, 20, 12);
                f.cubicTo (18, 19, 12, 14, 9, 19); f.closeSubPath(); p.strokePath (f); } },
            { "rain", [] (const Pen& p) { cloud (p); } },
            { "rain-drops", [] (const Pen& p) {
                // Each drop leans 3 units to the left over 6 units of fall; two rows in three
                // columns make six.
                for (float x : { 6.0f, 12.0f, 18.0f }) { p.line (x + 1.5f, 4, x - 1.5f, 10); p.line (x + 1.5f, 13, x - 1.5f, 19); } } },
            { "tree", [] (const Pen& p) { p.poly ({ 12, 2.5f, 19, 12, 15, 12, 20.5f, 19, 3.5f, 19, 9, 12, 5, 12 }, true); p.line (12, 19, 12, 22); } },
            { "moon", [] (const Pen& p) {
                // A filled crescent: the disc with a second, offset disc cut away.
                Path hole;
                // The rectangle reaches far beyond the 24-unit grid, so the clip region covers the
                // whole glyph except for the disc taken out next.
                hole.addRectangle (-100.0f, -100.0f, 224.0f, 224.0f);
                hole.addEllipse (9.5f, 1.0f, 15.0f, 15.0f);
                // With the even-odd rule, the area covered by both rectangle and ellipse counts as
                // outside. Under the non-zero rule it could count as inside, and the crescent
                // would become a full disc.
                hole.setUsingNonZeroWinding (false);
                // The clip goes straight to the graphics context, which knows nothing of the grid,
                // so it has to be mapped by hand. The disc must not be, since fillPath does that
                // itself.
                hole.applyTransform (p.toBox);
                // The clip has to be undone before returning, or whatever is drawn next on g would
                // be cut too. Keep this paired with restoreState, with no return in between.
                p.g.saveState();
                p.g.reduceClipRegion (hole);
                Path disc;
                disc.addEllipse (3.0f, 3.0f, 18.0f, 18.0f);
                p.fillPath (disc);
                p.g.restoreState(); } },
            { "quor", [] (const Pen& p) { p.circle (12, 12, 9.5f); p.letter ("Q", 5, 5, 14, 14); } },
            { "globe", [] (const Pen& p) { p.circle (12, 12, 9); p.ellipse (8, 3, 8, 18); p.line (3, 12, 21, 12); } },
            { "preset", [] (const Pen& p) { p.rect (3, 3, 18, 18); star (p, true); } },
            { "append-preset", [] (const Pen& p) { p.rect (2, 2, 15, 15); p.dot (9.5f, 9.5f, 3); badgePlus (p); } },
            { "mail", [] (const Pen& p) { p.rect (3, 5, 18, 14); p.poly ({ 3.5f, 6, 12, 13, 20.5f, 6 }); } },
            { "newsletter", [] (const Pen& p) { p.rect (3, 7, 18, 13); p.poly ({ 3.5f, 8, 12, 14, 20.5f, 8 }); p.line (6, 3, 18, 3); } },
            { "person", [] (const Pen& p) { person (p, 12, 1.0f); } },
            { "people", [] (const Pen& p) { person (p, 8.5f, 0.8f); person (p, 16, 0.8f); } },
            { "speech", [] (const Pen& p) { p.poly ({ 3, 4, 21, 4, 21, 16, 11, 16, 6, 20.5f, 6.5f, 16, 3, 16 }, true); } },
            { "speech-picture", [] (const Pen& p) { p.poly ({ 3, 4, 21, 4, 21, 16, 11, 16, 6, 20.5f, 6.5f, 16, 3, 16 }, true); p.dot (9, 9, 1.5f); p.poly ({ 7, 14, 11, 10, 14, 13, 16, 11, 18, 14 }); } },
            { "document", [] (const Pen& p) { p.poly ({ 5, 3, 15, 3, 19, 7, 19, 21, 5, 21 }, true); p.line (8, 11, 16, 11); p.line (8, 15, 16, 15); } },
            { "send-to", [] (const Pen& p) { p.poly ({ 10, 5, 4, 5, 4, 20, 19, 20, 19, 14 }); p.line (10, 14, 20, 4); p.poly ({ 14, 4, 20, 4, 20, 10 }); } },
            { "gear", [] (const Pen& p) {
                p.circle (12, 12, 3);
                for (int i = 0; i < 8; ++i)
                {
                    const float a = (float) i * pi / 4.0f;
                    // The teeth run from radius 6.5 to 9 and start on the ring drawn below, so
                    // they join it.
                    p.line (12 + 6.5f * std::sin (a), 12 - 6.5f * std::cos (a), 12 + 9 * std::sin (a), 12 - 9 * std::cos (a));
                }
                p.circle (12, 12, 6.5f); } },
            { "app", [] (const Pen& p) { p.rect (3.5f, 3.5f, 17, 17, 4); p.dot (9, 9, 1.5f); p.dot (15, 9, 1.5f); p.dot (9, 15, 1.5f); p.dot (15, 15, 1.5f); } },
            { "metal", [] (const Pen& p) { p.line (4, 8, 20, 8); p.line (4, 12, 20, 12); p.line (4, 16, 20, 16); } },
            { "keyboard", [] (const Pen& p) {
                p.rect (2, 6, 20, 12, 2);
                // Five keys at a step of 3.2 run from x 5.5 to 18.3, inside the body's 2 to 22.
                for (int i = 0; i < 5; ++i) { p.dot (5.5f + 3.2f * (float) i, 10, 0.9f); }
                p.line (7, 14.5f, 17, 14.5f); } },
            { "calendar", [] (const Pen& p) {
                p.rect (3, 5, 18, 16); p.line (3, 10, 21, 10); p.line (8, 2.5f, 8, 7); p.line (16, 2.5f, 16, 7);
                p.dot (8, 14, 1.1f); p.dot (12, 14, 1.1f); p.dot (16, 14, 1.1f); p.dot (8, 17.5f, 1.1f); p.dot (12, 17.5f, 1.1f); } },
            { "clear-text", [] (const Pen& p) { p.poly ({ 8, 5, 21, 5, 21, 19, 8, 19, 2, 12 }, true); p.line (11, 9, 17, 15); p.line (17, 9, 11, 15); } },
            { "edit", [] (const Pen& p) { p.poly ({ 4, 20, 5, 15, 16, 4, 20, 8, 9, 19 }, true); p.line (13.5f, 6.5f, 17.5f, 10.5f); } },
            { "clone", [] (const Pen& p) { p.rect (3, 3, 12, 12); p.rect (9, 9, 12, 12); } },
            { "link", [] (const Pen& p) { p.rect (3, 8.5f, 10, 7, 3.5f); p.rect (11, 8.5f, 10, 7, 3.5f); } },
            { "eye", [] (const Pen& p) {
                // The lids reach only halfway to their control points, so the eye spans y 7 to 17
                // and the iris of radius 3 fits inside.
                Path e; e.startNewSubPath (2, 12); e.quadraticTo (12, 2, 22, 12); e.quadraticTo (12, 22, 2, 12); e.closeSubPath();
                p.strokePath (e); p.dot (12, 12, 3); } },
            { "gripper", [] (const Pen& p) { for (int j = 0; j < 3; ++j) { p.dot (9, 6.0f + 6.0f * (float) j, 1.5f); p.dot (15, 6.0f + 6.0f * (float) j, 1.5f); } } },
            { "dot", [] (const Pen& p) { p.dot (12, 12, 5); } },
            { "ring", [] (const Pen& p) { p.circle (12, 12, 7); } },
            { "hue", [] (const Pen& p) { p.circle (12, 12, 8); p.circle (12, 12, 4); } },
            { "colour-chip", [] (const Pen& p) { p.rect (3.5f, 3.5f, 17, 17); p.fillRect (7, 7, 10, 10, 1.5f); } },
            { "menu", [] (const Pen& p) { p.line (4, 6, 20, 6); p.line (4, 12, 20, 12); p.line (4, 18, 20, 18); } },
            { "rotate-handle", [] (const Pen& p) { p.circularArrow (12, 12, 7.5f, -0.9f * pi, 0.4f * pi); p.circularArrow (12, 12, 7.5f, 0.1f * pi, 1.4f * pi); } },
            { "puzzle-grid", [] (const Pen& p) { p.rect (3, 3, 18, 18); p.line (12, 3, 12, 21); p.line (3, 12, 21, 12); } },
            { "products", [] (const Pen& p) { p.poly ({ 4, 8, 20, 8, 19, 21, 5, 21 }, true); p.arc (12, 8, 4, -0.5f * pi, 0.5f * pi); } },
            { "light-plus",  [] (const Pen& p) { bulb (p); p.line (20, 1.5f, 20, 7.5f); p.line (17, 4.5f, 23, 4.5f); } },
        };
        return glyphs;
    }
}

// Returns whether the id is known. The glyph keeps its proportions and is centred in the box,
// using the shorter side. On success the context's colour is left changed.
bool Glyphs::draw (juce::Graphics& g, const juce::String& id, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto& glyphs = table();
    const auto it = glyphs.find (id);
    // An unknown id returns before g is touched, so the caller can draw something else instead.
    // Lookup is exact, including case.
    if (it == glyphs.end())
        return false;

    const float side = juce::jmin (box.getWidth(), box.getHeight());
    const auto square = box.withSizeKeepingCentre (side, side);
    // Scaling comes first, so the offset stays in pixels. For a 60 by 40 box at the origin, side
    // is 40 and the square starts at x 10; the grid's centre (12, 12) scales to (20, 20) and moves
    // to (30, 20), the middle of the box.
    Pen pen { g, juce::AffineTransform::scale (side / 24.0f).translated (square.getX(), square.getY()), colour };
    // Small boxes get a finer line so the glyph stays open; the set's weight holds from 40 px up.
    pen.weight = side >= 40.0f ? UiStyle::stroke : juce::jmax (1.5f, UiStyle::stroke * side / 40.0f);
    // Runs after the weight is set, because the glyph's functions read it from the pen with each
    // stroke.
    it->second (pen);
    return true;
}

// Gives the ids that draw accepts, in the map's sorted order. They come from the same table, so a
// new glyph appears here without further work. The caller gets its own list.
juce::StringArray Glyphs::allIds()
{
    juce::StringArray ids;
    for (const auto& entry : table())
        ids.add (entry.first);
    return ids;
}
