/*
 * Runs a tool bar: one button per registered tool, a separator and an area showing the current
 * tool's option panel. Tools are registered first, then buildPanel creates the bar; a tool added
 * later gets its button at the next buildPanel. Records and buttons are parallel lists matched by
 * index, and each button carries its index as its name. A click on another tool selects it, while
 * a click on the current one switches it on or off.
 */
#include "dormant/panels/tools/KwToolLayoutController.h"

#include "canvas/KwTool.h"
#include "dormant/panels/tools/ToolStripGeometry.h"
#include "layers/LayerCallback.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwWorkspaceController.h"

KwToolLayoutController::KwToolLayoutController (const juce::String& name)
    : KwComponent (name)
{
}

KwToolLayoutController::~KwToolLayoutController()
{
    // The panel belongs to its record, so it leaves the tool area before the records go.
    // currentTool points into the records and is cleared before they are deleted.
    releaseShownPanel();
    toolButtons.clear();
    currentTool = nullptr;
    toolDescriptors.clear();
    deleteOwnedChildren();
}

juce::Image KwToolLayoutController::createSeparatorImage()
{
    static const juce::Colour columns[4] { { 55, 54, 54 }, { 45, 43, 43 }, { 70, 70, 70 }, { 78, 78, 78 } };

    // The image is created uncleared, which is fine because each pixel is written: every row
    // repeats the four column colours, from (55, 54, 54) at x 0 to (78, 78, 78) at x 3.
    juce::Image image (juce::Image::RGB, 4, 38, false);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelAt (x, y, columns[x]);

    return image;
}

void KwToolLayoutController::addToolDescriptor (std::unique_ptr<KwToolLayoutComponent> descriptor)
{
    if (descriptor != nullptr)
        toolDescriptors.push_back (std::move (descriptor));
}

void KwToolLayoutController::addTool (const juce::String& name, std::unique_ptr<juce::Component> optionPanel, KwTool* tool)
{
    // Without a tool the pictures stay null images, which measure 0 by 0 when the bar is laid out.
    juce::Image normal, over, down;

    if (tool != nullptr)
    {
        normal = tool->getNormalImage();
        over = tool->getOverImage();
        down = tool->getDownImage();
    }

    addToolDescriptor (std::make_unique<KwToolLayoutComponent> (name, normal, over, down, std::move (optionPanel), tool));
}

// Does nothing when there is no workspace or it is not a LayerCallback. A null tool is passed on,
// which is how toggleCurrentTool switches the current tool off.
void KwToolLayoutController::activate (KwTool* tool)
{
    if (auto* workspace = dynamic_cast<LayerCallback*> (KwWorkspaceController::getInstance()))
        workspace->activateTool (tool);
}

void KwToolLayoutController::applyLook (KwImageButton& button, const KwToolLayoutComponent& descriptor, Look look)
{
    // A selected tool swaps two pictures: it rests on its down image and shows the normal one
    // while pressed. The over image is the same in both looks.
    const bool selected = look == Look::selected;
    const auto& normal = selected ? descriptor.downImage : descriptor.normalImage;
    const auto& down = selected ? descriptor.normalImage : descriptor.downImage;

    button.setImages (false, true, true,
                      normal, 0.9f, juce::Colours::transparentBlack,
                      descriptor.overImage, 1.0f, juce::Colours::transparentBlack,
                      down, 1.0f, juce::Colours::transparentBlack,
                      0.0f);
}

// Null only while the bar has no buttons. A record that has no button of its own, such as one
// added after the last buildPanel, gets the first button.
KwImageButton* KwToolLayoutController::buttonOf (const KwToolLayoutComponent* descriptor) const
{
    if (toolButtons.empty())
        return nullptr;

    for (size_t i = 0; i < toolDescriptors.size() && i < toolButtons.size(); ++i)
        if (toolDescriptors[i].get() == descriptor)
            return toolButtons[i];

    return toolButtons.front();
}

void KwToolLayoutController::releaseShownPanel()
{
    // removeAllChildren detaches without deleting, so the panel stays alive in its record and can
    // be shown again.
    if (currentToolArea != nullptr)
        currentToolArea->removeAllChildren();
}

