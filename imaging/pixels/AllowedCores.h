#pragma once

/** How many processors this process may run on. */
namespace ParallelRows
{
    /** The processors in the calling thread's affinity mask (what taskset or a cgroup cpuset
        leaves it), or the hardware thread count when the system cannot say. At least 1.

        The row-band pool sizes itself by this count when its first pass starts, so a process
        pinned to two cores runs two bands, not one for each processor of the machine.
    */
    int allowedCoreCount() noexcept;
}
