#pragma once

#include <juce_core/juce_core.h>

/** The process that started this one, as Linux reports it through /proc.

    Thread: any.
*/
namespace ParentProcess
{
    /** This process's id and its parent's. */
    int getProcessId() noexcept;
    int getParentId() noexcept;

    /** The full path of the executable that process `pid` runs ("/proc/<pid>/exe"); empty when
        the process is gone, belongs to another user or the path cannot be read.
    */
    juce::String getExecutablePath (int pid);
}
