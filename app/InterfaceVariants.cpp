// The builder's variants that this product leaves off: the plug-in hosts' save button, the render
// controls and the tool tabs (the tool strip above the effect panel).

#include "app/GenericAppComponent.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "canvas/KwPanTool.h"
#include "dormant/panels/tools/KwToolTabController.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCheckbox.h"
#include "widgets/KwRoundRectangleButton.h"

namespace
{
/** A colour in the widget kit's 32-bit form: alpha in the lowest byte, then red, green, blue. */
juce::Colour kitColour (std::uint32_t value)
{
    // For example, 0xD4C34FFF gives red 0x4F, green 0xC3, blue 0xD4 and alpha 0xFF.
    return juce::Colour ((juce::uint8) (value >> 8), (juce::uint8) (value >> 16), (juce::uint8) (value >> 24),
                         (juce::uint8) value);
}

KwRoundRectangleButton::Look kitLook (int corner, std::uint32_t outline, std::uint32_t pressedOutline,
                                      std::uint32_t fill, std::uint32_t pressedFill)
{
    KwRoundRectangleButton::Look look;
    look.cornerSize = corner;
    look.outline = kitColour (outline);
    look.pressedOutline = kitColour (pressedOutline);
    look.fill = kitColour (fill);
    look.pressedFill = kitColour (pressedFill);
    return look;
}

/** The save button's tooltip of the host kinds that replace it, in the order they are asked. */
struct HostSaveButton { int kind; int corner; const char* tooltip; };

const HostSaveButton hostSaveButtons[] =
{
    { 2, 0, "Apply your image back to Host." },
    { 9, 0, "Apply your image back to Host." },
    { 10, 0, "Apply your image back to Host." },
    { 4, 1, "Apply your image back to Lightroom." },
    { 3, 1, "Apply your image back to Aperture." },
    { 8, 1, "Apply your image back to Photos." },
};

/** The toolbar buttons the tool tabs move, with their offsets from the middle, in order. */
struct MovedButton { const char* name; int offset; };

const MovedButton toolTabButtons[] =
{
    { "cropButton", 320 }, { "zoomInButton", 260 }, { "undoButton", 200 },
    { "redoButton", 140 }, { "zoomOutButton", 80 }, { "originalButton", 20 },
};
}

// The photo and crop buttons appear for host kinds 0 and 7 only; other names are shown for every
// kind.
bool GenericAppComponent::toolbarVariantShows (const juce::String& name)
{
    if (name == "getPhotoButton" || name == "cropButton")
        return isHostKind (0) || isHostKind (7);

    return true;
}

// Builds at most one button, for the first row whose kind matches, and returns true. False means
// that no row matched and nothing was added.
bool GenericAppComponent::buildHostSaveButton()
{
    for (const auto& host : hostSaveButtons)
    {
        if (! isHostKind (host.kind))
            continue;

        auto* button = new KwRoundRectangleButton ("savePhotoButton", "Apply to Photo", host.tooltip,
                                                   kitLook (host.corner, 0xD4C34FFF, 0x818181FF, 0x272727FF, 0x313131FF));
        addAndMakeVisible (button);
        setBoundsExpression (*button, "15, 5, left + 130, top + 24");
        button->addListener (this);
        return true;
    }

    return false;
}

// Adds the checkbox for manual rendering and the Render button beside it, chaining their positions
// from the save button. With that button at 15 to 145, the checkbox spans 165 to 195 and the
// Render button 200 to 275.
void GenericAppComponent::buildRenderControls()
{
    if (! showsRenderControls())
        return;

    // Without settings the mode is automatic.
    const bool manual = settings != nullptr
        && settings->getBoolValue (SettingsKeys::manualRedraw, SettingsKeys::defaultManualRedraw);

    auto* checkbox = new KwCheckbox ("renderingModeCheckbox", {}, this);
    // The Render button's expression below refers to the checkbox by this name.
    checkbox->setComponentID ("renderingModeCheckbox");
    checkbox->setBoxImages (getInterfaceImage ("icon_Mtab_unlock"), getInterfaceImage ("icon_Mtab_lock"));
    checkbox->getCaptionLabel().setColour (juce::Label::textColourId, juce::Colour (154, 155, 157));
    checkbox->getBox().setTooltip ("Controls how rendering is handled. Automatically render when you make a change "
                              "or manual updating by hitting the 'Render' button.");
    checkbox->setChecked (manual);
    addAndMakeVisible (checkbox);
    setBoundsExpression (*checkbox, "savePhotoButton.right + 20, 4, left + 30, top + 24");

    auto* renderButton = new KwRoundRectangleButton ("renderButton", "Render", "Render the project. (Ctrl/Cmd R)",
                                                     kitLook (3, 0x454545FF, 0x818181FF, 0xD4C34FFF, 0x3B3B3BFF));
    // Added hidden, then shown only if the stored mode is manual.
    addChildComponent (renderButton);
    setBoundsExpression (*renderButton, "renderingModeCheckbox.right + 5, 6, left + 75, top + 20");
    renderButton->addListener (this);
    renderButton->setVisible (manual);
}

