#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"

#include <map>
#include <vector>

/** A row made of two or three controls side by side (its children). */
class KwLayoutControllerCombinedComponent : public KwComponent
{
public:
    KwLayoutControllerCombinedComponent() = default;
    ~KwLayoutControllerCombinedComponent() override { deleteOwnedChildren(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLayoutControllerCombinedComponent)
};

/** The ordered rows of a layout column: measures them and stacks them from topMargin with
    `spacing` between rows, each spanning the controller's width unless it keeps its own
    horizontal bounds expression.

    Ownership: every add and insert operation takes ownership of the row it is given. A row handed to the controller is owned by it from then on (it becomes its child
    when placed). removeRow and clearRows only forget rows; a forgotten row that is not put into
    another parent is deleted with the controller. Message thread only.
*/
class KwLayoutController : public juce::Component,
                           public juce::MultiTimer
{
public:
    explicit KwLayoutController (int spacing);
    ~KwLayoutController() override;

    virtual void appendMarkedRow (juce::Component* row);
    virtual void addRow (juce::Component* row, bool keepBounds);
    virtual void removeRow (juce::Component* row);
    virtual void addStretchedRow (juce::Component* row, bool keepBounds);
    /** Puts left and right side by side in one combined row (253 wide, as high as the higher). */
    virtual void addPair (juce::Component* left, juce::Component* right, bool keepBounds);
    /** Puts a, b and c side by side in thirds of one combined row. */
    virtual void addTriple (juce::Component* a, juce::Component* b, juce::Component* c, bool keepBounds);
    virtual void insertRowAfter (juce::Component* row, juce::Component* anchor, bool keepBounds);
    /** Inserts at max (anchor's index - 1, 0); appends when anchor is not a row. */
    virtual void insertRowBefore (juce::Component* row, juce::Component* anchor, bool keepBounds);
    virtual void insertRowAtTop (juce::Component* row, bool keepBounds);
    /** Forgets every row and its per-row settings; the rows are not deleted here. */
    virtual void clearRows();
    virtual void setSpaceBefore (juce::Component* row, int pixels);
    virtual void setSpaceAfter (juce::Component* row, int pixels);
    /** The first KwSlider row whose name contains text (any slider row for an empty text); null when none. */
    virtual juce::Component* findSliderByName (const juce::String& text) const;
    /** The first row whose name contains text (the first row for an empty text); null when none. */
    virtual juce::Component* findRowByName (const juce::String& text) const;
    /** Places every row at once, no animation; rows of alpha 0 take no space. */
    virtual void layoutAll();
    /** contentHeight of every row (visible or not), descending into nested layouts. */
    virtual void measure();

    /** Re-stacks the rows that take part, animated over delay ms with easing (at once for delay <= 5). */
    void relayoutRows (int delay, int easing);

    /** A relayout request: with animateRows, the rows glide to their places after a short delay. */
    void requestRelayout (int delay, bool animateRows);

    void timerCallback (int timerID) override;
    void paint (juce::Graphics&) override {}

    int topMargin = 0;
    int spacing = 0;
    int contentHeight = 0;

    const std::vector<juce::Component*>& getRows() const noexcept { return rows; }
    int getSpaceBefore (juce::Component* row) const { return valueOf (spaceBefore, row); }
    int getSpaceAfter (juce::Component* row) const { return valueOf (spaceAfter, row); }
    bool keepsBounds (juce::Component* row) const { return valueOf (keepBounds, row) != 0; }
    bool isMarked (juce::Component* row) const { return valueOf (marked, row) != 0; }
    /** Number of rows any per-row map still holds an entry for. */
    size_t countMapEntries() const;

    EaseComponentAnimator& getAnimator() noexcept { return animator; }

private:
    using RowMap = std::map<const juce::Component*, int>;
    static int valueOf (const RowMap& map, const juce::Component* row);
    void adopt (juce::Component* row);
    void forget (juce::Component* row);
    void insertAt (int index, juce::Component* row, bool keep);
    int indexOf (const juce::Component* row) const;

    std::vector<juce::Component*> rows;
    RowMap spaceBefore, spaceAfter, keepBounds, marked;
    EaseComponentAnimator animator;
    int visibilityDelay = 300;
    std::vector<juce::Component::SafePointer<juce::Component>> handedOver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLayoutController)
};
