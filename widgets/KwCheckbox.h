#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwImageButton.h"

/** The kit's check box: a box picture ("check_box_square_inactive" / "check_box_square_active",
    32 x 32, scaled to the box's height at its left) with a caption after it. 190 x 31 after
    construction; owners resize it.

    A click toggles the state, then reports the check box to its change receiver (if any), which
    reads the new state with isChecked. While the mouse button is down the box shows the opposite
    state. setChecked does not report. update() does not restore the state: owners set it after
    reading their settings.

    The keyboard: the check box itself takes it (a click on the box gives it the keyboard, and Tab
    stops on it), and shows it with a thin light outline. Space toggles it as a click does; Return
    is not its key and passes on to its parents (in a dialog, to the button drawn as the default).
*/
class KwCheckbox : public KwComponent,
                   private juce::Button::Listener
{
public:
    /** @param name            component name (identity); the box button carries it too
        @param caption         caption text
        @param changeReceiver  told of every click; not owned, may be null
    */
    KwCheckbox (const juce::String& name, const juce::String& caption, KwControlChangedCallback* changeReceiver);
    ~KwCheckbox() override;

    /** Shows the state; does not report. */
    void setChecked (bool shouldBeChecked);
    bool isChecked() const noexcept { return checked; }

    /** Replaces the box pictures and shows the current state with them. */
    void setBoxImages (const juce::Image& unchecked, const juce::Image& checkedImageToUse);

    /** Space toggles the box as a click does; every other key passes on. */
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    /** Draws the keyboard's outline while the check box holds it. */
    void paintOverChildren (juce::Graphics& g) override;

    /** The box button (named like the check box; the keyboard passes it by for the check box) and
        the caption label ("KwPanelComponentTitleLabel"). */
    KwCheckboxImageButton& getBox() noexcept { return *box; }
    juce::Label& getCaptionLabel() noexcept { return *captionLabel; }

private:
    void buttonClicked (juce::Button*) override;

    juce::Image uncheckedImage;
    juce::Image checkedImage;
    KwCheckboxImageButton* box = nullptr;            // child
    KwControlChangedCallback* changeReceiver = nullptr;
    juce::Label* captionLabel = nullptr;             // child
    bool checked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCheckbox)
};
