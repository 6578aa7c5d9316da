#include "app/GenericAppComponent.h"
#include "app/MorvaneAppComponent.h"
#include "app/RestReport.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/WorkspaceFileChooser.h"
#include "assets/EmbeddedImages.h"
#include "assets/StyleThumbnails.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypeList.h"
#include "layers/StaticImageLayer.h"
#include "panels/PresetManager.h"
#include "platform/NativePath.h"
#include "AppTestSupport.h"
#include "WorkspaceTestSupport.h"
#include "support/StandInScreen.h"
#include "support/ThreadRuleReports.h"
#include "support/X11Probe.h"

#include <thread>

namespace
{
/** The product controller with the deferred actions' seams counted. */
struct TestController : public MorvaneAppComponent
{
    int presetsApplied = 0, savePresetDialogs = 0, thumbnailStarts = 0, batchJobs = 0;
    bool usesWorker = false;

    void applyPendingPreset() override { ++presetsApplied; }
    void showSavePresetDialog() override { ++savePresetDialogs; }
    void startThumbnailWorker() override { ++thumbnailStarts; }
    bool usesThumbnailWorker() override { return usesWorker; }
    void runBatchJob() override { ++batchJobs; }
    void setRendering (bool r) { ASSERT_NE (previewControl, nullptr); previewControl->setRendering (r); }
};

int countFiles (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles);
}
}

class ControllerTest : public AppTest
{
protected:
    ControllerTest() { setBuiltInStyleThumbnailSource (&getEmbeddedStyleThumbnail); }
    ~ControllerTest() override { setBuiltInStyleThumbnailSource (nullptr); }

    juce::File presetFolder (const char* name) const { return appFolder().getChildFile ("EffectPresets").getChildFile (name); }

    /** Writes a settings file as a previous run of version would have left it. */
    void previousRun (int version)
    {
        SettingsFile settings (appFolder().getChildFile ("Morvane.plist"));
        settings.setValue (SettingsKeys::lastVersionNumber, version);
        settings.save();
    }
};

TEST_F (ControllerTest, InstancePointerLivesAsLongAsTheController)
{
    {
        GenericAppComponent base;
        EXPECT_EQ (GenericAppComponent::instance, &base);
        EXPECT_EQ (base.getLayerStack(), nullptr);
        EXPECT_EQ (base.getSettings(), nullptr);
        EXPECT_EQ (base.getApplicationName(), "Ostrevane");
        EXPECT_EQ (base.getPresetRefreshVersion(), -1);
        EXPECT_EQ (base.getWorkingSizeBox().right, 1300.0f);
        EXPECT_EQ (base.getProjectExtension(), "mvd");
        EXPECT_EQ (base.getMaxFullSizeSide(), 4096);
        EXPECT_TRUE (base.isReady());
    }
    EXPECT_EQ (GenericAppComponent::instance, nullptr);

    auto product = std::make_unique<MorvaneAppComponent>();
    EXPECT_EQ (GenericAppComponent::instance, product.get());
    EXPECT_EQ (product->getApplicationName(), "Morvane");
    EXPECT_EQ (product->getPresetRefreshVersion(), 66816);
    EXPECT_EQ (product->getWorkingSizeBox().right, 1500.0f);
    EXPECT_EQ (product->getWorkingSizeBox().bottom, 1500.0f);
    product.reset();   // thumbnail worker never started: no wait, no failure
    EXPECT_EQ (GenericAppComponent::instance, nullptr);
}

