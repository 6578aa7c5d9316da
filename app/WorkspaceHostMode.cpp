// The plug-in host mode: the workspace as the far end of an image editor's plug-in (the host).
// The plug-in hands its picture over in exchange files in the per-user data folder and starts the
// program; the user paints it; "Apply" writes the result back into the same files, the done file
// last, and the program ends. External-editor hosts (kinds 3, 4 and 8) have their picture saved
// over its own file instead. The stand-alone program never switches any of this on.

#include "app/GenericAppComponent.h"

#include "app/GenericApplication.h"
#include "canvas/GenericAppDocument.h"
#include "document/HostImageExchange.h"
#include "document/PictureSaver.h"
#include "imaging/filters/Resample.h"
#include "imaging/pixels/Compositing.h"
#include "imaging/pixels/ImageTransforms.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerSettingsText.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/ParentProcess.h"
#include "platform/ThreadChecks.h"
#include "widgets/KwAlertComponent.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwPluginAlertComponent.h"
#include "widgets/KwRoundRectangleButton.h"

#include <cstdio>

namespace
{
enum ExchangeFile { imageFile = 0, flagFile = 1, doneFile = 2, actionFile = 3 };

const char* const exchangeNames[] = { HostImageExchange::imageFileName, HostImageExchange::flagFileName,
                                      HostImageExchange::doneFileName, HostImageExchange::actionFileName };

/** The exit status the host's plug-in reads as "the exchange failed". */
constexpr int exchangeFailedExitCode = 174;

/** Host kinds 2, 9 and 10 hand their picture over in the exchange files. */
bool usesExchangeFiles (GenericAppComponent& c)
{
    return c.isHostKind (2) || c.isHostKind (9) || c.isHostKind (10);
}

bool canOpenForReading (const juce::File& file)
{
    HostExchangeFile opened (file, "rb");
    return opened.isOpen();
}

/** Writes "VER2" and the set's binary pairs through a temporary file that replaces target. */
bool writeVer2StateFile (const juce::File& target, const KwPropertySet& set)
{
    return NativePath::createFolder (target.getParentDirectory())
        && AtomicFileWriter::write (target, [&set] (juce::OutputStream& out)
                                    { return out.write ("VER2", 4) && set.writeBinaryPairs (out); }).wasOk();
}
}

//==============================================================================
int GenericAppComponent::detectHostKind()
{
    const auto commandLine = GenericApplication::instance != nullptr ? GenericApplication::instance->getCommandLine()
                                                                     : juce::String();
    juce::String hostPath;

    if (commandLine == "photoshop ")
    {
        hostPath = commandLine;
    }
    else
    {
        const int parent = ParentProcess::getParentId();
        std::printf ("PID: %i; PPID: %i\n", ParentProcess::getProcessId(), parent);
        std::fflush (stdout);
        hostPath = ParentProcess::getExecutablePath (parent);

        if (hostPath.isEmpty())
            hostPath = commandLine;
    }

    return HostImageExchange::detectHostKind (hostPath);
}

juce::File GenericAppComponent::getExchangeFile (int index) const
{
    const auto& name = exchangeFileNames[juce::jlimit (0, 3, index)];

    // Before the paths are set the names are bare; they still mean the per-user data folder, never
    // whatever folder the program was started in.
    return NativePath::isAbsolute (name) ? NativePath::resolve (name) : NativePath::child (AppFolders::getUserDataFolder(), name);
}

void GenericAppComponent::initExchangePaths()
{
    if (! isHostKind (1))
        return;

    juce::Thread::sleep (500);   // the plug-in may still be closing the files it wrote
    const auto folder = AppFolders::getUserDataFolder();

    for (int i = 0; i < 4; ++i)
        exchangeFileNames[i] = NativePath::child (folder, exchangeNames[i]).getFullPathName();
}

void GenericAppComponent::readExchangeHeader()
{
    if (! usesExchangeFiles (*this) || hostSession.failed)
        return;

    if (! canOpenForReading (getExchangeFile (flagFile)) || ! canOpenForReading (getExchangeFile (imageFile)))
    {
        hostSession.failed = true;
        quitForHost (exchangeFailedExitCode);
        return;
    }

    // A damaged header is told to the user once the window is up (beginHostSession reads it again).
    readHostImageFile (getExchangeFile (imageFile), true);
}

