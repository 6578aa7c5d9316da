/*
 * Keeps three things in step: the owner's bound colour, the picker chip and the grid of swatches
 * read from the store. Clicks and picker changes write the bound colour or alter the store, then
 * report to the owner. Store changes come back through colorHistoryChanged, and update() pulls the
 * current colour and swatches into view. Saving and loading run through separate dialogs that
 * answer later, in nameEntered and paletteChosen. The child components are reached by raw
 * pointers, which stay valid until the destructor deletes the children.
 */
#include "dormant/panels/colour/KwLabelColorPickerWithColorHistory.h"

#include "dormant/panels/colour/KwColorButtons.h"
#include "dormant/panels/colour/PaletteSaving.h"
#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "dormant/panels/wizards/WizardPictures.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwThreeImageButton.h"

namespace
{
    const juce::String palettePrefix ("Color Palette : ");

    std::unique_ptr<juce::Label> rowLabel (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    // The first byte of a colour is its alpha, and alpha 0 stands for an empty slot here, so such
    // a swatch gets no visible frame.
    juce::Colour frameFor (const ColorWord& c) { return c[0] == 0 ? juce::Colours::transparentBlack : juce::Colours::black; }
}

KwLabelColorPickerWithColorHistory::KwLabelColorPickerWithColorHistory (const juce::String& name, const juce::String& caption,
                                                                        ColorHistoryStore& s, std::uint32_t* bound)
    : KwComponent (name), paletteFolder (PaletteSaving::paletteFolder()), store (s), boundColour (bound)
{
    store.setListener (this);

    swatchContainer = addOwnedChild (std::make_unique<KwComponent> ("colorButtonContainerComp"));
    // The container covers the whole row, so it lets clicks on its own empty area pass through
    // while its swatches still receive theirs.
    swatchContainer->setInterceptsMouseClicks (false, true);
    setBoundsExpression (*swatchContainer, "0, 0, left + parent.width, top + parent.height");

    setBoundsExpression (*addOwnedChild (rowLabel ("KwLabelColorPickerWithColorHistoryLabel", caption)), "0, 0, left + 150, top + 23");
    setBoundsExpression (*addOwnedChild (rowLabel ("KwLabelColorPickerWithColorHistoryPaletteLabel", "Color Palettes")),
                         "100, 0, left + 150, top + 23");

    picker = addOwnedChild (std::make_unique<KwColorPicker> (name + "Color", juce::Colours::black, juce::Colours::black));
    setBoundsExpression (*picker, "10, 23, left + 35, top + 35");
    picker->callback = this;
    if (boundColour != nullptr)
        picker->setColor (PackedColour::toBytes (*boundColour));
    delegateLink = std::make_unique<KwColourSelectorDelegateLink> (picker->getSelector(), *this);

    auto palette = std::make_unique<KwLabel> ("brushSize", palettePrefix);
    palette->setFont (juce::Font (12.0f, juce::Font::plain));
    palette->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    palette->setJustificationType (juce::Justification::centredLeft);
    paletteLabel = swatchContainer->addOwnedChild (std::move (palette));
    setBoundsExpression (*paletteLabel, "0, 64, left + 190, top + 23");

    for (int i = 0; i < swatchCount; ++i)
    {
        const auto c = storeColour (i);
        auto* swatch = swatchContainer->addOwnedChild (std::make_unique<KwColorButton> (
            "colorButton" + juce::String (i), KwColorPicker::fromBytes (c), frameFor (c)));
        setBoundsExpression (*swatch, juce::String (10 + 24 * (i % 9)) + ", " + juce::String (90 + 28 * (i / 9))
                                          + ", left + 20, top + 20");
        swatch->addListener (this);
        swatches.push_back (swatch);
        buttons.push_back (swatch);
    }

    const auto imageButton = [this] (const char* buttonName, const char* normalName, const char* downName,
                                     const char* place, const char* tip, bool keepProportions)
    {
        auto button = std::make_unique<KwImageButton> (buttonName);
        const auto normal = getInterfaceImage (normalName), down = getInterfaceImage (downName);
        button->setImages (false, keepProportions, keepProportions, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
        button->setTooltip (tip);
        auto* added = addOwnedChild (std::move (button));
        setBoundsExpression (*added, place);
        added->addListener (this);
        buttons.push_back (added);
        return added;
    };
    imageButton ("addColorButton", "tool_M_add", "tool_M_add_down", "55, 17, left + 22, top + 28",
                 "Add the chosen color to the color palette", false);
    removeButton = imageButton ("removeColorButton", "tool_M_delete", "tool_M_delete_down", "55, 40, left + 22, top + 22",
                                "Erase the selected color from the palette", false);
    removeButton->setEnabled (false);

    const auto captionButton = [this] (const char* buttonName, const char* text, const char* place, const char* tip)
    {
        auto* added = addOwnedChild (std::make_unique<KwThreeImageButton> (buttonName, text, false));
        setBoundsExpression (*added, place);
        added->setTooltip (tip);
        added->addListener (this);
        buttons.push_back (added);
    };
    captionButton ("loadButton", "Load", "90, 29, left + 50, top + 23", "Load in a color palette");
    captionButton ("saveButton", "Save", "150, 29, left + 50, top + 23", "Save a color palette to use later");
    imageButton ("resetToolButton", "tool_reset", "tool_reset-hover", "210, 27, left + 24, top + 24",
                 "Reset the color palette. This removes the palette to allow for a new one to be created.", true);

    auto ring = std::make_unique<KwImageComponent> ("");
    ring->setImage (WizardPictures::selectionRing(), juce::RectanglePlacement::stretchToFit);
    // The ring lies over the swatch it marks, so it must let clicks through. It is hidden by
    // setting its alpha to 0, not by its visibility.
    ring->setInterceptsMouseClicks (false, false);
    ring->setAlpha (0.0f);
    selectionRing = addOwnedChild (std::move (ring));
    selectionRing->setBounds (0, 0, 22, 22);

    setBoundsExpression (*this, "0, 0, left + parent.width, top + 200");
    refreshSwatches();
}

KwLabelColorPickerWithColorHistory::~KwLabelColorPickerWithColorHistory()
{
    // The store outlives the row: it must not call a deleted listener. Another widget that
    // took the store over since stays its listener.
    if (store.getListener() == this)
        store.setListener (nullptr);
    // The link refers to the picker's selector, and as a member it would otherwise be destroyed
    // after this body, when the picker is already gone. The listeners are likewise removed while
    // the buttons still exist.
    delegateLink.reset();
    for (auto* b : buttons)
        b->removeListener (this);
    deleteOwnedChildren();
}

ColorWord KwLabelColorPickerWithColorHistory::storeColour (int index) const
{
    const auto colours = store.getColors();
    return juce::isPositiveAndBelow (index, (int) colours.size()) ? colours[(size_t) index] : ColorWord {};
}

void KwLabelColorPickerWithColorHistory::report()
{
    if (listener != nullptr)
        listener->controlChanged (this);
}

// Repaints each swatch from the store, with an empty slot where the store has fewer entries. The
// palette label is hidden, its text kept, while no entry has a non-zero alpha.
void KwLabelColorPickerWithColorHistory::refreshSwatches()
{
    const auto colours = store.getColors();
    bool anyColour = false;
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        const auto c = i < colours.size() ? colours[i] : ColorWord {};
        swatches[i]->setColours (KwColorPicker::fromBytes (c), frameFor (c));
    }
    for (const auto& c : colours)
        anyColour = anyColour || c[0] != 0;
    paletteLabel->setVisible (anyColour);
    repaint();
}

void KwLabelColorPickerWithColorHistory::update()
{
    // The constructor registers the row with the store before it builds the picker, label and
    // swatches. An empty swatch list therefore means that the pointers used below may still be
    // null.
    if (swatches.empty())
        return;
    if (boundColour != nullptr)
        picker->setColor (PackedColour::toBytes (*boundColour));
    picker->repaint();
    refreshSwatches();
}

void KwLabelColorPickerWithColorHistory::hideRing()
{
    selectionRing->setAlpha (0.0f);
}

void KwLabelColorPickerWithColorHistory::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    const auto name = button->getName();

