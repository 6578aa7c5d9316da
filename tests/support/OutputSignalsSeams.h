#pragma once

/** The seams the tests have into OutputSignals (platform/OutputSignals.cpp defines them), kept
    out of its header: the program never sets them. Each is null unless a test sets it, in a
    child process of its own.
*/
namespace OutputSignalsSeams
{
    /** Called by sayLastLine on its thread once the line is begun, before a byte is written. */
    extern void (*lastLineBegun)();

    /** Called by a signal's handler, in the handler, when it begins to wait for a line that
        another thread says: only async-signal-safe calls. */
    extern void (*handlerWaitsForALine)();
}
