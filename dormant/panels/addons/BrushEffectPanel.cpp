/*
 * Creates the size and opacity rows of the brush panel and hands them to the add-on along with the
 * container. Each slider is bound to a value obtained from the add-on and reports changes to it.
 */
#include "dormant/panels/addons/BrushEffectPanel.h"

#include "dormant/panels/widgets/KwBrushSizeSliders.h"
#include "dormant/panels/widgets/KwLabelSliderPro.h"
#include "dormant/tools/addons/BrushPointListAddonEffectUI.h"
#include "widgets/KwLayoutComponent.h"

void buildBrushEffectPanel (BrushPointListAddonEffectUI& addon, KwLayoutComponent& container)
{
    BrushPointListAddonEffectUI::PanelRows rows;

    auto size = std::make_unique<KwProBrushSizeSlider> ("manualBrushSizeSlider02", "Brush Size");
    size->getSlider().boundFloat = addon.getPanelSizeValue();
    // The interval of 0 leaves the size without steps.
    size->setRange (5.0, 250.0, 0.0);
    size->setListener (&addon);
    size->getSlider().setTooltip ("Increase the size of the brush strokes");
    rows.sizeRow = std::move (size);

    auto opacity = std::make_unique<KwLabelSliderPro> ("manualBrushOpacitySlider02", "Brush Opacity");
    opacity->getSlider().boundFloat = addon.getPanelOpacityValue();
    opacity->setListener (&addon);
    opacity->getSlider().setTooltip ("Adjust the strength of the brush strokes");
    rows.opacityRow = std::move (opacity);

    // Moves both rows out, so rows is empty afterwards.
    addon.buildPanel (container, std::move (rows));
}
