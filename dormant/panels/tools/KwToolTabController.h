#pragma once

#include "canvas/KwToolCallback.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwTabSegmentButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class KwTool;
class Layer;
class LayerManager;

/** What the tool strip asks of the workspace controller. Every member may be left empty (no
    shared tools, no current tool, nothing activated, no tool keeps itself across layers).
*/
struct KwToolTabWorkspace
{
    /** The canvas tools shared by every layer, in order. */
    std::function<std::vector<KwTool*>()> sharedTools;
    /** The workspace's current canvas tool, or null. */
    std::function<KwTool*()> currentTool;
    /** Makes tool the current canvas tool (LayerCallback::activateTool). */
    std::function<void (KwTool*)> activateTool;
    /** True for a tool that stays active when another layer is selected, instead of the layer's
        default tool.
    */
    std::function<bool (const KwTool&)> keepsAcrossLayers;
};

/** The strip above the effect panel: the tools available for the selected layer as 24 x 24
    buttons 39 pixels apart, a divider, and to its right the option panel of the active tool.
    Disabled, it is covered by a transparent blocker ("blockingComponent") so nothing in it can be
    clicked.

    The tools and their option panels are only shown here: they are kept in a plain row container
    and are never deleted by the strip (their layers or the workspace own them). The divider and
    the options holder ("toolInsideUIComponent") belong to the strip. Message thread only.
*/
class KwToolTabController : public KwComponent,
                            public KwToolCallback,
                            public KwControlChangedCallback,
                            public KwMainTabControllerCallback
{
public:
    /** @param layerManager  the layer stack (not owned; may be null: only the shared tools show)
        @param workspace     the controller's services
    */
    KwToolTabController (LayerManager* layerManager, KwToolTabWorkspace workspace);
    ~KwToolTabController() override;

    /** Shows the shared tools and, with exactly one layer selected, that layer's own tools; picks
        the active tool, activates it through the workspace and shows its option panel (the holder
        visible when showOptions is set). With no tools the strip stays empty.
    */
    virtual void rebuild (bool showOptions);

    /** A tool became active or inactive: the holder shows that tool's option panel; an active
        shared tool becomes the strip's active tool.
    */
    void activationChanged (KwTool* tool, bool active) override;

    void controlChanged (juce::Component*) override {}
    void tabControllerChanged() override {}
    void resized() override;

    /** The active tool, or null. */
    KwTool* getActiveTool() const noexcept { return activeTool; }
    /** The options holder, or null before the first rebuild with tools. */
    juce::Component* getOptionsHolder() const noexcept { return optionsHolder.get(); }
    /** The blocker while the strip is disabled, else null. */
    juce::Component* getBlocker() const noexcept { return blocker; }
    /** The container of the buttons, the divider and the options holder. */
    juce::Component& getRow() const noexcept { return *row; }

private:
    /** A change of the enabled state: the blocker is deleted, and made anew while disabled. */
    void enablementChanged() override;
    /** Takes every tool, the divider and the holder (with the panel it shows) out of the row. */
    void clearRow();
    std::vector<KwTool*> collectTools (Layer*& currentLayer, bool& oneSelected) const;

    KwComponent* blocker = nullptr;                    // child, on top, while disabled
    std::unique_ptr<juce::Component> optionsHolder;    // in row; shows a tool's panel, never owns it
    LayerManager* layerManager = nullptr;
    KwTool* activeTool = nullptr;

    KwToolTabWorkspace workspace;
    juce::Component* row = nullptr;                    // child; a plain container of borrowed tools
    std::unique_ptr<juce::Component> divider;          // in row

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwToolTabController)
};
