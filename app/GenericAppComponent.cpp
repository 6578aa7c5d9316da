/*
 * Controls the workspace from start-up to quitting. An opening requested through openWhenFree
 * waits for dialogs and saves, openOverWork settles the question about unsaved work, adoptPicture
 * swaps the picture into the document, and startFreshProject rebuilds the layers, panel, canvas
 * and undo history around it. The layer stack is shared with a preview worker, so
 * installEffectLayer ends a running render before it changes the stack, and editors are released
 * before their layers go. Work that has to come later runs from numbered timers in timerCallback,
 * on the message thread like the rest of the interface code.
 */
#include "app/GenericAppComponent.h"

#include "app/OpeningAlert.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/SharedAppObjects.h"
#include "canvas/GenericAppDocument.h"
#include "document/FreshProject.h"
#include "document/UndoSnapshots.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "panels/effects/EffectPanelFactory.h"
#include "panels/PresetManager.h"
#include "platform/AppFolders.h"
#include "platform/LaunchedPrograms.h"
#include "platform/NativePath.h"
#include "platform/ThreadChecks.h"
#include "widgets/ApplicationLoop.h"
#include "widgets/KwActivityContainer.h"
#include "widgets/KwAlertComponent.h"
#include "widgets/KwClosedWindowRepainter.h"
#include "widgets/KwMainLookAndFeel.h"
#include "widgets/KwQuestionBox.h"
#include "widgets/KwSharedLookAndFeels.h"
#include "widgets/KwTabSegmentController.h"

// The live controller, set by the constructor and cleared by the destructor. Callbacks that may
// arrive late, as in startUserProgram, test it instead of holding a pointer of their own.
GenericAppComponent* GenericAppComponent::instance = nullptr;

namespace
{
/** The workspace's key commands, which wait while a dialog holds the window: the key then goes
    on as though no command had it (to the controller's own keys, which look after the canvas).
    Under the preset strip's badges, which are no dialog, a command's key does what the window's
    close does: the badges go, and the command acts; Escape takes them down. It reaches this
    listener wherever the keyboard is: on the strip, or on the browser's delete button that
    showed the badges (it keeps the keyboard after its click). */
class HeldWindowKeys : public juce::KeyListener
{
public:
    HeldWindowKeys (GenericAppComponent& c, juce::KeyPressMappingSet& m) : controller (c), mappings (m) {}

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override
    {
        if (controller.isWindowHeld())
            return false;

        // Escape is used up only when badges were showing; otherwise it goes on to the mappings
        // like another key.
        if (key.isKeyCode (juce::KeyPress::escapeKey) && controller.hidePresetBadges())
            return true;

        // A key with no command leaves the badges up.
        if (mappings.findCommandForKeyPress (key) != 0)
            controller.hidePresetBadges();

        return mappings.keyPressed (key, origin);
    }

    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override
    {
        return ! controller.isWindowHeld() && mappings.keyStateChanged (isKeyDown, origin);
    }

private:
    GenericAppComponent& controller;
    juce::KeyPressMappingSet& mappings;
};

// The component ID by which the docking methods find the effect panel among the children.
constexpr const char* effectPanelId = "effectControlComponent";

/** The question asked before changes would be lost, by quitting or by opening over them. */
KwQuestionBox::Question saveChangesQuestion (const juce::File& document)
{
    const auto name = document != juce::File() ? NativePath::toDisplayText (document.getFileName()) : juce::String ("the picture");

    KwQuestionBox::Question question;
    question.title = "Save changes?";
    question.message = "Your changes to \"" + name + "\" will be lost if you don't save them.";
    // The order matters: the callers read answer 0 as yes, 1 as no and anything else as cancel,
    // and the default and cancel indexes below count in this list too.
    question.answers = { { "Save", {} },
                         { "Don't Save", { juce::KeyPress ('d'), juce::KeyPress ('d', juce::ModifierKeys::commandModifier, 0) } },
                         { "Cancel", {} } };
    question.defaultAnswer = 0;
    question.cancelAnswer = 2;
    return question;
}

/** How the product's hooks want the document's pictures made. */
PictureDocument::Options pictureOptionsOf (GenericAppComponent& controller)
{
    PictureDocument::Options options;
    options.working.box = controller.getWorkingSizeBox();
    options.working.resampleType = controller.usesHighQualityScaling() ? ResampleType::areaAverage : ResampleType::bilinear;
    options.working.sharpen = controller.sharpensWorkingPicture();
    // A hook that sets no limit gives 0, and a negative side from the product is raised to 0 as
    // well.
    options.maxFullSizeSide = controller.limitsFullSizePicture() ? juce::jmax (0, controller.getMaxFullSizeSide()) : 0;
    return options;
}
}

GenericAppComponent::GenericAppComponent()
    : juce::ImageComponent (juce::String())
{
    setImagePlacement (juce::RectanglePlacement::centred);
    instance = this;
    KwWorkspaceController::setInstance (this);

    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    commandManager->registerAllCommandsForTarget (this);

    if (auto* app = juce::JUCEApplication::getInstance())
        commandManager->registerAllCommandsForTarget (app);

    // This listener keeps a reference to the command manager's key mappings, so the destructor
    // removes and deletes it before the manager.
    commandKeys = std::make_unique<HeldWindowKeys> (*this, *commandManager->getKeyMappings());
    addKeyListener (commandKeys.get());
    setApplicationCommandManagerToWatch (commandManager.get());

    setLookAndFeel (&KwSharedLookAndFeels::get<KwMainLookAndFeel>());
    // The second argument asks for the mouse events of nested children too, so this component
    // hears of clicks that land on the canvas or a panel.
    addMouseListener (this, true);
}

GenericAppComponent::~GenericAppComponent()
{
    // The render and thumbnail threads end first: the children and members destroyed after this
    // point may still be in use by them.
    stopPreviewRender();
    stopThumbnailWorker();
    removeTooltipWindow();
    removeMouseListener (this);
    deleteAllChildren();
    // deleteAllChildren has just deleted the canvas, and these are bare pointers: clearing them
    // keeps the remaining steps from reaching a deleted component.
    canvas = nullptr;
    canvasComponent = nullptr;
    styleBrowser = nullptr;
    busyOverlay = nullptr;

    removeKeyListener (commandKeys.get());
    commandKeys.reset();
    setApplicationCommandManagerToWatch (nullptr);
    commandManager.reset();
    setLookAndFeel (nullptr);

    // Another controller may have taken the place since; its entry is left alone.
    if (instance == this)
        instance = nullptr;

    if (KwWorkspaceController::getInstance() == this)
        KwWorkspaceController::setInstance (nullptr);
}

