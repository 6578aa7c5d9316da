/*
 * Shows the colours of a ColorHistoryStore as clickable swatches and passes the user's choices to
 * an owner. The store is the one source of colours: swatches read their entries by index whenever
 * update runs, be it after a click, setColors or a store notification. Button clicks arrive at
 * buttonClicked, which tells the buttons apart by component name. Saving runs from the load
 * button's pop-over to a naming dialog and then to nameEntered. createSwatches and addButtons must
 * run before there is anything to click.
 */
#include "dormant/panels/colour/ColorHistoryComponent.h"

#include "dormant/panels/colour/KwColorButtons.h"
#include "dormant/panels/colour/PaletteSaving.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwImageButton.h"

ColorHistoryComponent::ColorHistoryComponent (const juce::String& name, ColorHistoryStore& s, ColorHistoryComponentCallback* o)
    : KwComponent (name), paletteFolder (PaletteSaving::paletteFolder()), store (s), owner (o)
{
    store.setListener (this);
}

ColorHistoryComponent::~ColorHistoryComponent()
{
    // The store outlives the component: it must not call a deleted listener. Another widget that
    // took the store over since stays its listener.
    if (store.getListener() == this)
        store.setListener (nullptr);
    // The pop-over calls back into this component and was opened from loadButton, so it goes
    // first. The listeners come off next, while the plain pointers in buttons still point at
    // living children.
    popover.reset();
    for (auto* b : buttons)
        b->removeListener (this);
    deleteOwnedChildren();
}

void ColorHistoryComponent::createSwatches (int count, int columns, int cellSize)
{
    // Guards the modulo and division below against a column count of 0. With 9 columns and cells
    // of 20, swatch 10 lands at x 20, y 20 and is 18 wide, leaving a 2-pixel gap.
    columns = juce::jmax (1, columns);
    for (int i = 0; i < count; ++i)
    {
        const auto c = storeColour (i);
        auto* swatch = addOwnedChild (std::make_unique<KwColorButton> ("colorButton" + juce::String (i), KwColorPicker::fromBytes (c),
                                                                       c[0] == 0 ? juce::Colours::transparentBlack : juce::Colours::black));
        swatch->setBounds ((i % columns) * cellSize, (i / columns) * cellSize, cellSize - 2, cellSize - 2);
        swatch->addListener (this);
        swatches.push_back (swatch);
        buttons.push_back (swatch);
    }
}

void ColorHistoryComponent::addButtons (juce::Rectangle<int> loadArea, juce::Rectangle<int> addArea, juce::Rectangle<int> removeArea)
{
    const auto make = [this] (const char* name, const char* normalName, const char* downName, juce::Rectangle<int> area)
    {
        auto button = std::make_unique<KwImageButton> (name);
        const auto normal = getInterfaceImage (normalName), down = getInterfaceImage (downName);
        button->setImages (false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
        auto* added = addOwnedChild (std::move (button));
        added->setBounds (area);
        added->addListener (this);
        buttons.push_back (added);
        return added;
    };
    loadButton = make ("loadColorButton", "butn_arrow_menu", "butn_arrow_menu_down", loadArea);
    make ("addColorButton", "tool_M_add", "tool_M_add_down", addArea);
    removeButton = make ("removeColorButton", "tool_M_delete", "tool_M_delete_down", removeArea);
}

ColorWord ColorHistoryComponent::storeColour (int index) const
{
    const auto colours = store.getColors();
    // An index past the stored colours yields a default ColorWord, so there may be more swatches
    // than colours.
    return juce::isPositiveAndBelow (index, (int) colours.size()) ? colours[(size_t) index] : ColorWord {};
}

void ColorHistoryComponent::setColors (const std::vector<ColorWord>& colours)
{
    store.setColors (colours);
    update();
}

void ColorHistoryComponent::update()
{
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        const auto c = storeColour ((int) i);
        swatches[i]->setColours (KwColorPicker::fromBytes (c), c[0] == 0 ? juce::Colours::transparentBlack : juce::Colours::black);
    }
    repaint();
}

void ColorHistoryComponent::showPaletteList()
{
    (new KwColorPaletteList (paletteFolder))->showPalettes (this);
}

void ColorHistoryComponent::savePalette (const juce::String& name)
{
    PaletteSaving::savePalette (paletteFolder, name, store.getColors());
}

void ColorHistoryComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    const auto name = button->getName();
    // The match is case-sensitive: "colorButton7" matches, while "loadColorButton" has a capital C
    // and goes on to the later branches. The digits after the prefix are the swatch's index in the
    // store.
    if (name.contains ("colorButton"))
    {
        const int index = name.replace ("colorButton", "").getIntValue();
        update();
        if (owner != nullptr)
            owner->colourChosen (PackedColour::fromBytes (storeColour (index)));
        if (removeButton != nullptr)
            removeButton->setEnabled (true);
    }
    else if (name == "addColorButton")
    {
        if (owner != nullptr)
            owner->addCurrentColour();
        if (removeButton != nullptr)
            removeButton->setEnabled (true);
    }
    else if (name == "removeColorButton")
    {
        if (owner != nullptr)
            owner->removeCurrentColour();
        // Remove stays off until a swatch click or an add enables it again.
        removeButton->setEnabled (false);
    }
    else if (name == "loadColorButton")
    {
        // Each click builds a new pop-over, and the assignment destroys the previous one. The
        // order of the addItem calls fixes the indices that popoverItemChosen tests.
        popover = std::make_unique<KwPopoverComboBox> ("popoverBox", 125, 200, true);
        popover->callback = this;
        popover->addItem ("Load Palette");
        popover->addItem ("Save Palette");
        popover->showPopover (loadButton);
    }
}

void ColorHistoryComponent::popoverItemChosen (KwPopoverComboBox*, int index)
{
    if (index == 0)
        showPaletteList();
    else if (index == 1)
        new KwNamingDialog ("saveDialog", this, "Save Color Palette");
}

void ColorHistoryComponent::popoverDismissed (KwPopoverComboBox*) {}

void ColorHistoryComponent::nameEntered (juce::String name, KwNamingDialog*)
{
    // The colours are taken from the store now, not when the dialog opened, so changes made in
    // between are saved too.
    savePalette (name);
}