bool GenericAppComponent::readHostExchange (bool headerOnly)
{
    if (! usesExchangeFiles (*this))
        return true;

    const auto hostImage = getExchangeFile (imageFile);

    if (! canOpenForReading (hostImage))
    {
        hostSession.failed = true;
        quitForHost (exchangeFailedExitCode);
        return false;
    }

    if (! readHostImageFile (hostImage, headerOnly))
    {
        failHostExchange (headerOnly ? "The picture handed over by the host application is damaged or incomplete."
                                     : "The picture handed over by the host application is damaged, or in a form "
                                       "this program cannot read.");
        return false;
    }

    return true;
}

void GenericAppComponent::beginHostSession()
{
    if (hostSession.failed || ! readHostExchange (true))
        return;

    if (usesExchangeFiles (*this) && ! isLayeredMode())
        selectCategoryByName (hostExchangeText, 0, false);

    startTimer (loadHostImageId, 325);
}

void GenericAppComponent::loadHostImage()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (! isHostKind (1) || hostSession.failed || ! readHostExchange (false))
        return;

    if (hostSession.stateByteCount == 0 && canvas != nullptr)
        canvas->fitInWindow (false);
}

bool GenericAppComponent::readHostImageFile (const juce::File& file, bool headerOnly)
{
    if (headerOnly)
    {
        HostExchangeFile in (file, "rb");
        HostImageExchange::Header header;

        if (! in.isOpen() || ! HostImageExchange::readHeader (in, header))
            return false;

        hostExchangeText = header.categoryName;
        hostSession.stateByteCount = header.stateByteCount;
        return true;
    }

    // Load, then swap: a damaged file leaves the workspace as it was.
    HostImageExchange::HostPicture host;

    if (layerStack == nullptr || ! HostImageExchange::readImageFile (file, host))
        return false;

    layersWillChange();   // no preview may read the stack while its photo changes

    if (! document.setPicture (host.picture))
        return false;

    hostExchangeText = host.header.categoryName;
    hostSession.stateByteCount = host.header.stateByteCount;
    hostSession.record = std::move (host.record);
    hostSession.selection = host.selection;
    hostSession.previewSelection = nullptr;
    hostSession.preview = nullptr;
    hostSession.pictureLoaded = true;
    currentDocumentFile = {};
    resetCropState();
    document.writeCacheFile();
    applyEffectState();
    return true;
}

void GenericAppComponent::applyEffectState()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (! isHostKind (1) || layerStack == nullptr || ! startFreshProject (false))
        return;

    resetViewAfterLoad();

    if (hostSession.stateByteCount == 0)
        return;

    const auto state = loadPropertySetFromFile (getExchangeFile (actionFile));
    bool applied = false;

    if (isLayeredMode())
    {
        if (state.size() > 0)
        {
            if (currentTool != getDefaultTool())
                activateTool (getDefaultTool());

            for (int i = 1; i < layerStack->getNumLayers(); ++i)
                layerStack->getLayer (i)->releaseEditors();

            panelLayer = nullptr;
            layersWillChange();
            layerStack->restoreState (state, this, LayerStorageOptions(), false);
            refreshLayerPanel (true);

            if (auto* selected = layerStack->getSelectedLayer(); selected != nullptr && selected != layerStack->getLayer (0))
                layerSelected (selected);

            layerStack->markAllDirty();
            applied = layerStack->getNumLayers() > 1;
        }
    }
    else
    {
        selectCategoryByName (hostExchangeText, 0, true);

        // Only a type the current category has takes the stored settings.
        const auto effectName = state.getValue ("EffectName");
        int typeIndex = -1;

        if (auto* category = getCurrentCategory(); category != nullptr && effectName.isNotEmpty())
            for (int i = 0; i < (int) category->prototypes.size() && typeIndex < 0; ++i)
                if (category->prototypes[(size_t) i]->getTypeDisplayName() == effectName)
                    typeIndex = i;

        if (typeIndex >= 0)
        {
            selectEffectType (typeIndex, false);

            if (auto* effectLayer = layerStack->getEffectLayer())
            {
                layersWillChange();
                effectLayer->loadSettings (state, LayerStorageOptions());
                effectLayer->setDirty (true);
                effectLayer->refreshPanel();
                layerStack->markDirtyFrom (effectLayer, false);
                applied = true;
            }
        }
    }

    if (! applied)
    {
        // A state that cannot be applied leaves the picture for the user to paint.
        hostSession.stateByteCount = 0;
        return;
    }

    pushUndoSnapshot();
    saveImage();
}

