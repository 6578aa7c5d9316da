#pragma once

#include "layers/Watercolor.h"
#include "panels/effects/LayerEditor.h"

/** The side panel of the watercolour effect: one option page titled "Adjust" with its eleven
    rows (global strength; colour detail and enhance colours side by side; wet-edge strength and
    detail; paper style; the wash bar and row; the bloom bar, row and style), their captions,
    tooltips, heights and placements.

    The controls are bound to the editor's copy of the layer's settings, which refresh() takes
    from the layer; a control's report goes to Watercolor::controlChanged with its value. The
    wash and bloom lists select the entries named by "washFile" and "bloomFile".
*/
class WatercolorEditor : public LayerEditor
{
public:
    /** Asset-pack groups the two lists show (same entries, same order as the picture groups). */
    static constexpr const char* washThumbnailsGroup  = "Morvane_Thumbnail_Washes";
    static constexpr const char* bloomThumbnailsGroup = "Morvane_Thumbnail_Blooms";

    /** @param layer  the layer shown (it owns this editor and outlives it) */
    explicit WatercolorEditor (Watercolor& layer);

    /** Deletes the pages first, while the values their controls are bound to still exist. */
    ~WatercolorEditor() override;

    /** The base's page, then the rows, then the layer's refresh. */
    void build() override;

    /** Takes the layer's settings into the controls' values, lets every control read them, then
        selects the entries named "washFile" and "bloomFile" in the two lists.
    */
    void refresh() override;

protected:
    /** The wash row's two sliders show the array [wash strength, colour shift]: the one that
        reported gives its new value, the other the layer's; every other control as the base.
    */
    juce::var getControlValue (juce::Component& control) override;

    Watercolor& watercolor;

    /** What the controls are bound to: the layer's settings as last given to them. */
    WatercolorSettings shown;
};
