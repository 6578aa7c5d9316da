/*
 * Connects the style browser to the controller: a chosen style becomes a pending file, then
 * settings in the layer stack, then an undo snapshot and a render. The browser talks to one link
 * object, which looks the controller up at each call and falls back to a default answer or no
 * action when there is none. applyPreset stores the file and either applies it at once or starts a
 * timer; applyPendingPreset picks it up and takes the one-effect or the layered path. Preview
 * thumbnails come from a worker thread that gets its own copies of the picture and the effect.
 */
#include "app/StyleBrowserHooks.h"

#include "app/GenericAppComponent.h"
#include "app/SettingsFile.h"
#include "canvas/RenderPresetImagePreviewsThread.h"
#include "document/PresetStore.h"
#include "document/ProjectFile.h"
#include "dormant/panels/presets/PresetManagerCategory.h"
#include "imaging/assetpack/AssetPack.h"
#include "imaging/pixels/RandomUnit.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "platform/ThreadChecks.h"
#include "widgets/KwAlertComponent.h"
#include "widgets/KwTabSegmentController.h"
#include "widgets/KwBoundsExpression.h"

#include <cstring>

namespace
{
    /** The controller's answers to the style browser. */
    class StyleBrowserLink : public PresetManagerCallback
    {
    public:
        // The style chosen last. It is not cleared after use, so another applyPendingPreset loads
        // the same file again.
        juce::File pendingPreset;

        static GenericAppComponent* controller() { return GenericAppComponent::instance; }

        bool isRendering() override
        {
            auto* c = controller();
            return c != nullptr && c->isRendering();
        }

        void applyPreset (const juce::String& path) override
        {
            auto* c = controller();

            if (c == nullptr)
                return;

            // Cancelled before the rendering check, so a delayed load of an earlier choice cannot
            // fire after this click, even when the click itself is then ignored.
            c->stopTimer (GenericAppComponent::reservedPresetId);
            c->stopTimer (GenericAppComponent::applyPresetId);

            if (c->isRendering())
                return;

            // Kept before the picture check: with no picture open the choice is remembered but
            // nothing is loaded.
            pendingPreset = juce::File (path);

            if (c->getWorkingPicture() == nullptr)
                return;

            // A negative size counts as 0, and the division drops the remainder: 2047 bytes count
            // as 1 KiB. Layered mode takes the delayed path whatever the size.
            if (! c->isLayeredMode() && juce::jmax<std::int64_t> (0, NativePath::fileSize (pendingPreset)) / 1024 < StyleBrowserHooks::deferredPresetKiB)
            {
                c->applyPendingPreset();
                return;
            }

            if (c->consumeRenderRequest())
                c->showActivityIndicator ("Loading Preset");

            // Waiting on a timer returns control to the message loop, so the overlay can be
            // painted before the load blocks this thread.
            c->startTimer (GenericAppComponent::applyPresetId, 100);
        }

        void presetsChanged (const juce::String&) override   { restartThumbnails (1000); }
        void previewsInvalid() override                       { restartThumbnails (500); }

        void randomizeEffect() override
        {
            if (auto* c = controller())
                c->randomizeCurrentEffect();
        }

        void effectTypeChosen (int index) override
        {
            auto* c = controller();

            if (c == nullptr)
                return;

            // The worker's job was built from the old effect type, so it is stopped before that
            // type is replaced.
            c->stopThumbnailWorker();
            c->selectEffectType (index, true);

            // The strip follows the effect type the picture now has.
            if (auto* browser = c->getStyleBrowser())
                if (auto* effect = getFirstEffectLayer())
                    browser->selectEffectByName (effect->getTypeDisplayName());

            // Pushed after the change, as on the preset paths below, so the snapshot holds the new
            // state rather than the one being left.
            c->pushUndoSnapshot();
            c->startTimer (GenericAppComponent::thumbnailWorkerId, 2000);

            // The tiles were rebuilt under the pointer: the keys go back to where commands are heard.
            c->focusCanvas();
        }

        juce::Array<juce::Image> getCategoryIcons() override
        {
            auto* c = controller();
            return c != nullptr ? c->getCategoryIcons() : juce::Array<juce::Image>();
        }

        juce::StringArray getCategoryNames() override
        {
            auto* c = controller();
            return c != nullptr ? c->getCategoryNames() : juce::StringArray();
        }

