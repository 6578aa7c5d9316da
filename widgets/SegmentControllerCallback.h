#pragma once

namespace juce { class Component; }

/** Receives picks on the segments of a segmented control. Message thread only. */
class SegmentControllerCallback
{
public:
    virtual ~SegmentControllerCallback() = default;

    /** Segment index (from 0) of row was chosen. */
    virtual void segmentSelected (int index, juce::Component* row) { (void) index; (void) row; }
};