//==============================================================================
void GenericAppComponent::askHostQuitQuestion()
{
    // While "Apply" writes the picture back the question has been answered; after a failed
    // exchange there is nothing to apply.
    if (hostSession.applying)
        return;

    if (hostSession.failed)
    {
        quitForHost (exchangeFailedExitCode);
        return;
    }

    if (auto* asked = dynamic_cast<KwPluginAlertComponent*> (hostSession.quitQuestion.getComponent()))
    {
        if (! asked->isDismissing())
            return;

        delete asked;   // answered before, out of sight (an "Apply" whose write-back failed)
    }

    hostSession.quitQuestion = new KwPluginAlertComponent ("pluginQuitAlert", "Quit or Apply?",
                                                           "Plugin is active, would you like to Quit or Apply?", this);
}

void GenericAppComponent::quitForHost (int exitCode)
{
    setShuttingDown();
    PictureDocument::deleteCacheFile();

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (exitCode);

    // The answer arrives deep inside a click whose handler ran the full-size render's modal loop;
    // the loop is told to stop once the stack has unwound.
    juce::Timer::callAfterDelay (1, [] { juce::JUCEApplicationBase::quit(); });
}

void GenericAppComponent::failHostExchange (const juce::String& message)
{
    hostSession.failed = true;

    if (hostSession.failureAlert != nullptr)
        return;

    hostSession.failureReceiver.onChange = [this] (juce::Component*) { quitForHost (exchangeFailedExitCode); };
    hostSession.failureAlert = new KwAlertComponent ("hostExchangeAlert", "Cannot Open Image",
                                                     message + " Nothing was changed; the program will close.",
                                                     &hostSession.failureReceiver);
}

//==============================================================================
KwRef<KwImageRgbaBytes> GenericAppComponent::drawHostPictureOverPreview (KwRef<KwImageRgbaBytes> rendered,
                                                                       const KwFloatRect* region)
{
    auto* working = getWorkingPicture();

    if (! (isHostKind (2) || isHostKind (9) || isHostKind (10)) || rendered == nullptr || working == nullptr
         || hostSession.selection == nullptr || rendered->getWidth() != working->getWidth()
         || rendered->getHeight() != working->getHeight())
        return rendered;

    const int w = working->getWidth(), h = working->getHeight();
    auto& selection = hostSession.previewSelection;

    if (selection == nullptr || selection->getWidth() != w || selection->getHeight() != h)
    {
        selection = hostSession.selection->createCopy();

        if (selection == nullptr || ! ::resize (*selection, w, h, 1))
        {
            selection = nullptr;
            return rendered;
        }
    }

    // Drawn on a copy: the rendered picture is the top layer's cache, which the next render
    // reuses, and drawing on it again would darken what is half selected.
    auto& preview = hostSession.preview;

    if (region == nullptr || preview == nullptr || preview->getWidth() != w || preview->getHeight() != h)
    {
        preview = rendered->createCopy();

        if (preview == nullptr)
            return rendered;

        compositeThroughMask (*preview, *working, *selection);
    }
    else
    {
        copyRectFrom (*preview, *rendered, *region, region->left, region->top);
        compositeThroughMask (*preview, *working, *selection, region);
    }

    return preview;
}

void GenericAppComponent::applyHostMask (KwImageRgbaBytes& picture, const KwImageRgbaBytes& original,
                                         const KwImageAlphaByte& mask)
{
    if (! isHostKind (1))
        return;

    compositeThroughMask (picture, original, mask);
    picture.multiplyAlphaBy (original);
}