juce::Component* GenericAppComponent::getMainWindowComponent()
{
    // A component without a parent is its own top-level component, which here means that there is
    // no window yet.
    auto* window = getTopLevelComponent();
    return window != this ? window : nullptr;
}

//==============================================================================
void GenericAppComponent::stopThumbnailWorker()
{
    if (thumbnailWorker != nullptr)
    {
        // The wait of -1 has no time limit, so the thread object is not deleted while its thread
        // runs. The caller blocks until then, so the worker must not itself wait for the calling
        // thread.
        thumbnailWorker->signalThreadShouldExit();
        thumbnailWorker->waitForThreadToExit (-1);
        thumbnailWorker.reset();
    }
}

bool GenericAppComponent::consumeRenderRequest()
{
    // The answer tells whether nothing was pending. After a request the first call clears it and
    // returns false, and the next call returns true.
    if (! renderPending)
        return true;

    renderPending = false;
    return false;
}

juce::File GenericAppComponent::getPictureCacheFile()
{
    return PictureDocument::cacheFile();
}

//==============================================================================
void GenericAppComponent::startup()
{
    if (isPluginBuild())
        hostKind = detectHostKind();

    auto& shared = SharedAppObjects::get();
    const auto file = NativePath::child (NativePath::child (AppFolders::getUserDataFolder(), getAppDataFolderName()),
                                         getApplicationName() + ".plist");

    // The settings object belongs to the shared objects and is kept when it already stands for
    // this file, so a later controller goes on with the same one. The member settings only points
    // to it.
    if (shared.settings == nullptr || shared.settings->getFile() != file)
        shared.settings = std::make_unique<SettingsFile> (file);

    settings = shared.settings.get();

    useImageLocation = settings->getBoolValue (SettingsKeys::useImageLocation, SettingsKeys::defaultUseImageLocation);
    lastVersionNumber = settings->getIntValue (SettingsKeys::lastVersionNumber, SettingsKeys::defaultLastVersionNumber);
    currentVersionNumber = ::currentVersionNumber;
    // The previous version has been read by now and stays in lastVersionNumber for the upgrade and
    // refresh tests below. Storing the current one first would make both tests see no change.
    settings->setValue (SettingsKeys::lastVersionNumber, currentVersionNumber);

    // The shared objects own the stack too. It has to exist before createCanvas, which hands it to
    // the canvas and builds the preview control on it.
    shared.layerStack = std::make_unique<LayerManager>();
    layerStack = shared.layerStack.get();
    layerStack->setCallback (this);
    layerStack->setMaxLayerCount (getMaxLayerCount());

    EffectPanelFactory::install();   // the effect layers build their side panels from the widget kit
    registerLayerTypes();
    createCanvas();

    const int upgradeVersion = getPresetUpgradeVersion();

    // The value -1 means that no upgrade is wanted. With an upgrade version of 5, a last run of
    // version 3 upgrades the folders and a last run of version 5 does not.
    if (upgradeVersion != -1 && lastVersionNumber < upgradeVersion)
        upgradePresetFolders();

    installBuiltInPresetsAtStartup();

    initExchangePaths();
    readExchangeHeader();
}

void GenericAppComponent::installBuiltInPresetsAtStartup()
{
    // A refresh needs the last run to be older than both the refresh version and the program now
    // running. With a refresh version of 7, going from 6 to 7 refreshes once; the next start finds
    // 7 stored and does not.
    const int refreshVersion = getPresetRefreshVersion();
    const bool refresh = refreshVersion != -1 && lastVersionNumber < refreshVersion
                          && lastVersionNumber < currentVersionNumber;

    if (isLayeredMode())
    {
        onStartupPresetRefresh (refresh);
        return;
    }

    // Without a refresh, a prototype that already has presets is passed over; one with none gets
    // the built-in ones at every start.
    for (auto& category : categories)
        for (auto* prototype : category.prototypes)
            if (prototype != nullptr && (refresh || ! prototype->hasEffectPresets()))
                prototype->installBuiltInPresets();
}

void GenericAppComponent::initialiseComplete()
{
    setWantsKeyboardFocus (true);

    // A dialog opened before the deferred start came (a quick Ctrl+S) keeps the keyboard and
    // stays in front.
    if (mayTakeKeyboard())
    {
        grabKeyboardFocus();

        if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
            window->toFront (true);
    }

    const bool styleBrowserWanted = settings == nullptr
        || settings->getBoolValue (SettingsKeys::presetManagerOpened, SettingsKeys::defaultPresetManagerOpened);
    const bool effectPanelWanted = settings == nullptr
        || settings->getBoolValue (SettingsKeys::effectControlComponentOpened, SettingsKeys::defaultEffectControlComponentOpened);

    if (styleBrowserWanted && isStyleBrowserHidden())
        openStyleBrowser();

    if (isEffectPanelHidden() && effectPanelWanted)
    {
        // A temporary button carrying the arrow's name takes the same way through buttonClicked as
        // a real click. It is gone at the end of this block, so its address must not be kept.
        juce::TextButton arrow;
        arrow.setName ("leftArrowButton");
        buttonClicked (&arrow);
    }

    ready = true;

    // A batch job runs once the interface stands, then ends the program; the host session and the
    // notification timer below are not started for it.
    if (batchArmed)
    {
        runBatchJob();
        juce::JUCEApplicationBase::quit();
        return;
    }

    if (isHostKind (1))
        beginHostSession();

    // The notification check's start window.
    startTimer (notificationWindowId, isHostKind (1) ? 10000 : 3000);

    if (settings != nullptr)
        notificationCounter = settings->getIntValue (SettingsKeys::lastNotifyValue, SettingsKeys::defaultLastNotifyValue);
}

bool GenericAppComponent::requestQuit()
{
    // A close that arrives while a question or another dialog is up is refused, so questions do
    // not pile up.
    if (isWindowHeld())
        return false;

    // A close under the preset strip's badges leaves them as a click elsewhere does, then
    // goes on as any close.
    hidePresetBadges();

    if (isHostKind (1))
    {
        askHostQuitQuestion();   // its answer quits, or not
        return false;
    }

    if (hasUnsavedChanges() && ! shuttingDown)
    {
        SaveChangesAnswer answer;

        {
            // While this is set, isWindowHeld answers true and a second close ends at the first
            // test of this method. The inner block puts it back before a save begins.
            const juce::ScopedValueSetter<bool> asking (askingToQuit, true);
            answer = askToSaveBeforeQuit();
        }

        if (answer == SaveChangesAnswer::cancel)
            return false;

        if (answer == SaveChangesAnswer::yes)
        {
            saveImage();

            if (hasUnsavedChanges())
                return false;   // cancelled or failed (the alert says why): the work stays open
        }
    }

    setShuttingDown();
    // The refusals have returned above, so a cancelled close keeps the picture's cache file.
    NativePath::removeFile (getPictureCacheFile());
    return true;
}

