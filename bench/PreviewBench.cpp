#include "canvas/GenericAppDocument.h"
#include "canvas/PreviewRenderControl.h"
#include "layers/LayerManager.h"
#include "layers/Watercolor.h"
#include "support/TestPictures.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// The preview path as the user meets it: a slider changes a Watercolor setting, the layer asks the
// stack for a render, the render control starts its worker, the worker renders the 1501 x 1001
// working picture, the completion comes back to the message thread, the hand-back shows the
// result on the canvas, and the canvas paints it (fitted, 1200 x 800).
namespace
{
    juce::ScopedJuceInitialiser_GUI& framework();

    class Workspace : public LayerManagerCallback,
                      public PreviewRenderHost
    {
    public:
        Workspace (int width, int height)
            : working (TestPictures::makePhotoLike (width, height, 3))
        {
            canvas.setSize (1200, 800);
            stack.setCallback (this);

            auto photo = std::make_unique<StaticImageLayer>();
            photo->setPicture (working);
            stack.appendLayer (std::move (photo));

            auto effect = std::make_unique<Watercolor>();
            effect->setRenderSeed (1);
            watercolor = effect.get();
            stack.appendLayer (std::move (effect));
            control = std::make_unique<PreviewRenderControl> (stack, *this);
        }

        ~Workspace() override { control.reset(); }

        void startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect) override { control->startPreviewRender (showBusyOverlay, rect); }
        float getPreviewScale() override { return (float) std::max (working->getWidth(), working->getHeight()) / 1024.0f; }
        GenericAppDocument* getCanvas() override { return &canvas; }
        KwImageRgbaBytes* getWorkingPicture() override { return working.get(); }
        void onRenderComplete() override {}

        /** A slider release: the value goes into the layer, which invalidates itself. */
        void moveSlider (float value)
        {
            auto settings = watercolor->getSettings();
            settings.overallStrength = value;
            watercolor->setSettings (settings);
            watercolor->invalidate();
        }

        /** Serves the message loop until the canvas got the new preview, then paints it. */
        void waitUntilShown()
        {
            while (control->isRenderRunning())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            auto frame = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
            benchmark::DoNotOptimize (frame.getPixelData());
        }

        KwRef<KwImageRgbaBytes> working;
        GenericAppDocument canvas;
        LayerManager stack;
        Watercolor* watercolor = nullptr;
        std::unique_ptr<PreviewRenderControl> control;
    };

    void previewPath (benchmark::State& state, int width, int height)
    {
        BenchSupport::usePack();

        framework();
        Workspace workspace (width, height);

        // The first render loads the paper, wash and bloom; later ones reuse them, as in the program.
        workspace.moveSlider (0.9f);
        workspace.waitUntilShown();
        workspace.canvas.fitInWindow (false);

        float value = 0.5f;

        for (auto _ : state)
        {
            value = value > 0.7f ? 0.5f : value + 0.01f;
            workspace.moveSlider (value);
            workspace.waitUntilShown();
        }
    }
}

namespace
{
    juce::ScopedJuceInitialiser_GUI& framework()
    {
        // Kept to the end of the process: the framework's own statics go first at exit.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        return *gui;
    }

    /** The canvas as the window shows it (1200 x 800) with a picture fitted in. */
    void showFitted (GenericAppDocument& canvas, const KwRef<KwImageRgbaBytes>& picture)
    {
        canvas.setSize (1200, 800);
        canvas.setImage (picture);
        canvas.fitInWindow (false);
    }

    // The message-thread share of the path: the layer's output (re-rendered in place, so the same
    // picture) handed to the canvas, and, with paint, one paint of the canvas.
    void previewHandBack (benchmark::State& state, int width, int height, bool paint)
    {
        framework();
        GenericAppDocument canvas;
        auto output = TestPictures::makePhotoLike (width, height, 3);
        showFitted (canvas, output);

        for (auto _ : state)
        {
            canvas.setImage (output);

            if (paint)
            {
                auto frame = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
                benchmark::DoNotOptimize (frame.getPixelData());
            }
        }
    }
}

namespace
{
    // A brush's update: a square of the picture refreshed through the hand-back's region, then the
    // part of the canvas it repaints painted (fitted, 1200 x 800).
    void previewRegionUpdate (benchmark::State& state, int width, int height, int side)
    {
        framework();
        GenericAppDocument canvas;
        auto output = TestPictures::makePhotoLike (width, height, 3);
        showFitted (canvas, output);
        benchmark::DoNotOptimize (canvas.createComponentSnapshot (canvas.getLocalBounds(), false).getPixelData());
        int step = 0;

        for (auto _ : state)
        {
            step = (step + 1) % 8;
            const float x = (float) (100 + step * 150), y = (float) (100 + step * 90);
            canvas.updateImageRegion ({ x, y, x + (float) side - 1.0f, y + (float) side - 1.0f });

            const auto from = canvas.imageToView ({ x, y });
            const auto to = canvas.imageToView ({ x + (float) side, y + (float) side });
            const auto area = juce::Rectangle<float>::leftTopRightBottom (from.x, from.y, to.x, to.y).getSmallestIntegerContainer();
            auto frame = canvas.createComponentSnapshot (area, false);
            benchmark::DoNotOptimize (frame.getPixelData());
        }
    }
}

namespace
{
    // The canvas as the window shows it (1200 x 800) zoomed to 8 around the picture's centre: one
    // whole paint. The counter "keptMB" is what the canvas keeps to paint its view (the
    // checkerboard and the painted view's pixels).
    void zoomedCanvasPaint (benchmark::State& state, int width, int height, float zoom)
    {
        framework();
        GenericAppDocument canvas;
        auto output = TestPictures::makePhotoLike (width, height, 3);
        showFitted (canvas, output);
        canvas.setZoomAround (zoom, false);

        for (auto _ : state)
        {
            canvas.repaint();
            auto frame = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
            benchmark::DoNotOptimize (frame.getPixelData());
        }

        state.counters["keptMB"] = (double) canvas.getKeptViewBytes() / (1024.0 * 1024.0);
    }
}

const bool previewRegistered = []
{
    benchmark::RegisterBenchmark ("BM_PreviewRegionUpdate/1501x1001/40px", previewRegionUpdate, 1501, 1001, 40)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_PreviewRegionUpdate/1501x1001/200px", previewRegionUpdate, 1501, 1001, 200)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_PreviewHandBack/1501x1001", previewHandBack, 1501, 1001, false)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_PreviewHandBackAndPaint/1501x1001", previewHandBack, 1501, 1001, true)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_PreviewPath/1501x1001", previewPath, 1501, 1001)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_ZoomedCanvasPaint/1501x1001/zoom8", zoomedCanvasPaint, 1501, 1001, 8.0f)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    return true;
}();
