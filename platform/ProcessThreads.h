#pragma once

/** What the system says of this process's threads (Linux: /proc/self/task).

    The framework starts some threads of its own (its timer thread) and says nothing when the
    system refuses one (a limit on processes): the program asks here whether they run.

    Thread: any thread; nothing is kept.
*/
namespace ProcessThreads
{
    /** True when a thread of this process carries name (a name the system keeps: at most 15
        bytes).
    */
    bool anyIsNamed (const char* name);

    /** Waits until a thread of this process carries name (a new thread takes its name as its
        first step), looking again every millisecond, for at most timeoutMs.
        @returns true once one does; false when none does by then
    */
    bool waitForOneNamed (const char* name, int timeoutMs);

    /** True when the system lets this process start a thread now: one is started and joined. */
    bool canStartOne();
}
