/*
 * Puts the two point-list brushes, a reset button and optional size and opacity rows into a
 * layer's effect panel, and stores the brush settings. Size and opacity live in shared values;
 * panelSize and panelOpacity are the panel's copies, which refreshControls renews. Slider changes
 * are written to the shared values first, then controlChanged passes them to both tools and
 * updates the rows. The selected tool follows activations only while panelBuilt is true.
 * releaseTools undoes the panel before the base class gives up the tools.
 */
#include "dormant/tools/addons/BrushPointListAddonEffectUI.h"

#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/addons/AddonControlRelay.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwLayoutComponent.h"

#include <cmath>

BrushPointListAddonEffectUI::BrushPointListAddonEffectUI() = default;

BrushPointListAddonEffectUI::~BrushPointListAddonEffectUI()
{
    // The relay belongs to the base class and is therefore still alive here, while the button is
    // about to be destroyed.
    if (resetButton != nullptr && relay != nullptr)
        resetButton->removeListener (relay.get());
}

void BrushPointListAddonEffectUI::createTools (Layer* layer)
{
    (void) layer;   // the tools belong to the owner

    // Both attach and buildPanel come through here, in either order, so whichever runs first
    // builds the tools and the other finds them.
    if (brushOnTool != nullptr)
        return;

    buildTools (0.2f);
    // The listener is what brings activationChanged here, which keeps selectedTool up to date.
    brushOnTool->setSecondListener (this);
    brushOffTool->setSecondListener (this);
}

void BrushPointListAddonEffectUI::attach (Layer* layer)
{
    if (suppressTools)
        return;

    createTools (layer);
    // Unlike the base class, no per-tool option panels are built, so toolPanels stays empty and
    // applySharedSize passes over it.
    handToolsToOwner();
    applySizeAndOpacity();
}

void BrushPointListAddonEffectUI::loadState (const KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    // A stored size outside the sliders' range (or not a number) would build an absurd brush.
    const auto size = set.getDoubleValue ("HandTintBrushBrushSize", 120.0);
    // The finite test is needed besides the limits, because NaN fails each comparison in jlimit
    // and would pass through. A stored 900 becomes 250, 1 becomes 5 and NaN becomes 120.
    setSharedBrushSize (std::isfinite (size) ? juce::jlimit (minimumBrushSize, maximumBrushSize, (float) size) : 120.0f);
    KwStroke::setDefaultOpacity ((float) set.getDoubleValue ("HandTintBrushBrushOpacity", 1.0));
    selectedTool = set.getIntValue ("HandTintBrushSelectedTool", 0);
}

void BrushPointListAddonEffectUI::saveState (KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    // The three keys must match those in loadState, which falls back to its defaults for a key it
    // cannot find.
    set.setValue ("HandTintBrushBrushSize", KwPropertySet::formatDouble (getSharedBrushSize()));
    set.setValue ("HandTintBrushBrushOpacity", KwPropertySet::formatDouble (KwStroke::getDefaultOpacity()));
    set.setIntValue ("HandTintBrushSelectedTool", selectedTool);
}

void BrushPointListAddonEffectUI::applySizeAndOpacity()
{
    for (auto* tool : { brushOnTool, brushOffTool })
    {
        if (tool == nullptr)
            continue;

        tool->setBrushSize (getSharedBrushSize());
        tool->setBrushOpacity (KwStroke::getDefaultOpacity());
        // Told last, when the tool already has its new size and opacity.
        tool->viewChanged();
    }
}

void BrushPointListAddonEffectUI::controlChanged (const juce::String& controlName, const juce::var& value)
{
    (void) value;
    // Runs for whatever control is named, so both tools have the shared values before anything
    // else happens. This override does not call the base version, so the mask panel's control
    // names have no effect here.
    applySizeAndOpacity();

    if (controlName == "resetToolButton")
    {
        strokes.clear();
        publishMask();

        // The tools hold points of their own, which are cleared along with the recorded strokes.
        for (auto* tool : { brushOnTool, brushOffTool })
            if (tool != nullptr)
                tool->clearPoints();
    }

    refreshControls();
}

void BrushPointListAddonEffectUI::activationChanged (KwTool* tool, bool active)
{
    if (tool == nullptr || ! active)
        return;

    // While buildPanel runs, activating a tool must not overwrite the selection that loadState
    // restored and that buildPanel is about to apply.
    if (panelBuilt)
    {
        if (tool->getName() == "brushOnTool")
            selectedTool = 0;
        else if (tool->getName() == "brushOffTool")
            selectedTool = 1;
    }

    // Goes through the owner instead of calling controlChanged here directly, with the tool's name
    // as the control name and an empty value.
    if (owner != nullptr)
        owner->controlChanged (tool->getName(), {});
}

bool BrushPointListAddonEffectUI::keyPressed (const juce::KeyPress& key)
{
    const auto c = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());

    if (c == 'B' || c == 'O' || c == 'E')
    {
        // B and O choose the painting brush and E the erasing one, in either case of the letter.
        // The key is reported as unhandled even when the tool was switched.
        auto* tool = c == 'E' ? brushOffTool : brushOnTool;

        if (tool != nullptr && ! tool->isActive() && owner != nullptr && owner->getCallback() != nullptr)
            owner->getCallback()->activateTool (tool);

        return false;
    }

    float size = getSharedBrushSize();

    if (c == '[')
    {
        if (size <= 0.0f)
            return false;
        // Steps by 25 within 5 and 250: 120 goes to 95, and 20 stops at 5.
        size = juce::jmax (minimumBrushSize, size - 25.0f);
    }
    else if (c == ']')
    {
        if (size >= maximumBrushSize)
            return false;
        size = juce::jmin (maximumBrushSize, size + 25.0f);
    }
    else
    {
        return false;
    }

    setSharedBrushSize (size);
    applySharedSize();
    refreshControls();
    return true;
}

