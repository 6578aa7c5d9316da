// The layered mode's effect panel: the layer panel on top, the effect controls below, and the
// splitter bar between them, laid out by the workspace's stretchable layout.

#include "app/GenericAppComponent.h"

#include "app/GenericAppComponentStretchableLayoutResizerBar.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "dormant/panels/layers/LayerController.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwChildOwnership.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwTabSegmentController.h"

// Outside layered mode the panel is left untouched. In it, the old children are replaced by three
// stacked parts (layer tree, splitter bar, effect controls), whose first bounds come from
// expressions. layOutLayeredPanel() later takes them over with the sizes set up at the end.
void GenericAppComponent::buildLayeredEffectPanel (KwColorComponent& panel)
{
    if (! isLayeredMode())
        return;

    // The single-effect title bar and tabs give way to the layered tree.
    deleteChildrenLastFirst (panel);
    // These may still refer to children just deleted, so they are cleared before the replacements
    // are built.
    effectTitleLabel = nullptr;
    tabSegmentController = nullptr;
    mainTabController = nullptr;
    panel.addComponentListener (this);

    auto* layers = panel.addOwnedChild (std::make_unique<LayerController>());
    layers->setComponentID ("layerContainer");
    // The four values are left, top, right and bottom. In a panel 600 high the layers take 0 to
    // 296 and the controls 304 to 600, leaving the 8-pixel gap that the bar fills.
    setBoundsExpression (*layers, "0, 0, parent.width, parent.height/2 - 4");
    layers->setDelegate (this);
    layers->setLayerStack (layerStack);
    layers->update();
    layerPanel = layers;

    auto* controls = panel.addOwnedChild (std::make_unique<KwComponent>());
    controls->setComponentID ("effectControlComponent");
    setBoundsExpression (*controls, "0, parent.height/2 + 4, left + parent.width, parent.height");
    layeredControls = controls;

    auto* titleBar = controls->addOwnedChild (std::make_unique<KwColorComponent>());
    titleBar->setComponentID ("effectTabSegmentTitleBar");
    const std::uint8_t grey[4] { 255, 77, 77, 77 };
    titleBar->setFillColour (grey);
    setBoundsExpression (*titleBar, "0,0,parent.width,30");

    tabSegmentController = controls->addOwnedChild (std::make_unique<KwTabSegmentController>());
    tabSegmentController->centred = false;
    // The right edge is 62 + width - 62, so the tabs run from 62 to the parent's right edge.
    setBoundsExpression (*tabSegmentController, "62, 0, left + parent.width - 62, 30");

    effectTitleLabel = controls->addOwnedChild (std::make_unique<KwLabel> (juce::String(), "ADJUST"));
    effectTitleLabel->setFont (juce::Font (14.0f));
    effectTitleLabel->setJustificationType (juce::Justification::centredLeft);
    effectTitleLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    // The label reaches x = 300 and so lies over the tabs that start at 62; clicks must pass
    // through it to them.
    effectTitleLabel->setInterceptsMouseClicks (false, false);
    setBoundsExpression (*effectTitleLabel, "2,3, 300, top + 23");

    auto randomize = std::make_unique<juce::ImageButton> ("randomizeEffectButton");
    // The first flag stops the images from resizing the button, whose size comes from its bounds
    // expression; they are scaled to it, keeping their proportions.
    randomize->setImages (false, true, true,
                          getInterfaceImage ("tool_random-style_light"), 1.0f, juce::Colours::transparentBlack,
                          getInterfaceImage ("tool_random-style-hover_light"), 1.0f, juce::Colours::transparentBlack,
                          getInterfaceImage ("tool_random-style-hover"), 1.0f, juce::Colours::transparentBlack);
    randomize->setTooltip ("Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    auto* randomizeButton = controls->addOwnedChild (std::move (randomize));
    // A 44 by 44 box from -7 to 37, centred on the 30-pixel title bar.
    setBoundsExpression (*randomizeButton, "parent.width - 50, -7, left + 44, top + 44");
    randomizeButton->addListener (this);

    // The button is hidden for a category with a single prototype; without a current category it
    // stays as it is.
    if (auto* category = getCurrentCategory(); category != nullptr && category->prototypes.size() == 1)
        randomizeButton->setVisible (false);

    mainTabController = controls->addOwnedChild (std::make_unique<KwMainTabController>());
    // The bar and the controller need each other, so the link is set in both directions.
    mainTabController->tabBar = tabSegmentController;
    tabSegmentController->tabController = mainTabController;
    setBoundsExpression (*mainTabController, "0, 35, left + parent.width, parent.height");

    auto* bar = panel.addOwnedChild (std::make_unique<GenericAppComponentStretchableLayoutResizerBar> (splitterLayout, *this));
    setBoundsExpression (*bar, "0, parent.height / 2 -4, parent.width, top + 8");
    splitterBar = bar;

    const double layerSize = settings != nullptr ? settings->getDoubleValue (SettingsKeys::layerSplitterBarSize, -0.25) : -0.25;
    const double controlSize = settings != nullptr ? settings->getDoubleValue (SettingsKeys::controlSplitterBarSize, -0.75) : -0.75;
    // Item indices follow the order of parts in layOutLayeredPanel(). Negative sizes are fractions
    // of the total: in a height of 800, items 0 and 2 may each take 200 to 640 pixels, and their
    // default preferences are 200 and 600.
    splitterLayout.setItemLayout (0, -0.25, -0.8, layerSize);
    // A positive size is in pixels; equal minimum and maximum keep the bar at 8.
    splitterLayout.setItemLayout (1, 8, 8, 8);
    splitterLayout.setItemLayout (2, -0.25, -0.8, controlSize);
}

bool GenericAppComponent::layOutLayeredPanel()
{
    if (! isLayeredMode() || layerPanel == nullptr || splitterBar == nullptr || layeredControls == nullptr || effectPanel == nullptr)
        return false;

    juce::Component* parts[] { layerPanel.getComponent(), splitterBar.getComponent(), layeredControls.getComponent() };

    // A positioner left on a part could move it back to its expression's bounds and undo the
    // splitter's layout.
    for (auto* part : parts)
        part->setPositioner (nullptr);

    // The first flag stacks the parts vertically, the second stretches each to the full width.
    splitterLayout.layOutComponents (parts, 3, 0, 0, effectPanel->getWidth(), effectPanel->getHeight(), true, true);
    return true;
}