        void setCategoryIndex (int index, int effectIndex, bool render) override
        {
            auto* c = controller();

            if (c == nullptr || index == c->getCurrentCategoryIndex())
                return;

            // Must come before the browser is updated: the title is read from the current
            // category, and so are the prototypes that getEffectPrototypes hands out.
            c->selectCategory (index, effectIndex, render);

            if (auto* browser = c->getStyleBrowser())
            {
                browser->setEffectTitle (c->getCurrentCategoryName());
                browser->rebuildEffectTiles();
            }
        }

        void setCategoryByName (const juce::String& name) override
        {
            if (auto* c = controller())
                c->selectCategoryByName (name, 0, true);
        }

        std::vector<Layer*> getEffectPrototypes() override
        {
            auto* c = controller();
            auto* category = c != nullptr ? c->getCurrentCategory() : nullptr;
            // The vector is a copy, but its pointers still lead to the category's own prototype
            // layers, so a caller must not delete them.
            return category != nullptr ? category->prototypes : std::vector<Layer*>();
        }

        Layer* getFirstEffectLayer() override
        {
            auto* c = controller();
            auto* stack = c != nullptr ? c->getLayerStack() : nullptr;
            return stack != nullptr ? stack->getEffectLayer() : nullptr;
        }

        bool isPictureOpen() override
        {
            auto* c = controller();
            return c != nullptr && c->getWorkingPicture() != nullptr;
        }

        juce::PropertySet* getSettings() override
        {
            auto* c = controller();
            return c != nullptr ? c->getSettings() : nullptr;
        }

        void saveSettingsNow() override
        {
            if (auto* c = controller(); c != nullptr && c->getSettings() != nullptr)
                c->getSettings()->saveIfNeeded();
        }

        void showSavePresetDialog() override
        {
            if (auto* c = controller())
                c->showSavePresetDialog();
        }

        juce::String getApplicationName() override
        {
            auto* c = controller();
            return c != nullptr ? c->getAppDataFolderName() : juce::String ("Morvane");
        }

        bool isLayeredMode() override
        {
            auto* c = controller();
            return c != nullptr && c->isLayeredMode();
        }

        bool isHostKind (int kind) override
        {
            auto* c = controller();
            return c != nullptr && c->isHostKind (kind);
        }

    private:
        // Stops the running worker at once and starts a new one only after the delay. Calls that
        // follow each other faster than the delay push the start back, so a burst of changes leads
        // to one restart.
        void restartThumbnails (int delayMs)
        {
            if (auto* c = controller())
            {
                c->stopThumbnailWorker();
                c->startTimer (GenericAppComponent::thumbnailWorkerId, delayMs);
            }
        }
    };

    StyleBrowserLink& link()
    {
        // Built on first use and kept until the process ends, so the address stored in a browser's
        // callback stays valid for the browser's whole life.
        static StyleBrowserLink theLink;
        return theLink;
    }
}

PresetManagerCallback& StyleBrowserHooks::callbackFor()
{
    return link();
}

juce::File StyleBrowserHooks::getPendingPreset()
{
    return link().pendingPreset;
}

PresetManager* StyleBrowserHooks::createStyleBrowser (GenericAppComponent& controller)
{
    // addAndMakeVisible does not take ownership, so whoever receives the returned pointer has to
    // see to its deletion.
    auto* browser = new PresetManager();
    controller.addAndMakeVisible (browser);
    // Set before buildPanel, so that anything asked during the build already reaches the
    // controller.
    browser->callback = &link();
    browser->setComponentID ("presetControlComponent");
    // The four parts are left, top, right and bottom. The top sits at the parent's height, so the
    // panel starts just below the visible area, which isStyleBrowserHidden reports as hidden.
    setBoundsExpression (*browser, "0, parent.height, left + parent.width, top + " + juce::String (browser->hasApplicationRow()
                                                                                                      ? PresetManager::panelHeightWithCategories
                                                                                                      : PresetManager::panelHeight));
    browser->buildPanel();
    return browser;
}

//==============================================================================
// The controller's style-browser seams.

void GenericAppComponent::openStyleBrowser()
{
    if (styleBrowser == nullptr)
        return;

    juce::TextButton arrow;
    arrow.setName ("upArrowButton");
    styleBrowser->buttonClicked (&arrow);
}

bool GenericAppComponent::isStyleBrowserHidden()
{
    // In a controller 800 high, a browser at y 800 is hidden and one at 799 is not. Without a
    // browser the answer is false.
    return styleBrowser != nullptr && styleBrowser->getY() >= getHeight();
}

