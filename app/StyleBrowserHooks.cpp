#include "app/StyleBrowserHooks.h"

#include "app/GenericAppComponent.h"
#include "app/SettingsFile.h"
#include "canvas/RenderPresetImagePreviewsThread.h"
#include "document/PresetStore.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "platform/RegularFile.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    /** The controller's answers to the style browser. */
    class StyleBrowserLink : public PresetManagerCallback
    {
    public:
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

            c->stopTimer (302);
            c->stopTimer (300);

            if (c->isRendering())
                return;

            pendingPreset = juce::File (path);

            if (c->getWorkingPicture() == nullptr)
                return;

            if (! c->isLayeredMode() && pendingPreset.getSize() / 1024 < StyleBrowserHooks::deferredPresetKiB)
            {
                c->applyPendingPreset();
                return;
            }

            if (c->consumeRenderRequest())
                c->showActivityIndicator ("Loading Preset");

            c->startTimer (300, 100);
        }

        void presetsChanged (const juce::String&) override   { restartThumbnails (1000); }
        void previewsInvalid() override                       { restartThumbnails (500); }

        void randomizeEffect() override
        {
            auto* c = controller();
            auto* stack = c != nullptr ? c->getLayerStack() : nullptr;

            if (stack == nullptr)
                return;

            Layer* layer = nullptr;

            if (! c->isLayeredMode())
                layer = stack->getEffectLayer();
            else if (const auto selected = stack->getSelectedLayers(); selected.size() == 1)
                layer = selected.front();

            if (layer != nullptr)
            {
                layer->randomize();
                stack->markDirtyFrom (layer, true);
            }

            c->pushUndoSnapshot();
        }

        void effectTypeChosen (int index) override
        {
            auto* c = controller();

            if (c == nullptr)
                return;

            c->stopThumbnailWorker();
            c->selectEffectType (index, true);

            // The strip follows the effect type the picture now has.
            if (auto* browser = c->getStyleBrowser())
                if (auto* effect = getFirstEffectLayer())
                    browser->selectEffectByName (effect->getTypeDisplayName());

            c->pushUndoSnapshot();
            c->startTimer (3005, 2000);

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
        void restartThumbnails (int delayMs)
        {
            if (auto* c = controller())
            {
                c->stopThumbnailWorker();
                c->startTimer (3005, delayMs);
            }
        }
    };

    StyleBrowserLink& link()
    {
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
    auto* browser = new PresetManager();
    controller.addAndMakeVisible (browser);
    browser->callback = &link();
    browser->setComponentID ("presetControlComponent");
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

void GenericAppComponent::applyPendingPreset()
{
    stopTimer (300);
    stopTimer (302);

    if (isRendering() || layerStack == nullptr)
        return;

    // Reads the pending preset into the effect layer; false when nothing was applied.
    const auto apply = [this]
    {
        auto* effectLayer = layerStack->getEffectLayer();
        const auto file = StyleBrowserHooks::getPendingPreset();

        if (effectLayer == nullptr || file == juce::File())
            return false;

        KwPropertySet settingsRead;

        if (PresetStore::load (file, settingsRead))
        {
            if (settingsRead.size() == 0)
                return false;

            effectLayer->loadSettings (settingsRead, {});
            effectLayer->setDirty (true);
        }
        else
        {
            // A text file changes no setting, but still counts as applied: the effect renders again.
            juce::MemoryBlock text;

            if (RegularFile::read (file, 1024 * 1024, text) != RegularFile::Status::ok || text.isEmpty())
                return false;

            effectLayer->markDirty();
            effectLayer->setDirty (true);
        }

        layerStack->markDirtyFrom (effectLayer, false);
        effectLayer->refreshPanel();
        return true;
    };

    if (! apply())
    {
        hideActivityIndicator();   // the "Loading Preset" overlay of a large preset has nothing to wait for
        return;
    }

    // The render takes the overlay over and removes it when it is done.
    pushUndoSnapshot();
    renderNow();
}

void GenericAppComponent::startThumbnailWorker()
{
    stopThumbnailWorker();

    auto* effectLayer = layerStack != nullptr ? layerStack->getEffectLayer() : nullptr;
    auto* list = styleBrowser != nullptr ? styleBrowser->getImageList() : nullptr;

    if (effectLayer == nullptr || list == nullptr || getWorkingPicture() == nullptr)
        return;

    PresetThumbnailJob job;

    // Built-in styles show their stored thumbnails; the user's presets get a preview of this picture.
    for (const auto& file : list->listAllPresetFiles())
        if (! file.withFileExtension ("jpg").existsAsFile())
            job.presetFiles.add (file);

    for (const auto& preview : list->getRenderedPreviews())
        job.alreadyRendered.add (juce::File (preview->name).getFileName());

    if (job.presetFiles.isEmpty())
        return;

    job.picture = getWorkingPicture()->createCopy();
    job.effectTemplate = effectLayer->createInstance();

    if (job.picture == nullptr || job.effectTemplate == nullptr)
        return;

    job.effectTemplate->copySettingsFrom (*effectLayer);
    job.layeredMode = isLayeredMode();

    auto worker = std::make_unique<RenderPresetImagePreviewsThread> (std::move (job), styleBrowser);
    worker->startThread (juce::Thread::Priority::low);
    thumbnailWorker = std::move (worker);
}