//==============================================================================
void BrushPointListAddonEffectUI::buildPanel (KwLayoutComponent& container, PanelRows rows)
{
    // The panel can be built before attach has run, so the tools are made here if needed.
    createTools (owner);
    panelBuilt = false;

    if (owner == nullptr || brushOnTool == nullptr || brushOffTool == nullptr)
        return;

    if (relay == nullptr)
        relay = std::make_unique<AddonControlRelay> (owner);

    // Rebuilding replaces the button but keeps the relay, so the old button lets go of it first.
    if (resetButton != nullptr)
        resetButton->removeListener (relay.get());

    resetButton = std::make_unique<KwImageButton> ("resetToolButton");
    const auto resetNormal = getInterfaceImage ("icon_Mtab_reset");
    const auto resetDown = getInterfaceImage ("icon_Mtab_reset_active");
    // The normal picture also serves for the mouse-over state, and the transparent overlay colours
    // leave the pictures untinted.
    resetButton->setImages (false, true, true,
                            resetNormal, 1.0f, juce::Colours::transparentBlack,
                            resetNormal, 1.0f, juce::Colours::transparentBlack,
                            resetDown, 1.0f, juce::Colours::transparentBlack);
    resetButton->setTooltip ("Reset all paint strokes");
    resetButton->addListener (relay.get());

    auto* caption = new KwLabel ("toolsLabel", "Brushes");
    caption->setFont (juce::Font (12.0f, juce::Font::plain));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setJustificationType (juce::Justification::centredLeft);
    caption->setInterceptsMouseClicks (false, false);
    caption->setBounds (2, 0, 190, 23);
    container.addControl (caption, false);
    container.setSpaceAfter (caption, -22);

    // The strip belongs to the container; the add-on keeps only a way to take its tools back.
    auto* strip = new KwImageComponent ("brushToolStrip");
    strip->setImage (getInterfaceImage ("tab_breaker_bar_gradient"), juce::RectanglePlacement::stretchToFit);
    container.addControl (strip, true);
    setBoundsExpression (*strip, "-3, 15, left + 251, top + 47");
    container.setSpaceBefore (strip, 14);

    // The strip becomes the parent of the tools and the button but does not own them:
    // juce::Component does not delete its children. The expressions replace the bounds set in
    // buildTools and put the three at 62, 114 and 167, each 24 wide.
    strip->addAndMakeVisible (*brushOnTool);
    setBoundsExpression (*brushOnTool, "62, 3, left + 24, top + 24");
    strip->addAndMakeVisible (*brushOffTool);
    setBoundsExpression (*brushOffTool, "114, 3, left + 24, top + 24");
    strip->addAndMakeVisible (*resetButton);
    setBoundsExpression (*resetButton, "167, 3, left + 24, top + 24");

    // Set before the rows go in, so the panel's copies already hold the shared values when the
    // rows are shown.
    panelSize = getSharedBrushSize();
    panelOpacity = KwStroke::getDefaultOpacity();

    if (rows.sizeRow != nullptr)
    {
        // The pointer is noted before release() passes the row to the container, because the
        // unique_ptr is null afterwards.
        sizeRow = rows.sizeRow.get();
        container.addStretchedRow (rows.sizeRow.release(), false);
    }

    if (rows.opacityRow != nullptr)
    {
        opacityRow = rows.opacityRow.get();
        container.addStretchedRow (rows.opacityRow.release(), false);
    }

    refreshControls();
    applySizeAndOpacity();

    // Any selectedTool other than 0 means the erasing brush. The flag is raised after this call,
    // so that activations count as the user's choice only from then on.
    owner->setActiveTool (selectedTool != 0 ? brushOffTool : brushOnTool);
    panelBuilt = true;
}

void BrushPointListAddonEffectUI::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;

    // Reads panelSize and not the slider, so the row must have written the new value there before
    // this is called. The shared value is stored before controlChanged, whose refreshControls
    // would otherwise put the old size back into panelSize.
    if (slider->getName() == "manualBrushSizeSlider02")
        setSharedBrushSize (juce::jlimit (minimumBrushSize, maximumBrushSize, panelSize));
    else if (slider->getName() == "manualBrushOpacitySlider02")
        KwStroke::setDefaultOpacity (juce::jlimit (0.0f, 1.0f, panelOpacity));

    controlChanged (slider->getName(), slider->getValue());
}

void BrushPointListAddonEffectUI::buttonClicked (juce::Button* button)
{
    if (button != nullptr)
        controlChanged (button->getName(), {});
}

void BrushPointListAddonEffectUI::refreshControls()
{
    // The copies are renewed before the rows update, otherwise the rows would redraw the previous
    // values.
    panelSize = getSharedBrushSize();
    panelOpacity = KwStroke::getDefaultOpacity();

    for (auto* row : { sizeRow.getComponent(), opacityRow.getComponent() })
        if (row != nullptr)
            row->update();
}

void BrushPointListAddonEffectUI::releaseTools()
{
    // Lowered first, so that activations during the release leave selectedTool as the user set it.
    panelBuilt = false;
    sizeRow = nullptr;
    opacityRow = nullptr;

    if (resetButton != nullptr && relay != nullptr)
        resetButton->removeListener (relay.get());

    // The button goes while the relay still exists, and the base class then drops the tools. The
    // relay is kept for the next buildPanel.
    resetButton.reset();
    BrushPointListAddon::releaseTools();
}