    // String::contains is case-sensitive, so "addColorButton" and "removeColorButton", with their
    // capital C, do not match here and reach their own branches.
    if (name.contains ("colorButton"))
    {
        // What is left after the prefix is the swatch number: "colorButton13" gives 13.
        const int index = name.replace ("colorButton", "").getIntValue();
        const auto c = storeColour (index);
        // An empty slot, or an index beyond the store's entries, has alpha 0 and ignores the
        // click, so the bound colour keeps its value.
        if (c[0] == 0 || ! juce::isPositiveAndBelow (index, (int) swatches.size()))
            return;
        // Written before update(), which copies the bound colour into the picker; in the other
        // order the picker would show the previous colour.
        if (boundColour != nullptr)
            *boundColour = PackedColour::fromBytes (c);
        // The container sits at the row's origin, so a swatch's position is valid for the ring, a
        // child of the row. One pixel up and left centres the 22-pixel ring on the 20-pixel
        // swatch: swatch 13 at 106, 118 puts it at 105, 117.
        selectionRing->setTopLeftPosition (swatches[(size_t) index]->getPosition() - juce::Point<int> (1, 1));
        selectionRing->setAlpha (1.0f);
        update();
        report();
        removeButton->setEnabled (true);
    }
    else if (name == "addColorButton")
    {
        if (boundColour != nullptr)
            store.addColor (PackedColour::toBytes (*boundColour));
        // Marking the first swatch relies on the store putting an added colour at the front of its
        // list.
        selectionRing->setTopLeftPosition (swatches.front()->getPosition() - juce::Point<int> (1, 1));
        selectionRing->setAlpha (1.0f);
        removeButton->setEnabled (true);
    }
    else if (name == "removeColorButton")
    {
        // The store is given the bound colour's value, not the index of the ringed swatch.
        if (boundColour != nullptr)
            store.removeColor (PackedColour::toBytes (*boundColour));
        hideRing();
        removeButton->setEnabled (false);
    }
    else if (name == "loadButton")
    {
        showPaletteList();
    }
    else if (name == "saveButton")
    {
        // The row keeps no pointer to the dialog; the name typed there arrives in nameEntered.
        new KwNamingDialog ("saveDialog", this, "Save Color Palette");
    }
    else if (name == "resetToolButton")
    {
        // ask() waits for the answer, so nothing is hidden or reset before the user has chosen OK.
        if (KwConfirmQuestion::ask ("Reset Color Palettes?", "This will clear your current color palette selection"))
        {
            hideRing();
            store.reset();
        }
    }
}

