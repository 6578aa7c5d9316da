#pragma once

#include "layers/KwUpdateComponent.h"

#include <juce_core/juce_core.h>

#include <memory>

/** A layer's side-panel container as the layer stack sees it.

    The real panel is a component of the interface libraries, made by the LayerPanelFactory that
    they install. The layer owns its panel until the interface tree takes it (Layer::takePanel),
    so a layer that is never shown does not leak one.
*/
class LayerPanel
{
public:
    virtual ~LayerPanel() = default;
};

/** One option page of a layer's side panel as the layer stack sees it. */
class LayerOptionPage : public KwUpdateComponent
{
public:
    /** Names the page (the layer uses the decimal text of the page index). */
    virtual void setPageName (const juce::String& name) = 0;

    /** Places the page inside the panel, in pixels. */
    virtual void setPageBounds (int x, int y, int width, int height) = 0;

    /** Shows or hides the page. */
    virtual void setPageVisible (bool shouldBeVisible) = 0;

    /** Removes and deletes every child control of the page. */
    virtual void deleteAllPageChildren() = 0;
};

/** Makes the panel objects of layers. The interface library installs one at start-up with
    setInstance; until then (and in programs without an interface) layers get no panel and no
    option pages. Message thread only.
*/
class LayerPanelFactory
{
public:
    virtual ~LayerPanelFactory() = default;

    /** A new empty panel container, owned by the caller; null when none can be made. */
    virtual std::unique_ptr<LayerPanel> createPanel() { return nullptr; }

    /** A new option page, owned by the caller; null when none can be made.
        @param scrolling  give the page a scroll bar
    */
    virtual std::unique_ptr<LayerOptionPage> createOptionPage (bool scrolling) { (void) scrolling; return nullptr; }

    /** Installs the factory (not owned; it must outlive every layer); null removes it. */
    static void setInstance (LayerPanelFactory* factory) noexcept;

    /** The installed factory, or null. */
    static LayerPanelFactory* getInstance() noexcept;
};
