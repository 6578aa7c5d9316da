#pragma once

#include "dormant/panels/widgets/EditableNumber.h"
#include "widgets/KwLabel.h"
#include "widgets/KwSlider.h"

/** A slider row with a number box: an 80-pixel caption at the left, the slider in the middle and
    an EditableNumber (36 x 18) at the right edge that always shows the slider's value as a whole
    number, in percent (value x 100) or as the value itself.

    The inner slider reports every step of a drag, so the number follows it; the listener set with
    setListener hears only when a drag ends or when a number typed into the box is finished (the
    editor lost the focus). A number confirmed with Return moves the slider and writes the bound
    model value without telling the listener. Moving the mouse over the row highlights the caption
    and shows the box's grey backdrop. Message thread only.
*/
class KwLabelSliderPro : public KwSlider,
                         public EditableNumberCallback
{
public:
    /** Percent mode, number range -100 to 100, the box showing "+0" until the first refresh. */
    KwLabelSliderPro (const juce::String& name, const juce::String& caption);
    ~KwLabelSliderPro() override;

    /** Stores the listener told of committed changes (not added to the inner slider); not owned. */
    virtual void setListener (juce::Slider::Listener* newListener);

    /** The row's listener is the one set with setListener. */
    void addSliderListener (juce::Slider::Listener* newListener) override { setListener (newListener); }

    /** Sets the inner slider's value with the given notification, then refreshNumber. */
    virtual void setValue (double value, juce::NotificationType notification);

    /** The slider's range and step; the number box in percent mode when maximum <= 1. */
    virtual void setRange (double minimum, double maximum, double interval);

    /** The slider's range without a step, the number box's range and unit (percent: the range x 100,
        rounded; else the range truncated to int).
    */
    virtual void setRangeAndUnit (double minimum, double maximum, bool percent);

    /** Writes the slider's value (x 100 and rounded in percent mode) as "%d" into the box's label
        and editor, without notification.
    */
    virtual void refreshNumber();

    /** The inner slider re-reads the model silently, then refreshNumber. */
    void update() override;

    void numberEntered (const juce::String& text, int value) override;
    void numberEditingFinished (const juce::String& text, int value) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    KwLabel& getCaptionLabel() noexcept { return *captionLabel; }
    EditableNumber& getNumberBox() noexcept { return *numberBox; }
    bool isPercentMode() const noexcept { return percentMode; }
    juce::Slider::Listener* getListener() const noexcept { return listener; }

protected:
    /** Tells the listener (when one is set) that the inner slider's value was committed. */
    void tellListener();

private:
    void setNumberUnit (double minimum, double maximum, bool percent);
    void setHighlighted (bool highlighted);

    KwLabel* captionLabel = nullptr;        // child "KwLabelSliderProLabel"
    EditableNumber* numberBox = nullptr;    // child
    int numberMinimum = 0, numberMaximum = 0;
    bool percentMode = true;
    juce::Slider::Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelSliderPro)
};
