// The workspace's interface: the toolbar, the side panels, the arrows, the sub-tool bar and the
// pan tool, built once, and the effect panel rebuilt whenever another effect type is selected.

#include "app/GenericAppComponent.h"

#include "app/InterfaceCategory.h"
#include "app/SettingsFile.h"
#include "app/StyleBrowserHooks.h"
#include "app/SettingsKeys.h"
#include "canvas/GenericAppDocument.h"
#include "canvas/KwPanTool.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "panels/PresetManager.h"
#include "panels/effects/EffectOptionPage.h"
#include "panels/effects/LayerEditor.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwMainMenuButton.h"
#include "widgets/KwTabSegmentController.h"

namespace
{
// The four bytes go over alpha first with alpha fixed at 255, so callers give only red, green and
// blue and the fill is opaque.
void fillColour (KwColorComponent& component, juce::uint8 r, juce::uint8 g, juce::uint8 b)
{
    const std::uint8_t argb[4] { 255, r, g, b };
    component.setFillColour (argb);
}

/** One top-bar button as the builder creates it. */
struct ToolbarButton
{
    // Also the key by which buildInterface picks out the special buttons and by which
    // enableInterface and setInterfaceSwitches find them among the children, so a renamed entry
    // has to be renamed there too.
    const char* name;
    const char* image;
    const char* caption;
    const char* tooltip;
    // A bounds expression in the order left, top, right, bottom, where left and top on their own
    // mean the button's own edges: "16, 1, left + 50, top + 30" is a 50 by 30 button at (16, 1).
    // The centred group moves with the parent's width. At 1024 the shared term is (1024 - 256 -
    // 130)/2 = 319, which puts crop at 319 - 188 + 165 = 296, undo at 358, zoom in at 420, zoom
    // out at 544, redo at 606 and original at 668: steps of 62 with one slot left free at 482.
    const char* layout;
};

// Creation order; the texts are stored exactly as shown to the user.
const ToolbarButton toolbarButtons[] =
{
    { "getPhotoButton", "tool_get-photo", "Click to get your photo!", "Load a photo from your hard drive. ",
      "16, 1, left + 50, top + 30" },
    { "savePhotoButton", "tool_save", "Click to save your photo!", "Save your image to your hard drive.",
      "82, 1, left + 50, top + 30" },
    { "cropButton", "tool_crop", "Click to Crop your Image!", "Cut off unwanted areas around the image.",
      "(parent.width - 256 - 130)/2 - 188 + 165, 1, left + 50, top + 30" },
    { "undoButton", "tool_undo", "Click to undo your last change!", "Undo the last edit",
      "(parent.width - 256 - 130)/2 - 146 + 165 + 20, 1, left + 50, top + 30" },
    { "zoomInButton", "tool_zoom-in", "Click to zoom in!", "Zoom in to examine small details.",
      "(parent.width - 256 - 130)/2 - 104 + 165 + 40, 1, left + 50, top + 30" },
    { "zoomOutButton", "tool_zoom-out", "Click to zoom out!", "Zoom Out to view a larger proportion of your image.",
      "(parent.width - 256 - 130)/2 - 20 + 165 + 80, 1, left + 50, top + 30" },
    { "redoButton", "tool_redo", "Click to redo your last change!", "Redo the last edit that was undone.",
      "(parent.width - 256 - 130)/2 + 22 + 165 + 100, 1, left + 50, top + 30" },
    { "originalButton", "tool_original", "Click to go to the website!", "Hold down to view the original image for a quick comparison.",
      "(parent.width - 256 - 130)/2 + 64 + 165 + 120, 1, left + 50, top + 30" },
    { "infoButton", "tool_info", "Click to go to the website!",
      "Opens the Info Page for this product. Internet connection required to view Info Page using web browser.",
      "parent.width - 180, 1, left + 50, top + 30" },
    { "productsButton", "tool_products", "Click to go to the website!", "Takes you to our website.",
      "parent.width - 126, 1, left + 50, top + 30" },
    { "randomizeButton", "tool_randomize", "",
      "Randomizes the Styles. This feature creates thousands of variations by switching 'Styles' and adjusting their settings.",
      "parent.width - 68, 1, left + 50, top + 30" },
};

/** An arrow button drawn with its picture at the picture's own size, over and down unchanged. */
juce::ImageButton* makeArrow (const char* name, const char* imageName, const char* tooltip)
{
    auto* arrow = new juce::ImageButton (name);
    const auto image = getInterfaceImage (imageName);
    // The three flags fit the button to the picture now, rescale the picture when the button is
    // resized later and keep its proportions. The overlay colours are transparent, so the picture
    // is not tinted in any state.
    arrow->setImages (true, true, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colours::transparentBlack);
    arrow->setTooltip (tooltip);
    return arrow;
}
}

