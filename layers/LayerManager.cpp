/*
 * Edits an ordered stack of layers, tracks its selection, spreads dirtiness upward and turns the
 * stack into one picture. Insertions meet in insertAt, which refuses unsuitable layers, warns the
 * owner and sets the manager before the vector changes. Lookups rest on findLayer, whose answer
 * for an absent layer is the layer count, so callers test a range rather than a negative index.
 * Rendering passes one LayerRenderContext up the stack: the output of each rendered layer becomes
 * the input of the next, and a second loop follows when some layer wants a second pass.
 */
#include "layers/LayerManager.h"

#include "layers/LayerPrototypeList.h"

#include <algorithm>

LayerManager::~LayerManager()
{
    // Clearing here destroys the layers while the manager's other members still exist; the owner
    // is not told through layersWillChange.
    layers.clear();
    pendingContext.reset();
}

//==============================================================================
Layer* LayerManager::getLayer (int index) const noexcept
{
    return index >= 0 && index < getNumLayers() ? layers[(size_t) index].get() : nullptr;
}

std::vector<Layer*> LayerManager::getLayers() const
{
    std::vector<Layer*> result;
    result.reserve (layers.size());

    for (auto& layer : layers)
        result.push_back (layer.get());

    return result;
}

int LayerManager::findLayer (const Layer* layer) const
{
    // Null gives 0, the same answer as the photo layer, so callers that act on the index must test
    // for null themselves.
    if (layer == nullptr)
        return 0;

    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].get() == layer)
            return (int) i;

    // One past the last index: loops that start here do nothing, and an insertion at this position
    // appends.
    return getNumLayers();
}

StaticImageLayer* LayerManager::getImageLayer() const
{
    return layers.empty() ? nullptr : dynamic_cast<StaticImageLayer*> (layers.front().get());
}

Layer* LayerManager::getEffectLayer() const
{
    return getLayer (1);
}

//==============================================================================
void LayerManager::selectLayer (Layer* layer, bool exclusive)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    // A null layer matches no candidate, so with exclusive it clears the whole selection,
    // sub-layers included.
    auto visit = [layer, exclusive] (Layer& candidate)
    {
        if (&candidate == layer)
            candidate.setSelected (true);
        else if (exclusive)
            candidate.setSelected (false);
    };

    for (auto& top : layers)
    {
        visit (*top);

        for (auto& sub : top->getSubLayers())
            visit (*sub);
    }

    // Sent even when no selected flag actually changed, and only after all flags are final.
    if (callback != nullptr)
        callback->layerSelectionChanged();
}

void LayerManager::deselectLayer (Layer* layer, bool others)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    if (! others)
    {
        if (layer != nullptr)
            layer->setSelected (false);

        return;
    }

    // Sub-layers keep their selection here, and layer itself is left as it is rather than
    // selected. Unlike selectLayer, this sends no selection callback.
    for (auto& top : layers)
        if (top.get() != layer)
            top->setSelected (false);
}

Layer* LayerManager::getSelectedLayer() const
{
    for (auto& top : layers)
    {
        if (top->isSelected())
            return top.get();

        // A selected sub-layer is found before any top-level layer higher up, so the result may
        // have no index of its own in the stack.
        for (auto& sub : top->getSubLayers())
            if (sub->isSelected())
                return sub.get();
    }

    return nullptr;
}

int LayerManager::getSelectedLayerIndex() const
{
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->isSelected())
            return (int) i;

    // The same value as for a selected photo layer; a selection that exists only on a sub-layer
    // also ends here.
    return 0;
}

std::vector<Layer*> LayerManager::getSelectedLayers() const
{
    std::vector<Layer*> result;

    for (auto& layer : layers)
        if (layer->isSelected())
            result.push_back (layer.get());

    return result;
}

Layer* LayerManager::getPinnedLayer() const
{
    // Starts above the photo, so a pinned layer 0 is never reported.
    for (size_t i = 1; i < layers.size(); ++i)
        if (layers[i]->isPinned())
            return layers[i].get();

    return nullptr;
}

void LayerManager::movePinnedLayerDown()
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    if (layers.size() < 2 || layers[1]->isPinned())
        return;

    for (size_t i = 2; i < layers.size(); ++i)
    {
        if (layers[i]->isPinned())
        {
            // The pointer is moved out before the erase, so the layer survives it. With [photo, A,
            // B, P], i is 3 and the result is [photo, P, A, B]; the layers between keep their
            // relative order.
            auto pinned = std::move (layers[i]);
            layers.erase (layers.begin() + (std::ptrdiff_t) i);
            layers.insert (layers.begin() + 1, std::move (pinned));
            return;
        }
    }
}

