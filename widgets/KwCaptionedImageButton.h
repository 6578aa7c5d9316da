#pragma once

#include "widgets/KwImageButton.h"

#include <memory>

/** An image button carrying its own caption: a 190 x 23 label in a plain 12-point font, colour
    (250, 250, 250), text centred, its centre at 50 % of the button's width and 45 % of its height,
    not taking mouse clicks. The button owns the label. Used by the alerts and the preferences box.
*/
class KwCaptionedImageButton : public KwImageButton
{
public:
    /** @param name       component name (identity)
        @param labelName  the caption label's component name
        @param caption    the caption text
    */
    KwCaptionedImageButton (const juce::String& name, const juce::String& labelName, const juce::String& caption);
    ~KwCaptionedImageButton() override;

    /** Gives the button its normal, mouse-over and pressed pictures (opacities 0.9, 1.0, 1.0, no
        overlays, scaled to the button keeping their proportions) and sizes it to half the normal
        picture.
    */
    void setHalfSizeImages (const juce::Image& normal, const juce::Image& pressed);

    juce::Label& getCaptionLabel() noexcept { return *caption; }

    void resized() override;

private:
    std::unique_ptr<juce::Label> caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCaptionedImageButton)
};
