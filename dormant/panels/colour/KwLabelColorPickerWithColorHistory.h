#pragma once

#include "dormant/panels/colour/KwColorPaletteList.h"
#include "dormant/panels/colour/KwColourSelectorDelegate.h"
#include "panels/ColorHistoryStore.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwComponent.h"
#include "widgets/KwNamingDialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class KwColorButton;
class KwImageComponent;
class KwLabel;

/** A 200-pixel-high row for choosing one colour of its owner's model, with the colour history as
    a 9 x 3 grid of 27 swatches (ColorHistoryStore): add the chosen colour, remove it, load and
    save named palettes and reset the swatches ("Reset Color Palettes?"). The row is the store's
    listener while it lives (unless another widget takes the store over). The palette label names
    the palette last loaded or saved: a declined or failed save leaves it as it was. Swatches
    beyond the store's entries are empty slots. Every change is reported to listener with the
    row. Message thread only.
*/
class KwLabelColorPickerWithColorHistory : public KwComponent,
                                           public juce::Button::Listener,
                                           public KwColorPickerCallback,
                                           public ColorHistoryChangedCallback,
                                           public KwNamingDialogCallback,
                                           public KwColorPaletteListCallback,
                                           public KwColourSelectorDelegate
{
public:
    static constexpr int swatchCount = 27;

    /** @param boundColour  packed colour (alpha, red, green, blue from the lowest byte) of the owner */
    KwLabelColorPickerWithColorHistory (const juce::String& name, const juce::String& caption, ColorHistoryStore& store,
                                        std::uint32_t* boundColour);
    ~KwLabelColorPickerWithColorHistory() override;

    virtual void showPaletteList();
    /** Writes the store's colours as the palette name (asking before replacing one).
        @returns true when the palette was written; false when the user kept the old one, the
                 name cannot be a palette's, or the write failed
    */
    virtual bool savePalette (const juce::String& name);

    void update() override;
    void buttonClicked (juce::Button* button) override;
    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;
    void colorHistoryChanged (const std::vector<ColorWord>& colours, bool clearPaletteName) override;
    void nameEntered (juce::String name, KwNamingDialog* dialog) override;
    void paletteChosen (juce::String name, std::vector<ColorWord> colours) override;
    void colourSelectorValueCommitted (KwColorSelector& selector) override;

    /** The store's colour i, or an empty slot (transparent black) beyond its entries. */
    ColorWord storeColour (int index) const;

    KwColorPicker& getPicker() noexcept { return *picker; }
    const std::vector<KwColorButton*>& getSwatches() const noexcept { return swatches; }
    juce::Button* getRemoveButton() const noexcept { return removeButton; }
    KwImageComponent* getSelectionRing() const noexcept { return selectionRing; }
    KwLabel* getPaletteLabel() const noexcept { return paletteLabel; }
    juce::Component* getSwatchContainer() const noexcept { return swatchContainer; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    /** The palette folder (the application's, unless a product or test sets another). */
    juce::File paletteFolder;

    KwControlChangedCallback* listener = nullptr;   ///< not owned

private:
    void report();
    void refreshSwatches();
    void hideRing();
    void resetStore();

    KwColorPicker* picker = nullptr;                // child
    EaseComponentAnimator animator;
    ColorHistoryStore& store;
    std::vector<KwColorButton*> swatches;           // children of the container
    juce::Button* removeButton = nullptr;           // child
    std::vector<juce::Button*> buttons;             // every button the row listens to
    KwImageComponent* selectionRing = nullptr;      // child
    KwComponent* swatchContainer = nullptr;         // child
    KwLabel* paletteLabel = nullptr;                // child of the container
    std::uint32_t* boundColour = nullptr;
    std::unique_ptr<KwColourSelectorDelegateLink> delegateLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelColorPickerWithColorHistory)
};
