/*
 * Turns mouse drags and programmed glides into view positions. A press stops any motion and
 * records the pointer, drag events move the view and measure its speed, and the release may hand
 * that speed to the momentum timer. smoothScrollTo uses a second timer, which follows a curve from
 * a stored start and distance. Both timers end in timerCallback, which moves the view one step and
 * restarts the timer while there is still some way to go. Changes of the visible area are passed
 * on to the registered callback.
 */
#include "widgets/KwScroller.h"

#include "widgets/KwChildOwnership.h"
#include "widgets/KwSharedLookAndFeels.h"

#include <cmath>

void KwScrollerLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                           bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    const int indent = thumbIndent (width, height);
    if (thumbSize <= 0)
        return;

    juce::Path thumb;
    if (isScrollbarVertical)
    {
        // The corner radius is half the thumb's thickness, which makes its ends round: a bar 10
        // wide has indent 1, a thumb 8 wide and radius 4.
        const float w = (float) (width - 2 * indent);
        thumb.addRoundedRectangle ((float) (x + indent), (float) (thumbStartPosition + indent), w,
                                   (float) (thumbSize - 2 * indent), w * 0.5f);
    }
    else
    {
        const float h = (float) (height - 2 * indent);
        thumb.addRoundedRectangle ((float) (thumbStartPosition + indent), (float) (y + indent),
                                   (float) (thumbSize - 2 * indent), h, h * 0.5f);
    }

    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));
    g.fillPath (thumb);

    {
        // Shades only the right or lower half of the thumb. The saved state confines the clip to
        // this block, so the outline below is still drawn all round.
        juce::Graphics::ScopedSaveState save (g);
        if (isScrollbarVertical)
        {
            g.reduceClipRegion (x + width / 2, y, width - width / 2, height);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x10000000), (float) x + (float) width * 0.6f, 0.0f,
                                                     juce::Colours::transparentBlack, (float) (x + width), 0.0f, false));
        }
        else
        {
            g.reduceClipRegion (x, y + height / 2, width, height - height / 2);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x10000000), 0.0f, (float) y + (float) height * 0.6f,
                                                     juce::Colours::transparentBlack, 0.0f, (float) (y + height), false));
        }
        g.fillPath (thumb);
    }

    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (thumb, juce::PathStrokeType (0.4f));
}

int KwScrollerLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // Twice the thickness keeps the shortest thumb longer than it is wide: on a bar 10 thick it is
    // 20 long, drawn as 18 x 8 after the indents.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

int KwScrollerLookAndFeel::getScrollbarButtonSize (juce::ScrollBar& bar)
{
    return 2 + (bar.isVertical() ? bar.getWidth() : bar.getHeight());
}

//==============================================================================
KwScroller::KwScroller (const juce::String& name)
{
    setName (name);
    setLookAndFeel (&getSharedLookAndFeel());
}

KwScroller::~KwScroller()
{
    // The children go first, while the viewed component still exists; the Viewport base class
    // releases that component only after this destructor.
    if (auto* content = getViewedComponent())
        deleteChildrenLastFirst (*content);
    stopTimer (momentumTimer);
    stopTimer (smoothTimer);
    setLookAndFeel (nullptr);
}

KwScrollerLookAndFeel& KwScroller::getSharedLookAndFeel()
{
    return KwSharedLookAndFeels::get<KwScrollerLookAndFeel>();
}

void KwScroller::mouseDown (const juce::MouseEvent& e)
{
    if (! dragScrollEnabled)
        return;

    stopTimer (momentumTimer);
    stopTimer (smoothTimer);
    setViewPosition (getViewPosition());
    dragMoved = false;
    // Events may come from nested content, which moves as the view scrolls, so points are
    // converted to the scroller's own coordinates to stay comparable between events.
    lastMousePoint = e.getEventRelativeTo (this).getPosition();
    mouseDownPoint = *lastMousePoint;
    lastEventTime = e.eventTime.toMilliseconds();
}

void KwScroller::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragScrollEnabled || ! lastMousePoint.has_value())
        return;

    // Cleared on each drag event and set again only if this one scrolls, so mouseUp learns whether
    // the latest drag event moved the view.
    dragMoved = false;
    const auto p = e.getEventRelativeTo (this).getPosition();
    // Previous minus current point: dragging 12 pixels to the left gives +12, which moves the view
    // right and lets the content follow the pointer.
    const int dx = lastMousePoint->x - p.x;
    const int dy = lastMousePoint->y - p.y;
    const int d = horizontalDrag ? dx : dy;
    dragDirection = d < 0 ? -1 : 1;

    const auto time = e.eventTime.toMilliseconds();
    lastDragInterval = (float) (time - lastEventTime);
    lastEventTime = time;
    lastDragDelta = (float) d;
    // Two events can carry the same millisecond; an interval of 1 avoids a division by zero.
    if (lastDragInterval == 0.0f)
        lastDragInterval = 1.0f;
    // The speed has no sign, as dragDirection holds it: d = -24 over 16 ms gives 1.5 px/ms and
    // direction -1.
    scrollSpeed = std::abs ((float) d / lastDragInterval);

    // Nothing scrolls until the pointer is more than 8 pixels from the press. Until then
    // lastMousePoint stays at the press, so no distance is lost: moving 5 and then 10 pixels away
    // scrolls by 10 on the second event.
    const int moved = horizontalDrag ? std::abs (p.x - mouseDownPoint.x) : std::abs (p.y - mouseDownPoint.y);
    if (moved > dragThreshold)
    {
        const auto view = getViewPosition();
        if (horizontalDrag)
        {
            setViewPosition (view.x + d, view.y);
            lastMousePoint->x = p.x;
        }
        else
        {
            setViewPosition (view.x, view.y + d);
            lastMousePoint->y = p.y;
        }
        dragMoved = true;
    }

    // After a drag that began on the content has scrolled, the view and its children stop taking
    // clicks; mouseUp must turn them on again.
    if (e.eventComponent != this && dragMoved)
        setInterceptsMouseClicks (false, false);
}