TEST_F (ControllerTest, FirstStartInstallsEveryBuiltInStyleWithThumbnails)
{
    TestController controller;
    controller.startup();

    EXPECT_EQ (controller.getLastVersionNumber(), 0);
    EXPECT_EQ (controller.getCurrentVersionNumber(), 75264);
    EXPECT_EQ (countFiles (presetFolder ("Morvane")), 64);
    EXPECT_EQ (countFiles (presetFolder ("Two Tone")), 56);
    EXPECT_TRUE (presetFolder ("Morvane").getChildFile ("Style 32.jpg").getSize() > 0);
    EXPECT_TRUE (presetFolder ("Two Tone").getChildFile ("Style 28.pre").existsAsFile());
    EXPECT_TRUE (controller.getUseImageLocation());

    ASSERT_NE (controller.getSettings(), nullptr);
    controller.getSettings()->saveIfNeeded();
    EXPECT_EQ (SettingsFile (appFolder().getChildFile ("Morvane.plist")).getIntValue (SettingsKeys::lastVersionNumber, 0), 75264);
}

TEST_F (ControllerTest, BuiltInStylesAreRewrittenOnlyAfterOlderRunsOrWhenAFolderIsMissing)
{
    struct Case { int previousVersion; bool rewritten; };

    for (const auto c : { Case { 66569, true }, Case { 66816, false }, Case { 75264, false } })
    {
        {
            TestController first;
            first.startup();
        }
        SharedAppObjects::destroy();

        previousRun (c.previousVersion);
        presetFolder ("Morvane").getChildFile ("Style 01.jpg").deleteFile();
        presetFolder ("Two Tone").getChildFile ("Style 05.pre").deleteFile();

        TestController controller;
        controller.startup();
        EXPECT_EQ (controller.getLastVersionNumber(), c.previousVersion);
        EXPECT_EQ (presetFolder ("Morvane").getChildFile ("Style 01.jpg").existsAsFile(), c.rewritten) << c.previousVersion;
        EXPECT_EQ (presetFolder ("Two Tone").getChildFile ("Style 05.pre").existsAsFile(), c.rewritten) << c.previousVersion;
        SharedAppObjects::destroy();
    }

    // One type's folder gone: only that type comes back.
    presetFolder ("Two Tone").deleteRecursively();
    presetFolder ("Morvane").getChildFile ("Style 02.pre").deleteFile();
    TestController controller;
    controller.startup();
    EXPECT_EQ (countFiles (presetFolder ("Two Tone")), 56);
    EXPECT_FALSE (presetFolder ("Morvane").getChildFile ("Style 02.pre").existsAsFile());
}

TEST_F (ControllerTest, OneCategoryNamedAfterTheApplication)
{
    registerEmbeddedImages();
    TestController controller;
    controller.startup();
    const auto icon = controller.getCurrentCategoryIcon();
    EXPECT_EQ (icon.getWidth(), 128);
    EXPECT_EQ (icon.getHeight(), 128);

    EXPECT_EQ (controller.getCategoryNames(), juce::StringArray ("Morvane"));
    ASSERT_EQ (controller.getCategories().size(), 1u);
    const auto& prototypes = controller.getCategories()[0].prototypes;
    ASSERT_EQ (prototypes.size(), 2u);
    EXPECT_EQ (prototypes[0]->getClassName(), "Watercolor");
    EXPECT_EQ (prototypes[1]->getClassName(), "TwoTone");

    controller.selectCategoryByName ("anything", 1, false);
    EXPECT_EQ (controller.getCurrentCategoryIndex(), 0);
    EXPECT_FALSE (controller.getSettings()->containsKey (SettingsKeys::lastCategory));

    // Out-of-range indices clamp, and the index is stored.
    controller.addCategory ("Second", {});
    controller.selectCategory (0, 0, false);
    controller.selectCategory (5, 0, false);
    EXPECT_EQ (controller.getCurrentCategoryIndex(), 1);
    EXPECT_EQ (controller.getSettings()->getIntValue (SettingsKeys::lastCategory, -1), 1);
    controller.selectCategory (-3, 0, false);
    EXPECT_EQ (controller.getCurrentCategoryIndex(), 0);
    controller.selectCategoryByName ("sECOND", 0, false);
    EXPECT_EQ (controller.getCurrentCategoryIndex(), 1);
}

