/*
 * Tests rows that hold one or two thumbnail lists whose slide-in panel contains a colour picker
 * row. What matters is the life of that panel: the picker row exists from opening until
 * closePanel(), so setUseAlpha() and update() are called with the panel open and with it closed.
 * The colour lives in a byte array owned by the test, which the picker reads on opening and again
 * on update().
 */
#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/KwImageListRows.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String washes ("Morvane_Thumbnail_Washes");

    /** An 800 x 600 workspace with a 300 x 200 panel holding one row. */
    template <typename Row>
    struct RowInWorkspace
    {
        // Forwards its arguments untouched to the row, so one fixture serves rows with different
        // constructors and a colour array reaches the row as the caller's own bytes.
        template <typename... Args>
        explicit RowInWorkspace (Args&&... args) : row (std::forward<Args> (args)...)
        {
            // Workspace and panel get their sizes before the row is added, because the row lays
            // itself out from its parent.
            controller.workspace.setSize (800, 600);
            panel.setBounds (500, 0, 300, 200);
            controller.workspace.addAndMakeVisible (panel);
            panel.addAndMakeVisible (row);
        }

        ~RowInWorkspace()
        {
            // Detaches the children while the controller, the panel and the row are all still
            // alive.
            controller.workspace.removeAllChildren();
        }

        /** Opens list's panel and waits until it has slid in. */
        static void openPanelOf (GenericImageList& list)
        {
            list.clickOpener();
            // Counts 10 for each pump, so a slide that never ends gives up after 300 rounds and
            // the checks fail instead of the test hanging.
            for (int waited = 0; list.isSliding() && waited < 3000; waited += 10)
                WidgetTest::pumpMessages (10);
        }

        WidgetTest::FakeController controller;
        juce::Component panel;
        Row row;
    };
}

TEST (KwLabelImageListWithColorPickerInImageList, AlphaReachesThePickerRowOnlyWhileThePanelIsBuilt)
{
    // The order is alpha, red, green, blue: these bytes show up in the picker as Colour (10, 20,
    // 30).
    std::uint8_t colour[4] = { 255, 10, 20, 30 };
    RowInWorkspace<KwLabelImageListWithColorPickerInImageList> r ("tintList", "Tint", washes, "Tints", colour, "Tint Color");
    auto& list = r.row.getImageList();
    const auto names = list.getEntryNames();
    // Index 3 is used below, so at least four names are needed.
    ASSERT_GT (names.size(), 3) << "the asset pack's wash thumbnails";
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (249, 5, 50, 50));

    r.row.selectIndex (2);
    EXPECT_EQ (list.getSelectedIndex(), 2);
    // The upper-case name shows that the lookup ignores case.
    r.row.selectByName (names[3].toUpperCase());
    EXPECT_EQ (list.getSelectedIndex(), 3);

    // No panel yet: there is no colour row to tell, and the later one starts without alpha.
    ASSERT_EQ (list.getPickerRow(), nullptr);
    r.row.setUseAlpha (true);
    r.openPanelOf (list);
    // This pointer is good until closePanel(). After that the test asks the list again instead of
    // using it.
    auto* pickerRow = list.getPickerRow();
    ASSERT_NE (pickerRow, nullptr);
    EXPECT_EQ (pickerRow->getName(), "colorPicker");
    EXPECT_EQ (pickerRow->getLabel().getText(), "Tint Color");
    EXPECT_EQ (pickerRow->getPicker().getColour(), juce::Colour (10, 20, 30));
    EXPECT_FALSE (pickerRow->getPicker().getShowAlpha());

    r.row.setUseAlpha (true);
    EXPECT_TRUE (pickerRow->getPicker().getShowAlpha());
    r.row.setUseAlpha (false);
    EXPECT_FALSE (pickerRow->getPicker().getShowAlpha());
    WidgetTest::writeSnapshot (r.controller.workspace.createComponentSnapshot (r.controller.workspace.getLocalBounds()),
                               "image_list_row_with_colour_picker.png");

    list.closePanel();
    EXPECT_EQ (list.getPickerRow(), nullptr);
    r.row.setUseAlpha (true);   // the panel is gone: nothing to reach, no crash
    r.row.update();
}

TEST (KwMobileLabelDualImageListColorPicker, UpdateRefreshesTheSecondListsPickerRowWhenItExists)
{
    std::uint8_t colour[4] = { 255, 10, 20, 30 };
    RowInWorkspace<KwMobileLabelDualImageListColorPicker> r ("paperLists", "Papers", washes, washes, "Papers", colour, "Paper Color");
    auto& first = r.row.getFirstList();
    auto& second = r.row.getSecondList();
    const auto names = first.getEntryNames();
    // Index 4 is used below. Both lists are built from the same source, so names taken from the
    // first also fit the second.
    ASSERT_GT (names.size(), 4);
    EXPECT_EQ (first.getRight() + 5, second.getX());
    EXPECT_EQ (second.getRight(), 299);

    r.row.selectFirstByName (names[1]);
    r.row.selectSecondByName (names[4].toLowerCase());
    EXPECT_EQ (first.getSelectedIndex(), 1);
    EXPECT_EQ (second.getSelectedIndex(), 4);

    // Closed: the model may change, update has no row to refresh.
    colour[1] = 200;
    r.row.update();
    EXPECT_EQ (second.getPickerRow(), nullptr);

    r.openPanelOf (second);
    auto* pickerRow = second.getPickerRow();
    ASSERT_NE (pickerRow, nullptr);
    EXPECT_EQ (pickerRow->getPicker().getColour(), juce::Colour (200, 20, 30));   // read on opening

    // Writing the byte alone changes nothing on screen: the picker keeps green at 20 until
    // update() reads the array again and shows 99.
    colour[2] = 99;
    EXPECT_EQ (pickerRow->getPicker().getColour(), juce::Colour (200, 20, 30));
    r.row.update();
    EXPECT_EQ (pickerRow->getPicker().getColour(), juce::Colour (200, 99, 30));
    EXPECT_EQ (first.getSelectedIndex(), 1);   // the first list is not touched
    second.closePanel();
}