GenericAppComponent::SaveChangesAnswer GenericAppComponent::askToSaveBeforeQuit()
{
    const int answer = KwQuestionBox::ask (saveChangesQuestion (titledDocument));
    return answer == 0 ? SaveChangesAnswer::yes : answer == 1 ? SaveChangesAnswer::no : SaveChangesAnswer::cancel;
}

void GenericAppComponent::askToSaveBeforeOpening (const juce::File&, std::function<void (SaveChangesAnswer)> answered)
{
    juce::Component::SafePointer<GenericAppComponent> self (this);

    // The answer can come after the controller has been deleted. The safe pointer is null then and
    // the answer is dropped, which also protects the callback, since openOverWork's captures this
    // controller.
    KwQuestionBox::askAsync (saveChangesQuestion (titledDocument), [self, answered] (int answer)
    {
        if (self != nullptr && answered != nullptr)
            answered (answer == 0 ? SaveChangesAnswer::yes : answer == 1 ? SaveChangesAnswer::no : SaveChangesAnswer::cancel);
    });
}

void GenericAppComponent::armBatchJob (const juce::String& inputPath, const juce::String& outputPath)
{
    // Only notes the job. initialiseComplete looks at the flag once, so this has to be called
    // before it.
    batchArmed = true;
    batchInputPath = inputPath;
    batchOutputPath = outputPath;
}

void GenericAppComponent::createCanvas()
{
    // A second call keeps the canvas and the preview control already there.
    if (canvas != nullptr)
        return;

    auto* newCanvas = new GenericAppDocument();   // a child: deleteAllChildren deletes it
    newCanvas->setLayerManager (layerStack);
    addAndMakeVisible (newCanvas);
    newCanvas->toBack();
    canvas = newCanvas;
    canvasComponent = newCanvas;
    applyBackgroundColourSetting();
    resized();

    // Without a stack there is no preview control, and the render methods then do nothing.
    if (layerStack != nullptr)
        previewControl = std::make_unique<PreviewRenderControl> (*layerStack, previewHost);
}

void GenericAppComponent::stopPreviewRender()
{
    if (previewControl != nullptr)
    {
        previewControl->stopAndJoin();
        previewControl.reset();
    }
}

void GenericAppComponent::renderNow()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (previewControl != nullptr && getWorkingPicture() != nullptr)
        previewControl->renderNow();
}

void GenericAppComponent::renderRegionNow (const KwFloatRect& rect, bool mode)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (previewControl != nullptr)
        previewControl->renderRegionNow (rect, mode);
}

void GenericAppComponent::fitCanvasToWindow()
{
    if (canvas != nullptr)
        canvas->fitInWindow (false);
}

// Runs open at once, or after a question when unsaved work is at stake. open receives an empty
// ReadPicture when nothing was read ahead, a failed one when next cannot be opened, and the
// finished one once the person has agreed; it must therefore be able to read the file itself.
void GenericAppComponent::openOverWork (const juce::File& next, Opening open, ReadingFirst readFirst)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (open == nullptr)
        return;

    // This request is newer than one that waits for what is under way to end: that one never
    // opens after it.
    waitingOpening = {};
    stopTimer (openWaitingId);

    // One question at a time: the answer goes to the newest request, and what an older one read
    // goes with it.
    if (isAskingBeforeOpening())
    {
        pendingOpening = { std::move (open), {} };
        return;
    }

    // No question is due for an unchanged document, for a name that is no file (open then deals
    // with it), or where asksSaveImageBeforeOpening answers true.
    if (! hasUnsavedChanges() || ! NativePath::isFile (next) || asksSaveImageBeforeOpening (next))
    {
        open ({});
        return;
    }

    // A picture that cannot be opened loses nothing: its alert comes, and no question.
    if (readFirst == nullptr && ! isProjectName (next))
        readFirst = [this, next] { return readPicture (next); };

    PictureDocument::ReadPicture read;

    if (readFirst != nullptr)
    {
        read = readFirst();

        if (read.status != PictureDocument::OpenStatus::opened)
        {
            open (std::move (read));
            return;
        }
    }

    // Stored before the question goes up, because settleOpening takes the request from here; an
    // answer that found it empty would open nothing.
    pendingOpening = { std::move (open), std::move (read) };
    askToSaveBeforeOpening (next, [this] (SaveChangesAnswer answer) { settleOpening (answer); });
}

void GenericAppComponent::settleOpening (SaveChangesAnswer answer)
{
    // A request made while the save runs still takes the place of the one waiting.
    if (answer == SaveChangesAnswer::yes && isAskingBeforeOpening())
        saveImage();

    // Taken only after the save, so a newer request that came in meanwhile is the one opened. The
    // slot is emptied before open runs, which leaves it free for an opening that starts from
    // there.
    auto opening = std::exchange (pendingOpening, {});

    if (opening.open == nullptr || answer == SaveChangesAnswer::cancel || (answer == SaveChangesAnswer::yes && hasUnsavedChanges()))
        return;   // kept: cancelled, or the save was cancelled or failed (its alert says why)

    opening.open (std::move (opening.read));
}

void GenericAppComponent::openWhenFree (const juce::File& next, Opening open, ReadingFirst readFirst)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (open == nullptr || shuttingDown)
        return;

    // The question already asked answers for the newest request.
    if (isAskingBeforeOpening())
    {
        openOverWork (next, std::move (open), std::move (readFirst));
        return;
    }

    // A request that waits is overtaken too, even once nothing is under way any more: the last
    // one stands.
    if (isDialogOrSaveUnderWay() || waitingOpening.open != nullptr)
    {
        waitingOpening = { next, std::move (open), std::move (readFirst) };

        // The timer looks every 50 ms. A newer request changes what is waiting but leaves a
        // running timer alone, so a stream of requests cannot keep putting the look off.
        if (! isTimerRunning (openWaitingId))
            startTimer (openWaitingId, 50);

        return;
    }

    openOverWork (next, std::move (open), std::move (readFirst));
}

bool GenericAppComponent::isDialogOrSaveUnderWay() const
{
    return isWindowHeld() || isRendering();
}