TEST_F (ControllerTest, EffectTypeInstallsAnInstanceNeverThePrototype)
{
    TestController controller;
    controller.startup();
    auto* stack = controller.getLayerStack();
    ASSERT_NE (stack, nullptr);
    stack->appendLayer (std::make_unique<StaticImageLayer>());

    controller.selectEffectType (0, false);
    auto* first = stack->getEffectLayer();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getClassName(), "Watercolor");
    EXPECT_FALSE (first->isRegisteredPrototype());
    EXPECT_EQ (first->getCallback(), &controller);

    controller.selectEffectType (0, false);   // already that type: nothing changes
    EXPECT_EQ (stack->getEffectLayer(), first);

    controller.selectEffectType (1, false);
    ASSERT_NE (stack->getEffectLayer(), nullptr);
    EXPECT_EQ (stack->getEffectLayer()->getClassName(), "TwoTone");
    controller.selectEffectType (7, false);   // no such type
    EXPECT_EQ (stack->getEffectLayer()->getClassName(), "TwoTone");

    // The prototypes outlive any stack change; the holder deletes them at shutdown.
    EXPECT_EQ (gLayerEffectRegistry.size(), 2);
}

TEST_F (ControllerTest, DeferredIdsFireOnceAfterTheirDelay)
{
    TestController controller;
    controller.startup();

    // Restarting an id replaces its pending firing. The delays leave wide margins: a loaded
    // machine runs timers late, never early.
    controller.startTimer (512, 1000);
    runLoop (200);
    controller.startTimer (512, 1000);
    runLoop (300);
    EXPECT_EQ (controller.savePresetDialogs, 0);
    EXPECT_TRUE (runLoopUntil ([&] { return controller.savePresetDialogs > 0; }));
    runLoopUntil ([&] { return ! controller.isTimerRunning (512); });
    EXPECT_EQ (controller.savePresetDialogs, 1);

    // A preset timer firing during a render is dropped, not retried.
    controller.setRendering (true);
    controller.startTimer (300, 100);
    EXPECT_TRUE (runLoopUntil ([&] { return ! controller.isTimerRunning (300); }));
    controller.setRendering (false);
    runLoop (200);
    EXPECT_EQ (controller.presetsApplied, 0);
    controller.startTimer (300, 100);
    EXPECT_TRUE (runLoopUntil ([&] { return controller.presetsApplied > 0; }));
    runLoopUntil ([&] { return ! controller.isTimerRunning (300); });
    EXPECT_EQ (controller.presetsApplied, 1);

    // The thumbnail id retries every 100 ms until there is a picture; never without a worker.
    controller.startTimer (3005, 100);
    EXPECT_TRUE (runLoopUntil ([&] { return ! controller.isTimerRunning (3005); }));
    EXPECT_EQ (controller.thumbnailStarts, 0);
    controller.usesWorker = true;
    controller.startTimer (3005, 100);
    runLoop (350);
    EXPECT_EQ (controller.thumbnailStarts, 0);
    EXPECT_TRUE (controller.isTimerRunning (3005));
    controller.stopTimer (3005);
}

TEST_F (ControllerTest, StartupCompletionArrivesThroughId1000)
{
    {
        SettingsFile settings (appFolder().getChildFile ("Morvane.plist"));
        settings.setValue (SettingsKeys::lastNotifyValue, 9);
    }

    TestController controller;
    controller.startup();
    controller.initialiseComplete();
    EXPECT_TRUE (controller.isTimerRunning (1000));
    EXPECT_FALSE (controller.isTimerRunning (8100));
    EXPECT_TRUE (runLoopUntil ([&] { return ! controller.isTimerRunning (1000); }));
    EXPECT_TRUE (controller.isTimerRunning (8100));
    EXPECT_EQ (controller.getTimerInterval (8100), 3000);
    EXPECT_EQ (controller.getNotificationCounter(), 9);
    EXPECT_TRUE (controller.isReady());
    EXPECT_EQ (controller.batchJobs, 0);
}

