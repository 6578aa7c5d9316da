/*
 * Builds the product's main window under different switches and host kinds, then compares the
 * resulting controls with exact positions, colours, texts and visibility. Each test follows the
 * same order: a product is started, its switches, stored settings or host kind are set, and only
 * then is the interface built, because the checks read what that build made. Controls are looked
 * up by name among the window's direct children and cast to the expected widget class, so a check
 * can fail on the kind of widget as well as on its place. Two tests go further: one opens a
 * picture and waits for its render, and the other clicks a control and runs the message loop.
 */
#include "product/TestProduct.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "canvas/KwPanTool.h"
#include "dormant/panels/tools/KwToolTabController.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwCheckbox.h"
#include "widgets/KwMainMenuButton.h"
#include "widgets/KwRoundRectangleButton.h"
#include "AppTestSupport.h"

namespace
{
    // Returns the first direct child whose name or component ID matches, or nullptr. It does not
    // search deeper, so a control nested in another component is not found from the window.
    juce::Component* control (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name || child->getComponentID() == name)
                return child;
        return nullptr;
    }

    juce::File writePicture (const juce::File& folder)
    {
        juce::Image image (juce::Image::ARGB, 96, 64, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::darkblue, 96, 64, false));
        g.fillAll();
        const auto file = folder.getChildFile ("picture.png");
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        // The stream is a local, so it is flushed and closed on return, before the caller can open
        // the file.
        return file;
    }

    /** The test product with its variant switches set by the test. */
    struct VariantProduct : public TestProduct
    {
        // Answers at once with an empty File, as if nothing had been chosen, so no test waits on a
        // dialog.
        juce::File chooseFile (const FileChooserRequest&) override { return {}; }
        SaveChangesAnswer askToSaveChanges() override { return SaveChangesAnswer::cancel; }
    };
}

// The constructor starts the product but does not build its interface, which leaves a test free to
// set switches before it calls build().
class InterfaceVariantsTest : public AppTest
{
protected:
    InterfaceVariantsTest()
    {
        // The registry outlives a single fixture, so the images are registered only when it is
        // empty and not again for each test.
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();
        product.startup();
    }

    void build()
    {
        product.buildInterface();
        product.setTooltips();
        // The expected positions in these tests are worked out for a window 1024 wide. A failed
        // ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_EQ (product.getWidth(), 1024);
    }

    juce::Rectangle<int> boundsOf (const juce::String& name)
    {
        auto* child = control (product, name);
        return child != nullptr ? child->getBounds() : juce::Rectangle<int> (-1, -1, -1, -1);
    }

    void openPicture()
    {
        ASSERT_TRUE (product.openImage (writePicture (home.get()), false));
        // Opening a picture starts rendering that finishes later, so the message loop runs until
        // it ends, for at most 60000 ms. The short run afterwards lets messages still queued be
        // handled.
        ASSERT_TRUE (runLoopUntil ([this] { return ! product.isRendering(); }, 60000));
        runLoop (20);
    }

    VariantProduct product;
};

