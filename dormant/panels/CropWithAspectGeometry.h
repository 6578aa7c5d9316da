#pragma once

#include "imaging/pixels/KwFloatRect.h"

#include <juce_graphics/juce_graphics.h>

/** The arithmetic of the fixed-aspect crop panel. Rectangles are inclusive (KwFloatRect). */
namespace CropWithAspect
{
    /** Handle radius and the least frame size before the ratio is applied. */
    constexpr float handleSize = 20.0f;

    enum DragMode { none = 0, topLeft = 1, topRight = 2, bottomLeft = 3, bottomRight = 4, move = 5 };

    /** Width / height of the reference picture; 1 without one or with a height or width of 0. */
    float aspectOf (int referenceWidth, int referenceHeight);

    /** Keeps the ratio: a reference wider than high fixes the height from the width, otherwise
        the width from the height. */
    juce::Point<float> constrainToAspect (float aspect, float w, float h);

    /** Where a picture pw x ph is drawn in a W x H component: fitted, inset by margins of 10
        scaled by the aspect, centred (0.85 of the fit when the margins leave no area); whole
        pixels. Empty when there is nothing to lay out. */
    KwFloatRect layoutPicture (int pictureWidth, int pictureHeight, int componentWidth, int componentHeight);

    /** The frame's edges relative to the picture rectangle (0 at its left/top, 1 at its right/
        bottom); a span of 0 counts as 1, so a one-pixel picture gives finite fractions. */
    KwFloatRect cropFractions (const KwFloatRect& image, const KwFloatRect& crop);

    /** The frame for fractions of the picture rectangle, truncated to whole pixels. */
    KwFloatRect cropFromFractions (const KwFloatRect& image, const KwFloatRect& fractions);

    /** The frame re-centred on its centre with the ratio kept. */
    KwFloatRect centreToAspect (const KwFloatRect& crop, float aspect);

    /** The drag mode for a press at (x, y): a corner within the handle radius, else inside the
        frame (move), else none. */
    DragMode hitTest (const KwFloatRect& crop, float x, float y);

    /** The frame after a drag in mode from `last` to (x, y); last becomes the mouse clamped to
        the picture rectangle. Corners stay at least the handle size from the opposite corner
        before the ratio is applied; a moved frame stays on the picture. */
    KwFloatRect drag (DragMode mode, const KwFloatRect& image, const KwFloatRect& crop, float aspect,
                      juce::Point<float>& last, float x, float y);

    /** The picture's pixels for fractions: each product truncated, then clamped into the
        picture, right and bottom inclusive. Empty (width 0) for a picture with no pixels. */
    juce::Rectangle<int> pixelRectangle (const KwFloatRect& fractions, int pictureWidth, int pictureHeight);
}
