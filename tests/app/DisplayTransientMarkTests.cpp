#include "DisplayTestSupport.h"
#include "widgets/KwTransientHint.h"

#include <gtest/gtest.h>

namespace
{
using DisplayTransientMark = DisplayTest;

/** The title of the window the probe finds the titled one marked transient for ("" for none). */
juce::String transientOwner (const juce::String& probe, const juce::String& title)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray (probe, "transient", title)))
        return "(the probe did not start)";

    return process.readAllProcessOutput().trim();
}
}

TEST_F (DisplayTransientMark, AMarkSetAsTheWindowIsMadeReachesTheDisplayAndComesOffAgain)
{
    CountingWindow owner ("Transient mark check, owner");
    show (owner);

    // Marked at once, while the request that makes the window may still wait in Xlib's buffer:
    // on the framework's own connection the mark goes out after it.
    CountingWindow dialog ("Transient mark check, dialog");
    dialog.setTopLeftPosition (200, 200);
    dialog.addToDesktop();
    ASSERT_NE (dialog.getPeer(), nullptr);
    ASSERT_TRUE (KwTransientHint::set (dialog.getPeer()->getNativeHandle(), owner.getPeer()->getNativeHandle()));
    show (dialog);
    EXPECT_EQ (transientOwner (probe, dialog.getName()), owner.getName());

    ASSERT_TRUE (KwTransientHint::set (dialog.getPeer()->getNativeHandle(), nullptr));
    EXPECT_EQ (transientOwner (probe, dialog.getName()), "");
}
