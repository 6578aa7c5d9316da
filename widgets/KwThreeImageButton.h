#pragma once

#include "widgets/KwUpdateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A caption button drawn from three pictures, a left cap, a stretched centre and a right cap
    ("Button_Cyan_Left", "Button_Cyan_Center", "Button_Cyan_Right", 12 x 54, drawn at half width and
    stretched to the button's height), with an active set ("..._Active") shown while pressed or
    while the button is marked active.

    With alwaysActiveLook the active pictures are also the normal ones while the button is enabled
    (itself and its ancestors); a disabled button shows the plain cyan set.
*/
class KwThreeImageButton : public juce::Button,
                           public KwUpdateComponent
{
public:
    /** @param name              component name (identity)
        @param caption           caption text; empty for none
        @param alwaysActiveLook  draw the active pictures at rest while enabled
    */
    KwThreeImageButton (const juce::String& name, const juce::String& caption, bool alwaysActiveLook);
    ~KwThreeImageButton() override;

    /** The caption's label (named "label", 12-pixel font, (250, 250, 250), centred, click-through), or null. */
    virtual juce::Label* getCaptionLabel() const noexcept { return captionLabel.get(); }

    /** While set the button is drawn with the active pictures at full opacity. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** The three pictures used at rest: 0 left, 1 centre, 2 right. */
    const juce::Image& getRestImage (int index) const noexcept { return normal[juce::jlimit (0, 2, index)]; }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void enablementChanged() override;

private:
    /** Reloads both sets; the rest set becomes the active one when alwaysActiveLook and enabled. */
    void loadImages();

    juce::Image normal[3];
    juce::Image activeSet[3];
    bool active = false;
    bool alwaysActiveLook = false;
    juce::String caption;
    std::unique_ptr<juce::Label> captionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwThreeImageButton)
};
