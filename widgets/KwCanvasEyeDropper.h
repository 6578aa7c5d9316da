#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** Four colour bytes in memory order alpha, red, green, blue. */
using KwArgbBytes = std::array<std::uint8_t, 4>;

/** Receives the workspace canvas's mouse-up positions while it picks colours. */
class KwCanvasMouseUpReceiver
{
public:
    /** @param canvasPosition  the mouse-up position in the canvas's own coordinates */
    virtual void canvasMouseUp (juce::Point<float> canvasPosition) = 0;

protected:
    ~KwCanvasMouseUpReceiver() = default;
};

/** What the colour picker's eye-dropper needs of the workspace canvas (the canvas lives above the
    widget kit, so the workspace controller hands out an adapter through
    KwWorkspaceController::getCanvasEyeDropper). Message thread only.
*/
class KwCanvasEyeDropper
{
public:
    /** While set, the canvas hands its mouse-ups to receiver instead of its tool; null stops. */
    virtual void setMouseUpReceiver (KwCanvasMouseUpReceiver* receiver) = 0;

    /** The canvas zoom (view pixels per picture pixel). */
    virtual float getZoom() const = 0;

    /** The canvas offset, in view pixels. */
    virtual juce::Point<float> getOffset() const = 0;

    /** The shown picture's size; 0 x 0 without one. */
    virtual juce::Point<int> getPictureSize() const = 0;

    /** The picture's pixel under a canvas position; all four bytes 0 outside the picture. */
    virtual KwArgbBytes getPixelAt (juce::Point<float> canvasPosition) const = 0;

protected:
    ~KwCanvasEyeDropper() = default;
};
