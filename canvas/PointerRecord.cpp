/*
 * Builds pointer records from framework mouse events or from plain view points, replacing unusable
 * pen values so that tools get finite numbers. A record made by at() can be carried through a
 * gesture with movedTo(), which returns a changed copy and leaves the original alone.
 */
#include "canvas/PointerRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

PointerRecord PointerRecord::at (juce::Point<float> viewPoint, int index) noexcept
{
    PointerRecord record;
    record.sourceIndex = index;
    record.position = viewPoint;
    record.pressPosition = viewPoint;
    return record;
}

PointerRecord PointerRecord::movedTo (juce::Point<float> viewPoint) const noexcept
{
    PointerRecord record (*this);
    record.position = viewPoint;
    // The flag sticks: a pointer that returns to its press point still counts as moved. Here any
    // difference sets it, while fromMouseEvent takes the framework's own answer.
    record.movedSincePress = movedSincePress || viewPoint != pressPosition;
    return record;
}

float PointerRecord::usablePressure (float frameworkPressure) noexcept
{
    // NaN compares false with both limits, so it needs the separate finite test.
    if (! std::isfinite (frameworkPressure) || frameworkPressure <= 0.0f || frameworkPressure > 1.0f)
        return 1.0f;

    return frameworkPressure;
}

PointerRecord PointerRecord::fromMouseEvent (const juce::MouseEvent& e)
{
    PointerRecord record;
    record.sourceIndex = e.source.getIndex();
    record.position = e.position;
    record.pressPosition = e.mouseDownPosition;
    record.clickCount = e.getNumberOfClicks();
    record.shiftDown = e.mods.isShiftDown();
    record.ctrlDown = e.mods.isCtrlDown();
    record.altDown = e.mods.isAltDown();
    record.pressure = usablePressure (e.pressure);
    record.orientation = std::isfinite (e.orientation) ? e.orientation : 0.0f;
    record.tiltX = std::isfinite (e.tiltX) ? e.tiltX : 0.0f;
    record.tiltY = std::isfinite (e.tiltY) ? e.tiltY : 0.0f;
    record.movedSincePress = e.mouseWasDraggedSinceMouseDown();
    record.timeMs = e.eventTime.toMilliseconds();
    return record;
}
