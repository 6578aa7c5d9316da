#pragma once

#include "canvas/KwTool.h"

#include <juce_graphics/juce_graphics.h>

/** A tool's overlay painted into a software picture of the fake canvas's view size over a black
    background, for reading a few pixels.
*/
inline juce::Image paintOverlaySnapshot (KwTool& tool, int width = 400, int height = 300)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    tool.paintOverlay (g, { 0, 0, width, height });
    return image;
}

/** A tool's overlay painted over a clear picture, so that translucent strokes keep their own
    alpha (a faint dark line shows over clear where it would vanish over black).
*/
inline juce::Image paintOverlayOverClear (KwTool& tool, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    tool.paintOverlay (g, { 0, 0, width, height });
    return image;
}

/** Reads the marquee of the placement tools in an overlay painted over a clear picture, across
    the middle of each edge of its box (view pixels, the box's own outermost pixels included).
    From outside in: nothing, a faint dark ring (black at alpha 0x37), a white ring, the box's own
    faint dark outline over the fill, then the fill (white at alpha 0x55). With leftAndTopOnly only
    those two edges are read (a view whose mapping rounds can put the far edges a pixel off).
    @returns what differs, one line per pixel; empty when the marquee is drawn so
*/
inline juce::StringArray marqueeEdgeProblems (const juce::Image& overlay, juce::Rectangle<int> box, bool leftAndTopOnly = false)
{
    struct Expected { const char* what; int minAlpha, maxAlpha, minBrightness, maxBrightness; };
    const Expected outward[] = {   // offsets -3 .. +1 from the box's edge pixel, outside first
        { "nothing outside", 0, 2, 0, 255 },
        { "the dark ring", 0x37 - 5, 0x37 + 5, 0, 10 },
        { "the white ring", 250, 255, 250, 255 },
        { "the dark outline over the fill", 110, 135, 115, 165 },
        { "the fill", 0x55 - 5, 0x55 + 5, 245, 255 },
    };

    struct Edge { const char* name; juce::Point<int> edgePixel, inward; };
    const int cx = box.getCentreX(), cy = box.getCentreY();
    const Edge edges[] = { { "left", { box.getX(), cy }, { 1, 0 } }, { "top", { cx, box.getY() }, { 0, 1 } },
                           { "right", { box.getRight() - 1, cy }, { -1, 0 } }, { "bottom", { cx, box.getBottom() - 1 }, { 0, -1 } } };

    juce::StringArray problems;

    for (const auto& edge : edges)
    {
        if (leftAndTopOnly && (edge.inward.x < 0 || edge.inward.y < 0))
            continue;

        for (int k = -3; k <= 1; ++k)
        {
            const auto p = edge.edgePixel + edge.inward * k;
            const auto c = overlay.getPixelAt (p.x, p.y);
            const int alpha = c.getAlpha(), brightness = (c.getRed() + c.getGreen() + c.getBlue()) / 3;
            const auto& e = outward[k + 3];

            if (alpha < e.minAlpha || alpha > e.maxAlpha || (alpha > 2 && (brightness < e.minBrightness || brightness > e.maxBrightness)))
                problems.add (juce::String (edge.name) + " " + juce::String (k) + " (" + e.what + "): alpha "
                              + juce::String (alpha) + ", brightness " + juce::String (brightness));
        }
    }

    return problems;
}

/** The brightness (0 .. 255) of a snapshot's pixel: the mean of its red, green and blue. */
inline int brightnessAt (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return (c.getRed() + c.getGreen() + c.getBlue()) / 3;
}

/** Writes a snapshot as a PNG under $MORVANE_SNAPSHOT_DIR when that is set (for looking at it). */
inline void keepSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_SNAPSHOT_DIR", {});

    if (folder.isEmpty())
        return;

    juce::File file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
