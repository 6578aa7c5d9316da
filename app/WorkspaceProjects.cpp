#include "app/GenericAppComponent.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/WorkspaceFileChooser.h"
#include "canvas/ActivityJobs.h"
#include "canvas/GenericAppDocument.h"
#include "document/ProjectFile.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerSettingsText.h"
#include "panels/ColorHistoryStore.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "platform/ThreadChecks.h"
#include "widgets/KwAlertComponent.h"
#include "widgets/KwQuestionBox.h"

namespace
{
    const char* const paletteCountKey = "totalColors";

    /** The colour history's palette pairs appended to a project's pairs. */
    void writeColourHistory (KwPropertySet& state)
    {
        ColorHistoryStore colours (ColorHistoryStore::defaultFile());
        colours.loadHistoryFile();
        juce::PropertySet palette;
        colours.writePaletteProperties (palette);
        const auto& pairs = palette.getAllProperties();

        // The count first, then the colours, as the history writes them.
        state.setValue (paletteCountKey, pairs.getValue (paletteCountKey, "0"));

        for (int i = 0; i < pairs.size(); ++i)
            if (pairs.getAllKeys()[i] != paletteCountKey)
                state.setValue (pairs.getAllKeys()[i], pairs.getAllValues()[i]);
    }

    /** Makes a project's palette the colour history. */
    void readColourHistory (const KwPropertySet& payload)
    {
        juce::PropertySet palette;

        for (const auto& key : payload.getAllKeys())
            if (key == paletteCountKey || key.startsWith ("Color"))
                palette.setValue (key, payload.getValue (key));

        ColorHistoryStore colours (ColorHistoryStore::defaultFile());
        colours.readPaletteProperties (palette);
    }

    juce::String projectSuffix (GenericAppComponent& controller)
    {
        return "." + controller.getProjectExtension();
    }
}

//==============================================================================
// Choosers and questions; tests answer these themselves.

juce::File GenericAppComponent::chooseFile (const FileChooserRequest& request)
{
    return WorkspaceFileChooser::run (request);
}

juce::File GenericAppComponent::chooseFileToOpen (const juce::String& title, const juce::String& patterns)
{
    FileChooserRequest request;
    request.title = title;
    request.pattern = patterns;
    request.startingFile = NativePath::isFolder (AppFolders::getPicturesFolder()) ? AppFolders::getPicturesFolder()
                                                                                : NativePath::getHomeFolder();
    return chooseFile (request);
}

GenericAppComponent::SaveChangesAnswer GenericAppComponent::askToSaveChanges()
{
    KwQuestionBox::Question question;
    question.title = "Save Image?";
    question.message = "You have unsaved changes. Would you like to save?";
    question.answers = { { "Yes", {} }, { "No", {} }, { "Cancel", {} } };
    question.defaultAnswer = 0;
    question.cancelAnswer = 2;
    const int answer = KwQuestionBox::ask (question);
    return answer == 0 ? SaveChangesAnswer::yes : answer == 1 ? SaveChangesAnswer::no : SaveChangesAnswer::cancel;
}

void GenericAppComponent::showFileAlert (const juce::String& title, const juce::String& message)
{
    KwAlertComponent::show ("fileErrorAlert", title, message, nullptr);
}

//==============================================================================
// Opening.

bool GenericAppComponent::saveChangesBeforeOpening (const juce::File& next)
{
    switch (askToSaveChanges())
    {
        case SaveChangesAnswer::cancel: return false;
        case SaveChangesAnswer::no:     return true;
        case SaveChangesAnswer::yes:    break;
    }

    if (settings == nullptr)
        return false;

    if (! settings->getValue (SettingsKeys::imagePath).endsWith (projectSuffix (*this)))
    {
        // next is opened once the save has written the work.
        settings->setValue (SettingsKeys::needsToLoadImagePath, next.getFullPathName());
        settings->save();
        openAfterProjectSave = true;
        saveProject (false);
        return false;
    }

    pendingProjectPath = settings->getValue (SettingsKeys::imagePath);
    return finishProjectSave();   // the work could not be saved: keep it open
}