void KwScroller::mouseUp (const juce::MouseEvent& e)
{
    if (! dragScrollEnabled)
        return;

    if (e.eventComponent != this)
        setInterceptsMouseClicks (true, true);

    if (dragMoved && lastMousePoint.has_value())
    {
        lastMousePoint = e.getEventRelativeTo (this).getPosition();
        // 0.07 px/ms is about 2 pixels per 30 ms tick; a slower release leaves the view where it
        // is.
        if (scrollSpeed > 0.07f)
            startTimer (momentumTimer, 30);
    }
}

float KwScroller::decayedSpeed (float speed) noexcept
{
    // Speed 1.0 drops to 0.93, while 0.05 drops by the fixed 0.005 to 0.045. Without that minimum
    // the speed would only shrink by a share of itself and the glide would trail on; with it, zero
    // is reached in a limited number of ticks.
    const double decay = juce::jmax ((double) speed * 0.07, 0.005);
    const float next = (float) ((double) speed - decay);
    return next < 0.0f ? 0.0f : next;
}

juce::Point<int> KwScroller::smoothPositionAt (int elapsedMs) const noexcept
{
    const int elapsed = juce::jmin (elapsedMs, smoothDuration);
    // A quarter sine wave starts fast and ends gently. From x 100 with a distance of 200, 200 ms
    // of 400 gives t = 0.707 and x = 241; at 400 ms t is 1 and the full distance is covered. A
    // zero duration gives the end position at once.
    const double t = smoothDuration > 0 ? std::sin ((double) elapsed / (double) smoothDuration * juce::MathConstants<double>::halfPi) : 1.0;
    const float x = smoothDeltaX != 0.0f ? smoothStartX + (float) t * smoothDeltaX : smoothStartX;
    const float y = smoothDeltaY != 0.0f ? smoothStartY + (float) t * smoothDeltaY : smoothStartY;
    return { (int) x, (int) y };
}

void KwScroller::timerCallback (int timerID)
{
    // Each tick is a single shot: the branches below start the timer again only while motion
    // remains.
    stopTimer (timerID);

    if (timerID == momentumTimer)
    {
        scrollSpeed = decayedSpeed (scrollSpeed);
        // Pixels per ms times the 30 ms tick: a release at 1.0 decays to 0.93 first, so the first
        // step is 27.9 pixels.
        float step = scrollSpeed * 30.0f;
        if (dragDirection < 0)
            step = -step;
        const auto view = getViewPosition();
        if (horizontalDrag)
            setViewPosition ((int) ((float) view.x + step), view.y);
        else
            setViewPosition (view.x, (int) ((float) view.y + step));
        if (scrollSpeed > 0.0f)
            startTimer (momentumTimer, 30);
    }
    else if (timerID == smoothTimer)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // Zero means the glide has not begun. The clock starts at the first tick, so the wait
        // before that tick does not use up any of the duration.
        if (smoothStartTime == 0)
            smoothStartTime = now;
        smoothElapsed = juce::jmin ((int) (now - smoothStartTime), smoothDuration);
        setViewPosition (smoothPositionAt (smoothElapsed));
        repaint();
        if (smoothElapsed < smoothDuration)
            startTimer (smoothTimer, 30);
    }
}

void KwScroller::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    if (callback != nullptr)
        callback->scrollerVisibleAreaChanged (this, newVisibleArea);
}

bool KwScroller::smoothScrollTo (juce::Point<int> target)
{
    jassert (horizontalDrag);   // a glide moves along x only; vertical views keep their own y anyway

    // Momentum must end first, or both timers would move the view in turn.
    stopTimer (momentumTimer);
    const auto view = getViewPosition();
    smoothStartX = (float) view.x;
    smoothDeltaX = (float) (target.x - view.x);
    smoothStartY = (float) view.y;
    smoothDeltaY = 0.0f;

    // Limits a position to what the view can reach, so that a glide with no visible effect is
    // refused. With content 1000 wide and 300 visible the largest x is 700; from there a target of
    // 900 clamps to 700 again and nothing starts. Without content both positions become (0, 0),
    // which also returns false.
    const auto clamp = [this] (juce::Point<int> p)
    {
        auto* content = getViewedComponent();
        if (content == nullptr)
            return juce::Point<int>();
        const int maxX = juce::jmax (0, content->getWidth() - getMaximumVisibleWidth());
        const int maxY = juce::jmax (0, content->getHeight() - getMaximumVisibleHeight());
        return juce::Point<int> (juce::jlimit (0, maxX, p.x), juce::jlimit (0, maxY, p.y));
    };
    if (clamp (view) == clamp ({ view.x + (int) smoothDeltaX, view.y }))
        return false;

    smoothDuration = 400;
    smoothStartTime = 0;
    smoothElapsed = 0;
    startTimer (smoothTimer, 30);
    return true;
}
