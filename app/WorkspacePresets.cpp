/*
 * Applies, randomises and saves effect settings for the workspace, and reads the small text files
 * these settings live in. A typed preset name travels from a naming dialog through a shared
 * forwarder to the controller, which settles the folder and any clash of names before the settings
 * and a thumbnail picture are gathered and written. Follow-up work such as rebuilding the browser,
 * reopening a dialog or restarting the thumbnail worker is deferred through timer ids instead of
 * being done in place. The layered mode works on the whole stack or the selected layers, the other
 * mode on the single effect layer.
 */
#include "app/GenericAppComponent.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/StyleBrowserHooks.h"
#include "canvas/ActivityJobs.h"
#include "canvas/GenericAppDocument.h"
#include "document/PresetStore.h"
#include "imaging/stored/XmlText.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "platform/ThreadChecks.h"
#include "widgets/KwNamingDialog.h"
#include "widgets/KwQuestionBox.h"

namespace
{
    // The dialog's name is all that tells nameEntered which kind of preset was asked for, so the
    // two names must stay different.
    const char* const presetSaveDialogName = "PresetSaveDialog";
    const char* const layersPresetSaveDialogName = "PresetLayersSaveDialog";

    /** Hands the naming dialog's answer to the controller of the moment. It holds nothing, so
        a dialog that outlives its controller finds none and its answer is dropped. */
    class NamingDialogForwarder : public KwNamingDialogCallback
    {
    public:
        void nameEntered (juce::String name, KwNamingDialog* dialog) override
        {
            if (auto* controller = GenericAppComponent::instance)
                controller->nameEntered (name, dialog);
        }
    };

    // Both naming dialogs share this one object; it belongs to no controller, so the callback
    // pointer a dialog holds does not depend on a controller's lifetime.
    NamingDialogForwarder namingDialogForwarder;

    /** The painted picture the preset's thumbnail shows: the stack composed now, or, while a
        preview render works on the stack, the preview the canvas shows. */
    KwRef<KwImageRgbaBytes> composedPicture (LayerManager& stack, GenericAppDocument* canvas, bool rendering)
    {
        KwRef<KwImageRgbaBytes> composed;

        if (! rendering)
            composed = stack.renderLayers (nullptr, false, false);

        // This also covers a composition that gave no picture. The result can still be null, and
        // the preset is then written without one.
        if (composed == nullptr && canvas != nullptr)
            composed = KwRef<KwImageRgbaBytes>::share (canvas->getImage());

        return composed;
    }
}

//==============================================================================
// Applying presets.

void GenericAppComponent::applyPreset (const juce::File& presetFile)
{
    // One way in for every caller: the style browser's own (deferred id 300 applies it).
    StyleBrowserHooks::callbackFor().applyPreset (presetFile.getFullPathName());
}

// Each call stops the worker and starts its countdown again, so a burst of changes leads to one
// restart, a second after the last of them.
void GenericAppComponent::presetsChanged()
{
    stopThumbnailWorker();
    startTimer (thumbnailWorkerId, 1000);
}

void GenericAppComponent::presetPreviewsInvalid()
{
    stopThumbnailWorker();
    startTimer (thumbnailWorkerId, 500);
}

void GenericAppComponent::effectTypeChosen (int typeIndex)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    // A type change replaces the effect layer, which a running render is still reading.
    if (isRendering())
        return;

    // The worker is stopped before the layer is replaced, and the undo snapshot comes after, so
    // that it holds the new type.
    stopThumbnailWorker();
    selectEffectType (typeIndex, true);
    pushUndoSnapshot();
    startTimer (thumbnailWorkerId, 2000);
    focusCanvas();
}

//==============================================================================
// Randomising.

int GenericAppComponent::pickRandomEffectIndex()
{
    auto* category = getCurrentCategory();
    const int count = category != nullptr ? (int) category->prototypes.size() : 0;

    // An empty or absent category gives 0, which a caller cannot tell from a pick of the first
    // type.
    if (count <= 0)
        return 0;

    // The seed 1 is replaced at once by the random one. With 12 prototypes the result runs from 0
    // to 11.
    juce::Random random (1);
    random.setSeedRandomly();
    return random.nextInt (count);
}

void GenericAppComponent::randomizeEffect()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    // The layered mode picks a whole preset instead, and leaves before the render check below.
    if (isLayeredMode())
    {
        applyRandomEffectPreset();
        return;
    }

    if (layerStack == nullptr || isRendering())
        return;

    selectEffectType (pickRandomEffectIndex(), false);
    // The order matters: new values first, then the dirty marks, so that the render does not reuse
    // cached pictures, and last the snapshot of the finished state.
    layerStack->randomizeLayers();
    layerStack->markAllDirty();
    renderNow();
    pushUndoSnapshot();
    startTimer (thumbnailWorkerId, 2000);
}