bool LayerManager::hasVisibleLayerAbove (Layer* layer)
{
    if (layer == nullptr)
        return false;

    layer->setManager (this);
    // Only top-level layers have an index, so a sub-layer is judged by the position of its parent.
    const auto* anchor = layer->getParent() != nullptr ? layer->getParent() : layer;
    const int index = findLayer (anchor);

    // For an anchor outside the stack index is the layer count, so the loop body never runs and
    // the answer is false.
    for (int i = index + 1; i < getNumLayers(); ++i)
        if (layers[(size_t) i]->isVisible())
            return true;

    return false;
}

//==============================================================================
bool LayerManager::canTake (const std::unique_ptr<Layer>& layer) const noexcept
{
    // A registered prototype stays with its registry: putting it into a stack would let a later
    // removal delete what the registry still hands out.
    return layer != nullptr && ! layer->isRegisteredPrototype();
}

void LayerManager::layersWillChange()
{
    if (callback != nullptr)
        callback->layersWillChange();
}

Layer* LayerManager::insertAt (std::unique_ptr<Layer>&& layer, int position)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    // Tested before anything else, so a refused layer stays in the caller's pointer, and neither
    // the owner nor the stack notices the attempt.
    if (! canTake (layer))
        return nullptr;

    layersWillChange();
    // The raw pointer is kept because layer is empty after the move below.
    auto* taken = layer.get();
    taken->setManager (this);
    // The upper limit is the layer count itself, which means append: in a stack of 3, position 5
    // becomes 3 and position -1 becomes 0.
    position = juce::jlimit (0, getNumLayers(), position);
    layers.insert (layers.begin() + position, std::move (layer));
    return taken;
}

Layer* LayerManager::addLayer (std::unique_ptr<Layer>&& layer)
{
    auto* selected = getSelectedLayer();

    if (selected == nullptr)
        return insertAt (std::move (layer), getNumLayers());

    // findLayer searches top-level layers only, hence the step to the parent. With layer 2 or one
    // of its sub-layers selected, the new layer goes to index 3.
    const auto* anchor = selected->getParent() != nullptr ? selected->getParent() : selected;
    return insertAt (std::move (layer), findLayer (anchor) + 1);
}

Layer* LayerManager::appendLayer (std::unique_ptr<Layer>&& layer)
{
    return insertAt (std::move (layer), getNumLayers());
}

std::unique_ptr<Layer> LayerManager::setEffectLayer (std::unique_ptr<Layer>&& layer)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    // This early test also guarantees that appendLayer below returns a layer, which is
    // dereferenced without a further check.
    if (! canTake (layer))
        return nullptr;

    std::unique_ptr<Layer> previous;
    // Announced before layer 1 leaves the stack; insertAt announces again for the insertion, so
    // the owner may hear twice.
    layersWillChange();

    if (layers.size() >= 2)
    {
        previous = std::move (layers[1]);
        layers.erase (layers.begin() + 1);
    }

    // The new layer goes on top, not into the freed slot: [photo, A, B] becomes [photo, B, new].
    appendLayer (std::move (layer))->setDirty (true);
    return previous;
}

bool LayerManager::insertLayerBefore (std::unique_ptr<Layer>&& layer, const Layer* anchor)
{
    const int index = findLayer (anchor);

    // The null test is needed beside the range test, since findLayer answers 0 for null and the
    // layer would land below the photo.
    if (anchor == nullptr || index >= getNumLayers())
        return false;

    return insertAt (std::move (layer), index) != nullptr;
}

bool LayerManager::insertLayerAt (std::unique_ptr<Layer>&& layer, int index)
{
    // An index of -1 means position 0; insertAt clamps the rest.
    return insertAt (std::move (layer), index + 1) != nullptr;
}

std::unique_ptr<Layer> LayerManager::detachLayer (Layer* layer)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    const int index = findLayer (layer);

    if (layer == nullptr || index >= getNumLayers())
        return nullptr;

    layersWillChange();
    // Moving out first leaves an empty slot for the erase, so the layer is not deleted. Unlike
    // removeLayer, nothing is marked dirty here.
    auto detached = std::move (layers[(size_t) index]);
    layers.erase (layers.begin() + index);
    return detached;
}