bool GenericAppComponent::isWindowHeld() const
{
    if (savingPicture || askingToQuit || isAskingBeforeOpening() || ApplicationLoop::isInsideModalLoop())
        return true;

    // The preview render's overlay is modal while the render runs, and the preset strip while
    // its badges show; neither is a dialog, and neither holds the window.
    const auto* renderOverlay = previewControl != nullptr ? previewControl->getActivityIndicator() : nullptr;

    for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
        if (auto* modal = juce::Component::getCurrentlyModalComponent (i);
            modal != nullptr && modal != renderOverlay && dynamic_cast<PresetImageList*> (modal) == nullptr)
            return true;

    return false;
}

bool GenericAppComponent::hidePresetBadges()
{
    bool hidden = false;

    // Counts down because dismissing a strip can take it off the modal list, which would shift the
    // indexes of a loop counting up.
    for (int i = juce::Component::getNumCurrentlyModalComponents(); --i >= 0;)
        if (auto* strip = dynamic_cast<PresetImageList*> (juce::Component::getCurrentlyModalComponent (i)))
            if (strip->areBadgesShown())
            {
                strip->inputAttemptWhenModal();
                hidden = true;
            }

    return hidden;
}

bool GenericAppComponent::openDocumentFile (const juce::File& file)
{
    if (isProjectName (file))
        return openProjectFile (file);

    // A folder gives false without a word, while openImage shows an alert for a file that fails.
    return ! NativePath::isFolder (file) && openImage (file, true);
}

void GenericAppComponent::openHandedOver (const juce::File& file)
{
    // The tests inside run when the opening does, which may be long after the request, so they see
    // the file as it is then.
    openWhenFree (file, [this, file] (PictureDocument::ReadPicture read)
    {
        // A folder is passed over without a word.
        if (NativePath::isFolder (file))
            return;

        if (! isProjectName (file))
            openImage (file, true, std::move (read));
        else if (! NativePath::exists (file))
            showFileAlert ("Open Project", "The file \"" + NativePath::toDisplayText (file.getFileName()) + "\" does not exist.");
        else
            openProjectFile (file);
    });
}

bool GenericAppComponent::asksSaveImageBeforeOpening (const juce::File& next)
{
    // A missing setting counts as a fresh project, so the answer is true only after false has been
    // stored, and then only for a project file in layered mode.
    return isLayeredMode() && isProjectName (next) && settings != nullptr
        && ! settings->getBoolValue (SettingsKeys::freshProject, true);
}

bool GenericAppComponent::isProjectName (const juce::File& file)
{
    const auto name = file.getFileName();
    return name.endsWithIgnoreCase (".mvd") || name.endsWithIgnoreCase (".mvt")
        || name.endsWithIgnoreCase ("." + getProjectExtension());
}

bool GenericAppComponent::openImage (const juce::File& file, bool fitAfterOpening, PictureDocument::ReadPicture readFirst)
{
    // With a render under way the opening is refused and no alert is shown; openWhenFree is the
    // way in that waits.
    if (layerStack == nullptr || isRendering())
        return false;

    // A picture read ahead is used only if it is of this very file. An empty ReadPicture names no
    // file and leads to a read here; an empty file is read as well, so that there is a status to
    // report.
    if (readFirst.file != file || file == juce::File())
        readFirst = readPicture (file);

    if (adoptPicture (readFirst, fitAfterOpening))
        return true;

    showFileAlert ("Open Image", OpeningAlert::whyNotOpened (readFirst));
    return false;
}

PictureDocument::ReadPicture GenericAppComponent::readPicture (const juce::File& file)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    // The options are asked for again at each read, so a changed working size or scaling choice
    // applies to the next picture.
    document.setOptions (pictureOptionsOf (*this));
    return document.read (file);
}

// Differs from openImage in showing no alert when the opening fails: the caller has to act on
// false.
bool GenericAppComponent::openPicture (const juce::File& file, bool fitAfterOpening)
{
    if (layerStack == nullptr || isRendering())
        return false;

    auto read = readPicture (file);
    return adoptPicture (read, fitAfterOpening);
}

bool GenericAppComponent::adoptPicture (PictureDocument::ReadPicture& read, bool fitAfterOpening)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (layerStack == nullptr || isRendering() || read.status != PictureDocument::OpenStatus::opened)
        return false;

    // Load, then swap: a picture that cannot be read leaves the open document as it was.
    const auto file = read.file;
    // The file and this text are taken out of read now, because read is moved into the document
    // below.
    const auto said = OpeningAlert::afterOpening (read);
    document.setOptions (pictureOptionsOf (*this));

    if (document.adopt (std::move (read)) != PictureDocument::OpenStatus::opened)
        return false;

    currentDocumentFile = file.getFullPathName();
    titledDocument = file;
    showDocumentTitle();
    resetCropState();

    if (settings != nullptr)
    {
        settings->setValue (SettingsKeys::imagePath, file.getFullPathName());
        settings->setValue (SettingsKeys::freshProject, true);
        settings->setValue (SettingsKeys::freshProjectUndoCount, juce::String());
        settings->setValue (SettingsKeys::needsToLoadImagePath, juce::String());
    }

    if (! startFreshProject (false))
        return false;

    // A picture named at start is fitted again once the panels have slid into place.
    if (fitAfterOpening)
        startTimer (fitAfterOpeningId, 1500);

    if (said.isNotEmpty())
        showFileAlert ("Open Image", said);

    return true;
}

