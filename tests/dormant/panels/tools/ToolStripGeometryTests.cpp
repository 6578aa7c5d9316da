#include "dormant/panels/tools/ToolStripGeometry.h"

#include <gtest/gtest.h>

TEST (ToolStripGeometry, ToolBarPlacesHalfSizeButtonsSeparatorAndCentredOptionArea)
{
    struct Case
    {
        std::vector<juce::Point<int>> pictures;
        std::vector<int> panelWidths;
        std::vector<juce::Rectangle<int>> buttons;
        int toolsWidth, separatorX, areaX, areaWidth, insideOffset, insideWidth;
    };

    const Case cases[] =
    {
        // Three 60 x 60 pictures: 30 x 30 buttons at 0, 35, 70; the widest panel decides the area.
        { { { 60, 60 }, { 60, 60 }, { 60, 60 } }, { 100, 180, 50 },
          { { 0, 0, 30, 30 }, { 35, 0, 30, 30 }, { 70, 0, 30, 30 } }, 105, 110, 120, 180, 142, 300 },
        // Odd sizes halve by integer division; a missing panel width counts as 0.
        { { { 61, 41 }, { 0, 0 } }, { 7 },
          { { 0, 0, 30, 20 }, { 35, 0, 0, 0 } }, 40, 45, 55, 7, 23, 62 },
        // No tools: the separator and the area still follow the empty bar.
        { {}, {}, {}, 0, 5, 15, 0, 0, 15 },
    };

    for (const auto& c : cases)
    {
        const auto layout = layoutToolBar (c.pictures, c.panelWidths);
        EXPECT_EQ (layout.buttons, c.buttons);
        EXPECT_EQ (layout.toolsWidth, c.toolsWidth);
        EXPECT_EQ (layout.separator, juce::Rectangle<int> (c.separatorX, 4, 2, 19));
        EXPECT_EQ (layout.areaX, c.areaX);
        EXPECT_EQ (layout.areaWidth, c.areaWidth);
        EXPECT_EQ (layout.insideOffset, c.insideOffset);
        EXPECT_EQ (layout.insideWidth, c.insideWidth);
    }
}

TEST (ToolStripGeometry, ToolTabStripPlacesButtons39ApartThenDividerAndOptions)
{
    const auto three = layoutToolTabStrip (3);
    EXPECT_EQ (three.buttonX, (std::vector<int> { 0, 39, 78 }));
    EXPECT_EQ (three.dividerX, 120);
    EXPECT_EQ (three.optionsX, 140);

    const auto none = layoutToolTabStrip (0);
    EXPECT_TRUE (none.buttonX.empty());
    EXPECT_EQ (none.dividerX, 3);
    EXPECT_EQ (none.optionsX, 23);
}

TEST (ToolStripGeometry, HeightFitRewritesOnlyFourPartExpressions)
{
    struct Case { const char* expression; int height; const char* expected; };
    const Case cases[] =
    {
        { "0, 0, left + 230, top + 200", 184, "0, 0, left+230, top + 184" },
        { " 4 ,\t0 , parent.width - 8 , parent.height", 0, "4, 0, parent.width-8, top + 0" },
        { "0, 0, left + 230", 184, "" },
        { "0, 0, left + 230, top + 200, 5", 184, "" },
        { "", 184, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fitBoundsExpressionHeight (c.expression, c.height), juce::String (c.expected)) << c.expression;
}
