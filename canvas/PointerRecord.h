#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce { class MouseEvent; }

/** What the canvas keeps of one pointer event (mouse, finger or pen), in view pixels.

    A plain copy of the parts of a framework mouse event that the tools and gestures use, made
    once by the canvas (PointerRecord::fromMouseEvent), so gestures and tools can be fed and
    tested without a window.
*/
struct PointerRecord
{
    /** The framework's index of the input source (0 for the mouse and the first finger). */
    int sourceIndex = 0;

    /** Where the pointer is now (view pixels, fractional when the framework reports it so). */
    juce::Point<float> position;

    /** Where it was pressed (view pixels). */
    juce::Point<float> pressPosition;

    /** 1 for a single click, 2 or more for a double click. */
    int clickCount = 1;

    /** The modifier keys held with the event. */
    bool shiftDown = false;
    bool ctrlDown = false;
    bool altDown = false;

    /** The pointer's pressure, 0 < pressure <= 1. A source that reports none (a plain mouse) gives 1. */
    float pressure = 1.0f;

    /** Pen orientation (radians) and tilt (-1 .. 1); 0 where the system reports none (X11). */
    float orientation = 0.0f;
    float tiltX = 0.0f;
    float tiltY = 0.0f;

    /** True once the pointer moved far enough from its press to count as a drag. */
    bool movedSincePress = false;

    /** When the event happened, in milliseconds (the framework's event time; any origin in tests). */
    juce::int64 timeMs = 0;

    /** The position rounded to whole view pixels (as the framework rounds its events). */
    juce::Point<int> getPosition() const noexcept { return position.roundToInt(); }

    /** The press position rounded to whole view pixels. */
    juce::Point<int> getPressPosition() const noexcept { return pressPosition.roundToInt(); }

    /** The modifier flags as one number: Shift 1, Ctrl 2, Alt 4. */
    int getModifierBits() const noexcept { return (shiftDown ? 1 : 0) | (ctrlDown ? 2 : 0) | (altDown ? 4 : 0); }

    /** A record of a pointer that is (and was pressed) at viewPoint, pressure 1, no modifiers. */
    static PointerRecord at (juce::Point<float> viewPoint, int sourceIndex = 0) noexcept;

    /** The same record moved to viewPoint (press position kept; marked moved when it differs). */
    PointerRecord movedTo (juce::Point<float> viewPoint) const noexcept;

    /** The pressure a tool works with for a framework pressure value: the value itself when it
        lies in (0, 1]; 1 when it is 0 or below (a source without pressure reports 0), above 1
        or not finite.
    */
    static float usablePressure (float frameworkPressure) noexcept;

    /** The record of a framework mouse event (positions in the event component's pixels). */
    static PointerRecord fromMouseEvent (const juce::MouseEvent& e);
};
