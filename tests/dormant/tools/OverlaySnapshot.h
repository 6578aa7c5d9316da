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