std::vector<std::uint8_t> GenericAppComponent::prepareHostWriteBack (KwImageRgbaBytes& result)
{
    auto* original = getFullSizePicture();

    if (original == nullptr || hostSession.selection == nullptr || result.getWidth() != original->getWidth()
         || result.getHeight() != original->getHeight())
        return {};

    auto selection = hostSession.selection->createCopy();

    if (selection == nullptr || ! ::resize (*selection, original->getWidth(), original->getHeight(), 1))
        return {};

    applyHostMask (result, *original, *selection);
    return HostImageExchange::buildWriteBackBlock (hostSession.record, result, selection.get());
}

void GenericAppComponent::saveImageForHost()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (getFullSizePicture() == nullptr || layerStack == nullptr || hostSession.applying)
        return;

    const juce::ScopedValueSetter<bool> applying (hostSession.applying, true);
    stopThumbnailWorker();
    layersWillChange();   // a preview still rendering would refuse the full-size render
    auto painted = renderHiRes (true);

    if (painted == nullptr || ! painted->isValid())
    {
        showFileAlert ("Apply to Photo", "The picture could not be painted at full size (there may not be enough memory).");
        return;
    }

    // The settings that painted it, for the host to hand back next time.
    KwPropertySet state;

    if (isLayeredMode())
        layerStack->saveState (state, LayerStorageOptions());
    else if (auto* effectLayer = layerStack->getEffectLayer())
        effectLayer->saveSettings (state, LayerStorageOptions());

    if (usesExchangeFiles (*this))
    {
        if (auto* above = layerStack->getLayer (1))
            state.setValue ("EffectName", above->getTypeDisplayName());

        const auto block = prepareHostWriteBack (*painted);
        painted = nullptr;
        using Result = HostImageExchange::WriteBackResult;
        const auto result = block.empty() ? Result::pictureNotWritten
                                          : HostImageExchange::writeBack (getExchangeFile (imageFile), getExchangeFile (doneFile),
                                                                          getApplicationName(), LayerSettingsText::toPlistText (state), block);

        if (result == Result::pictureNotWritten)
        {
            showFileAlert ("Apply to Photo", "The picture could not be handed back to the host application; "
                                             "its own picture was left as it was.");
            return;
        }

        if (result == Result::doneFileNotWritten)
        {
            showFileAlert ("Apply to Photo", "The painted picture was written to the host application's exchange file, "
                                             "but the file telling the host that it is ready could not be written, "
                                             "so the host will not take it.");
            return;
        }

        quitForHost (0);
        return;
    }

    // An external editor's picture is saved over its own file.
    const auto target = NativePath::isAbsolute (currentDocumentFile) ? NativePath::resolve (currentDocumentFile) : juce::File();
    const auto saved = target == juce::File() ? juce::Result::fail ("No picture file is open.")
                                              : PictureSaver::save (*painted, target, getPictureSaveSettings());
    painted = nullptr;

    if (saved.failed())
    {
        showFileAlert ("Apply to Photo", "The picture could not be saved. " + saved.getErrorMessage());
        return;
    }

    if (isHostKind (8) && ! writeVer2StateFile (getExchangeFile (actionFile), state))
    {
        showFileAlert ("Apply to Photo", "The picture was saved, but its effect settings could not be stored for Photos.");
        return;
    }

    quitForHost (0);
}

void GenericAppComponent::addApplyToPhotoButton()
{
    hostKind = HostImageExchange::photosApp;

    // Before the interface is built its builder makes the host's button itself.
    if (! interfaceBuilt)
        return;

    if (auto* old = findControl ("savePhotoButton"))
    {
        removeChildComponent (old);
        delete old;
    }

    KwRoundRectangleButton::Look look;
    look.cornerSize = 1;
    look.outline = juce::Colour (79, 195, 212);
    look.pressedOutline = juce::Colour (129, 129, 129);
    look.fill = juce::Colour (39, 39, 39);
    look.pressedFill = juce::Colour (49, 49, 49);

    auto* button = new KwRoundRectangleButton ("savePhotoButton", "Apply to Photo", "Apply your image back to Photos.", look);
    addAndMakeVisible (button);
    setBoundsExpression (*button, "15, 5, left + 130, top + 24");
    button->addListener (this);
}
