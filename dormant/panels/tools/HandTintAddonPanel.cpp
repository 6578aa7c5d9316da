/*
 * Builds the three-page control column of a hand-tint add-on and keeps a section object through
 * which the add-on refreshes or forgets it. build brackets its work with beginPanel and
 * finishPanel, adds the controls in between, and points the tab strip at the section's own page
 * number. The container owns the controls added to it, so the section holds them through pointers
 * that turn null when a control is deleted. The lookup functions at the end reach the controls
 * through the section the add-on returns.
 */
#include "dormant/panels/tools/HandTintAddonPanel.h"

#include "dormant/panels/colour/KwLabelColorPickerWithColorHistory.h"
#include "dormant/panels/tools/KwTabController.h"
#include "dormant/panels/widgets/KwBrushSizeSliders.h"
#include "dormant/panels/widgets/KwLabelSliderPro.h"
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/KwEyeDropperTool.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwLayoutComponent.h"
#include "widgets/KwThreeImageButton.h"

namespace
{
    // The add-on's handle on its built controls. SafePointer members become null when the
    // container deletes a control, so each use tests them first.
    class Section : public HandTintPanelSection
    {
    public:
        // Copies the add-on's selection into shownPage, the int the strip reads, before asking the
        // strip to update. With three pages a stored 7 becomes 2 and -1 becomes 0.
        void updateTabs() override
        {
            // The stored selection may name no page (7, -1): the strip shows one of its pages.
            shownPage = juce::jlimit (0, HandTintBrushPointListAddon::numPages - 1,
                                      HandTintBrushPointListAddon::getSelectedTool());

            if (tabs != nullptr)
                tabs->update();
        }

        void remeasure() override
        {
            if (container != nullptr)
                container->measureAndResize();
        }

        juce::String getPaletteLabelText() const override
        {
            return colourRow != nullptr && colourRow->getPaletteLabel() != nullptr
                       ? colourRow->getPaletteLabel()->getText() : juce::String();
        }

        bool hasColourRow() const override { return colourRow != nullptr; }

        // After this updateTabs still refreshes shownPage but touches no strip, and the lookups
        // for the strip and the clear button return null. The container and the colour row stay
        // reachable.
        void forgetToolControls() override
        {
            tabs = nullptr;
            clearSelection = nullptr;
        }

        // The strip holds the address of this int, so the section must outlive the strip's use of
        // it.
        int shownPage = 0;
        juce::Component::SafePointer<KwLayoutComponent> container;
        juce::Component::SafePointer<KwTabController> tabs;
        juce::Component::SafePointer<KwLabelColorPickerWithColorHistory> colourRow;
        juce::Component::SafePointer<KwThreeImageButton> clearSelection;
        std::unique_ptr<KwImageButton> ownedReset;   // shown in the strip, which owns no children
    };

    // Null when the add-on has no section or has one of another type; callers must test the
    // result.
    Section* sectionOf (HandTintBrushPointListAddon& addon)
    {
        return dynamic_cast<Section*> (addon.getPanelSection());
    }

    std::unique_ptr<KwLabel> makeLabel (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<KwLabel> (name, text);
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centredLeft);
        return label;
    }

    /** The size and opacity rows of a brush page; suffix "01" or "02". */
    void addBrushRows (KwLayoutComponent& page, HandTintBrushPointListAddon& addon, const juce::String& suffix,
                       const juce::String& sizeTip)
    {
        // Both brush pages bind to the same shared size and opacity values, so a size set while
        // painting on is also the size for painting off. The suffix keeps the component names of
        // the two pages apart.
        auto size = std::make_unique<KwProBrushSizeSlider> ("manualBrushSizeSlider" + suffix, "Brush Size");
        size->getSlider().boundFloat = &HandTintBrushPointListAddon::sharedBrushSizeValue();
        size->setRangeAndUnit (HandTintBrushPointListAddon::minimumBrushSize, HandTintBrushPointListAddon::maximumBrushSize, false);
        size->getSlider().setTooltip (sizeTip);
        size->setListener (&addon);
        // release() passes the row to the page, so the local pointer is null from here on and
        // everything needing it comes before.
        page.addStretchedRow (size.release(), false);

        auto opacity = std::make_unique<KwLabelSliderPro> ("manualBrushOpacitySlider" + suffix, "Brush Opacity");
        opacity->getSlider().boundFloat = &HandTintBrushPointListAddon::sharedBrushOpacityValue();
        opacity->setRange (0.0, 1.0, 0.0);
        opacity->getSlider().setTooltip ("Adjust the strength of the brush strokes");
        opacity->setListener (&addon);
        page.addStretchedRow (opacity.release(), false);
    }
}

