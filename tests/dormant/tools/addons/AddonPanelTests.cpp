/*
 * Drives the option panels of the brush and ellipse add-ons through their buttons and sliders and
 * checks what reaches the add-on, its tools and the other panel. PanelRig joins an add-on, a layer
 * and a controller with a working picture, and attaches the add-on so that its tools and panels
 * exist. User input is imitated by click, or by setting a slider and then running the message loop
 * with pump, because part of the work arrives as messages. The brush size is static state shared
 * between add-ons, so it has to be put back after a test.
 */
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/KwBrushTool.h"
#include "dormant/tools/KwEllipseTool.h"
#include "dormant/tools/addons/BrushAddon.h"
#include "dormant/tools/addons/BrushMaskToolPanel.h"
#include "dormant/tools/addons/BrushPointListAddon.h"
#include "dormant/tools/addons/EllipseAddon.h"
#include "dormant/tools/addons/EllipseToolPanel.h"
#include "layers/Layer.h"
#include "support/RecordingLayerCallback.h"
#include "../OverlaySnapshot.h"

#include <gtest/gtest.h>

namespace
{
    // Runs the message loop for 30 milliseconds, long enough for messages already posted to be
    // delivered.
    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Looks only at the direct children and returns the first with this name, or null when there
    // is none.
    juce::Component* child (juce::Component& panel, const juce::String& name)
    {
        for (auto* c : panel.getChildren())
            if (c->getName() == name)
                return c;

        return nullptr;
    }

    /** Clicks a button as the user does: the framework delivers the click through the message loop. */
    void click (juce::Component* button)
    {
        auto* b = dynamic_cast<juce::Button*> (button);
        // A failed ASSERT leaves only this helper, so the calling test goes on after a missing
        // button.
        ASSERT_NE (b, nullptr);
        // triggerClick posts the click and returns at once, so its effect can be seen only after
        // the pump.
        b->triggerClick();
        pump();

        b->setState (juce::Button::buttonNormal);   // the flash of a click ends on a timer of its own
    }

    struct WorkingController : RecordingLayerCallback
    {
        KwImageRgbaBytes* getWorkingPicture() override { return &working; }
        KwImageRgbaBytes working { 300, 200 };
    };

    template <class Addon>
    struct PanelRig
    {
        PanelRig()
        {
            // Set before the add-on is built, so that it starts from a known size whatever ran
            // earlier.
            BrushPointListAddon::setSharedBrushSize (120.0f);
            auto owned = std::make_unique<Addon>();
            addon = owned.get();
            // The owner is set before the add-on is handed over and attached.
            addon->owner = &layer;
            layer.addAddon (std::move (owned));
            layer.setCallback (&controller);
            layer.attachAddons();
        }

        // The size is static and would otherwise carry over into the next test.
        ~PanelRig() { BrushPointListAddon::setSharedBrushSize (120.0f); }

        // Members are destroyed in reverse order, so the controller outlives the layer that points
        // to it. The layer owns the add-on, and the last member is only a view of it.
        WorkingController controller;
        Layer layer;
        Addon* addon = nullptr;
    };
}

TEST (AddonPanels, PointListBrushPanelsReportThroughTheLayer)
{
    PanelRig<BrushPointListAddon> rig;
    auto& onPanel = rig.addon->getBrushOnTool()->getOptionPanel();
    auto& offPanel = rig.addon->getBrushOffTool()->getOptionPanel();
    // Gives both panels a real size, so that the positions read below come from a layout.
    onPanel.setSize (500, 30);
    offPanel.setSize (500, 30);

    for (const auto* name : { "brushSize", "manualBrushSizeSlider", "strokesLabel1", "fillButton1", "clearButton1", "invertButton1" })
        EXPECT_NE (child (onPanel, name), nullptr) << name;
    for (const auto* name : { "strokesLabel2", "fillButton2", "clearButton2", "invertButton2" })
        EXPECT_NE (child (offPanel, name), nullptr) << name;

    // Each panel's buttons follow their own siblings, the second panel's included.
    for (auto* panel : { &onPanel, &offPanel })
    {
        // The two panels use the same control names with the suffix 1 or 2.
        const juce::String n (panel == &onPanel ? "1" : "2");
        EXPECT_EQ (child (*panel, "fillButton" + n)->getX(), child (*panel, "strokesLabel" + n)->getRight() + 1);
        EXPECT_EQ (child (*panel, "clearButton" + n)->getX(), child (*panel, "fillButton" + n)->getRight() + 7);
        EXPECT_EQ (child (*panel, "invertButton" + n)->getX(), child (*panel, "clearButton" + n)->getRight() + 7);
        EXPECT_EQ (child (*panel, "invertButton" + n)->getWidth(), 65);
    }

    EXPECT_EQ (rig.addon->getToolPanel (0)->getSizeSlider().getSlider().getTooltip(), "Increase the size of the brush strokes");
    EXPECT_EQ (rig.addon->getToolPanel (1)->getSizeSlider().getSlider().getTooltip(), "Changes the diameter of the brush.");

    std::vector<KwStrokePoint> points { { 5, 5 } };
    rig.addon->strokeFinished (rig.addon->getBrushOnTool(), points);
    click (child (onPanel, "fillButton1"));
    // Filling sets the flag and also drops the stroke that was just added, so the fill stands
    // alone in the snapshot.
    EXPECT_TRUE (rig.addon->maskFilled);
    EXPECT_TRUE (rig.addon->getStrokes().empty());
    EXPECT_TRUE (rig.addon->getMaskSnapshot().filled);

    rig.addon->strokeFinished (rig.addon->getBrushOffTool(), points);
    click (child (offPanel, "clearButton2"));
    // Clearing undoes the earlier fill as well as the new stroke, leaving neither in the snapshot.
    EXPECT_FALSE (rig.addon->maskFilled);
    EXPECT_TRUE (rig.addon->getMaskSnapshot().strokes->empty());

    // The slider of one panel sets the shared size: both tools take it, the other slider shows it.
    auto& onSlider = rig.addon->getToolPanel (0)->getSizeSlider().getSlider();
    auto& offSlider = rig.addon->getToolPanel (1)->getSizeSlider().getSlider();
    EXPECT_EQ (onSlider.getMinimum(), 5.0);
    EXPECT_EQ (onSlider.getMaximum(), 250.0);
    EXPECT_EQ (onSlider.getValue(), 120.0);
    // The synchronous notification calls the slider's listeners before setValue returns. The pump
    // then delivers anything they posted.
    onSlider.setValue (60.0, juce::sendNotificationSync);
    pump();
    EXPECT_EQ (BrushPointListAddon::getSharedBrushSize(), 60.0f);
    EXPECT_EQ (rig.addon->getBrushOffTool()->getBrushSize(), 60.0f);
    EXPECT_EQ (offSlider.getValue(), 60.0);

    // A key step shows on both sliders too.
    EXPECT_TRUE (rig.addon->keyPressed (juce::KeyPress (0, 0, ']')));
    // One key step is 25, so 60 becomes 85. Both sliders show it without another pump.
    EXPECT_EQ (onSlider.getValue(), 85.0);
    EXPECT_EQ (offSlider.getValue(), 85.0);

    // A plain parent to paint the panel from. It does not own the panel, which is taken out again
    // before the editors are released.
    juce::Component holder;
    holder.setSize (500, 30);
    holder.addAndMakeVisible (onPanel);
    juce::Image image (juce::Image::ARGB, 500, 30, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (52, 52, 52));
        holder.paintEntireComponent (g, false);
    }
    keepSnapshot (image, "brush-mask-tool-panel");
    // The background has brightness 52, so a value above 100 can come only from something painted
    // over it.
    EXPECT_GT (brightnessAt (image, child (onPanel, "fillButton1")->getBounds().getCentreX(), 8), 100);   // the yellow button
    holder.removeChildComponent (&onPanel);

    // Released: the controls go, the tools' panels are empty.
    rig.layer.releaseEditors();
    EXPECT_EQ (rig.addon->getToolPanel (0), nullptr);
}

