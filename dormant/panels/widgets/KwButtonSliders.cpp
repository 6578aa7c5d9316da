/*
 * Builds slider rows that carry a caption and a button, and passes the button's clicks on. The
 * constructor lays out the parts through one shared helper and registers the row as the button's
 * listener. A click then goes from the button to the row and on to the receiver, which can be set
 * at any time after construction because it is looked up per click.
 */
#include "dormant/panels/widgets/KwButtonSliders.h"

#include "dormant/tools/widgets/CompoundRowParts.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    /** Caption, slider and the button of a button row; returns the button. */
    KwThreeImageButton* buildButtonRow (KwSlider& row, KwSliderBase& inner, const juce::String& caption,
                                        const juce::String& buttonCaption, juce::Button::Listener& listener)
    {
        setBoundsExpression (row, "0, 0, left + parent.width, top + 44");
        row.addOwnedChild (CompoundRowParts::makeCaption ("KwLabelSliderLabel", caption))->setTopLeftPosition (0, 0);
        // In a row 300 wide the slider spans x 5 to 230 and the button x 239 to 299, leaving a gap
        // of 9 between them.
        setBoundsExpression (inner, "5, 10, left + parent.width - 5 - 70, top + 34");

        auto* button = row.addOwnedChild (std::make_unique<KwThreeImageButton> (row.getName() + "Button", buttonCaption, false));
        setBoundsExpression (*button, "parent.width - 1 - 60, 16, left + 60, top + 23");
        button->addListener (&listener);
        return button;
    }
}

KwLabelSliderButton::KwLabelSliderButton (const juce::String& name, juce::Component* popupParent,
                                          const juce::String& caption, const juce::String& buttonCaption)
    : KwSlider (name, popupParent)
{
    button = buildButtonRow (*this, *slider, caption, buttonCaption, *this);
}

KwLabelSliderButton::~KwLabelSliderButton()
{
    deleteOwnedChildren();
}

void KwLabelSliderButton::buttonClicked (juce::Button* clicked)
{
    // Without a receiver the click is dropped.
    if (receiver != nullptr && clicked != nullptr)
        receiver->controlChanged (clicked);
}

//==============================================================================
KwBlackAndWhiteButtonSlider::KwBlackAndWhiteButtonSlider (const juce::String& name, juce::Component* popupParent,
                                                          const juce::String& caption)
    : KwLabelSliderButton (name, popupParent, caption, "B/W")
{
}

KwBlackAndWhiteButtonSlider::~KwBlackAndWhiteButtonSlider()
{
    deleteOwnedChildren();
}
