#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** One interface picture: its stored name, its pixel size (twice the size it is shown at), how
    it is encoded and how it is drawn.
*/
struct PictureSpec
{
    juce::String name;
    int width = 0;
    int height = 0;
    bool jpeg = false;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> paint;
};

/** The picture the name asks for, from the naming rules of the set (size, role, glyph, state). */
PictureSpec describePicture (const juce::String& name);

/** Draws the picture (transparent background unless it is a JPEG) and encodes it; empty on failure. */
juce::MemoryBlock renderPicture (const PictureSpec& picture, juce::Image* drawnOut = nullptr);

/** The designed 512 x 512 application icon, as a PNG. */
juce::MemoryBlock renderApplicationIcon (juce::Image* drawnOut = nullptr);

/** The small entitlements property list kept among the named resources. */
juce::MemoryBlock entitlementsPlist();