void LayerManager::removeLayer (Layer* layer)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    const int index = findLayer (layer);

    if (layer == nullptr || index >= getNumLayers())
        return;

    layersWillChange();
    // Must come before the erase, because markDirtyFrom looks up the layer's index and touches the
    // layer itself.
    markDirtyFrom (layer, false);
    layers.erase (layers.begin() + index);

    // After the erase, index names the layer that was directly above the removed one. With index 2
    // of 5 layers, the loop visits 3 and then 2.
    for (int i = getNumLayers() - 1; i >= index; --i)
        if (layers[(size_t) i]->dependsOnBelow())
            layers[(size_t) i]->setDirty (true);
}

std::vector<std::unique_ptr<Layer>> LayerManager::removeLayers (bool all, bool deleteLayers)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    std::vector<std::unique_ptr<Layer>> removed;
    layersWillChange();

    if (! all)
    {
        // Removal runs from the top, so layers handed back are in top-to-bottom order; the branch
        // that hands back all of them keeps stack order.
        while (layers.size() > 1)
        {
            if (! deleteLayers)
                removed.push_back (std::move (layers.back()));

            layers.pop_back();
        }
    }
    else if (deleteLayers)
    {
        // removeLayer shrinks the stack on each turn, so the front is read afresh; each call also
        // notifies the owner again.
        while (! layers.empty())
            removeLayer (layers.front().get());
    }
    else
    {
        for (auto& layer : layers)
            removed.push_back (std::move (layer));

        layers.clear();
    }

    return removed;
}

//==============================================================================
void LayerManager::resetAllToDefaults()
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);

    for (auto& layer : layers)
        layer->resetToDefaults();
}

void LayerManager::randomizeLayers()
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);

    for (auto& layer : layers)
        layer->randomize();
}

void LayerManager::randomizeAllLayers()
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);

    for (auto& layer : layers)
        layer->randomizeAll();
}

void LayerManager::markAllDirty()        { for (auto& layer : layers) layer->setDirty (true); }

void LayerManager::notifyImageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    for (auto& layer : layers)
        layer->imageSizeChanged (workingPicture, fullSizePicture);
}

void LayerManager::notifyImageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    for (auto& layer : layers)
        layer->imageSizeRestored (workingPicture, fullSizePicture);
}

void LayerManager::markDirtyFrom (Layer* layer, bool requestRenderNow)
{
    if (layer != nullptr)
    {
        const int index = findLayer (layer);

        // A layer outside the stack gets an index equal to the layer count, which skips this loop
        // and leaves only the direct setDirty below.
        for (int i = getNumLayers() - 1; i >= index; --i)
            if (i == index || layers[(size_t) i]->dependsOnBelow())
                layers[(size_t) i]->setDirty (true);

        layer->setDirty (true);
    }

    if (requestRenderNow)
        requestRender (nullptr);
}

bool LayerManager::propagateDirty (Layer* layer, bool requestRenderNow)
{
    bool anyDirty = false;
    const int index = findLayer (layer);

    if (layer != nullptr && index < getNumLayers())
    {
        for (int i = getNumLayers() - 1; i > index; --i)
        {
            auto& above = *layers[(size_t) i];

            if (above.dependsOnBelow())
            {
                above.setDirty (true);
                anyDirty = true;
            }
            else
            {
                // A layer that ignores those below is not marked, but one that was already dirty
                // still makes the result true.
                anyDirty = anyDirty || above.isDirty();
            }
        }
    }

    if (requestRenderNow)
        requestRender (nullptr);

    return anyDirty;
}

void LayerManager::requestRender (const KwFloatRect* rect)
{
    if (callback != nullptr)
        callback->startPreviewRender (true, rect);
}

void LayerManager::setRenderContext (const LayerRenderContext& context)
{
    // A second call before the next render replaces the first context.
    pendingContext = std::make_unique<LayerRenderContext> (context);
}