TEST (AddonPanels, BitmapBrushSlidersFollowEachOther)
{
    PanelRig<BrushAddon> rig;
    auto& onSlider = rig.addon->getToolPanel (0)->getSizeSlider().getSlider();
    auto& offSlider = rig.addon->getToolPanel (1)->getSizeSlider().getSlider();
    EXPECT_EQ (onSlider.getTooltip(), "Changes the diameter of the brush.");

    // Moves the second slider this time, so the size has to travel to the first tool and the first
    // slider.
    offSlider.setValue (33.0, juce::sendNotificationSync);
    pump();
    EXPECT_EQ (BrushAddon::getSharedBrushSize(), 33.0f);
    EXPECT_EQ (rig.addon->getBrushOnTool()->getBrushSize(), 33.0f);
    EXPECT_EQ (onSlider.getValue(), 33.0);
    // Sends 120 so that the size of 33 is not left behind for later tests.
    rig.layer.controlChanged ("manualBrushSizeSlider", 120.0);
}

TEST (AddonPanels, EllipseButtonsFollowTheCount)
{
    PanelRig<EllipseAddon> rig;
    auto* panel = rig.addon->getToolPanel();
    ASSERT_NE (panel, nullptr);
    auto& options = rig.addon->getEllipseTool()->getOptionPanel();
    for (const auto* name : { "Add Detail", "addEllipseTool", "Delete Detail", "removeEllipseTool", "invertEllipseButton", "applyButton" })
        EXPECT_NE (child (options, name), nullptr) << name;
    EXPECT_EQ (child (options, "applyButton")->getBounds(), juce::Rectangle<int> (412, 6, 75, 18));
    EXPECT_FALSE (panel->getRemoveButton().isEnabled());

    // Four clicks bring the count from 0 to the maximum of 4, which disables the add button and
    // leaves the remove button enabled.
    for (int i = 0; i < 4; ++i)
        click (&panel->getAddButton());

    EXPECT_EQ (rig.addon->getEllipses().size(), 4u);
    EXPECT_FALSE (panel->getAddButton().isEnabled());
    EXPECT_TRUE (panel->getRemoveButton().isEnabled());
    // Goes straight to the layer, past the disabled button, so the add-on itself must keep the
    // limit.
    rig.layer.controlChanged ("addEllipseTool", {});   // refused at the maximum
    EXPECT_EQ (rig.addon->getEllipses().size(), 4u);

    click (&panel->getRemoveButton());
    EXPECT_EQ (rig.addon->getEllipses().size(), 3u);
    EXPECT_TRUE (panel->getAddButton().isEnabled());

    // Emptying the list directly tells the panel nothing. The source change that follows makes it
    // look at the count again.
    rig.addon->getEllipses().clear();
    rig.layer.sourceChanged (&rig.controller.working, false);
    EXPECT_FALSE (panel->getRemoveButton().isEnabled());

    // Only the change is checked, so the test does not depend on the starting value.
    const bool invertBefore = rig.addon->invertMask;
    click (&panel->getInvertButton());
    EXPECT_NE (rig.addon->invertMask, invertBefore);

    rig.layer.releaseEditors();
    EXPECT_EQ (rig.addon->getToolPanel(), nullptr);
}