// Creation order matters. Bounds expressions refer to siblings by component ID, so a part comes
// before the ones that mention it: the top bar, then the style browser, then the effect panel
// whose bottom may follow the browser's top, then the sub-tool bar that ends at the effect panel,
// and last the canvas that fits between them.
void GenericAppComponent::buildInterface()
{
    // A second run would add every child again. The flag is set only further down, once the panels
    // exist.
    if (interfaceBuilt)
        return;

    // Gives the expressions below a parent size to resolve against. At 1024 by 768 a part placed
    // at parent.width or parent.height starts just outside the visible area.
    setSize (1024, 768);

    if (settings != nullptr)
    {
        settings->setValue (SettingsKeys::freshProject, true);
        settings->save();
    }

    // Without a settings file tooltips are on; with one, a missing entry falls back to the
    // default.
    if (settings == nullptr || settings->getBoolValue (SettingsKeys::showToolTips, SettingsKeys::defaultShowToolTips))
        applyTooltipSetting();
    else
        removeTooltipWindow();

    // Top bar and its shadow.
    auto* topBar = new KwColorComponent();
    fillColour (*topBar, 65, 65, 65);
    topBar->setComponentID ("topBar");
    addAndMakeVisible (topBar);
    // The bar's height is read back below for the shadow and the sub-tool area, so its bounds have
    // to be set first.
    setBoundsExpression (*topBar, "0, 0, left+parent.width, top+33");

    auto* shadow = new juce::ImageComponent();
    shadow->setImage (getInterfaceImage ("bar_top-shadow"), juce::RectanglePlacement::stretchToFit);
    shadow->setComponentID ("topBarShadow");
    shadow->setEnabled (false);
    addAndMakeVisible (shadow);
    shadow->toBehind (topBar);
    setBoundsExpression (*shadow, "0, " + juce::String (topBar->getHeight()) + ", topBar.width, top+8");

    for (const auto& entry : toolbarButtons)
    {
        const juce::String name (entry.name);

        // When the host variant supplies its own save button, the plain one is not created at all,
        // unlike the buttons that are merely kept hidden below.
        if (name == "savePhotoButton" && buildHostSaveButton())
            continue;

        auto* button = new KwMainMenuButton (name, getInterfaceImage (entry.image), entry.caption);
        button->setTooltip (entry.tooltip);

        if (name == "savePhotoButton")
            button->setComponentID (name);

        // The original is shown only while the button is held, so both the press and the release
        // have to be reported, not just a click.
        if (name == "originalButton")
            button->setReportsPressAndRelease (true);

        // A button that fails one of these tests still passes through the rest of the loop, so it
        // has bounds and a listener and can be found by name.
        const bool added = (name != "cropButton" || showsCropButton())
                        && (name != "originalButton" || showsOriginalButton())
                        && toolbarVariantShows (name);

        if (added)
            addAndMakeVisible (button);
        else
            addChildComponent (button);   // kept (and deleted) with the others, never shown

        // Runs after the button was added, because addAndMakeVisible would show it again.
        if (name == "randomizeButton" && isLayeredMode() && ! allowsRandomizeInLayeredMode())
            button->setVisible (false);

        setBoundsExpression (*button, entry.layout);

        if (name == "zoomInButton" || name == "zoomOutButton")
        {
            // Zoom clicks go straight to the canvas instead of the workspace, so the canvas has to
            // exist before the interface is built for these two buttons to be connected.
            if (canvas != nullptr)
                button->addListener (canvas);
        }
        else
        {
            button->addListener (this);
        }
    }

    buildRenderControls();

    // Style browser at the bottom, below the visible area until it is slid in.
    styleBrowser = usesCategoryBrowser() ? InterfaceCategory::createCategoryBrowser (*this)   // added, given its partner and built
                                         : StyleBrowserHooks::createStyleBrowser (*this);
    // The same object under a second type: styleBrowser for its browser operations,
    // styleBrowserComponent for bounds, order and enabling.
    styleBrowserComponent = styleBrowser;
    // The taller size needs at least two categories and none of the host kinds 2, 9 and 10: three
    // categories without a host give 170, the same three under host kind 9 give 140.
    const int browserHeight = categories.size() >= 2 && ! isHostKind (2) && ! isHostKind (9) && ! isHostKind (10) ? 170 : 140;
    // Replaces the bounds that createCategoryBrowser set. With the wide effect panel the browser
    // stops 256 short of the right edge, so at 1024 it is 768 wide and the two do not overlap when
    // both are in.
    setBoundsExpression (*styleBrowserComponent,
                         usesWideEffectPanel() ? "0, parent.height, left + parent.width - 256, top + " + juce::String (browserHeight)
                                               : "0, parent.height, left + parent.width, top + " + juce::String (browserHeight));

    // With two or more categories the browser names the current one and shows its tile selected.
    if (categories.size() >= 2)
    {
        styleBrowser->setEffectTitle (getCurrentCategoryName());
        styleBrowser->selectApplication (getCurrentCategoryIndex());
    }

    // Effect panel on the right, beyond the visible area until it is slid in.
    auto* panel = new KwColorComponent();
    fillColour (*panel, 52, 52, 52);
    panel->setComponentID ("effectControlComponent");
    effectPanel = panel;
    addAndMakeVisible (panel);
    // The wide panel runs down to the bottom edge; the other one ends at the browser's top and so
    // gets shorter when the browser slides up.
    setBoundsExpression (*panel, usesWideEffectPanel() ? "parent.width, topBar.height, left + 256, parent.height"
                                                       : "parent.width, topBar.height, left + 256, presetControlComponent.top");

    // The title bar, label, segments and tab pages belong to the panel's tree. The pointers kept
    // in members do not own them and are valid only while the panel lives.
    auto* titleBar = panel->addOwnedChild (std::make_unique<KwColorComponent>());
    fillColour (*titleBar, 77, 77, 77);
    setBoundsExpression (*titleBar, "0,0,parent.width, 30");

    effectTitleLabel = titleBar->addOwnedChild (std::make_unique<KwLabel> (juce::String(), juce::String()));
    effectTitleLabel->setFont (juce::Font (13.0f));
    effectTitleLabel->setJustificationType (juce::Justification::centred);
    effectTitleLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    setBoundsExpression (*effectTitleLabel, "0,5, parent.width, top + 23");

    tabSegmentController = titleBar->addOwnedChild (std::make_unique<KwTabSegmentController>());
    tabSegmentController->centred = false;
    setBoundsExpression (*tabSegmentController, "40, 0, parent.width, parent.height");

    mainTabController = panel->addOwnedChild (std::make_unique<KwMainTabController>());
    // Segments and pages need each other, so the link is made in both directions before
    // rebuildEffectPanel can add a tab.
    mainTabController->tabBar = tabSegmentController;
    tabSegmentController->tabController = mainTabController;
    setBoundsExpression (*mainTabController, "0, 30, left + parent.width, parent.height");
    buildLayeredEffectPanel (*panel);

    // The arrows that slide the effect panel.
    auto* hideArrow = makeArrow ("arrowRightButton", "ui_arrow-right", "Click to hide the Adjust Tab.");
    hideArrow->setComponentID ("arrowRightButton");
    // The panel starts slid out, so the arrow that hides it starts fully transparent and the one
    // that shows it opaque. At 1024 this one sits at x = 735, just left of where the panel's edge
    // (768) will be.
    hideArrow->setAlpha (0.0f);
    addAndMakeVisible (hideArrow);
    setBoundsExpression (*hideArrow, "parent.width - 256 - 33, 33, left + 41, top + 30");
    hideArrow->addListener (this);

    auto* showArrow = makeArrow ("leftArrowButton", "ui_arrow-left", "Click to show the Adjust Tab.");
    showArrow->setComponentID ("leftArrowButton");
    showArrow->setAlpha (1.0f);
    showArrow->setEnabled (true);
    addAndMakeVisible (showArrow);
    setBoundsExpression (*showArrow, "parent.width - 35, 33, left + 41, top + 30");
    showArrow->addListener (this);

    // Sub-tool bar and its inner area, behind the top bar.
    auto* subBar = new KwColorComponent();
    fillColour (*subBar, 77, 77, 77);
    subBar->setComponentID ("subToolBarComp");
    subToolBar = subBar;
    addAndMakeVisible (subBar);
    subBar->toBehind (topBar);
    const juce::String topBarHeight (topBar->getHeight());
    setBoundsExpression (*subBar, "0, " + topBarHeight + ", effectControlComponent.left, top+30");
    // Replaces the bounds set just above: the bar rests at y 0 to 30, completely covered by the 33
    // high top bar in front of it.
    setBoundsExpression (*subBar, "0, 0, effectControlComponent.left, top+30");

    subToolInside = new juce::Component ("subToolInsideControlComponent");
    addAndMakeVisible (subToolInside);
    subToolInside->toBehind (topBar);
    // The two lefts cancel out, so the right edge is the effect panel's left edge. With a top bar
    // of 33 the area lies from y = 34 to 63, below the bar.
    setBoundsExpression (*subToolInside, "0, 1+" + topBarHeight + ", left + effectControlComponent.left - left, top+29");
    buildToolTabs();

    styleBrowserComponent->toFront (false);
    interfaceBuilt = true;

    // The canvas fills the space between the sub-tool bar, the effect panel and the style browser,
    // and follows them as they move. The + 1 lets it reach one pixel under its neighbours: at 1024
    // by 768 with both panels out, its right edge is 1025 and its bottom 769.
    if (canvasComponent != nullptr)
        setBoundsExpression (*canvasComponent, "0, subToolBarComp.height + subToolBarComp.top, "
                                               "left + effectControlComponent.left - left + 1, "
                                               "top + presetControlComponent.top - top + 1");

    // Parts added since the shadow was made lie above it, so it is raised last to fall across
    // them. False leaves the keyboard focus where it is.
    shadow->toFront (false);

    // The notification check is never started from here: a product that switches notifications
    // on starts it through startNotificationCheck.

    // The pan tool, the tool held under the space bar.
    auto* pan = createPanTool();
    panTool = pan;
    toolHolder = pan;
    tools.push_back (pan);
    pan->addListener (this);
    pan->setController (this);
    pan->setTooltip ("Use this to move the image within the app.");
    // With the pan tool active from the start, a press of the space bar changes nothing until
    // another tool is chosen.
    activateTool (pan);
    showToolTabs();

    // The toolbar stays off until there is a picture, since enableInterface refuses to act without
    // one. "getPhotoButton" is not switched off here, so a photo can still be loaded.
    disableInterface();

    commandManager->setFirstCommandTarget (this);
    setWantsKeyboardFocus (true);

    // A component can take the focus only while it is showing. The canvas asks last, so it is the
    // one meant to end up with it.
    if (isShowing())
    {
        grabKeyboardFocus();

        if (canvasComponent != nullptr)
            canvasComponent->grabKeyboardFocus();
    }

    startTimer (focusCanvasId, 600);
}

