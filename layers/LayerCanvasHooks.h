#pragma once

#include <juce_core/juce_core.h>

/** The canvas as a layer sees it while the canvas paints. The interface library implements it
    (holding its graphics context and the canvas); a layer that draws on the canvas casts it to
    that type. Nothing of the layer stack looks inside.
*/
class LayerCanvasDrawing
{
public:
    virtual ~LayerCanvasDrawing() = default;
};

/** A key press offered to a layer, free of interface types. */
struct LayerKeyPress
{
    /** The framework's key code. */
    int keyCode = 0;

    /** The framework's modifier-key flags. */
    int modifierFlags = 0;

    /** The character the key types, or 0. */
    juce::juce_wchar textCharacter = 0;
};

/** A layer's tool bar as the layer stack sees it: a component of the interface library that the
    owner places above the layer's panel.
*/
class LayerToolBar
{
public:
    virtual ~LayerToolBar() = default;
};