void GenericAppComponent::openProject()
{
    FileChooserRequest request;
    request.title = "Image Selection";
    request.pattern = "*" + getProjectExtension() + ";";
    request.saving = false;

    const auto chosen = chooseFile (request);

    if (NativePath::isFile (chosen))
        openOverWork (chosen, [this, chosen] (PictureDocument::ReadPicture) { openProjectFile (chosen); });
}

bool GenericAppComponent::openProjectFile (const juce::File& file)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (layerStack == nullptr || settings == nullptr || isRendering())
        return false;

    // The layered mode's own question; every other opening over changed work has asked "Save
    // changes?" before it came here (openOverWork).
    if (isLayeredMode() && ! settings->getBoolValue (SettingsKeys::freshProject, true) && ! saveChangesBeforeOpening (file))
        return false;

    // Load, then swap: nothing of the open document changes until the project has been read.
    ProjectFile::Contents contents;

    if (const auto result = ProjectFile::read (file, contents); result.failed())
    {
        showFileAlert ("Open Project", "The project \"" + NativePath::toDisplayText (file.getFileName()) + "\" could not be opened. "
                                           + result.getErrorMessage());
        return false;
    }

    const float previousDpiX = document.getDpiX(), previousDpiY = document.getDpiY();

    if (! document.setPicture (contents.picture))
    {
        showFileAlert ("Open Project", "The project \"" + file.getFileName() + "\" is too large to be opened.");
        return false;
    }

    if (contents.hasResolution)
        document.setResolution (contents.dpiX, contents.dpiY);
    else
        document.setResolution (previousDpiX, previousDpiY);

    // The project is now the document: it counts as unchanged, and the next project save goes
    // back into it. A crop frame of the previous picture means nothing here.
    resetCropState();
    settings->setValue (SettingsKeys::imagePath, file.getFullPathName());
    settings->setValue (SettingsKeys::freshProject, true);
    settings->setValue (SettingsKeys::freshProjectUndoCount, juce::String());
    settings->save();

    document.writeCacheFile();
    titledDocument = file;
    showDocumentTitle();

    if (isLayeredMode())
    {
        for (auto* layer : layerStack->getLayers())
            if (layer != nullptr && layer != layerStack->getLayer (0))
                layer->releaseEditors();

        layerStack->removeLayers (false, true);
    }

    return startFreshProject (false, [this, &contents]
    {
        // One effect layer: its type is switched through selectEffectType, as every other type
        // change is, so the effect panel always belongs to the layer in the stack.
        if (isLayeredMode())
        {
            if (contents.payload.size() > 0)
                layerStack->restoreState (contents.payload, this, LayerStorageOptions(), false);
        }
        else
        {
            restoreProjectEffect (contents.payload);
        }

        if (layerStack->getEffectLayer() == nullptr)
            selectEffectType (0, false);

        if (contents.payload.containsKey (paletteCountKey))
            readColourHistory (contents.payload);
    });
}

void GenericAppComponent::restoreProjectEffect (const KwPropertySet& payload)
{
    const auto className = payload.getValue ("ClassName1");
    int typeIndex = -1;

    if (auto* category = getCurrentCategory())
        for (int i = 0; i < (int) category->prototypes.size() && typeIndex < 0; ++i)
            if (category->prototypes[(size_t) i]->getClassName() == className)
                typeIndex = i;

    selectEffectType (juce::jmax (0, typeIndex), false);
    auto* effectLayer = layerStack->getEffectLayer();

    if (effectLayer == nullptr)
        return;

    // An unknown type, or settings that do not parse, leave the layer at its defaults.
    KwPropertySet stored;

    if (typeIndex >= 0)
        LayerSettingsText::fromPlistText (payload.getValue ("EffectDictionary1"), stored, payload.getPictureBudget());

    effectLayer->loadSettings (stored, LayerStorageOptions());
    effectLayer->setDirty (true);
    effectLayer->refreshPanel();
}

//==============================================================================
// Saving.

