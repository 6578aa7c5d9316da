#pragma once

#include "dormant/panels/colour/KwColorPaletteList.h"
#include "panels/ColorHistoryStore.h"
#include "widgets/KwComponent.h"
#include "widgets/KwNamingDialog.h"
#include "widgets/KwPopoverComboBox.h"

#include <vector>

class KwColorButton;

/** The owner of a ColorHistoryComponent. */
class ColorHistoryComponentCallback
{
public:
    virtual ~ColorHistoryComponentCallback() = default;
    virtual void addCurrentColour() {}
    virtual void removeCurrentColour() {}
    /** @param colour  packed: alpha, red, green, blue from the lowest byte */
    virtual void colourChosen (std::uint32_t colour) { (void) colour; }
};

/** A compact colour history: swatches of the store, a remove button and a load button whose
    pop-over offers "Load Palette" and "Save Palette". The product creates the buttons and lays the
    component out (createSwatches, addLoadButton, addRemoveButton); this class gives them their
    behaviour. The component is the store's listener while it lives. Message thread only.
*/
class ColorHistoryComponent : public KwComponent,
                              public juce::Button::Listener,
                              public KwPopoverComboBoxCallback,
                              public KwNamingDialogCallback,
                              public ColorHistoryChangedCallback,
                              public KwColorPaletteListCallback
{
public:
    ColorHistoryComponent (const juce::String& name, ColorHistoryStore& store, ColorHistoryComponentCallback* owner);
    ~ColorHistoryComponent() override;

    /** Creates count swatches ("colorButton<i>"), cell by cell in rows of columns, cellSize apart. */
    void createSwatches (int count, int columns, int cellSize);
    /** The buttons "loadColorButton", "addColorButton" and "removeColorButton" at the given places. */
    void addButtons (juce::Rectangle<int> loadArea, juce::Rectangle<int> addArea, juce::Rectangle<int> removeArea);

    virtual void setColors (const std::vector<ColorWord>& colours);
    virtual void showPaletteList();
    /** Writes the store's colours as the palette name (asking before replacing one). */
    virtual void savePalette (const juce::String& name);

    void update() override;
    void buttonClicked (juce::Button* button) override;
    void popoverItemChosen (KwPopoverComboBox* comboBox, int index) override;
    void popoverDismissed (KwPopoverComboBox* comboBox) override;
    void nameEntered (juce::String name, KwNamingDialog* dialog) override;
    void colorHistoryChanged (const std::vector<ColorWord>&, bool) override { update(); }

    const std::vector<KwColorButton*>& getSwatches() const noexcept { return swatches; }
    juce::Button* getLoadButton() const noexcept { return loadButton; }
    juce::Button* getRemoveButton() const noexcept { return removeButton; }
    KwPopoverComboBox* getPopover() const noexcept { return popover.get(); }

    /** The palette folder (the application's, unless a product or test sets another). */
    juce::File paletteFolder;

private:
    ColorWord storeColour (int index) const;

    ColorHistoryStore& store;
    ColorHistoryComponentCallback* owner = nullptr;
    juce::Button* loadButton = nullptr;     // child
    juce::Button* removeButton = nullptr;   // child
    std::vector<juce::Button*> buttons;
    std::vector<KwColorButton*> swatches;   // children
    std::unique_ptr<KwPopoverComboBox> popover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorHistoryComponent)
};
