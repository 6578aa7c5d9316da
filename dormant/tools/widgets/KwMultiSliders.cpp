/*
 * Builds slider rows with captions: two or three sliders side by side, a round one, and one
 * running from -1 to 1. The first slider of each row comes from KwSlider; the constructors add the
 * others with addSlider, give them component IDs and place everything with bounds expressions, in
 * which captions refer to sliders by those IDs. The update and setSliderEnabled methods pass the
 * call on to each slider of the row, and the destructors call deleteOwnedChildren.
 */
#include "dormant/tools/widgets/KwMultiSliders.h"

#include "dormant/tools/widgets/CompoundRowParts.h"
#include "widgets/KwBoundsExpression.h"

using namespace CompoundRowParts;

namespace
{
    // The four parts are left, top, right and bottom: the row fills its parent's width and is 44
    // high.
    const char* const rowBounds = "0, 0, left + parent.width, top + 44";

    /** A further slider of row, sized like the row, with the component ID id. */
    KwSliderBase* addSlider (KwSlider& row, juce::Component* popupParent, const char* id)
    {
        auto* added = row.addOwnedChild (makeSlider (row.getName(), popupParent));
        // Only a starting size: the constructors that call this go on to set a bounds expression
        // for each added slider.
        added->setSize (row.getWidth(), row.getHeight());
        added->setComponentID (id);
        return added;
    }

    /** A caption placed 5 pixels left of the slider with the component ID sliderId. */
    juce::Label* addCaptionOver (KwSlider& row, const char* labelName, const juce::String& text, const char* sliderId)
    {
        auto* label = row.addOwnedChild (makeCaption (labelName, text));
        // sliderId must match the slider's component ID, since the caption follows that slider's
        // left edge: a slider at x 155 gets a caption from 150 to 340, 23 high.
        setBoundsExpression (*label, juce::String (sliderId) + ".left-5, 0, left + 190, top + 23");
        return label;
    }

    /** The row's own caption at the top left. */
    void addRowCaption (KwSlider& row, const juce::String& text)
    {
        // Sets the bounds of the row as well as the caption, so the constructors that call this
        // don't apply rowBounds themselves.
        setBoundsExpression (row, rowBounds);
        row.addOwnedChild (makeCaption ("KwLabelSliderLabel", text))->setTopLeftPosition (0, 0);
    }
}

//==============================================================================
KwLabelThreeSliders::KwLabelThreeSliders (const juce::String& name, juce::Component* popupParent, const juce::String& firstCaption,
                                          const juce::String& secondCaption, const juce::String& thirdCaption)
    : KwSlider (name, popupParent)
{
    setBoundsExpression (*this, rowBounds);

    const juce::String texts[] = { firstCaption, secondCaption, thirdCaption };
    const char* const labelNames[] = { "buttonLabel", "secondaryButtonLabel", "thirdButtonLabel" };
    // The pointers are kept, unlike those of the two-slider row, because getCaption hands the
    // labels out.
    for (int i = 0; i < 3; ++i)
        captions[i] = addOwnedChild (makeCaption (labelNames[i], texts[i]));

    secondSlider = addSlider (*this, popupParent, "secondSlider");
    thirdSlider = addSlider (*this, popupParent, "thirdSlider");
    slider->setComponentID ("firstSlider");

    // In a row 300 wide the sliders run from 5 to 105, 105 to 200 and 200 to 300, so they touch
    // without overlapping. They end at y 44, the bottom of the row.
    setBoundsExpression (*slider, "5, 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    setBoundsExpression (*secondSlider, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    setBoundsExpression (*thirdSlider, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");

    const char* const sliderIds[] = { "firstSlider", "secondSlider", "thirdSlider" };
    // The captions of a 300-wide row start at 0, 100 and 195. Their width of 190 is fixed and
    // doesn't shrink with the sliders.
    for (int i = 0; i < 3; ++i)
        setBoundsExpression (*captions[i], juce::String (sliderIds[i]) + ".left-5, 0, left + 190, top + 23");
}

KwLabelThreeSliders::~KwLabelThreeSliders()
{
    deleteOwnedChildren();
}

juce::Label& KwLabelThreeSliders::getCaption (int index) noexcept
{
    // An index out of range gives the nearest caption, -1 the first and 5 the third, so the array
    // is never read past its ends.
    return *captions[juce::jlimit (0, 2, index)];
}