void GenericAppComponent::saveProject (bool saveAs)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (settings == nullptr || getFullSizePicture() == nullptr)
    {
        openAfterProjectSave = false;
        return;
    }

    const auto imagePath = settings->getValue (SettingsKeys::imagePath);

    if (! saveAs && imagePath.endsWith (projectSuffix (*this)))
    {
        pendingProjectPath = imagePath;
        startProjectSaveJob();
        return;
    }

    FileChooserRequest request;
    request.title = "Save Project Location";
    request.pattern = "*" + projectSuffix (*this) + ";";
    request.saving = true;
    request.warnAboutOverwriting = true;
    request.startingFile = NativePath::child (AppFolders::getDocumentsFolder(), "project" + projectSuffix (*this));

    const auto chosen = chooseFile (request);

    if (chosen == juce::File())
    {
        // Cancelled: nothing was saved, so the work is still unsaved and nothing else opens.
        openAfterProjectSave = false;
        return;
    }

    pendingProjectPath = NativePath::withFileExtension (chosen, getProjectExtension()).getFullPathName();
    startTimer (saveProjectId, 75);
}

void GenericAppComponent::startProjectSaveJob()
{
    stopTimer (saveProjectId);

    if (pendingProjectPath.isEmpty())
        return;

    if (isRendering())
    {
        startTimer (saveProjectId, 75);   // the stack is being rendered: write once it is free
        return;
    }

    if (finishProjectSave())
        openPendingPathAfterSave();
}

bool GenericAppComponent::finishProjectSave()
{
    const juce::File target (pendingProjectPath);
    pendingProjectPath = {};

    if (saveProjectFile (target))
        return true;

    openAfterProjectSave = false;
    return false;
}

bool GenericAppComponent::saveProjectFile (const juce::File& target)
{
    const auto result = writeProjectFile (target);

    if (result.failed())
    {
        showFileAlert ("Save Project", "The project could not be saved. " + result.getErrorMessage());
        return false;
    }

    if (settings != nullptr)
    {
        settings->setValue (SettingsKeys::freshProjectUndoCount, juce::String());
        settings->setValue (SettingsKeys::freshProject, true);
        settings->save();
    }

    // The project holds the work: nothing is lost by quitting or opening over it now.
    unsavedChanges = false;
    return true;
}

void GenericAppComponent::openPendingPathAfterSave()
{
    const bool wanted = openAfterProjectSave;
    openAfterProjectSave = false;

    if (! wanted || settings == nullptr)
        return;

    const auto path = settings->getValue (SettingsKeys::needsToLoadImagePath);

    if (path.isEmpty() || path == "newProject" || ! NativePath::isAbsolute (path))
        return;

    const auto file = NativePath::resolve (path);

    if (! NativePath::isFile (file))
        return;

    if (path.endsWith (getProjectExtension()))
        openProjectFile (file);
    else
        openImage (file, true);
}

juce::Result GenericAppComponent::writeProjectFile (const juce::File& target)
{
    auto* fullSize = getFullSizePicture();

    if (layerStack == nullptr || fullSize == nullptr)
        return juce::Result::fail ("There is no picture to save.");

    // Everything the writer needs is gathered here on the message thread; the worker only
    // compresses, encodes and writes.
    KwPropertySet state;
    layerStack->saveState (state, LayerStorageOptions());

    writeColourHistory (state);

    // The worker keeps its own reference to the full-size picture (a document swapped meanwhile
    // only drops the document's) and its own copy of the painted picture, whose layer cache a
    // later render may overwrite.
    const auto picture = KwRef<KwImageRgbaBytes>::share (fullSize);
    auto painted = layerStack->renderLayers (nullptr, false, false);

    if (painted == nullptr && canvas != nullptr)
        painted = KwRef<KwImageRgbaBytes>::share (canvas->getImage());

    const auto composed = painted != nullptr ? painted->createCopy() : KwRef<KwImageRgbaBytes>();

    const double dpiX = document.getDpiX(), dpiY = document.getDpiY();
    auto result = juce::Result::fail ("The project was not written.");

    if (canvas == nullptr)
        return ProjectFile::write (target, state, *picture, dpiX, dpiY, composed.get());

    SaveProjectActivityWindow job (previewHost, [&] (const juce::String& path)
    {
        result = ProjectFile::write (NativePath::resolve (path), state, *picture, dpiX, dpiY, composed.get());
    });

    job.projectPath = target.getFullPathName();
    job.runTask();
    return result;
}
