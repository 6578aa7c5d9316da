#pragma once

#include "canvas/GenericAppDocument.h"
#include "canvas/PreviewRenderControl.h"
#include "layers/LayerManager.h"
#include "widgets/KwActivityContainer.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

/** Writes a snapshot under $MORVANE_SNAPSHOT_DIR when that is set (for looking at it). */
inline void keepSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("MORVANE_SNAPSHOT_DIR", {});

    if (dir.isEmpty())
        return;

    juce::File file = juce::File (dir).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A layer whose output is its input with the red byte raised by its step. Its render can be held
    at a gate, so a test can act while a worker is inside it. The step is read once per render.
*/
class GatedLayer : public Layer
{
public:
    juce::String getClassName() const override { return "GatedLayer"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<GatedLayer>(); }

    bool render (LayerRenderContext& context) override
    {
        const int stepNow = step.load();
        renderCount.fetch_add (1);
        entered.signal();

        if (holdRenders.load())
            gate.wait (10000);

        if (! Layer::render (context))
            return false;

        auto* out = getOutputCache();
        out->copyPixelsFrom (*context.input);

        for (int y = 0; y < out->getHeight(); ++y)
        {
            auto* row = out->getRowPointer (y);

            for (int x = 0; x < out->getWidth(); ++x)
                row[x * 4 + 1] = (std::uint8_t) (row[x * 4 + 1] + stepNow);
        }

        return true;
    }

    std::atomic<int> step { 10 };
    std::atomic<int> renderCount { 0 };
    std::atomic<bool> holdRenders { false };
    juce::WaitableEvent entered;
    juce::WaitableEvent gate;
};

/** The workspace around a stack (working picture: opaque, red 0x20), a photo and a gated layer, a canvas and a render control. */
class TestWorkspace : public LayerManagerCallback,
                      public PreviewRenderHost
{
public:
    explicit TestWorkspace (int width = 64, int height = 48)
        : working (TestPictures::makeSolid (width, height, 0x403020FFu))
    {
        canvas.setSize (400, 300);
        stack.setCallback (this);

        auto photo = std::make_unique<StaticImageLayer>();
        photo->setPicture (working);
        stack.appendLayer (std::move (photo));

        auto effect = std::make_unique<GatedLayer>();
        layer = effect.get();
        stack.appendLayer (std::move (effect));
        control = std::make_unique<PreviewRenderControl> (stack, *this);
    }

    ~TestWorkspace() override
    {
        // As the controller does at quit: the worker goes before the stack.
        control.reset();
    }

    void startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect) override
    {
        ++requests;
        control->startPreviewRender (showBusyOverlay, rect);
    }

    float getPreviewScale() override { return 1.0f; }
    GenericAppDocument* getCanvas() override { return &canvas; }
    KwImageRgbaBytes* getWorkingPicture() override { return working.get(); }
    void onRenderComplete() override { ++completions; }
    void hideActivityIndicator() override { ++overlayHides; control->hideActivityIndicator(); }

    void endModal (juce::Component& component, int result) override
    {
        if (auto* box = dynamic_cast<KwActivityContainer*> (&component); box != nullptr && result == 1)
            lastStatusAtEnd = box->getText();

        PreviewRenderHost::endModal (component, result);
    }

    /** Serves the message loop until the running render has been handed back (or 10 s passed). */
    bool waitForHandBack()
    {
        for (int i = 0; i < 1000 && control->isRenderRunning(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return ! control->isRenderRunning();
    }

    /** The red byte of the canvas's picture at (0, 0), or -1 without one. */
    int shownRed() const
    {
        auto* shown = canvas.getImage();
        return shown != nullptr ? (int) shown->getPixels()[1] : -1;
    }

    KwRef<KwImageRgbaBytes> working;
    GenericAppDocument canvas;
    LayerManager stack;
    GatedLayer* layer = nullptr;
    std::unique_ptr<PreviewRenderControl> control;
    int requests = 0;
    int completions = 0;
    int overlayHides = 0;
    juce::String lastStatusAtEnd;
};
