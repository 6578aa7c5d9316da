#include "app/MorvaneAppComponent.h"
#include "app/RestReport.h"
#include "canvas/GenericAppDocument.h"
#include "document/FreshProject.h"
#include "imaging/formats/PngFormat.h"
#include "layers/LayerManager.h"
#include "support/LogCapture.h"
#include "support/TestPictures.h"
#include "widgets/EaseComponentAnimator.h"
#include "AppTestSupport.h"

#include <csignal>

namespace
{
/** The workspace of the product with a generated photo open, its renders started for real. */
struct OpenWorkspace : MorvaneAppComponent
{
    bool openPicture()
    {
        if (! document.setPicture (TestPictures::makePhotoLike (96, 64)) || ! FreshProject::start (document, *layerStack, this))
            return false;

        canvas->setImage (KwRef<KwImageRgbaBytes>::share (getWorkingPicture()));
        return true;
    }

    juce::File openedFile() const { return document.getFile(); }
};
}

class RestReportTest : public AppTest {};

TEST_F (RestReportTest, ASignalIsAnsweredOnceTheProgramIsAtRestAndQuestionsMeanwhileShareTheAnswer)
{
    LogCapture log;
    bool atRest = false;
    RestReport report ([&atRest] { return atRest; });

    std::raise (SIGUSR1);
    std::raise (SIGUSR1);
    runLoop (200);
    EXPECT_EQ (log.lines.size(), 0) << "answered while busy";

    atRest = true;
    ASSERT_TRUE (runLoopUntil ([&log] { return log.lines.size() > 0; }));
    runLoop (100);
    EXPECT_EQ (log.lines, juce::StringArray ("At rest"));

    // At rest already: the answer comes at once, once.
    std::raise (SIGUSR1);
    ASSERT_TRUE (runLoopUntil ([&log] { return log.lines.size() > 1; }));
    runLoop (100);
    EXPECT_EQ (log.lines, juce::StringArray ("At rest", "At rest"));
}

// The report goes during the shutdown: a question that came then once ended the process with the
// signal's default action, before it could exit 0 and remove its run folder.
TEST_F (RestReportTest, AQuestionAfterTheReportHasGoneEndsNothing)
{
    {
        RestReport report ([] { return true; });
    }

    struct sigaction now {};
    ASSERT_EQ (::sigaction (SIGUSR1, nullptr, &now), 0);
    ASSERT_EQ (now.sa_handler, SIG_IGN);
    std::raise (SIGUSR1);
    runLoop (20);
}

TEST_F (RestReportTest, TheWorkspaceIsAtRestOnlyWithNoRenderNoDeferredWorkAndNothingMoving)
{
    LogCapture log;   // the render's timing line
    OpenWorkspace workspace;
    workspace.startup();
    workspace.setSize (1024, 768);
    ASSERT_TRUE (workspace.openPicture());
    ASSERT_TRUE (runLoopUntil ([&workspace] { return isWorkspaceAtRest (workspace); }, 30000)) << "the start-up never came to rest";

    // A render, from its start until its picture is handed back.
    workspace.startPreviewRender (false, nullptr);
    ASSERT_TRUE (workspace.isRendering());
    EXPECT_FALSE (isWorkspaceAtRest (workspace));
    ASSERT_TRUE (runLoopUntil ([&workspace] { return ! workspace.isRendering(); }, 30000));
    EXPECT_TRUE (isWorkspaceAtRest (workspace));

    // Deferred work that changes the window: the canvas fitting the picture after opening.
    workspace.startTimer (GenericAppComponent::fitAfterOpeningId, 50);
    EXPECT_FALSE (isWorkspaceAtRest (workspace));
    ASSERT_TRUE (runLoopUntil ([&workspace] { return isWorkspaceAtRest (workspace); }, 30000));

    // Something sliding, in any animator of the program.
    juce::Component panel;
    workspace.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 100, 100);
    EaseComponentAnimator elsewhere;
    elsewhere.animateComponent (&panel, { 50, 0, 100, 100 }, 1.0f, 100, false, 0.0, 0.0, 0);
    EXPECT_FALSE (isWorkspaceAtRest (workspace));
    ASSERT_TRUE (runLoopUntil ([&workspace] { return isWorkspaceAtRest (workspace); }, 30000));
    EXPECT_EQ (panel.getX(), 50);

    // A hand-over waiting under a dialog opens only once the dialog has gone: at rest until then,
    // but not from then until it has opened.
    const auto handed = home.getChildFile ("handed.png");
    {
        juce::FileOutputStream out (handed);
        ASSERT_TRUE (PNGImageFormat::writePicture (*TestPictures::makePhotoLike (60, 40), {}, out));
    }
    juce::Component dialog;
    dialog.enterModalState (false);
    workspace.openHandedOver (handed);
    ASSERT_TRUE (workspace.isTimerRunning (GenericAppComponent::openWaitingId));
    EXPECT_TRUE (isWorkspaceAtRest (workspace));
    dialog.exitModalState (0);
    EXPECT_FALSE (isWorkspaceAtRest (workspace));
    EXPECT_TRUE (runLoopUntil ([&] { return workspace.openedFile() == handed; }, 30000));
}