void GenericAppComponent::buildToolTabs()
{
    if (! usesToolTabs() || subToolBar == nullptr || subToolInside == nullptr)
        return;

    // Shifts the whole row: the render controls push it 60 pixels right, one step between
    // neighbouring buttons. With a parent 1000 wide and 140 here, cropButton starts at 475 - 320 +
    // 140 = 295 and originalButton at 595.
    const juce::String middle (showsRenderControls() ? 200 : 140);
    // Buttons that this toolbar does not have are skipped.
    for (const auto& moved : toolTabButtons)
        if (auto* button = findControl (moved.name))
            setBoundsExpression (*button, "(parent.width / 2 - 25) - " + juce::String (moved.offset) + " + " + middle
                                              + ", 1, left + 50, top + 30");

    // The height is written into the expressions as a number, so they do not follow a later change
    // of the top bar; showToolTabs() builds the subToolBar expression again for that reason.
    const juce::String topBarHeight (findControl ("topBar") != nullptr ? findControl ("topBar")->getHeight() : 33);
    setBoundsExpression (*subToolBar, "0, " + topBarHeight + ", effectControlComponent.left, top+30");
    subToolBar->setVisible (true);
    // The left terms cancel out, so this ends at the same right edge as subToolBar but starts 50
    // pixels in.
    setBoundsExpression (*subToolInside, "50, " + topBarHeight + ", left + effectControlComponent.left - left, top+30");
    subToolInside->setVisible (true);

    KwToolTabWorkspace services;
    // The callbacks capture this and read the workspace when called, so the strip sees the tools
    // and current tool of that moment. The workspace must outlive them.
    services.sharedTools = [this]
    {
        std::vector<KwTool*> shared;
        for (auto* tool : tools)
            if (auto* kwTool = dynamic_cast<KwTool*> (tool))
                shared.push_back (kwTool);
        return shared;
    };
    // Null when there is no current tool or it is not a KwTool.
    services.currentTool = [this] { return dynamic_cast<KwTool*> (currentTool); };
    services.activateTool = [this] (KwTool* tool) { activateTool (tool); };

    auto strip = std::make_unique<KwToolTabController> (layerStack, std::move (services));
    subToolInside->addAndMakeVisible (*strip);
    setBoundsExpression (*strip, "4, 0, left + parent.width, top + parent.height");
    // The pointer is taken before the move gives ownership to variantComponents. Once set, it also
    // switches createPanTool() to its tool-tab branch.
    toolTabStrip = strip.get();
    variantComponents.push_back (std::move (strip));
}

// The result depends on buildToolTabs() having run first. With a strip, the pan tool is kept in
// variantComponents and is neither added as a child nor positioned here; otherwise it becomes a
// visible child of the workspace.
KwPanTool* GenericAppComponent::createPanTool()
{
    if (toolTabStrip != nullptr)
    {
        const auto active = getInterfaceImage ("tool_move_active");
        auto pan = std::make_unique<KwPanTool> ("panTool", getInterfaceImage ("tool_move"), active, active);
        auto* raw = pan.get();
        variantComponents.push_back (std::move (pan));
        return raw;
    }

    auto* pan = new KwPanTool ("panTool", getInterfaceImage ("tool_pan-clear"), getInterfaceImage ("tool_pan-hover"),
                               getInterfaceImage ("tool_pan-down"));
    addAndMakeVisible (pan);
    // In a parent 1000 wide the left edge is 307 - 62 + 165 + 60 = 470.
    setBoundsExpression (*pan, "(parent.width - 256 - 130)/2 - 62 + 165 + 60, 1, left + 50, top + 30");
    return pan;
}

void GenericAppComponent::showToolTabs()
{
    // The cast also yields null for a null pointer, so nothing happens unless the strip was built.
    // A strip exists only if buildToolTabs() found both subToolBar and subToolInside, which are
    // used below without a check.
    auto* strip = dynamic_cast<KwToolTabController*> (toolTabStrip);
    if (strip == nullptr)
        return;

    const juce::String topBarHeight (findControl ("topBar") != nullptr ? findControl ("topBar")->getHeight() : 33);
    setBoundsExpression (*subToolBar, "0, " + topBarHeight + ", effectControlComponent.left, top+30");
    subToolBar->setVisible (true);
    subToolInside->setVisible (true);
    strip->setVisible (true);
    strip->rebuild (true);
}