void GenericAppComponent::rebuildStyleBrowser()
{
    if (styleBrowser == nullptr)
        return;

    auto* effectLayer = layerStack != nullptr ? layerStack->getEffectLayer() : nullptr;
    auto* tiles = styleBrowser->getEffectTiles();

    // Before the first choice the strip shows the folder of the picture's effect type.
    if (effectLayer != nullptr && (tiles == nullptr || styleBrowser->getImageList() == nullptr
                              || styleBrowser->getImageList()->effectFolderName.isEmpty()))
        styleBrowser->selectEffectByName (effectLayer->getTypeDisplayName());
    else
        styleBrowser->buildPanel();
}

namespace
{
    /** A layer preset: a ".prel" file, or any file of a "Layer_Presets" folder. */
    bool isLayerPresetFile (const juce::File& file)
    {
        // The extension is compared without regard to case, the folder name exactly. Only the
        // direct parent counts, so a file in a subfolder of "Layer_Presets" needs the extension.
        return file.hasFileExtension ("prel") || file.getParentDirectory().getFileName() == "Layer_Presets";
    }

    /** Reads a layer preset, which only the "VER3" and "VER2" containers hold; tooLarge tells
        whether it was refused for its size (see ProjectFile::readSettings). */
    bool readLayerPreset (const juce::File& file, KwPropertySet& out, bool& tooLarge)
    {
        juce::MemoryBlock bytes;
        const auto status = RegularFile::read (file, ProjectFile::maxSettingsFileBytes, bytes);
        tooLarge = status == RegularFile::Status::tooLarge;

        // Fewer than 4 bytes cannot hold the tag, and the comparisons below would read past the
        // end of the block.
        if (status != RegularFile::Status::ok || bytes.getSize() < 4)
            return false;

        const auto* tag = static_cast<const char*> (bytes.getData());

        if (std::memcmp (tag, "VER3", 4) != 0 && std::memcmp (tag, "VER2", 4) != 0)
            return false;

        // Can set tooLarge as well, so a file that passed the size limit of the read above may
        // still be refused for its size here.
        return ProjectFile::readSettings (bytes.getData(), bytes.getSize(), out, &tooLarge);
    }

    /** Tells the user a preset was not read because it is larger than any preset can be. */
    void sayPresetTooLarge (GenericAppComponent& controller, const juce::File& file)
    {
        controller.showFileAlert ("Load Preset", "The preset \"" + NativePath::toDisplayText (file.getFileNameWithoutExtension())
                                                     + "\" is too large to be loaded.");
    }

    /** Puts a style's settings into layer; the layer and those above it render again. */
    void loadStyle (LayerManager& stack, Layer& layer, const KwPropertySet& settings)
    {
        layer.loadSettings (settings, {});
        layer.setDirty (true);
        stack.markDirtyFrom (&layer, false);
        // Comes last so that the panel shows the settings just loaded.
        layer.refreshPanel();
    }

    // What the caller does next: yes means snapshot and render, nothing means no render, and
    // tooLarge means no render and a message in the one-effect mode.
    enum class Applied { yes, nothing, tooLarge };

    /** Reads the preset file into layer, as a click on a style does. A file that is neither a
        preset nor empty text changes no setting but still renders the layer again; a preset
        larger than any preset can be changes nothing (tooLarge).
    */
    Applied applyPresetToLayer (LayerManager& stack, Layer& layer, const juce::File& file)
    {
        KwPropertySet settingsRead;
        bool tooLarge = false;

        if (PresetStore::load (file, settingsRead, &tooLarge))
        {
            // A preset that was read but holds no settings stops here and does not reach the text
            // fallback below.
            if (settingsRead.size() == 0)
                return Applied::nothing;

            loadStyle (stack, layer, settingsRead);
            return Applied::yes;
        }

        if (tooLarge)
            return Applied::tooLarge;

        juce::MemoryBlock text;

        // This second read, limited to 1 MiB, only tells whether the file has any content; the
        // bytes themselves are not used.
        if (RegularFile::read (file, 1024 * 1024, text) != RegularFile::Status::ok || text.isEmpty())
            return Applied::nothing;

        layer.markDirty();
        layer.setDirty (true);
        stack.markDirtyFrom (&layer, false);
        layer.refreshPanel();
        return Applied::yes;
    }

