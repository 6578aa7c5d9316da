#pragma once

#include <memory>

class Layer;

/** A layer's editor as the layer sees it: the side panel that shows the layer's values and
    reports the user's changes back by name (Layer::controlChanged, Layer::imageListItemSelected).

    The interface libraries make it through the installed LayerPanelFactory when the layer's
    panel is built, and the layer owns it until Layer::releaseEditors (or its own end). Without a
    factory (the batch job, the tools, the engine's tests) a layer has no editor and behaves the
    same. Message thread only.
*/
class LayerPanel
{
public:
    virtual ~LayerPanel() = default;

    /** Builds the pages and controls from the layer's current values (again, when built before). */
    virtual void build() = 0;

    /** Every control reads the layer's values again, without reporting a change. */
    virtual void refresh() = 0;
};

/** Makes the editors of layers. The interface library installs one at start-up with
    setInstance; until then (and in programs without an interface) layers get no editor, so no
    component is ever made. Message thread only.
*/
class LayerPanelFactory
{
public:
    virtual ~LayerPanelFactory() = default;

    /** A new editor of layer (which outlives it), owned by the caller; null when none is made. */
    virtual std::unique_ptr<LayerPanel> createPanel (Layer& layer) = 0;

    /** Installs the factory (not owned; it must outlive every layer's editor); null removes it. */
    static void setInstance (LayerPanelFactory* factory) noexcept;

    /** The installed factory, or null. */
    static LayerPanelFactory* getInstance() noexcept;
};
