/*
 * Lays out a tool bar with three tools and checks its geometry, its click behaviour and who owns
 * the option panels. The fixture adds the tools but does not build the bar, so each test calls
 * buildPanel() itself. A click goes from a bar button to the tool and on to the recording
 * workspace, whose request log and current tool are then compared with the panel on show. The bar
 * owns the panels, while the tools belong to the fixture and must outlive the bar.
 */
#include "ToolPanelTestSupport.h"

#include "dormant/panels/tools/KwToolLayoutController.h"
#include "widgets/KwImageComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Looks at direct children only and returns null when no child has the ID.
    juce::Component* childWithID (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
            if (child->getComponentID() == id)
                return child;
        return nullptr;
    }

    class ToolBarTest : public ::testing::Test
    {
    protected:
        ToolBarTest()
        {
            WidgetTest::ensureKitPictures();
            bar = std::make_unique<KwToolLayoutController> ("toolBar");
            bar->setBounds (0, 0, 600, 40);

            // The widest panel is neither the first nor the last, so an option area sized from the
            // current tool or from the last one added would not give 180.
            const int panelWidths[] = { 100, 180, 50 };
            for (int i = 0; i < 3; ++i)
            {
                tools.push_back (ToolPanelTest::makeTool ("tool" + juce::String (i)));
                auto panel = std::make_unique<juce::Component> ("panel" + juce::String (i));
                panel->setSize (panelWidths[i], 30);
                // The safe pointer is taken before the panel moves into the bar; it turns null
                // when the bar deletes the panel, which is how the tests see the deletion.
                panels.emplace_back (panel.get());
                bar->addTool ("tool" + juce::String (i), std::move (panel), tools.back().get());
            }
        }

        // The bar goes first because it holds plain pointers to the tools. The workspace then lets
        // go of its current tool while the tools still exist.
        ~ToolBarTest() override
        {
            bar.reset();
            workspace.activateTool (nullptr);
        }

        juce::Component* area() const { return bar->getCurrentToolArea(); }
        // Checks the parent only, so a panel inside a hidden option area still counts as showing;
        // visibility is tested separately on area().
        bool showing (int panel) const { return panels[(size_t) panel] != nullptr && panels[(size_t) panel]->getParentComponent() == area(); }
        // triggerClick() posts a message instead of clicking at once, so the queue must run before
        // the result can be checked.
        void click (int index) { bar->getToolButtons()[(size_t) index]->triggerClick(); WidgetTest::pumpMessages (5); }

        ToolPanelTest::ToolWorkspace workspace;
        std::vector<std::unique_ptr<KwTool>> tools;
        std::vector<juce::Component::SafePointer<juce::Component>> panels;
        std::unique_ptr<KwToolLayoutController> bar;
    };
}

TEST_F (ToolBarTest, ThreeToolsGiveHalfSizeButtonsASeparatorAndTheOptionAreaCentred)
{
    bar->buildPanel();

    auto* inside = bar->getInsideComponent();
    ASSERT_NE (inside, nullptr);
    EXPECT_EQ (inside->getComponentID(), "insideComponent");
    auto* mainTools = childWithID (*inside, "mainToolsComponent");
    ASSERT_NE (mainTools, nullptr);
    EXPECT_EQ (mainTools->getBounds(), juce::Rectangle<int> (0, 0, 105, 40));

    const auto& buttons = bar->getToolButtons();
    ASSERT_EQ (buttons.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (buttons[(size_t) i]->getName(), juce::String (i));
        // Buttons are 30 wide and start 35 apart, at 0, 35 and 70. Three steps of 35 give the 105
        // of the tools component, the gap after the last button included.
        EXPECT_EQ (buttons[(size_t) i]->getBounds(), juce::Rectangle<int> (35 * i, 0, 30, 30));
        EXPECT_EQ (buttons[(size_t) i]->getTooltip(), "tool" + juce::String (i) + " tip");
    }

    juce::Component* separator = nullptr;
    for (auto* child : inside->getChildren())
        if (dynamic_cast<KwImageComponent*> (child) != nullptr)
            separator = child;
    ASSERT_NE (separator, nullptr);
    // The separator starts 5 past the 105 of the buttons and the option area 15 past it, at 120.
    EXPECT_EQ (separator->getBounds(), juce::Rectangle<int> (110, 4, 2, 19));

    ASSERT_NE (area(), nullptr);
    EXPECT_EQ (area()->getComponentID(), "currentToolComponent");
    EXPECT_EQ (area()->getBounds(), juce::Rectangle<int> (120, 0, 180, 40));

    // Bar and options (105 + 15 + 180) centred as one block: 300 - (180 / 2 + 105 / 2).
    EXPECT_EQ (inside->getBounds(), juce::Rectangle<int> (158, 0, 300, 40));

    // The first tool became current (its button shows the down picture), its panel is on show.
    EXPECT_EQ (bar->getCurrentTool(), bar->getToolDescriptors().front().get());
    EXPECT_TRUE (bar->getCurrentTool()->selected);
    EXPECT_TRUE (showing (0));
    EXPECT_EQ (buttons[0]->getNormalImage().getPixelAt (0, 0), juce::Colour (79, 195, 212));
    EXPECT_EQ (buttons[1]->getNormalImage().getPixelAt (0, 0), juce::Colours::grey);

    bar->setSize (400, 40);
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*bar), "tool-layout-bar.png");
}

