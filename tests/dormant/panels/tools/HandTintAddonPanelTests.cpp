/*
 * Builds the hand-tint panel section in a bare column and drives it as the effect panel and the
 * canvas would. A rig hooks one add-on to a layer, a recording workspace and an in-memory settings
 * set, then the tests find controls by name and check what a tool change, a size change or a
 * colour change does. Control runs both ways: the workspace activates a tool and the tabs follow,
 * while a control writes into values shared by the add-on class. Because those values are static,
 * each rig resets them before building and again on the way out.
 */
#include "ToolPanelTestSupport.h"

#include "dormant/panels/colour/KwLabelColorPickerWithColorHistory.h"
#include "dormant/panels/tools/HandTintAddonPanel.h"
#include "dormant/panels/tools/KwTabController.h"
#include "dormant/panels/widgets/KwLabelSliderPro.h"
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/KwEyeDropperTool.h"
#include "dormant/tools/addons/HandTintColorizeBrushPointListAddon.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/pixels/PixelColour.h"
#include "layers/Layer.h"
#include "support/TestFiles.h"
#include "widgets/KwLayoutComponent.h"
#include "widgets/KwThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
    /** A layer with one hand-tint add-on whose panel section is built into a 250-wide column. */
    template <typename AddonType>
    struct PanelRig
    {
        // The order matters: the shared values are reset first, so nothing from an earlier test
        // leaks in, and the selected tool is set before build() so that the panel opens on it. The
        // settings callback only counts saves and reports success, so no file is written.
        explicit PanelRig (int selectedTool)
        {
            WidgetTest::ensureKitPictures();
            HandTintBrushPointListAddon::resetSharedValues();
            HandTintBrushPointListAddon::setSelectedTool (selectedTool);
            HandTintBrushPointListAddon::setSettingsFile ({ &settings, [this] { ++saves; return true; } });
            store.setColors (std::vector<ColorWord> (27, ColorWord {}));

            // The raw pointer is taken before the add-on moves into the layer, which owns it from
            // then on; addon is valid only while layer lives.
            auto owned = std::make_unique<AddonType>();
            addon = owned.get();
            addon->owner = &layer;
            layer.addAddon (std::move (owned));
            layer.setCallback (&workspace);
            layer.attachAddons();

            container = std::make_unique<KwLayoutComponent> (true, false);
            container->setBounds (0, 0, 250, 420);
            HandTintAddonPanel::build (*addon, *container, store);
            container->layoutRows();   // as the effect panel does once its sections are in
        }

        // Editors are released while the container still exists, then the controls go. The
        // settings file is replaced last by an empty one, because its callback captures this rig
        // and points at its settings member, and the static would otherwise keep both after the
        // rig is gone.
        ~PanelRig()
        {
            layer.releaseEditors();
            container.reset();
            HandTintBrushPointListAddon::resetSharedValues();
            HandTintBrushPointListAddon::setSettingsFile ({});
        }

        template <typename Type>
        Type* find (const juce::String& name) const
        {
            // Depth first, with a child tested before its own descendants. Name and type must both
            // match, so a child with the right name but another type is passed over and its
            // subtree is still searched. It is a std::function because a lambda cannot call itself
            // by name.
            std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
            {
                for (auto* child : c.getChildren())
                {
                    if (child->getName() == name && dynamic_cast<Type*> (child) != nullptr)
                        return child;
                    if (auto* found = search (*child))
                        return found;
                }
                return nullptr;
            };
            return dynamic_cast<Type*> (search (*container));
        }

        // Declaration order is also a lifetime rule: store is built from scratch, so scratch comes
        // first, and members are destroyed in reverse, so layer goes before the settings, the
        // store and the workspace it calls back.
        ToolPanelTest::ToolWorkspace workspace;
        TestFiles::ScratchFolder scratch;
        ColorHistoryStore store { scratch.getChildFile ("Color History.plist") };
        juce::PropertySet settings;
        int saves = 0;
        Layer layer;
        AddonType* addon = nullptr;
        std::unique_ptr<KwLayoutComponent> container;
    };
}