// Rebuilds what hangs on the document's working picture, after an opening (afterCrop false) or a
// crop (true). The caller must have put the new picture in the document already. False means that
// the stack could not be set up, and the steps after that point are left undone.
bool GenericAppComponent::startFreshProject (bool afterCrop, const std::function<void()>& restoreEffect)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (layerStack == nullptr)
        return false;

    // The worker ends before the thumbnails are cleared and the layers replaced. The timer at the
    // end of this method leads to a new one.
    stopThumbnailWorker();

    if (styleBrowser != nullptr)
        styleBrowser->clearThumbnails();

    document.setOptions (pictureOptionsOf (*this));

    // The layered mode starts from an empty stack: the new photo layer and the first effect type
    // (or the stored start-up layers) replace every layer of the last picture.
    if (isLayeredMode() && document.getFullSizePicture() != nullptr)
    {
        // The loop starts at 1 to pass over the photo layer at index 0. Editors are released while
        // their layers still exist, and panelLayer is cleared before removeLayers so that it does
        // not point to a deleted layer.
        for (int i = 1; i < layerStack->getNumLayers(); ++i)
            layerStack->getLayer (i)->releaseEditors();

        if (mainTabController != nullptr)
            mainTabController->clearTabs();

        panelLayer = nullptr;
        layerStack->removeLayers (true, true);
    }

    if (! FreshProject::start (document, *layerStack, this, afterCrop))
        return false;

    if (isLayeredMode())
        restoreStartupLayers();

    if (afterCrop && settings != nullptr)
        settings->setValue (SettingsKeys::feshProject, true);

    // Runs once the new layers stand and before the panel is built, so the panel is made from the
    // restored effect.
    if (restoreEffect != nullptr)
        restoreEffect();

    // The panel is rebuilt only when it belongs to another layer; selecting the type may have
    // built it already.
    if (auto* effectLayer = layerStack->getEffectLayer(); effectLayer != nullptr && effectLayer != panelLayer)
        rebuildEffectPanel (*effectLayer);

    if (canvas != nullptr)
    {
        canvas->setImage (KwRef<KwImageRgbaBytes>::share (document.getWorkingPicture()));
        canvas->fitInWindow (false);
    }

    undoStack.clear();
    // This first snapshot is the state that undo can go back to. pushUndoSnapshot also sets
    // unsavedChanges, so the line after it must stay after it, or a picture just opened would
    // count as changed.
    pushUndoSnapshot();
    unsavedChanges = afterCrop;   // a crop changed the picture; an opening starts unchanged
    refreshLayerPanel (true);

    if (! firstPictureLoaded)
    {
        firstPictureLoaded = true;
        resetViewAfterLoad();
    }
    else
    {
        enableInterface();
    }

    // A stored count of 5 does not start the check yet; 6 does.
    if (settings != nullptr && settings->getIntValue (SettingsKeys::currentSaveCount, 0) > 5)
        startNotificationCheck();

    renderNow();
    // Started by timer, since the render just asked for may be running: timerCallback tries again
    // every 100 ms until it has ended.
    startTimer (thumbnailWorkerId, 100);
    return true;
}

void GenericAppComponent::restoreStartupLayers()
{
    if (! offersSaveLayersAsDefaults() || settings == nullptr || layerStack == nullptr)
        return;

    KwPropertySet stored;

    // Missing, unreadable or empty settings leave the stack as FreshProject::start made it.
    if (! stored.loadFromPlistText (settings->getValue (SettingsKeys::startupLayerSettings)) || stored.size() == 0)
        return;

    // The stored layers replace the current ones, so the editors and panelLayer let go of them
    // before restoreState.
    if (auto* effectLayer = layerStack->getEffectLayer())
        effectLayer->releaseEditors();

    panelLayer = nullptr;
    layerStack->restoreState (stored, this, LayerStorageOptions(), false);
    refreshLayerPanel (false);

    if (auto* selected = layerStack->getSelectedLayer(); selected != nullptr && selected != layerStack->getLayer (0))
        layerSelected (selected);

    layerStack->markAllDirty();
}

void GenericAppComponent::showDocumentTitle()
{
    if (auto* window = getMainWindowComponent())
        window->setName (titledDocument != juce::File() ? NativePath::toDisplayText (titledDocument.getFileName())
                                                        : getApplicationName());
}

// Asks the application to quit as the window system would, so it may still refuse.
void GenericAppComponent::quitApplication()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void GenericAppComponent::openUrl (const juce::String& address)
{
    startUserProgram ({ "xdg-open", address });
}

bool GenericAppComponent::startUserProgram (const juce::StringArray& arguments)
{
    // The alert names the last argument: for "xdg-open" with an address that is the address, and
    // for a program started alone the program itself.
    const auto what = arguments.size() > 1 ? arguments[arguments.size() - 1] : arguments[0];

    const auto sayNoProgram = [what] (const juce::String& reason)
    {
        // The status can arrive after the controller has gone, so the live instance is looked up
        // now and a closing program shows no alert.
        if (instance != nullptr && ! instance->isShuttingDown())
            KwAlertComponent::show ("programMissingAlert", "Open", "\"" + NativePath::toDisplayText (what) + "\" could not be opened: " + reason, nullptr);
    };

    const bool started = LaunchedPrograms::start (arguments, [sayNoProgram, opener = arguments[0]] (int status)
    {
        // The exit status for a missing program is believed only from xdg-open, since another
        // program may use the same number for something of its own. A program that could not be
        // run at all is reported in either case.
        if (status == LaunchedPrograms::couldNotRun || (opener == "xdg-open" && status == LaunchedPrograms::noProgramFound))
            sayNoProgram ("no web browser or mail program was found.");
    });

    if (! started)
        sayNoProgram ("the program " + arguments[0].quoted() + " is not installed.");

    return started;
}

void GenericAppComponent::removeTooltipWindow()
{
    tooltipWindow.reset();
}

void GenericAppComponent::applyTooltipSetting()
{
    const bool show = settings == nullptr
        || settings->getBoolValue (SettingsKeys::showToolTips, SettingsKeys::defaultShowToolTips);

    if (show && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<PointerTooltipWindow> (800);
        tooltipWindow->setLookAndFeel (&getLookAndFeel());
        KwClosedWindowRepainter::watch (*tooltipWindow);
    }
}

void GenericAppComponent::refreshPresetLists()
{
    // Goes to each prototype whether or not it has presets already, unlike the start-up
    // installation.
    for (auto& category : categories)
        for (auto* prototype : category.prototypes)
            if (prototype != nullptr)
                prototype->installBuiltInPresets();

    rebuildStyleBrowser();
}

void GenericAppComponent::repaintCanvas()
{
    if (canvasComponent != nullptr)
        canvasComponent->repaint();
}

void GenericAppComponent::focusCanvas()
{
    if (canvasComponent != nullptr && mayTakeKeyboard())
        canvasComponent->grabKeyboardFocus();
}

bool GenericAppComponent::mayTakeKeyboard() const
{
    // Taking the keyboard while another component is modal would pull it away from a dialog that a
    // person may be typing in.
    return isShowing() && ! isCurrentlyBlockedByAnotherModalComponent();
}

//==============================================================================
// Deferred work: numbered one-shot timers.