void KwLabelColorPickerWithColorHistory::colourChanged (KwColorPicker*, KwArgbBytes colour)
{
    const auto packed = PackedColour::fromBytes (colour);
    // Equal colours end here. Should the picker echo a colour that the row has just set on it, the
    // ring and the remove button stay as they are and nothing is reported twice.
    if (boundColour == nullptr || *boundColour == packed)
        return;
    *boundColour = packed;
    // A colour from the picker was not taken from a swatch, so the mark and the removal that goes
    // with it are withdrawn.
    hideRing();
    removeButton->setEnabled (false);
    report();
    update();
}

void KwLabelColorPickerWithColorHistory::colorHistoryChanged (const std::vector<ColorWord>&, bool clearPaletteName)
{
    // The store has already taken the new list and written its file.
    if (clearPaletteName)
    {
        // Back to the bare prefix, as the swatches no longer match a named palette.
        paletteLabel->setText (palettePrefix, juce::dontSendNotification);
        report();
    }
    update();
}

// The list is created with new and not kept by the row; the user's choice comes back through
// paletteChosen.
void KwLabelColorPickerWithColorHistory::showPaletteList()
{
    (new KwColorPaletteList (paletteFolder))->showPalettes (this);
}

bool KwLabelColorPickerWithColorHistory::savePalette (const juce::String& name)
{
    return PaletteSaving::savePalette (paletteFolder, name, store.getColors());
}

void KwLabelColorPickerWithColorHistory::nameEntered (juce::String name, KwNamingDialog*)
{
    // The label names a palette on disk: a save the user declined or that failed changes nothing.
    if (! savePalette (name))
        return;

    paletteLabel->setText (palettePrefix + name, juce::dontSendNotification);
    report();
}

void KwLabelColorPickerWithColorHistory::paletteChosen (juce::String name, std::vector<ColorWord> colours)
{
    hideRing();
    // Starting from full transparency makes the new swatches fade in from nothing. The ring
    // belongs to the row, not the container, and would not fade with them, so it is hidden
    // separately.
    swatchContainer->setAlpha (0.0f);
    animator.fadeIn (swatchContainer, 600);
    // Set before the store changes: if setColors calls back into colorHistoryChanged, its
    // clearPaletteName must be false for this name to remain.
    paletteLabel->setText (palettePrefix + name, juce::dontSendNotification);
    store.setColors (colours);
    update();
    report();
}

void KwLabelColorPickerWithColorHistory::colourSelectorValueCommitted (KwColorSelector&)
{
    // The pointer is tested because a value can be committed when there is no call-out box to
    // close.
    if (auto* box = picker->getCallOutBox())
        box->requestClose();
}
