#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Where KwToolLayoutController puts its parts: one button per tool (half its button picture's
    size, 5 pixels apart), a 2 x 19 separator 5 pixels after the buttons, and the option panel area
    10 pixels after the separator, the whole block centred in the controller.
*/
struct ToolBarLayout
{
    std::vector<juce::Rectangle<int>> buttons;   ///< in "mainToolsComponent"
    int toolsWidth = 0;                          ///< "mainToolsComponent"'s width (5 past the last button)
    juce::Rectangle<int> separator;              ///< in the inside container
    int areaX = 0;                               ///< the current tool area's left edge
    int areaWidth = 0;                           ///< the widest option panel
    int insideOffset = 0;                        ///< the inside container's left = parent.width / 2 - insideOffset
    int insideWidth = 0;                         ///< the inside container's width
};

/** Lays the bar out for tools whose button pictures have the given sizes, with option panels of
    the given widths (one per tool; missing panels count as 0).
*/
ToolBarLayout layoutToolBar (const std::vector<juce::Point<int>>& buttonPictureSizes,
                             const std::vector<int>& optionPanelWidths);

/** Where KwToolTabController puts its parts: 24 x 24 tool buttons 39 apart at y 3, a divider 3
    past the last slot and the options 23 past it.
*/
struct ToolTabStripLayout
{
    std::vector<int> buttonX;
    int dividerX = 0;
    int optionsX = 0;
};

ToolTabStripLayout layoutToolTabStrip (int toolCount);

/** The bounds expression of a tab strip refitted to height: the first three parts of a
    four-part expression without blanks, joined by ", ", then ", top + " and height
    ("0, 0, left + 230, top + 200" and 184 give "0, 0, left+230, top + 184").
    @returns the new expression, or an empty string when expression has not exactly four parts
*/
juce::String fitBoundsExpressionHeight (const juce::String& expression, int height);
