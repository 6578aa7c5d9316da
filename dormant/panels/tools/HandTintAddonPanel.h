#pragma once

#include "dormant/tools/addons/HandTintBrushPointListAddon.h"

class ColorHistoryStore;
class KwLabelColorPickerWithColorHistory;
class KwTabController;
class KwThreeImageButton;

/** Builds the panel section of a hand-tint add-on into a column: the "Brushes" header with the
    strip of the three tools and the reset button, then a tab strip ("toolEffectTabController")
    with one page per tool: brush size and opacity for brush-on (and the "Brush Color" row when
    the add-on paints with a custom colour), the same for brush-off, and the colour variance and
    "Clear Selection" for the eye dropper. The page shown follows the add-on's selected tool,
    limited to the three pages. Message thread only.
*/
namespace HandTintAddonPanel
{
    /** Builds the section into container (which owns every control) and hands the add-on its
        section. store backs the colour row's swatches.
    */
    void build (HandTintBrushPointListAddon& addon, KwLayoutComponent& container, ColorHistoryStore& store);

    /** The parts of a built section, for callers that look at them; null when absent or gone. */
    KwTabController* getTabController (HandTintBrushPointListAddon& addon);
    KwLabelColorPickerWithColorHistory* getColourRow (HandTintBrushPointListAddon& addon);
    KwThreeImageButton* getClearSelectionButton (HandTintBrushPointListAddon& addon);
}
