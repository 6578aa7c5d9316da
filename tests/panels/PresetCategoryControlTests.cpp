/*
 * Tests a row of picture tiles of which one is selected. A click swaps the pictures and caption
 * colours of the old and new tile and reports the index to the callback; selectTile() does the
 * same without a report. Real clicks are posted, so those tests pump messages before they look at
 * the record.
 */
#include "WidgetTestSupport.h"

#include "panels/PresetCategoryControl.h"

#include <gtest/gtest.h>

namespace
{
    // Checks on each report that the sender and the tile are passed along, and keeps the index.
    struct Recorder : public PresetSegmentControllerCallback
    {
        void tileChosen (int index, PresetSegmentController* source, juce::Button* tile) override
        {
            reports.push_back (index);
            EXPECT_NE (source, nullptr);
            EXPECT_NE (tile, nullptr);
        }
        std::vector<int> reports;
    };

    juce::Image picture (juce::Colour colour)
    {
        // Twice the expected tile size: 214 x 56 gives tiles of 107 x 28.
        juce::Image image (juce::Image::ARGB, 214, 56, true);
        juce::Graphics (image).fillAll (colour);
        return image;
    }

    /** Two tiles "Morvane" and "Two Tone" in a control 300 x 28, laid out. */
    struct TwoTiles
    {
        TwoTiles()
        {
            parent.setSize (300, 28);
            parent.addAndMakeVisible (control);
            control.setBounds (0, 0, 300, 28);
            control.callback = &recorder;
            control.addTile (normal, normal, down, "Morvane");
            control.addTile (normal, normal, down, "Two Tone");
            // Called last, because the layout needs both the control's size and the number of
            // tiles.
            control.layoutTiles();
        }

        juce::Colour labelColour (int index) const
        {
            return control.getCaption (index)->findColour (juce::Label::textColourId);
        }

        // Comparing two juce::Image objects asks whether they share the same pixel data, so a
        // tile's picture can be recognised as exactly one of these.
        const juce::Image normal = picture (juce::Colours::darkgrey), down = picture (juce::Colours::turquoise);
        juce::Component parent;
        PresetSegmentController control;
        Recorder recorder;
    };
}

TEST (PresetCategoryControl, TilesAreHalfTheirPicturesAndSitCentred)
{
    TwoTiles t;
    EXPECT_EQ (t.control.getTileWidth(), 107);
    EXPECT_EQ (t.control.getTileHeight(), 28);
    ASSERT_NE (t.control.getStrip(), nullptr);
    // Two tiles of 107 make 214; (300 - 214) / 2 = 43 is left on either side.
    EXPECT_EQ (t.control.getStrip()->getBounds(), juce::Rectangle<int> (43, 0, 214, 28));
    EXPECT_EQ (t.control.getTile (1)->getBounds(), juce::Rectangle<int> (107, 0, 107, 28));
    // The component name is the tile's index as text; the visible caption is a separate label.
    EXPECT_EQ (t.control.getTile (0)->getName(), "0");
    EXPECT_EQ (t.control.getCaption (1)->getText(), "Two Tone");

    // The first tile is selected: its pressed picture everywhere and a white caption.
    EXPECT_EQ (t.control.getSelectedIndex(), 0);
    EXPECT_TRUE (t.control.getTile (0)->getNormalImage() == t.down);
    EXPECT_TRUE (t.control.getTile (1)->getNormalImage() == t.normal);
    EXPECT_EQ (t.labelColour (0), juce::Colours::white);
    EXPECT_EQ (t.labelColour (1), juce::Colour (200, 200, 200));
}

TEST (PresetCategoryControl, AClickSelectsAndReportsOnceTheSelectedTileIsSilent)
{
    TwoTiles t;
    t.control.getTile (1)->triggerClick();
    WidgetTest::pumpMessages (60);
    EXPECT_EQ (t.recorder.reports, std::vector<int> { 1 });
    EXPECT_EQ (t.control.getSelectedIndex(), 1);
    EXPECT_TRUE (t.control.getTile (0)->getNormalImage() == t.normal);
    EXPECT_TRUE (t.control.getTile (1)->getNormalImage() == t.down);
    EXPECT_EQ (t.labelColour (0), juce::Colour (200, 200, 200));
    EXPECT_EQ (t.labelColour (1), juce::Colours::white);

    // The tile is already selected, so the count must stay at 1.
    t.control.getTile (1)->triggerClick();
    WidgetTest::pumpMessages (60);
    EXPECT_EQ (t.recorder.reports.size(), 1u);

    // Selecting without reporting; indexes outside the tiles change nothing.
    for (int index : { -1, 2, 99 })
    {
        t.control.selectTile (index);
        EXPECT_EQ (t.control.getSelectedIndex(), 1) << index;
    }
    t.control.selectTile (0);
    EXPECT_EQ (t.control.getSelectedIndex(), 0);
    EXPECT_EQ (t.recorder.reports.size(), 1u);
}

TEST (PresetCategoryControl, DisabledTilesNeitherSelectNorReport)
{
    TwoTiles t;
    t.control.setEnabled (false);
    // Calls the handler directly, so it is the control's own check that is tested and not a
    // disabled button swallowing the click.
    t.control.buttonClicked (t.control.getTile (1));
    EXPECT_EQ (t.control.getSelectedIndex(), 0);
    EXPECT_TRUE (t.recorder.reports.empty());

    t.control.setEnabled (true);
    // Tile 0 is still selected after the ignored call, so this counts as a new choice and is
    // reported.
    t.control.buttonClicked (t.control.getTile (1));
    EXPECT_EQ (t.recorder.reports, std::vector<int> { 1 });
}
