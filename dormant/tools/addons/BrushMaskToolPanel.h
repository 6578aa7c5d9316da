#pragma once

#include "widgets/KwLabel.h"
#include "widgets/KwRoundRectangleButton.h"
#include "widgets/KwSlider.h"

#include <memory>

class AddonControlRelay;

/** The controls a mask brush tool shows on its option panel ("toolUIComponent"): "Brush Size:"
    with the size slider "manualBrushSizeSlider" (5 to 250, step 1), then "Mask:" with the Fill,
    Clear and Invert buttons ("fillButtonN", "clearButtonN", "invertButtonN", N being the panel's
    number, 1 for the painting tool and 2 for the erasing one). Every control reports its changes
    to the relay. The controls are children of the option panel and owned by this object, which
    may outlive the panel or die before it. Message thread only.
*/
class BrushMaskToolPanel
{
public:
    /** The kit's look of the mask buttons and of the ellipse add-on's Invert button. */
    static KwRoundRectangleButton::Look maskButtonLook();

    /** The kit's caption font and colour of the add-on panels' labels. */
    static void styleCaption (juce::Label& label);

    /** Builds the controls into optionPanel.
        @param number       1 or 2: the suffix of the mask labels' and buttons' names
        @param sizeTooltip  the size slider's tooltip
        @param size         the brush size the slider shows (set without notification)
        @param relay        hears every control (not owned; outlives this object)
    */
    BrushMaskToolPanel (juce::Component& optionPanel, int number, const juce::String& sizeTooltip,
                        float size, AddonControlRelay& relay);
    ~BrushMaskToolPanel();

    /** Shows size on the slider without telling anyone. */
    void showSize (float size);

    KwSlider& getSizeSlider() noexcept { return *sizeSlider; }
    juce::Button& getFillButton() noexcept { return *fillButton; }
    juce::Button& getClearButton() noexcept { return *clearButton; }
    juce::Button& getInvertButton() noexcept { return *invertButton; }

private:
    AddonControlRelay& relay;
    std::unique_ptr<KwLabel> sizeLabel;
    std::unique_ptr<KwSlider> sizeSlider;
    std::unique_ptr<KwLabel> maskLabel;
    std::unique_ptr<KwRoundRectangleButton> fillButton, clearButton, invertButton;

    JUCE_DECLARE_NON_COPYABLE (BrushMaskToolPanel)
};
