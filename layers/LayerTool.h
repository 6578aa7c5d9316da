#pragma once

/** What a layer needs to know of a canvas tool.

    The canvas tools themselves are components and live in the interface libraries; they derive
    from this interface so that a layer can own them, and the layer's owner can activate them,
    without the layer stack seeing any interface code. Message thread only.
*/
class LayerTool
{
public:
    virtual ~LayerTool() = default;

    /** True while the tool receives the canvas's input. */
    virtual bool isActive() const { return false; }
};