void GenericAppComponent::randomizeCurrentEffect()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    // The one randomiser of the current effect (the style browser's button comes here too):
    // dropped while a render runs, as a style click is.
    if (layerStack == nullptr || isRendering())
        return;

    // Stays null in the layered mode unless exactly one layer is selected; with none or several,
    // no layer is changed.
    Layer* layer = nullptr;

    if (! isLayeredMode())
        layer = layerStack->getEffectLayer();
    else if (const auto selected = layerStack->getSelectedLayers(); selected.size() == 1)
        layer = selected.front();

    if (layer != nullptr)
    {
        layer->randomize();
        layerStack->markDirtyFrom (layer, true);
    }

    pushUndoSnapshot();
}

//==============================================================================
// Saving presets.

juce::File GenericAppComponent::getPresetFolder()
{
    // The category browser saves into the category it shows; the layered mode's browser into
    // the folder of every effect's presets.
    if ((usesCategoryBrowser() || isLayeredMode()) && styleBrowser != nullptr)
        return styleBrowser->getPresetFolder();

    if (layerStack != nullptr)
        if (auto* effectLayer = layerStack->getEffectLayer())
            return effectLayer->getEffectPresetsFolder();

    // An empty file means there is no folder to save into; nameEntered gives up on it.
    return {};
}

void GenericAppComponent::showSavePresetDialog()
{
    currentNamingDialog = new KwNamingDialog (presetSaveDialogName, &namingDialogForwarder, "Save Preset");
}

void GenericAppComponent::showSaveLayersPresetDialog()
{
    currentNamingDialog = new KwNamingDialog (layersPresetSaveDialogName, &namingDialogForwarder, "Save selected Layer(s) as Preset");
}

bool GenericAppComponent::confirmReplacePreset (const juce::String& name)
{
    // Keeping the preset is the default: Return (or Escape) never replaces it.
    KwQuestionBox::Question question;
    question.title = "Replace Preset?";
    question.message = "You already have a preset named \"" + name + "\". Would you like to replace it?";
    question.answers = { { "Replace", {} }, { "Cancel", {} } };
    // The answers are numbered from 0, so 1 is "Cancel" for both the default and the escape; only
    // 0 replaces the preset.
    question.defaultAnswer = question.cancelAnswer = 1;
    return KwQuestionBox::ask (question) == 0;
}

void GenericAppComponent::nameEntered (const juce::String& name, juce::Component* dialog)
{
    // Only the dialog opened last may answer. Clearing currentNamingDialog below makes a second
    // answer from the same dialog fail this test.
    if (dialog == nullptr || dialog != currentNamingDialog.getComponent() || name.isEmpty())
        return;

    // The layer panel's dialog names a preset of the selected layers.
    const bool layers = dialog->getName() == layersPresetSaveDialogName;
    currentNamingDialog = nullptr;
    const auto folder = getPresetFolder();
    const auto preset = PresetStore::getPresetFile (folder, name);

    if (folder == juce::File() || preset == juce::File())
        return;

    // A "prel" file of that name counts as taken whichever kind is being saved, so the question
    // can come up for a preset of the other kind.
    if (NativePath::isFile (preset) || NativePath::isFile (NativePath::withFileExtension (preset, "prel")))
    {
        if (canvasComponent != nullptr)
            canvasComponent->setMouseCursor (juce::MouseCursor::NormalCursor);

        if (! confirmReplacePreset (name))
        {
            // After "Cancel" the same kind of dialog comes back, so that another name can be
            // given.
            startTimer (layers ? reopenLayersPresetDialogId : reopenPresetDialogId, 400);
            return;
        }
    }

    saveLayerPreset (name, layers ? 1 : 0);
}