void KwToolLayoutController::buildPanel()
{
    if (inside != nullptr)
    {
        // The panel must come out while currentToolArea still points to a live component. The old
        // bar is deleted at the end of this block, and the pointers into it are cleared with it.
        releaseShownPanel();
        std::unique_ptr<KwComponent> old (inside);
        removeChildComponent (old.get());
        inside = nullptr;
        currentToolArea = nullptr;
        toolButtons.clear();   // they went with the old bar
    }

    if (toolDescriptors.empty())
        return;

    // currentToolArea is null here, so selectTool only records the first tool as current and does
    // not activate it. On a rebuild the earlier choice is kept.
    if (currentTool == nullptr)
        selectTool (toolDescriptors.front().get());

    inside = addOwnedChild (std::make_unique<KwComponent> (juce::String()));
    inside->setComponentID ("insideComponent");

    auto* mainTools = inside->addOwnedChild (std::make_unique<KwComponent> (juce::String()));
    mainTools->setComponentID ("mainToolsComponent");
    // A temporary size; the width and height are set again below once the layout is known.
    mainTools->setSize (1000, 50);

    // Both lists follow the order of the records, so layout.buttons[i] belongs to
    // toolDescriptors[i]. A record without an option panel counts as 0 wide.
    std::vector<juce::Point<int>> pictureSizes;
    std::vector<int> panelWidths;
    for (const auto& descriptor : toolDescriptors)
    {
        pictureSizes.emplace_back (descriptor->normalImage.getWidth(), descriptor->normalImage.getHeight());
        panelWidths.push_back (descriptor->optionPanel != nullptr ? descriptor->optionPanel->getWidth() : 0);
    }

    const auto layout = layoutToolBar (pictureSizes, panelWidths);

    for (size_t i = 0; i < toolDescriptors.size(); ++i)
    {
        const auto& descriptor = *toolDescriptors[i];
        // The name is the index as text: the third button is "2", which buttonClicked turns back
        // into 2.
        auto* button = mainTools->addOwnedChild (std::make_unique<KwImageButton> (juce::String ((int) i)));
        button->setBounds (layout.buttons[i]);

        if (descriptor.tool != nullptr)
            button->setTooltip (descriptor.tool->getTooltip());

        // descriptor is a reference to the stored record, so comparing its address with
        // currentTool identifies the current one.
        applyLook (*button, descriptor, &descriptor == currentTool ? Look::selected : Look::unselected);
        button->addListener (this);
        toolButtons.push_back (button);
    }

    mainTools->setBounds (0, 0, layout.toolsWidth, getHeight());

    auto* separator = inside->addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
    separator->setImage (createSeparatorImage(), juce::RectanglePlacement::stretchToFit);
    separator->setBounds (layout.separator);

    // A plain container: it shows the current record's panel without owning it.
    currentToolArea = inside->addOwnedChild (std::make_unique<juce::Component> (juce::String()));
    currentToolArea->setComponentID ("currentToolComponent");
    // With areaX 120 and areaWidth 300 this gives "120, 0, left + 300, top + parent.height", so
    // the area keeps its width and follows the bar's height.
    setBoundsExpression (*currentToolArea, juce::String::formatted ("%d, 0, left + %d, top + parent.height",
                                                                    layout.areaX, layout.areaWidth));

    if (currentTool != nullptr && currentTool->optionPanel != nullptr)
    {
        auto& panel = *currentTool->optionPanel;
        currentToolArea->addAndMakeVisible (panel);
        panel.setTopLeftPosition (0, 0);
    }

    // The left edge is tied to the parent's middle: in a parent 800 wide an offset of 200 puts it
    // at x 200, and it moves when the parent is resized.
    setBoundsExpression (*inside, juce::String::formatted ("(parent.width / 2) - %d, 0, left + %d, top + parent.height",
                                                           layout.insideOffset, layout.insideWidth));
}

// Makes another record current; a null or already current one changes nothing. Before the bar
// exists only the choice is stored, with no panel shown and no tool activated.
void KwToolLayoutController::selectTool (KwToolLayoutComponent* descriptor)
{
    if (descriptor == nullptr || descriptor == currentTool)
        return;

    if (currentTool != nullptr)
    {
        // The old button gets its unselected look while currentTool still names the old record.
        if (auto* button = buttonOf (currentTool))
            applyLook (*button, *currentTool, Look::unselected);

        currentTool->selected = false;
    }

    currentTool = descriptor;
    descriptor->selected = true;

    if (currentToolArea == nullptr)
        return;

    // Must come before the new panel is added, or both panels would sit in the area together.
    releaseShownPanel();

    if (descriptor->optionPanel != nullptr)
    {
        currentToolArea->addAndMakeVisible (*descriptor->optionPanel);
        descriptor->optionPanel->setTopLeftPosition (0, 0);
    }

    activate (descriptor->tool);

    if (auto* button = buttonOf (descriptor))
        applyLook (*button, *descriptor, Look::selected);

    // toggleCurrentTool may have hidden the area for the previous tool.
    currentToolArea->setVisible (true);
}

// The tool's own isActive() decides the direction, not the record's selected flag, which stays
// true while the tool is switched off. A record without a tool always takes the second branch, so
// its area is shown.
void KwToolLayoutController::toggleCurrentTool()
{
    if (currentTool == nullptr)
        return;

    auto* button = buttonOf (currentTool);

    if (currentTool->tool != nullptr && currentTool->tool->isActive())
    {
        if (button != nullptr)
            applyLook (*button, *currentTool, Look::unselected);

        activate (nullptr);

        if (currentToolArea != nullptr)
            currentToolArea->setVisible (false);
    }
    else
    {
        if (button != nullptr)
            applyLook (*button, *currentTool, Look::selected);

        activate (currentTool->tool);

        if (currentToolArea != nullptr)
            currentToolArea->setVisible (true);
    }
}

void KwToolLayoutController::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // getIntValue gives 0 for a name without a leading number. The range check ignores an index
    // beyond the registered records.
    const int index = button->getName().getIntValue();
    if (index < 0 || index >= (int) toolDescriptors.size())
        return;

    auto* descriptor = toolDescriptors[(size_t) index].get();

    if (descriptor == currentTool)
        toggleCurrentTool();
    else
        selectTool (descriptor);
}
