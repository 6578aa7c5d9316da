#pragma once

class BrushPointListAddonEffectUI;
class KwLayoutComponent;

/** Builds the point-list brush add-on's section of an effect panel into container: the add-on's
    tool strip and caption, then the brush-size row "manualBrushSizeSlider02" (a KwProBrushSizeSlider,
    5 to 250) and the opacity row "manualBrushOpacitySlider02" (a KwLabelSliderPro), both bound to
    the add-on's panel values and heard by the add-on. Message thread only.
*/
void buildBrushEffectPanel (BrushPointListAddonEffectUI& addon, KwLayoutComponent& container);