TEST_F (ControllerTest, QuitRemovesThePictureCacheFile)
{
    TestController controller;
    controller.startup();
    const auto cache = GenericAppComponent::getPictureCacheFile();
    EXPECT_EQ (cache.getFileName(), "origBeforeEdit.tmp");
    EXPECT_EQ (cache.getParentDirectory().getParentDirectory(), home.getChildFile (".cache/Morvane"));
    cache.replaceWithText ("pixels");

    EXPECT_TRUE (controller.requestQuit());
    EXPECT_FALSE (cache.exists());
    EXPECT_TRUE (controller.isShuttingDown());
}

TEST_F (ControllerTest, SettingsAndPresetsAreWrittenUnderTheConfigurationHome)
{
    // $XDG_CONFIG_HOME was once looked up in user-dirs.dirs, where it never stands, and the
    // settings stayed in ~/.config whatever it said. A relative value is no base folder.
    struct Case { const char* what; juce::String value; juce::File folder, notMade; };
    const Case cases[] = {
        { "an absolute path", home.getChildFile ("xdg config").getFullPathName(), home.getChildFile ("xdg config/Morvane"), appFolder().getParentDirectory() },
        { "a relative path, ignored", "relative-config", appFolder(), NativePath::resolve ("relative-config") },
    };

    for (const auto& c : cases)
    {
        ::setenv ("XDG_CONFIG_HOME", c.value.toRawUTF8(), 1);
        {
            TestController controller;
            controller.startup();
            ASSERT_NE (controller.getSettings(), nullptr);
            controller.getSettings()->saveIfNeeded();
        }
        SharedAppObjects::destroy();
        ::unsetenv ("XDG_CONFIG_HOME");

        EXPECT_EQ (SettingsFile (c.folder.getChildFile ("Morvane.plist")).getIntValue (SettingsKeys::lastVersionNumber, 0), 75264) << c.what;
        EXPECT_EQ (countFiles (c.folder.getChildFile ("EffectPresets").getChildFile ("Morvane")), 64) << c.what;

        EXPECT_FALSE (c.notMade.exists()) << c.what;

        c.folder.getParentDirectory().deleteRecursively();
    }
}

TEST_F (ControllerTest, EntryPointsBelongToTheMessageThread)
{
    TestController controller;
    controller.startup();
    ThreadRuleReports reports;

    controller.pushUndoSnapshot();
    controller.renderNow();
    EXPECT_EQ (reports.get(), 0);

    // Without a picture both do nothing; called from a worker, each reports the broken rule.
    std::thread worker ([&] { controller.pushUndoSnapshot(); controller.renderNow(); });
    worker.join();
    EXPECT_EQ (reports.get(), 2);
}

class InWindowDialogTest : public BuiltWorkspaceTest {};

