#pragma once

#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwLabel.h"
#include "widgets/KwSlider.h"
#include "widgets/SegmentController.h"

/** The caption style of the rows: 12-point default typeface, (250, 250, 250), left-justified,
    taking no clicks.
*/
void styleRowCaption (juce::Label& label);

/** A caption (190 x 23 at the top left) over a slider: full width, 44 pixels high; the slider
    spans x 5 to the right edge from y 10, 34 high.
*/
class KwLabelSlider : public KwSlider
{
public:
    KwLabelSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~KwLabelSlider() override;

    KwLabel& getCaptionLabel() noexcept { return *captionLabel; }

private:
    KwLabel* captionLabel = nullptr;   // child "KwLabelSliderLabel"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelSlider)
};

/** A caption over (or, inline, beside) a SegmentController named "presetSegmentController".
    A pick writes the bound index (when set) and then reports this row to changeReceiver.
    update() selects the bound index silently.
*/
class KwLabelSegmentController : public KwComponent,
                                 public SegmentControllerCallback
{
public:
    /** @param boundIndex     model integer of the selection; not owned, may be null
        @param inlineCaption  segments on the caption's line, after its text
    */
    KwLabelSegmentController (const juce::String& name, const juce::String& caption, int* boundIndex, bool inlineCaption);
    ~KwLabelSegmentController() override;

    void addSegments (const juce::String& title, int count) { segmentController->addSegments (title, count); }
    void setSegmentTooltip (const juce::String& text) { segmentController->defaultTooltip = text; }
    void buildButtons() { segmentController->buildButtons(); }
    void selectSegment (int index) { segmentController->selectSegment (index); }

    void segmentSelected (int index, juce::Component* row) override;
    void update() override;

    SegmentController& getSegmentController() noexcept { return *segmentController; }
    KwLabel& getCaptionLabel() noexcept { return *captionLabel; }
    int getLastIndex() const noexcept { return lastIndex; }

    KwControlChangedCallback* changeReceiver = nullptr;   ///< not owned

private:
    SegmentController* segmentController = nullptr;   // child
    bool inlineCaption = false;
    int* boundIndex = nullptr;
    int lastIndex = 0;
    KwLabel* captionLabel = nullptr;                  // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelSegmentController)
};