void GenericAppComponent::timerCallback (int timerID)
{
    // A framework timer repeats until it is stopped, and the stopTimer after the switch is what
    // makes an id run once. A case that starts its own id again must therefore return instead of
    // breaking, or its new timer is stopped at once.
    switch (timerID)
    {
        case dockEffectPanelOutsideId: dockEffectPanelOutside(); break;
        case dockEffectPanelInsideId:  dockEffectPanelInside(); break;

        case applyPresetId:
            // Stopped before the work and not only after it, so that the timer cannot fire again
            // if the work runs a message loop. loadHostImageId below does the same.
            stopTimer (applyPresetId);
            stopTimer (reservedPresetId);

            if (! isRendering())
                applyPendingPreset();

            break;

        case rebuildStyleBrowserId:      rebuildStyleBrowser(); break;
        case reopenPresetDialogId:       showSavePresetDialog(); break;
        case reopenLayersPresetDialogId: showSaveLayersPresetDialog(); break;
        case closePreferencesId:         closePreferencesDialog(); break;

        case thumbnailWorkerId:
            if (usesThumbnailWorker())
            {
                // With no picture, a disabled interface or a render under way, the start is put
                // off by another 100 ms; the return keeps that new timer running.
                if (getWorkingPicture() == nullptr || ! isEnabled() || isRendering())
                {
                    startTimer (thumbnailWorkerId, 100);
                    return;
                }

                startThumbnailWorker();
            }
            break;

        case defaultSettingsMessageId:
        {
            KwQuestionBox::Question notice;
            notice.title = "Default Settings";
            notice.message = "Your current layers and effects have been saved as a default setting. The next time you "
                             "open an image these settings will be applied automatically";
            notice.icon = juce::MessageBoxIconType::InfoIcon;
            notice.answers = { { "OK", {} } };
            KwQuestionBox::askAsync (notice, nullptr);
            break;
        }

        case fitAfterOpeningId: fitCanvasToWindow(); break;

        case loadHostImageId:
            stopTimer (loadHostImageId);
            loadHostImage();
            break;

        case openWaitingId:
            if (isDialogOrSaveUnderWay() && ! shuttingDown)
            {
                startTimer (openWaitingId, 50);   // looks again (a product's callback stops every id first)
                return;
            }

            stopTimer (openWaitingId);

            // The slot is emptied before the opening runs, so the same request cannot be started
            // twice.
            if (auto waiting = std::exchange (waitingOpening, {}); waiting.open != nullptr && ! shuttingDown)
                openOverWork (waiting.next, std::move (waiting.open), std::move (waiting.readFirst));

            // Returns past the stopTimer below, because the opening may have left a newer request
            // waiting, whose timer has this same id.
            return;

        case focusCanvasId: focusCanvas(); break;
        default:            break;   // the notification window and unknown ids only run out
    }

    stopTimer (timerID);
}

bool GenericAppComponent::isEffectPanelHidden()
{
    // Hidden means pushed out past the right edge: in a workspace 1000 wide, x = 1000 is hidden
    // and x = 744 is not. A panel that does not exist counts as not hidden, so initialiseComplete
    // does not try to slide it in.
    if (auto* panel = findChildWithID (effectPanelId))
        return panel->getX() >= getWidth();

    return false;
}

void GenericAppComponent::dockEffectPanelOutside()
{
    // In a parent 1000 wide the panel spans 1000 to 1256 here, just outside; dockEffectPanelInside
    // puts it at 744 to 1000.
    if (auto* panel = findChildWithID (effectPanelId))
        juce::RelativeRectangle ("parent.width, topBar.height, left + 256, presetControlComponent.top").applyToComponent (*panel);

    if (auto* arrow = findChildWithID ("leftArrowButton"))
    {
        juce::Desktop::getInstance().getAnimator().fadeIn (arrow, 300);
        arrow->setEnabled (true);
        juce::RelativeRectangle ("parent.width - 35, 33, left + 41, top + 30").applyToComponent (*arrow);
    }
}

void GenericAppComponent::dockEffectPanelInside()
{
    if (auto* panel = findChildWithID (effectPanelId))
        juce::RelativeRectangle ("parent.width - 256, topBar.height, left + 256, presetControlComponent.top").applyToComponent (*panel);

    if (auto* arrow = findChildWithID ("arrowRightButton"))
        arrow->setAlpha (1.0f);
}

//==============================================================================
bool GenericAppComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (isHostKind (1))
        return false;

    // One suitable name is enough to accept the whole drop; filesDropped sorts out the others.
    for (const auto& dropped : files)
    {
        const auto path = NativePath::fromFrameworkText (dropped);

        if (path.endsWithIgnoreCase (getProjectExtension()))
            return true;

        for (const auto* ending : { "mvd", "jpg", "png", "jpeg", "tif", "tiff" })
            if (path.endsWithIgnoreCase (ending))
                return true;
    }

    return false;
}

void GenericAppComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (! isInterestedInFileDrag (files))
        return;

    // A tool holding the workspace hears of the drop first.
    if (toolInteraction)
        if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (interactingComponent))
        {
            // The tool gets the position in its own coordinates. The drop is not used up by it and
            // goes on to the opening below.
            const auto local = interactingComponent->getLocalPoint (this, juce::Point<int> (x, y));
            target->filesDropped (files, local.x, local.y);
        }

    // The framework's text of the dropped list holds a byte that is not UTF-8 as that byte: from
    // here on the names are the system's. A dropped name is absolute; the system resolves it
    // ("~" a character, ".." through links).
    juce::StringArray names;

    for (const auto& path : files)
        names.add (NativePath::fromFrameworkText (path));

    // A name that is not absolute becomes the empty File. If it is the only one dropped, onlyName
    // is empty too and the general alert text is used.
    const auto dropped = [] (const juce::String& path) { return NativePath::isAbsolute (path) ? NativePath::resolve (path) : juce::File(); };
    const auto first = dropped (names[0]);

    // Changed work is asked about first, without a modal loop inside the drop.
    if (acceptsDroppedProjects() && first.hasFileExtension (getProjectExtension()))
    {
        if (NativePath::isFile (first))
            openWhenFree (first, [this, first] (PictureDocument::ReadPicture) { openProjectFile (first); });

        return;
    }

    juce::Array<juce::File> candidates;

    for (const auto& path : names)
        if (const auto file = dropped (path); NativePath::isFile (file))
            candidates.add (file);

    // One name is said as every opening says it, with its reason; of several, none opened.
    const auto onlyName = names.size() == 1 ? dropped (names[0]) : juce::File();
    const auto alertText = names.size() != 1 ? juce::String ("None of the dropped files could be opened as a picture.")
                                             : "The file \"" + NativePath::toDisplayText (names[0].fromLastOccurrenceOf ("/", false, false)) + "\" could not be opened.";

    // The first of the dropped files that opens as a picture becomes the document; when none
    // does, the alert says so (it too waits for a dialog under way, as the last drop). Over
    // changed work they are read before the question, which only a picture that opens gets;
    // the files before the one read could not be opened then.
    openWhenFree (candidates.isEmpty() ? juce::File() : candidates.getFirst(), [this, candidates, onlyName, alertText] (PictureDocument::ReadPicture read)
    {
        // With nothing read ahead, indexOf gives -1 and the loop starts at 0. If the third of four
        // files was the first to open, the loop starts at index 2 and uses that picture without
        // reading it again. If none opened, read holds the last file and the loop ends after it.
        for (int i = juce::jmax (0, candidates.indexOf (read.file)); i < candidates.size(); ++i)
        {
            if (read.file != candidates.getReference (i))
                read = readPicture (candidates.getReference (i));

            if (adoptPicture (read, false))
                return;
        }

        if (onlyName == juce::File())
        {
            showFileAlert ("Open Image", alertText);
            return;
        }

        // The failed read of a lone file is used again for its reason; a lone name that was no
        // candidate is read now to get one.
        if (read.file != onlyName)
            read = readPicture (onlyName);

        showFileAlert ("Open Image", OpeningAlert::whyNotOpened (read));
    },
    [this, candidates]
    {
        PictureDocument::ReadPicture read;

        // Stops at the first file that opens. When none does, the last failed read goes back, and
        // its status makes openOverWork skip the question.
        for (const auto& file : candidates)
            if ((read = readPicture (file)).status == PictureDocument::OpenStatus::opened)
                break;

        return read;
    });
}

