#pragma once

#include "layers/LayerCanvasHooks.h"

#include <juce_graphics/juce_graphics.h>

class GenericAppDocument;

/** What a layer gets to draw with while the canvas paints it: the canvas's graphics context and
    the canvas itself. Lives only for the length of the paint call.
*/
class CanvasLayerDrawing : public LayerCanvasDrawing
{
public:
    CanvasLayerDrawing (juce::Graphics& g, GenericAppDocument& c) noexcept : graphics (g), canvas (c) {}

    juce::Graphics& graphics;
    GenericAppDocument& canvas;
};
