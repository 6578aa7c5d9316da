#pragma once

#include "widgets/SegmentControllerCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One segment of a segmented row, named by its zero-based index as decimal text. The row sets
    `selected` directly; the shapes draw a left, middle and right slice from the embedded pictures
    (small set below 27 pixels high, tall set from 27), the active set while down or selected, at
    opacity 0.4 when the owner row or its parent is disabled.
*/
class KwSegmentButton : public juce::Button
{
public:
    explicit KwSegmentButton (const juce::String& indexName);

    bool selected = false;
    juce::Component* owner = nullptr;   ///< the row; not owned

    /** Shows title in the button's own label "KwSegmentButtonsLabel": colour (250, 250, 250),
        font height fontHeight, labelWidth x 23 centred on the button, taking no clicks.
    */
    void setTitle (const juce::String& title, float fontHeight, int labelWidth);

    /** The title label (a member child). */
    juce::Label& getTitleLabel() noexcept { return caption; }

    void resized() override;

    /** The three slice names (left, middle, right) the button draws in its current state. */
    juce::StringArray sliceNames (bool isButtonDown) const;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

protected:
    enum class Shape { left, centre, right };
    virtual Shape getShape() const = 0;

private:
    juce::Label caption { "KwSegmentButtonsLabel" };
    int captionWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSegmentButton)
};

/** The rounded left end of a row (also a row's only segment). */
class KwSegmentLeftButton : public KwSegmentButton
{
public:
    using KwSegmentButton::KwSegmentButton;
protected:
    Shape getShape() const override { return Shape::left; }
};

/** A middle segment. */
class KwSegmentCenterButton : public KwSegmentButton
{
public:
    using KwSegmentButton::KwSegmentButton;
protected:
    Shape getShape() const override { return Shape::centre; }
};

/** The rounded right end; drawn fully opaque while selected, even in a disabled parent. */
class KwSegmentRightButton : public KwSegmentButton
{
public:
    using KwSegmentButton::KwSegmentButton;
protected:
    Shape getShape() const override { return Shape::right; }
};