// Does nothing until buildInterface has made the tab controller. The layer's beforeBuildPanel and
// afterBuildPanel calls enclose the whole change.
void GenericAppComponent::rebuildEffectPanel (Layer& layer)
{
    if (mainTabController == nullptr)
        return;

    layer.beforeBuildPanel();
    // The old tabs go before the new layer builds its pages, so pages of two layers are never
    // shown together.
    mainTabController->clearTabs();
    panelLayer = &layer;
    // A layer displayed as "Oil" is titled "ADJUST : Oil" in layered mode and plain "Oil"
    // otherwise.
    effectTitleLabel->setText (isLayeredMode() ? "ADJUST : " + layer.getTypeDisplayName() : layer.getTypeDisplayName(),
                               juce::dontSendNotification);

    layer.buildPanel();

    // Pages are read only after buildPanel has run. A layer without an editor leaves the panel
    // with no tabs.
    if (auto* editor = LayerEditor::of (layer))
        for (auto* page : editor->getPages())
            mainTabController->addTab (page);

    mainTabController->layoutTabs();
    mainTabController->selectTab (layer.getOptionTabIndex(), false);

    // The browser is matched by display name, so that name has to agree with the one the browser
    // lists.
    if (styleBrowser != nullptr)
        styleBrowser->selectEffectByName (layer.getTypeDisplayName());

    placeLayerToolBar (layer);
    showToolTabs();
    layer.afterBuildPanel();
}