//==============================================================================
// Preset categories and layers.

void GenericAppComponent::registerLayerType (Layer* prototype)
{
    if (prototype == nullptr)
        return;

    // A product that has added no category gets one named after the application when its first
    // prototype arrives.
    if (categories.empty())
    {
        auto icon = getApplicationIcon();

        if (icon.isValid())
            icon = icon.rescaled (128, 128, juce::Graphics::mediumResamplingQuality);

        addCategory (getApplicationName(), icon);
    }

    // The category keeps the bare pointer, so the prototype has to live for as long as the
    // categories are used.
    categories[(size_t) currentCategoryIndex].prototypes.push_back (prototype);
}

juce::Image GenericAppComponent::getApplicationIcon()
{
    // The interface's own picture comes first; the embedded bytes are decoded only when that one
    // is not valid.
    auto icon = getInterfaceImage ("icon_png");

    if (! icon.isValid())
    {
        int byteCount = 0;

        if (const auto* bytes = lookupEmbeddedResource ("icon_png", byteCount))
            icon = juce::ImageCache::getFromMemory (bytes, byteCount);
    }

    return icon;
}

void GenericAppComponent::addCategory (const juce::String& name, const juce::Image& icon)
{
    categories.push_back ({ {}, name, icon });
    // The new category becomes the current one, and registerLayerType adds to the current one, so
    // the prototypes of a category are registered after it and before the next.
    currentCategoryIndex = (int) categories.size() - 1;
}

PresetCategory* GenericAppComponent::getCurrentCategory()
{
    if (currentCategoryIndex < 0 || currentCategoryIndex >= (int) categories.size())
        return nullptr;

    // This points into the list itself: adding a category can move the elements, so the pointer
    // must not be kept across addCategory.
    return &categories[(size_t) currentCategoryIndex];
}

juce::StringArray GenericAppComponent::getCategoryNames() const
{
    juce::StringArray names;

    for (const auto& category : categories)
        names.add (category.name);

    return names;
}

juce::Array<juce::Image> GenericAppComponent::getCategoryIcons() const
{
    juce::Array<juce::Image> icons;

    for (const auto& category : categories)
        icons.add (category.icon);

    return icons;
}

juce::String GenericAppComponent::getCurrentCategoryName()
{
    auto* category = getCurrentCategory();
    return category != nullptr ? category->name : juce::String();
}

juce::Image GenericAppComponent::getCurrentCategoryIcon()
{
    auto* category = getCurrentCategory();
    return category != nullptr ? category->icon : juce::Image();
}

void GenericAppComponent::selectCategory (int index, int typeIndex, bool render)
{
    if (index == currentCategoryIndex || categories.empty())
        return;

    // An index out of range is moved to the nearest category: with three of them, 7 becomes 2 and
    // -1 becomes 0.
    currentCategoryIndex = juce::jlimit (0, (int) categories.size() - 1, index);

    if (settings != nullptr)
        settings->setValue (SettingsKeys::lastCategory, currentCategoryIndex);

    rebuildStyleBrowser();
    selectEffectType (typeIndex, render);
}

void GenericAppComponent::selectCategoryByName (const juce::String& name, int typeIndex, bool render)
{
    // A name that matches no category leads to the first one.
    int index = 0;

    for (int i = 0; i < (int) categories.size(); ++i)
    {
        if (categories[(size_t) i].name.equalsIgnoreCase (name))
        {
            index = i;
            break;
        }
    }

    if (index != currentCategoryIndex)
        selectCategory (index, typeIndex, render);
}

void GenericAppComponent::selectEffectType (int typeIndex, bool render)
{
    MORVANE_ASSERT_MESSAGE_THREAD;
    auto* category = getCurrentCategory();

    if (category == nullptr || layerStack == nullptr || typeIndex < 0 || typeIndex >= (int) category->prototypes.size())
        return;

    // Effects go over a photo: nothing to do before a picture is in the stack.
    if (layerStack->getNumLayers() == 0 || dynamic_cast<StaticImageLayer*> (layerStack->getLayer (0)) == nullptr)
        return;

    auto* prototype = category->prototypes[(size_t) typeIndex];

    // The same class name means that the type is in place: its layer and settings stay, and just a
    // missing panel is built.
    if (auto* current = layerStack->getEffectLayer(); current != nullptr && current->getClassName() == prototype->getClassName())
    {
        // The type is already there; its panel may not be (a stack set up by the document code).
        if (current != panelLayer && panelBuildingSwitch == 0)
            rebuildEffectPanel (*current);

        return;
    }

    if (mainTabController != nullptr)
        mainTabController->clearTabs();   // the pages go with the old layer's editors

    // Editors go while the old layer still exists; outside layered mode installEffectLayer
    // replaces and destroys that layer.
    if (auto* current = layerStack->getEffectLayer())
        current->releaseEditors();

    for (auto& each : categories)
        for (auto* p : each.prototypes)
            if (p != nullptr)
                p->discardCaches();

    // The hand tool stays active from start-up on: a tool of the old layer goes, the hand stays.
    if (currentTool != getDefaultTool())
        activateTool (getDefaultTool());

    if (auto* installed = installEffectLayer (prototype, render); installed != nullptr && panelBuildingSwitch == 0)
        rebuildEffectPanel (*installed);

    refreshLayerPanel (false);
}

void GenericAppComponent::pushUndoSnapshot()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (getWorkingPicture() == nullptr || layerStack == nullptr || settings == nullptr)
        return;

    UndoSnapshots::push (undoStack, *layerStack, *settings, isLayeredMode());
    unsavedChanges = true;
}