    /** The one selected layer a style goes into in the layered mode (never the photo), or null. */
    Layer* styleTarget (LayerManager& stack)
    {
        const auto selected = stack.getSelectedLayers();
        // The size test has to come first, since front() on an empty selection is undefined. Two
        // selected layers give null, as does layer 0 alone.
        return selected.size() == 1 && selected.front() != stack.getLayer (0) ? selected.front() : nullptr;
    }
}

void GenericAppComponent::applyPendingPreset()
{
    MORVANE_ASSERT_MESSAGE_THREAD;
    // Stopped here too, because this method is also called directly: a timer still running would
    // load the same file a second time.
    stopTimer (applyPresetId);
    stopTimer (reservedPresetId);

    if (isRendering() || layerStack == nullptr)
        return;

    const auto file = StyleBrowserHooks::getPendingPreset();

    // An empty file means that no style has been chosen yet.
    if (file == juce::File())
        return;

    if (isLayeredMode())
    {
        applyLayeredPreset (file);
        return;
    }

    auto* effectLayer = layerStack->getEffectLayer();
    const auto applied = effectLayer != nullptr ? applyPresetToLayer (*layerStack, *effectLayer, file) : Applied::nothing;

    if (applied != Applied::yes)
    {
        hideActivityIndicator();   // the "Loading Preset" overlay of a large preset has nothing to wait for

        if (applied == Applied::tooLarge)
            sayPresetTooLarge (*this, file);

        return;
    }

    // The render takes the overlay over and removes it when it is done.
    pushUndoSnapshot();
    renderNow();
}

void GenericAppComponent::applyLayeredPreset (const juce::File& file)
{
    const bool layerPreset = isLayerPresetFile (file);
    KwPropertySet stored;
    bool tooLarge = false;
    // The two readers accept different containers, so the kind of file is settled first. Both
    // report an oversized file through tooLarge, which is handled before read is looked at.
    const bool read = layerPreset ? readLayerPreset (file, stored, tooLarge) : PresetStore::load (file, stored, &tooLarge);

    if (tooLarge)
    {
        hideActivityIndicator();
        sayPresetTooLarge (*this, file);
        return;
    }

    // A style of one effect (no stored stack) goes into the layer being edited, and only there.
    if (! layerPreset && (! read || ! stored.containsKey ("LayerCount")))
    {
        // Also reached when the file could not be read as settings: applyPresetToLayer opens it
        // again and applies its own rule for other files. On success the overlay stays for the
        // render to remove.
        if (! applyStyleToSelectedLayer (file))
            hideActivityIndicator();

        return;
    }

    // Load, then swap: a preset that cannot be read leaves the stack and its editors alone.
    if (! read || stored.size() == 0)
    {
        // Only a layer preset can end here: any other file that gets this far was read and has at
        // least "LayerCount".
        hideActivityIndicator();
        return;
    }

    if (! putPresetLayers (stored, layerPreset))
    {
        // Only the append path can report failure, so this message concerns layer presets, not
        // whole stacks.
        hideActivityIndicator();
        KwAlertComponent::show ("ExceededLayers", "Too Many Layers",
                                "Cannot add this as it will exceed the maximum number of layers.", nullptr);
        return;
    }

    pushUndoSnapshot();
    renderNow();
}

bool GenericAppComponent::applyStyleToSelectedLayer (const juce::File& file)
{
    auto* target = styleTarget (*layerStack);

    // A null target or any result but yes gives false, which tells the caller to take the overlay
    // down itself.
    if (target == nullptr || applyPresetToLayer (*layerStack, *target, file) != Applied::yes)
        return false;

    pushUndoSnapshot();
    renderNow();
    return true;
}

bool GenericAppComponent::putPresetLayers (const KwPropertySet& stored, bool append)
{
    // A whole stack replaces every layer: no tool may keep working on one of them.
    if (! append && currentTool != getDefaultTool())
        activateTool (getDefaultTool());

    // Tabs, panelLayer and editors are let go before the stack changes, since they may refer to
    // layers that the load replaces. Changing the stack first could leave them pointing at deleted
    // layers.
    if (mainTabController != nullptr)
        mainTabController->clearTabs();

    panelLayer = nullptr;

    // Starts at 1 because layer 0 is the photo.
    for (int i = 1; i < layerStack->getNumLayers(); ++i)
        layerStack->getLayer (i)->releaseEditors();

    bool applied = true;

    if (append)
        applied = layerStack->loadLayerPreset (stored, this);
    else
        layerStack->restoreState (stored, this, LayerStorageOptions(), false);

    // Runs even when the append was refused: the tabs and editors were already released above, so
    // the panels have to be set up again for the layers that remain.
    refreshLayerPanel (true);

    if (auto* selected = layerStack->getSelectedLayer(); selected != nullptr && selected != layerStack->getLayer (0))
        layerSelected (selected);

    return applied;
}

