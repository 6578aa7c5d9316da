#pragma once

#include "layers/LayerManager.h"
#include "layers/LayerPrototypeList.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

/** A layer that counts its renders and marks its output: the output is its input with the red
    byte of every pixel raised by the layer's step (wrapping), so the result of a stack shows
    which layers rendered, in which order, from which input.
*/
class ProbeLayer : public Layer
{
public:
    juce::String getClassName() const override { return "ProbeLayer"; }
    juce::String getTypeDisplayName() const override { return "Probe"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<ProbeLayer>(); }

    void render (LayerRenderContext& context) override
    {
        ++renderCount;
        lastInput = context.input;
        lastScale = context.scale;
        lastChangeMask = context.changeMask;
        Layer::render (context);

        auto* out = getOutputCache();
        out->copyPixelsFrom (*context.input);

        for (int y = 0; y < out->getHeight(); ++y)
        {
            auto* row = out->getRowPointer (y);

            for (int x = 0; x < out->getWidth(); ++x)
                row[x * 4 + 1] = (std::uint8_t) (row[x * 4 + 1] + step);
        }
    }

    void saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const override
    {
        Layer::saveSettings (set, options);
        set.setIntValue ("probeStep", step);
    }

    void loadSettings (const KwPropertySet& set, const LayerStorageOptions& options) override
    {
        Layer::loadSettings (set, options);
        step = set.getIntValue ("probeStep", 1);
        ++loadCount;
    }

    int step = 1;
    int renderCount = 0;
    int loadCount = 0;
    const KwImageRgbaBytes* lastInput = nullptr;
    const KwImageAlphaByte* lastChangeMask = nullptr;
    float lastScale = 0.0f;
};

/** A second layer class, registered as a sub-layer kind. */
class ProbeSubLayer : public ProbeLayer
{
public:
    juce::String getClassName() const override { return "ProbeSubLayer"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<ProbeSubLayer>(); }
};

/** Records what the stack asks of its owner. */
class RecordingManagerCallback : public LayerManagerCallback
{
public:
    void startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect) override
    {
        ++renderRequests;
        lastShowOverlay = showBusyOverlay;
        lastHadRect = rect != nullptr;
    }

    float getPreviewScale() override { return scale; }
    void layerSelectionChanged() override { ++selectionChanges; }

    int renderRequests = 0;
    int selectionChanges = 0;
    bool lastShowOverlay = false;
    bool lastHadRect = false;
    float scale = 1.0f;
};

/** Registers the probe prototypes for one test and removes them afterwards. */
class ProbeRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLayerEffectRegistry.clear();
        gSubLayerEffectRegistry.clear();
        gLayerEffectRegistry.add (std::make_unique<ProbeLayer>());
        gSubLayerEffectRegistry.add (std::make_unique<ProbeSubLayer>());
    }

    void TearDown() override
    {
        gLayerEffectRegistry.clear();
        gSubLayerEffectRegistry.clear();
    }

public:
    /** A stack of the photo layer (holding a w x h photo-like picture) and the given probes. */
    static std::unique_ptr<LayerManager> makeStack (int probes, int w = 6, int h = 4)
    {
        auto stack = std::make_unique<LayerManager>();
        auto photo = std::make_unique<StaticImageLayer>();
        photo->setPicture (TestPictures::makePhotoLike (w, h, 7));
        stack->appendLayer (std::move (photo));

        for (int i = 0; i < probes; ++i)
            stack->appendLayer (std::make_unique<ProbeLayer>());

        return stack;
    }

    static ProbeLayer& probe (LayerManager& stack, int index)
    {
        auto* layer = dynamic_cast<ProbeLayer*> (stack.getLayer (index));
        EXPECT_NE (layer, nullptr);
        return *layer;
    }
};
