#pragma once

#include "platform/ThreadChecks.h"

#include <atomic>

/** Counts the broken thread rules reported while it lives, instead of failing the test (the
    test programs' own handler fails it), so a test can show that a check fires.
*/
class ThreadRuleReports
{
public:
    ThreadRuleReports() : previous (ThreadChecks::setHandler (&ThreadRuleReports::count)) { counted() = 0; }
    ~ThreadRuleReports() { ThreadChecks::setHandler (previous); }

    ThreadRuleReports (const ThreadRuleReports&) = delete;
    ThreadRuleReports& operator= (const ThreadRuleReports&) = delete;

    /** The reports so far. */
    int get() const noexcept { return counted().load(); }

private:
    ThreadChecks::Handler previous;

    static std::atomic<int>& counted() noexcept
    {
        static std::atomic<int> reports { 0 };
        return reports;
    }

    static void count (const char*, const char*, int) { ++counted(); }
};
