/*
 * Computes the pixel positions of the two tool strips and refits a bounds expression, without
 * touching a component. Both layouts move x from slot to slot; where it ends, past the gap after
 * the last button, anchors the separator or divider and the options.
 */
#include "dormant/panels/tools/ToolStripGeometry.h"

#include <algorithm>

ToolBarLayout layoutToolBar (const std::vector<juce::Point<int>>& buttonPictureSizes,
                             const std::vector<int>& optionPanelWidths)
{
    ToolBarLayout layout;
    int x = 0;

    for (size_t i = 0; i < buttonPictureSizes.size(); ++i)
    {
        const auto size = buttonPictureSizes[i];
        layout.buttons.emplace_back (x, 0, size.x / 2, size.y / 2);
        x += size.x / 2 + 5;

        if (i < optionPanelWidths.size())
            layout.areaWidth = std::max (layout.areaWidth, optionPanelWidths[i]);
    }

    // Two 48 x 48 pictures with panels 100 and 60 wide give x 58, areaX 73, insideOffset 50 + 29 =
    // 79 and insideWidth 173.
    layout.toolsWidth = x;
    layout.separator = { x + 5, 4, 2, 19 };
    layout.areaX = x + 15;
    layout.insideOffset = layout.areaWidth / 2 + x / 2;
    layout.insideWidth = x + layout.areaWidth + 15;
    return layout;
}

ToolTabStripLayout layoutToolTabStrip (int toolCount)
{
    ToolTabStripLayout layout;
    int x = 0;

    for (int i = 0; i < toolCount; ++i)
    {
        layout.buttonX.push_back (x);
        x += 39;
    }

    // Three tools leave x at 117, so the divider is at 120 and the options at 140.
    layout.dividerX = x + 3;
    layout.optionsX = x + 23;
    return layout;
}

juce::String fitBoundsExpressionHeight (const juce::String& expression, int height)
{
    juce::StringArray parts;
    parts.addTokens (expression, ",", {});

    if (parts.size() != 4)
        return {};

    juce::StringArray kept;
    for (int i = 0; i < 3; ++i)
        kept.add (parts[i].removeCharacters (" \t"));

    return kept.joinIntoString (", ") + ", top + " + juce::String (height);
}
