#include "app/RestReport.h"

#include "app/GenericAppComponent.h"
#include "canvas/GenericAppDocument.h"
#include "widgets/EaseAnimationsRunning.h"

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
/** The live report's descriptor: the handler wakes the message loop through it, whichever
    thread took the signal. */
volatile std::sig_atomic_t questionDescriptor = -1;

void noteQuestion (int)
{
    const int savedErrno = errno;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (questionDescriptor, &one, sizeof (one));
    errno = savedErrno;
}
}

RestReport::RestReport (std::function<bool()> isAtRest)
    : atRest (std::move (isAtRest))
{
    jassert (questionDescriptor < 0);
    questions = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (questions < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (questions, [this] (int fd)
    {
        std::uint64_t count = 0;

        if (::read (fd, &count, sizeof (count)) == (ssize_t) sizeof (count))
            answerWhenAtRest();
    });

    questionDescriptor = questions;
    struct sigaction action {};
    action.sa_handler = noteQuestion;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGUSR1, &action, nullptr);
}

RestReport::~RestReport()
{
    stopTimer();

    if (questions < 0)
        return;

    // Ignored from here on: the report goes during the shutdown, and a question that comes then
    // must not end the process the way the signal's default action would.
    std::signal (SIGUSR1, SIG_IGN);
    questionDescriptor = -1;
    juce::LinuxEventLoop::unregisterFdCallback (questions);
    ::close (questions);
}

void RestReport::answerWhenAtRest()
{
    if (atRest == nullptr || atRest())
    {
        stopTimer();
        juce::Logger::writeToLog ("At rest");
    }
    else if (! isTimerRunning())
    {
        startTimer (20);
    }
}

void RestReport::timerCallback()
{
    answerWhenAtRest();
}

bool isWorkspaceAtRest (GenericAppComponent& workspace)
{
    if (workspace.isRendering())
        return false;

    // Every deferred work but the notification window's, which only runs out, and the thumbnail
    // worker's start where the product uses none (it then only runs out as well).
    using Id = GenericAppComponent::DeferredWorkId;

    for (const auto id : { Id::dockEffectPanelOutsideId, Id::dockEffectPanelInsideId, Id::applyPresetId,
                           Id::saveProjectId, Id::rebuildStyleBrowserId, Id::reopenPresetDialogId,
                           Id::reopenLayersPresetDialogId, Id::closePreferencesId, Id::initialiseCompleteId,
                           Id::saveImageId, Id::saveProjectFromMenuId, Id::thumbnailWorkerId,
                           Id::defaultSettingsMessageId, Id::fitAfterOpeningId, Id::loadHostImageId, Id::focusCanvasId })
        if (workspace.isTimerRunning (id) && (id != Id::thumbnailWorkerId || workspace.usesThumbnailWorker()))
            return false;

    // A hand-over or drop that waits opens by itself as soon as nothing holds it back any more.
    if (workspace.isTimerRunning (Id::openWaitingId) && ! workspace.isDialogOrSaveUnderWay())
        return false;

    if (auto* canvas = workspace.getCanvas(); canvas != nullptr && canvas->getViewModel().isAnimating())
        return false;

    return ! isAnyEaseAnimationRunning() && ! juce::Desktop::getInstance().getAnimator().isAnimating();
}
