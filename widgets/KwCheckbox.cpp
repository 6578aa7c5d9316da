/*
 * Combines an image button and a caption label into a check box that owns the checked state
 * itself. Mouse clicks and Space both pass through the box button to buttonClicked, which flips
 * the state and then tells the receiver. setChecked is the one place that turns the state into
 * pictures, so code that changes either the state or the pictures goes through it.
 */
#include "widgets/KwCheckbox.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"

KwCheckbox::KwCheckbox (const juce::String& name, const juce::String& caption, KwControlChangedCallback* receiver)
    : KwComponent (name), changeReceiver (receiver)
{
    setBounds (0, 0, 190, 31);

    uncheckedImage = getInterfaceImage ("check_box_square_inactive");
    checkedImage = getInterfaceImage ("check_box_square_active");

    box = addOwnedChild (std::make_unique<KwCheckboxImageButton> (name));
    setBoundsExpression (*box, "0,0, parent.width, parent.height");
    // Needs both pictures and the box, so it comes after they are set up.
    setChecked (false);
    box->addListener (this);

    // A button takes Return itself: the box never holds the keyboard, so a click on it gives the
    // keyboard to the check box, whose key is Space.
    box->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (true);

    const juce::Font font (11.0f);
    captionLabel = addOwnedChild (std::make_unique<juce::Label> ("KwPanelComponentTitleLabel", caption));
    captionLabel->setColour (juce::Label::textColourId, juce::Colour (240, 240, 240));
    captionLabel->setFont (font);
    captionLabel->setSize (getWidth(), 23);
    const int imageWidth = uncheckedImage.getWidth();
    const int halfFontHeight = (int) (font.getHeight() / 2.0f);
    // With an 11-pixel font the half height is 5. At 190 x 31 with a 32-pixel picture the parts
    // are x = 32, y = 14.5 - 13 = 1.5, then 158 and 31. The height cancels out of y, so the text's
    // offset stays the same when the row is resized.
    setBoundsExpression (*captionLabel, "parent.height +1, (parent.height/2-1) - (parent.height - "
                                            + juce::String (halfFontHeight) + ")/2 , parent.width - "
                                            + juce::String (imageWidth) + ", parent.height");
    captionLabel->setJustificationType (juce::Justification::centredLeft);
    captionLabel->setInterceptsMouseClicks (false, false);
}

KwCheckbox::~KwCheckbox()
{
    // The box is one of the owned children, so the listener is removed while it still exists.
    box->removeListener (this);
    deleteOwnedChildren();
}

void KwCheckbox::setChecked (bool shouldBeChecked)
{
    checked = shouldBeChecked;
    const auto& shown = checked ? checkedImage : uncheckedImage;
    const auto& pressed = checked ? uncheckedImage : checkedImage;
    box->setImages (false, false, true,
                    shown, 1.0f, juce::Colours::transparentBlack,
                    shown, 1.0f, juce::Colours::transparentBlack,
                    pressed, 1.0f, juce::Colours::transparentBlack);
    box->repaint();
}

void KwCheckbox::setBoxImages (const juce::Image& unchecked, const juce::Image& checkedImageToUse)
{
    uncheckedImage = unchecked;
    checkedImage = checkedImageToUse;
    setChecked (checked);
}

void KwCheckbox::buttonClicked (juce::Button*)
{
    // Flipped before the report, so the receiver reads the new state from isChecked.
    setChecked (! isChecked());
    if (changeReceiver != nullptr)
        changeReceiver->controlChanged (this);
}

bool KwCheckbox::keyPressed (const juce::KeyPress& key)
{
    // The comparison includes modifiers, so Ctrl+Space is not taken. A disabled check box lets the
    // key pass on.
    if (key != juce::KeyPress (juce::KeyPress::spaceKey) || ! isEnabled())
        return false;

    // The click is delivered by a posted message, so isChecked still gives the old state when this
    // method returns.
    box->triggerClick();
    return true;
}

void KwCheckbox::focusGained (FocusChangeType)
{
    // Brings up the outline that paintOverChildren draws only while the focus is held; focusLost
    // repaints to clear it.
    repaint();
}

void KwCheckbox::focusLost (FocusChangeType)
{
    repaint();
}

void KwCheckbox::paintOverChildren (juce::Graphics& g)
{
    if (! hasKeyboardFocus (false))
        return;

    // Round the box and the caption's text, not the empty rest of the row (a neighbour may be there).
    const auto textEnd = (float) (captionLabel->getX() + captionLabel->getBorderSize().getLeft())
                       + captionLabel->getFont().getStringWidthFloat (captionLabel->getText()) + 3.0f;
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    // A label at x = 32 with a left border of 5 and text 60 wide ends the outline at 32 + 5 + 60 +
    // 3 = 100, capped at the row's width. The half-pixel inset puts the 1-pixel line on whole
    // pixels.
    g.drawRoundedRectangle (getLocalBounds().toFloat().withRight (juce::jmin ((float) getWidth(), textEnd)).reduced (0.5f), 3.0f, 1.0f);
}
