#pragma once

class SegmentController;

/** Receives clicks on the segments of a segmented control. Message thread only. */
class SegmentControllerCallback
{
public:
    virtual ~SegmentControllerCallback() = default;

    /** Segment index (from 0) of control was chosen. */
    virtual void segmentChanged (int index, SegmentController* control) { (void) index; (void) control; }
};