void GenericAppComponent::layerEdited (Layer& layer)
{
    MORVANE_ASSERT_MESSAGE_THREAD;
    LayerCallback::layerEdited (layer);
}

void GenericAppComponent::undo()
{
    stepUndo (true);
}

void GenericAppComponent::redo()
{
    stepUndo (false);
}

void GenericAppComponent::stepUndo (bool back)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (getWorkingPicture() == nullptr || layerStack == nullptr)
        return;

    const auto snapshot = back ? undoStack.undo() : undoStack.redo();

    // Nothing further to undo or redo: returning here also keeps unsavedChanges as it was.
    if (UndoSnapshots::isEmpty (snapshot))
        return;

    unsavedChanges = true;

    if (isLayeredMode())
    {
        // The whole stack comes back: no tool or editor may keep a layer that may be replaced.
        if (currentTool != getDefaultTool())
            activateTool (getDefaultTool());

        for (int i = 1; i < layerStack->getNumLayers(); ++i)
            layerStack->getLayer (i)->releaseEditors();

        panelLayer = nullptr;
        UndoSnapshots::applyToStack (snapshot, *layerStack, this);
        refreshLayerPanel (true);

        if (auto* selected = layerStack->getSelectedLayer(); selected != nullptr && selected != layerStack->getLayer (0))
            layerSelected (selected);

        return;
    }

    juce::StringArray typeNames;

    if (auto* category = getCurrentCategory())
        for (auto* prototype : category->prototypes)
            typeNames.add (prototype->getTypeDisplayName());

    // typeNames follows the order of the prototypes, so the index found in it is the one that
    // selectEffectType takes. No render is asked for yet, because the snapshot's settings go in
    // only with the call below, which is followed by the render.
    selectEffectType (UndoSnapshots::findTypeIndex (snapshot, typeNames), false);

    if (UndoSnapshots::apply (snapshot, *layerStack))
        renderNow();

    refreshLayerPanel (true);
}

void GenericAppComponent::layersWillChange()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (previewControl != nullptr && previewControl->isRenderRunning())
    {
        // The overlay is fetched before the worker is joined. Ending its modal state afterwards
        // keeps a stopped render from leaving the workspace blocked behind an overlay.
        auto* overlay = previewControl->getActivityIndicator();
        previewControl->stopAndJoin();
        endModal (overlay);
        previewControl->hideActivityIndicator();
    }
}

// Puts a layer to work in the stack and returns the one installed. For a prototype that is a new
// instance, not the pointer passed in, so callers must go on with the result. Layered mode appends
// a layer; otherwise the single effect layer is replaced.
Layer* GenericAppComponent::installEffectLayer (Layer* layer, bool render)
{
    if (layer == nullptr || layerStack == nullptr)
        return nullptr;

    // A running preview worker reads the effect layer that is about to be replaced: it ends first.
    layersWillChange();

    Layer* installed = nullptr;

    if (isLayeredMode())
    {
        installed = layerStack->appendLayer (createLayer (*layer));
    }
    else
    {
        std::unique_ptr<Layer> owned;

        // The stack never takes a prototype: it gets an instance carrying the prototype's settings.
        if (layer->isRegisteredPrototype())
        {
            owned = layer->createInstance();

            if (owned != nullptr)
                owned->copySettingsFrom (*layer);
        }
        else if (layerStack->findLayer (layer) < 0)
        {
            jassertfalse;   // only prototypes or layers already in the stack can be installed
            return nullptr;
        }

        if (owned != nullptr)
        {
            owned->setManager (layerStack);
            owned->setCallback (this);
            // The bare pointer is taken before ownership moves into the stack, where owned becomes
            // null.
            installed = owned.get();

            // The stack hands back the layer it gave up, which lives to the end of this statement.
            // That is long enough to save its settings in its prototype, and the next instance of
            // that type is made from those.
            if (auto previous = layerStack->setEffectLayer (std::move (owned)))
                keepSettingsInPrototype (*previous);
        }
        else
        {
            installed = layer;
        }

        if (installed != nullptr)
            layerStack->selectLayer (installed, true);
    }

    if (installed == nullptr)
        return nullptr;

    installed->setDirty (true);
    layerStack->markDirtyFrom (installed, render);
    return installed;
}

void GenericAppComponent::keepSettingsInPrototype (const Layer& leaving)
{
    // The first prototype with the same class name takes the settings and ends the search; a layer
    // with no such prototype loses them.
    for (auto& category : categories)
    {
        for (auto* prototype : category.prototypes)
        {
            if (prototype != nullptr && prototype != &leaving && prototype->getClassName() == leaving.getClassName())
            {
                // The prototype stays outside the stack: it keeps its own owner and callback.
                auto* prototypeManager = prototype->getManager();
                auto* prototypeCallback = prototype->getCallback();
                prototype->copySettingsFrom (leaving);
                prototype->setManager (prototypeManager);
                prototype->setCallback (prototypeCallback);
                return;
            }
        }
    }
}

std::unique_ptr<Layer> GenericAppComponent::createLayer (const Layer& prototype)
{
    auto layer = prototype.createInstance();

    if (layer == nullptr)
        return {};

    layer->randomize();
    layer->setManager (layerStack);
    layer->setCallback (this);
    // The new layer is given the working picture here, before it joins the stack, so it has its
    // source when the first render reaches it.
    layer->sourceChanged (getWorkingPicture(), true);
    layer->setDirty (true);
    return layer;
}

void GenericAppComponent::fillLayerTypeMenu (ItemList& list)
{
    if (categories.empty())
        return;

    // The menu lists the first category, whichever one is current, in the order of its prototypes.
    for (auto* prototype : categories.front().prototypes)
        list.addItem (prototype->getTypeDisplayName());
}

//==============================================================================
void GenericAppComponent::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    (void) wasMoved;

    // A move alone keeps the panel's inner layout valid; only a new size needs it worked out
    // again.
    if (wasResized && &component == effectPanel)
        layOutLayeredPanel();
}

void GenericAppComponent::resized()
{
    juce::ImageComponent::resized();

    // Once the interface is built the canvas follows its layout expression.
    if (canvasComponent != nullptr && ! interfaceBuilt)
        canvasComponent->setBounds (getLocalBounds());

    // The splitter sizes are stored only after a layout has really been made. They are proportions
    // of the whole and not pixels, so they still fit when the window next has another size.
    if (layOutLayeredPanel() && settings != nullptr)
    {
        settings->setValue (SettingsKeys::layerSplitterBarSize, splitterLayout.getItemCurrentRelativeSize (0));
        settings->setValue (SettingsKeys::controlSplitterBarSize, splitterLayout.getItemCurrentRelativeSize (2));
    }
}
