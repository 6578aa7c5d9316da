#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class GenericAppComponent;

/** Says in the program's log when the program has come to rest, once asked.

    Whoever looks at the window from outside (the desktop checks compare pictures of it) needs to
    know that what it shows will not change by itself: a picture taken while a render is still
    on its way, or while a panel slides, shows a moment that passes. SIGUSR1 asks; as soon as
    isAtRest holds (checked at once, then every 20 ms), the line "At rest" goes to the
    framework's logger (the file $MORVANE_LOG names). Questions asked before an answer share it.
    Nothing runs while no answer is owed.

    One at a time: it takes SIGUSR1 while it lives and leaves the signal ignored when it goes (it
    goes during the shutdown, and a late question must not end the process then). Create and
    destroy on the message thread, with the message manager running.
*/
class RestReport : private juce::Timer
{
public:
    /** @param isAtRest  true when nothing the program shows is about to change (message thread) */
    explicit RestReport (std::function<bool()> isAtRest);
    ~RestReport() override;

private:
    void timerCallback() override;
    void answerWhenAtRest();

    std::function<bool()> atRest;
    int questions = -1;   ///< written by the signal handler, read by the message loop

    JUCE_DECLARE_NON_COPYABLE (RestReport)
};

/** True when the workspace has come to rest: no preview render runs, none of its deferred work
    waits to change what the window shows (a hand-over or drop waiting to open counts once nothing
    holds it back), and nothing on it moves (the canvas's view, the panels' and dialogs'
    animations). Message thread.
*/
bool isWorkspaceAtRest (GenericAppComponent& workspace);
