#include "dormant/panels/layers/LayerRowOrder.h"

#include "layers/LayerManager.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    /** A named layer that counts the destructors run. */
    struct CountedLayer : Layer
    {
        explicit CountedLayer (const juce::String& n) { setName (n); }
        ~CountedLayer() override { ++destroyed; }
        static inline int destroyed = 0;
    };

    /** The layer names of the stack from the bottom, the photo as "photo". */
    juce::String describe (const LayerManager& stack)
    {
        juce::StringArray names;
        for (auto* layer : stack.getLayers())
            names.add (dynamic_cast<StaticImageLayer*> (layer) != nullptr ? "photo" : layer->getName());
        return names.joinIntoString (" ");
    }

    juce::String letters (const std::vector<int>& order)
    {
        juce::String text;
        for (int i : order)
            text << juce::String::charToString ((juce::juce_wchar) ('A' + i));
        return text;
    }
}

TEST (LayerRowOrder, FindDropIndexTakesTheNearestSlotCentreAndKeepsTheHigherSlotOnATie)
{
    struct Case { std::vector<int> heights; int own, top, height, expected; };
    const Case cases[] = {
        { { 41, 41, 41 }, 0, 0, 41, 2 },       // at the top: the top slot (centre 21)
        { { 41, 41, 41 }, 2, 84, 41, 0 },      // at the bottom (centre 105)
        { { 41, 41, 41 }, 0, 22, 41, 2 },      // centre 42: as far from 21 as from 63, the higher slot
        { { 41, 41, 41 }, 0, 23, 41, 1 },      // one pixel further down
        { { 41, 93, 41 }, 2, 70, 41, 1 },      // a tall row's centre lies at 89
        { { 41, 41 }, 2, 20000, 41, 2 },       // not in the list and far away: the row count
        { {}, 0, 0, 41, 0 },                   // no rows
    };

    for (const auto& c : cases)
        EXPECT_EQ (LayerRowOrder::findDropIndex (c.heights, c.own, c.top, c.height), c.expected)
            << "top " << c.top << " own " << c.own;
}

TEST (LayerRowOrder, RegroupSelectionPutsTheBlockWhereItsTopEdgeLandsKeepingTheOtherRowsInOrder)
{
    // Six rows A..F top first, 41 high at a pitch of 42; B, D and E selected, D pressed.
    const std::vector<bool> selected { false, true, false, true, true, false };
    const std::vector<int> heights (6, 41);

    struct Case { int pressed, pressedTop; const char* expected; };
    const Case cases[] = {
        { 3, 0, "BDEACF" },      // above the top: k = int ((20 - 41) / 41) = 0
        { 3, 300, "ACFBDE" },    // below the bottom: k beyond the unselected rows
        { 3, 83, "ABDECF" },     // one row down: k = int ((20 + 42) / 41) = 1
        { 1, 50, "ABDECF" },     // no selected row above the pressed one
        { 1, -500, "BDEACF" },   // far above: k negative
    };

    for (const auto& c : cases)
        EXPECT_EQ (letters (LayerRowOrder::regroupSelection (selected, heights, c.pressed, c.pressedTop)), c.expected)
            << "pressed " << c.pressed << " at " << c.pressedTop;

    EXPECT_EQ (letters (LayerRowOrder::regroupSelection ({ false, false }, { 41, 41 }, 0, 0)), "AB");
}

TEST (LayerRowOrder, DropSelectedRowsRewritesTheStackAboveThePhotoWithoutDeletingALayer)
{
    struct Case { int draggedTop; const char* displayed; };
    const Case cases[] = {
        { 0, "L5 L3 L2 L6 L4 L1" },
        { 300, "L6 L4 L1 L5 L3 L2" },
        { 83, "L6 L5 L3 L2 L4 L1" },
    };

    for (const auto& c : cases)
    {
        LayerManager stack;
        auto photo = std::make_unique<StaticImageLayer>();
        photo->setPicture (TestPictures::makePhotoLike (4, 4, 1));
        stack.appendLayer (std::move (photo));

        std::vector<Layer*> rows;
        std::vector<int> heights (6, 41);
        for (int i = 1; i <= 6; ++i)
            rows.push_back (stack.appendLayer (std::make_unique<CountedLayer> ("L" + juce::String (i))));

        for (int i : { 2, 3, 5 })
            stack.getLayer (i)->setSelected (true);

        CountedLayer::destroyed = 0;
        const auto order = LayerRowOrder::dropSelectedRows (stack, rows, heights, 2, c.draggedTop);

        // The stack from the bottom is the display order reversed.
        juce::StringArray displayed;
        displayed.addTokens (c.displayed, " ", {});
        juce::StringArray fromBottom;
        for (int i = displayed.size(); --i >= 0;)
            fromBottom.add (displayed[i]);

        EXPECT_EQ (describe (stack), "photo " + fromBottom.joinIntoString (" ")) << c.draggedTop;
        EXPECT_EQ (CountedLayer::destroyed, 0);
        ASSERT_EQ (order.size(), 6u);

        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i], stack.getLayer ((int) i + 1));
            EXPECT_EQ (rows[i]->getManager(), &stack);
            EXPECT_EQ (rows[i]->getName(), "L" + juce::String (order[i] + 1));
        }
    }
}

TEST (LayerRowOrder, RewriteStackKeepsALayerThatHasNoRowOnTop)
{
    LayerManager stack;
    stack.appendLayer (std::make_unique<StaticImageLayer>());
    auto* a = stack.appendLayer (std::make_unique<CountedLayer> ("a"));
    auto* b = stack.appendLayer (std::make_unique<CountedLayer> ("b"));
    stack.appendLayer (std::make_unique<CountedLayer> ("c"));

    CountedLayer::destroyed = 0;
    LayerRowOrder::rewriteStack (stack, { b, a });
    EXPECT_EQ (describe (stack), "photo b a c");
    EXPECT_EQ (CountedLayer::destroyed, 0);
}
