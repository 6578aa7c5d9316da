#include "layers/KwUndo.h"

#include <gtest/gtest.h>

namespace
{
    KwPropertySet snapshot (int id)
    {
        KwPropertySet set;
        set.setIntValue ("id", id);
        return set;
    }

    /** "S<id>" for a snapshot, "-" for an empty answer. */
    std::string describe (const KwPropertySet& set)
    {
        if (! set.containsKey ("id"))
            return "-";

        return "S" + std::to_string (set.getIntValue ("id", -99));
    }

    /** Runs a script of steps: a number pushes that snapshot, 'u' undoes, 'r' redoes. Returns the
        answers of the undo and redo steps, space separated, and the final position.
    */
    std::string run (KwUndo& undo, const std::string& script)
    {
        std::string answers;

        for (char step : script)
        {
            if (step >= '0' && step <= '9')
                undo.pushState (snapshot (step - '0'));
            else
                answers += (answers.empty() ? "" : " ") + describe (step == 'u' ? undo.undo() : undo.redo());
        }

        return answers + " @" + std::to_string (undo.getPosition());
    }
}

TEST (KwUndo, Sequences)
{
    struct Case { const char* script; const char* expected; };
    const Case cases[] = {
        { "u",         "- @0" },                          // new stack: nothing to undo
        { "ur",        "- - @-1" },                       // then nothing to redo
        { "0u",        "- @0" },                          // the first snapshot cannot be undone
        { "012uuu",    "S1 S0 - @0" },
        { "012uuurrr", "S1 S0 - S1 S2 - @2" },
        { "0123456uuuuu", "S5 S4 S3 S2 - @0" },           // seven pushes keep the last five
        { "0123456r",  "S6 @4" },                         // redo at the top of a full stack answers the newest again
        { "01r",       "- @1" },
        { "012u3r",    "S1 - @2" },                       // a push after undo cuts off redo
        { "012u3uu",   "S1 S1 S0 @0" },
    };

    for (const auto& c : cases)
    {
        KwUndo undo;
        EXPECT_EQ (run (undo, c.script), c.expected) << "script " << c.script;
    }
}

TEST (KwUndo, ClearForgetsEverything)
{
    KwUndo undo;
    run (undo, "0123");
    undo.clear();
    EXPECT_EQ (undo.getPosition(), -1);
    EXPECT_EQ (undo.getNewest(), -1);
    EXPECT_EQ (run (undo, "ur"), "- - @-1");
    EXPECT_EQ (run (undo, "78u"), "S7 @0");
}

TEST (KwUndo, SnapshotsAreCopies)
{
    KwUndo undo;
    auto first = snapshot (1);
    undo.pushState (first);
    undo.pushState (snapshot (2));
    first.setIntValue ("id", 42);

    auto answer = undo.undo();
    EXPECT_EQ (describe (answer), "S1");
    answer.setIntValue ("id", 43);
    undo.redo();
    EXPECT_EQ (describe (undo.undo()), "S1");
}