void GenericAppComponent::applyRandomEffectPreset()
{
    MORVANE_ASSERT_MESSAGE_THREAD;
    const auto folders = getExtraPresetFolders();

    if (! isLayeredMode() || layerStack == nullptr || folders.isEmpty())
        return;

    // Picks an index from 0 to count - 1. With 4 entries, 0.6 gives 2.4 and so 2; a draw of 1.0
    // would give 4 and is held at 3. A count of 0 would give -1, so both lists are checked for
    // being empty first.
    const auto draw = [] (int count) { return juce::jmin (count - 1, (int) ((float) count * randomUnitFloat())); };
    const auto folder = folders[draw (folders.size())];
    juce::StringArray presets;

    // The test looks anywhere in the name, so ".prel" entries are taken as well as ".pre" ones.
    for (const auto& entry : listAssetPackEntries (folder, true))
        if (entry.contains (".pre"))
            presets.add (entry);

    if (presets.isEmpty())
        return;

    juce::MemoryBlock bytes;

    if (! readAssetPackEntryToBlock (folder, presets[draw (presets.size())], bytes) || bytes.isEmpty())
        return;

    // Stopped so that a style clicked shortly before cannot load over the random one. If the entry
    // could not be read, the method has already returned and that click still goes ahead.
    stopTimer (reservedPresetId);
    stopTimer (applyPresetId);

    if (isRendering() || getWorkingPicture() == nullptr)
        return;

    if (usesCategoryBrowser())
        if (auto* browser = dynamic_cast<PresetManagerCategory*> (styleBrowser))
            browser->selectCategoryByName (folder);

    KwPropertySet stored;

    if (! ProjectFile::readSettings (bytes.getData(), bytes.getSize(), stored) || stored.size() == 0)
        return;

    // A stored stack replaces the stack; a style of one effect goes into the selected layer.
    if (stored.containsKey ("LayerCount"))
        putPresetLayers (stored, false);
    else if (auto* target = styleTarget (*layerStack))
        loadStyle (*layerStack, *target, stored);
    else
        return;

    // Reached only when a stack or a layer was changed. The result of putPresetLayers is not
    // needed above, because replacing a whole stack always returns true.
    pushUndoSnapshot();
    renderNow();
}

void GenericAppComponent::startThumbnailWorker()
{
    // Comes before the checks, so there is never a second worker, and none is left running when an
    // early return finds nothing to render.
    stopThumbnailWorker();

    auto* effectLayer = layerStack != nullptr ? layerStack->getEffectLayer() : nullptr;
    auto* list = styleBrowser != nullptr ? styleBrowser->getImageList() : nullptr;

    if (effectLayer == nullptr || list == nullptr || getWorkingPicture() == nullptr)
        return;

    PresetThumbnailJob job;

    // Built-in styles show their stored thumbnails; the user's presets get a preview of this picture.
    for (const auto& file : list->listAllPresetFiles())
        if (! NativePath::isFile (NativePath::withFileExtension (file, "jpg")))
            job.presetFiles.add (file);

    // Keeps the part after the last slash: "Warm/soft.pre" becomes "soft.pre", and a name without
    // a slash stays whole.
    for (const auto& preview : list->getRenderedPreviews())
        job.alreadyRendered.add (preview->name.fromLastOccurrenceOf ("/", false, false));

    if (job.presetFiles.isEmpty())
        return;

    // The job gets a copy of the picture and a new effect instance, so edits on the message thread
    // do not change what the worker renders from.
    job.picture = getWorkingPicture()->createCopy();
    job.effectTemplate = effectLayer->createInstance();

    if (job.picture == nullptr || job.effectTemplate == nullptr)
        return;

    // A new instance does not carry the picture's current settings, so they are copied over before
    // the job is handed on.
    job.effectTemplate->copySettingsFrom (*effectLayer);
    job.layeredMode = isLayeredMode();
    job.seed = juce::Random::getSystemRandom().nextInt64();

    // The job is moved into the worker, so every field has to be filled in before this line.
    auto worker = std::make_unique<RenderPresetImagePreviewsThread> (std::move (job), styleBrowser);
    worker->startThread (juce::Thread::Priority::low);
    thumbnailWorker = std::move (worker);
}
