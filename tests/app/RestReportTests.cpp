#include "app/MorvaneAppComponent.h"
#include "app/RestReport.h"
#include "canvas/GenericAppDocument.h"
#include "document/FreshProject.h"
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
}
