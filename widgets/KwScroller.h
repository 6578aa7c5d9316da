#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class KwScroller;

/** Told of every change of a scroller's visible area. Objects are not deleted through it. */
class KwScrollerCallback
{
public:
    /** The visible area of scroller changed to newVisibleArea (content coordinates). */
    virtual void scrollerVisibleAreaChanged (KwScroller* scroller, const juce::Rectangle<int>& newVisibleArea)
    {
        (void) scroller; (void) newVisibleArea;
    }

protected:
    ~KwScrollerCallback() = default;
};

/** The thin scroll bars of KwScroller: no buttons, a rounded shaded thumb, no track. */
class KwScrollerLookAndFeel : public juce::LookAndFeel_V2
{
public:
    KwScrollerLookAndFeel() = default;

    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override { return 0; }
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    /** The thumb's indent from the bar's edges: 2 when the bar is thicker than 15 pixels, else 1. */
    static int thumbIndent (int width, int height) noexcept { return (juce::jmin (width, height) > 15 ? 1 : 0) + 1; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwScrollerLookAndFeel)
};

/** The kit's scrolling view: drag the content to scroll (touch style), a quick drag keeps gliding
    and slows down by itself (7 % per 30 ms tick, at least 0.005 pixel per ms), and owners can
    glide horizontal strips to a position (smoothScrollTo, a 400 ms sine ease-out).

    All scrollers share one KwScrollerLookAndFeel. Owners register the scroller as a mouse
    listener of its viewed component (with nested children) so drags anywhere on the content
    scroll. The destructor deletes the viewed component's children. Message thread only.
*/
class KwScroller : public juce::Viewport,
                   public juce::MultiTimer
{
public:
    explicit KwScroller (const juce::String& name);
    ~KwScroller() override;

    /** The shared look of every scroller. */
    static KwScrollerLookAndFeel& getSharedLookAndFeel();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    /** Starts a 400 ms glide that brings the view's x to target's x, keeping its y. For
        horizontal strips only (asserted).
        @returns false when the clamped view position would not change (nothing starts)
    */
    bool smoothScrollTo (juce::Point<int> target);

    /** The view position a smooth scroll has after elapsedMs of its duration (clamped). */
    juce::Point<int> smoothPositionAt (int elapsedMs) const noexcept;

    /** One momentum step's new speed from the current one (px/ms). */
    static float decayedSpeed (float speed) noexcept;

    KwScrollerCallback* callback = nullptr;   ///< not owned
    bool horizontalDrag = true;               ///< drag axis: x when true, y when false
    bool dragScrollEnabled = true;            ///< false: the mouse handlers do nothing

    static constexpr int momentumTimer = 100;
    static constexpr int smoothTimer = 1000;
    static constexpr int dragThreshold = 8;

    float getScrollSpeed() const noexcept { return scrollSpeed; }
    bool hasDragMoved() const noexcept { return dragMoved; }

private:
    bool dragMoved = false;
    float scrollSpeed = 0.0f;
    float lastDragDelta = 0.0f;
    float lastDragInterval = 0.0f;
    juce::int64 lastEventTime = 0;
    int dragDirection = 1;
    std::optional<juce::Point<int>> lastMousePoint;
    juce::Point<int> mouseDownPoint;
    float smoothStartX = 0.0f, smoothStartY = 0.0f;
    float smoothDeltaX = 0.0f, smoothDeltaY = 0.0f;
    juce::uint32 smoothStartTime = 0;
    int smoothElapsed = 0;
    int smoothDuration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwScroller)
};