// Tool 1 is the brush-off tool, so the rig must open on page 1 with that tool current in the
// workspace.
TEST (HandTintAddonPanel, BuildsTheHeaderAndThreePagesAndFollowsTheSelectedTool)
{
    PanelRig<HandTintBrushPointListAddon> rig (1);
    ASSERT_TRUE (rig.addon->isPanelBuilt());
    auto* tabs = HandTintAddonPanel::getTabController (*rig.addon);
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getName(), "toolEffectTabController");
    ASSERT_EQ (tabs->tabPages.size(), 3u);
    EXPECT_EQ (*tabs->selectionSource, 1);
    EXPECT_EQ (rig.workspace.current, (KwTool*) rig.addon->getBrushOffTool()) << "the selected tool is activated";

    for (auto* name : { "toolsLabel", "resetToolButton", "manualBrushSizeSlider01", "manualBrushOpacitySlider01",
                        "HandTintBrushColorPicker", "manualBrushSizeSlider02", "manualBrushOpacitySlider02",
                        "hueVarianceSlider", "clearSelectionButton", "brushOnTool", "brushOffTool", "eyeDropperTool" })
        EXPECT_NE (rig.template find<juce::Component> (name), nullptr) << name;

    EXPECT_FALSE (HandTintAddonPanel::getClearSelectionButton (*rig.addon)->isEnabled());

    // The header: the strip's gradient behind the three tools and the reset button, each with its picture.
    auto* strip = rig.template find<juce::ImageComponent> ("toolStrip");
    ASSERT_NE (strip, nullptr);
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // the pixels look alike, so this holds only when both come from one cached picture.
    EXPECT_TRUE (strip->getImage() == getInterfaceImage ("tab_breaker_bar_gradient"));
    auto* reset = rig.template find<juce::ImageButton> ("resetToolButton");
    ASSERT_NE (reset, nullptr);
    EXPECT_EQ (reset->getParentComponent(), strip);
    EXPECT_TRUE (reset->getNormalImage() == getInterfaceImage ("icon_Mtab_reset"));
    EXPECT_TRUE (reset->getDownImage() == getInterfaceImage ("icon_Mtab_reset_active"));
    for (juce::ImageButton* tool : { (juce::ImageButton*) rig.addon->getBrushOnTool(), (juce::ImageButton*) rig.addon->getBrushOffTool(),
                                     (juce::ImageButton*) rig.addon->getEyeDropperTool() })
    {
        EXPECT_EQ (tool->getParentComponent(), strip) << tool->getName();
        EXPECT_TRUE (tool->getNormalImage().isValid()) << tool->getName();
    }

    // Choosing a tool on the canvas turns the page and remembers the tool.
    rig.workspace.activateTool (rig.addon->getEyeDropperTool());
    // Tool numbers and page numbers run together: brush on is 0, brush off is 1 and the eye
    // dropper is 2.
    EXPECT_EQ (HandTintBrushPointListAddon::getSelectedTool(), 2);
    EXPECT_EQ (*tabs->selectionSource, 2);
    rig.workspace.activateTool (rig.addon->getBrushOnTool());
    EXPECT_EQ (*tabs->selectionSource, 0);
    // The page fades in on a timer, so messages have to run before the picture written below can
    // show page 0 fully opaque.
    ToolPanelTest::waitFor ([&] { return tabs->tabPages[0]->getAlpha() == 1.0f; });

    // A committed size change reaches every brush and asks for an undo snapshot.
    auto* size = rig.template find<KwLabelSliderPro> ("manualBrushSizeSlider01");
    ASSERT_NE (size, nullptr);
    size->setValue (60.0, juce::sendNotificationSync);
    // No mouse is involved, so the end of the drag that commits the value is called by hand. The
    // slider set here is the 01 one, yet the size is read back from the brush-off tool, which
    // shows that the brushes share it.
    size->sliderDragEnded (&size->getSlider());
    EXPECT_EQ (HandTintBrushPointListAddon::getSharedBrushSize(), 60.0f);
    EXPECT_EQ (rig.addon->getBrushOffTool()->getBrushSize(), 60.0f);

    // The panel sits on the effect panel's dark backdrop.
    juce::Image shown (juce::Image::ARGB, rig.container->getWidth(), rig.container->getHeight(), true);
    {
        juce::Graphics g (shown);
        g.fillAll (juce::Colour (0xff2b2b2b));
        g.drawImageAt (DormantWidgetTest::snapshot (*rig.container), 0, 0);
    }
    WidgetTest::writeSnapshot (shown, "hand-tint-panel.png");

    // Releasing the tools drops the panel's tool references; the built controls stay until the panel goes.
    rig.layer.releaseEditors();
    EXPECT_EQ (HandTintAddonPanel::getTabController (*rig.addon), nullptr);
    EXPECT_EQ (rig.addon->getBrushOnTool(), nullptr);
}

