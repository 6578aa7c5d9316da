/*
 * Keeps the message loop running under a modal status window while a worker does the job. A timer
 * watches the worker and, once it has ended, closes the modal state with 1, which runTask turns
 * into true. The status text is guarded by statusLock, so it can be read from either thread.
 */
#include "canvas/ThreadedActivityWindow.h"

#include "canvas/GenericAppDocument.h"
#include "widgets/KwActivityContainer.h"
#include "widgets/ApplicationLoop.h"

ThreadedActivityWindow::ThreadedActivityWindow (WorkspaceHost& workspace, const juce::String& message)
    : juce::Thread ("Activity Window"),
      host (workspace),
      statusWindow (std::make_unique<KwActivityContainer>()),
      statusText (message)
{
    host.hideActivityIndicator();

    if (auto* canvas = host.getCanvas())
    {
        canvas->addAndMakeVisible (*statusWindow);
        statusWindow->setCentrePosition (canvas->getWidth() / 2, canvas->getHeight() / 2);
    }

    statusWindow->setText (message);
    host.beginModal (*statusWindow, true);
}

ThreadedActivityWindow::~ThreadedActivityWindow()
{
    stopAndWait();
    stopTimer();
    takeStatusWindowDown();

    if (auto* parent = statusWindow->getParentComponent())
        parent->removeChildComponent (statusWindow.get());
}

void ThreadedActivityWindow::stopAndWait()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ThreadedActivityWindow::setStatusMessage (const juce::String& text)
{
    {
        // The lock covers only the string and is released before the component is updated.
        const juce::ScopedLock lock (statusLock);
        statusText = text;
    }

    statusWindow->setText (text);
}

juce::String ThreadedActivityWindow::getStatusMessage() const
{
    const juce::ScopedLock lock (statusLock);
    return statusText;
}

void ThreadedActivityWindow::takeStatusWindowDown()
{
    // Runs a second time from the destructor after a completed runTask. The 0 cannot change that
    // task's answer, which was read before this call.
    statusWindow->stopSpinning();
    host.endModal (*statusWindow, 0);
    statusWindow->setVisible (false);
}

bool ThreadedActivityWindow::runTask()
{
    startThread (juce::Thread::Priority::normal);
    startTimer (50);
    statusWindow->startSpinning();
    statusWindow->setText (getStatusMessage());

    // The constructor already made the window modal, so it is entered again only if that state has
    // ended since.
    if (! statusWindow->isCurrentlyModal (false))
        host.beginModal (*statusWindow, true);

    const int result = ApplicationLoop::runModalLoop (*statusWindow);

    // The modal loop can end before the worker does, so the join must come before jobFinished().
    stopAndWait();
    stopTimer();
    takeStatusWindowDown();
    jobFinished();
    return result != 0;
}

void ThreadedActivityWindow::timerCallback()
{
    if (isThreadRunning())
    {
        statusWindow->setText (getStatusMessage());
        return;
    }

    statusWindow->stopSpinning();
    host.endModal (*statusWindow, 1);
    statusWindow->setVisible (false);
    stopTimer();
}