// Under the alerts, the preferences and the about box, drawn inside the window, Tab once hid the
// panels, Ctrl+O (before a picture) opened the open dialog, and the window's close quit at once
// or asked "Save changes?" over the dialog.
TEST_F (InWindowDialogTest, NoKeyCommandAndNoQuitActsUnderThemAndBothDoOnceTheyHaveClosed)
{
    StandInScreen screen;
    controller->setVisible (true);   // as in the window: a dialog is modal only while it shows
    controller->addToDesktop (0);
    controller->quitAnswer = WorkspaceController::SaveChangesAnswer::cancel;

    const auto press = [this] (const juce::KeyPress& key) { controller->getPeer()->handleKeyPress (key); };
    const auto atRest = [this] { return runLoopUntil ([this] { return isWorkspaceAtRest (*controller); }, 30000); };
    const auto panelsHidden = [this] { return std::make_pair (controller->isEffectPanelHidden(), controller->isStyleBrowserHidden()); };
    const juce::KeyPress tab (juce::KeyPress::tabKey), ctrlO ('o', juce::ModifierKeys::commandModifier, 0);

    struct Case { const char* what; bool changedPicture; std::function<void()> show; };
    const Case cases[] = {
        { "an alert before any picture", false, [this] { controller->GenericAppComponent::showFileAlert ("Open Image", "The file \"x.jpg\" does not exist."); } },
        { "an alert", true, [this] { controller->GenericAppComponent::showFileAlert ("Open Image", "The file \"x.jpg\" does not exist."); } },
        { "the preferences", true, [this] { controller->showPreferences(); } },
        { "the about box", true, [this] { controller->showAboutBox(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.changedPicture && controller->getWorkingPicture() == nullptr)
        {
            openAndWait (writePicture ("photo.png", *TestPictures::makePhotoLike (80, 60, 4)));
            setStrength (0.3f);
            waitForRender();
        }

        c.show();
        ASSERT_TRUE (controller->isWindowHeld());
        ASSERT_TRUE (atRest());
        auto panels = panelsHidden();
        auto dialogs = controller->chooserRequests.size();
        auto questions = controller->quitQuestions;

        press (tab);
        press (ctrlO);
        EXPECT_FALSE (controller->requestQuit());
        ASSERT_TRUE (atRest());
        EXPECT_EQ (panelsHidden(), panels) << "Tab acted";
        EXPECT_EQ (controller->chooserRequests.size(), dialogs) << "Ctrl+O acted";
        EXPECT_EQ (controller->quitQuestions, questions) << "the quit asked over the dialog";
        EXPECT_FALSE (controller->isShuttingDown());

        // Escape closes it (a press while it still slides in is ignored: pressed again).
        ASSERT_TRUE (runLoopUntil ([&]
        {
            if (controller->isWindowHeld())
                press (juce::KeyPress (juce::KeyPress::escapeKey));

            return ! controller->isWindowHeld();
        }, 30000));
        ASSERT_TRUE (atRest());

        press (tab);
        press (ctrlO);
        ASSERT_TRUE (atRest());
        EXPECT_NE (panelsHidden(), panels) << "Tab did not act once the dialog had closed";
        EXPECT_EQ (controller->chooserRequests.size(), dialogs + 1) << "Ctrl+O did not act once the dialog had closed";

        if (c.changedPicture)
        {
            EXPECT_FALSE (controller->requestQuit());
            EXPECT_EQ (controller->quitQuestions, questions + 1) << "the quit did not ask once the dialog had closed";
        }
    }

    controller->removeFromDesktop();
}

// Under the preset strip's badges Ctrl+O and Ctrl+S once did nothing and Escape left the badges
// up. The badges are no dialog: a key command does what the window's close does (the badges go,
// then the command acts), and Escape takes them down.
TEST_F (InWindowDialogTest, UnderTheBadgesAKeyCommandLeavesThemAndActsAndEscapeLeavesThem)
{
    StandInScreen screen;
    controller->setVisible (true);
    controller->addToDesktop (0);
    openAndWait (writePicture ("photo.png", *TestPictures::makePhotoLike (80, 60, 4)));

    const auto press = [this] (const juce::KeyPress& key) { return controller->getPeer()->handleKeyPress (key); };
    const auto atRest = [this] { return runLoopUntil ([this] { return isWorkspaceAtRest (*controller); }, 30000); };
    auto* strip = controller->getStyleBrowser()->getImageList();
    ASSERT_NE (strip, nullptr);
    const auto presets = strip->getPresetFiles();

    struct Case { const char* what; juce::KeyPress key; juce::String dialog; };
    const Case cases[] = {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), {} },
        { "Ctrl+O", juce::KeyPress ('o', juce::ModifierKeys::commandModifier, 0), "Image Selection" },
        { "Ctrl+S", juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0), "Save Image Location" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (atRest());
        strip->toggleBadges();   // as the browser's delete button does
        ASSERT_TRUE (strip->areBadgesShown());
        ASSERT_TRUE (strip->isCurrentlyModal (false));
        const auto dialogs = controller->chooserRequests.size();

        // Every key here is taken: Escape by the badges alone, which it takes down, so that it
        // goes no further (to the workspace's own keys, where a tool may take it).
        EXPECT_TRUE (press (c.key));
        ASSERT_TRUE (atRest());
        EXPECT_FALSE (strip->areBadgesShown());
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        ASSERT_EQ (controller->chooserRequests.size(), dialogs + (c.dialog.isEmpty() ? 0 : 1));

        if (c.dialog.isNotEmpty())
        {
            EXPECT_EQ (controller->chooserRequests.back().title, c.dialog);
        }
    }

    // Without the badges nothing here takes Escape: it goes on, as any key no one takes.
    EXPECT_FALSE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (strip->getPresetFiles(), presets) << "a key deleted a preset";
    controller->removeFromDesktop();
}

