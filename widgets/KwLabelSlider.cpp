/*
 * Builds rows that pair a caption with a slider or a segment control. In the segment row data runs
 * both ways: a pick goes through segmentSelected to the bound integer and the change receiver, and
 * update brings the integer back into the control. Both rows create their children in the
 * constructor and release them through deleteOwnedChildren.
 */
#include "widgets/KwLabelSlider.h"

#include "widgets/KwBoundsExpression.h"

void styleRowCaption (juce::Label& label)
{
    label.setFont (juce::Font (12.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label.setJustificationType (juce::Justification::centredLeft);
    // In KwLabelSlider the caption reaches down to y 23 and the slider starts at y 10, so clicks
    // on the overlap must pass through the caption.
    label.setInterceptsMouseClicks (false, false);
}

KwLabelSlider::KwLabelSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption)
    : KwSlider (name, popupParent)
{
    setBoundsExpression (*this, "0, 0, left + parent.width, top + 44");
    captionLabel = addOwnedChild (std::make_unique<KwLabel> ("KwLabelSliderLabel", caption));
    styleRowCaption (*captionLabel);
    captionLabel->setBounds (0, 0, 190, 23);
    // The right edge is left + parent.width - 5 with left at 5, which is exactly the parent's
    // right edge.
    setBoundsExpression (*slider, "5, 10, left + parent.width - 5, top + 34");
}

KwLabelSlider::~KwLabelSlider()
{
    deleteOwnedChildren();
}

//==============================================================================
KwLabelSegmentController::KwLabelSegmentController (const juce::String& name, const juce::String& caption,
                                                    int* boundIndexToUse, bool inlineCaptionToUse)
    : KwComponent (name), inlineCaption (inlineCaptionToUse), boundIndex (boundIndexToUse)
{
    captionLabel = addOwnedChild (std::make_unique<KwLabel> ("KwLabelSegmentControllerLabel", caption));
    styleRowCaption (*captionLabel);
    captionLabel->setBounds (0, 0, 190, 20);

    segmentController = addOwnedChild (std::make_unique<SegmentController>());
    segmentController->setName ("presetSegmentController");
    setBoundsExpression (*segmentController, "8, 20, left + parent.width - 8, top + 27");
    segmentController->callback = this;

    if (inlineCaption)
    {
        // The text is measured once, after styleRowCaption has set the font; a later caption
        // change does not move the segments. With w = 60 they run from x 65 to the parent's right
        // edge.
        captionLabel->setTopLeftPosition (0, 3);
        const int w = captionLabel->getTextWidth();
        setBoundsExpression (*segmentController,
                             juce::String::formatted ("%d + 5, 0, left + parent.width - %d - 5, top + 27", w, w));
    }
}

KwLabelSegmentController::~KwLabelSegmentController()
{
    deleteOwnedChildren();
}

void KwLabelSegmentController::segmentSelected (int index, juce::Component*)
{
    // Both stored indexes are written before the receiver is told, so it can read the new
    // selection from either.
    lastIndex = index;
    if (boundIndex != nullptr)
        *boundIndex = index;
    if (changeReceiver != nullptr)
        changeReceiver->controlChanged (this);
}

void KwLabelSegmentController::update()
{
    if (boundIndex != nullptr)
    {
        lastIndex = *boundIndex;
        segmentController->selectSegment (lastIndex);
    }
    else
    {
        lastIndex = 0;
    }
}