//==============================================================================
KwRef<KwImageRgbaBytes> LayerManager::renderLayers (const KwFloatRect* rect, bool regionMode, bool takeResult)
{
    LayerRenderContext context;
    context.scale = callback != nullptr ? callback->getPreviewScale() : 1.0f;
    context.freeIntermediateCaches = freeIntermediateCaches;
    context.regionMode = regionMode;

    if (pendingContext != nullptr)
    {
        // The stored context replaces the fresh one whole, including scale and regionMode, and
        // serves one render: it is consumed even if that render returns null just below.
        context = *pendingContext;
        pendingContext.reset();
    }

    if (layers.empty())
        return nullptr;

    if (rect != nullptr)
    {
        context.dirtyRect = *rect;
    }
    else
    {
        // A whole render needs the photo's picture first, because its full rectangle defines the
        // area for the layers above.
        auto* photo = layers.front()->getOutput (context);

        if (photo == nullptr)
            return nullptr;

        context.dirtyRect = photo->getFullRect();
    }

    const int count = getNumLayers();
    bool secondPassWanted = false;

    // Hidden layers count here too, although the second loop later skips those that are not
    // rendered.
    for (int i = 1; i < count; ++i)
        secondPassWanted = secondPassWanted || layers[(size_t) i]->hasSecondPass();

    auto isRendered = [] (const Layer& layer) { return layer.isVisible() || layer.isAlwaysRendered(); };
    int lastRendered = 0;

    // The layer whose output becomes the result hears of its finished rows (a whole render
    // without second passes only); no layer keeps the listener in its stored context.
    int resultLayer = 0;

    // The last match wins, giving the topmost rendered layer. 0 stands for no receiver, since the
    // photo is never given the listener.
    if (rect == nullptr && ! secondPassWanted && finishedRowsListener)
        for (int i = 1; i < count; ++i)
            if (isRendered (*layers[(size_t) i]))
                resultLayer = i;

    for (int i = 0; i < count; ++i)
    {
        auto& layer = *layers[(size_t) i];
        layer.setRenderContext (context);

        if (i == 0 || isRendered (layer))
        {
            if (i == resultLayer && i != 0)
                context.rowsFinished = finishedRowsListener;

            // Input equals base only until a layer above the photo has delivered its own picture.
            // Later layers, and renders of a partial rect, therefore do not get this permission.
            context.inputMayBePaintedOver = photoMayBePaintedOver && rect == nullptr && i != 0 && context.input == context.base;
            auto* output = layer.getOutput (context);
            // Both per-layer settings are reset so that the next layer does not inherit them.
            context.rowsFinished = nullptr;
            context.inputMayBePaintedOver = false;

            if (output == nullptr)
                return nullptr;

            context.input = output;
            lastRendered = i;

            if (i == 0)
                context.base = output;
        }

        // Layer i has now consumed the output of layer i - 1. With 4 layers, step 2 can free layer
        // 1 and step 3 layer 2; the photo at index 0 is never freed here. A layer with a second
        // pass keeps its output.
        if (freeIntermediateCaches && count > 2 && i >= 2)
        {
            auto& below = *layers[(size_t) i - 1];

            if (below.getOutputCache() != nullptr && isRendered (layer)
                 && layer.getOutputCache() != nullptr && ! below.hasSecondPass())
                below.freeOutput();
        }
    }

    KwImageRgbaBytes* result = context.input;

    if (secondPassWanted)
    {
        for (int i = 1; i < count; ++i)
        {
            auto& layer = *layers[(size_t) i];

            if (! isRendered (layer) || ! layer.hasSecondPass())
                continue;

            // A null second pass keeps the previous result, so the last layer that delivers one
            // decides the picture.
            if (auto* second = layer.renderSecondPass (context))
                result = second;

            if (freeIntermediateCaches && count > 2 && i >= 2)
            {
                auto& below = *layers[(size_t) i - 1];

                if (below.getSecondPassOutputCache() != nullptr && layer.getSecondPassOutputCache() != nullptr)
                    below.freeSecondPassOutput();
            }
        }

        // Copied rather than taken, as the result may be a second-pass picture or the first-pass
        // one.
        if (takeResult)
            return result->createCopy();

        return KwRef<KwImageRgbaBytes>::share (result);
    }

    if (takeResult)
    {
        // Index 0 means only the photo was rendered; it falls through to a copy so the photo layer
        // keeps its picture.
        if (lastRendered != 0)
            return layers[(size_t) lastRendered]->takeOutput();

        return result->createCopy();
    }

    return KwRef<KwImageRgbaBytes>::share (result);
}

//==============================================================================
std::unique_ptr<Layer> LayerManager::createLayerByClassName (const juce::String& className)
{
    // The effect registry comes first, so it wins if both hold the name. The caller gets a new
    // instance and the prototype stays registered.
    for (auto* registry : { &gLayerEffectRegistry, &gSubLayerEffectRegistry })
        if (auto* prototype = registry->findByClassName (className))
            return prototype->createInstance();

    return nullptr;
}
