#pragma once

#include "widgets/KwDeleteChildrenComponent.h"
#include "widgets/KwScroller.h"
#include "widgets/KwSegmentButton.h"

#include <memory>
#include <vector>

/** A row of joined segments splitting the row's width evenly, exactly one selected.

    Build: addSegments, then buildButtons once the row has its size (selects segment 0). A click
    on another segment selects it and reports its index to the callback; a click on the selected
    one reports nothing. setEnabled only stores the flag that gates clicks. Message thread.
*/
class SegmentController : public juce::Component,
                          public juce::Button::Listener
{
public:
    SegmentController();
    ~SegmentController() override;

    /** Appends count titles; an empty title becomes the segment's 1-based position. */
    void addSegments (const juce::String& title, int count);

    /** Builds one button per title (again on a second call, replacing the old ones) and selects
        segment 0. Without titles it builds nothing.
    */
    void buildButtons();

    /** Selects index (beyond the last, or negative: the last) without reporting; nothing
        without segments.
    */
    void selectSegment (int index);

    /** Stores the click gate only; the component's own enabled state is not changed. */
    void setEnabled (bool shouldBeEnabled) { enabled = shouldBeEnabled; }
    bool isClickEnabled() const noexcept { return enabled; }

    void buttonClicked (juce::Button*) override;
    void resized() override {}

    /** Index of the selected segment, -1 when none. */
    int getSelectedIndex() const noexcept;
    int getNumSegments() const noexcept { return (int) buttons.size(); }
    KwSegmentButton* getButton (int index) const noexcept;
    const juce::StringArray& getTitles() const noexcept { return titles; }

    SegmentControllerCallback* callback = nullptr;   ///< not owned
    juce::String defaultTooltip;
    int labelFontSize = 12;

private:
    std::unique_ptr<KwDeleteChildrenComponent> container;   // owns the buttons
    std::vector<KwSegmentButton*> buttons;
    juce::StringArray titles;
    KwSegmentButton* selectedButton = nullptr;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentController)
};

/** A row of fixed-width segments in a horizontal KwScroller, centred when they fit, otherwise
    flanked by arrow buttons that glide the strip by one view width. Every click on a segment,
    also on the selected one, reports its index. Message thread.
*/
class KwScrollingSegmentController : public juce::Component,
                                     public juce::Button::Listener,
                                     public KwScrollerCallback
{
public:
    KwScrollingSegmentController();
    ~KwScrollingSegmentController() override;

    /** Builds the strip (again on a second call, replacing the old one) and selects segment 0. */
    void buildButtons();

    /** Selects index without reporting; an index outside the segments changes nothing. */
    void selectSegment (int index);

    void setEnabled (bool shouldBeEnabled) { enabled = shouldBeEnabled; }

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void scrollerVisibleAreaChanged (KwScroller*, const juce::Rectangle<int>&) override { updateArrows(); }

    int getSelectedIndex() const noexcept;
    int getNumSegments() const noexcept { return (int) buttons.size(); }
    KwSegmentButton* getButton (int index) const noexcept;
    KwScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getContent() const noexcept { return content; }
    juce::Button* getLeftArrow() const noexcept { return leftArrow; }
    juce::Button* getRightArrow() const noexcept { return rightArrow; }

    bool centreWhenFits = true;
    int segmentWidth = 50;
    juce::StringArray titles;                         ///< appended by the owner
    SegmentControllerCallback* callback = nullptr;    ///< not owned

private:
    void updateArrows();

    std::unique_ptr<KwDeleteChildrenComponent> container;   // owns scroller, pictures and arrows
    std::vector<KwSegmentButton*> buttons;                   // children of content (deleted by the scroller)
    KwSegmentButton* selectedButton = nullptr;
    juce::Component* content = nullptr;                      // deleted by the scroller
    KwScroller* scroller = nullptr;
    juce::ImageButton* leftArrow = nullptr;
    juce::ImageButton* rightArrow = nullptr;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwScrollingSegmentController)
};