TEST_F (InterfaceVariantsTest, ToolTabsMoveTheMiddleButtonsAndPutTheToolStripUnderTheTopBar)
{
    for (bool renderControls : { false, true })
    {
        SCOPED_TRACE (renderControls ? "with render controls" : "without render controls");
        // Each pass makes its own product instead of using the fixture's, so both layouts are
        // built from scratch.
        VariantProduct variant;
        variant.toolTabs = true;
        variant.renderControls = renderControls;
        variant.startup();
        variant.buildInterface();

        // (1024 / 2 - 25) - offset + 140, or + 200 with the render controls.
        const int middle = renderControls ? 200 : 140;
        struct Case { const char* name; int offset; };
        // For example, cropButton starts at 487 - 320 + 140 = 307, or at 367 with the render
        // controls. The offsets fall in steps of 60, which leaves 10 pixels between buttons 50
        // wide.
        for (const auto& c : { Case { "cropButton", 320 }, Case { "zoomInButton", 260 }, Case { "undoButton", 200 },
                               Case { "redoButton", 140 }, Case { "zoomOutButton", 80 }, Case { "originalButton", 20 } })
            EXPECT_EQ (control (variant, c.name)->getBounds(), juce::Rectangle<int> (487 - c.offset + middle, 1, 50, 30)) << c.name;

        auto* subBar = control (variant, "subToolBarComp");
        auto* inside = control (variant, "subToolInsideControlComponent");
        // The strip's bar covers y 33 to 63, which is why the canvas is expected to start at 63.
        // The inner component begins 50 pixels in and takes the remaining 974.
        EXPECT_EQ (subBar->getBounds(), juce::Rectangle<int> (0, 33, 1024, 30));
        EXPECT_TRUE (subBar->isVisible());
        EXPECT_EQ (inside->getBounds(), juce::Rectangle<int> (50, 33, 974, 30));
        EXPECT_TRUE (inside->isVisible());
        EXPECT_EQ (variant.getCanvas()->getY(), 63);

        auto* strip = dynamic_cast<KwToolTabController*> (variant.getToolTabStrip());
        ASSERT_NE (strip, nullptr);
        EXPECT_EQ (strip->getParentComponent(), inside);
        // These bounds are relative to the inner component, so the strip starts at x = 54 in the
        // window.
        EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (4, 0, 974, 30));

        // The pan tool lives in the strip with the move pictures, not on the toolbar.
        EXPECT_EQ (control (variant, "panTool"), nullptr);
        // The tool is reached through the product because control() sees only the window's direct
        // children. It is already current after the build, with no picture open.
        auto* pan = dynamic_cast<KwPanTool*> (variant.getCurrentTool());
        ASSERT_NE (pan, nullptr);
        EXPECT_EQ (pan->getParentComponent(), &strip->getRow());
        // A height of 24 at y = 3 centres the tool in the 30-pixel strip.
        EXPECT_EQ (pan->getBounds(), juce::Rectangle<int> (0, 3, 24, 24));
        EXPECT_EQ (pan->getDownImage().getWidth(), getInterfaceImage ("tool_move_active").getWidth());
        EXPECT_EQ (strip->getActiveTool(), pan);

        // Disabled with the interface until a picture is open.
        EXPECT_FALSE (strip->isEnabled());
        EXPECT_NE (strip->getBlocker(), nullptr);
    }
}