void HandTintAddonPanel::build (HandTintBrushPointListAddon& addon, KwLayoutComponent& container, ColorHistoryStore& store)
{
    // The controls below are added between this call and finishPanel, which ends the build by
    // taking the finished section.
    addon.beginPanel (container);
    auto section = std::make_unique<Section>();
    section->container = &container;

    // The header (unless the tools carry their own option panels): caption, then the strip with
    // the three tools and the reset button.
    if (! addon.toolOptionPanels)
    {
        // The reset button reports to the owner's listener, not to the add-on itself.
        auto reset = HandTintBrushPointListAddon::makeResetButton();
        reset->addListener (&addon.getOwnerButtonListener());

        auto caption = makeLabel ("toolsLabel", "Brushes");
        caption->setSize (190, 23);
        caption->setTopLeftPosition (2, 0);
        // The caption shares its area with the strip, so it lets clicks through to whatever lies
        // beneath.
        caption->setInterceptsMouseClicks (false, false);
        // The raw pointer is taken before release() empties the owner, because the spacing call
        // below still has to name the row.
        auto* captionRow = caption.get();
        container.addControl (caption.release(), false);
        // The caption is 23 high, so a space of -22 takes back all but 1 of it and the strip
        // starts beside the caption instead of below it.
        container.setSpaceAfter (captionRow, -22);

        auto strip = std::make_unique<KwImageComponent> ("toolStrip");
        strip->setImage (getInterfaceImage ("tab_breaker_bar_gradient"), juce::RectanglePlacement::stretchToFit);
        auto* stripRow = strip.get();
        container.addControl (strip.release(), true);
        setBoundsExpression (*stripRow, "-3, 15, left + 251, top + 47");

        // Each expression gives x, y, right and bottom relative to the strip: "33, 3, left + 24,
        // top + 24" is a 24 by 24 square whose left edge is at 33. The reset button follows the
        // same pattern at 194.
        const std::pair<juce::Component*, const char*> stripped[] = {
            { (juce::Component*) addon.getBrushOnTool(), "33, 3, left + 24, top + 24" },
            { (juce::Component*) addon.getBrushOffTool(), "86, 3, left + 24, top + 24" },
            { (juce::Component*) addon.getEyeDropperTool(), "140, 3, left + 24, top + 24" },
        };

        // The tools belong to the layer: the strip (a plain component) shows them without owning them.
        for (auto& [tool, bounds] : stripped)
        {
            // An add-on may lack a tool; its place in the strip then stays empty and the others
            // keep their positions.
            if (tool == nullptr)
                continue;
            stripRow->addAndMakeVisible (tool);
            setBoundsExpression (*tool, bounds);
        }

        auto* resetButton = reset.release();
        stripRow->addAndMakeVisible (resetButton);
        setBoundsExpression (*resetButton, "194, 3, left + 24, top + 24");
        // The section takes ownership here because the strip would not delete the button.
        // Destroying the section deletes it, and a JUCE component leaves its parent when it is
        // destroyed.
        section->ownedReset.reset (resetButton);
        container.setSpaceBefore (stripRow, 14);
    }

    // The tab strip with one page per tool.
    auto tabs = std::make_unique<KwTabController> (0, "toolEffectTabController");
    // Replaces the strip's default source, an int shared by new strips, with this section's
    // limited copy. The section lives on the heap, so the address stays valid when its unique_ptr
    // is moved into finishPanel.
    tabs->selectionSource = &section->shownPage;
    auto* tabStrip = tabs.get();
    container.addControl (tabs.release(), false);
    // The height of 200 is provisional: the strip's update() rewrites it to the content height of
    // the selected page.
    setBoundsExpression (*tabStrip, "0, 0, left + 230, top + 200");
    // The pages must exist before tabPages is indexed below; 0 is brush-on, 1 is brush-off and 2
    // is the eye dropper, matching the selected tool's number.
    tabStrip->createTabs (HandTintBrushPointListAddon::numPages, 0, 0);
    section->tabs = tabStrip;

    auto& onPage = *tabStrip->tabPages[0];
    addBrushRows (onPage, addon, "01", {});

    // For other paint styles no row is made, so colourRow stays null, hasColourRow returns false
    // and the palette text is empty.
    if (addon.paintStyle() == 0)
    {
        auto row = std::make_unique<KwLabelColorPickerWithColorHistory> ("HandTintBrushColorPicker", "Brush Color",
                                                                         store, &addon.brushColor);
        row->listener = &addon;

        if (auto* label = row->getPaletteLabel())
            label->setText (addon.paletteName, juce::dontSendNotification);

        row->getPicker().setTooltip ("Click to choose a color to paint on your image");
        section->colourRow = row.get();
        onPage.addControl (row.release(), false);
    }

    // Rows are laid out once the page has all of them; a row added later needs another layout.
    onPage.layoutRows();

    auto& offPage = *tabStrip->tabPages[1];
    addBrushRows (offPage, addon, "02", "Increase the size of the brush strokes : keyboard ( ] )");
    offPage.layoutRows();

    // This page has no brush rows: its slider works on the shared hue variance value.
    auto& dropperPage = *tabStrip->tabPages[2];
    auto variance = std::make_unique<KwLabelSliderPro> ("hueVarianceSlider", "Color Variance");
    variance->getSlider().boundFloat = &HandTintBrushPointListAddon::sharedHueVarianceValue();
    variance->setRange (0.0, 1.0, 0.0);
    variance->getSlider().setTooltip ("Move the slider right to add similar colors to the mask or move left to reduce the amount");
    variance->setListener (&addon);
    // Two parties hear this slider: the add-on through the row's listener, and the owner through
    // the slider's own listener.
    variance->getSlider().addListener (&addon.getOwnerSliderListener());
    dropperPage.addStretchedRow (variance.release(), false);

    auto clear = std::make_unique<KwThreeImageButton> ("clearSelectionButton", "Clear Selection", false);
    clear->addListener (&addon.getOwnerButtonListener());
    // The button starts disabled, and the pointer kept in the section lets getClearSelectionButton
    // find it when its state has to change.
    clear->setEnabled (false);
    clear->setTooltip ("Remove the Color Selection mask (You can also press X in the top left corner of your image)");
    section->clearSelection = clear.get();
    auto* clearButton = clear.release();
    dropperPage.addControl (clearButton, true);
    // From x 15 with a width of 214 the button ends at 229, just inside the strip's width of 230.
    setBoundsExpression (*clearButton, "15, 0, left + 214, top + 23");
    dropperPage.layoutRows();

    // The section moves to the add-on last, when its pointers are filled in; the local section is
    // null afterwards.
    addon.finishPanel (std::move (section));
}

// Null covers two cases here and in the two lookups below: the add-on has no such section, or the
// control was never built, was forgotten or has been deleted.
KwTabController* HandTintAddonPanel::getTabController (HandTintBrushPointListAddon& addon)
{
    auto* section = sectionOf (addon);
    return section != nullptr ? section->tabs.getComponent() : nullptr;
}

KwLabelColorPickerWithColorHistory* HandTintAddonPanel::getColourRow (HandTintBrushPointListAddon& addon)
{
    auto* section = sectionOf (addon);
    return section != nullptr ? section->colourRow.getComponent() : nullptr;
}

KwThreeImageButton* HandTintAddonPanel::getClearSelectionButton (HandTintBrushPointListAddon& addon)
{
    auto* section = sectionOf (addon);
    return section != nullptr ? section->clearSelection.getComponent() : nullptr;
}
