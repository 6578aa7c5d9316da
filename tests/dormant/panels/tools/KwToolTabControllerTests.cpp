/*
 * Checks the strip that shows the shared tools, the selected layer's own tools and the active
 * tool's options in one row. The strip reaches its surroundings through three functions, which
 * here lead to a recording workspace and a list of fixture tools. A rebuild reads the tools and
 * the current one, lays out the row and puts the active tool's option panel into a holder; a later
 * activation swaps that panel without a rebuild. The strip only borrows tools and panels, so they
 * must survive each rebuild and the strip itself.
 */
#include "ToolPanelTestSupport.h"

#include "dormant/panels/tools/KwToolTabController.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

#include <gtest/gtest.h>

namespace
{
    class ToolStripTest : public ::testing::Test
    {
    protected:
        ToolStripTest()
        {
            WidgetTest::ensureKitPictures();
            for (int i = 0; i < 3; ++i)
            {
                shared.push_back (ToolPanelTest::makeTool ("shared" + juce::String (i), 24, 24));
                shared.back()->getOptionPanel().setSize (120, 24);
            }

            parent.setBounds (0, 0, 700, 30);
            strip = std::make_unique<KwToolTabController> (&stack, services());
            parent.addAndMakeVisible (strip.get());
            strip->setBounds (4, 0, 696, 30);
        }

        // The current tool is switched off while the strip is still there to take its options
        // down, and the strip then goes before the tools it shows. One test has already reset the
        // strip by then, which makes the second reset a no-op.
        ~ToolStripTest() override
        {
            workspace.activateTool (nullptr);
            strip.reset();
        }

        // The functions capture the fixture and look at its members on each call, so a tool
        // activated after the strip was made is still seen. The list holds plain pointers; the
        // fixture keeps the tools.
        KwToolTabWorkspace services()
        {
            KwToolTabWorkspace w;
            w.sharedTools = [this]
            {
                std::vector<KwTool*> list;
                for (auto& tool : shared)
                    list.push_back (tool.get());
                return list;
            };
            w.currentTool = [this] { return workspace.current; };
            w.activateTool = [this] (KwTool* tool) { workspace.activateTool (tool); };
            return w;
        }

        // Keeps the row's child order, which the tests rely on as the order of the buttons, and
        // leaves out the divider and the options holder by type.
        std::vector<KwTool*> shownTools() const
        {
            std::vector<KwTool*> list;
            for (auto* child : strip->getRow().getChildren())
                if (auto* tool = dynamic_cast<KwTool*> (child))
                    list.push_back (tool);
            return list;
        }

        ToolPanelTest::ToolWorkspace workspace;
        LayerManager stack;
        std::vector<std::unique_ptr<KwTool>> shared;
        juce::Component parent;
        std::unique_ptr<KwToolTabController> strip;
    };
}

TEST_F (ToolStripTest, ThreeToolsGiveButtons39ApartTheDividerAndTheOptions)
{
    // Activated before the rebuild, so the strip has to pick the current tool up from the
    // workspace instead of being told about it.
    workspace.activateTool (shared[1].get());
    strip->rebuild (true);

    const auto tools = shownTools();
    ASSERT_EQ (tools.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (tools[(size_t) i], shared[(size_t) i].get());
        // A 24 wide button and a gap of 15 make the step of 39, so the buttons start at 0, 39 and
        // 78.
        EXPECT_EQ (tools[(size_t) i]->getBounds(), juce::Rectangle<int> (39 * i, 3, 24, 24));
    }

    juce::Component* divider = nullptr;
    // The divider is found by elimination: it is the child that is neither a tool nor the options
    // holder.
    for (auto* child : strip->getRow().getChildren())
        if (dynamic_cast<KwTool*> (child) == nullptr && child != strip->getOptionsHolder())
            divider = child;
    ASSERT_NE (divider, nullptr);
    EXPECT_EQ (divider->getBounds(), juce::Rectangle<int> (120, 3, 2, 23));

    auto* holder = strip->getOptionsHolder();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getName(), "toolInsideUIComponent");
    EXPECT_EQ (holder->getBounds(), juce::Rectangle<int> (140, 0, 696, 27));
    EXPECT_TRUE (holder->isVisible());

    // The workspace's current tool stays active and shows its options.
    EXPECT_EQ (strip->getActiveTool(), shared[1].get());
    EXPECT_EQ (shared[1]->getOptionPanel().getParentComponent(), holder);

    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*strip), "tool-tab-strip.png");
}