// Mode 1 saves the selected layers as "prel"; other values save the current settings as "pre". A
// failed write is shown to the user here, while a refusal before it is told only by the returned
// result.
juce::Result GenericAppComponent::saveLayerPreset (const juce::String& name, int mode)
{
    MORVANE_ASSERT_MESSAGE_THREAD;
    stopThumbnailWorker();

    // Everything the writer needs is gathered here on the message thread.
    KwPropertySet payload;
    const bool layerPreset = mode == 1;

    if (layerStack == nullptr || (layerPreset && ! isLayeredMode()))
        return juce::Result::fail ("There is nothing to save as a preset");

    if (layerPreset)
        layerStack->saveLayerPreset (payload);
    else if (isLayeredMode())
        layerStack->saveState (payload, LayerStorageOptions());
    else if (auto* effectLayer = layerStack->getEffectLayer())
        effectLayer->saveSettings (payload, LayerStorageOptions());
    else
        return juce::Result::fail ("There is no effect to save as a preset");

    // A missing count reads as 0, so a payload without layers never reaches the disk.
    if (layerPreset && payload.getIntValue ("LayerCount", 0) <= 0)
        return juce::Result::fail ("No layer is selected");

    const auto folder = getPresetFolder();
    // The writer works out its own path from folder and name; this one serves to find the old
    // thumbnail below.
    const auto target = NativePath::withFileExtension (PresetStore::getPresetFile (folder, name), layerPreset ? "prel" : "pre");

    // The worker keeps a copy of the painted picture: a render started meanwhile may overwrite
    // the layer's own.
    const auto painted = composedPicture (*layerStack, canvas, isRendering());
    const auto composed = painted != nullptr ? painted->createCopy() : KwRef<KwImageRgbaBytes>();

    // Captures locals by reference, so the job below must be finished with it by the time runTask
    // returns.
    const auto write = [&folder, &payload, &composed] (const juce::String& presetName, bool layers)
    {
        return layers ? PresetStore::saveLayerPreset (folder, presetName, payload, composed.get())
                      : PresetStore::save (folder, presetName, payload, composed.get());
    };

    // Starts as a failure, so a job that ends without writing is not taken for a saved preset.
    auto result = juce::Result::fail ("The preset was not written.");

    if (isLayeredMode() && canvas != nullptr)
    {
        // The layered mode writes on the activity window's worker ("Saving Preset...").
        SavePresetActivityWindow job (previewHost, [&result, &write] (const juce::String& presetName, bool layers)
        {
            result = write (presetName, layers);
        });

        job.presetName = name;
        job.flag = layerPreset;
        job.runTask();
    }
    else
    {
        result = write (name, layerPreset);
    }

    if (result.failed())
    {
        showFileAlert ("Save Preset", "The preset \"" + name + "\" could not be saved. " + result.getErrorMessage());
        return result;
    }

    // The browser is rebuilt well before the thumbnail worker starts again at 2000 ms.
    startTimer (rebuildStyleBrowserId, 400);

    // A replaced preset would otherwise keep the preview of its earlier settings.
    if (auto* strip = styleBrowser != nullptr ? styleBrowser->getImageList() : nullptr)
        strip->removeRenderedPreview (target.getFullPathName());

    startTimer (thumbnailWorkerId, 2000);
    return result;
}

//==============================================================================
// Default settings.

void GenericAppComponent::defineCurrentSettingsAsDefaults()
{
    stopThumbnailWorker();

    if (settings == nullptr || layerStack == nullptr)
        return;

    KwPropertySet defaults;

    if (isLayeredMode())
        layerStack->saveState (defaults, LayerStorageOptions());
    else if (auto* effectLayer = layerStack->getEffectLayer())
        effectLayer->saveSettings (defaults, LayerStorageOptions());
    else
        return;

    const auto xml = defaults.createPlistXml();

    // Settings that cannot be turned into XML leave the stored defaults as they were.
    if (xml == nullptr)
        return;

    settings->setValue (SettingsKeys::startupLayerSettings, xml->toString());
    settings->save();
    startTimer (defaultSettingsMessageId, 200);
}

void GenericAppComponent::resetDefaultSettings()
{
    if (settings == nullptr)
        return;

    // Only the stored defaults go; the layers being worked on are not touched.
    settings->removeValue (SettingsKeys::startupLayerSettings);
    settings->save();
}

void GenericAppComponent::upgradePresetFolders()
{
    PresetStore::upgradePresetFolders (NativePath::child (AppFolders::getUserDataFolder(), getAppDataFolderName()));
}

//==============================================================================
// File utilities.

KwPropertySet GenericAppComponent::loadPropertySetFromFile (const juce::File& file)
{
    KwPropertySet set;

    // A failed load gives an empty set, not whatever was read so far; applyEffectState relies on
    // that to find nothing to apply.
    if (! set.loadFromPlistFile (file))
        return {};

    return set;
}

juce::StringArray GenericAppComponent::loadStringList (const juce::File& file)
{
    // 16 MiB, which also keeps the size within the int that the conversion to text takes.
    constexpr juce::int64 maxBytes = 16 * 1024 * 1024;

    juce::MemoryBlock bytes;

    // A file that parses as a property list is refused, since its markup would otherwise be taken
    // for list entries.
    if (RegularFile::read (file, maxBytes, bytes) != RegularFile::Status::ok || bytes.isEmpty()
         || XmlText::readPlist (bytes.getData(), bytes.getSize()).has_value())
        return {};

    juce::StringArray lines;
    lines.addLines (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));

    // A lone empty line is no entry, so the caller gets the same empty list as for an unreadable
    // file.
    if (lines.size() == 1 && lines[0].isEmpty())
        lines.clear();

    return lines;
}