TEST_F (ToolBarTest, ClicksSelectToolsAndTheCurrentToolsButtonTogglesIt)
{
    bar->buildPanel();

    click (1);
    EXPECT_EQ (workspace.requests.back(), "activate:tool1");
    EXPECT_TRUE (tools[1]->isActive());
    EXPECT_TRUE (showing (1));
    EXPECT_FALSE (showing (0));
    EXPECT_FALSE (bar->getToolDescriptors()[0]->selected);
    EXPECT_EQ (bar->getToolButtons()[0]->getNormalImage().getPixelAt (0, 0), juce::Colours::grey);

    // The current tool's button while its tool is active: off, panel hidden; again: on, shown.
    click (1);
    EXPECT_EQ (workspace.requests.back(), "activate:none");
    EXPECT_FALSE (tools[1]->isActive());
    EXPECT_FALSE (area()->isVisible());
    EXPECT_EQ (bar->getToolButtons()[1]->getNormalImage().getPixelAt (0, 0), juce::Colours::grey);

    click (1);
    EXPECT_EQ (workspace.requests.back(), "activate:tool1");
    EXPECT_TRUE (tools[1]->isActive());
    EXPECT_TRUE (area()->isVisible());
    EXPECT_TRUE (showing (1));
}

TEST_F (ToolBarTest, ARebuildShowsThePanelOnShowAgainAndEveryPanelIsDeletedOnce)
{
    bar->buildPanel();
    // Picks the last tool on purpose: a rebuild that fell back to the first tool would show panel
    // 0 and fail below.
    click (2);
    ASSERT_TRUE (showing (2));

    bar->buildPanel();   // the old bar goes; the panel on show must survive it
    ASSERT_NE (panels[2], nullptr);
    EXPECT_TRUE (showing (2));
    EXPECT_EQ (bar->getToolButtons().size(), 3u);

    click (0);   // buttons of the new bar work (the old ones are gone)
    EXPECT_TRUE (showing (0));
    EXPECT_FALSE (showing (2));

    bar.reset();
    // Only panel 0 was on show at this point, so the other two can only have gone because the bar
    // owns them, not as children of the option area.
    for (auto& panel : panels)
        EXPECT_EQ (panel, nullptr);
}

TEST (KwToolLayoutController, WithoutToolsTheBarStaysEmpty)
{
    KwToolLayoutController bar;
    bar.setBounds (0, 0, 300, 40);
    bar.buildPanel();
    // The second call covers a rebuild when the first one had nothing to build.
    bar.buildPanel();
    EXPECT_EQ (bar.getInsideComponent(), nullptr);
    EXPECT_EQ (bar.getNumChildComponents(), 0);
    bar.toggleCurrentTool();
    EXPECT_EQ (bar.getCurrentTool(), nullptr);

    // A tool without pictures gets a 0 x 0 button.
    bar.addTool ("bare", nullptr, nullptr);
    bar.buildPanel();
    ASSERT_EQ (bar.getToolButtons().size(), 1u);
    EXPECT_TRUE (bar.getToolButtons()[0]->getBounds().isEmpty());
}
