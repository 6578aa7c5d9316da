#pragma once

#include "imaging/pixels/PixelLimits.h"

/** Watches the pixel allocations of one step of a program: a step that fails after one of them
    failed ran out of memory, whatever else it says. The batch job and the render tool say so
    ("out of memory while reading PATH") where the step would otherwise give its own reason.

    Thread: the step's; the count it reads is the process's (PixelLimits::failedAllocations).
*/
struct AllocationWatch
{
    const int failuresBefore = PixelLimits::failedAllocations();

    /** True when a pixel allocation failed since the watch was made. */
    bool memoryRanOut() const noexcept { return PixelLimits::failedAllocations() != failuresBefore; }
};