// The counterpart of the disabled state checked above: once a picture is open, the strip is
// enabled and its blocker is gone.
TEST_F (InterfaceVariantsTest, ToolTabsFollowTheEffectPanelAndTheInterfaceState)
{
    product.toolTabs = true;
    build();
    openPicture();

    auto* strip = dynamic_cast<KwToolTabController*> (product.getToolTabStrip());
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (strip->isEnabled());
    EXPECT_EQ (strip->getBlocker(), nullptr);
    EXPECT_TRUE (control (product, "subToolBarComp")->isVisible());
    EXPECT_EQ (control (product, "subToolBarComp")->getY(), 33);
    EXPECT_EQ (strip->getRow().getNumChildComponents(), 3);   // the pan tool, the divider, the options
    EXPECT_NE (dynamic_cast<KwPanTool*> (strip->getActiveTool()), nullptr);

    product.setSize (1024, 768);
    {   // the window with its tool strip, to look at
        const auto shot = product.createComponentSnapshot (product.getLocalBounds(), true, 1.0f);
        // The environment variable names a folder for keeping the picture; without it, the picture
        // goes to the test's home folder.
        const auto dir = juce::File (juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", home.get().getFullPathName()));
        dir.createDirectory();
        juce::FileOutputStream out (dir.getChildFile ("window-tool-tabs.png"));
        // A FileOutputStream starts at the end of an existing file, so without this a second run
        // into a kept folder would append to the old PNG.
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
}

TEST_F (InterfaceVariantsTest, RenderControlsSitAfterTheSaveButtonAndFollowManualRendering)
{
    product.renderControls = true;
    build();

    auto* checkbox = dynamic_cast<KwCheckbox*> (control (product, "renderingModeCheckbox"));
    ASSERT_NE (checkbox, nullptr);
    EXPECT_EQ (checkbox->getComponentID(), "renderingModeCheckbox");
    EXPECT_EQ (checkbox->getBounds(), juce::Rectangle<int> (152, 4, 30, 24));   // save button's right (132) + 20
    EXPECT_FALSE (checkbox->isChecked());
    EXPECT_EQ (checkbox->getBox().getNormalImage().getWidth(), getInterfaceImage ("icon_Mtab_unlock").getWidth());

    auto* render = dynamic_cast<KwRoundRectangleButton*> (control (product, "renderButton"));
    ASSERT_NE (render, nullptr);
    // The button starts 5 pixels after the checkbox, 152 + 30 + 5 = 187, and both are centred on y
    // = 16.
    EXPECT_EQ (render->getBounds(), juce::Rectangle<int> (187, 6, 75, 20));
    EXPECT_EQ (render->getTooltip(), "Render the project. (Ctrl/Cmd R)");
    EXPECT_EQ (render->getLook().fill, juce::Colour (79, 195, 212));
    EXPECT_EQ (render->getLook().pressedFill, juce::Colour (59, 59, 59));
    EXPECT_FALSE (render->isVisible());

    // A click switches manual rendering on: stored, and the render button appears.
    checkbox->getBox().triggerClick();
    // triggerClick() only posts the click, so the loop must run before its effects can be checked.
    runLoop (20);
    EXPECT_TRUE (checkbox->isChecked());
    // The fallback passed is false, so true can only come from a stored value.
    EXPECT_TRUE (product.getSettings()->getBoolValue (SettingsKeys::manualRedraw, false));
    EXPECT_TRUE (render->isVisible());

    // Built with manual rendering stored: checked, button shown.
    VariantProduct again;
    again.renderControls = true;
    again.startup();
    // The value is written after startup and before the build, so the controls must take their
    // first state from the settings, with no click involved.
    again.getSettings()->setValue (SettingsKeys::manualRedraw, true);
    again.buildInterface();
    EXPECT_TRUE (dynamic_cast<KwCheckbox*> (control (again, "renderingModeCheckbox"))->isChecked());
    EXPECT_TRUE (control (again, "renderButton")->isVisible());
}

TEST_F (InterfaceVariantsTest, HostKindsGetTheApplyToPhotoSaveButton)
{
    // One row for each host kind: the tooltip expected on its save button and the corner size of
    // that button's look.
    struct Case { int kind; const char* tooltip; int corner; };
    const Case cases[] =
    {
        { 2, "Apply your image back to Host.", 0 },
        { 9, "Apply your image back to Host.", 0 },
        { 10, "Apply your image back to Host.", 0 },
        { 4, "Apply your image back to Lightroom.", 1 },
        { 3, "Apply your image back to Aperture.", 1 },
        { 8, "Apply your image back to Photos.", 1 },
    };

    for (const auto& c : cases)
    {
        VariantProduct host;
        host.startup();
        // The kind is set before the build, which decides from it which class of save button to
        // make.
        host.setHostKind (c.kind);
        host.buildInterface();

        // The cast gives null both when the child is missing and when it is another class, so the
        // next check covers both. A failure there ends the whole test, leaving later kinds
        // unchecked.
        auto* save = dynamic_cast<KwRoundRectangleButton*> (control (host, "savePhotoButton"));
        ASSERT_NE (save, nullptr) << c.kind;
        EXPECT_EQ (save->getComponentID(), "savePhotoButton");
        EXPECT_EQ (save->getBounds(), juce::Rectangle<int> (15, 5, 130, 24)) << c.kind;
        EXPECT_EQ (save->getTooltip(), c.tooltip) << c.kind;
        ASSERT_NE (save->getCaptionLabel(), nullptr);
        EXPECT_EQ (save->getCaptionLabel()->getText(), "Apply to Photo");
        const auto& look = save->getLook();
        EXPECT_EQ (look.cornerSize, c.corner) << c.kind;
        EXPECT_EQ (look.outline, juce::Colour (79, 195, 212));
        EXPECT_EQ (look.pressedOutline, juce::Colour (129, 129, 129));
        EXPECT_EQ (look.fill, juce::Colour (39, 39, 39));
        EXPECT_EQ (look.pressedFill, juce::Colour (49, 49, 49));

        // Get-photo and crop are made but not shown inside a host.
        ASSERT_NE (control (host, "getPhotoButton"), nullptr);
        EXPECT_FALSE (control (host, "getPhotoButton")->isVisible()) << c.kind;
        EXPECT_FALSE (control (host, "cropButton")->isVisible()) << c.kind;
    }

    // Kind 7 keeps the toolbar's own buttons.
    VariantProduct host7;
    host7.startup();
    host7.setHostKind (7);
    host7.buildInterface();
    // The same name now belongs to a different widget class, so the cast is what tells this button
    // from the one the other kinds get.
    EXPECT_NE (dynamic_cast<KwMainMenuButton*> (control (host7, "savePhotoButton")), nullptr);
    EXPECT_TRUE (control (host7, "getPhotoButton")->isVisible());
    EXPECT_TRUE (control (host7, "cropButton")->isVisible());
}