/** The keyboard on a real display (CTest runs this suite under an X server of its own, as
    app_display_events; the program's suite run has none and skips it). */
class DisplayFocus : public ControllerTest
{
protected:
    void SetUp() override
    {
        probe = X11Probe::find();

        if (probe.isEmpty())
            GTEST_SKIP() << "needs an X server and the X11 probe";

        ASSERT_TRUE (X11Probe::run (probe, { "prepare" }));
    }

    static bool holdsKeyboard (juce::Component* window)
    {
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        return peer != nullptr && peer->isFocused();
    }

    juce::String probe;
};

// A Ctrl+S pressed before the deferred start came: the canvas's focus timer, the post-start work
// and a picture's load once took the keyboard back from the open save dialog, which then waited
// for a click before anything could be typed in it.
TEST_F (DisplayFocus, AnOpenFileDialogKeepsTheKeyboardThroughTheDeferredStart)
{
    TestController controller;
    controller.startup();
    controller.setSize (1000, 700);

    juce::DocumentWindow window ("Deferred focus check", juce::Colours::darkgrey, 0, true);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&controller, true);
    window.setVisible (true);
    ASSERT_TRUE (X11Probe::run (probe, { "wait", window.getName(), "30000" }));
    controller.grabKeyboardFocus();
    ASSERT_TRUE (runLoopUntil ([&] { return holdsKeyboard (&window); }, 30000));

    bool dialogHadTheKeyboard = false, keptAfterCanvasTimer = false, keptAfterStart = false, keptAfterLoad = false;

    juce::MessageManager::callAsync ([&]
    {
        auto* dialog = juce::Component::getCurrentlyModalComponent();
        dialogHadTheKeyboard = runLoopUntil ([&] { return holdsKeyboard (dialog); }, 30000);

        controller.focusCanvas();
        keptAfterCanvasTimer = holdsKeyboard (dialog);

        controller.initialiseComplete();
        runLoopUntil ([&] { return ! controller.isTimerRunning (GenericAppComponent::initialiseCompleteId); }, 30000);
        keptAfterStart = holdsKeyboard (dialog) && ! holdsKeyboard (&window);

        controller.resetViewAfterLoad();
        keptAfterLoad = holdsKeyboard (dialog);

        if (dialog != nullptr)
            dialog->exitModalState (0);
    });

    FileChooserRequest request;
    request.title = "Save Image Location";
    request.pattern = "*.jpg;*.jpeg;*.png;*.tif";
    request.startingFile = home.getChildFile ("photo.jpg");
    request.saving = true;
    EXPECT_EQ (WorkspaceFileChooser::run (request), juce::File());

    EXPECT_TRUE (dialogHadTheKeyboard);
    EXPECT_TRUE (keptAfterCanvasTimer);
    EXPECT_TRUE (keptAfterStart);
    EXPECT_TRUE (keptAfterLoad);

    // With the dialog gone, the workspace has the keyboard again.
    EXPECT_TRUE (runLoopUntil ([&] { return holdsKeyboard (&window); }, 30000));
    window.clearContentComponent();
}