void KwLabelThreeSliders::update()
{
    // A slider added to this row must also be added here and in setSliderEnabled, or it misses the
    // refresh and the switching.
    slider->updateFromModel();
    secondSlider->updateFromModel();
    thirdSlider->updateFromModel();
}

void KwLabelThreeSliders::setSliderEnabled (bool shouldBeEnabled)
{
    slider->setSliderEnabled (shouldBeEnabled);
    secondSlider->setSliderEnabled (shouldBeEnabled);
    thirdSlider->setSliderEnabled (shouldBeEnabled);
}

//==============================================================================
KwLabelTwoSliders::KwLabelTwoSliders (const juce::String& name, juce::Component* popupParent,
                                      const juce::String& firstCaption, const juce::String& secondCaption)
    : KwSlider (name, popupParent)
{
    setBoundsExpression (*this, rowBounds);
    secondSlider = addSlider (*this, popupParent, "secondSlider");
    slider->setComponentID ("firstSlider");
    // In a row 300 wide the sliders run from 5 to 145 and from 155 to 295: a gap of 10 between
    // them and 5 at each side.
    setBoundsExpression (*slider, "5, 10, left + parent.width / 2 - 10, top + 34");
    setBoundsExpression (*secondSlider, "5 + parent.width / 2, 10, left + parent.width / 2 - 10, top + 34");
    addCaptionOver (*this, "buttonLabel", firstCaption, "firstSlider");
    addCaptionOver (*this, "secondaryButtonLabel", secondCaption, "secondSlider");
}

KwLabelTwoSliders::~KwLabelTwoSliders()
{
    deleteOwnedChildren();
}

void KwLabelTwoSliders::update()
{
    slider->updateFromModel();
    secondSlider->updateFromModel();
}

void KwLabelTwoSliders::setSliderEnabled (bool shouldBeEnabled)
{
    slider->setSliderEnabled (shouldBeEnabled);
    secondSlider->setSliderEnabled (shouldBeEnabled);
}

//==============================================================================
KwRGBSlider::KwRGBSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption)
    : KwSlider (name, popupParent)
{
    addRowCaption (*this, caption);
    secondSlider = addSlider (*this, popupParent, "greenSlider");
    thirdSlider = addSlider (*this, popupParent, "blueSlider");
    slider->setComponentID ("redSlider");
    // In a row 300 wide these run from 5 to 95, 105 to 195 and 205 to 295. They start at y 18 and
    // end at 42, lower than in the other rows, to leave room for the single caption above them.
    setBoundsExpression (*slider, "5, 18, left + parent.width / 3 - 10, top + 24");
    setBoundsExpression (*secondSlider, "5 + parent.width / 3, 18, left + parent.width / 3 - 10, top + 24");
    setBoundsExpression (*thirdSlider, "5 + parent.width / 3 * 2, 18, left + parent.width / 3 - 10, top + 24");
}

KwRGBSlider::~KwRGBSlider()
{
    deleteOwnedChildren();
}

void KwRGBSlider::update()
{
    slider->updateFromModel();
    secondSlider->updateFromModel();
    thirdSlider->updateFromModel();
}

//==============================================================================
KwLabelRoundSlider::KwLabelRoundSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption)
    : KwSlider (name, popupParent)
{
    addRowCaption (*this, caption);
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Keeps the knob a square of 34 near the right edge: in a row 300 wide it runs from x 259 to
    // 293 and from y 5 to 39.
    setBoundsExpression (*slider, "parent.width - 1 - 40, 5, left + 34, top + 34");
}

KwLabelRoundSlider::~KwLabelRoundSlider()
{
    deleteOwnedChildren();
}

//==============================================================================
KwNegativeToOneLabelSlider::KwNegativeToOneLabelSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& caption)
    : KwSlider (name, popupParent)
{
    addRowCaption (*this, caption);
    // The range comes first because setValue limits the value to the range in force. The value 0
    // is the middle of the travel, and it is set without telling listeners.
    slider->setRange (-1.0, 1.0, 0.01);
    slider->setValue (0.0, juce::dontSendNotification);
    // The right edge is the left one plus the width less 5, so in a row 300 wide the slider runs
    // from 5 to 300, right up to the edge.
    setBoundsExpression (*slider, "5, 10, left + parent.width - 5, top + 34");
}

KwNegativeToOneLabelSlider::~KwNegativeToOneLabelSlider()
{
    deleteOwnedChildren();
}