// With three pages the valid indices are 0 to 2; 7 lies past the end and -1 before the start. The
// test asks only for some page in range, not for a particular one.
TEST (HandTintAddonPanel, AStoredToolOutsideThePagesShowsAPage)
{
    for (int stored : { 7, -1 })
    {
        PanelRig<HandTintBrushPointListAddon> rig (stored);
        auto* tabs = HandTintAddonPanel::getTabController (*rig.addon);
        ASSERT_NE (tabs, nullptr);
        EXPECT_GE (*tabs->selectionSource, 0) << stored;
        EXPECT_LT (*tabs->selectionSource, 3) << stored;
        // previousIndex catches up when the page-change timer fires, so equality means the page
        // was really turned to, not just chosen.
        EXPECT_TRUE (ToolPanelTest::waitFor ([&] { return tabs->previousIndex == *tabs->selectionSource; })) << stored;
    }
}

TEST (HandTintAddonPanel, TheColourRowStoresTheColourAndTheColorizePanelHasNone)
{
    PanelRig<HandTintBrushPointListAddon> rig (0);
    auto* row = HandTintAddonPanel::getColourRow (*rig.addon);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getPaletteLabel()->getText(), "Color Palette : ");

    // Building the panel may already have saved something, so the count restarts here and covers
    // the colour change alone.
    rig.saves = 0;
    // The four numbers are alpha, red, green and blue, so 40 must end up under red and 255 under
    // alpha. All four settings are written with a single save.
    row->colourChanged (&row->getPicker(), { 255, 40, 50, 60 });
    EXPECT_EQ (rig.addon->brushColor, PixelColour::pack (255, 40, 50, 60));
    EXPECT_EQ (rig.saves, 1);
    EXPECT_EQ (rig.settings.getIntValue ("BrushAddonColor.red"), 40);
    EXPECT_EQ (rig.settings.getIntValue ("BrushAddonColor.green"), 50);
    EXPECT_EQ (rig.settings.getIntValue ("BrushAddonColor.blue"), 60);
    EXPECT_EQ (rig.settings.getIntValue ("BrushAddonColor.alpha"), 255);

    // This rig resets the shared values and puts its own settings file in place while the first
    // rig is still alive, so the checks on the first one have to come before it.
    PanelRig<HandTintColorizeBrushPointListAddon> colorize (0);
    EXPECT_EQ (HandTintAddonPanel::getColourRow (*colorize.addon), nullptr);
    EXPECT_EQ (colorize.template find<juce::Component> ("HandTintBrushColorPicker"), nullptr);
    EXPECT_EQ (colorize.addon->getBrushOnTool()->getTooltip(), "Paint using the original color : keyboard ( B )");
}