TEST_F (ToolStripTest, ActivationShowsTheToolsOptionsAndAnActiveSharedToolBecomesTheStripsTool)
{
    // With false and no current tool the strip takes none, so the holder stays hidden.
    strip->rebuild (false);
    EXPECT_FALSE (strip->getOptionsHolder()->isVisible());
    EXPECT_EQ (strip->getActiveTool(), nullptr);

    workspace.activateTool (shared[2].get());
    EXPECT_EQ (strip->getActiveTool(), shared[2].get());
    EXPECT_EQ (shared[2]->getOptionPanel().getParentComponent(), strip->getOptionsHolder());
    EXPECT_EQ (shared[0]->getOptionPanel().getParentComponent(), nullptr);
}

TEST_F (ToolStripTest, TheSelectedLayersOwnToolsFollowTheSharedOnes)
{
    stack.appendLayer (std::make_unique<Layer>());
    auto* first = stack.appendLayer (std::make_unique<Layer>());
    // The stack owns the layers; the returned pointers are only used to select them. The layer
    // appended first stays unselected throughout.
    auto* second = stack.appendLayer (std::make_unique<Layer>());
    first->addTool (ToolPanelTest::makeTool ("brush", 24, 24));
    auto* brush = dynamic_cast<KwTool*> (first->getTools().front().get());

    stack.selectLayer (first, true);
    strip->rebuild (true);
    auto tools = shownTools();
    ASSERT_EQ (tools.size(), 4u);
    EXPECT_EQ (tools[3], brush);
    // The fourth button continues the same step: 3 * 39 = 117.
    EXPECT_EQ (brush->getBounds(), juce::Rectangle<int> (117, 3, 24, 24));
    // No current tool anywhere: the layer's first tool is taken and activated.
    EXPECT_EQ (strip->getActiveTool(), brush);
    EXPECT_TRUE (brush->isActive());

    // Two selected layers: only the shared tools.
    stack.selectLayer (second, false);
    workspace.activateTool (nullptr);
    strip->rebuild (true);
    EXPECT_EQ (shownTools().size(), 3u);
    // The brush has left the row but still belongs to its layer, so the pointer stays valid.
    EXPECT_EQ (brush->getParentComponent(), nullptr);
}

TEST_F (ToolStripTest, DisablingCoversTheStripWithOneBlocker)
{
    strip->rebuild (true);
    strip->setEnabled (false);
    // The second call must not stack another blocker on the first, hence the count of one below.
    strip->setEnabled (false);

    int blockers = 0;
    for (auto* child : strip->getChildren())
        blockers += child->getName() == "blockingComponent" ? 1 : 0;
    EXPECT_EQ (blockers, 1);
    ASSERT_NE (strip->getBlocker(), nullptr);
    EXPECT_EQ (strip->getBlocker()->getBounds(), strip->getLocalBounds());
    // In JUCE the last child is the front one, so the blocker lies over the row and gets the mouse
    // before it.
    EXPECT_EQ (strip->getChildren().getLast(), strip->getBlocker());

    strip->setEnabled (true);
    EXPECT_EQ (strip->getBlocker(), nullptr);
    for (auto* child : strip->getChildren())
        EXPECT_NE (child->getName(), "blockingComponent");
}

TEST_F (ToolStripTest, ARebuildWhileAToolsOptionsShowKeepsItsPanel)
{
    workspace.activateTool (shared[0].get());
    strip->rebuild (true);
    juce::Component::SafePointer<juce::Component> panel (&shared[0]->getOptionPanel());

    strip->rebuild (true);   // deletes the old holder, which still held the panel
    // The first rebuild moved the panel into a new holder; this one shows that the move can be
    // repeated from there.
    strip->rebuild (true);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), strip->getOptionsHolder());

    // The strip goes; the tools and their panels stay with their owner.
    strip.reset();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (shared[0]->getParentComponent(), nullptr);
}

TEST (KwToolTabController, ARebuildWithNoToolsLeavesTheStripEmpty)
{
    // Neither a layer stack nor any workspace functions are given, so the rebuild has to manage
    // without both.
    KwToolTabController strip (nullptr, {});
    strip.setBounds (0, 0, 300, 30);
    strip.rebuild (true);
    EXPECT_EQ (strip.getRow().getNumChildComponents(), 0);
    EXPECT_EQ (strip.getOptionsHolder(), nullptr);
    EXPECT_EQ (strip.getActiveTool(), nullptr);
}
